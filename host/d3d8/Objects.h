// The host's Direct3D 8 objects: CPU-side resources and the device state drawn through GL.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <d3d8.h>

#include "common/ReferenceCounted.h"

struct SDL_Window;

namespace host::d3d8 {

class Device;

// What the device draws with: texture stages, states of each, render states, lights at once.
constexpr int kStages = 4;
constexpr int kStageStates = 29;
constexpr int kRenderStates = 256;
constexpr int kLights = 8;

// Every object of the layer is counted; resources hold their device. No object answers
// QueryInterface: the program never asks.
template <class Interface>
class Counted : public ReferenceCounted<Interface> {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
};

// A D3DCOLOR as red, green, blue, alpha in [0, 1].
void ColorOf(D3DCOLOR c, float out[4]);

// Bytes per texel of the texture formats the layer draws; 0 for any other.
UINT TexelBytes(D3DFORMAT format);
// One row of texels in `format` as R, G, B, A bytes.
void ConvertRowToRgba(D3DFORMAT format, const BYTE* in, UINT width, BYTE* out);
// R, G, B, A bytes back into `format` (for copies of the screen).
void ConvertRowFromRgba(D3DFORMAT format, const BYTE* in, UINT width, BYTE* out);

class VertexBuffer final : public Counted<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ~VertexBuffer() override;
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override { return D3D_OK; }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  Device* device_;
  std::vector<BYTE> bytes_;
  DWORD usage_, fvf_;
  D3DPOOL pool_;
};

class IndexBuffer final : public Counted<IDirect3DIndexBuffer8> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~IndexBuffer() override;
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override { return D3D_OK; }
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  const std::vector<BYTE>& Bytes() const { return bytes_; }
  D3DFORMAT Format() const { return format_; }

 private:
  Device* device_;
  std::vector<BYTE> bytes_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
};

class Texture;

// A level of a texture seen as a surface; it holds its texture.
class Surface final : public Counted<IDirect3DSurface8> {
 public:
  Surface(Texture* texture, UINT level);
  ~Surface() override;
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;
  Texture* Owner() const { return texture_; }
  UINT Level() const { return level_; }

 private:
  Texture* texture_;
  UINT level_;
};

// The back buffer as a surface: reads come from the GL framebuffer.
class RenderTarget final : public Counted<IDirect3DSurface8> {
 public:
  explicit RenderTarget(Device* device);
  ~RenderTarget() override;
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
  HRESULT UnlockRect() override { return D3DERR_INVALIDCALL; }
  Device* Owner() const { return device_; }

 private:
  Device* device_;
};

class Texture final : public Counted<IDirect3DTexture8> {
 public:
  struct Level {
    UINT width, height;
    std::vector<BYTE> bytes;
  };
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool);
  ~Texture() override;
  HRESULT GetDevice(IDirect3DDevice8** out) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** out) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  D3DFORMAT Format() const { return format_; }
  std::vector<Level>& Levels() { return levels_; }
  size_t LevelCount() const { return levels_.size(); }
  Device* OwnerDevice() const { return device_; }
  // The GL texture with every level uploaded when it changed.
  unsigned int Bind();
  void MarkDirty() {
    dirty_ = true;
    ++version_;
  }
  // Counts the changes of the texels, so that a draw after one does not join the draws before.
  unsigned Version() const { return version_; }
  // 0 until the first Bind makes the GL texture.
  unsigned int Name() const { return name_; }
  bool Dirty() const { return dirty_; }
  // The sampler parameters last given to the GL texture, so unchanged ones are not sent again.
  struct Sampler {
    bool valid = false;
    int minFilter, magFilter, wrapS, wrapT, baseLevel;
    DWORD border, lodBias;
    bool operator==(const Sampler& o) const {
      return valid == o.valid && minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS &&
             wrapT == o.wrapT && baseLevel == o.baseLevel && border == o.border && lodBias == o.lodBias;
    }
  };
  Sampler appliedSampler;

 private:
  Device* device_;
  std::vector<Level> levels_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  unsigned int name_ = 0;
  bool dirty_ = true;
  unsigned version_ = 0;
};

}  // namespace host::d3d8
