/*
 * Runs the engine without a device: Load publishes the texture limits and makes the view, the
 * Create methods hand new recording objects to the base engine's lists, and Unload frees the view
 * and sweeps what is still listed. Operations asked of the renderer go to calls, and the steps
 * they lead to go to deviceCalls. Scripted results are read at the moment of each call, so a test
 * sets them beforehand. The module functions at the end let a world create and destroy the
 * renderer, and keep a pointer to the latest one for tests.
 */
#include "RecordingRenderer.h"

#include <new>

#include "Modules.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "World.h"
#include "mesh/3DObject.h"
#include "render/3DView.h"

RecordingRenderer* g_pLastRecordingRenderer = nullptr;

RecordingRenderer::RecordingRenderer(SharedInfos* pSharedInfos) : C3DEngine(pSharedInfos) {}

RecordingRenderer::~RecordingRenderer() {
  delete m_pView;
  m_pView = nullptr;
  int leaks[eEngineListCount];
  // The sweep has to happen here and not in the base destructor: the objects' destructors lower
  // this class's live counters, which are gone by then. After Unload the view is already null and
  // deleting it does nothing.
  ReleaseAllListed(leaks);
}

// Counters such as framesEnded, the live counts and each mesh's locks are kept. Only meshes and
// index objects have lists of their own, so the other kinds need no walk.
void RecordingRenderer::ForgetRecordings() {
  calls.clear();
  deviceCalls.clear();
  drawCalls.clear();
  textureLoads.clear();
  for (ListNode* n = m_plistObjects.m_pFirst; n; n = n->pNext) {
    // The node's value is first cast to the type the list holds; dynamic_cast then passes over
    // objects of another class.
    RecordingObject* object = dynamic_cast<RecordingObject*>(static_cast<C3DObject*>(n->pValue));
    if (!object) continue;
    object->calls.clear();
    object->groupDraws.clear();
    object->groupRenders.clear();
  }
  for (ListNode* n = m_plistObjectsIndex.m_pFirst; n; n = n->pNext) {
    RecordingObjectIndex* index = dynamic_cast<RecordingObjectIndex*>(static_cast<C3DObjectIndex*>(n->pValue));
    if (index) index->calls.clear();
  }
}

HRESULT RecordingRenderer::Load(HWND) {
  calls.push_back("Load");
  if (loadResult < 0) {
    // The failure is also left in the shared infos, and neither the texture limits nor the view
    // are touched.
    m_pSharedInfos->m_iLastError = loadResult;
    return loadResult;
  }
  SharedInfos* si = m_pSharedInfos;
  si->m_dwMaxTextureWidth = si->m_dwCurrentMaxTextureWidth = maxTextureSize;
  si->m_dwMaxTextureHeight = si->m_dwCurrentMaxTextureHeight = maxTextureSize;
  // A second Load without an Unload keeps the existing view.
  if (!m_pView) {
    m_pView = new RecordingView(this);
    m_pView->Create();
  }
  return 0;
}

HRESULT RecordingRenderer::Unload() {
  calls.push_back("Unload");
  if (m_pView) {
    m_pView->Release();
    delete m_pView;
    m_pView = nullptr;
  }
  // Overwrites the counts of an earlier Unload.
  ReleaseAllListed(leaksAtUnload);
  return 0;
}

HRESULT RecordingRenderer::SetDisplayMode(HWND hWnd, WORD width, WORD height, bool fullscreen, BYTE bits,
                                          bool restoreObjects) {
  calls.push_back("SetDisplayMode");
  return C3DEngine::SetDisplayMode(hWnd, width, height, fullscreen, bits, restoreObjects);
}

HRESULT RecordingRenderer::RestoreDisplayMode(bool invalidateObjects) {
  calls.push_back("RestoreDisplayMode");
  return C3DEngine::RestoreDisplayMode(invalidateObjects);
}

HRESULT RecordingRenderer::SetLight(DWORD index) {
  deviceCalls.push_back("SetLight " + std::to_string(index));
  return 0;
}

HRESULT RecordingRenderer::PointSpriteInit() {
  deviceCalls.push_back("PointSpriteInit");
  return 0;
}

HRESULT RecordingRenderer::FogingInit() {
  deviceCalls.push_back("FogingInit");
  return 0;
}

HRESULT RecordingRenderer::BeginFrame() {
  calls.push_back("BeginFrame");
  // A scripted failure leaves deviceCalls untouched: no Clear and no BeginScene.
  if (beginFrameResult < 0) return beginFrameResult;
  Clear();
  deviceCalls.push_back("BeginScene");
  FogingInit();
  LightingInit(0xFFFFFFFF);
  // There is no view before Load or after Unload, so a frame begun then simply lacks "Apply3D".
  if (m_pView) m_pView->Apply3D();
  return beginFrameResult;
}

HRESULT RecordingRenderer::EndFrame() {
  calls.push_back("EndFrame");
  deviceCalls.push_back("EndScene");
  deviceCalls.push_back("Present");
  ++framesEnded;
  // Equality posts the quit once: with 3 it comes at the third ended frame, and later frames do
  // not repeat it.
  if (quitAfterFrames && framesEnded == quitAfterFrames) PostQuitMessage(0);
  return 0;
}

void RecordingRenderer::Clear() { deviceCalls.push_back("Clear"); }

C3DObject* RecordingRenderer::CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) {
  DWORD kind = ObjectVertexKind(dwCreateFlags);
  // Flags that give no vertex kind make no object, and the reason is left as the last error.
  if (!kind) {
    m_pSharedInfos->m_iLastError = K_NO_VERTEX_KIND;
    return nullptr;
  }
  // With nothrow, a failed allocation reaches AddNewObject as null and not as an exception; the
  // other Create methods work the same way.
  return AddNewObject(new (std::nothrow) RecordingObject(this, kind), dwCreateFlags, dwRenderFlags);
}

HRESULT RecordingRenderer::ReleaseObject(C3DObject* pObject) { return ReleaseListedObject(pObject); }

C3DObjectIndex* RecordingRenderer::CreateObjectIndex(DWORD, int iType) {
  // An unknown index type gives null without setting the last error, unlike CreateObject.
  if (iType != INDEX_TYPE_16 && iType != INDEX_TYPE_32) return nullptr;
  return AddNewObjectIndex(new (std::nothrow) RecordingObjectIndex(this), iType);
}

HRESULT RecordingRenderer::ReleaseObjectIndex(C3DObjectIndex* pIndex) { return ReleaseListedObjectIndex(pIndex); }

C3DTexture* RecordingRenderer::CreateTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2) {
  return AddNewTexture(new (std::nothrow) RecordingTexture(this), dwTextureFlags, dwTextureFlags2);
}

HRESULT RecordingRenderer::ReleaseTexture(C3DTexture* pTexture) { return ReleaseListedTexture(pTexture); }

C3DShader* RecordingRenderer::CreateShader(DWORD dwFlags, DWORD) {
  return AddNewShader(new (std::nothrow) RecordingShader(this), dwFlags);
}

HRESULT RecordingRenderer::ReleaseShader(C3DShader* pShader) { return ReleaseListedShader(pShader); }

C3DStencilShadow* RecordingRenderer::CreateStencilShadow(DWORD nCasterCount, DWORD dwShadowColor) {
  return AddNewStencilShadow(new (std::nothrow) RecordingStencilShadow(this), nCasterCount, dwShadowColor);
}

HRESULT RecordingRenderer::ReleaseStencilShadow(C3DStencilShadow* pShadow) {
  return ReleaseListedStencilShadow(pShadow);
}

HRESULT RecordingRenderer::CheckStencilCaps() { return stencilCapsResult; }

namespace {

void* CreateRecordingRenderer(SharedInfos* pSharedInfos) {
  g_pLastRecordingRenderer = new RecordingRenderer(pSharedInfos);
  return g_pLastRecordingRenderer;
}

void DestroyRecordingRenderer(void* pModule) {
  // Destroying an older renderer leaves the pointer to a newer one alone: with A and then B
  // created, deleting A keeps B.
  if (pModule == g_pLastRecordingRenderer) g_pLastRecordingRenderer = nullptr;
  delete static_cast<RecordingRenderer*>(pModule);
}

}  // namespace

// Creates no renderer yet; it fills the entry with the functions that will. Without an entry it
// returns a failure and changes nothing more.
HRESULT RegisterRecordingRenderer(CWorld* pWorld) {
  ModuleEntry* entry = RegisterModule(MODULE_3D, pWorld->m_pSharedInfos);
  if (!entry) return 0x80000002;
  entry->pDescriptor = &g_aRendererModules[2];
  entry->pfCreate = CreateRecordingRenderer;
  entry->pfDestroy = DestroyRecordingRenderer;
  return 0;
}
