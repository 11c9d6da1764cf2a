// The recording back end: a renderer without a device. Its objects keep vertices, indices and
// pixels in memory; it records the calls made on it and answers as scripted.
#pragma once

#include <string>
#include <vector>

#include "RecordingObjects.h"
#include "render/3DEngine.h"

class RecordingRenderer : public C3DEngine {
 public:
  explicit RecordingRenderer(SharedInfos* pSharedInfos);
  // Frees the view and whatever a test left listed, so leak checks stay quiet.
  ~RecordingRenderer() override;

  HRESULT Load(HWND hWnd) override;
  HRESULT Unload() override;
  HRESULT SetDisplayMode(HWND hWnd, WORD width, WORD height, bool fullscreen, BYTE bits,
                         bool restoreObjects) override;
  HRESULT RestoreDisplayMode(bool invalidateObjects) override;
  HRESULT SetLight(DWORD index) override;
  HRESULT PointSpriteInit() override;
  HRESULT FogingInit() override;
  HRESULT BeginFrame() override;
  HRESULT EndFrame() override;
  void Clear() override;
  C3DObject* CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) override;
  HRESULT ReleaseObject(C3DObject* pObject) override;
  C3DObjectIndex* CreateObjectIndex(DWORD dwIgnored, int iType) override;
  HRESULT ReleaseObjectIndex(C3DObjectIndex* pIndex) override;
  C3DTexture* CreateTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2) override;
  HRESULT ReleaseTexture(C3DTexture* pTexture) override;
  C3DShader* CreateShader(DWORD dwFlags, DWORD dwIgnored) override;
  HRESULT ReleaseShader(C3DShader* pShader) override;
  C3DStencilShadow* CreateStencilShadow(DWORD nCasterCount, DWORD dwShadowColor) override;
  HRESULT ReleaseStencilShadow(C3DStencilShadow* pShadow) override;
  HRESULT CheckStencilCaps() override;

  // Empties every record, the renderer's and its listed objects', keeping the objects: a fuzz
  // target that keeps one world across inputs calls it per input, so the records stay small.
  void ForgetRecordings();

  // The frame and display operations the world drives, in order: "Load", "Unload",
  // "SetDisplayMode", "RestoreDisplayMode", "BeginFrame", "EndFrame".
  std::vector<std::string> calls;
  // What the back end did on its device, in order: "Clear", "BeginScene", "FogingInit",
  // "SetLight 0", "PointSpriteInit", "Apply3D", "Apply2D", "EndScene", "Present",
  // "SetViewport 0,0,800,600", "SetScissor ...", "DisableScissor", "SetOrientation 1".
  std::vector<std::string> deviceCalls;
  // Drawing by the objects: "Render #1", "RenderGroup #1 2", "Apply flower.png 0", "Shadow 0".
  std::vector<std::string> drawCalls;
  // Every texture load asked for: "file <path>", "packer <entry>", "address <name>".
  std::vector<std::string> textureLoads;

  // Script.
  HRESULT loadResult = 0;
  HRESULT beginFrameResult = 0;
  // Posts WM_QUIT after this many ended frames (0: never).
  int quitAfterFrames = 0;
  // What Load writes as the maximum texture size, both pairs.
  DWORD maxTextureSize = 4096;
  // What the set-up of each new object answers (after its base set-up).
  HRESULT objectInitResult = 0;
  HRESULT indexCreateResult = 0;
  HRESULT textureCreateResult = 0;
  HRESULT shaderCreateResult = 0;
  HRESULT shadowCreateResult = 0;
  // Texture loads skip the image readers and make a 1 x 1 image named by the load, answering
  // fakeLoadResult.
  bool fakeTextureLoads = false;
  HRESULT fakeLoadResult = 0;
  HRESULT stencilCapsResult = 0;

  // Results.
  int framesEnded = 0;
  // Entries each list still held at the last Unload, in sweep order (objects, index objects,
  // textures, shaders, stencil shadows, containers): what the leak report named.
  int leaksAtUnload[eEngineListCount] = {};
  // Objects alive now, per kind, and the number made so far.
  int liveObjects = 0, liveIndices = 0, liveTextures = 0, liveShaders = 0, liveShadows = 0;
  int objectsMade = 0;
};

// Registers the renderer double as MODULE_3D "DX81"; the last one created is kept here.
HRESULT RegisterRecordingRenderer(class CWorld* pWorld);
extern RecordingRenderer* g_pLastRecordingRenderer;
