#include "RecordingRenderer.h"

#include "Modules.h"
#include "SharedInfos.h"
#include "World.h"

RecordingRenderer* g_pLastRecordingRenderer = nullptr;

HRESULT RecordingRenderer::Load(HWND) {
  calls.push_back("Load");
  return loadResult;
}

HRESULT RecordingRenderer::Unload() {
  calls.push_back("Unload");
  return 0;
}

HRESULT RecordingRenderer::SetDisplayMode(HWND hWnd, WORD width, WORD height, bool fullscreen, BYTE bits,
                                          bool restoreObjects) {
  calls.push_back("SetDisplayMode");
  m_pSharedInfos->m_wVirtualWidth = width;
  m_pSharedInfos->m_wVirtualHeight = height;
  m_pSharedInfos->m_bFullscreen = fullscreen;
  m_pSharedInfos->m_byDepth = bits;
  m_pSharedInfos->m_hWnd = hWnd;
  (void)restoreObjects;
  return 0;
}

HRESULT RecordingRenderer::RestoreDisplayMode(bool) {
  calls.push_back("RestoreDisplayMode");
  return 0;
}

HRESULT RecordingRenderer::SetLight(DWORD) { return 0; }
HRESULT RecordingRenderer::LightingInit(DWORD) { return 0; }
HRESULT RecordingRenderer::PointSpriteInit() { return 0; }
HRESULT RecordingRenderer::FogingInit() { return 0; }

HRESULT RecordingRenderer::BeginFrame() {
  calls.push_back("BeginFrame");
  return beginFrameResult;
}

HRESULT RecordingRenderer::EndFrame() {
  calls.push_back("EndFrame");
  ++framesEnded;
  if (quitAfterFrames && framesEnded == quitAfterFrames) PostQuitMessage(0);
  return 0;
}

void RecordingRenderer::Clear() {}

namespace {

void* CreateRecordingRenderer(SharedInfos* pSharedInfos) {
  g_pLastRecordingRenderer = new RecordingRenderer(pSharedInfos);
  return g_pLastRecordingRenderer;
}

void DestroyRecordingRenderer(void* pModule) {
  if (pModule == g_pLastRecordingRenderer) g_pLastRecordingRenderer = nullptr;
  delete static_cast<RecordingRenderer*>(pModule);
}

}  // namespace

HRESULT RegisterRecordingRenderer(CWorld* pWorld) {
  ModuleEntry* entry = RegisterModule(MODULE_3D, pWorld->m_pSharedInfos);
  if (!entry) return 0x80000002;
  entry->pDescriptor = &g_aRendererModules[2];
  entry->pfCreate = CreateRecordingRenderer;
  entry->pfDestroy = DestroyRecordingRenderer;
  return 0;
}
