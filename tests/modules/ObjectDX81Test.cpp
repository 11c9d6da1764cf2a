// The Direct3D 8.1 meshes and index buffers on a loaded engine: vertex layouts, the group
// loop, state blocks, device loss and bad draws. A spy between the objects and the device
// records the calls the draws make.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RendererHarness.h"
#include "SharedInfos.h"
#include "render/3DEngine.h"
#include "render_d3d8/3DObjectDX81.h"
#include "render_d3d8/3DObjectIndexDX81.h"
#include "render_d3d8/3DTextureDX81.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// Arguments are kept in parameter order, widened to uintptr_t so that numbers, enums and pointers
// share one list. The tests pick them out by position, so the order in the spy's methods matters.
struct Call {
  std::string name;
  std::vector<uintptr_t> args;
};

// Forwards every call to the real device and records the ones the meshes make.
class SpyDevice final : public IDirect3DDevice8 {
 public:
  // The real device is borrowed and must outlive the spy's use of it.
  explicit SpyDevice(IDirect3DDevice8* real) : d_(real) {}
  std::vector<Call> calls;

  // Returns copies in the order the calls were made, so a result stays usable after the list is
  // cleared for the next step.
  std::vector<Call> Named(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }
  // The last value set for a render state, or -1 when none was set.
  int64_t LastRenderState(D3DRENDERSTATETYPE state) const {
    // A 64-bit result keeps -1 apart from all DWORD values, including 0xFFFFFFFF. Only direct
    // SetRenderState calls count here; states that a state block brings in do not show up.
    int64_t value = -1;
    for (const Call& c : calls)
      if (c.name == "SetRenderState" && c.args[0] == (uintptr_t)state) value = (int64_t)c.args[1];
    return value;
  }

  // The real device answers, so an interface obtained this way does not lead through the spy.
  HRESULT QueryInterface(REFIID riid, void** out) override { return d_->QueryInterface(riid, out); }
  // The spy lives in the test; its count is not the device's.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT TestCooperativeLevel() override { return d_->TestCooperativeLevel(); }
  HRESULT GetDirect3D(IDirect3D8** p) override { return d_->GetDirect3D(p); }
  HRESULT GetDeviceCaps(D3DCAPS8* p) override { return d_->GetDeviceCaps(p); }
  HRESULT GetDisplayMode(D3DDISPLAYMODE* p) override { return d_->GetDisplayMode(p); }
  HRESULT Reset(D3DPRESENT_PARAMETERS* p) override { return d_->Reset(p); }
  HRESULT Present(const RECT* a, const RECT* b, HWND w, const void* r) override { return d_->Present(a, b, w, r); }
  HRESULT GetBackBuffer(UINT i, D3DBACKBUFFER_TYPE t, IDirect3DSurface8** p) override {
    return d_->GetBackBuffer(i, t, p);
  }
  void SetGammaRamp(DWORD f, const D3DGAMMARAMP* r) override { d_->SetGammaRamp(f, r); }
  void GetGammaRamp(D3DGAMMARAMP* r) override { d_->GetGammaRamp(r); }
  HRESULT CreateTexture(UINT w, UINT h, UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DTexture8** t) override {
    return d_->CreateTexture(w, h, l, u, f, p, t);
  }
  HRESULT CreateVertexBuffer(UINT l, DWORD u, DWORD f, D3DPOOL p, IDirect3DVertexBuffer8** b) override {
    // The request is noted before it is forwarded, so a call that the device refuses is recorded
    // too.
    calls.push_back({"CreateVertexBuffer", {l, u, f, (uintptr_t)p}});
    return d_->CreateVertexBuffer(l, u, f, p, b);
  }
  HRESULT CreateIndexBuffer(UINT l, DWORD u, D3DFORMAT f, D3DPOOL p, IDirect3DIndexBuffer8** b) override {
    calls.push_back({"CreateIndexBuffer", {l, u, (uintptr_t)f, (uintptr_t)p}});
    return d_->CreateIndexBuffer(l, u, f, p, b);
  }
  HRESULT GetRenderTarget(IDirect3DSurface8** p) override { return d_->GetRenderTarget(p); }
  HRESULT BeginScene() override { return d_->BeginScene(); }
  HRESULT EndScene() override { return d_->EndScene(); }
  HRESULT Clear(DWORD n, const D3DRECT* r, DWORD f, D3DCOLOR c, float z, DWORD s) override {
    return d_->Clear(n, r, f, c, z, s);
  }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override {
    // Only the kind of transform is kept, not the matrix.
    calls.push_back({"SetTransform", {(uintptr_t)s}});
    return d_->SetTransform(s, m);
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE s, D3DMATRIX* m) override { return d_->GetTransform(s, m); }
  HRESULT SetViewport(const D3DVIEWPORT8* v) override { return d_->SetViewport(v); }
  HRESULT GetViewport(D3DVIEWPORT8* v) override { return d_->GetViewport(v); }
  HRESULT SetMaterial(const D3DMATERIAL8* m) override {
    // The power stands in for the whole material and loses its fraction here, so tests tell
    // materials apart by whole powers such as 5 and 9.
    calls.push_back({"SetMaterial", {(uintptr_t)m->Power}});
    return d_->SetMaterial(m);
  }
  HRESULT SetLight(DWORD i, const D3DLIGHT8* l) override { return d_->SetLight(i, l); }
  HRESULT LightEnable(DWORD i, BOOL e) override {
    calls.push_back({"LightEnable", {i, (uintptr_t)e}});
    return d_->LightEnable(i, e);
  }
  HRESULT GetLightEnable(DWORD i, BOOL* e) override { return d_->GetLightEnable(i, e); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    // LastRenderState relies on this order, the state first and the value second.
    calls.push_back({"SetRenderState", {(uintptr_t)s, v}});
    return d_->SetRenderState(s, v);
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override { return d_->GetRenderState(s, v); }
  HRESULT BeginStateBlock() override {
    // States set between BeginStateBlock and EndStateBlock pass through the spy as well. Tests
    // that count the calls of a draw therefore clear the list after building their meshes.
    calls.push_back({"BeginStateBlock", {}});
    return d_->BeginStateBlock();
  }
  HRESULT EndStateBlock(DWORD* t) override {
    calls.push_back({"EndStateBlock", {}});
    return d_->EndStateBlock(t);
  }
  HRESULT ApplyStateBlock(DWORD t) override {
    // Applying a block changes many device states in this single call, so its contents have to be
    // read back from the real device.
    calls.push_back({"ApplyStateBlock", {t}});
    return d_->ApplyStateBlock(t);
  }
  HRESULT CaptureStateBlock(DWORD t) override {
    calls.push_back({"CaptureStateBlock", {t}});
    return d_->CaptureStateBlock(t);
  }
  HRESULT DeleteStateBlock(DWORD t) override {
    calls.push_back({"DeleteStateBlock", {t}});
    return d_->DeleteStateBlock(t);
  }
  HRESULT SetTexture(DWORD s, IDirect3DBaseTexture8* t) override {
    // Unbinding is recorded as well, with 0 for the texture. Tests that want the real bindings
    // filter those entries out.
    calls.push_back({"SetTexture", {s, (uintptr_t)t}});
    return d_->SetTexture(s, t);
  }
  HRESULT GetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override {
    return d_->GetTextureStageState(s, t, v);
  }
  HRESULT SetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v) override {
    calls.push_back({"SetTextureStageState", {s, (uintptr_t)t, v}});
    return d_->SetTextureStageState(s, t, v);
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE t, UINT s, UINT n) override {
    calls.push_back({"DrawPrimitive", {(uintptr_t)t, s, n}});
    return d_->DrawPrimitive(t, s, n);
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE t, UINT m, UINT nv, UINT s, UINT n) override {
    // Positions used by the tests: 2 is the vertex count, 3 the start index and 4 the primitive
    // count.
    calls.push_back({"DrawIndexedPrimitive", {(uintptr_t)t, m, nv, s, n}});
    return d_->DrawIndexedPrimitive(t, m, nv, s, n);
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE t, UINT n, const void* v, UINT s) override {
    // Passed on without a record, so draws from user memory are not visible to the tests.
    return d_->DrawPrimitiveUP(t, n, v, s);
  }
  HRESULT SetVertexShader(DWORD h) override {
    calls.push_back({"SetVertexShader", {h}});
    return d_->SetVertexShader(h);
  }
  HRESULT CreatePixelShader(const DWORD* f, DWORD* h) override { return d_->CreatePixelShader(f, h); }
  HRESULT SetPixelShader(DWORD h) override { return d_->SetPixelShader(h); }
  HRESULT DeletePixelShader(DWORD h) override { return d_->DeletePixelShader(h); }
  HRESULT SetStreamSource(UINT n, IDirect3DVertexBuffer8* b, UINT s) override {
    calls.push_back({"SetStreamSource", {n, (uintptr_t)b, s}});
    return d_->SetStreamSource(n, b, s);
  }
  HRESULT SetIndices(IDirect3DIndexBuffer8* b, UINT base) override {
    // The base vertex is kept in position 1; the device adds it to each index it reads.
    calls.push_back({"SetIndices", {(uintptr_t)b, base}});
    return d_->SetIndices(b, base);
  }

 private:
  IDirect3DDevice8* d_;
};

// Copies the bytes, so the field can be read from a raw buffer without a cast between pointer
// types.
float FloatAt(const BYTE* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}
DWORD WordAt(const BYTE* p) {
  DWORD w;
  std::memcpy(&w, p, 4);
  return w;
}

// Replaces the device pointer in the engine's shared device infos with the spy, so that mesh calls
// made through it are recorded and still reach the real device. Tests use real_ to change or read
// state without leaving a trace in the record. Meshes and textures made through the helpers are
// released in TearDown.
class ObjectDX81Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw_, RendererKind::DX81, 64, 48));
    infos_ = static_cast<DeviceInfosDX81*>(rw_.engine->m_pSharedInfos->m_p3DDeviceInfos);
    ASSERT_NE(infos_, nullptr);
    real_ = infos_->m_pDevice;
    spy_ = new SpyDevice(real_);
    // The swap comes after OpenRenderer, so the calls made while the engine starts are not in the
    // record.
    infos_->m_pDevice = spy_;
  }
  // The real device goes back before anything is released, so the engine shuts down on its own
  // device, and the spy is deleted last. If SetUp stopped early, infos_ may still be null and the
  // lists are empty; deleting a null spy does nothing.
  void TearDown() override {
    if (infos_) infos_->m_pDevice = real_;
    for (C3DObject* o : objects_) rw_.engine->ReleaseObject(o);
    for (C3DTexture* t : textures_) rw_.engine->ReleaseTexture(t);
    CloseRenderer(rw_);
    delete spy_;
  }

  // The object is put on the release list before the cast, so it is freed even when it turns out
  // to be another type and the caller gets null.
  C3DObjectDX81* Make(DWORD createFlags, DWORD renderFlags) {
    C3DObject* o = rw_.engine->CreateObject(createFlags, renderFlags);
    if (o) objects_.push_back(o);
    return dynamic_cast<C3DObjectDX81*>(o);
  }
  // A 2 x 2 texture of one colour (R, G, B, A bytes).
  C3DTextureDX81* Texture(BYTE r, BYTE g, BYTE b) {
    C3DTexture* t = rw_.engine->CreateTexture(0, 0x09);
    if (!t) return nullptr;
    // Listed before it is filled, so a texture whose data is refused is still released at the end.
    textures_.push_back(t);
    BYTE pixels[16];
    for (int i = 0; i < 4; ++i) pixels[i * 4] = r, pixels[i * 4 + 1] = g, pixels[i * 4 + 2] = b, pixels[i * 4 + 3] = 255;
    if (t->MakeTextureFromRaw(2, 2, 32, pixels, nullptr) < 0) return nullptr;
    return dynamic_cast<C3DTextureDX81*>(t);
  }
  // A screen mesh of `quads` quads (4 vertices, 6 indices each), one group per quad.
  C3DObjectDX81* Quads(int quads, DWORD renderFlags, DWORD createFlags = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16) {
    // Null stands for failure either to make the mesh or to give it storage; the callers check for
    // it.
    C3DObjectDX81* o = Make(createFlags, renderFlags);
    if (!o || o->Create(quads, quads * 4, quads * 6) < 0) return nullptr;
    o->Lock();
    for (int q = 0; q < quads; ++q) {
      // Quads are 8 wide and start every 10 pixels from x = 4, so quad 0 ends with vertex 3 at
      // (12, 12), a position that a later test reads back.
      float x = 4.0f + 10.0f * q;
      o->SetVertex(q * 4 + 0, x, 4, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
      o->SetVertex(q * 4 + 1, x + 8, 4, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
      o->SetVertex(q * 4 + 2, x, 12, 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
      o->SetVertex(q * 4 + 3, x + 8, 12, 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
      static const DWORD corner[6] = {0, 1, 2, 2, 1, 3};
      // The indices run from 0 to 3 in every quad, relative to the group's base vertex. Quad 1
      // reads indices 6 to 11 and adds base vertex 4, reaching vertices 4 to 7. Absolute indices
      // here would be offset twice.
      for (int k = 0; k < 6; ++k) o->SetIndex(q * 6 + k, corner[k]);
      // The arguments after the position are base vertex, vertex count, start index, index count,
      // primitive count, type, cull mode and the id of the record to draw. An id of -1 means the
      // group's own record.
      o->SetGroup(q, q * 4, 4, q * 6, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
    }
    // After this step the mesh already has a recorded state block, which the state tests rely on.
    o->Unlock(true);
    return o;
  }

  RendererWindow rw_;
  DeviceInfosDX81* infos_ = nullptr;
  IDirect3DDevice8* real_ = nullptr;
  SpyDevice* spy_ = nullptr;
  std::vector<C3DObject*> objects_;
  std::vector<C3DTexture*> textures_;
};

// ---- storage ------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  DWORD kind, stride;
  // Byte offsets within one vertex; -1 marks a field that the kind does not have.
  int position, normal, diffuse, specular, uv, uv2;
};

// Checks the layout from several sides for each kind: the declared stride and format, the buffer's
// description, the raw bytes after a write, and the getters. The middle one of three vertices is
// written, so a wrong stride or an overrun shows up in a neighbour.
TEST_F(ObjectDX81Test, EachKindStoresItsFieldsAtTheirByteOffsets) {
  // The strides are the sums of the fields. For the first kind that is 12 for position, 12 for
  // normal, 4 and 4 for the colours and 8 for one coordinate pair, 40 in all; a second pair makes
  // 48.
  const LayoutCase cases[] = {
      {"lit", OBJECT_VERTEX_LIT, 40, 0, 12, 24, 28, 32, -1},
      {"lit2", OBJECT_VERTEX_LIT2, 48, 0, 12, 24, 28, 32, 40},
      {"point", OBJECT_VERTEX_POINT, 16, 0, -1, 12, -1, -1, -1},
      {"screen", OBJECT_VERTEX_SCREEN, 24, 0, -1, 12, -1, 16, -1},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    C3DObjectDX81* o = Make(c.kind | OBJECT_INDEX16, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->m_dwVertexUsage, 0x208u);
    ASSERT_EQ(o->Create(1, 3, 3), 0);
    // The device reads the buffer by this format (the layer test draws through it).
    EXPECT_EQ(o->m_dwFVF, VertexFormatDX81(c.kind));
    EXPECT_EQ(o->m_dwVertexStride, c.stride);
    DWORD stride = 0;
    EXPECT_EQ(o->GetVertexStride(&stride), o->m_pVertexBuffer);
    EXPECT_EQ(stride, c.stride);
    D3DVERTEXBUFFER_DESC desc = {};
    ASSERT_EQ(o->m_pVertexBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.FVF, o->m_dwFVF);
    EXPECT_EQ(desc.Size, 3 * c.stride);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Usage, 0x208u);

    ASSERT_EQ(o->Lock(), 0);
    ASSERT_NE(o->m_pLockedVertices, nullptr);
    // Zeroing first gives the later checks a known background: whatever is not zero afterwards was
    // written by SetVertex.
    std::memset(o->m_pLockedVertices, 0, 3 * c.stride);
    // All values differ, so two swapped fields cannot pass. The order is position, diffuse, one
    // coordinate pair, normal, then specular.
    o->SetVertex(1, 1.0f, 2.0f, 3.0f, 0xAABBCCDD, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 0x11223344);
    const BYTE* v = o->m_pLockedVertices + c.stride;
    EXPECT_EQ(FloatAt(v + c.position), 1.0f);
    EXPECT_EQ(FloatAt(v + c.position + 8), 3.0f);
    EXPECT_EQ(WordAt(v + c.diffuse), 0xAABBCCDDu);
    if (c.normal >= 0) {
      EXPECT_EQ(FloatAt(v + c.normal + 4), 7.0f);
    }
    if (c.specular >= 0) {
      EXPECT_EQ(WordAt(v + c.specular), 0x11223344u);
    }
    if (c.uv >= 0) {
      EXPECT_EQ(FloatAt(v + c.uv + 4), 5.0f);
    }
    // One pair of coordinates goes into both sets of the two-set kind.
    if (c.uv2 >= 0) {
      EXPECT_EQ(FloatAt(v + c.uv2), 4.0f);
    }
    // The whole vertex, byte for byte, from the table.
    std::vector<BYTE> expected(c.stride, 0);
    // Skips fields with offset -1, so their values appear nowhere in the expected bytes. The
    // comparison then also fails if the mesh writes a field that its kind lacks.
    auto put = [&](int offset, const void* data, size_t size) {
      if (offset >= 0) std::memcpy(&expected[(size_t)offset], data, size);
    };
    const float position[3] = {1.0f, 2.0f, 3.0f}, normal[3] = {6.0f, 7.0f, 8.0f}, uvs[2] = {4.0f, 5.0f};
    const DWORD diffuse = 0xAABBCCDD, specular = 0x11223344;
    put(c.position, position, sizeof position);
    put(c.normal, normal, sizeof normal);
    put(c.diffuse, &diffuse, 4);
    put(c.specular, &specular, 4);
    put(c.uv, uvs, sizeof uvs);
    put(c.uv2, uvs, sizeof uvs);
    EXPECT_EQ(std::memcmp(v, expected.data(), c.stride), 0);
    // The locked memory is the buffer's, in this layout, while the buffer is locked.
    DWORD memoryStride = 0, memoryCount = 0, memoryLayout = 0;
    EXPECT_EQ(o->LockedVertexMemory(&memoryStride, &memoryCount, &memoryLayout), o->m_pLockedVertices);
    EXPECT_EQ(memoryStride, c.stride);
    EXPECT_EQ(memoryCount, 3u);
    EXPECT_EQ(memoryLayout, VERTEX_MEMORY_PLAIN);
    // Nothing spills into the neighbours.
    for (DWORD b = 0; b < c.stride; ++b) {
      EXPECT_EQ(o->m_pLockedVertices[b], 0) << b;
      EXPECT_EQ(o->m_pLockedVertices[2 * c.stride + b], 0) << b;
    }

    Vec2 second = {9.0f, 10.0f};
    // Changes only the second set: the first must still read 4 afterwards. On kinds without that
    // set the write is ignored and the getter gives 0, as the other getters do for fields that are
    // absent.
    o->SetVertexUV2(1, &second);
    Vec2 uv = {}, uv2 = {};
    o->GetVertexUV(&uv, 1);
    o->GetVertexUV2(&uv2, 1);
    EXPECT_EQ(uv.x, c.uv >= 0 ? 4.0f : 0.0f);
    EXPECT_EQ(uv2.y, c.uv2 >= 0 ? 10.0f : 0.0f);
    Vec3 n = {};
    o->GetVertexNormal(&n, 1);
    EXPECT_EQ(n.z, c.normal >= 0 ? 8.0f : 0.0f);
    EXPECT_EQ(o->GetVertexSpecular(1), c.specular >= 0 ? 0x11223344u : 0u);
    Vec3 p = {};
    o->GetVertexPosition(&p, 1);
    EXPECT_EQ(p.y, 2.0f);

    // Vertices outside the buffer are neither written nor read.
    o->SetVertex(3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    o->SetVertex(-1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(o->GetVertexDiffuse(3), 0u);
    o->Unlock(false);
    EXPECT_EQ(o->m_pLockedVertices, nullptr);
    // Without a lock the call returns null and also sets the three outputs to 0; they still held
    // the values of the locked call above, so leaving them untouched would fail.
    EXPECT_EQ(o->LockedVertexMemory(&memoryStride, &memoryCount, &memoryLayout), nullptr);
    EXPECT_EQ(memoryStride, 0u);
    EXPECT_EQ(memoryCount, 0u);
    EXPECT_EQ(memoryLayout, 0u);
    // Between Unlock and Lock the setters have no memory to write.
    o->SetVertexDiffuse(1, 0);
    o->SetVertex(1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(o->GetVertexDiffuse(1), 0u);
  }
}

// Create is called while the first buffer is still locked. A pointer kept from the old 3-vertex
// buffer, checked against the new count of 600, would let writes run far past the old memory.
TEST_F(ObjectDX81Test, CreatingAgainDropsTheLockOnTheOldBuffer) {
  C3DObjectDX81* o = Make(OBJECT_VERTEX_SCREEN | OBJECT_INDEX16, 0);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->Create(1, 3, 3), 0);
  ASSERT_EQ(o->Lock(), 0);
  // A larger mesh: memory locked in the small buffer must not be taken for it.
  ASSERT_EQ(o->Create(1, 600, 600), 0);
  EXPECT_EQ(o->m_pLockedVertices, nullptr);
  DWORD stride = 0, count = 0, layout = 0;
  EXPECT_EQ(o->LockedVertexMemory(&stride, &count, &layout), nullptr);
  // Index 500 is valid for the new mesh, but nothing is locked now, so the write has to be dropped
  // and not land in the old memory.
  o->SetVertex(500, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0);
  ASSERT_EQ(o->Lock(), 0);
  EXPECT_NE(o->LockedVertexMemory(&stride, &count, &layout), nullptr);
  EXPECT_EQ(count, 600u);
  // The last vertex can be written and read back once the new buffer is locked, so the range check
  // follows the new count.
  o->SetVertex(599, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0);
  EXPECT_EQ(o->GetVertexDiffuse(599), 4u);
  o->Unlock(false);
}

// The engine's numbers index these tables directly, 0 to 5 for primitive types and 0 to 2 for cull
// modes, so the order of the arrays is what is being checked.
TEST_F(ObjectDX81Test, MappingTablesOfPrimitiveTypesAndCullModes) {
  const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLEFAN,
                                    D3DPT_LINELIST,      D3DPT_LINESTRIP,     D3DPT_POINTLIST};
  for (int t = 0; t < 6; ++t) EXPECT_EQ(PrimitiveTypeDX81(t), types[t]) << t;
  const D3DCULL culls[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
  for (int c = 0; c < 3; ++c) EXPECT_EQ(CullModeDX81(c), culls[c]) << c;
}

// A type of -1 falls back to a point list and a cull mode of -1 to counter-clockwise; other values
// go through the mapping tables.
TEST_F(ObjectDX81Test, DrawPrimitivesMapsItsMinusOnesAndSetsTheColour) {
  struct Case {
    int type, cull;
    D3DPRIMITIVETYPE d3dType;
    D3DCULL d3dCull;
  } cases[] = {{-1, -1, D3DPT_POINTLIST, D3DCULL_CCW},
               {ePrimitiveTriangleStrip, eCullCW, D3DPT_TRIANGLESTRIP, D3DCULL_CW},
               {ePrimitiveLineList, eCullNone, D3DPT_LINELIST, D3DCULL_NONE}};
  C3DObjectDX81* o = Quads(1, 0x400);
  ASSERT_NE(o, nullptr);
  o->SetColor(0x80402010);
  for (const Case& c : cases) {
    spy_->calls.clear();
    // DrawPrimitives sets the cull mode, but the vertex stream and format have to be in place
    // already; PrepareGroup provides them.
    o->PrepareGroup(0);
    EXPECT_EQ(o->DrawPrimitives(0, 0, 1, c.type, c.cull), D3D_OK);
    auto draws = spy_->Named("DrawPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[0], (uintptr_t)c.d3dType);
    EXPECT_EQ(spy_->LastRenderState(D3DRS_CULLMODE), (int64_t)c.d3dCull);
    EXPECT_EQ(spy_->LastRenderState(D3DRS_TEXTUREFACTOR), 0x80402010);
  }
  // A count past the buffer is refused by the device, whose answer comes back.
  EXPECT_EQ(o->DrawPrimitives(0, 0, 100, ePrimitiveTriangleList, eCullNone), D3DERR_INVALIDCALL);
  EXPECT_EQ(o->DrawPrimitives(0, 3, 2, ePrimitiveTriangleStrip, eCullNone), D3DERR_INVALIDCALL);
}

// ---- the group loop -----------------------------------------------------------------------

TEST_F(ObjectDX81Test, AGroupIdDrawsThatRecordWithItsTexturesAndMaterial) {
  C3DObjectDX81* o = Quads(2, 0x400 | 0x800 | 0x20);
  C3DTextureDX81* red = Texture(255, 0, 0);
  C3DTextureDX81* blue = Texture(0, 0, 255);
  ASSERT_TRUE(o && red && blue);
  ASSERT_EQ(o->SetGroupTexture(red, 0, 0), 0);
  ASSERT_EQ(o->SetGroupTexture(blue, 1, 0), 0);
  // Different powers make it visible in the spy which group's material was set.
  o->m_pMaterials[0].fPower = 5.0f;
  o->m_pMaterials[1].fPower = 9.0f;
  // Position 0 names record 1, whose cull value is clockwise.
  o->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, 1);
  o->SetGroup(1, 4, 4, 6, 6, 2, ePrimitiveTriangleList, eCullCW, -1);
  spy_->calls.clear();
  ASSERT_EQ(o->Render(), 0);
  auto draws = spy_->Named("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  // Record 1 starts at index 6, while record 0 would give 0, so a draw that ignored the id fails
  // here.
  for (const Call& d : draws) {
    EXPECT_EQ(d.args[0], (uintptr_t)D3DPT_TRIANGLELIST);
    EXPECT_EQ(d.args[2], 4u);  // vertex count
    EXPECT_EQ(d.args[3], 6u);  // start index of record 1
    EXPECT_EQ(d.args[4], 2u);
  }
  // The base vertex comes from record 1 as well. Taking it from position 0 would draw the right
  // indices over the wrong vertices.
  for (const Call& s : spy_->Named("SetIndices")) EXPECT_EQ(s.args[1], 4u);
  for (const Call& m : spy_->Named("SetMaterial")) EXPECT_EQ(m.args[0], 9u);
  EXPECT_EQ(spy_->Named("SetMaterial").size(), 2u);
  std::vector<uintptr_t> bound;
  for (const Call& t : spy_->Named("SetTexture"))
    if (t.args[1]) bound.push_back(t.args[1]);
  // Blue belongs to record 1 and red to record 0, so red must not be bound even for the first
  // position.
  EXPECT_EQ(bound, (std::vector<uintptr_t>{(uintptr_t)blue->m_pTexture, (uintptr_t)blue->m_pTexture}));
  EXPECT_EQ(spy_->LastRenderState(D3DRS_CULLMODE), (int64_t)D3DCULL_CW);

  // RenderGroup takes the same way for its one position.
  spy_->calls.clear();
  EXPECT_EQ(o->RenderGroup(0), D3D_OK);
  draws = spy_->Named("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[3], 6u);
  // A position or id outside the table draws nothing.
  EXPECT_LT(o->RenderGroup(2), 0);
  o->SetGroup(1, 4, 4, 6, 6, 2, ePrimitiveTriangleList, eCullCW, 7);
  spy_->calls.clear();
  EXPECT_LT(o->RenderGroup(1), 0);
  EXPECT_TRUE(spy_->Named("DrawIndexedPrimitive").empty());
}

TEST_F(ObjectDX81Test, AGroupWithoutTextureIsDrawnWithTheStageUnbound) {
  C3DObjectDX81* o = Quads(2, 0x400 | 0x800 | 0x1000);
  C3DTextureDX81* green = Texture(0, 255, 0);
  ASSERT_TRUE(o && green);
  // Only group 1 gets a texture, and only at stage 1. Group 0 has none, so a real binding made for
  // it would appear as a second entry below.
  ASSERT_EQ(o->SetGroupTexture(green, 1, 1), 0);
  spy_->calls.clear();
  ASSERT_EQ(o->Render(), 0);
  EXPECT_EQ(spy_->Named("DrawIndexedPrimitive").size(), 2u);
  std::vector<Call> bound;
  for (const Call& t : spy_->Named("SetTexture"))
    if (t.args[1]) bound.push_back(t);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(bound[0].args[0], 1u);
  EXPECT_EQ(bound[0].args[1], (uintptr_t)green->m_pTexture);
}

// RenderGeometry sends the shape alone: vertex format, buffers, cull mode and draws, without the
// state block, material or textures. The caller's own states and textures therefore stay in force.
TEST_F(ObjectDX81Test, GeometryDrawsSkipStatesTexturesAndMaterial) {
  C3DObjectDX81* o = Quads(2, 0x400 | 0x800 | 0x20);
  C3DTextureDX81* red = Texture(255, 0, 0);
  ASSERT_TRUE(o && red);
  // The mesh is given a texture on purpose; without one, the absence of SetTexture calls would
  // prove nothing.
  o->SetTexture(red, 0);
  spy_->calls.clear();
  ASSERT_EQ(o->RenderGeometry(), 0);
  EXPECT_EQ(spy_->Named("DrawIndexedPrimitive").size(), 2u);
  EXPECT_TRUE(spy_->Named("SetMaterial").empty());
  EXPECT_TRUE(spy_->Named("SetTexture").empty());
  EXPECT_TRUE(spy_->Named("ApplyStateBlock").empty());
  // -1 means that no such call was made at all, which is different from setting the state to 0.
  EXPECT_EQ(spy_->LastRenderState(D3DRS_ZENABLE), -1);
  EXPECT_EQ(spy_->LastRenderState(D3DRS_CULLMODE), (int64_t)D3DCULL_NONE);
  EXPECT_EQ(spy_->Named("SetVertexShader")[0].args[0], (uintptr_t)FVF_OBJECT_SCREEN);
  // PrepareGroup does the setting-up without the cull mode and the draw.
  spy_->calls.clear();
  // Group 1 is used so that its base vertex, 4, can be told apart from an unset 0.
  ASSERT_EQ(o->PrepareGroup(1), 0);
  EXPECT_TRUE(spy_->Named("DrawIndexedPrimitive").empty());
  EXPECT_EQ(spy_->LastRenderState(D3DRS_CULLMODE), -1);
  EXPECT_EQ(spy_->Named("SetMaterial").size(), 1u);
  EXPECT_EQ(spy_->Named("ApplyStateBlock").size(), 1u);
  ASSERT_EQ(spy_->Named("SetIndices").size(), 1u);
  EXPECT_EQ(spy_->Named("SetIndices")[0].args[1], 4u);
}

// Point meshes bypass the index buffer: the group's start value, which is a start index for other
// kinds, is used directly as the first vertex.
TEST_F(ObjectDX81Test, APointMeshDrawsPointListsFromTheGroupStartWithoutIndices) {
  C3DObjectDX81* o = Make(OBJECT_VERTEX_POINT | OBJECT_INDEX16, OBJECT_RENDER_APPLY_STATE);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->Create(1, 6, 6), 0);
  o->Lock();
  for (int i = 0; i < 6; ++i) o->SetVertex(i, 2.0f + i, 2, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
  // Start 3 and 3 primitives select vertices 3 to 5 of the 6, so a draw that began at 0 would be
  // noticed.
  o->SetGroup(0, 0, 6, 3, 3, 3, ePrimitivePointList, eCullNone, -1);
  o->Unlock(true);
  // Set after the state was recorded, so Render has to send the current size itself instead of
  // relying on the block.
  o->m_fPointSize = 7.0f;
  spy_->calls.clear();
  ASSERT_EQ(o->Render(), 0);
  EXPECT_TRUE(spy_->Named("DrawIndexedPrimitive").empty());
  auto draws = spy_->Named("DrawPrimitive");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[0], (uintptr_t)D3DPT_POINTLIST);
  EXPECT_EQ(draws[0].args[1], 3u);
  EXPECT_EQ(draws[0].args[2], 3u);
  float size = 7.0f;
  DWORD bits;
  std::memcpy(&bits, &size, 4);
  EXPECT_EQ(spy_->LastRenderState(D3DRS_POINTSIZE), (int64_t)bits);
  // 0x042 combines the format bits for an untransformed position, 0x002, and a diffuse colour,
  // 0x040.
  EXPECT_EQ(spy_->Named("SetVertexShader")[0].args[0], 0x042u);
}

// ---- recorded state -----------------------------------------------------------------------

TEST_F(ObjectDX81Test, TheRecordedFirstStageTakesTheObjectColourOrTheTexture) {
  struct Case {
    DWORD flags, arg1, arg2;
  } cases[] = {{0x20000 | 0x800, D3DTA_TFACTOR, D3DTA_TEXTURE},
               {0x20000, D3DTA_TFACTOR, D3DTA_DIFFUSE},
               {0x800, D3DTA_TEXTURE, D3DTA_DIFFUSE},
               {0, D3DTA_TEXTURE, D3DTA_DIFFUSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    C3DObjectDX81* o = Quads(1, c.flags);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->m_dwStateBlock, 0u);
    // Scramble what the block holds, then apply it.
    real_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
    real_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_SPECULAR);
    real_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    // The colour is set after the block was recorded. ApplyRenderState must send the mesh's
    // current colour too, or the factor would keep an older value.
    o->SetColor(0x12345678);
    o->ApplyRenderState();
    DWORD v = 0;
    real_->GetTextureStageState(0, D3DTSS_COLORARG1, &v);
    EXPECT_EQ(v, c.arg1);
    real_->GetTextureStageState(0, D3DTSS_ALPHAARG1, &v);
    EXPECT_EQ(v, c.arg1);
    real_->GetTextureStageState(0, D3DTSS_COLORARG2, &v);
    EXPECT_EQ(v, c.arg2);
    real_->GetTextureStageState(0, D3DTSS_ALPHAARG2, &v);
    EXPECT_EQ(v, c.arg2);
    real_->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, (DWORD)D3DTOP_MODULATE);
    real_->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, (DWORD)D3DTOP_DISABLE);
    // The colour set after recording is the one applied.
    real_->GetRenderState(D3DRS_TEXTUREFACTOR, &v);
    EXPECT_EQ(v, 0x12345678u);
  }
}

// Each case names one render state and the value that the block must give it. Points take their
// own way: they stay unlit even with the lighting flag, and they are drawn as flat-shaded sprites.
TEST_F(ObjectDX81Test, TheRecordedBlockFollowsTheFlagsAndTheKind) {
  SharedInfos* si = rw_.engine->m_pSharedInfos;
  // The lighting switch and the sprite size are set before the meshes are recorded, because
  // recording puts the values of that moment into the block. Changing them later would need a new
  // recording.
  si->m_lightingSwitch.byCurrent = 1;
  si->m_fPointSpriteMaxSize = 12.0f;
  float twelve = 12.0f;
  DWORD twelveBits;
  std::memcpy(&twelveBits, &twelve, 4);
  struct Case {
    const char* name;
    DWORD kind, flags;
    D3DRENDERSTATETYPE state;
    DWORD value;
  } cases[] = {
      {"material diffuse from the vertex", OBJECT_VERTEX_SCREEN, 0x20, D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {"material emissive from the material", OBJECT_VERTEX_SCREEN, 0x20, D3DRS_EMISSIVEMATERIALSOURCE,
       D3DMCS_MATERIAL},
      {"no material: the second colour", OBJECT_VERTEX_SCREEN, 0, D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR2},
      {"alpha test with 0x2000", OBJECT_VERTEX_SCREEN, 0x2000, D3DRS_ALPHATESTENABLE, TRUE},
      {"lighting with 0x02 and the switch", OBJECT_VERTEX_LIT, 0x02, D3DRS_LIGHTING, TRUE},
      {"no lighting without 0x02", OBJECT_VERTEX_LIT, 0, D3DRS_LIGHTING, FALSE},
      {"depth with 0x8000", OBJECT_VERTEX_LIT, 0x8000, D3DRS_ZENABLE, TRUE},
      {"points never lit", OBJECT_VERTEX_POINT, 0x02, D3DRS_LIGHTING, FALSE},
      {"points are sprites", OBJECT_VERTEX_POINT, 0, D3DRS_POINTSPRITEENABLE, TRUE},
      {"points at the sprite size", OBJECT_VERTEX_POINT, 0, D3DRS_POINTSIZE, twelveBits},
      {"points shade flat", OBJECT_VERTEX_POINT, 0, D3DRS_SHADEMODE, D3DSHADE_FLAT},
      {"others shade smoothly", OBJECT_VERTEX_LIT2, 0, D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C3DObjectDX81* o = Make(c.kind | OBJECT_INDEX16, c.flags);
    ASSERT_NE(o, nullptr);
    // The vertices stay unwritten, since nothing is drawn and only device states are read back.
    ASSERT_EQ(o->Create(1, 3, 3), 0);
    ASSERT_EQ(o->RecordRenderState(), 0);
    // Something else, then the block.
    real_->SetRenderState(c.state, 0x5A5A5A5A);
    o->ApplyRenderState();
    DWORD v = 0;
    real_->GetRenderState(c.state, &v);
    EXPECT_EQ(v, c.value);
  }
}

// A second recording keeps the token and refreshes the block with a capture. A capture takes the
// device's current values for the states the block already holds, so no new block is made that
// would have to be deleted.
TEST_F(ObjectDX81Test, RecordingTwiceCapturesIntoTheSameBlock) {
  C3DObjectDX81* o = Quads(1, 0x400);
  ASSERT_NE(o, nullptr);
  const DWORD token = o->m_dwStateBlock;
  ASSERT_NE(token, 0u);
  spy_->calls.clear();
  ASSERT_EQ(o->RecordRenderState(), 0);
  EXPECT_EQ(o->m_dwStateBlock, token);
  EXPECT_TRUE(spy_->Named("BeginStateBlock").empty());
  ASSERT_EQ(spy_->Named("CaptureStateBlock").size(), 1u);
  EXPECT_EQ(spy_->Named("CaptureStateBlock")[0].args[0], token);
}

// State blocks do not survive a device reset, but buffers in system memory do. Invalidate
// therefore drops only the block, and Restore records a new one without touching the vertex
// buffer.
TEST_F(ObjectDX81Test, InvalidateAndRestoreRenewTheBlockAndKeepTheVertices) {
  C3DObjectDX81* o = Quads(1, 0x400);
  ASSERT_NE(o, nullptr);
  const DWORD token = o->m_dwStateBlock;
  IDirect3DVertexBuffer8* buffer = o->m_pVertexBuffer;
  ASSERT_EQ(o->Invalidate(), 0);
  EXPECT_EQ(o->m_dwStateBlock, 0u);
  // The device itself no longer knows the old token, so the block was really deleted and not just
  // forgotten by the mesh. A token of 0 means that there is no block.
  EXPECT_EQ(real_->ApplyStateBlock(token), D3DERR_INVALIDCALL);
  spy_->calls.clear();
  ASSERT_EQ(o->Restore(), 0);
  EXPECT_NE(o->m_dwStateBlock, 0u);
  EXPECT_EQ(spy_->Named("BeginStateBlock").size(), 1u);
  EXPECT_TRUE(spy_->Named("CreateVertexBuffer").empty());
  EXPECT_EQ(o->m_pVertexBuffer, buffer);
  o->Lock();
  Vec3 p = {};
  // Vertex 3 was written at (12, 12) when the quad was built, so this shows that the contents
  // survived and not merely the buffer pointer.
  o->GetVertexPosition(&p, 3);
  EXPECT_EQ(p.x, 12.0f);
  EXPECT_EQ(p.y, 12.0f);
  o->Unlock(false);
  // Through the engine, as a display change does: the block is made again, the vertices stay.
  ASSERT_EQ(rw_.engine->RestoreDisplayMode(true), 0);
  EXPECT_EQ(o->m_dwStateBlock, 0u);
  spy_->calls.clear();
  ASSERT_EQ(rw_.engine->SetDisplayMode(rw_.hWnd, 64, 48, false, 32, true), 0);
  EXPECT_NE(o->m_dwStateBlock, 0u);
  EXPECT_EQ(o->m_pVertexBuffer, buffer);
  EXPECT_TRUE(spy_->Named("CreateVertexBuffer").empty());
  EXPECT_TRUE(spy_->Named("CreateIndexBuffer").empty());
}

// ---- index buffers ------------------------------------------------------------------------

TEST_F(ObjectDX81Test, IndexBuffersRoundTripTheirWidth) {
  struct Case {
    int type;
    BYTE size;
    D3DFORMAT format;
    DWORD written, read;
  } cases[] = {{1, 2, D3DFMT_INDEX16, 0x12345, 0x2345}, {2, 4, D3DFMT_INDEX32, 0x12345, 0x12345}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    C3DObjectIndex* base = rw_.engine->CreateObjectIndex(0, c.type);
    auto* index = dynamic_cast<C3DObjectIndexDX81*>(base);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->m_nType, c.type);
    EXPECT_EQ(index->m_dwIndexUsage, (DWORD)D3DUSAGE_DYNAMIC);
    // The arguments are 2 groups and 5 indices, which makes 10 or 20 bytes; the group count does
    // not affect the buffer's size.
    ASSERT_EQ(index->CreateGroups(2, 5), 0);
    D3DINDEXBUFFER_DESC desc = {};
    ASSERT_EQ(index->m_pIndexBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Size, 5u * c.size);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    index->Lock();
    BYTE size = 0;
    void* data = index->GetIndexData(&size);
    EXPECT_EQ(size, c.size);
    EXPECT_NE(data, nullptr);
    // The zeros make a write of the wrong width visible: a 4-byte store into the 2-byte buffer, or
    // a misplaced one, would disturb a neighbour.
    for (int i = 0; i < 5; ++i) index->SetIndex(i, 0);
    index->SetIndex(4, c.written);
    EXPECT_EQ(index->GetIndex(4), c.read);
    EXPECT_EQ(index->GetIndex(3), 0u);
    // Positions outside the buffer are refused.
    index->SetIndex(5, 1);
    index->SetIndex(-1, 1);
    // GetIndex answers 0xFFFFFFFF when the position is outside the buffer, and below also when
    // nothing is locked. A 16-bit index can never have that value.
    EXPECT_EQ(index->GetIndex(5), 0xFFFFFFFFu);
    index->Unlock(false);
    EXPECT_EQ(index->GetIndexData(&size), nullptr);
    EXPECT_EQ(index->GetIndex(4), 0xFFFFFFFFu);
    // Made again, the old buffer goes.
    ASSERT_EQ(index->CreateGroups(1, 3), 0);
    ASSERT_EQ(index->m_pIndexBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 3u * c.size);
    EXPECT_EQ(index->Restore(), 0);
    EXPECT_EQ(index->Invalidate(), 0);
    // Index objects are not on the fixture's release lists, so the test releases this one itself.
    EXPECT_EQ(rw_.engine->ReleaseObjectIndex(index), 0);
  }
}

// The mesh accepts these groups as they are, and the refusal comes when they are drawn. The quad
// has 4 vertices and 6 indices, and each case steps over one of these limits.
TEST_F(ObjectDX81Test, AGroupCountPastTheIndexBufferIsRefused) {
  C3DObjectDX81* o = Quads(1, 0x400);
  ASSERT_NE(o, nullptr);
  // Fifty triangles need 150 indices. The group's own index count still says 6, so the check has
  // to go by the primitive count.
  o->SetGroup(0, 0, 4, 0, 6, 50, ePrimitiveTriangleList, eCullNone, -1);
  EXPECT_EQ(o->RenderGroup(0), D3DERR_INVALIDCALL);
  // Two triangles fit by themselves, but starting at index 4 they would read up to index 9 of a
  // buffer that ends at 5.
  o->SetGroup(0, 0, 4, 4, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
  EXPECT_EQ(o->RenderGroup(0), D3DERR_INVALIDCALL);
  // Indices that name vertices past the buffer.
  o->SetGroup(0, 2, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
  EXPECT_EQ(o->RenderGroup(0), D3DERR_INVALIDCALL);
  // The geometry-only way draws from the same record, so it has to return the same refusal.
  EXPECT_EQ(o->RenderGroupGeometry(0), D3DERR_INVALIDCALL);
}

}  // namespace
