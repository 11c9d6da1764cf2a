/*
 * Lays out text in a font whose characters are split into pages of 256 codes: the high byte of a
 * character picks the page, the low byte the slot. Charset data is parsed into temporary tables,
 * which replace the font's own once everything has been read; the quad object is then cut into one
 * group per page. BuildLine puts each character into its page's group, so that each page can have
 * a texture of its own. Create must come before a read, which fails without a quad object, and
 * SetPageTextures after it, since it checks against the counts just read.
 */
#include "font/KestrinFontCharset.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "FileStream.h"
#include "MemoryStream.h"
#include "Packer.h"
#include "PackerStream.h"
#include "ResultCodes.h"
#include "Stream.h"
#include "WideText.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

// As a byte limit this leaves a budget of 4294967295, so a short source is noticed by a failing
// Read and not by Fits.
const DWORD kUnknownSize = 0xFFFFFFFFu;

// Built from single bytes, so neither alignment nor the byte order of the machine matters: 01 02
// 00 00 gives 0x0201, 513.
DWORD LittleU32(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

// The bits are copied, not cast, which keeps clear of the aliasing rules: 00 00 80 3F gives 1.0.
float LittleF32(const BYTE* p) {
  const DWORD bits = LittleU32(p);
  float value;
  memcpy(&value, &bits, 4);
  return value;
}

// Reads with a running byte budget, so that counts announced by the file can be checked
// against what the source can still hold before anything is allocated for them.
class BoundedReader {
 public:
  BoundedReader(CStream* pStream, DWORD dwLimit) : m_pStream(pStream), m_remaining(dwLimit) {}

  // Takes 64 bits so that a product of announced counts is compared whole, not after wrapping
  // around.
  bool Fits(uint64_t bytes) const { return bytes <= m_remaining; }
  // The budget shrinks only after a successful read. A request for 0 bytes succeeds without
  // touching the stream.
  bool Bytes(BYTE* pOut, DWORD n) {
    if (!Fits(n)) return false;
    if (n && !m_pStream->Read(pOut, 1, n)) return false;
    m_remaining -= n;
    return true;
  }
  bool U16(WORD* pOut) {
    BYTE b[2];
    if (!Bytes(b, 2)) return false;
    *pOut = (WORD)(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(DWORD* pOut) {
    BYTE b[4];
    if (!Bytes(b, 4)) return false;
    *pOut = LittleU32(b);
    return true;
  }

 private:
  CStream* m_pStream;
  // Cannot drop below zero: Bytes subtracts only what Fits has accepted.
  uint64_t m_remaining;
};

}  // namespace

// What one ReadCharset or Clone builds before it replaces the font's tables.
struct CKestrinFontCharset::Tables {
  CharsetPage* pPages = nullptr;
  DWORD nPageCount = 0;
  FontCharRect* pRects = nullptr;
  FontInfo* pInfos = nullptr;
  DWORD* pVertexCounts = nullptr;

  // Runs on every early return of a read or clone. It relies on each page's pCharacters being null
  // or allocated, which is why the page array is zeroed right after its allocation.
  ~Tables() {
    if (pPages)
      for (DWORD p = 0; p < nPageCount; ++p) delete[] pPages[p].pCharacters;
    delete[] pPages;
    delete[] pRects;
    delete[] pInfos;
    delete[] pVertexCounts;
  }
};

CKestrinFontCharset::CKestrinFontCharset(SharedInfos* pSharedInfos)
    : CKestrinFont(pSharedInfos),
      m_pPages(nullptr),
      m_nPageCount(0),
      m_nTextureCount(0),
      m_pPageVertexCounts(nullptr) {}

CKestrinFontCharset::~CKestrinFontCharset() { FreePages(); }

// Leaves the counts at 0, so every later page test refuses and a second call does no harm. The
// rectangles and information records are the base class's, freed by FreeTables.
void CKestrinFontCharset::FreePages() {
  if (m_pPages)
    for (DWORD p = 0; p < m_nPageCount; ++p) delete[] m_pPages[p].pCharacters;
  delete[] m_pPages;
  m_pPages = nullptr;
  delete[] m_pPageVertexCounts;
  m_pPageVertexCounts = nullptr;
  m_nPageCount = 0;
  m_nTextureCount = 0;
}

// Moves ownership: the old tables go first, then the pointers are taken over. Emptying the source
// at the end keeps its destructor from freeing what the font now holds.
void CKestrinFontCharset::TakeTables(Tables* pTables, DWORD nTextureCount) {
  FreePages();
  FreeTables();
  m_pPages = pTables->pPages;
  m_nPageCount = pTables->nPageCount;
  m_nTextureCount = nTextureCount;
  m_pCharRects = pTables->pRects;
  m_pFontInfos = pTables->pInfos;
  m_pPageVertexCounts = pTables->pVertexCounts;
  *pTables = Tables();
}

// The pages' groups are made when the .charset file loads: only the quad object here.
HRESULT CKestrinFontCharset::Create(DWORD dwFontFlags, DWORD nCapacity) {
  return MakeQuadObject(dwFontFlags, nCapacity);
}

// The base class knows nothing of the page records and vertex counters, so they are freed here in
// a second step.
HRESULT CKestrinFontCharset::Release() {
  CKestrinFont::Release();
  FreePages();
  return K_OK;
}

// A page past the end answers 0, the same as a page whose stored mask is 0.
DWORD CKestrinFontCharset::GetPageLanguageMask(DWORD nPage) const {
  return nPage < m_nPageCount ? m_pPages[nPage].dwLanguageMask : 0;
}

// Rebuilds the quad object with one group per page, each with room for a whole batch, because all
// characters of a batch may fall on one page. With a capacity of 100 and 3 pages: 600 vertices per
// page, 1800 in all.
HRESULT CKestrinFontCharset::ShapeQuadObject() {
  if (!m_pQuadObject) return K_FAIL;
  const uint64_t perPage = 6ull * m_nCapacity;
  const uint64_t total = perPage * m_nPageCount;
  // Zero means no pages or no capacity. The upper bound keeps every offset within the int
  // parameters of SetIndexRun, SetGroup and EmitQuad.
  if (total == 0 || total > 0x7FFFFFFFull) return K_FAIL;
  m_pQuadObject->Release();
  if (m_pQuadObject->Create(m_nPageCount, (DWORD)total, (DWORD)total) < 0 || !m_pQuadObject->m_pObjectIndex)
    return K_FAIL;
  m_pQuadObject->Lock();
  // Page p starts at p x perPage; BuildLine computes the same offsets, so the two must change
  // together.
  for (DWORD p = 0; p < m_nPageCount; ++p) m_pQuadObject->SetIndexRun((int)(p * perPage), (int)perPage);
  m_pQuadObject->Unlock(false);
  return K_OK;
}

HRESULT CKestrinFontCharset::ReadCharset(CStream* pStream) { return ReadCharsetWithin(pStream, kUnknownSize); }

// Reads in file order: version, two counts, the page records with their characters, all
// rectangles, then all information records. Any failure before TakeTables leaves the font's
// present tables untouched; a failure to shape the object afterwards leaves it with none.
HRESULT CKestrinFontCharset::ReadCharsetWithin(CStream* pStream, DWORD dwLimit) {
  if (!pStream || !m_pQuadObject) return K_FAIL;
  BoundedReader in(pStream, dwLimit);
  WORD wVersion = 0;
  if (!in.U16(&wVersion) || wVersion != CHARSET_VERSION) return K_FAIL;

  DWORD nPages = 0, nTextures = 0;
  if (!in.U32(&nPages) || !in.U32(&nTextures)) return K_FAIL;
  if (nPages == 0 || nPages > CHARSET_MAX_PAGES) return K_FAIL;
  // Smallest possible rest: empty page records, the rectangles and the information records.
  if (!in.Fits((uint64_t)nPages * (12 + 256 * 16 + 12))) return K_FAIL;

  Tables t;
  t.pPages = new (std::nothrow) CharsetPage[nPages];
  if (!t.pPages) return K_OUT_OF_MEMORY;
  // Pages not reached yet must hold null pointers, or a failure halfway would make the destructor
  // of t free garbage.
  memset(t.pPages, 0, sizeof(CharsetPage) * nPages);
  t.nPageCount = nPages;

  for (DWORD p = 0; p < nPages; ++p) {
    CharsetPage& page = t.pPages[p];
    if (!in.U32(&page.dwLanguageMask) || !in.U32(&page.dwSecondWord) || !in.U32(&page.nCharCount)) return K_FAIL;
    const DWORD c = page.nCharCount;
    if (c > CHARSET_MAX_PAGE_CHARS || !in.Fits(2ull * c)) {
      page.nCharCount = 0;
      return K_FAIL;
    }
    // An empty page still gets one word, so a null pointer can only mean that the allocation
    // failed.
    page.pCharacters = new (std::nothrow) WORD[c ? c : 1];
    if (!page.pCharacters) {
      page.nCharCount = 0;
      return K_OUT_OF_MEMORY;
    }
    for (DWORD i = 0; i < c; ++i)
      if (!in.U16(&page.pCharacters[i])) return K_FAIL;
  }

  // Checked again because the characters have used up part of the budget since the first test. Two
  // pages still need 2 x 4108 = 8216 bytes.
  if (!in.Fits((uint64_t)nPages * (256 * 16 + 12))) return K_FAIL;
  // Slot s of page p lies at p x 256 + s, so a character code indexes the array directly: 0x0141
  // is page 1, slot 65, entry 321.
  const DWORD nRects = nPages * FONT_CHAR_COUNT;
  t.pRects = new (std::nothrow) FontCharRect[nRects];
  t.pInfos = new (std::nothrow) FontInfo[nPages];
  t.pVertexCounts = new (std::nothrow) DWORD[nPages];
  if (!t.pRects || !t.pInfos || !t.pVertexCounts) return K_OUT_OF_MEMORY;
  BYTE block[FONT_CHAR_COUNT * 16];
  for (DWORD p = 0; p < nPages; ++p) {
    if (!in.Bytes(block, sizeof block)) return K_FAIL;
    for (DWORD s = 0; s < FONT_CHAR_COUNT; ++s) {
      FontCharRect& r = t.pRects[p * FONT_CHAR_COUNT + s];
      const BYTE* q = block + s * 16;
      r.fLeft = LittleF32(q);
      r.fTop = LittleF32(q + 4);
      r.fRight = LittleF32(q + 8);
      r.fBottom = LittleF32(q + 12);
    }
  }
  for (DWORD p = 0; p < nPages; ++p) {
    BYTE record[12];
    if (!in.Bytes(record, sizeof record)) return K_FAIL;
    // A size of 0 would divide every width by zero.
    if (record[0] == 0) return K_FAIL;
    // Bytes 1 to 3 of the record are passed over; the two floats start at offset 4.
    t.pInfos[p].byCharSize = record[0];
    t.pInfos[p].fTextureWidth = LittleF32(record + 4);
    t.pInfos[p].fTextureHeight = LittleF32(record + 8);
    t.pVertexCounts[p] = 0;
  }

  // Everything read: the font takes the new tables.
  TakeTables(&t, nTextures);

  if (ShapeQuadObject() < 0) {
    // An object without the groups the tables need must never be drawn into.
    FreePages();
    // With both halves gone the page count is 0, and BuildLine takes its early exit.
    FreeTables();
    return K_FAIL;
  }
  return K_OK;
}

// Takes ownership of the stream: it is closed and deleted on every path, even when Open fails. The
// result is reduced to K_OK, K_FAIL or K_OUT_OF_MEMORY.
HRESULT CKestrinFontCharset::ReadThrough(CStream* pStream, DWORD dwLimit) {
  HRESULT hr = K_FAIL;
  if (pStream->Open() >= 0) {
    const HRESULT read = ReadCharsetWithin(pStream, dwLimit);
    hr = read == K_OUT_OF_MEMORY ? K_OUT_OF_MEMORY : (read < 0 ? K_FAIL : K_OK);
  }
  pStream->Close();
  delete pStream;
  return hr;
}

HRESULT CKestrinFontCharset::MakeFontCharsetFromAddress(const BYTE* pData, DWORD dwSize) {
  CStream* stream = new (std::nothrow) CMemoryStream(pData, dwSize, STREAM_READ);
  if (!stream) {
    if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  return ReadThrough(stream, dwSize);
}

HRESULT CKestrinFontCharset::LoadFontCharsetFromPacker(PackerRecord* pRecord) {
  if (!pRecord) return K_FAIL;
  CStream* stream = new (std::nothrow) CPackerStream(pRecord, STREAM_READ);
  if (!stream) {
    if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  // The packer stream does not know where its entry ends; the record does.
  return ReadThrough(stream, pRecord->dwEntrySize);
}

// Does not go through ReadThrough, because the length has to be found between opening and reading.
HRESULT CKestrinFontCharset::LoadFontCharsetFromFile(const WCHAR* szPath) {
  if (!szPath) return K_FAIL;
  // The stream keeps a MAX_PATH copy: a longer path would be cut and name another file.
  if (StrLenW(szPath) >= MAX_PATH) return K_FAIL;
  CFileStream* stream = new (std::nothrow) CFileStream(szPath, STREAM_READ);
  if (!stream) {
    if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  HRESULT hr = K_FAIL;
  if (stream->Open() >= 0) {
    DWORD limit = kUnknownSize;
    // The end position becomes the byte budget. If it cannot be had, the limit stays unknown and
    // the read goes ahead all the same.
    if (stream->Seek(0, SEEK_END)) {
      const LONG end = stream->Tell();
      if (end >= 0) limit = (DWORD)end;
    }
    // Without going back to the start the read would begin at the end of the file.
    if (stream->Seek(0, SEEK_SET)) {
      const HRESULT read = ReadCharsetWithin(stream, limit);
      hr = read == K_OUT_OF_MEMORY ? K_OUT_OF_MEMORY : (read < 0 ? K_FAIL : K_OK);
    }
  }
  stream->Close();
  delete stream;
  return hr;
}

// Texture i goes to stage 0 of group i, the group of page i. Fewer textures than pages are
// accepted; the remaining groups are not touched.
HRESULT CKestrinFontCharset::SetPageTextures(C3DTexture** ppTextures, DWORD nCount) {
  // Textures past the page count would go to groups the object does not have.
  if (nCount > m_nTextureCount || nCount > m_nPageCount || !m_pQuadObject) return K_FAIL;
  if (nCount && !ppTextures) return K_FAIL;
  for (DWORD i = 0; i < nCount; ++i) m_pQuadObject->SetGroupTexture(ppTextures[i], (int)i, 0);
  return K_OK;
}

void CKestrinFontCharset::Reserved32(DWORD) {}

// Replaces each code in place by the word its page stores for that slot: 0x0141 becomes entry 65
// of page 1. Codes without a page or beyond its character count stay as they are. A second run
// over the same text would look up the replaced values again.
void CKestrinFontCharset::MapGlyphIndices(WCHAR* szText) {
  if (!szText) return;
  for (WCHAR* c = szText; *c; ++c) {
    const DWORD page = (DWORD)*c >> 8;
    const DWORD slot = (DWORD)*c & 0xFF;
    if (page < m_nPageCount && slot < m_pPages[page].nCharCount) *c = (WCHAR)m_pPages[page].pCharacters[slot];
  }
}

// Tells three cases apart: -1 for a code without a page, which is passed over entirely; 0 for line
// feed, carriage return and empty glyphs; else the width. The cast needs pFont to be a charset
// font.
float CKestrinFontCharset::CharsetGlyphWidth(const CKestrinFont* pFont, WCHAR wCode, float fScaleX) {
  const CKestrinFontCharset* font = static_cast<const CKestrinFontCharset*>(pFont);
  const DWORD page = (DWORD)wCode >> 8;
  if (page >= font->m_nPageCount || !font->m_pCharRects || !font->m_pFontInfos) return -1.0f;
  if (wCode == 10 || wCode == 13) return 0.0f;
  const FontCharRect& rect = font->m_pCharRects[wCode];
  if (IsEmptyRect(rect)) return 0.0f;
  // A rectangle 0.125 wide on a 256 pixel texture, character size 32 and scale 16, gives 0.125 x
  // (256 / 32 x 16) = 16.
  return RectWidth(rect, font->m_pFontInfos[page], fScaleX);
}

Vec3* CKestrinFontCharset::MeasureText(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY) {
  return MeasureWith(pOut, szText, fScaleX, fScaleY, CharsetGlyphWidth);
}

Vec3* CKestrinFontCharset::AlignPosition(Vec3* pOut, const Vec3* pPosition, DWORD dwFlags, const Vec3* pSize) {
  return CKestrinFont::AlignPosition(pOut, pPosition, dwFlags, pSize);
}

DWORD CKestrinFontCharset::WordWrap(float fScaleX, float, const WCHAR* szSource, WCHAR* szTarget, DWORD nTargetCapacity,
                                    WORD wWidth, WORD wBreakChar, const WCHAR* szNoBreakAfter,
                                    const WCHAR* szNoBreakBefore) {
  // Codes of missing pages are drawn as nothing and measured as nothing: they are left out
  // before wrapping, so that they neither take a place in the target nor stand between a
  // break character and its neighbours.
  const size_t length = szSource ? StrLenW(szSource) : 0;
  // If this copy cannot be allocated, the source is wrapped as it stands, and the negative width
  // from CharsetGlyphWidth marks the codes to pass over.
  WCHAR* kept = szSource ? new (std::nothrow) WCHAR[length + 1] : nullptr;
  if (kept) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i)
      if (((DWORD)szSource[i] >> 8) < m_nPageCount) kept[n++] = szSource[i];
    kept[n] = 0;
  }
  const DWORD written = WordWrapWith(fScaleX, kept ? kept : szSource, szTarget, nTargetCapacity, wWidth, wBreakChar,
                                     szNoBreakAfter, szNoBreakBefore, CharsetGlyphWidth);
  delete[] kept;
  return written;
}

// Lays out at most m_nCapacity characters and leaves m_szCursor at the first one not taken, or
// null when the text is done. The pen is written back so that the next batch can go on from there;
// pOut moves one line down only when the text is finished.
Vec3* CKestrinFontCharset::BuildLine(Vec3* pOut, const WCHAR* szText, float fLineStartX, Vec3* pPen, DWORD dwFlags,
                                     DWORD dwColor, float fScaleX, float fScaleY, const float* pHitPoint,
                                     const void* pExtra, DWORD dwExtraStride) {
  const WCHAR* text = szText ? szText : u"";
  DWORD n = (DWORD)StrLenW(text);
  float step = fScaleY;
  m_szCursor = text;
  Vec3 pen = *pPen;

  // Without the tables ReadCharset makes there is nothing to lay out.
  const bool shaped = m_pQuadObject && m_pCharRects && m_pFontInfos && m_pPageVertexCounts && m_nPageCount &&
                      m_pQuadObject->m_nGroupCount >= m_nPageCount;
  if (!shaped) {
    // A null cursor reports the text as finished, so a caller that follows the cursor does not
    // wait for progress.
    m_szCursor = nullptr;
    *pOut = {pen.x, pen.y + step, 0.0f};
    *pPen = pen;
    return pOut;
  }

  SetAlphaBlendFromColor(dwColor);
  // Each batch writes its pages' runs from the beginning again.
  for (DWORD p = 0; p < m_nPageCount; ++p) m_pPageVertexCounts[p] = 0;

  // The hover test here does not look at TEXT_HOVER.
  if (pHitPoint) {
    Vec3 size;
    MeasureText(&size, text, fScaleX, fScaleY);
    // HitTest may change the z of the position it gets, so it works on a copy of the pen.
    Vec3 at = pen;
    if (HitTest(text, &size, dwFlags, &at, pHitPoint, m_pSharedInfos ? m_pSharedInfos->m_wVirtualHeight : 0))
      dwColor = SaturateColor(dwColor);
  }

  // With a capacity of 100, a text of 250 characters takes batches of 100, 100 and 50. The first
  // two end in mid-text, hence no step to the next line.
  if (n > m_nCapacity) {
    n = m_nCapacity;
    step = 0.0f;
  }

  const DWORD perPage = 6 * m_nCapacity;
  m_pQuadObject->Lock();
  for (DWORD i = 0; i < n; ++i) {
    const WCHAR code = text[i];
    const DWORD page = (DWORD)code >> 8;
    // Must come before the rectangle lookup, which would otherwise read past the table. Skipped
    // codes still count towards the batch.
    if (page >= m_nPageCount) continue;
    if (code == 10) {
      // Returns to the start of the line, not to the pen's x on entry, which in a later batch can
      // lie in mid-line.
      pen.x = fLineStartX;
      pen.y += fScaleY;
      continue;
    }
    const FontCharRect& rect = m_pCharRects[code];
    if (code == 13 || IsEmptyRect(rect)) continue;
    const float w = RectWidth(rect, m_pFontInfos[page], fScaleX);
    // The vertex index is the page's start plus what the page already holds: at capacity 100, the
    // third character on page 2 starts at 2 x 600 + 12 = 1212.
    EmitQuad((int)(page * perPage + m_pPageVertexCounts[page]), pen.x, pen.y, w, fScaleY, rect, dwFlags, dwColor,
             GlyphMargins(dwFlags, pExtra, dwExtraStride, code));
    m_pPageVertexCounts[page] += 6;
    pen.x += w;
  }
  // Pages without characters are set too, with a count of 0, or they would keep showing the
  // previous batch. Six vertices make two triangles, hence count / 3.
  for (DWORD p = 0; p < m_nPageCount; ++p) {
    const int count = (int)m_pPageVertexCounts[p];
    m_pQuadObject->SetGroup((int)p, (int)(p * perPage), count, (int)(p * perPage), count, count / 3,
                            ePrimitiveTriangleList, (int)m_dwCullMode, -1);
  }
  m_pQuadObject->Unlock(true);

  m_szCursor = text + n;
  if (*m_szCursor == 0) m_szCursor = nullptr;
  *pPen = pen;
  *pOut = {pen.x, pen.y + step, 0.0f};
  return pOut;
}

// Copies the tables but shares the textures. The capacity is the caller's and may differ from the
// source's, so the groups are shaped anew instead of being copied.
HRESULT CKestrinFontCharset::Clone(CKestrinFont* pSource, DWORD nCapacity) {
  CKestrinFontCharset* source = dynamic_cast<CKestrinFontCharset*>(pSource);
  // Cloning a font from itself is refused: the Release below would free the very tables to be
  // copied.
  if (!source || source == this || !source->m_pQuadObject) return K_FAIL;
  // A font that already has an object would lose it.
  if (m_pQuadObject) Release();
  // Set after Release and before the object is made; ShapeQuadObject later sizes the groups by it.
  m_nCapacity = nCapacity;
  if (HRESULT made = MakeQuadObjectAs(source); made < 0) return made;
  const DWORD nPages = source->m_nPageCount;
  if (nPages == 0 || !source->m_pPages || !source->m_pCharRects || !source->m_pFontInfos) return K_FAIL;

  Tables t;
  t.pPages = new (std::nothrow) CharsetPage[nPages];
  if (!t.pPages) return K_OUT_OF_MEMORY;
  memset(t.pPages, 0, sizeof(CharsetPage) * nPages);
  t.nPageCount = nPages;
  for (DWORD p = 0; p < nPages; ++p) {
    const CharsetPage& from = source->m_pPages[p];
    CharsetPage& to = t.pPages[p];
    to.pCharacters = new (std::nothrow) WORD[from.nCharCount ? from.nCharCount : 1];
    if (!to.pCharacters) return K_OUT_OF_MEMORY;
    to.dwLanguageMask = from.dwLanguageMask;
    to.dwSecondWord = from.dwSecondWord;
    // Set only once the array exists, so the count never announces characters the page has no
    // memory for.
    to.nCharCount = from.nCharCount;
    if (from.nCharCount) memcpy(to.pCharacters, from.pCharacters, sizeof(WORD) * from.nCharCount);
  }
  t.pRects = new (std::nothrow) FontCharRect[nPages * FONT_CHAR_COUNT];
  t.pInfos = new (std::nothrow) FontInfo[nPages];
  t.pVertexCounts = new (std::nothrow) DWORD[nPages];
  if (!t.pRects || !t.pInfos || !t.pVertexCounts) return K_OUT_OF_MEMORY;
  memcpy(t.pRects, source->m_pCharRects, sizeof(FontCharRect) * nPages * FONT_CHAR_COUNT);
  for (DWORD p = 0; p < nPages; ++p) {
    t.pInfos[p] = source->m_pFontInfos[p];
    t.pVertexCounts[p] = 0;
  }

  TakeTables(&t, source->m_nTextureCount);

  if (ShapeQuadObject() < 0) return K_FAIL;
  HRESULT hr = K_OK;
  for (DWORD p = 0; p < nPages; ++p) {
    // A page without a texture is no error. After a refused texture the loop still serves the
    // remaining pages and reports the failure at the end.
    C3DTexture* texture = source->GetPageTexture(p);
    // The group takes its own reference; a refused one fails the clone.
    if (texture && m_pQuadObject->SetGroupTexture(texture, (int)p, 0) < 0) hr = K_FAIL;
  }
  return hr;
}
