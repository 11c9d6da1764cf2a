/*
 * Draws a cursor picture and a corner picture from one renderer object that holds two textured
 * quads. Load(flags) creates the object, writes the vertices and loads a texture for each quad
 * asked for; Render then draws the groups that the same flags select and places the cursor through
 * the object's position. A failure once the object exists ends in Unload, and the null pointer it
 * leaves makes Render do nothing.
 */
#include "CursorOverlay.h"

#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

const WCHAR kSection[] = u"EXTRA_PLATFORM";
const DWORD kCreateFlags = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
const DWORD kRenderFlags = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_ALPHA_BLEND | OBJECT_RENDER_MATERIAL |
                           OBJECT_RENDER_APPLY_STATE | OBJECT_RENDER_TEXTURE0;
const int kQuadVertices = 4;

// Without game parameters the default stands, so a size is still available.
float ReadFloat(const CParams* params, const WCHAR* key, float fDefault) {
  return params ? params->GetFloat(kSection, key, fDefault) : fDefault;
}

}  // namespace

CCursorOverlay::CCursorOverlay(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_nFlags(0), m_pCursorObject(nullptr) {}

CCursorOverlay::~CCursorOverlay() {}

HRESULT CCursorOverlay::Load() { return K_OK; }

void CCursorOverlay::Update() {}

// Writes the corners in strip order: top left, top right, bottom left, bottom right. The two
// triangles share the middle pair, so another order would fold the quad. Load calls this between
// Lock and Unlock, while the vertices may be written.
void CCursorOverlay::PlaceQuad(int iGroup, float x0, float y0, float x1, float y1) {
  const int first = iGroup * kQuadVertices;
  m_pCursorObject->SetVertex(first, x0, y0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  m_pCursorObject->SetVertex(first + 1, x1, y0, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
  m_pCursorObject->SetVertex(first + 2, x0, y1, 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
  m_pCursorObject->SetVertex(first + 3, x1, y1, 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
}

HRESULT CCursorOverlay::LoadQuadTexture(int iGroup, const WCHAR* szKey, const WCHAR* szDefault) {
  return AutoLoad3DObjectOneTextureFromParam(eLoadTextureFromPacker, m_pCursorObject, 1, 0x52, (DWORD)iGroup, 0,
                                             kSection, szKey, szDefault, m_pSharedInfos->m_pGameParams,
                                             m_pSharedInfos);
}

HRESULT CCursorOverlay::Load(DWORD dwFlags) {
  SharedInfos* si = m_pSharedInfos;
  C3DEngine* engine = si->m_p3DEngine;
  if (!engine) return K_FAIL;
  // A repeated Load gives the earlier object back first; otherwise its pointer would be
  // overwritten and the object never released.
  Unload();
  m_nFlags = dwFlags;
  m_pCursorObject = engine->CreateObject(kCreateFlags, kRenderFlags);
  if (!m_pCursorObject) return K_FAIL;
  const int vertices = 2 * kQuadVertices;
  if (m_pCursorObject->Create(2, vertices, vertices) != K_OK || m_pCursorObject->Lock() != K_OK) {
    Unload();
    return K_FAIL;
  }
  m_pCursorObject->SetSequentialIndices();
  // Group g draws four indices from g * 4 as two triangles, so group 1 uses 4 to 7. Both groups
  // are set up whatever the flags; Render skips the one not asked for.
  for (int g = 0; g < 2; ++g)
    m_pCursorObject->SetGroup(g, 0, vertices, g * kQuadVertices, kQuadVertices, 2, ePrimitiveTriangleStrip,
                              eCullNone, g);
  const CParams* params = si->m_pGameParams;
  const bool cursor = (dwFlags & CURSOR_OVERLAY_CURSOR) != 0, corner = (dwFlags & CURSOR_OVERLAY_CORNER) != 0;
  if (cursor)
    PlaceQuad(0, 0, 0, ReadFloat(params, u"MOUSE_CURSOR_SIZE_WIDTH", 16.0f),
              ReadFloat(params, u"MOUSE_CURSOR_SIZE_HEIGHT", 32.0f));
  if (corner) {
    // The corner is fixed at load time: on a 1024 by 768 virtual screen with the default size it
    // spans (1008, 752) to (1024, 768). Another virtual size needs another Load.
    const float right = si->m_wVirtualWidth, bottom = si->m_wVirtualHeight;
    PlaceQuad(1, right - ReadFloat(params, u"WINDOW_CORNER_SIZE_WIDTH", 16.0f),
              bottom - ReadFloat(params, u"WINDOW_CORNER_SIZE_HEIGHT", 16.0f), right, bottom);
  }
  m_pCursorObject->Unlock(true);
  // A quad that was not asked for needs no texture; one failed texture gives up the whole overlay.
  if ((!cursor || LoadQuadTexture(0, u"MOUSE_CURSOR_TEXTURE_FILE_NAME", u"mouse.png") == K_OK) &&
      (!corner || LoadQuadTexture(1, u"WINDOW_CORNER_TEXTURE_FILE_NAME", u"corner.png") == K_OK))
    return K_OK;
  Unload();
  return K_FAIL;
}

HRESULT CCursorOverlay::Unload() {
  if (m_pCursorObject) {
    if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) engine->ReleaseObject(m_pCursorObject);
    m_pCursorObject = nullptr;
  }
  return K_OK;
}

void CCursorOverlay::Render() {
  SharedInfos* si = m_pSharedInfos;
  if (!m_pCursorObject) return;
  // The corner stays where it is: the last frame's move to the pointer is undone first.
  m_pCursorObject->UseOwnMatrix();
  m_pCursorObject->Identity();
  if ((m_nFlags & CURSOR_OVERLAY_CORNER) && !si->m_bFullscreen) m_pCursorObject->RenderGroup(1);
  if (m_nFlags & CURSOR_OVERLAY_CURSOR) {
    // The cursor's top-left corner is the hot spot.
    const Vec3 pointer = {si->m_fMouseX, si->m_fMouseY, 0.0f};
    // The cursor quad starts at (0, 0), so the position alone puts it at the pointer. The move
    // applies to the whole object, which is why the corner is drawn before it.
    m_pCursorObject->SetPosition(&pointer);
    m_pCursorObject->RenderGroup(0);
  }
}
