/*
 * Darkens the shadowed part of the frame by counting shadow-volume faces in the stencil buffer.
 * Create builds a screen-sized quad from the virtual screen's size, and Render handles one caster
 * per call: it clears the stencil, draws the volume twice with colour writes off, then multiplies
 * the frame through the quad where a count remains. The scene's depth must already be in the depth
 * buffer, because the volumes are tested against it. Render works by changing device state and
 * puts back only part of it at the end.
 */
#include "render_d3d8/3DStencilShadowDX81.h"

#include <cstring>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// Serves only to check the stride: four floats and a colour make 16 + 4 = 20 bytes. The vertices
// themselves are written by WriteVertex.
struct QuadVertex {  // XYZRHW | DIFFUSE
  float x, y, z, rhw;
  D3DCOLOR colour;
};
constexpr UINT kQuadStride = 20;
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr UINT kPointStride = 12;  // the volumes are bare positions

void WriteVertex(BYTE* at, float x, float y) {
  const float fields[4] = {x, y, 0.0f, 0.0f};
  // This colour does not reach the frame, since Render takes the quad's colour from the texture
  // factor.
  const D3DCOLOR colour = 0xFF000000u;
  memcpy(at, fields, sizeof(fields));
  // The colour follows the four floats, hence offset 16.
  memcpy(at + 16, &colour, sizeof(colour));
}

}  // namespace

C3DStencilShadowDX81::C3DStencilShadowDX81(SharedInfos* pSharedInfos)
    : C3DStencilShadow(pSharedInfos) {}

C3DStencilShadowDX81::~C3DStencilShadowDX81() {
  if (m_pQuad) m_pQuad->Release();
}

IDirect3DDevice8* C3DStencilShadowDX81::Device() const {
  if (!m_pSharedInfos || !m_pSharedInfos->m_p3DDeviceInfos) return nullptr;
  return static_cast<DeviceInfosDX81*>(m_pSharedInfos->m_p3DDeviceInfos)->m_pDevice;
}

HRESULT C3DStencilShadowDX81::Create(DWORD nCasterCount, DWORD dwShadowColor) {
  HRESULT hr = C3DStencilShadow::Create(nCasterCount, dwShadowColor);
  // The base's own error code is passed on; every later failure here gives K_FAIL.
  if (FAILED(hr)) return hr;
  if (m_pQuad) {
    m_pQuad->Release();
    m_pQuad = nullptr;
  }
  IDirect3DDevice8* d = Device();
  if (!d) return K_FAIL;
  // The managed pool keeps a copy that Direct3D restores after a device reset, so the quad is
  // filled just once per Create.
  if (FAILED(d->CreateVertexBuffer(4 * kQuadStride, D3DUSAGE_WRITEONLY, kQuadFvf,
                                   D3DPOOL_MANAGED, &m_pQuad)))
    return K_FAIL;
  BYTE* p = nullptr;
  if (FAILED(m_pQuad->Lock(0, 0, &p, 0))) return K_FAIL;
  const float w = m_pSharedInfos->m_wVirtualWidth;
  const float h = m_pSharedInfos->m_wVirtualHeight;
  // The strip order is bottom left, top left, bottom right, top right. For 640 x 480 that is
  // (0,480), (0,0), (640,480), (640,0), which runs clockwise on the screen and so survives the
  // D3DCULL_CCW set for the quad.
  WriteVertex(p + 0 * kQuadStride, 0, h);
  WriteVertex(p + 1 * kQuadStride, 0, 0);
  WriteVertex(p + 2 * kQuadStride, w, h);
  WriteVertex(p + 3 * kQuadStride, w, 0);
  m_pQuad->Unlock();
  static_assert(sizeof(QuadVertex) == kQuadStride, "the quad's stride is its vertex");
  return K_OK;
}

HRESULT C3DStencilShadowDX81::Release() {
  if (m_pQuad) {
    m_pQuad->Release();
    m_pQuad = nullptr;
  }
  return C3DStencilShadow::Release();
}

// The counts are vertices, three to a triangle, and a remainder is dropped: 7 vertices draw 2
// triangles. Sides and caps are drawn with the same state, so both take part in the count.
void C3DStencilShadowDX81::DrawVolume(IDirect3DDevice8* d, const StencilCaster& caster) {
  if (caster.pVolume && caster.nVolume >= 3)
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, caster.nVolume / 3, caster.pVolume, kPointStride);
  if (caster.pCaps && caster.nCaps >= 3)
    d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, caster.nCaps / 3, caster.pCaps, kPointStride);
}

HRESULT C3DStencilShadowDX81::Render(DWORD iIndex) {
  if (!m_pCasters || iIndex >= m_nCasters) return K_FAIL;
  const StencilCaster& caster = m_pCasters[iIndex];
  // A caster without a whole triangle casts nothing, which counts as success, unlike an index out
  // of range.
  if (!caster.pVolume || caster.nVolume < 3) return K_OK;
  IDirect3DDevice8* d = Device();
  if (!d || !m_pQuad) return K_FAIL;

  D3DMATRIX world;
  memcpy(&world.m[0][0], m_matWorld.m, sizeof(m_matWorld.m));
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  d->SetRenderState(D3DRS_ALPHAREF, 1);
  d->SetTexture(0, nullptr);
  d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  d->SetRenderState(D3DRS_ZENABLE, TRUE);
  // The volumes are tested against the scene's depth but must not write it, or they would hide one
  // another and whatever is drawn later. Colour writes are off for the same passes.
  d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  d->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  d->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  d->SetRenderState(D3DRS_STENCILREF, 1);
  // Each caster counts from zero: what an earlier caster left would be darkened again.
  d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);

  // Front faces count in, back faces count out: what stays above zero lies in the shadow.
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  // Only faces in front of the scene change the count. A surface inside the volume gets +1 from
  // the front face while the back face fails the depth test, leaving 1. A surface behind the whole
  // volume gets +1 and -1, leaving 0.
  d->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  d->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetVertexShader(D3DFVF_XYZ);
  DrawVolume(d, caster);

  // This decrement stops at zero, so the front faces must be counted first; a back face drawn
  // earlier would lose its step.
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  DrawVolume(d, caster);

  // The frame times the shadow colour wherever the count is not zero.
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  d->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwShadowColor);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // Source times destination plus nothing: a grey shadow colour of 128 turns a frame value of 200
  // into about 100, and white would change nothing.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  // The comparison is now against 0, and the stencil is kept so that the quad only reads the
  // counts.
  d->SetRenderState(D3DRS_STENCILREF, 0);
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetVertexShader(kQuadFvf);
  // The stream is set here, after the volumes, because DrawPrimitiveUP clears stream 0.
  d->SetStreamSource(0, m_pQuad, kQuadStride);
  d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

  // Blending, stencil and depth writes go back for later draws. Cull mode, lighting, texture
  // factor and the texture stages stay as set above, so the next drawer has to choose its own.
  d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  d->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  d->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);

  // Draws the volume again as white lines, both sides visible. Solid filling must come back
  // afterwards, or everything drawn next would be wireframe.
  if (m_bShowConstruct) {
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    d->SetVertexShader(D3DFVF_XYZ);
    DrawVolume(d, caster);
    d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  }
  return K_OK;
}
