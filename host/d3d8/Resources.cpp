// Buffers, textures and surfaces: CPU memory, uploaded to GL when a draw needs them.
#include <algorithm>
#include <cstring>

#include "d3d8/Device.h"
#include "d3d8/Gl.h"

namespace host::d3d8 {

// GetDevice of every resource: the caller gets its own reference on the device.
static HRESULT HandOutDevice(Device* device, IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  // The reference is taken before the pointer is handed over, so the caller owes one Release for
  // each successful call.
  device->AddRef();
  *out = device;
  return D3D_OK;
}

// Returns 0 for a format it does not list. The Texture constructor then allocates no bytes for its
// levels, and ConvertRowToRgba fills the pixels with zeros without reading any input, so such a
// texture uploads as transparent black.
UINT TexelBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A8L8:
      return 2;
    case D3DFMT_L8:
      return 1;
    default:
      return 0;
  }
}

// Scales a channel of the given width to 0..255, rounding to nearest, so both ends stay exact. A
// 5-bit 31 gives 7920 / 31 = 255, and 16 gives 4095 / 31 = 132.
static BYTE Expand(unsigned value, unsigned bits) {
  unsigned max = (1u << bits) - 1;
  return static_cast<BYTE>((value * 255 + max / 2) / max);
}

// Converts one row to R, G, B, A byte order for the GL upload in Texture::Bind. Each case advances
// the input by its own texel size, which has to agree with TexelBytes.
void ConvertRowToRgba(D3DFORMAT format, const BYTE* in, UINT width, BYTE* out) {
  for (UINT x = 0; x < width; ++x, out += 4) {
    unsigned w = 0;
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8:
        // The 32-bit formats lie in memory as B, G, R, A, so red and blue change places.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        // The X byte of a format without alpha may hold anything, so it is replaced by full
        // opacity.
        out[3] = format == D3DFMT_A8R8G8B8 ? in[3] : 255;
        in += 4;
        break;
      case D3DFMT_R5G6B5:
        // Built byte by byte, low byte first, so the input needs no 16-bit alignment.
        w = in[0] | (in[1] << 8);
        out[0] = Expand(w >> 11, 5);
        out[1] = Expand((w >> 5) & 63, 6);
        out[2] = Expand(w & 31, 5);
        out[3] = 255;
        in += 2;
        break;
      case D3DFMT_A4R4G4B4:
        w = in[0] | (in[1] << 8);
        out[0] = Expand((w >> 8) & 15, 4);
        out[1] = Expand((w >> 4) & 15, 4);
        out[2] = Expand(w & 15, 4);
        out[3] = Expand(w >> 12, 4);
        in += 2;
        break;
      case D3DFMT_A1R5G5B5:
      case D3DFMT_X1R5G5B5:
        w = in[0] | (in[1] << 8);
        out[0] = Expand((w >> 10) & 31, 5);
        out[1] = Expand((w >> 5) & 31, 5);
        out[2] = Expand(w & 31, 5);
        // One alpha bit means fully opaque or fully transparent. In the X variant that bit is
        // ignored.
        out[3] = (format == D3DFMT_X1R5G5B5 || (w & 0x8000)) ? 255 : 0;
        in += 2;
        break;
      case D3DFMT_A8L8:
        out[0] = out[1] = out[2] = in[0];
        out[3] = in[1];
        in += 2;
        break;
      case D3DFMT_L8:
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
        in += 1;
        break;
      default:
        out[0] = out[1] = out[2] = out[3] = 0;
        break;
    }
  }
}

// The inverse of Expand, also rounding to nearest: 132 at 5 bits gives (4092 + 127) / 255 = 16,
// the value Expand made it from.
static unsigned Narrow(BYTE value, unsigned bits) {
  unsigned max = (1u << bits) - 1;
  return (value * max + 127) / 255;
}

// The reverse of ConvertRowToRgba. Cases that use continue have written their own output; those
// that use break leave a packed 16-bit texel in w for the shared store after the switch. An
// unlisted format writes nothing.
void ConvertRowFromRgba(D3DFORMAT format, const BYTE* in, UINT width, BYTE* out) {
  for (UINT x = 0; x < width; ++x, in += 4) {
    unsigned w = 0;
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8:
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = format == D3DFMT_A8R8G8B8 ? in[3] : 255;
        out += 4;
        continue;
      case D3DFMT_R5G6B5:
        w = (Narrow(in[0], 5) << 11) | (Narrow(in[1], 6) << 5) | Narrow(in[2], 5);
        break;
      case D3DFMT_A4R4G4B4:
        w = (Narrow(in[3], 4) << 12) | (Narrow(in[0], 4) << 8) | (Narrow(in[1], 4) << 4) |
            Narrow(in[2], 4);
        break;
      case D3DFMT_A1R5G5B5:
      case D3DFMT_X1R5G5B5:
        // Alpha shrinks to one bit with the threshold at 128: 127 becomes transparent, 128 opaque.
        w = (in[3] >= 128 ? 0x8000u : 0u) | (Narrow(in[0], 5) << 10) |
            (Narrow(in[1], 5) << 5) | Narrow(in[2], 5);
        break;
      case D3DFMT_A8L8:
        // The weights 77, 150 and 29 add up to 256, so the shift by 8 divides by their sum and
        // white stays 255. Adding 128 rounds: pure red gives 19763 >> 8 = 77.
        out[0] = static_cast<BYTE>((in[0] * 77 + in[1] * 150 + in[2] * 29 + 128) >> 8);
        out[1] = in[3];
        out += 2;
        continue;
      case D3DFMT_L8:
        out[0] = static_cast<BYTE>((in[0] * 77 + in[1] * 150 + in[2] * 29 + 128) >> 8);
        out += 1;
        continue;
      default:
        continue;
    }
    // Low byte first, matching how ConvertRowToRgba reads the texel.
    out[0] = static_cast<BYTE>(w & 0xFF);
    out[1] = static_cast<BYTE>(w >> 8);
    out += 2;
  }
}

// ---- buffers ------------------------------------------------------------------------------
static HRESULT LockRange(std::vector<BYTE>& bytes, UINT offset, UINT size, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // Comparing size with the space left avoids the overflow that offset + size could have. With 100
  // bytes, offset 90 and size 20 fails because 20 > 10. A size of 0 passes for any offset up to
  // the end.
  if (offset > bytes.size() || (size != 0 && size > bytes.size() - offset))
    return D3DERR_INVALIDCALL;
  *data = bytes.data() + offset;
  return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : device_(device), bytes_(length), usage_(usage), fvf_(fvf), pool_(pool) {
  // The buffer keeps its device alive; the destructor gives this reference back.
  device_->AddRef();
}
VertexBuffer::~VertexBuffer() { device_->Release(); }

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** out) { return HandOutDevice(device_, out); }

// The pointer goes straight into bytes_, so writes take effect without a copy. The lock flags are
// ignored.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  return LockRange(bytes_, offset, size, data);
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage_, pool_,
           static_cast<UINT>(bytes_.size()), fvf_};
  return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : device_(device), bytes_(length), usage_(usage), format_(format), pool_(pool) {
  device_->AddRef();
}
IndexBuffer::~IndexBuffer() { device_->Release(); }

HRESULT IndexBuffer::GetDevice(IDirect3DDevice8** out) { return HandOutDevice(device_, out); }

HRESULT IndexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD) {
  return LockRange(bytes_, offset, size, data);
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, static_cast<UINT>(bytes_.size())};
  return D3D_OK;
}

// ---- textures -----------------------------------------------------------------------------
Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : device_(device), usage_(usage), format_(format), pool_(pool) {
  device_->AddRef();
  UINT w = width, h = height;
  // Each level halves both sides, never below 1, and the chain ends at 1x1 even if more levels
  // were asked for. An 8x2 texture with 10 levels requested gets 8x2, 4x1, 2x1 and 1x1.
  for (UINT i = 0; i < levels; ++i) {
    // Widening to size_t first keeps the product from overflowing 32 bits.
    levels_.push_back({w, h, std::vector<BYTE>(size_t(w) * h * TexelBytes(format))});
    if (w == 1 && h == 1) break;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
}

Texture::~Texture() {
  // The name exists only once Bind has run; a texture that was never bound needs no GL work.
  if (name_) {
    // Draws gathered before may still sample it.
    device_->FlushDraws();
    // GL calls act on the current context, so the device's context must be current before the
    // delete.
    device_->MakeCurrent();
    glDeleteTextures(1, &name_);
    // GL may give a deleted name to a new texture, so the device must not go on remembering it.
    device_->ForgetTexture(name_);
  }
  // Released last, because the calls above still use the device and this may be its final
  // reference.
  device_->Release();
}

HRESULT Texture::GetDevice(IDirect3DDevice8** out) { return HandOutDevice(device_, out); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  const Level& l = levels_[level];
  *desc = {format_, D3DRTYPE_SURFACE, usage_, pool_, static_cast<UINT>(l.bytes.size()),
           D3DMULTISAMPLE_NONE, l.width, l.height};
  return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  *out = new Surface(this, level);
  // Every call makes a new Surface over the same level, so two calls return different pointers to
  // the same pixels. The surface holds a reference on this texture.
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (!locked) return D3DERR_INVALIDCALL;
  // Cleared first, so a refused lock leaves a null pointer and a zero pitch behind.
  locked->pBits = nullptr;
  locked->Pitch = 0;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  UINT bytes = TexelBytes(format_);
  size_t offset = 0;
  if (rect) {
    // The order matters: once left and top are known to be non-negative and smaller than right and
    // bottom, the casts to UINT cannot turn a negative edge into a large number.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
        rect->top >= rect->bottom || UINT(rect->right) > l.width ||
        UINT(rect->bottom) > l.height)
      return D3DERR_INVALIDCALL;
    // For an 8 texel wide level at 2 bytes each, a rectangle starting at left 2, top 1 begins at
    // (1 * 8 + 2) * 2 = 20.
    offset = (size_t(rect->top) * l.width + rect->left) * bytes;
  }
  // The pitch is that of the whole level, not of the rectangle, so the caller steps through full
  // rows.
  locked->Pitch = static_cast<INT>(l.width * bytes);
  locked->pBits = l.bytes.data() + offset;
  return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  // The lock flags and rectangle are not remembered, so every unlock counts as a change to the
  // texture.
  MarkDirty();
  return D3D_OK;
}

// Creates the GL texture on first use, uploads the levels if they are dirty and leaves the texture
// bound to the active unit. A GL context must be current.
unsigned int Texture::Bind() {
  if (!name_) glGenTextures(1, &name_);
  glBindTexture(GL_TEXTURE_2D, name_);
  if (dirty_) {
    // Rows in rgba follow each other without padding. A larger alignment, such as 8, would make GL
    // expect padding after rows of odd width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<BYTE> rgba;
    for (size_t i = 0; i < levels_.size(); ++i) {
      const Level& l = levels_[i];
      // Level 0 is the largest, so later levels reuse its allocation.
      rgba.resize(size_t(l.width) * l.height * 4);
      size_t pitch = size_t(l.width) * TexelBytes(format_);
      for (UINT y = 0; y < l.height; ++y)
        ConvertRowToRgba(format_, l.bytes.data() + y * pitch, l.width,
                         rgba.data() + size_t(y) * l.width * 4);
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, l.width, l.height, 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    // Without this a one-level texture under a mipmap filter is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_.size()) - 1);
    // Cleared after all levels are uploaded; later binds cost one GL call until the texture is
    // changed again.
    dirty_ = false;
  }
  return name_;
}

// ---- surfaces -----------------------------------------------------------------------------
Surface::Surface(Texture* texture, UINT level) : texture_(texture), level_(level) {
  texture_->AddRef();
}
Surface::~Surface() { texture_->Release(); }

HRESULT Surface::GetDevice(IDirect3DDevice8** out) { return texture_->GetDevice(out); }
HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) { return texture_->GetLevelDesc(level_, desc); }
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return texture_->LockRect(level_, locked, rect, flags);
}
HRESULT Surface::UnlockRect() { return texture_->UnlockRect(level_); }

RenderTarget::RenderTarget(Device* device) : device_(device) { device_->AddRef(); }
RenderTarget::~RenderTarget() { device_->Release(); }

HRESULT RenderTarget::GetDevice(IDirect3DDevice8** out) { return HandOutDevice(device_, out); }

HRESULT RenderTarget::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  // The size is asked of the device on each call, so the description follows the target's current
  // size.
  UINT w = device_->TargetWidth(), h = device_->TargetHeight();
  *desc = {D3DFMT_X8R8G8B8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
           w * h * 4, D3DMULTISAMPLE_NONE, w, h};
  return D3D_OK;
}

}  // namespace host::d3d8
