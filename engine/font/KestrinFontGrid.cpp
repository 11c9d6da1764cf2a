// The grid-texture font: a picture of NB_COL x NB_ROW cells and a [FONT] section naming the
// cell of each character as "column.row".
#include "Log.h"
#include "Params.h"
#include "ResultCodes.h"
#include "font/KestrinFont.h"
#include "mesh/3DObject.h"
#include "render/3DTexture.h"

namespace {

// Turns a grid picture and its [FONT] section into one rectangle per known character. The three
// texture loaders differ only in where the picture comes from: they check the grid size, give the
// picture to the quad object and end in LoadGridLayout. That method looks up the keys built by
// GridKeys, parses each value with ParseCell and stores the rectangle through SetCharRect.
// FillInfoFromTexture runs last and needs the texture in place, because it derives the character
// size from the texture height.
const WCHAR kSection[] = u"FONT";

struct GridKey {
  WORD wCode;
  WCHAR szKey[16];
};

void SetKey(GridKey* pKey, WORD wCode, const char* szAscii) {
  pKey->wCode = wCode;
  int i = 0;
  // Stops at 15 units to keep room for the terminator; the longest key, CROCHET_CLOSE, takes 13.
  // The unsigned char cast keeps a byte above 127 from being sign-extended.
  for (; szAscii[i] && i < 15; ++i) pKey->szKey[i] = (WCHAR)(unsigned char)szAscii[i];
  pKey->szKey[i] = 0;
}

// Every character code with a key, built once.
int GridKeys(const GridKey** ppKeys) {
  // The table fills 91 of its 128 entries: 10 named, 52 letters and 29 characters that are their
  // own key. Further keys must fit in the rest.
  static GridKey keys[128];
  static int count = 0;
  if (count == 0) {
    int n = 0;
    static const struct {
      WORD code;
      const char* key;
    } kNamed[] = {{32, "SPACE"},        {44, "VIRGULE"},       {46, "POINT"}, {58, "2POINTS"},
                  {59, "POINT_VIRG"},   {61, "EGAL"},          {64, "AROBAZ"}, {91, "CROCHET_OPEN"},
                  {93, "CROCHET_CLOSE"}, {0x89, "POURCENT"}};
    for (const auto& named : kNamed) SetKey(&keys[n++], named.code, named.key);
    char name[8] = "MAJ_A";
    for (WORD c = 'A'; c <= 'Z'; ++c) {
      // Only the letter after the prefix changes, so code 66 looks up MAJ_B.
      name[4] = (char)c;
      SetKey(&keys[n++], c, name);
    }
    char lower[8] = "MIN_a";
    for (WORD c = 'a'; c <= 'z'; ++c) {
      lower[4] = (char)c;
      SetKey(&keys[n++], c, lower);
    }
    static const WORD kSelf[] = {33, 34, 35, 36, 38, 39, 40, 41, 42, 43, 45, 47, 48, 49, 50, 51, 52,
                                 53, 54, 55, 56, 57, 60, 62, 63, 92, 95, 123, 125};
    for (WORD c : kSelf) {
      const char self[2] = {(char)c, 0};
      SetKey(&keys[n++], c, self);
    }
    // Set once the table is complete, as a nonzero count is what makes later calls skip the build.
    count = n;
  }
  *ppKeys = keys;
  return count;
}

// "column.row" with both numbers from 1; false when the value is not of that form.
bool ParseCell(const WCHAR* szValue, DWORD* pColumn, DWORD* pRow) {
  DWORD values[2] = {0, 0};
  int part = 0;
  bool digits[2] = {false, false};
  for (const WCHAR* p = szValue; *p; ++p) {
    // Only the first dot switches to the row; a second one falls through to the refusal below.
    if (*p == '.' && part == 0) {
      part = 1;
    } else if (*p >= '0' && *p <= '9') {
      // Digits stop counting once the value reaches 100000, so it never passes 999999 and cannot
      // overflow.
      if (values[part] < 100000) values[part] = values[part] * 10 + (DWORD)(*p - '0');
      digits[part] = true;
    } else {
      return false;
    }
  }
  // Refuses an empty text, "5", ".5", "5." and "0.3": both numbers must be there and start from 1.
  if (part != 1 || !digits[0] || !digits[1] || values[0] == 0 || values[1] == 0) return false;
  *pColumn = values[0];
  *pRow = values[1];
  return true;
}

bool ReadGridSize(CParams* pParams, DWORD* pColumns, DWORD* pRows) {
  if (!pParams) return false;
  const int columns = pParams->GetInt(kSection, u"NB_COL", 16);
  const int rows = pParams->GetInt(kSection, u"NB_ROW", 16);
  // The lower bound keeps LoadGridLayout and FillInfoFromTexture from dividing by zero.
  if (columns < 1 || columns > 256 || rows < 1 || rows > 256) return false;
  *pColumns = (DWORD)columns;
  *pRows = (DWORD)rows;
  return true;
}

}  // namespace

HRESULT CKestrinFont::LoadGridLayout(CParams* pParams) {
  DWORD columns = 16, rows = 16;
  if (!ReadGridSize(pParams, &columns, &rows)) return K_FAIL;
  const float cw = 1.0f / (float)columns;
  const float ch = 1.0f / (float)rows;
  const GridKey* keys = nullptr;
  const int count = GridKeys(&keys);
  WCHAR* scratch = m_pSharedInfos->m_szScratch;
  const UINT capacity = sizeof m_pSharedInfos->m_szScratch / sizeof(WCHAR);
  for (int k = 0; k < count; ++k) {
    // A character without a key gets the first cell through the default "1.1". The scratch buffer
    // is overwritten on each turn, so the value is parsed at once.
    pParams->GetString(kSection, keys[k].szKey, u"1.1", scratch, capacity);
    DWORD column = 0, row = 0;
    // A malformed value leaves the character's previous rectangle as it was.
    if (!ParseCell(scratch, &column, &row)) continue;
    // In a 16 x 16 grid "3.2" gives left 0.125, top 0.0625, right 0.1875 and bottom 0.125.
    const FontCharRect rect = {(float)(column - 1) * cw, (float)(row - 1) * ch, (float)column * cw,
                               (float)row * ch};
    SetCharRect(keys[k].wCode, &rect);
  }
  FillInfoFromTexture(rows);
  return K_OK;
}

void CKestrinFont::FillInfoFromTexture(DWORD nRows) {
  // A grid font alone has no character size; without one every width would divide by zero.
  if (!m_pFontInfos || m_pFontInfos[0].byCharSize != 0) return;
  C3DTexture* texture = GetPageTexture(0);
  if (!texture || texture->m_wWidth == 0 || texture->m_wHeight == 0) return;
  // A texture 256 high with 16 rows gives size 16. The limits keep the result nonzero and within a
  // byte: 512 over one row becomes 255.
  DWORD cell = texture->m_wHeight / nRows;
  if (cell < 1) cell = 1;
  if (cell > 255) cell = 255;
  m_pFontInfos[0].byCharSize = (BYTE)cell;
  m_pFontInfos[0].fTextureWidth = (float)texture->m_wWidth;
  m_pFontInfos[0].fTextureHeight = (float)texture->m_wHeight;
}

HRESULT CKestrinFont::MakeTextureFromAddress(CParams* pParams, const WCHAR* szName, const BYTE* pData,
                                             DWORD dwSize) {
  DWORD columns, rows;
  // The sizes read here are not used further; the call refuses a bad section before the current
  // texture is touched. LoadGridLayout reads them again.
  if (!m_pQuadObject || !m_pCharRects || !ReadGridSize(pParams, &columns, &rows)) return K_FAIL;
  if (m_pQuadObject->MakeTextureFromAddress(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2, pData, dwSize, 0, szName) !=
      K_OK) {
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CKestrinFont::MakeTextureFromAddress failed! (\"%s\")\n",
             szName ? szName : u"");
    return K_FAIL;
  }
  return LoadGridLayout(pParams);
}

HRESULT CKestrinFont::LoadTextureFromPacker(CParams* pParams, PackerRecord* pRecord) {
  DWORD columns, rows;
  if (!m_pQuadObject || !m_pCharRects || !pRecord || !ReadGridSize(pParams, &columns, &rows)) return K_FAIL;
  if (m_pQuadObject->LoadTextureFromPacker(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2, pRecord, 0) != K_OK) {
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CKestrinFont::LoadTextureFromPacker failed! (\"%s\")\n",
             pRecord->szEntryName);
    return K_FAIL;
  }
  return LoadGridLayout(pParams);
}

HRESULT CKestrinFont::LoadTextureFromFile(CParams* pParams, const WCHAR* szPath) {
  DWORD columns, rows;
  if (!m_pQuadObject || !m_pCharRects || !ReadGridSize(pParams, &columns, &rows)) return K_FAIL;
  if (m_pQuadObject->LoadTextureFromFile(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2, szPath, 0) != K_OK) {
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CKestrinFont::LoadTextureFromFile failed! (\"%s\")\n",
             szPath ? szPath : u"");
    return K_FAIL;
  }
  return LoadGridLayout(pParams);
}
