// One line of the legal page: an entry of the copyrights text, wrapped, measured and, for an
// entry that starts with "@", the web address it opens.
#pragma once

#include <windows.h>

#include "MathTypes.h"

class CList;

#define LEGAL_TEXT_SIZE 4096

struct LegalLine {
  BYTE m_bLink;
  Vec3 m_size;
  WCHAR m_szText[LEGAL_TEXT_SIZE];
  WCHAR m_szAddress[LEGAL_TEXT_SIZE];
};

// Frees every line of the list and leaves it empty.
void FreeLegalLines(CList* pList);
