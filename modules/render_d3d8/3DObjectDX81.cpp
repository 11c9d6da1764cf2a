// Drawing a mesh on the Direct3D 8.1 device: the render states of its flags, the recorded
// state block, the group loop with textures and material, and device loss.
#include "render_d3d8/3DObjectDX81.h"

#include <cstring>
#include <initializer_list>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

D3DCOLORVALUE ColorValue(const float c[4]) { return D3DCOLORVALUE{c[0], c[1], c[2], c[3]}; }

}  // namespace

D3DPRIMITIVETYPE PrimitiveTypeDX81(int iType) {
  switch (iType) {
    case ePrimitiveTriangleStrip: return D3DPT_TRIANGLESTRIP;
    case ePrimitiveTriangleList: return D3DPT_TRIANGLELIST;
    case ePrimitiveTriangleFan: return D3DPT_TRIANGLEFAN;
    case ePrimitiveLineList: return D3DPT_LINELIST;
    case ePrimitiveLineStrip: return D3DPT_LINESTRIP;
    case ePrimitivePointList: return D3DPT_POINTLIST;
    default: return D3DPT_TRIANGLELIST;
  }
}

// Direct3D names the faces it removes: D3DCULL_CCW hides those wound counter-clockwise on screen.
// An unknown mode draws both sides.
D3DCULL CullModeDX81(int iCullMode) {
  switch (iCullMode) {
    case eCullCCW: return D3DCULL_CCW;
    case eCullCW: return D3DCULL_CW;
    default: return D3DCULL_NONE;
  }
}

C3DObjectDX81::C3DObjectDX81(SharedInfos* pSharedInfos, DWORD dwKind)
    : C3DObjectPrivate(pSharedInfos),
      m_dwKind(dwKind),
      m_pLayout(VertexFormatDX81(dwKind) ? &ObjectVertexLayoutOf(dwKind) : nullptr) {}

C3DObjectDX81::~C3DObjectDX81() {
  if (m_pVertexBuffer) m_pVertexBuffer->Release();
}

// Looked up on each call instead of cached, so a device that was created or released since is
// noticed. The cast holds only while the Direct3D 8.1 engine is the one that published the record.
IDirect3DDevice8* C3DObjectDX81::Device() const {
  auto* infos = static_cast<DeviceInfosDX81*>(m_pSharedInfos->m_p3DDeviceInfos);
  return infos ? infos->m_pDevice : nullptr;
}

HRESULT C3DObjectDX81::Init() {
  HRESULT hr = C3DObjectPrivate::Init();
  // Set after the base Init, so that the base cannot overwrite it. Direct3D does not allow dynamic
  // buffers in the managed pool, so it will not bring the contents back after a Reset.
  m_dwVertexUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
  return hr;
}

HRESULT C3DObjectDX81::Release() {
  Invalidate();
  if (m_pVertexBuffer) {
    m_pVertexBuffer->Release();
    m_pVertexBuffer = nullptr;
  }
  m_pLockedVertices = nullptr;
  return C3DObjectPrivate::Release();
}

HRESULT C3DObjectDX81::Unlock(bool bRecordState) {
  // The base runs first, while m_pLockedVertices still points at the mapped vertices; after the
  // buffer's Unlock that memory must no longer be used. The pointer also tells whether the buffer
  // is locked at all.
  HRESULT hr = C3DObjectPrivate::Unlock(bRecordState);
  if (m_pVertexBuffer && m_pLockedVertices) m_pVertexBuffer->Unlock();
  m_pLockedVertices = nullptr;
  if (m_pObjectIndex) m_pObjectIndex->Unlock(bRecordState);
  return hr;
}

// Two lookups: the record at the position holds the id of the record to draw. If position 0 has
// iId 2, record 2 is drawn and *pId is 2, which also picks its material and textures. *pId is
// written only on success.
const ObjectGroupRecord* C3DObjectDX81::RecordAt(int iPosition, int* pId) {
  if (!m_pObjectIndex || iPosition < 0 || iPosition >= m_pObjectIndex->m_nGroupCount) return nullptr;
  const ObjectGroupRecord* position = m_pObjectIndex->GetGroupRecord(iPosition);
  if (!position) return nullptr;
  int g = position->iId;
  // An id naming no record draws nothing rather than reach past the table.
  if (g < 0 || g >= m_pObjectIndex->m_nGroupCount) return nullptr;
  *pId = g;
  return m_pObjectIndex->GetGroupRecord(g);
}

// Common start of the group-drawing methods, which check the device beforehand, since it is used
// here untested. With bStates false the render states stay as the caller set them, and only the
// transform, vertex stream and shaders are bound.
void C3DObjectDX81::BeginDraw(bool bStates) {
  IDirect3DDevice8* device = Device();
  const DWORD flags = m_dwRenderFlags;
  if (bStates) {
    // The block comes first because it holds its own values for depth, fog and specular. The lines
    // after it override them with the current switches; the block, for instance, is recorded
    // without looking at m_depthWriteSwitch.
    if (flags & OBJECT_RENDER_APPLY_STATE) ApplyRenderState();
    const SharedInfos* si = m_pSharedInfos;
    const bool alpha = (flags & OBJECT_RENDER_ALPHA_BLEND) && si->m_alphaSwitch.byCurrent;
    device->SetRenderState(D3DRS_ZENABLE, (flags & OBJECT_RENDER_DEPTH_TEST) ? TRUE : FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE,
                           (flags & OBJECT_RENDER_DEPTH_WRITE) && si->m_depthWriteSwitch.byCurrent);
    device->SetRenderState(D3DRS_FOGENABLE, (flags & OBJECT_RENDER_FOG) && si->m_fog.bEnable);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, alpha);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, alpha);
    device->SetRenderState(D3DRS_SPECULARENABLE, (flags & OBJECT_RENDER_SPECULAR) && si->m_specularSwitch.byCurrent);
    device->SetRenderState(D3DRS_FILLMODE, ((flags & OBJECT_RENDER_WIREFRAME) || si->m_bWireframe) ? D3DFILL_WIREFRAME
                                                                                                 : D3DFILL_SOLID);
    if (m_dwKind == OBJECT_VERTEX_POINT) device->SetRenderState(D3DRS_POINTSIZE, FloatBits(m_fPointSize));
  }
  ApplyTransform();
  D3DMATRIX world;
  static_assert(sizeof(world.m) == sizeof(Matrix::m), "matrix layout");
  std::memcpy(world.m, m_pMatrix ? m_pMatrix->m : m_matLocal.m, sizeof(world.m));
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetStreamSource(0, m_pVertexBuffer, m_dwVertexStride);
  // Direct3D 8 takes a vertex format code here in place of a shader handle, which selects the
  // fixed pipeline. Pixel shader 0 does the same for pixels, so a shader left by an earlier draw
  // has no effect.
  device->SetVertexShader(m_dwFVF);
  device->SetPixelShader(0);
}

void C3DObjectDX81::ApplyGroupMaterial(int g) {
  IDirect3DDevice8* device = Device();
  const DWORD flags = m_dwRenderFlags;
  // Without this a group with no texture of its own would be drawn with the one the previous group
  // left in stage 0.
  device->SetTexture(0, nullptr);
  // RecordAt tested g against the index's group count; the material and texture tables go by the
  // object's own m_nGroupCount, so it is tested again. A group outside them is still drawn, with
  // stage 0 unbound and the material unchanged.
  const bool inRange = g >= 0 && (DWORD)g < m_nGroupCount;
  if ((flags & OBJECT_RENDER_MATERIAL) && inRange && m_pMaterials) {
    const C3DObjectMaterial& m = m_pMaterials[g];
    D3DMATERIAL8 material;
    material.Diffuse = ColorValue(m.fDiffuse);
    material.Ambient = ColorValue(m.fAmbient);
    material.Specular = ColorValue(m.fSpecular);
    material.Emissive = ColorValue(m.fEmissive);
    material.Power = m.fPower;
    device->SetMaterial(&material);
  }
  if (!inRange || !m_pGroupTextures) return;
  // A group without a texture keeps the stage unbound.
  if ((flags & OBJECT_RENDER_TEXTURE0) && m_pGroupTextures[g][0]) m_pGroupTextures[g][0]->Apply(flags, 0);
  if ((flags & OBJECT_RENDER_TEXTURE1) && m_pGroupTextures[g][1]) m_pGroupTextures[g][1]->Apply(flags, 1);
}

HRESULT C3DObjectDX81::DrawGroup(const ObjectGroupRecord* r) {
  IDirect3DDevice8* device = Device();
  device->SetRenderState(D3DRS_CULLMODE, CullModeDX81(r->iCullMode));
  m_pObjectIndex->ApplyGroup(r);
  if (m_dwKind == OBJECT_VERTEX_POINT)
    return device->DrawPrimitive(D3DPT_POINTLIST, (UINT)r->iStartIndex, (UINT)r->iPrimitiveCount);
  return device->DrawIndexedPrimitive(PrimitiveTypeDX81(r->iPrimitiveType), 0, (UINT)r->iVertexCount,
                                      (UINT)r->iStartIndex, (UINT)r->iPrimitiveCount);
}

// States are set once, then texture and material for each group. A failed draw or a skipped record
// does not change the K_OK returned, while RenderGroup passes on the result of its single draw.
HRESULT C3DObjectDX81::Render() {
  if (!Device() || !m_pObjectIndex) return K_FAIL;
  BeginDraw(true);
  for (int i = 0; i < m_pObjectIndex->m_nGroupCount; ++i) {
    int g = 0;
    const ObjectGroupRecord* r = RecordAt(i, &g);
    if (!r) continue;
    ApplyGroupMaterial(g);
    DrawGroup(r);
  }
  return K_OK;
}

HRESULT C3DObjectDX81::RenderGroup(int iPosition) {
  int g = 0;
  const ObjectGroupRecord* r = RecordAt(iPosition, &g);
  if (!Device() || !r) return K_FAIL;
  BeginDraw(true);
  ApplyGroupMaterial(g);
  return DrawGroup(r);
}

// Draws the shape alone under the render states, material and textures the caller has set;
// DrawGroup still sets each group's cull mode.
HRESULT C3DObjectDX81::RenderGeometry() {
  if (!Device() || !m_pObjectIndex) return K_FAIL;
  BeginDraw(false);
  for (int i = 0; i < m_pObjectIndex->m_nGroupCount; ++i) {
    int g = 0;
    const ObjectGroupRecord* r = RecordAt(i, &g);
    if (r) DrawGroup(r);
  }
  return K_OK;
}

HRESULT C3DObjectDX81::RenderGroupGeometry(int iPosition) {
  int g = 0;
  const ObjectGroupRecord* r = RecordAt(iPosition, &g);
  if (!Device() || !r) return K_FAIL;
  BeginDraw(false);
  return DrawGroup(r);
}

// Does what RenderGroup does except for the cull mode and the draw itself, so that DrawPrimitives
// can follow with its own ranges.
HRESULT C3DObjectDX81::PrepareGroup(int iPosition) {
  int g = 0;
  const ObjectGroupRecord* r = RecordAt(iPosition, &g);
  if (!Device() || !r) return K_FAIL;
  BeginDraw(true);
  ApplyGroupMaterial(g);
  m_pObjectIndex->ApplyGroup(r);
  return K_OK;
}

// Binds no vertex buffer, transform or shader, so it relies on those left by an earlier call such
// as PrepareGroup. The first argument is ignored.
HRESULT C3DObjectDX81::DrawPrimitives(DWORD, int iFirstVertex, int nPrimitiveCount, int iPrimitiveType,
                                      int iCullMode) {
  IDirect3DDevice8* device = Device();
  if (!device) return K_FAIL;
  // The value -1 is caught before the mapping functions, whose fallbacks differ: it means points
  // and counter-clockwise culling, while an unknown value gives a triangle list and no culling.
  D3DPRIMITIVETYPE type = iPrimitiveType == -1 ? D3DPT_POINTLIST : PrimitiveTypeDX81(iPrimitiveType);
  D3DCULL cull = iCullMode == -1 ? D3DCULL_CCW : CullModeDX81(iCullMode);
  if (m_dwKind == OBJECT_VERTEX_POINT) device->SetRenderState(D3DRS_POINTSIZE, FloatBits(m_fPointSize));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwColor);
  device->SetRenderState(D3DRS_CULLMODE, cull);
  return device->DrawPrimitive(type, (UINT)iFirstVertex, (UINT)nPrimitiveCount);
}

namespace {

// Both stages without texture, operation or light, reading the current colour, wrapping.
void ResetTextureStages(IDirect3DDevice8* device) {
  // Gives a known base for the functions that follow. Lights 0 and 1 are turned off in the same
  // loop, and EnableSceneLights sets them again afterwards.
  for (DWORD stage = 0; stage < 2; ++stage) {
    device->SetTexture(stage, nullptr);
    device->LightEnable(stage, FALSE);
    device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    for (auto arg : {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1,
                     D3DTSS_ALPHAARG2})
      device->SetTextureStageState(stage, arg, D3DTA_CURRENT);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_ADDRESSW, D3DTADDRESS_WRAP);
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
  }
}

// Stage 0 modulates the texture by the vertex colour; a dynamic mesh modulates the object
// colour (the texture factor) by the texture, or by the vertex colour when untextured.
void ModulateStageZero(IDirect3DDevice8* device, DWORD flags) {
  DWORD arg1 = D3DTA_TEXTURE, arg2 = D3DTA_DIFFUSE;
  if (flags & OBJECT_DYNAMIC) {
    arg1 = D3DTA_TFACTOR;
    arg2 = (flags & OBJECT_RENDER_TEXTURE0) ? D3DTA_TEXTURE : D3DTA_DIFFUSE;
  }
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg1);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
}

void EnableSceneLights(IDirect3DDevice8* device, DWORD flags, const SharedInfos* si) {
  device->LightEnable(0, (flags & OBJECT_RENDER_LIT_BY_SCENE) && si->m_light[0].bEnable);
  device->LightEnable(1, (flags & OBJECT_RENDER_LIT_BY_SCENE) && si->m_light[1].bEnable);
  device->LightEnable(2, FALSE);
}

// Fog, lighting, specular and depth of the flags, source-alpha blending, and every other
// state the meshes draw with.
void SetFixedRenderStates(IDirect3DDevice8* device, DWORD flags, const SharedInfos* si, DWORD dwColor) {
  device->SetRenderState(D3DRS_FOGENABLE, (flags & OBJECT_RENDER_FOG) && si->m_fog.bEnable);
  device->SetRenderState(D3DRS_LIGHTING, (flags & OBJECT_RENDER_LIGHTING) && si->m_lightingSwitch.byCurrent);
  device->SetRenderState(D3DRS_SPECULARENABLE, (flags & OBJECT_RENDER_SPECULAR) && si->m_specularSwitch.byCurrent);
  device->SetRenderState(D3DRS_ZENABLE, (flags & OBJECT_RENDER_DEPTH_TEST) ? TRUE : FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, (flags & OBJECT_RENDER_DEPTH_WRITE) ? TRUE : FALSE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, dwColor);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // With GREATEREQUAL and a reference of 1, alpha 0 is rejected and alpha 1 to 255 passes, once
  // the test is enabled.
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device->SetRenderState(D3DRS_CLIPPING, TRUE);
  for (auto state : {D3DRS_CLIPPLANEENABLE, D3DRS_STENCILENABLE, D3DRS_VERTEXBLEND,
                     D3DRS_INDEXEDVERTEXBLENDENABLE, D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE})
    device->SetRenderState(state, 0);
  device->SetRenderState(D3DRS_AMBIENT, si->m_dwAmbientColor);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
}

// With the material flag the vertex colours feed the material, else every source is the
// specular colour.
void SetMaterialSources(IDirect3DDevice8* device, DWORD flags) {
  if (flags & OBJECT_RENDER_MATERIAL) {
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
    device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  } else {
    for (auto state : {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                       D3DRS_EMISSIVEMATERIALSOURCE})
      device->SetRenderState(state, D3DMCS_COLOR2);
  }
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
}

void EnableAlphaTest(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}

// Unlit flat sprites tinted by the object colour, at the configured largest size.
void SetPointSpriteStates(IDirect3DDevice8* device, const SharedInfos* si) {
  // Has to run after ModulateStageZero and SetFixedRenderStates, because it replaces the lighting,
  // shading, sprite and colour argument values they set.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  // BeginDraw later writes the object's own m_fPointSize over this one. Sizes are clamped to the
  // limits below, so 150 comes out as 100 at most.
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(si->m_fPointSpriteMaxSize));
  device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(0.0f));
  device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(100.0f));
  device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(1.0f));
  device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(0.0f));
}

}  // namespace

// Runs the same sequence of state calls in two ways. Without a block, the calls between
// BeginStateBlock and EndStateBlock are recorded and do not reach the device. With one, they
// change the device directly, and CaptureStateBlock then copies the values back into the block.
HRESULT C3DObjectDX81::RecordRenderState() {
  IDirect3DDevice8* device = Device();
  if (!device) return K_FAIL;
  const SharedInfos* si = m_pSharedInfos;
  const DWORD flags = m_dwRenderFlags;
  // A block already recorded is captured again in place; a new one is recorded from here.
  if (m_dwStateBlock == 0) device->BeginStateBlock();
  ResetTextureStages(device);
  ModulateStageZero(device, flags);
  EnableSceneLights(device, flags, si);
  SetFixedRenderStates(device, flags, si, m_dwColor);
  SetMaterialSources(device, flags);
  if (flags & OBJECT_RENDER_ALPHA_TEST) EnableAlphaTest(device);
  if (m_dwKind == OBJECT_VERTEX_POINT) SetPointSpriteStates(device, si);
  if (m_dwStateBlock != 0) {
    // A capture refreshes only the states the block was recorded with, so it adds none that a
    // changed flag brings in; for that the block must be deleted and recorded anew.
    device->CaptureStateBlock(m_dwStateBlock);
  } else {
    DWORD token = 0;
    // A failed recording leaves token 0 and still returns K_OK; ApplyRenderState then skips the
    // block, and the next call here records afresh.
    if (device->EndStateBlock(&token) < 0) token = 0;
    m_dwStateBlock = token;
  }
  return K_OK;
}

void C3DObjectDX81::ApplyRenderState() {
  IDirect3DDevice8* device = Device();
  if (!device) return;
  if (m_dwStateBlock) device->ApplyStateBlock(m_dwStateBlock);
  // The colour may have changed since the block was recorded.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwColor);
}

// Counterpart of Invalidate: the token is 0 after it, so a new block is recorded on the reset
// device.
HRESULT C3DObjectDX81::Restore() { return RecordRenderState() < 0 ? K_FAIL : K_OK; }

// Direct3D 8 loses state blocks at Reset, so this must run before it. The token is zeroed even
// without a device, so that a stale one is not applied later.
HRESULT C3DObjectDX81::Invalidate() {
  IDirect3DDevice8* device = Device();
  if (m_dwStateBlock && device) device->DeleteStateBlock(m_dwStateBlock);
  m_dwStateBlock = 0;
  return K_OK;
}
