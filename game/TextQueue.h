// The queues of string ids the levels and tooltips keep for the world to show in turn.
#pragma once

#include <windows.h>

// Appends the id; the new count, or the old one when there is no memory.
DWORD PushTextId(int*& pQueue, DWORD& nCount, int nId);
// Drops the first id; an emptied queue is freed.
void PopTextId(int*& pQueue, DWORD& nCount);
