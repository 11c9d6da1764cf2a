// The OpenGL meshes and index objects: storage conversions without GL, then draws in a real
// Mesa context read back pixel by pixel. The renderer here is a minimal one of the test's own
// so the meshes are checked on their own; the full renderer runs the shared pixel scenes.
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "World.h"
#include "math/3DMath.h"
#include "render/3DEngine.h"
#include "render/3DView.h"
#include "render_gl/3DObjectGL.h"
#include "render_gl/3DObjectIndexGL.h"
#include "render_gl/DeviceInfosGL.h"

namespace {

// Window, viewport, projection and the row flip in Pixel all take this one size, so a vertex at
// (8, 8) lands on pixel corner (8, 8). The coordinates in the tests below are chosen for 64.
constexpr int kSize = 64;

// Pixel coordinates, y down, for both projections.
class PixelViewGL : public C3DView {
 public:
  using C3DView::C3DView;
  void Apply3D() override { Load(); }
  void Apply2D() override { Load(); }
  // glOrtho multiplies onto the current matrix, so the identity has to be loaded first. Passing
  // kSize as bottom and 0 as top puts y = 0 at the upper edge. Vertices at z = 0 fall in the
  // middle of the -1 to 1 range. The mode is left on GL_MODELVIEW, so transforms applied
  // afterwards do not disturb this projection.
  static void Load() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSize, kSize, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
  }
};

class MeshEngineGL : public C3DEngine {
 public:
  // The engine owns the view made here and deletes it in its destructor.
  explicit MeshEngineGL(SharedInfos* si) : C3DEngine(si) { m_pView = new PixelViewGL(si); }
  // The listed objects go first, while the view still exists and virtual calls still reach the
  // overrides of this class. Once this body has ended, a base destructor would no longer reach
  // them.
  ~MeshEngineGL() override {
    ReleaseAllListed(nullptr);
    delete m_pView;
  }
  HRESULT SetLight(DWORD) override { return 0; }
  HRESULT PointSpriteInit() override { return 0; }
  HRESULT FogingInit() override { return 0; }
  // A null mesh returns before AddNewObject, so a refused kind never enters the engine's list.
  C3DObject* CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) override {
    C3DObjectGL* mesh = NewObjectGL(m_pSharedInfos, dwCreateFlags);
    if (!mesh) return nullptr;
    return AddNewObject(mesh, dwCreateFlags, dwRenderFlags);
  }
  HRESULT ReleaseObject(C3DObject* pObject) override { return ReleaseListedObject(pObject); }
  C3DObjectIndex* CreateObjectIndex(DWORD, int iType) override {
    return AddNewObjectIndex(NewObjectIndexGL(m_pSharedInfos, iType), iType);
  }
  HRESULT ReleaseObjectIndex(C3DObjectIndex* pIndex) override { return ReleaseListedObjectIndex(pIndex); }
  // The meshes here are drawn without textures, shaders or stencil shadows, so these factories
  // hand out nothing.
  C3DTexture* CreateTexture(DWORD, DWORD) override { return nullptr; }
  HRESULT ReleaseTexture(C3DTexture* pTexture) override { return ReleaseListedTexture(pTexture); }
  C3DShader* CreateShader(DWORD, DWORD) override { return nullptr; }
  HRESULT ReleaseShader(C3DShader* pShader) override { return ReleaseListedShader(pShader); }
  C3DStencilShadow* CreateStencilShadow(DWORD, DWORD) override { return nullptr; }
  HRESULT ReleaseStencilShadow(C3DStencilShadow* pShadow) override { return ReleaseListedStencilShadow(pShadow); }
  HRESULT CheckStencilCaps() override { return 0; }
};

class ObjectGLTest : public testing::Test {
 protected:
  // Runs before each test on a newly built fixture. It sets the defaults that tests change later:
  // depth writing on, the first light on, the second off. The engine has to be registered with the
  // world before a mesh is created, since Create fails without one.
  void SetUp() override {
    si = world.m_pSharedInfos;
    si->m_p3DMath = &math;
    si->m_depthWriteSwitch.byCurrent = 1;
    si->m_light[0].bEnable = 1;
    si->m_light[1].bEnable = 0;
    engine = new MeshEngineGL(si);
    world.Set3DEngine(engine);
  }
  // The order matters. Deleting the engine releases meshes and their display lists, which needs
  // the GL context to be current. The world then forgets the deleted engine before it is destroyed
  // itself, and the context closes last.
  void TearDown() override {
    delete engine;  // still current: the lists go with their objects
    world.Set3DEngine(nullptr);
    CloseContext();
  }

  // A real context of its own for every test, so list names start again at 1.
  bool OpenContext() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("mesh", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (!context) return false;
    // GLEW's GLX half finds no display under the offscreen driver's EGL context; the GL entry
    // points are loaded before it looks.
    GLenum glew = glewInit();
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) return false;
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    // The black background makes Pixel return 0 wherever nothing was drawn, because Pixel leaves
    // the alpha out.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
  }
  // Copes with a context that was opened only in part, or not at all: each handle is tested on its
  // own. The context goes before its window, and resetting both handles makes a second call do
  // nothing.
  void CloseContext() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (window || context) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    context = nullptr;
    window = nullptr;
  }

  // 0xRRGGBB of a pixel, y counted from the top.
  static DWORD Pixel(int x, int y) {
    BYTE p[4] = {};
    // GL counts rows from the bottom, so y = 2 reads row 61. With a double-buffered context the
    // read comes from the back buffer, where the draws land, so no swap is needed.
    glReadPixels(x, kSize - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return ((DWORD)p[0] << 16) | ((DWORD)p[1] << 8) | p[2];
  }

  // The cast holds because MeshEngineGL creates its meshes only through NewObjectGL. A null result
  // stays null.
  C3DObjectGL* NewMesh(DWORD createFlags, DWORD renderFlags) {
    return static_cast<C3DObjectGL*>(engine->CreateObject(createFlags, renderFlags));
  }

  // A rectangle of the pixel box, corners top-left, top-right, bottom-left, bottom-right, as
  // two triangles that turn clockwise on the screen.
  C3DObjectGL* NewQuad(DWORD createFlags, DWORD renderFlags, float x0, float y0, float x1, float y1, DWORD color,
                       bool recordState = true) {
    C3DObjectGL* mesh = NewMesh(createFlags, renderFlags);
    // The arguments are groups, vertices and indices. A mesh whose Create fails is returned
    // unfilled; null means that there was no mesh at all.
    if (!mesh || mesh->Create(1, 4, 6) < 0) return mesh;
    mesh->Lock();
    const float xy[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i) mesh->SetVertex(i, xy[i][0], xy[i][1], 0, color, 0, 0, 0, 0, 1, 0);
    // Both triangles share the diagonal from top-right to bottom-left. 0, 1, 2 runs top-left,
    // top-right, bottom-left and 2, 1, 3 runs bottom-left, top-right, bottom-right, so both have
    // the same winding; the cull test relies on that.
    const DWORD indices[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) mesh->SetIndex(i, indices[i]);
    // After the position come first vertex, vertex count, first index, index count, primitive
    // count, type, cull value and id. The id -1 redirects to no other record, so the list of this
    // group is found in entry 0.
    mesh->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
    // The cull test passes false here, sets its mode and then unlocks again with true, so that the
    // lists are made after the mode is known.
    mesh->Unlock(recordState);
    return mesh;
  }

  CWorld world;
  C3DMath math;
  SharedInfos* si = nullptr;
  MeshEngineGL* engine = nullptr;
  // Both stay null in tests that never call OpenContext, and CloseContext then has nothing to do.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would go on without a context. TearDown still runs
// after a skip and closes whatever was opened.
#define NEED_CONTEXT() \
  if (!OpenContext()) GTEST_SKIP() << "no GL context: " << SDL_GetError()

// Screen kind, 16-bit indices; dynamic adds the bit as the interface quads have it.
constexpr DWORD kScreen = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
constexpr DWORD kScreenDynamic = kScreen | OBJECT_DYNAMIC;
constexpr DWORD kDepthOff = 0;  // no depth test, no depth write: as the game's quads
constexpr DWORD kApply = OBJECT_RENDER_APPLY_STATE;

// --- storage, no GL needed ---

struct KindCase {
  // Offsets are in bytes from the start of a vertex, and -1 marks a texture pair that the kind
  // does not have.
  DWORD kind;
  int stride, diffuse, uv, uv2;
};

TEST_F(ObjectGLTest, EveryKindStoresDiffuseAsRGBAAndVFlippedAndGivesBackWhatWasSet) {
  const KindCase cases[] = {
      {OBJECT_VERTEX_LIT, 40, 24, 32, -1},
      {OBJECT_VERTEX_LIT2, 48, 24, 32, 40},
      {OBJECT_VERTEX_POINT, 16, 12, -1, -1},
      {OBJECT_VERTEX_SCREEN, 24, 12, 16, -1},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    C3DObjectGL* mesh = NewMesh(c.kind, 0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Create(1, 3, 3), K_OK);
    DWORD stride = 0;
    // The call returns the vertex array and writes the size of one vertex through its argument.
    // The checks below read this array directly, so a setter and getter that share the same
    // mistake cannot hide it.
    BYTE* bytes = static_cast<BYTE*>(mesh->GetVertexStride(&stride));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(stride, (DWORD)c.stride);
    // The same array is the mesh's vertex memory, described in GL's order.
    DWORD memoryStride = 0, memoryCount = 0, memoryLayout = 0;
    EXPECT_EQ(mesh->LockedVertexMemory(&memoryStride, &memoryCount, &memoryLayout), bytes);
    EXPECT_EQ(memoryStride, (DWORD)c.stride);
    EXPECT_EQ(memoryCount, 3u);
    EXPECT_EQ(memoryLayout, VERTEX_MEMORY_RGBA_FLIP_V);
    mesh->SetVertexDiffuse(1, 0x80112233);
    // For the first kind this is byte 40 + 24 = 64. The ARGB value 0x80112233 is stored as the
    // bytes 11 22 33 80, the order in which GL reads RGBA, and the getter has to turn it back.
    const BYTE* d = bytes + c.stride + c.diffuse;
    EXPECT_EQ(d[0], 0x11);
    EXPECT_EQ(d[1], 0x22);
    EXPECT_EQ(d[2], 0x33);
    EXPECT_EQ(d[3], 0x80);
    EXPECT_EQ(mesh->GetVertexDiffuse(1), 0x80112233u);

    // Both values and 1 - 0.125 = 0.875 are exact in binary, so the flip there and back loses
    // nothing.
    const Vec2 uv = {0.25f, 0.125f};
    mesh->SetVertexUV(2, &uv);
    Vec2 back;
    mesh->GetVertexUV(&back, 2);
    if (c.uv >= 0) {
      float stored[2];
      // The pair of vertex 2 starts at byte 2 * 40 + 32 = 112 for the first kind. Copying it out
      // avoids reading floats through a byte pointer.
      memcpy(stored, bytes + 2 * c.stride + c.uv, 8);
      EXPECT_FLOAT_EQ(stored[0], 0.25f);
      EXPECT_FLOAT_EQ(stored[1], 0.875f);
      EXPECT_FLOAT_EQ(back.x, 0.25f);
      EXPECT_FLOAT_EQ(back.y, 0.125f);
    } else {
      // The point kind has no texture pair: setting one is ignored and reading it gives zeros.
      EXPECT_EQ(back.x, 0.0f);
      EXPECT_EQ(back.y, 0.0f);
    }
    // Nothing outside the array is touched or read.
    mesh->SetVertexDiffuse(3, 0xFFFFFFFF);
    mesh->SetVertexDiffuse(-1, 0xFFFFFFFF);
    // Vertices run from 0 to 2, so 3 is the first position past the end. The read gives 0 and not
    // the value just passed to the setter.
    EXPECT_EQ(mesh->GetVertexDiffuse(3), 0u);
    engine->ReleaseObject(mesh);
  }
}

TEST_F(ObjectGLTest, AFailedCreateLeavesNoVertexMemory) {
  C3DObjectGL* mesh = NewMesh(OBJECT_VERTEX_SCREEN, 0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Create(1, 3, 3), K_OK);
  // Without an engine the mesh part fails after taking the new count: the old three vertices
  // must not stay under it.
  C3DEngine* saved = world.m_p3DEngine;
  world.Set3DEngine(nullptr);
  EXPECT_NE(mesh->Create(1, 600, 600), K_OK);
  // The engine goes back before the checks, so the mesh is released with it in place.
  world.Set3DEngine(saved);
  DWORD stride = 0, count = 0, layout = 0;
  EXPECT_EQ(mesh->LockedVertexMemory(&stride, &count, &layout), nullptr);
  EXPECT_EQ(count, 0u);
  // Vertex 500 lies below the 600 that were asked for but far past the old three. A bounds test
  // that still used the failed count over the old array would write outside it here.
  mesh->SetVertex(500, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0);
  EXPECT_EQ(mesh->GetVertexDiffuse(500), 0u);
  engine->ReleaseObject(mesh);
}

TEST_F(ObjectGLTest, SpecularIsKeptARGBAndTheTwoSetKindTakesOnePairIntoBothSets) {
  C3DObjectGL* mesh = NewMesh(OBJECT_VERTEX_LIT2, 0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Create(1, 1, 3), K_OK);
  // The arguments after the colour are the texture pair, the normal and the specular colour. This
  // kind has two texture sets, and both are expected to receive the pair (0.5, 0.25).
  mesh->SetVertex(0, 1, 2, 3, 0xFF0000FF, 0.5f, 0.25f, 0, 1, 0, 0x00AA0000);
  const BYTE* bytes = mesh->m_pVertices;
  DWORD specular;
  // Specular follows the four diffuse bytes at offset 24. Unlike diffuse it is not reordered, so
  // copying it out as a DWORD gives the value that was set.
  memcpy(&specular, bytes + 28, 4);
  EXPECT_EQ(specular, 0x00AA0000u);
  EXPECT_EQ(mesh->GetVertexSpecular(0), 0x00AA0000u);
  Vec2 uv, uv2;
  mesh->GetVertexUV(&uv, 0);
  mesh->GetVertexUV2(&uv2, 0);
  EXPECT_FLOAT_EQ(uv2.x, 0.5f);
  EXPECT_FLOAT_EQ(uv2.y, 0.25f);
  EXPECT_FLOAT_EQ(uv.y, uv2.y);
  float stored[2];
  // The second set starts at byte 40, after the first at 32. Its v is flipped in memory too: 1 -
  // 0.25 = 0.75.
  memcpy(stored, bytes + 40, 8);
  EXPECT_FLOAT_EQ(stored[1], 0.75f);
  engine->ReleaseObject(mesh);
}

// Strips and fans of n triangles need n + 2 indices, triangle lists 3n, line lists 2n, line strips
// n + 1 and points n. A count of zero or less and an unknown type such as 6 both give 0. Three
// times 0x7FFFFFFF does not fit in an int, so the result stops at 0x7FFFFFFF instead of wrapping.
TEST_F(ObjectGLTest, IndexCountFollowsFromThePrimitiveCount) {
  struct {
    int type, n, count;
  } cases[] = {
      {ePrimitiveTriangleStrip, 4, 6},
      {ePrimitiveTriangleList, 4, 12},
      {ePrimitiveTriangleFan, 4, 6},
      {ePrimitiveLineList, 4, 8},
      {ePrimitiveLineStrip, 4, 5},
      {ePrimitivePointList, 4, 4},
      {ePrimitiveTriangleList, 0, 0},
      {ePrimitiveTriangleStrip, -3, 0},
      {6, 4, 0},
      {ePrimitiveTriangleList, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(C3DObjectIndexGL::IndexCountOf(c.type, c.n), c.count) << c.type << " " << c.n;
}

TEST_F(ObjectGLTest, IndexObjectsKeepTheirWidthAndRefuseOutOfRangePositions) {
  for (int type : {1, 2}) {
    C3DObjectIndexGL* index = static_cast<C3DObjectIndexGL*>(engine->CreateObjectIndex(0, type));
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(index->CreateGroups(2, 3), K_OK);
    BYTE size = 0;
    EXPECT_NE(index->GetIndexData(&size), nullptr);
    EXPECT_EQ(size, type == 1 ? 2 : 4);
    // Type 1 holds 16-bit indices and keeps only the low half, so 0x12345 becomes 0x2345. Type 2
    // holds 32 bits and keeps it whole.
    index->SetIndex(0, 0x12345);
    index->SetIndex(3, 7);
    index->SetIndex(-1, 7);
    EXPECT_EQ(index->GetIndex(0), type == 1 ? 0x2345u : 0x12345u);
    // There are three indices, so position 3 is refused on writing and reads as 0xFFFFFFFF, which
    // tells it apart from a stored index 0.
    EXPECT_EQ(index->GetIndex(3), 0xFFFFFFFFu);
    EXPECT_EQ(index->GetList(0), 0u);
    // List 0 means that there is no list. An entry past the two groups gives the same answer as
    // one that was never compiled.
    EXPECT_EQ(index->GetList(5), 0u);
    engine->ReleaseObjectIndex(index);
  }
  // An unknown width type makes no object.
  EXPECT_EQ(NewObjectIndexGL(si, 3), nullptr);
}

// --- draws ---

TEST_F(ObjectGLTest, StaticMeshDrawsFromDisplayListsWithColoursScaledInAllFourChannels) {
  NEED_CONTEXT();
  // Red, green and blue differ, so a swapped channel shows as well as a wrongly scaled one.
  C3DObjectGL* mesh = NewQuad(kScreen, kApply | kDepthOff, 8, 8, 56, 56, 0xFF804020);
  ASSERT_NE(mesh, nullptr);
  C3DObjectIndexGL* index = static_cast<C3DObjectIndexGL*>(mesh->m_pObjectIndex);
  ASSERT_NE(index->GetList(0), 0u);
  EXPECT_TRUE(glIsList(index->GetList(0)));
  // Vertex colours change in memory only: the list keeps what was compiled.
  mesh->SetVertexDiffuse(0, 0xFF00FF00);
  mesh->Render();
  const DWORD p = Pixel(32, 32);
  // One step of tolerance allows for rounding when the colour is converted to float and back.
  EXPECT_NEAR((int)(p >> 16), 0x80, 1);
  EXPECT_NEAR((int)((p >> 8) & 0xFF), 0x40, 1);
  EXPECT_NEAR((int)(p & 0xFF), 0x20, 1);
  EXPECT_EQ(Pixel(2, 2), 0u);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ObjectGLTest, DynamicMeshGetsNoListsAndDrawsInItsObjectColour) {
  NEED_CONTEXT();
  // The render flag carries the dynamic bit into the creation flags.
  C3DObjectGL* mesh = NewQuad(kScreen, kApply | OBJECT_DYNAMIC, 8, 8, 56, 56, 0xFFFF0000);
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->m_dwCreateFlags & OBJECT_DYNAMIC);
  C3DObjectIndexGL* index = static_cast<C3DObjectIndexGL*>(mesh->m_pObjectIndex);
  EXPECT_EQ(index->GetList(0), 0u);
  EXPECT_EQ(index->GetListBase(), 0u);
  // The vertices are red and the object colour is blue. A blue pixel therefore shows that the
  // array path takes the object colour and not the vertex colours.
  mesh->SetColor(0xFF0000FF);
  mesh->Render();
  EXPECT_EQ(Pixel(32, 32), 0x0000FFu);
}

TEST_F(ObjectGLTest, DynamicMeshWith32BitIndicesDrawsThroughTheArrays) {
  NEED_CONTEXT();
  C3DObjectGL* mesh = NewQuad(OBJECT_VERTEX_SCREEN | OBJECT_INDEX32, kApply | OBJECT_DYNAMIC, 8, 8, 56, 56, 0xFFFFFFFF);
  ASSERT_NE(mesh, nullptr);
  BYTE size = 0;
  mesh->GetIndexStride(&size);
  // The stride confirms that the creation flag really gave four-byte indices, so the draw below
  // exercises that width.
  EXPECT_EQ(size, 4);
  mesh->SetColor(0xFF00FF00);
  mesh->Render();
  EXPECT_EQ(Pixel(20, 40), 0x00FF00u);
  EXPECT_EQ(Pixel(60, 60), 0u);
}

TEST_F(ObjectGLTest, ReleasingADynamicMeshLeavesAnotherMeshsListsIntact) {
  NEED_CONTEXT();
  // The static mesh gets the first names GL hands out; the dynamic one has two groups and
  // no lists, so a release that deleted from its empty first entry would take name 1.
  C3DObjectGL* still = NewQuad(kScreen, kApply, 8, 8, 56, 56, 0xFFFFFFFF);
  ASSERT_NE(still, nullptr);
  const DWORD list = static_cast<C3DObjectIndexGL*>(still->m_pObjectIndex)->GetList(0);
  ASSERT_EQ(list, 1u);
  C3DObjectGL* dynamic = NewMesh(kScreen, kApply | OBJECT_DYNAMIC);
  ASSERT_NE(dynamic, nullptr);
  // Three groups are made and no record is filled, so only the bookkeeping of list names is at
  // stake. Deleting three names from 0 on would cover 0, 1 and 2, and with them the list of the
  // other mesh.
  ASSERT_EQ(dynamic->Create(3, 4, 6), K_OK);
  dynamic->Lock();
  dynamic->Unlock(true);
  EXPECT_EQ(engine->ReleaseObject(dynamic), K_OK);
  EXPECT_TRUE(glIsList(list));
  still->Render();
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFu);
}

TEST_F(ObjectGLTest, RecompilingAndReleasingDeleteExactlyTheNamesTheMeshGenerated) {
  NEED_CONTEXT();
  C3DObjectGL* other = NewQuad(kScreen, kApply, 8, 8, 20, 20, 0xFFFFFFFF);
  ASSERT_NE(other, nullptr);
  const DWORD otherList = static_cast<C3DObjectIndexGL*>(other->m_pObjectIndex)->GetList(0);
  // Two records that both name group 1: table entry 0 stays empty.
  C3DObjectGL* mesh = NewMesh(kScreen, kApply);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Create(2, 4, 6), K_OK);
  mesh->Lock();
  mesh->SetSequentialIndices();
  // The last argument is the group id. Both records name 1, so compilation fills table entry 1
  // only, although the range holds a name for each of the two groups.
  mesh->SetGroup(0, 0, 4, 0, 3, 1, ePrimitiveTriangleList, eCullNone, 1);
  mesh->SetGroup(1, 0, 4, 0, 3, 1, ePrimitiveTriangleList, eCullNone, 1);
  mesh->Unlock(true);
  auto* index = static_cast<C3DObjectIndexGL*>(mesh->m_pObjectIndex);
  EXPECT_EQ(index->GetList(0), 0u);
  const DWORD firstBase = index->GetListBase();
  ASSERT_NE(firstBase, 0u);
  // Names are handed out by table entry: entry 1 gets the base plus one even though entry 0 stays
  // unused.
  EXPECT_EQ(index->GetList(1), firstBase + 1);
  mesh->Lock();
  mesh->Unlock(true);
  // The first range went back to GL before the second was taken.
  const DWORD secondBase = index->GetListBase();
  // GL may or may not reuse the freed names, so each old name must be a list exactly when it lies
  // in the new range. That holds for the unused name of entry 0 as well, because glGenLists
  // creates an empty list for every name it returns.
  for (DWORD name = firstBase; name < firstBase + 2; ++name)
    EXPECT_EQ(glIsList(name) == GL_TRUE, name >= secondBase && name < secondBase + 2) << name;
  EXPECT_TRUE(glIsList(secondBase + 1));
  engine->ReleaseObject(mesh);
  // The release has to delete the whole range, including the name that no group used, and leave
  // the other mesh's list alone.
  EXPECT_FALSE(glIsList(secondBase));
  EXPECT_FALSE(glIsList(secondBase + 1));
  EXPECT_TRUE(glIsList(otherList));
}

TEST_F(ObjectGLTest, FanOfNTrianglesDrawsNPlusTwoIndicesFromArraysAndAllOfThemFromItsList) {
  NEED_CONTEXT();
  // Five fan indices around the top-left corner; the record counts two triangles, so the
  // arrays stop before the third (the bottom-left one) while the list draws every index.
  for (bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic);
    glClear(GL_COLOR_BUFFER_BIT);
    C3DObjectGL* mesh = NewMesh(kScreen, kApply | (dynamic ? OBJECT_DYNAMIC : 0));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Create(1, 5, 5), K_OK);
    mesh->Lock();
    const float xy[5][2] = {{4, 4}, {60, 4}, {60, 30}, {30, 60}, {4, 60}};
    for (int i = 0; i < 5; ++i) mesh->SetVertex(i, xy[i][0], xy[i][1], 0, 0xFFFFFFFF, 0, 0, 0, 0, 1, 0);
    mesh->SetSequentialIndices();
    // Five indices but a primitive count of 2: the arrays draw 2 + 2 = 4 indices, giving triangles
    // 0-1-2 and 0-2-3. The list draws all five and so adds 0-3-4.
    mesh->SetGroup(0, 0, 5, 0, 5, 2, ePrimitiveTriangleFan, eCullNone, -1);
    mesh->Unlock(true);
    mesh->Render();
    EXPECT_EQ(Pixel(40, 20), 0xFFFFFFu);                 // first triangle
    // At y = 50 the edge from (4, 4) to (30, 60) is near x = 25, so x = 12 lies left of it, inside
    // triangle 0-3-4 only.
    EXPECT_EQ(Pixel(12, 50), dynamic ? 0u : 0xFFFFFFu);  // third one
    engine->ReleaseObject(mesh);
  }
}

TEST_F(ObjectGLTest, CullValuesDropTheWindingTheyName) {
  NEED_CONTEXT();
  struct {
    int cull;
    bool drawn;
  } cases[] = {{eCullNone, true}, {eCullCCW, true}, {eCullCW, false}};
  // The quad turns clockwise on the screen, so dropping counter-clockwise faces keeps it and
  // dropping clockwise ones removes it. The group record says eCullNone, which leaves the decision
  // to the mesh's own mode.
  for (const auto& c : cases) {
    for (bool dynamic : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.cull << (dynamic ? " arrays" : " list"));
      // Without the clear, a quad left from the previous case would pass for one drawn now.
      glClear(GL_COLOR_BUFFER_BIT);
      C3DObjectGL* mesh = NewQuad(kScreen, kApply | (dynamic ? OBJECT_DYNAMIC : 0), 8, 8, 56, 56, 0xFFFFFFFF, false);
      ASSERT_NE(mesh, nullptr);
      mesh->SetCullMode(c.cull);
      mesh->Lock();
      mesh->Unlock(true);
      mesh->Render();
      EXPECT_EQ(Pixel(32, 32), c.drawn ? 0xFFFFFFu : 0u);
      engine->ReleaseObject(mesh);
    }
  }
}

TEST_F(ObjectGLTest, AlphaFlagBlendsHalfTransparentQuads) {
  NEED_CONTEXT();
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The two quads share a colour but not an area, so each covers only the blue background.
  C3DObjectGL* blended = NewQuad(kScreen, kApply | OBJECT_RENDER_ALPHA_BLEND, 8, 8, 30, 56, 0x80FF0000);
  C3DObjectGL* opaque = NewQuad(kScreen, kApply, 34, 8, 56, 56, 0x80FF0000);
  ASSERT_NE(blended, nullptr);
  ASSERT_NE(opaque, nullptr);
  blended->Render();
  opaque->Render();
  const DWORD mixed = Pixel(20, 32);
  // Alpha 0x80 is 128 / 255, so red comes to about 128 and the blue that shows through to 255 -
  // 128 = 127. The quad without the flag ignores its alpha and replaces the blue entirely.
  EXPECT_NEAR((int)(mixed >> 16), 0x80, 2);
  EXPECT_NEAR((int)(mixed & 0xFF), 0x7F, 2);
  EXPECT_EQ(Pixel(44, 32), 0xFF0000u);
}

TEST_F(ObjectGLTest, SceneLightsFollowTheirEnableBytes) {
  NEED_CONTEXT();
  // Lit by the scene lights (0x01) with lighting on (0x02).
  struct {
    BYTE light1, light2;
    bool on0, on1;
  } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}};
  // GL keeps its enables from one case to the next. Going from {1, 0} to {0, 1}, the mesh must
  // therefore turn the first light off as well as the second one on.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.light1 << (int)c.light2);
    si->m_light[0].bEnable = c.light1;
    si->m_light[1].bEnable = c.light2;
    C3DObjectGL* mesh = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_LIGHTING);
    ASSERT_NE(mesh, nullptr);
    // Only state is applied, so the mesh needs neither Create nor geometry.
    mesh->ApplyRenderState();
    EXPECT_EQ(glIsEnabled(GL_LIGHT0) == GL_TRUE, c.on0);
    EXPECT_EQ(glIsEnabled(GL_LIGHT1) == GL_TRUE, c.on1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    engine->ReleaseObject(mesh);
  }
  // Without 0x01 no light comes on.
  si->m_light[0].bEnable = 1;
  // The last case left both lights enabled in GL, so this mesh has to switch the first one off
  // although its enable byte is 1.
  C3DObjectGL* unlit = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_LIGHTING);
  unlit->ApplyRenderState();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  engine->ReleaseObject(unlit);
}

TEST_F(ObjectGLTest, LitMeshStaysUnlitWhileLightOneIsOff) {
  NEED_CONTEXT();
  // A bright light on the quad's face: only the light can make it brighter than the dark
  // ambient term, so with the enable byte 0 the quad stays dark.
  const GLfloat white[4] = {1, 1, 1, 1}, position[4] = {0, 0, 1, 0}, dark[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  // GL transforms the position by the modelview matrix at the time of this call, which in the new
  // context is still the identity.
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, dark);
  // The lit pass comes first, so the second also shows that the light is turned off again.
  for (BYTE enable : {1, 0}) {
    SCOPED_TRACE((int)enable);
    si->m_light[0].bEnable = enable;
    glClear(GL_COLOR_BUFFER_BIT);
    const DWORD lit = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_LIGHTING | OBJECT_RENDER_MATERIAL;
    C3DObjectGL* mesh =
        NewQuad(OBJECT_VERTEX_LIT | OBJECT_INDEX16 | OBJECT_DYNAMIC, kApply | lit, 8, 8, 56, 56, 0xFFFFFFFF);
    ASSERT_NE(mesh, nullptr);
    mesh->Render();
    const DWORD p = Pixel(32, 32);
    if (enable)
      EXPECT_GT((int)(p >> 16), 0xC0);
    else
      EXPECT_LT((int)(p >> 16), 0x10);
    engine->ReleaseObject(mesh);
  }
}

TEST_F(ObjectGLTest, WithoutMultitextureTheListsUseThePlainTexCoord) {
  NEED_CONTEXT();
  // As on a GL without the extension: the renderer found none and GLEW loaded nothing.
  DeviceInfosGL infos = {};
  // This points to a local variable, so it has to be cleared before the test body ends.
  si->m_p3DDeviceInfos = &infos;
  auto* savedMulti = glMultiTexCoord2fARB;
  auto* savedActive = glActiveTextureARB;
  // With the pointers null, a call to either entry point would crash, so finishing the draw shows
  // that neither was used.
  glMultiTexCoord2fARB = nullptr;
  glActiveTextureARB = nullptr;
  C3DObjectGL* mesh = NewQuad(kScreen, kApply | OBJECT_RENDER_TEXTURES, 8, 8, 56, 56, 0xFF00FF00);
  if (mesh) mesh->Render();
  // GLEW keeps these pointers for the whole process. They go back before ASSERT_NE, which could
  // leave the body early.
  glMultiTexCoord2fARB = savedMulti;
  glActiveTextureARB = savedActive;
  si->m_p3DDeviceInfos = nullptr;
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(Pixel(32, 32), 0x00FF00u);
}

TEST_F(ObjectGLTest, IndicesOutsideTheVerticesAreNeverDrawnFromTheArrays) {
  NEED_CONTEXT();
  // The array path would read past the vertices; the group is skipped instead, and a record
  // asking for more indices than exist draws only those that do.
  C3DObjectGL* mesh = NewQuad(kScreen, kApply | OBJECT_DYNAMIC, 8, 8, 56, 56, 0xFFFFFFFF);
  ASSERT_NE(mesh, nullptr);
  mesh->SetColor(0xFFFFFFFF);
  mesh->Lock();
  // The indices are 16 bits wide, so 100000 is stored as 100000 - 65536 = 34464, still far beyond
  // the four vertices.
  mesh->SetIndex(5, 100000);
  mesh->Unlock(true);
  mesh->Render();
  EXPECT_EQ(Pixel(32, 32), 0u);
  mesh->Lock();
  mesh->SetIndex(5, 3);
  // A million triangles would need three million indices. Six exist, so the two real triangles are
  // drawn.
  mesh->SetGroup(0, 0, 4, 0, 6, 1000000, ePrimitiveTriangleList, eCullNone, -1);
  mesh->Unlock(true);
  mesh->Render();
  EXPECT_EQ(Pixel(32, 32), 0xFFFFFFu);
  mesh->SetGroup(0, 0, 4, 7, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
  // The first vertex 4 lies past vertices 0 to 3. The record is changed without a lock, and a
  // dynamic mesh reads it at the next Render because it has no list holding the old one.
  mesh->SetGroup(0, 4, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
  glClear(GL_COLOR_BUFFER_BIT);
  mesh->Render();
  EXPECT_EQ(Pixel(32, 32), 0u);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ObjectGLTest, TwoSetMeshSendsItsSecondSetToUnitOneInsideItsList) {
  NEED_CONTEXT();
  ASSERT_NE(glMultiTexCoord2fARB, nullptr);
  DeviceInfosGL infos = {};
  // Tells the mesh that a second texture unit is present, so that its list carries both sets.
  infos.m_bMultitexture = 1;
  si->m_p3DDeviceInfos = &infos;
  C3DObjectGL* mesh = NewMesh(OBJECT_VERTEX_LIT2 | OBJECT_INDEX16, kApply | OBJECT_RENDER_TEXTURES);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Create(1, 3, 3), K_OK);
  mesh->Lock();
  for (int i = 0; i < 3; ++i) mesh->SetVertex(i, 10.0f * i, 10, 0, 0xFFFFFFFF, 0.1f, 0.2f, 0, 0, 1, 0);
  const Vec2 second = {0.75f, 0.25f};
  // SetVertex gave both sets the pair (0.1, 0.2). Changing only the second set of the last vertex
  // makes the two units differ.
  mesh->SetVertexUV2(2, &second);
  mesh->SetSequentialIndices();
  mesh->SetGroup(0, 0, 3, 0, 3, 1, ePrimitiveTriangleList, eCullNone, -1);
  mesh->Unlock(true);
  mesh->Render();
  // The current coordinates are those of the list's last vertex, v stored as 1 - v.
  GLfloat unit0[4], unit1[4];
  // The query answers for the active unit, so unit one is selected first. Unit zero, the default,
  // is active again afterwards.
  glActiveTextureARB(GL_TEXTURE1_ARB);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, unit1);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, unit0);
  si->m_p3DDeviceInfos = nullptr;
  EXPECT_FLOAT_EQ(unit1[0], 0.75f);
  // The second set gives 1 - 0.25 = 0.75 and the first 1 - 0.2 = 0.8. The three vertices lie on
  // one line and cover no pixels, which does not matter because only the current coordinates are
  // read.
  EXPECT_FLOAT_EQ(unit1[1], 0.75f);
  EXPECT_FLOAT_EQ(unit0[0], 0.1f);
  EXPECT_FLOAT_EQ(unit0[1], 0.8f);
}

TEST_F(ObjectGLTest, GroupsAreDrawnThroughTheRecordTheirIdNames) {
  NEED_CONTEXT();
  // Two groups, left and right half; position 0 names record 1 and position 1 record 0.
  for (bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic);
    C3DObjectGL* mesh = NewMesh(kScreen, kApply | (dynamic ? OBJECT_DYNAMIC : 0));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Create(2, 8, 12), K_OK);
    mesh->Lock();
    const float xs[2][2] = {{4, 28}, {36, 60}};
    for (int g = 0; g < 2; ++g) {
      const float xy[4][2] = {{xs[g][0], 8}, {xs[g][1], 8}, {xs[g][0], 56}, {xs[g][1], 56}};
      for (int i = 0; i < 4; ++i)
        mesh->SetVertex(4 * g + i, xy[i][0], xy[i][1], 0, g ? 0xFF0000FF : 0xFFFF0000, 0, 0, 0, 0, 1, 0);
      const DWORD order[6] = {0, 1, 2, 2, 1, 3};
      // Both groups use indices 0 to 3. They count from the group's first vertex, so index 3 of
      // the second group means vertex 4 + 3 = 7.
      for (int k = 0; k < 6; ++k) mesh->SetIndex(6 * g + k, order[k]);
    }
    // The ids are crossed on purpose: if they were ignored, each position would draw its own half
    // and the checks below would fail.
    mesh->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, 1);
    mesh->SetGroup(1, 4, 4, 6, 6, 2, ePrimitiveTriangleList, eCullNone, 0);
    mesh->Unlock(true);
    mesh->SetColor(0xFFFFFFFF);
    // Arrays draw both halves in the white object colour, while lists keep the red and blue
    // compiled from the vertices.
    const DWORD left = dynamic ? 0xFFFFFF : 0xFF0000, right = dynamic ? 0xFFFFFF : 0x0000FF;
    // Position 0 draws record 1: the right half only.
    glClear(GL_COLOR_BUFFER_BIT);
    mesh->RenderGroup(0);
    EXPECT_EQ(Pixel(16, 32), 0u);
    EXPECT_EQ(Pixel(48, 32), right);
    // The same through PrepareGroup, DrawPrimitives and FinishRender.
    glClear(GL_COLOR_BUFFER_BIT);
    mesh->PrepareGroup(1);
    // Position 1 names record 0, so the left half appears. The draw has to stand between
    // PrepareGroup, which sets the state up, and FinishRender, which ends it.
    mesh->DrawPrimitives(1, 0, 0, 0, 0);
    mesh->FinishRender();
    EXPECT_EQ(Pixel(16, 32), left);
    EXPECT_EQ(Pixel(48, 32), 0u);
    // No state of its own: the depth test FinishRender left on stays on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Draws both groups under whatever state is current. With the depth test on, depths left from
    // earlier draws could reject these pixels, so the depth buffer was cleared too.
    mesh->RenderGeometry();
    EXPECT_EQ(Pixel(16, 32), left);
    EXPECT_EQ(Pixel(48, 32), right);
    // Every transform pushed was popped.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    // The modelview stack starts at depth 1, so a push without its pop would show as 2 or more.
    EXPECT_EQ(depth, 1);
    engine->ReleaseObject(mesh);
  }
}

TEST_F(ObjectGLTest, DepthStateFollowsTheFlagsAndTheDepthWriteSwitch) {
  NEED_CONTEXT();
  // Flag 0x8000 asks for the depth test and 0x10000 for depth writing, which the switch can veto.
  // Writing without testing still enables the test, with GL_ALWAYS, because GL writes no depth
  // while the test is disabled. When neither remains, the test is off, the function is GL_NEVER
  // and the mask stays open.
  struct {
    DWORD flags;
    BYTE depthWrite;
    bool test;
    GLint func;
    bool mask;
  } cases[] = {
      {0x8000 | 0x10000, 1, true, GL_LESS, true}, {0x8000 | 0x10000, 0, true, GL_LESS, false},
      {0x8000, 1, true, GL_LESS, false},          {0x10000, 1, true, GL_ALWAYS, true},
      {0x10000, 0, false, GL_NEVER, true},        {0, 1, false, GL_NEVER, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << (int)c.depthWrite);
    si->m_depthWriteSwitch.byCurrent = c.depthWrite;
    C3DObjectGL* mesh = NewMesh(OBJECT_VERTEX_LIT, c.flags);
    ASSERT_NE(mesh, nullptr);
    // State carries over between cases, so each apply has to set the test, the function and the
    // mask anew.
    mesh->ApplyRenderState();
    GLint func = 0;
    GLboolean mask = GL_FALSE;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.test);
    EXPECT_EQ(func, c.func);
    EXPECT_EQ(mask == GL_TRUE, c.mask);
    engine->ReleaseObject(mesh);
  }
}

TEST_F(ObjectGLTest, PointMeshesTurnPointSpritesOnWithTheirSize) {
  NEED_CONTEXT();
  si->m_fPointSpriteMinSize = 1.0f;
  si->m_fPointSpriteMaxSize = 9.0f;
  C3DObjectGL* points = NewMesh(OBJECT_VERTEX_POINT, 0);
  C3DObjectGL* quad = NewMesh(OBJECT_VERTEX_SCREEN, 0);
  ASSERT_TRUE(points && quad);
  points->SetPointSize(0.5f);
  points->ApplyRenderState();
  GLfloat size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_TRUE(glIsEnabled(GL_POINT_SPRITE_ARB));
  // The expected size is 0.5 * (9 - 1) = 4: a share of the span between the limits, without the
  // minimum added, which would give 5.
  EXPECT_FLOAT_EQ(size, 4.0f);
  // The next mesh of another kind has to turn point sprites off again, or it would inherit them
  // from the points.
  quad->ApplyRenderState();
  EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_ARB));
}

}  // namespace
