/*
 * Holds one Direct3D 8 texture, fills it from raw pixels or from the render target, and sets up a
 * texture stage to draw with it. MakeTextureFromRaw converts the rows to the device's byte order
 * and flips them, and GetPixelColor reads that same layout back. Apply turns the texture's flags
 * and the object's render flags into blending, stage operations, addressing and filters, while
 * Bind swaps the texture alone. The texture pointer is null until a load succeeds, and the copying
 * and reading methods refuse to work then.
 */
#include "render_d3d8/3DTextureDX81.h"

#include <d3dx8.h>

#include <cstring>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// Writes all eight values so nothing from an earlier texture stays on the stage. Argument 0
// matters only to operations with three operands, such as D3DTOP_MULTIPLYADD; D3DTOP_MODULATE
// ignores it.
void SetStageOps(IDirect3DDevice8* d, DWORD stage, DWORD colourOp, DWORD colour0, DWORD colour1,
                 DWORD colour2, DWORD alphaOp, DWORD alpha0, DWORD alpha1, DWORD alpha2) {
  d->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
  d->SetTextureStageState(stage, D3DTSS_COLORARG0, colour0);
  d->SetTextureStageState(stage, D3DTSS_COLORARG1, colour1);
  d->SetTextureStageState(stage, D3DTSS_COLORARG2, colour2);
  d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
  d->SetTextureStageState(stage, D3DTSS_ALPHAARG0, alpha0);
  d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alpha1);
  d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alpha2);
}

// A texel index from a texture coordinate, kept inside [0, size - 1] whatever the float
// (negative, past 1, NaN) so the read never leaves the level.
UINT ClampedTexel(float t, UINT size) {
  // With size 256, 0.5 gives texel 128, while 1.0 gives 256 and is held at 255.
  float x = t * float(size);
  // Written as a negation because every comparison with NaN is false, so NaN lands here too. Both
  // range tests come before the cast, since converting an out-of-range float to UINT is undefined.
  if (!(x >= 0.0f)) return 0;
  if (x >= float(size - 1)) return size - 1;
  return UINT(x);
}

}  // namespace

C3DTextureDX81::C3DTextureDX81(SharedInfos* pSharedInfos) : C3DTexture(pSharedInfos) {}

C3DTextureDX81::~C3DTextureDX81() {
  if (m_pTexture) m_pTexture->Release();
}

IDirect3DDevice8* C3DTextureDX81::Device() const {
  if (!m_pSharedInfos || !m_pSharedInfos->m_p3DDeviceInfos) return nullptr;
  return static_cast<DeviceInfosDX81*>(m_pSharedInfos->m_p3DDeviceInfos)->m_pDevice;
}

// Always returns K_FAIL, so a failing step can drop the texture and report the failure in one
// statement; Release ignores the value.
HRESULT C3DTextureDX81::DropTexture() {
  if (m_pTexture) {
    m_pTexture->Release();
    m_pTexture = nullptr;
  }
  return K_FAIL;
}

HRESULT C3DTextureDX81::Release() {
  C3DTexture::Release();
  DropTexture();
  return K_OK;
}

namespace {

// One row of raw pixels (R, G, B[, A] or luminance[, alpha]) into the texture's layout (B, G,
// R, A or luminance, alpha), one loop per format.
void CopyRawRow(BYTE byBits, const BYTE* in, BYTE* out, UINT nWidth) {
  switch (byBits) {
    // Luminance alone is widened to two bytes with full alpha, so 8- and 16-bit images share the
    // A8L8 format.
    case 8:
      for (UINT x = 0; x < nWidth; ++x, ++in, out += 2) {
        out[0] = in[0];
        out[1] = 255;
      }
      break;
    case 16:
      std::memcpy(out, in, size_t(nWidth) * 2);
      break;
    case 24:
      for (UINT x = 0; x < nWidth; ++x, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
      }
      break;
    // Reached for 32 bits only, as the caller refuses every other depth. Red and blue change
    // places and alpha is kept.
    default:
      for (UINT x = 0; x < nWidth; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
      }
      break;
  }
}

}  // namespace

// The pixels must be packed without padding, width x height x byBits / 8 bytes in all. Size and
// depth are stored before any check, so they describe the requested image even when the call
// fails.
HRESULT C3DTextureDX81::MakeTextureFromRaw(WORD wWidth, WORD wHeight, BYTE byBits,
                                           const BYTE* pPixels, const WCHAR* szName) {
  m_wBits = byBits;
  m_wWidth = wWidth;
  m_wHeight = wHeight;
  DropTexture();
  D3DFORMAT format;
  switch (byBits) {
    case 8:
    case 16:
      format = D3DFMT_A8L8;
      break;
    case 24:
      format = D3DFMT_X8R8G8B8;
      break;
    case 32:
      format = D3DFMT_A8R8G8B8;
      break;
    default:
      return K_FAIL;
  }
  IDirect3DDevice8* device = Device();
  if (!device || !pPixels) return K_FAIL;
  // A single level is made, so there are no smaller mip levels to fill. The managed pool lets
  // Direct3D restore the texture after a device reset.
  if (FAILED(D3DXCreateTexture(device, wWidth, wHeight, 1, 0, format, D3DPOOL_MANAGED,
                               &m_pTexture)))
    return K_FAIL;
  D3DLOCKED_RECT locked;
  if (FAILED(m_pTexture->LockRect(0, &locked, nullptr, 0))) return DropTexture();
  const size_t bytes = byBits / 8;
  for (UINT y = 0; y < wHeight; ++y) {
    // Raw images keep their rows bottom-up; texture memory is top row first.
    const BYTE* in = pPixels + size_t(wHeight - 1 - y) * wWidth * bytes;
    // The pitch may be larger than the row's own bytes, so target rows are stepped by it and
    // source rows by the width. With height 4, target row 0 is filled from source row 3.
    BYTE* out = static_cast<BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
    CopyRawRow(byBits, in, out, wWidth);
  }
  if (FAILED(m_pTexture->UnlockRect(0))) return DropTexture();
  // The base class gets the image only once the Direct3D texture is complete.
  return C3DTexture::MakeTextureFromRaw(wWidth, wHeight, byBits, pPixels, szName);
}

HRESULT C3DTextureDX81::Apply(DWORD dwObjectRenderFlags, int iStage) {
  IDirect3DDevice8* d = Device();
  if (!d) return K_FAIL;
  const DWORD stage = DWORD(iStage);
  const DWORD flags2 = m_dwTextureFlags2;

  // Blending needs the object's flag, the texture's flag and the global alpha switch together. The
  // blend factors below are set either way, so an additive texture without all three is still
  // drawn opaque.
  const BOOL alpha = (dwObjectRenderFlags & OBJECT_RENDER_ALPHA_BLEND) && (flags2 & TEXTURE2_ALPHA_BLEND) &&
                     m_pSharedInfos->m_alphaSwitch.byCurrent;
  d->SetRenderState(D3DRS_ALPHATESTENABLE, alpha);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, alpha);

  if (flags2 & TEXTURE2_ADDITIVE) {
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    if (dwObjectRenderFlags & OBJECT_DYNAMIC) {
      // Added light fades with the object: its alpha becomes an opaque grey.
      DWORD factor = 0;
      d->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
      const DWORD a = factor >> 24;
      // Multiplying by 0x010101 copies the alpha byte into red, green and blue: a factor of
      // 0x80FFFFFF becomes 0xFF808080. The stage below multiplies the texture by this grey.
      d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u | a * 0x010101u);
    }
  } else {
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }

  // Dynamic objects take colour and alpha from the texture factor, others from the vertex diffuse.
  // The factor must therefore be on the device before Apply runs.
  if (dwObjectRenderFlags & OBJECT_DYNAMIC) {
    SetStageOps(d, stage, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR,
                D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR);
  } else if ((flags2 & TEXTURE2_REPLACE_COLOR) || !(flags2 & TEXTURE2_COMBINE)) {
    SetStageOps(d, stage, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  } else {
    // Computes current + texture x (1 - diffuse), so the texture shows most where the diffuse is
    // dark. With current 0.1, texture 0.8 and diffuse 0.25 the result is 0.1 + 0.8 x 0.75 = 0.7.
    // The stage's alpha operation is off.
    SetStageOps(d, stage, D3DTOP_MULTIPLYADD, D3DTA_CURRENT, D3DTA_TEXTURE,
                D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTOP_DISABLE, D3DTA_CURRENT, D3DTA_TEXTURE,
                D3DTA_CURRENT);
  }

  d->SetTextureStageState(stage, D3DTSS_ADDRESSU,
                          (m_dwTextureFlags & TEXTURE_REPEAT_U) ? D3DTADDRESS_WRAP
                                                                : D3DTADDRESS_CLAMP);
  d->SetTextureStageState(stage, D3DTSS_ADDRESSV,
                          (m_dwTextureFlags & TEXTURE_REPEAT_V) ? D3DTADDRESS_WRAP
                                                                : D3DTADDRESS_CLAMP);
  d->SetTextureStageState(stage, D3DTSS_MINFILTER,
                          (flags2 & TEXTURE2_MIN_NEAREST) ? D3DTEXF_POINT : D3DTEXF_LINEAR);
  // The first matching flag wins: nearest beats linear, and both beat anisotropic, which projected
  // textures do not get. The choice serves magnification and mip levels; minification has its own
  // flag above.
  DWORD filter = D3DTEXF_LINEAR;
  if (flags2 & TEXTURE2_MAG_NEAREST)
    filter = D3DTEXF_POINT;
  else if (flags2 & TEXTURE2_MAG_LINEAR)
    filter = D3DTEXF_LINEAR;
  else if ((flags2 & TEXTURE2_ANISOTROPIC) && !(flags2 & TEXTURE2_PROJECTED))
    filter = D3DTEXF_ANISOTROPIC;
  d->SetTextureStageState(stage, D3DTSS_MAGFILTER, filter);
  d->SetTextureStageState(stage, D3DTSS_MIPFILTER, filter);
  return d->SetTexture(stage, m_pTexture);
}

// Leaves blending, operations and filters as they are, so it suits a stage that is already set up.
// A null texture empties the stage.
HRESULT C3DTextureDX81::Bind(int iStage) {
  IDirect3DDevice8* d = Device();
  if (!d) return K_FAIL;
  return d->SetTexture(DWORD(iStage), m_pTexture);
}

// The four arguments are not used: null rectangles mean whole surfaces, so the entire render
// target is scaled into level 0.
HRESULT C3DTextureDX81::CopyFromScreen(int, int, int, int) {
  IDirect3DDevice8* d = Device();
  if (!d || !m_pTexture) return K_FAIL;
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* surface = nullptr;
  HRESULT hr = K_FAIL;
  if (SUCCEEDED(d->GetRenderTarget(&target)) && SUCCEEDED(m_pTexture->GetSurfaceLevel(0, &surface)) &&
      SUCCEEDED(D3DXLoadSurfaceFromSurface(surface, nullptr, nullptr, target, nullptr, nullptr,
                                           D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, 0)))
    hr = K_OK;
  // GetRenderTarget and GetSurfaceLevel each add a reference, which has to be given back on
  // success and failure alike. The chain above stops at the first failure, so either pointer may
  // still be null.
  if (surface) surface->Release();
  if (target) target->Release();
  return hr;
}

// Gives the texel as 0xAARRGGBB without filtering. The result 0 also stands for no texture, a
// failed lock or a format not handled below, so it cannot be told from transparent black.
DWORD C3DTextureDX81::GetPixelColor(float u, float v) {
  if (!m_pTexture) return 0;
  D3DSURFACE_DESC desc;
  if (FAILED(m_pTexture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return 0;
  D3DLOCKED_RECT locked;
  if (FAILED(m_pTexture->LockRect(0, &locked, nullptr, 0))) return 0;
  const UINT x = ClampedTexel(u, desc.Width);
  const UINT y = ClampedTexel(v, desc.Height);
  const BYTE* row = static_cast<const BYTE*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
  DWORD colour = 0;
  switch (desc.Format) {
    case D3DFMT_A8L8: {
      const BYTE* t = row + size_t(x) * 2;
      // Luminance fills all three colours: bytes 0x40, 0x80 give 0x80404040.
      colour = (DWORD(t[1]) << 24) | DWORD(t[0]) * 0x010101u;
      break;
    }
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8: {
      const BYTE* t = row + size_t(x) * 4;
      // The fourth byte of X8R8G8B8 carries no alpha, so the texel counts as opaque.
      const DWORD a = desc.Format == D3DFMT_A8R8G8B8 ? t[3] : 255;
      colour = (a << 24) | (DWORD(t[2]) << 16) | (DWORD(t[1]) << 8) | t[0];
      break;
    }
    default:
      break;
  }
  // Every case breaks out to this point, so the level is unlocked for unhandled formats too; a
  // return inside the switch would leave it locked.
  m_pTexture->UnlockRect(0);
  return colour;
}
