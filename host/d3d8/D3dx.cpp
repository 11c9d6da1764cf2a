// The D3DX helpers over the layer's own objects.
#include <d3dx8.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "d3d8/Device.h"

using host::d3d8::ConvertRowFromRgba;
using host::d3d8::ConvertRowToRgba;
using host::d3d8::TexelBytes;

// Creates textures and copies pixels between surfaces for callers of the D3DX functions. A copy
// reads the source, either the back buffer or a texture level, into an RGBA image, resamples the
// chosen rectangle to the destination's size, and converts the rows into the format of the
// destination texture, which is then marked dirty. The shader assembly functions produce nothing
// and answer with an error.
HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height,
                                 UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DTexture8** out) {
  if (!device || !out) return D3DERR_INVALIDCALL;
  // Device::CreateTexture takes 0 levels as a full mip chain down to 1x1.
  if (levels == D3DX_DEFAULT) levels = 0;
  return device->CreateTexture(width, height, levels, usage, format, pool, out);
}

namespace {

// After a successful ReadSurface, rgba holds exactly width * height * 4 bytes with no row padding,
// which Resample's indexing relies on.
struct Image {
  UINT width = 0, height = 0;
  std::vector<BYTE> rgba;  // top row first
};

// The whole surface as R, G, B, A; false for a surface of another implementation.
bool ReadSurface(IDirect3DSurface8* surface, Image* image) {
  // ReadTarget flushes queued draws first, so the pixels include everything drawn so far.
  if (auto* target = dynamic_cast<host::d3d8::RenderTarget*>(surface)) {
    image->width = UINT(target->Owner()->TargetWidth());
    image->height = UINT(target->Owner()->TargetHeight());
    image->rgba = target->Owner()->ReadTarget();
    // The back buffer is X8R8G8B8: whatever alpha the GL framebuffer holds is not part of it.
    for (size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 255;
    return image->rgba.size() == size_t(image->width) * image->height * 4;
  }
  auto* level = dynamic_cast<host::d3d8::Surface*>(surface);
  if (!level) return false;
  host::d3d8::Texture* texture = level->Owner();
  const auto& l = texture->Levels()[level->Level()];
  image->width = l.width;
  image->height = l.height;
  image->rgba.resize(size_t(l.width) * l.height * 4);
  // Level rows are tightly packed, so the pitch is the width times the texel size, without
  // alignment.
  size_t pitch = size_t(l.width) * TexelBytes(texture->Format());
  for (UINT y = 0; y < l.height; ++y)
    ConvertRowToRgba(texture->Format(), l.bytes.data() + y * pitch, l.width,
                     image->rgba.data() + size_t(y) * l.width * 4);
  return true;
}

// Empty and inverted rectangles fail. The sign and order tests come first, so right and bottom are
// positive when they are cast to UINT.
bool ValidRect(const RECT& r, UINT width, UINT height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         UINT(r.right) <= width && UINT(r.bottom) <= height;
}

// Area-weighted average of the source footprint of each destination pixel: a box filter when
// shrinking, the nearest texel (blended at seams) when growing.
void Resample(const Image& src, const RECT& from, UINT outW, UINT outH, bool point,
              std::vector<BYTE>* out) {
  out->assign(size_t(outW) * outH * 4, 0);
  // Source texels per destination pixel: 4 texels into 2 pixels gives sx = 2, so pixel 1 covers
  // texels 2 up to 4.
  double sx = double(from.right - from.left) / outW;
  double sy = double(from.bottom - from.top) / outH;
  for (UINT y = 0; y < outH; ++y) {
    double y0 = from.top + y * sy, y1 = y0 + sy;
    for (UINT x = 0; x < outW; ++x) {
      double x0 = from.left + x * sx, x1 = x0 + sx;
      BYTE* o = out->data() + (size_t(y) * outW + x) * 4;
      if (point) {
        // Samples the middle of the footprint: shrinking 4 to 2, pixel 0 takes texel 1 and pixel 1
        // takes texel 3. The min keeps rounding from stepping past the last texel.
        UINT px = std::min(UINT(x0 + sx / 2), src.width - 1);
        UINT py = std::min(UINT(y0 + sy / 2), src.height - 1);
        std::copy_n(src.rgba.data() + (size_t(py) * src.width + px) * 4, 4, o);
        continue;
      }
      double sum[4] = {}, total = 0;
      for (UINT ty = UINT(y0); ty < src.height && ty < y1; ++ty) {
        // The weight is the overlap of texel and footprint. Shrinking 3 to 2, pixel 0 covers 0 to
        // 1.5: texel 0 weighs 1, texel 1 weighs 0.5, and the sum is divided by 1.5.
        double wy = std::min(y1, ty + 1.0) - std::max(y0, double(ty));
        if (wy <= 0) continue;
        for (UINT tx = UINT(x0); tx < src.width && tx < x1; ++tx) {
          double wx = std::min(x1, tx + 1.0) - std::max(x0, double(tx));
          if (wx <= 0) continue;
          const BYTE* t = src.rgba.data() + (size_t(ty) * src.width + tx) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += t[c] * wx * wy;
          total += wx * wy;
        }
      }
      for (int c = 0; c < 4; ++c)
        o[c] = BYTE(std::clamp(std::lround(total > 0 ? sum[c] / total : 0.0), 0L, 255L));
    }
  }
}

}  // namespace

HRESULT WINAPI D3DXLoadSurfaceFromSurface(IDirect3DSurface8* dest, const PALETTEENTRY*,
                                          const RECT* destRect, IDirect3DSurface8* source,
                                          const PALETTEENTRY*, const RECT* sourceRect,
                                          DWORD filter, D3DCOLOR) {
  auto* target = dynamic_cast<host::d3d8::Surface*>(dest);
  if (!target || !source) return D3DERR_INVALIDCALL;
  Image src;
  // The source is copied out before anything is written, so both surfaces may be the same level.
  if (!ReadSurface(source, &src)) return D3DERR_INVALIDCALL;
  host::d3d8::Texture* texture = target->Owner();
  auto& level = texture->Levels()[target->Level()];
  RECT from = sourceRect ? *sourceRect : RECT{0, 0, LONG(src.width), LONG(src.height)};
  RECT to = destRect ? *destRect : RECT{0, 0, LONG(level.width), LONG(level.height)};
  if (!ValidRect(from, src.width, src.height) || !ValidRect(to, level.width, level.height))
    return D3DERR_INVALIDCALL;
  UINT outW = UINT(to.right - to.left), outH = UINT(to.bottom - to.top);
  // The low 16 bits name the filter; the flag bits above them are ignored. Any kind but none and
  // point gets the area average.
  DWORD kind = filter & 0xFFFF;
  std::vector<BYTE> scaled;
  Resample(src, from, outW, outH, kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT, &scaled);
  UINT bytes = TexelBytes(texture->Format());
  size_t pitch = size_t(level.width) * bytes;
  // Only the destination rectangle is written; texels of the level around it keep their values.
  for (UINT y = 0; y < outH; ++y)
    ConvertRowFromRgba(texture->Format(), scaled.data() + size_t(y) * outW * 4, outW,
                       level.bytes.data() + (to.top + y) * pitch + size_t(to.left) * bytes);
  texture->MarkDirty();
  return D3D_OK;
}

// No shader text exists for this program; the assembler reports bad data, as it would for
// text it cannot read.
HRESULT WINAPI D3DXAssembleShader(const void*, UINT, DWORD, LPD3DXBUFFER* constants,
                                  LPD3DXBUFFER* compiled, LPD3DXBUFFER* errors) {
  // The outputs are nulled even on failure, so a caller that tests them before releasing finds no
  // stale pointer.
  if (constants) *constants = nullptr;
  if (compiled) *compiled = nullptr;
  if (errors) *errors = nullptr;
  return D3DXERR_INVALIDDATA;
}

HRESULT WINAPI D3DXAssembleShaderFromFileW(LPCWSTR, DWORD, LPD3DXBUFFER* constants,
                                           LPD3DXBUFFER* compiled, LPD3DXBUFFER* errors) {
  return D3DXAssembleShader(nullptr, 0, 0, constants, compiled, errors);
}
