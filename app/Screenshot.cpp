/*
 * Fades the old screen out over the new one. Capture copies the frame into a texture and sets the
 * alpha to 1, Update lowers it, and Render draws the picture until it reaches 0. Load(size) makes
 * the texture before the mesh, because the mesh binds the texture and its coordinates depend on
 * how much of it the frame covers. The mesh holds one quad per group, and the view's orientation
 * picks the group drawn.
 */
#include "Screenshot.h"

#include <new>
#include <vector>

#include "FrameTimer.h"
#include "Log.h"
#include "Modules.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "render/3DView.h"

namespace {

const DWORD kShotTextureFlags = TEXTURE_SHAREABLE;
const DWORD kShotTextureFlags2 = TEXTURE2_MIN_LINEAR | TEXTURE2_MAG_LINEAR | TEXTURE2_ALPHA_BLEND;

// One quad per orientation: the landscape two, then the portrait two.
enum { eShotGroupCount = 4, eQuadVertices = 4 };

// The corners of the copied frame in the texture: its top-left, top-right, bottom-left and
// bottom-right.
enum ShotCorner { eTopLeft, eTopRight, eBottomLeft, eBottomRight };

// Which corner of the frame each vertex of a group shows, the vertices in strip order (top-left,
// top-right, bottom-left, bottom-right of the quad on screen).
const ShotCorner kUpright[eQuadVertices] = {eTopLeft, eTopRight, eBottomLeft, eBottomRight};
// The top-left of the quad shows the bottom-right of the frame: a turn by 180 degrees.
const ShotCorner kHalfTurn[eQuadVertices] = {eBottomRight, eBottomLeft, eTopRight, eTopLeft};
// The frame's top-right lands at the quad's top-left, a quarter turn counter-clockwise; the next
// table is the same turn clockwise.
const ShotCorner kQuarterTurn[eQuadVertices] = {eTopRight, eBottomRight, eTopLeft, eBottomLeft};
const ShotCorner kThreeQuarterTurn[eQuadVertices] = {eBottomLeft, eTopLeft, eBottomRight, eTopRight};

// 800 gives 1024 and 1024 stays. The search runs in a DWORD because a value above 32768 takes p to
// 65536, which a WORD can't hold; the result is then capped at 32768.
WORD NextPowerOfTwo(WORD value) {
  DWORD p = 1;
  while (p < value) p <<= 1;
  return p > 0x8000 ? (WORD)0x8000 : (WORD)p;
}

// The group of the view's orientation: 1 upright, 2 upside down, 3 and 4 the portraits.
int GroupOfOrientation(int iOrientation) {
  switch (iOrientation) {
    case ORIENTATION_LANDSCAPE_UPSIDE_DOWN:
      return 1;
    case ORIENTATION_PORTRAIT:
      return 3;
    // Group 2 holds the opposite portrait only if the mesh was built in a portrait orientation;
    // otherwise it repeats the upright landscape quad.
    case ORIENTATION_PORTRAIT_UPSIDE_DOWN:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

bool ScreenCopyNeedsPowerOfTwo(const SharedInfos* pSharedInfos) {
  const ModuleDescriptor* descriptor = pSharedInfos ? pSharedInfos->m_selectedRenderer.pDescriptor : nullptr;
  if (!descriptor) return false;
  static const DWORD kPowerOfTwoFamily[] = {0x1000010, 0x1000020, 0x1000080, 0x1000100};
  // The values share the bit 0x1000000, so the whole value is compared: a descriptor with only the
  // shared bit set does not count.
  for (DWORD bits : kPowerOfTwoFamily)
    if ((descriptor->dwFlags & bits) == bits) return true;
  return false;
}

CScreenshot::CScreenshot(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos),
      m_nTextureSize(0),
      m_wShotWidth(0),
      m_wShotHeight(0),
      m_fAlpha(0.0f),
      m_fFadeSpeed(0.0f),
      m_pShotObject(nullptr),
      m_pShotTexture(nullptr) {}

CScreenshot::~CScreenshot() {}

HRESULT CScreenshot::Load() { return K_OK; }

HRESULT CScreenshot::Load(int iTextureSize) {
  SharedInfos* si = m_pSharedInfos;
  CParams* params = si->m_pGameParams;
  m_fFadeSpeed = params ? params->GetFloat(u"TEXTURES", u"SCREENSHOT_FADE_RATIO_SPEED", 0.075f) : 0.075f;
  // Kept only so that Capture can pass it on when it loads again; the texture's sides come from
  // the real window size.
  m_nTextureSize = iTextureSize;
  // Stored before anything can fail, so after a failed Load Capture does not try again until the
  // window size changes.
  m_wShotWidth = si->m_wRealWidth;
  m_wShotHeight = si->m_wRealHeight;
  WORD width = m_wShotWidth, height = m_wShotHeight;
  const bool raised = ScreenCopyNeedsPowerOfTwo(si);
  if (raised) {
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
  }
  if (MakeShotTexture(width, height) != K_OK) {
    PrintLog(si->m_szLogPath, false, u"# CScreenshot::Load failed! Can't make from raw texture %dx%d\n", (int)width,
             (int)height);
    return K_FAIL;
  }
  // The copy fills the texture from its first row: on a raised texture the frame takes its
  // lower-left part as the back end stores it, which reads as the top of v space.
  const float fRight = raised && width ? (float)m_wShotWidth / width : 1.0f;
  // An 800 x 600 window raised to 1024 x 1024 gives fRight 0.78 and fTop 0.41: the quads read u
  // from 0 to 0.78 and v from 0.41 to 1, leaving out the black rest.
  const float fTop = raised && height ? 1.0f - (float)m_wShotHeight / height : 0.0f;
  return MakeShotObject(fRight, fTop);
}

HRESULT CScreenshot::MakeShotTexture(WORD wWidth, WORD wHeight) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine || !wWidth || !wHeight) return K_FAIL;
  m_pShotTexture = engine->CreateTexture(kShotTextureFlags, kShotTextureFlags2);
  if (!m_pShotTexture) return K_FAIL;
  std::vector<BYTE> black;
  try {
    // Three bytes a pixel for the 24-bit format. The cast makes the product a size_t, since two
    // large WORDs multiplied as int could overflow.
    black.assign((size_t)wWidth * wHeight * 3, 0);
  } catch (const std::bad_alloc&) {
    return K_FAIL;
  }
  return m_pShotTexture->MakeTextureFromRaw(wWidth, wHeight, 24, black.data(), nullptr) < 0 ? K_FAIL : K_OK;
}

HRESULT CScreenshot::MakeShotObject(float fRight, float fTop) {
  SharedInfos* si = m_pSharedInfos;
  C3DEngine* engine = si->m_p3DEngine;
  m_pShotObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  // 16 vertices and as many indices, since the indices are sequential: group 2 uses 8 to 11.
  const int vertices = eShotGroupCount * eQuadVertices;
  if (!m_pShotObject || m_pShotObject->Create(eShotGroupCount, vertices, vertices) != K_OK ||
      m_pShotObject->Lock() != K_OK)
    return K_FAIL;
  // Half sizes, because the corners lie around the origin. They are in virtual screen units, while
  // the texture has the real window's size; the coordinates in uv join the two.
  const float w = si->m_wVirtualWidth / 2.0f, h = si->m_wVirtualHeight / 2.0f;
  const float uv[4][2] = {{0.0f, fTop}, {fRight, fTop}, {0.0f, 1.0f}, {fRight, 1.0f}};
  const float landscape[eQuadVertices][2] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
  const float portrait[eQuadVertices][2] = {{-h, -w}, {h, -w}, {-h, w}, {h, w}};
  // In a portrait start the spare group turns the picture the other way round.
  const bool portraitStart = IsPortraitOrientation(si->m_iOrientation);
  const struct {
    const float (*corners)[2];
    const ShotCorner* picture;
  } shapes[eShotGroupCount] = {{landscape, kUpright},
                               {landscape, kHalfTurn},
                               {portraitStart ? portrait : landscape, portraitStart ? kThreeQuarterTurn : kUpright},
                               {portrait, kQuarterTurn}};
  m_pShotObject->SetSequentialIndices();
  for (int g = 0; g < eShotGroupCount; ++g) {
    m_pShotObject->SetGroup(g, 0, vertices, g * eQuadVertices, eQuadVertices, 2, ePrimitiveTriangleStrip, eCullNone,
                            g);
    for (int k = 0; k < eQuadVertices; ++k) {
      const float* t = uv[shapes[g].picture[k]];
      m_pShotObject->SetVertex(g * eQuadVertices + k, shapes[g].corners[k][0], shapes[g].corners[k][1], 0, 0xFFFFFFFF,
                               t[0], t[1], 0, 0, 0, 0);
    }
  }
  m_pShotObject->Unlock(true);
  m_pShotObject->SetTexture(m_pShotTexture, 0);
  m_pShotObject->UseOwnMatrix();
  m_pShotObject->Identity();
  // Moves the origin to the middle of the virtual screen: at 640 x 480 the landscape corners, -320
  // to 320 and -240 to 240, then cover 0 to 640 and 0 to 480.
  const Vec3 centre = {w, h, 0.0f};
  m_pShotObject->SetPosition(&centre);
  return K_OK;
}

HRESULT CScreenshot::Unload() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (m_pShotObject) {
    // The mesh lets go of the texture before either is released. Both pointers are cleared, so a
    // second Unload does nothing.
    m_pShotObject->SetTexture(nullptr, 0);
    if (engine) engine->ReleaseObject(m_pShotObject);
    m_pShotObject = nullptr;
  }
  if (m_pShotTexture) {
    if (engine) engine->ReleaseTexture(m_pShotTexture);
    m_pShotTexture = nullptr;
  }
  return K_OK;
}

void CScreenshot::Update() {
  if (m_fAlpha == 0.0f) return;
  // With a frame factor of 1 and the default speed of 0.075 the fade lasts 14 updates; the last
  // one would go below 0 and is clamped, which also ends the drawing.
  m_fAlpha -= (float)m_pSharedInfos->m_dFrameFactor * m_fFadeSpeed;
  if (m_fAlpha < 0.0f) m_fAlpha = 0.0f;
}

void CScreenshot::Render() {
  if (m_fAlpha != 0.0f) RenderAlpha((int)(m_fAlpha * 255.0f));
}

void CScreenshot::RenderAlpha(int iAlpha) {
  if (!m_pShotObject) return;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // Without an engine or a view the upright landscape quad is drawn.
  const int orientation = engine && engine->m_pView ? engine->m_pView->m_iViewOrientation : ORIENTATION_LANDSCAPE;
  m_pShotObject->SetAlpha(iAlpha);
  m_pShotObject->RenderGroup(GroupOfOrientation(orientation));
}

HRESULT CScreenshot::Capture(int x, int y, int w, int h) {
  SharedInfos* si = m_pSharedInfos;
  if (si->m_wRealWidth != m_wShotWidth || si->m_wRealHeight != m_wShotHeight) {
    Unload();
    // A failed Load may have made the texture but not the mesh; Unload drops what there is, and
    // the test below then fails.
    if (Load(m_nTextureSize) != K_OK) Unload();
  }
  if (!m_pShotObject || !m_pShotTexture) return K_FAIL;
  const HRESULT hr = m_pShotTexture->CopyFromScreen(x, y, w, h) < 0 ? K_FAIL : K_OK;
  // The copy is slow: it must not count as a long frame.
  if (si->m_pTimerFactor) si->m_pTimerFactor->Start();
  m_fAlpha = 1.0f;
  return hr;
}
