// The font object: creation, cloning, release and the quad batches of Print.
#include "font/KestrinFont.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "ResultCodes.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

// Six vertices per character must fit the object's int vertex numbers.
const DWORD kMaxCapacity = 0x7FFFFFFFu / 6u;

// EmitQuad's six vertices without portrait or margins, the same values to the bit (a zero
// margin is still added, as it turns -0 into +0 there).
inline void EmitPlainQuad(C3DObject* o, int v, float x, float y, float w, float h, const FontCharRect& r,
                          DWORD color) {
  const float x0 = x - 0.0f, x1 = x + w + 0.0f, y0 = y - 0.0f, y1 = y + h + 0.0f;
  o->SetVertex(v + 0, x0, y0, 0.0f, color, r.fLeft, r.fTop, 0.0f, 0.0f, 0.0f, 0);
  o->SetVertex(v + 1, x1, y0, 0.0f, color, r.fRight, r.fTop, 0.0f, 0.0f, 0.0f, 0);
  o->SetVertex(v + 2, x0, y1, 0.0f, color, r.fLeft, r.fBottom, 0.0f, 0.0f, 0.0f, 0);
  o->SetVertex(v + 3, x0, y1, 0.0f, color, r.fLeft, r.fBottom, 0.0f, 0.0f, 0.0f, 0);
  o->SetVertex(v + 4, x1, y0, 0.0f, color, r.fRight, r.fTop, 0.0f, 0.0f, 0.0f, 0);
  o->SetVertex(v + 5, x1, y1, 0.0f, color, r.fRight, r.fBottom, 0.0f, 0.0f, 0.0f, 0);
}

// EmitPlainQuad's six vertices written straight into screen vertex memory (x y z diffuse u v,
// 24 bytes each) as nine 16-byte stores, each one shuffle: the text's vertex fill is bound by
// shuffles and stores, not arithmetic. The values match EmitPlainQuad's to the bit.
typedef float Lane4 __attribute__((vector_size(16)));
typedef int32_t Bits4 __attribute__((vector_size(16)));

inline void Store4(BYTE* p, Lane4 value) { std::memcpy(p, &value, sizeof value); }

// What stays the same from one character to the next.
struct ScreenQuadRow {
  Lane4 ys;  // y - 0, y + h + 0, then the same again
  Lane4 zc;  // z 0, the colour in the memory's byte order, twice
};

inline ScreenQuadRow MakeScreenQuadRow(float y, float h, DWORD color) {
  float c;
  std::memcpy(&c, &color, sizeof c);  // moved, never computed with
  const float y0 = y - 0.0f, y1 = y + h + 0.0f;
  return ScreenQuadRow{Lane4{y0, y1, y0, y1}, Lane4{0.0f, c, 0.0f, c}};
}

// kFlipV: every v stored as 1 - v.
template <bool kFlipV>
inline void WriteScreenQuad(BYTE* p, float x, float w, const FontCharRect& r, const ScreenQuadRow& row) {
  static_assert(sizeof(ObjectVertexScreen) == 24 && offsetof(ObjectVertexScreen, diffuse) == 12 &&
                    offsetof(ObjectVertexScreen, u) == 16,
                "screen vertex: x y z diffuse u v");
  static_assert(sizeof(FontCharRect) == sizeof(Lane4), "left top right bottom");
  const float x0 = x - 0.0f, x1 = x + w + 0.0f;
  Lane4 rect;  // L T R B
  std::memcpy(&rect, &r, sizeof rect);
  if (kFlipV) {
    // 1 - v in the v lanes; a select by bits keeps it off the shuffle units.
    const Bits4 vLanes = {0, -1, 0, -1};
    const Bits4 flipped = (Bits4)(Lane4{1.0f, 1.0f, 1.0f, 1.0f} - rect);
    rect = (Lane4)((flipped & vLanes) | ((Bits4)rect & ~vLanes));
  }
  const Lane4 xs = {x0, x1, x0, x1};
  const Lane4 pos = __builtin_shufflevector(xs, row.ys, 0, 1, 4, 5);  // x0 x1 y0 y1
  const Lane4 zc = row.zc;
  Store4(p + 0, __builtin_shufflevector(pos, zc, 0, 2, 4, 5));     // x0 y0 0 c
  Store4(p + 16, __builtin_shufflevector(rect, pos, 0, 1, 5, 6));  // L T x1 y0
  Store4(p + 32, __builtin_shufflevector(zc, rect, 0, 1, 6, 5));   // 0 c R T
  Store4(p + 48, __builtin_shufflevector(pos, zc, 0, 3, 4, 5));    // x0 y1 0 c
  Store4(p + 64, __builtin_shufflevector(rect, pos, 0, 3, 4, 7));  // L B x0 y1
  Store4(p + 80, __builtin_shufflevector(zc, rect, 0, 1, 4, 7));   // 0 c L B
  Store4(p + 96, __builtin_shufflevector(pos, zc, 1, 2, 4, 5));    // x1 y0 0 c
  Store4(p + 112, __builtin_shufflevector(rect, pos, 2, 1, 5, 7)); // R T x1 y1
  Store4(p + 128, __builtin_shufflevector(zc, rect, 0, 1, 6, 7));  // 0 c R B
}

// BuildLine's batch loop for the plain case in screen vertex memory: the characters from
// szText, up to capacity of them, written from vertex 0 at the pen, which moves on; returns the
// characters taken and sets *pDrawn to the quads written. The memory holds 6 x capacity
// vertices. colour: in the memory's byte order.
template <bool kFlipV>
DWORD FillScreenQuads(BYTE* memory, const WCHAR* szText, DWORD capacity, const FontCharRect* rects, float factor,
                      float lineStartX, float h, DWORD color, float* pPenX, float* pPenY, DWORD* pDrawn) {
  float penX = *pPenX, penY = *pPenY;
  ScreenQuadRow row = MakeScreenQuadRow(penY, h, color);
  BYTE* out = memory;
  DWORD n = 0;
  for (; n < capacity; ++n) {
    const WCHAR c = szText[n];
    // One test sends the end, line feeds, carriage returns and codes past the table aside.
    if ((unsigned)c - 14u >= (unsigned)FONT_CHAR_COUNT - 14u) {
      if (c == 0) break;
      if (c == 10) {
        penX = lineStartX;
        penY += h;
        row = MakeScreenQuadRow(penY, h, color);
        continue;
      }
      if (c == 13 || c >= FONT_CHAR_COUNT) continue;
    }
    const FontCharRect& rect = rects[c];
    if (FontRectIsEmpty(rect)) continue;
    const float w = (rect.fRight - rect.fLeft) * factor;
    WriteScreenQuad<kFlipV>(out, penX, w, rect, row);
    out += 6 * sizeof(ObjectVertexScreen);
    penX += w;
  }
  *pPenX = penX;
  *pPenY = penY;
  *pDrawn = (DWORD)((size_t)(out - memory) / (6 * sizeof(ObjectVertexScreen)));
  return n;
}

}  // namespace

BYTE* CKestrinFont::ScreenVertexMemory(bool* pbFlipV) const {
  *pbFlipV = false;
  C3DObject* object = m_pQuadObject;
  if (!object || ObjectVertexKind(object->m_dwCreateFlags) != OBJECT_VERTEX_SCREEN) return nullptr;
  DWORD stride = 0, count = 0, layout = 0;
  BYTE* memory = object->LockedVertexMemory(&stride, &count, &layout);
  // A whole batch must fit: six vertices for each of up to capacity characters.
  if (!memory || stride != sizeof(ObjectVertexScreen) || (uint64_t)count < 6u * (uint64_t)m_nCapacity)
    return nullptr;
  if (layout == VERTEX_MEMORY_RGBA_FLIP_V) {
    *pbFlipV = true;
    return memory;
  }
  return layout == VERTEX_MEMORY_PLAIN ? memory : nullptr;
}

CKestrinFont::CKestrinFont(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos),
      m_pCharRects(nullptr),
      m_pFontInfos(nullptr),
      m_szPrintedText(nullptr),
      m_szCursor(nullptr),
      m_dwCullMode(eCullCCW),
      m_nCapacity(1024),
      m_pQuadObject(nullptr) {}

CKestrinFont::~CKestrinFont() { FreeTables(); }

void CKestrinFont::FreeTables() {
  delete[] m_pCharRects;
  m_pCharRects = nullptr;
  delete[] m_pFontInfos;
  m_pFontInfos = nullptr;
}

C3DObject* CKestrinFont::CreateQuadObject(DWORD dwCreateFlags, DWORD dwRenderFlags) {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  return engine ? engine->CreateObject(dwCreateFlags, dwRenderFlags) : nullptr;
}

HRESULT CKestrinFont::MakeQuadObject(DWORD dwFontFlags, DWORD nCapacity) {
  // A second Create would otherwise leave the first object with the engine.
  if (m_pQuadObject) Release();
  m_nCapacity = nCapacity;
  if (dwFontFlags & FONT_SCREEN)
    m_pQuadObject = CreateQuadObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  else if (dwFontFlags & FONT_3D)
    m_pQuadObject = CreateQuadObject(OBJECT_VERTEX_LIT | OBJECT_INDEX16 | OBJECT_DYNAMIC, OBJECT_QUAD_RENDER_FLAGS);
  if (!m_pQuadObject) {
    if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_NO_VERTEX_KIND;
    return K_NO_VERTEX_KIND;
  }
  if (dwFontFlags & FONT_CULL_NONE)
    m_dwCullMode = eCullNone;
  else if (dwFontFlags & FONT_CULL_CW)
    m_dwCullMode = eCullCW;
  else if (dwFontFlags & FONT_CULL_CCW)
    m_dwCullMode = eCullCCW;
  return K_OK;
}

HRESULT CKestrinFont::MakeQuadObjectAs(const CKestrinFont* pSource) {
  const C3DObject* source = pSource->m_pQuadObject;
  m_pQuadObject = CreateQuadObject(source->m_dwCreateFlags, source->m_dwRenderFlags);
  if (!m_pQuadObject) return K_FAIL;
  m_dwCullMode = pSource->m_dwCullMode;
  return K_OK;
}

HRESULT CKestrinFont::ShapeOneGroupWithTables() {
  HRESULT hr = m_pQuadObject->Create(1, 6 * m_nCapacity, 6 * m_nCapacity);
  if (hr == K_OK) hr = m_pQuadObject->Lock();
  if (hr != K_OK) {
    Release();
    return hr;
  }
  m_pQuadObject->SetSequentialIndices();
  m_pQuadObject->Unlock(false);

  m_pCharRects = new (std::nothrow) FontCharRect[FONT_CHAR_COUNT]();
  m_pFontInfos = new (std::nothrow) FontInfo[1]();
  if (!m_pCharRects || !m_pFontInfos) {
    Release();
    return K_OUT_OF_MEMORY;
  }
  return K_OK;
}

HRESULT CKestrinFont::Create(DWORD dwFontFlags, DWORD nCapacity) {
  if (HRESULT made = MakeQuadObject(dwFontFlags, nCapacity); made < 0) return made;
  if (nCapacity > kMaxCapacity) {
    Release();
    return K_OUT_OF_MEMORY;
  }
  return ShapeOneGroupWithTables();
}

HRESULT CKestrinFont::Clone(CKestrinFont* pSource, DWORD nCapacity) {
  if (m_pQuadObject) Release();
  if (!pSource || !pSource->m_pQuadObject || !pSource->m_pCharRects || !pSource->m_pFontInfos) return K_FAIL;
  m_nCapacity = nCapacity;
  C3DObject* source = pSource->m_pQuadObject;
  if (nCapacity > kMaxCapacity) return K_OUT_OF_MEMORY;
  if (HRESULT made = MakeQuadObjectAs(pSource); made < 0) return made;
  if (HRESULT shaped = ShapeOneGroupWithTables(); shaped < 0) return shaped;
  std::memcpy(m_pCharRects, pSource->m_pCharRects, sizeof(FontCharRect) * FONT_CHAR_COUNT);
  m_pFontInfos[0] = pSource->m_pFontInfos[0];

  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  for (DWORD i = 0; i < source->m_nGroupCount && i < m_pQuadObject->m_nGroupCount; ++i) {
    C3DTexture* texture = pSource->GetPageTexture(i);
    if (!texture) continue;
    // AddRefTexture refuses textures that cannot be shared; the group slot takes its own
    // reference, so the checking one is handed back.
    if (!engine || !engine->AddRefTexture(texture)) return K_FAIL;
    const HRESULT placed = m_pQuadObject->SetGroupTexture(texture, (int)i, 0);
    engine->ReleaseTexture(texture);
    if (placed != K_OK) return K_FAIL;
  }
  return K_OK;
}

HRESULT CKestrinFont::Release() {
  if (m_pQuadObject) {
    C3DEngine* engine = Get3DEngine(m_pSharedInfos);
    if (engine) engine->ReleaseObject(m_pQuadObject);
    m_pQuadObject = nullptr;
  }
  FreeTables();
  m_szPrintedText = nullptr;
  m_szCursor = nullptr;
  return K_OK;
}

C3DTexture* CKestrinFont::GetPageTexture(DWORD nPage) {
  if (!m_pQuadObject || nPage >= m_pQuadObject->m_nGroupCount) return nullptr;
  return m_pQuadObject->GetTexture((int)nPage, 0);
}

void CKestrinFont::SetCharRect(WORD wCode, const FontCharRect* pRect) {
  if (wCode >= FONT_CHAR_COUNT || !pRect || !m_pCharRects) return;
  m_pCharRects[wCode] = *pRect;
}

DWORD CKestrinFont::SaturateColor(DWORD dwColor) {
  DWORD out = dwColor & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    if ((dwColor >> shift) & 0xFFu) out |= 0xFFu << shift;
  return out;
}

void CKestrinFont::SetAlphaBlendFromColor(DWORD dwColor) {
  if (!m_pQuadObject) return;
  if (dwColor & 0xFF000000u)
    m_pQuadObject->m_dwRenderFlags |= OBJECT_RENDER_ALPHA_BLEND;
  else
    m_pQuadObject->m_dwRenderFlags &= ~OBJECT_RENDER_ALPHA_BLEND;
}

Vec3* CKestrinFont::Print(Vec3* pOut, const WCHAR* szText, const Vec3* pPosition, DWORD dwFlags, DWORD dwColor,
                          float fScaleX, float fScaleY, const float* pHitPoint, const void* pExtra,
                          DWORD dwExtraStride) {
  static const WCHAR kEmpty[1] = {0};
  if (!szText) szText = kEmpty;
  static const Vec3 kOrigin = {0.0f, 0.0f, 0.0f};
  if (!pPosition) pPosition = &kOrigin;
  Vec3 pos = *pPosition;
  float hit = 0.0f;
  Vec3 size = {0.0f, 0.0f, 0.0f};
  const WORD screenHeight = m_pSharedInfos ? m_pSharedInfos->m_wVirtualHeight : 0;
  if (dwFlags & 0xFFFFu) {
    MeasureText(&size, szText, fScaleX, fScaleY);
    AlignPosition(&pos, pPosition, dwFlags, &size);
    if (pHitPoint && HitTest(szText, &size, dwFlags, &pos, pHitPoint, screenHeight)) {
      hit = 1.0f;
      if (dwFlags & TEXT_HOVER) dwColor = SaturateColor(dwColor);
    }
    if (dwFlags & TEXT_MIRROR) {
      fScaleX = -fScaleX;
      fScaleY = -fScaleY;
      pos.x += size.x;
      pos.y += size.y;
    }
  } else if (pHitPoint) {
    MeasureText(&size, szText, fScaleX, fScaleY);
    if (HitTest(szText, &size, 0, &pos, pHitPoint, screenHeight)) hit = 1.0f;
  }
  pos.x = std::floor(pos.x) + 0.5f;
  const float lineStart = pos.x;

  m_szCursor = szText;
  if (m_pQuadObject) m_pQuadObject->SetColor(dwColor);
  while (m_szCursor) {
    m_szPrintedText = szText;
    Vec3 pen = pos;
    BuildLine(&pos, m_szCursor, lineStart, &pen, dwFlags, 0xFFFFFFFFu, fScaleX, fScaleY, nullptr, pExtra,
              dwExtraStride);
    Draw(dwFlags, pExtra, dwExtraStride);
  }
  pOut->x = pos.x;
  pOut->y = pos.y;
  pOut->z = hit;
  return pOut;
}

const float* CKestrinFont::GlyphMargins(DWORD dwFlags, const void* pExtra, DWORD dwExtraStride, WCHAR wCode) {
  if (!(dwFlags & TEXT_GLYPH_MARGINS) || !pExtra) return nullptr;
  return reinterpret_cast<const float*>(static_cast<const BYTE*>(pExtra) + (size_t)wCode * dwExtraStride);
}

void CKestrinFont::EmitQuad(int iVertex, float x, float y, float w, float h, const FontCharRect& rect,
                            DWORD dwFlags, DWORD dwColor, const float* pMargins) {
  float mx = 0.0f, my = 0.0f;
  if (pMargins) {
    // The caller's table need not be float-aligned.
    std::memcpy(&mx, pMargins, sizeof mx);
    std::memcpy(&my, reinterpret_cast<const BYTE*>(pMargins) + sizeof mx, sizeof my);
  }
  const bool portrait = (dwFlags & TEXT_PORTRAIT) != 0;
  // In portrait the margins follow the screen axes, which are the text's swapped.
  const float ax = portrait ? my : mx;
  const float ay = portrait ? mx : my;
  const float tx[2] = {x - ax, x + w + ax};
  const float ty[2] = {y - ay, y + h + ay};
  const float u[2] = {rect.fLeft, rect.fRight};
  const float v[2] = {rect.fTop, rect.fBottom};
  // Corner (column, row) of each of the six vertices.
  static const int kCorner[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
  const float screenHeight = m_pSharedInfos ? (float)m_pSharedInfos->m_wVirtualHeight : 0.0f;
  for (int k = 0; k < 6; ++k) {
    const int c = kCorner[k][0], r = kCorner[k][1];
    float px = tx[c], py = ty[r];
    if (portrait) {
      px = ty[r];
      py = screenHeight - tx[c];
    }
    m_pQuadObject->SetVertex(iVertex + k, px, py, 0.0f, dwColor, u[c], v[r], 0.0f, 0.0f, 0.0f, 0);
  }
}

Vec3* CKestrinFont::BuildLine(Vec3* pOut, const WCHAR* szText, float fLineStartX, Vec3* pPen, DWORD dwFlags,
                              DWORD dwColor, float fScaleX, float fScaleY, const float* pHitPoint,
                              const void* pExtra, DWORD dwExtraStride) {
  static const WCHAR kEmpty[1] = {0};
  if (!szText) szText = kEmpty;
  float step = fScaleY;
  m_szCursor = szText;
  if (!m_pQuadObject || !m_pCharRects || !m_pFontInfos || m_nCapacity == 0) {
    // Nothing can be laid out: end the text so Print's loop stops.
    m_szCursor = nullptr;
    pOut->x = pPen->x;
    pOut->y = pPen->y + step;
    pOut->z = 0.0f;
    return pOut;
  }
  SetAlphaBlendFromColor(dwColor);
  if (pHitPoint && (dwFlags & TEXT_HOVER)) {
    Vec3 size;
    MeasureText(&size, szText, fScaleX, fScaleY);
    if (HitTest(szText, &size, dwFlags, pPen, pHitPoint, m_pSharedInfos->m_wVirtualHeight))
      dwColor = SaturateColor(dwColor);
  }
  m_pQuadObject->Lock();
  // The common case (no portrait, no margins) goes straight into the vertex memory when the
  // back end shows it, else to the six vertex calls.
  const bool plain = !(dwFlags & (TEXT_PORTRAIT | TEXT_GLYPH_MARGINS));
  C3DObject* object = m_pQuadObject;
  bool flipV = false;
  BYTE* memory = plain ? ScreenVertexMemory(&flipV) : nullptr;
  const DWORD storedColor = flipV ? SwapRedBlue(dwColor) : dwColor;
  int v = 0;
  DWORD drawn = 0;
  const FontInfo info = m_pFontInfos[0];
  const FontCharRect* rects = m_pCharRects;
  const float factor = WidthFactor(info, fScaleX);
  float penX = pPen->x, penY = pPen->y;
  // The batch: up to capacity characters; a longer text continues on the same line. (The
  // capacity is read once: the vertex stores could otherwise alias it.)
  const DWORD capacity = m_nCapacity;
  DWORD n = 0;
  if (memory) {
    n = flipV ? FillScreenQuads<true>(memory, szText, capacity, rects, factor, fLineStartX, fScaleY, storedColor,
                                      &penX, &penY, &drawn)
              : FillScreenQuads<false>(memory, szText, capacity, rects, factor, fLineStartX, fScaleY, storedColor,
                                       &penX, &penY, &drawn);
  } else {
    for (; n < capacity; ++n) {
      const WCHAR c = szText[n];
      if (c == 0) break;
      if (c == 10) {
        penX = fLineStartX;
        penY += fScaleY;
        continue;
      }
      // Codes past the table have no glyph.
      if (c == 13 || c >= FONT_CHAR_COUNT || IsEmptyRect(rects[c])) continue;
      const FontCharRect& rect = rects[c];
      const float w = (rect.fRight - rect.fLeft) * factor;
      if (plain)
        EmitPlainQuad(object, v, penX, penY, w, fScaleY, rect, dwColor);
      else
        EmitQuad(v, penX, penY, w, fScaleY, rect, dwFlags, dwColor, GlyphMargins(dwFlags, pExtra, dwExtraStride, c));
      v += 6;
      ++drawn;
      penX += w;
    }
  }
  pPen->x = penX;
  pPen->y = penY;
  if (n == capacity && szText[n]) step = 0.0f;
  m_pQuadObject->SetGroup(0, 0, (int)(6 * drawn), 0, (int)(6 * drawn), (int)(2 * drawn), ePrimitiveTriangleList,
                          (int)m_dwCullMode, -1);
  m_pQuadObject->Unlock(true);
  m_szCursor = szText[n] ? szText + n : nullptr;
  pOut->x = pPen->x;
  pOut->y = pPen->y + step;
  pOut->z = 0.0f;
  return pOut;
}

HRESULT CKestrinFont::Draw(DWORD dwFlags, const void* pExtra, DWORD) {
  C3DObject* object = m_pQuadObject;
  if (!object) {
    m_szPrintedText = nullptr;
    return K_FAIL;
  }
  Matrix* matrix = object->UseOwnMatrix();
  C3DMath* math = m_pSharedInfos ? m_pSharedInfos->m_p3DMath : nullptr;
  auto place = [&]() {
    if (!math || !matrix) return;
    math->MatrixIdentity(matrix);
    if ((dwFlags & TEXT_ROTATE) && pExtra) {
      float angle;
      std::memcpy(&angle, pExtra, sizeof angle);
      math->MatrixRotateZ(matrix, angle);
    } else if ((dwFlags & TEXT_MATRIX) && pExtra) {
      std::memcpy(matrix->m, pExtra, sizeof matrix->m);
    }
  };
  if (dwFlags & TEXT_SHADOW) {
    place();
    if (math && matrix) math->MatrixTranslate(matrix, 2.0f, (dwFlags & TEXT_PORTRAIT) ? -2.0f : 2.0f, 0.0f);
    const DWORD color = object->m_dwColor;
    object->SetColor(color & 0xFF000000u);
    object->Render();
    object->SetColor(color);
  }
  place();
  HRESULT hr = object->Render();
  m_szPrintedText = nullptr;
  return hr;
}

HRESULT PrintTextWithFont(CKestrinFont* pFont, const Vec3* pPosition, DWORD dwColor, const float* pScale,
                          WORD wFlags, const WCHAR* szText) {
  if (!pFont || !pPosition || !pScale) return K_FAIL;
  if (!szText) return K_OK;
  Vec3 out;
  pFont->Print(&out, szText, pPosition, wFlags, dwColor, pScale[0], pScale[1], nullptr, nullptr, 0);
  return K_OK;
}
