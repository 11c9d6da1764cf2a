/*
 * Keeps a heap array exactly sized on each append, with the caller owning pointer and count.
 */
#include "TextQueue.h"

#include <cstring>
#include <new>

DWORD PushTextId(int*& pQueue, DWORD& nCount, int nId) {
  int* queue = new (std::nothrow) int[nCount + 1];
  if (!queue) return nCount;
  if (nCount) memcpy(queue, pQueue, nCount * sizeof(int));
  queue[nCount] = nId;
  // Freed after the copy, so a failed allocation leaves the queue intact.
  delete[] pQueue;
  pQueue = queue;
  return ++nCount;
}

void PopTextId(int*& pQueue, DWORD& nCount) {
  if (!nCount) return;
  memmove(pQueue, pQueue + 1, (nCount - 1) * sizeof(int));
  if (--nCount == 0) {
    delete[] pQueue;
    pQueue = nullptr;
  }
}
