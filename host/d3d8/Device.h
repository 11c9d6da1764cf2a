// The device: D3D state kept as D3D values, turned into GL state when a draw needs it.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "d3d8/DrawBatch.h"
#include "d3d8/GlState.h"
#include "d3d8/Objects.h"
#include "d3d8/Programs.h"
#include "d3d8/StateBlock.h"

struct SDL_Window;

namespace host::d3d8 {

class Direct3D;

// The parameters with the defaults D3D fills in: a back-buffer extent of 0 is the window's
// drawable extent, an unknown format X8R8G8B8, a count of 0 one buffer.
D3DPRESENT_PARAMETERS WithPresentDefaults(const D3DPRESENT_PARAMETERS& params, SDL_Window* window);

class Device final : public Counted<IDirect3DDevice8> {
 public:
  Device(Direct3D* d3d, HWND window, void* context, const D3DPRESENT_PARAMETERS& params);
  ~Device() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDirect3D(IDirect3D8** out) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** out) override;
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(D3DGAMMARAMP* ramp) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** out) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** out) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** out) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** out) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(DWORD* token) override;
  HRESULT ApplyStateBlock(DWORD token) override;
  HRESULT CaptureStateBlock(DWORD token) override;
  HRESULT DeleteStateBlock(DWORD token) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                               DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                               UINT startIndex, UINT count) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                          UINT stride) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) override;

  void MakeCurrent();
  // The type it was created as, which its caps report.
  void SetDeviceType(D3DDEVTYPE type) { type_ = type; }
  int TargetWidth() const { return static_cast<int>(params_.BackBufferWidth); }
  int TargetHeight() const { return static_cast<int>(params_.BackBufferHeight); }
  // The back buffer as R, G, B, A rows, top row first.
  std::vector<BYTE> ReadTarget();

 public:
  // Issues the draws gathered so far. Anything about to read the frame, change GL state or
  // give a texture back to GL calls it first.
  void FlushDraws();
  // A texture's GL name is given back: no unit holds it any more.
  void ForgetTexture(unsigned int name) { gl_.ForgetTexture(name); }
  // The GL draw calls made since the device was created or reset.
  unsigned GlDraws() const { return glDraws_; }
  // The next draw sends every state to GL again.
  void ForgetGlState();

 private:
  void SetDefaults();
  // The matrix of a D3DTS_TEXTUREn state; null for any other state.
  D3DMATRIX* TextureTransform(D3DTRANSFORMSTATETYPE state);
  bool HasDepth() const { return params_.EnableAutoDepthStencil != FALSE; }
  bool HasStencil() const { return HasDepth() && params_.AutoDepthStencilFormat == D3DFMT_D24S8; }

  // Setters that note what changed; state blocks apply through them too.
  void PutRenderState(DWORD state, DWORD value) {
    if (renderStates_[state] == value) return;
    renderStates_[state] = value;
    dirty_ |= kDirtyRenderStates;
    ++renderStateChanges_;
  }
  void PutStageState(DWORD stage, DWORD type, DWORD value) {
    if (stageStates_[stage][type] == value) return;
    stageStates_[stage][type] = value;
    dirty_ |= kDirtyStageStates;
    ++stageStateChanges_;
  }
  void PutTexture(DWORD stage, IDirect3DBaseTexture8* texture);
  void PutLightEnable(DWORD index, bool on);

  // ---- drawing ----
  UINT VerticesToDraw(D3DPRIMITIVETYPE type, UINT count, size_t vertexBytes, UINT stride, const void* indices,
                      size_t indexCount, bool wideIndices, unsigned int* mode, UINT* lowest, UINT* highest) const;
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT count, const BYTE* vertices, size_t vertexBytes,
               UINT stride, const void* indices, size_t indexBytes, bool wideIndices);
  // True when nothing a draw depends on differs from what the last draw gave GL.
  bool DrawStateUnchanged();
  void ApplyDrawState(bool pretransformed);
  void NoteAppliedState();
  void BindVertexArrays(const BYTE* vertices, UINT stride, DWORD fvf);
  // Depth and stencil clears of the whole target wait for the first draw that uses them.
  void ClearDepthStencilForDraw();
  void ClearPendingDepthStencil();
  void ClearBoxes(GLbitfield mask, DWORD count, const D3DRECT* rects);

  // ---- D3D state into GL state ----
  void ApplyRenderStates();
  void ApplyStages();
  // Binds the stage's texture with its sampler state; false when the stage samples nothing.
  bool BindStageTexture(int stage);
  void ApplyTransforms(bool pretransformed);

  Direct3D* d3d_;
  // Looked up at each use: the host window may be destroyed and made again under the device.
  SDL_Window* Window() const;
  HWND window_;
  void* context_;
  D3DPRESENT_PARAMETERS params_;
  DWORD renderStates_[kRenderStates];
  DWORD stageStates_[kStages][kStageStates];
  IDirect3DBaseTexture8* textures_[kStages] = {};
  D3DMATRIX world_, view_, projection_;
  D3DMATRIX textureTransforms_[8];  // D3DTS_TEXTURE0 to 7
  D3DVIEWPORT8 viewport_;
  D3DMATERIAL8 material_;
  std::map<DWORD, D3DLIGHT8> lights_;
  std::map<DWORD, bool> lightsOn_;
  // lightsOn_ of the first lights: 1 on, 0 off, -1 never switched.
  static constexpr DWORD kQuickLights = 8;
  std::array<int8_t, kQuickLights> quickLightsOn_;
  DWORD fvf_ = 0;
  VertexBuffer* stream_ = nullptr;
  UINT streamStride_ = 0;
  IndexBuffer* indices_ = nullptr;
  UINT baseVertex_ = 0;
  bool inScene_ = false;
  // The last ramp set: D3D answers it even where the display has no gamma.
  D3DGAMMARAMP gamma_ = {};
  bool gammaSet_ = false;
  D3DDEVTYPE type_ = D3DDEVTYPE_HAL;
  // Present stretches the back buffer over a window of another size through this texture.
  unsigned int presentTexture_ = 0;
  int presentWidth_ = 0, presentHeight_ = 0;
  void StretchToWindow(SDL_Window* window);
  StateBlock* recording_ = nullptr;
  // Indexed by token; a deleted block leaves an empty slot. Meshes record the same block
  // over and over: equal blocks share one, so that a frame's draws apply one hot block
  // instead of a thousand cold ones, and a capture into a shared one copies it first.
  std::vector<std::shared_ptr<StateBlock>> blocks_;
  std::vector<std::weak_ptr<StateBlock>> recentBlocks_;
  StateBlock* Block(DWORD token) const {
    return token < blocks_.size() ? blocks_[token].get() : nullptr;
  }
  std::shared_ptr<StateBlock> Share(std::unique_ptr<StateBlock> block);
  // The block whose render and stage states were applied last, and the count of changes
  // each kind had then: while nothing changed since, applying them again changes nothing.
  // Meshes apply their block at every draw and mostly set the same states in between.
  unsigned renderStateChanges_ = 0, stageStateChanges_ = 0;
  struct LastApplied {
    const StateBlock* block = nullptr;
    unsigned changes = 0;
    bool Holds(const StateBlock* b, unsigned now) const { return block == b && changes == now; }
  } lastRenderStates_, lastStageStates_;
  void ForgetLastApplied() { lastRenderStates_ = lastStageStates_ = LastApplied(); }
  std::map<DWORD, bool> pixelShaders_;
  DWORD nextPixelShader_ = 1;
  // A compiled program, its uniform locations (-1 where it lacks one) and what it was last
  // sent: uniforms belong to the program, so a program keeps them while others run.
  struct UniformGroup {
    bool valid = false;
    std::vector<float> sent;
    bool Changed(const float* values, size_t count);
  };
  struct Program {
    unsigned int name = 0;
    bool lit = false, pointScale = false, transformed = false;
    int tfactor = -1, alphaRef = -1, fogColor = -1, fogParams = -1, pointParams = -1, pointRange = -1;
    int texMatrix = -1;
    int ambient = -1, materialDiffuse = -1, materialAmbient = -1, materialSpecular = -1, materialEmissive = -1,
        materialPower = -1;
    int lightPosition = -1, lightDirection = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1,
        lightCone = -1, lightAttenuation = -1;
    UniformGroup colours, points, texMatrices, lighting;
    void Locate(const ProgramKey& key);
  };
  void MakeProgramKey(const bool textured[kStages], ProgramKey* key) const;
  bool AlphaTestChangesNothing() const;
  void KeyVertexStage(ProgramKey* key) const;
  void KeyStages(const bool textured[kStages], ProgramKey* key) const;
  std::vector<DWORD> ActiveLights() const;
  // The program of the key: the last one while the key is unchanged, else the cached one,
  // else a new one.
  Program& ProgramFor(const ProgramKey& key);
  // Binds the program and sends the uniforms that differ from what it last got.
  void UseProgram(Program& program);
  void LightingValues(std::vector<float>* out) const;
  void SendLighting(Program& program);
  std::unordered_map<ProgramKey, Program, ProgramKeyHash> programs_;
  std::vector<float> lightingScratch_;
  // What changed since the draws last gave GL the device's state.
  enum : unsigned {
    kDirtyRenderStates = 1,
    kDirtyStageStates = 2,
    kDirtyTransforms = 4,
    kDirtyViewport = 8,
  };
  unsigned dirty_ = ~0u;
  // Lights and the material, which change seldom, count their changes instead.
  unsigned lightingVersion_ = 0;
  // The device's state as the last draw gave it to GL: a draw that finds nothing changed
  // joins the draws gathered in batch_.
  struct AppliedState {
    bool valid = false;
    DWORD fvf;
    DWORD renderStates[kRenderStates];
    DWORD stageStates[kStages][kStageStates];
    IDirect3DBaseTexture8* textures[kStages];
    unsigned textureVersions[kStages];
    D3DMATRIX world, view, projection, textureTransforms[8];
    D3DVIEWPORT8 viewport;
    unsigned lightingVersion;
  } applied_;
  DrawBatch batch_;
  unsigned glDraws_ = 0;
  GlState gl_;
  struct PendingClear {
    bool depth = false, stencil = false;
    float z = 1.0f;
    DWORD stencilValue = 0;
  } pendingClear_;
  // The transforms last loaded, so that a run of draws with the same ones loads them once.
  struct LoadedTransforms {
    bool valid = false;
    bool pretransformed;
    int targetWidth, targetHeight;
    D3DMATRIX world, view, projection;
    D3DVIEWPORT8 viewport;
  } loaded_;
  // The program of the last key.
  Program* program_ = nullptr;
  ProgramKey programKey_;
};

}  // namespace host::d3d8
