// Layered menus: the layer file, the skip rules, each layer's matrix as the recording back
// end sees it, and the transitions in their tick counts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "LayeredMenuFileWriter.h"
#include "RecordingObjects.h"
#include "ScreenLayeredMenu.h"
#include "UiFixture.h"
#include "WideText.h"

namespace {

// Drives CScreenLayeredMenu from file to drawing. LayeredMenuTest creates a menu for each test,
// feeds it definition bytes through Read and a packed model through LoadModel, and gets back the
// drawn groups from a recording mesh. Drawing needs both: the layers come from the definition, the
// groups they name from the model. The render calls take their progress from m_fTime, which the
// Advance calls move on and ResetTransition clears.
const HRESULT kFail = (HRESULT)0x80000001;

// The two layers differ in every field that is set, and each sets one of the two flags. A layer
// takes 20 bytes in the file; the two offsets and the menu value follow the layers as 12 more.
LayeredMenuFileSpec TwoLayers() {
  LayeredMenuFileSpec m;
  SubObjectSpec sub;
  sub.key = 3;
  m.definition.subObjects = {sub};
  MenuLayerSpec back;
  back.group = 2;
  back.flagA = 1;
  back.reserved[0] = 7;
  back.reserved[1] = 9;
  back.scale = 0.25f;
  back.factorX = 10.0f;
  back.factorY = -20.0f;
  MenuLayerSpec front;
  front.group = 0;
  front.flagB = 1;
  front.scale = 0.5f;
  front.factorX = 30.0f;
  front.factorY = 40.0f;
  m.layers = {back, front};
  m.offsetX = 12.5f;
  m.offsetY = -7.0f;
  m.value = 0xDEADBEEFu;
  return m;
}

// A model of n groups, a quad each.
std::string ModelOfGroups(int n) {
  ModelFile m;
  m.flags = MODEL_POSITIONS | MODEL_UV;
  for (int i = 0; i < n; ++i) {
    ModelGroup g;
    // The record holds the group's number, then start and length of its vertices, start and length
    // of its indices, and its triangle count. For group 2 that is 2, 8, 4, 12, 6, 2.
    g.record[0] = i;
    g.record[1] = 4 * i;
    g.record[2] = 4;
    g.record[3] = 6 * i;
    g.record[4] = 6;
    g.record[5] = 2;
    m.groups.push_back(g);
    // The indices run from 0 to 3 in every group, so they count from the group's own first vertex
    // and not from the start of the model.
    for (uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u}) m.indices.push_back(k);
  }
  m.vertices.resize(4 * (size_t)n);
  return Write3dxBytes(m);
}

class LayeredMenuTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The folder has to match the entry names the tests pack, such as _raw/_menu_0.obj.3dx, or
    // LoadObjects finds no model.
    StrCopyW(data.m_szRawFolder, MAX_PATH, u"_raw/");
    si->m_dFrameFactor = 1.0;
    menu.reset(new CScreenLayeredMenu(si, 0));
    ASSERT_EQ(menu->Create(), 0);
  }
  // The menu goes before the fixture it was built on. Tests that load nothing, or release the menu
  // themselves, come through here too, so UnloadObjects and Release must bear being called with
  // nothing left to free.
  void TearDown() override {
    menu->UnloadObjects();
    menu->Release();
    menu.reset();
    UiFixture::TearDown();
  }
  // Opens the packer first, since LoadObjects looks for the model there. A failed ASSERT in a
  // helper leaves just the helper, and the test itself runs on.
  void LoadModel(int groups) {
    OpenPacker(PackerWriter().Add("_raw/_menu_0.obj.3dx", ModelOfGroups(groups)));
    ASSERT_EQ(menu->LoadObjects(), 0);
  }
  void Read(const LayeredMenuFileSpec& want) { ASSERT_EQ(ReadDefinitionBytes(menu.get(), LayeredMenuBody(want)), 0); }
  // The cast holds because the fixture's renderer hands out recording objects.
  RecordingObject* Mesh() { return static_cast<RecordingObject*>(menu->m_p3DObject); }
  // Returns the groups in drawing order and empties the record, so the next call reports just what
  // was drawn since.
  std::vector<int> Drawn() {
    std::vector<int> groups;
    for (const auto& r : Mesh()->groupRenders) groups.push_back(r.group);
    Mesh()->groupRenders.clear();
    return groups;
  }

  std::unique_ptr<CScreenLayeredMenu> menu;
};

TEST_F(LayeredMenuTest, TwoLayersTheirOffsetsAndTheMenuValue) {
  EXPECT_EQ(menu->m_nType, (DWORD)eTypeScreenLayeredMenu);
  Read(TwoLayers());
  EXPECT_EQ(menu->m_nSubObjects, 1u);
  ASSERT_EQ(menu->m_nLayers, 2u);
  const MenuLayer& back = menu->m_pLayers[0];
  EXPECT_EQ(back.m_nGroup, 2u);
  EXPECT_EQ(back.m_bFlagA, 1);
  EXPECT_EQ(back.m_bFlagB, 0);
  EXPECT_EQ(back.m_abReserved[0], 7);
  EXPECT_EQ(back.m_abReserved[1], 9);
  EXPECT_EQ(back.m_fScaleFactor, 0.25f);
  EXPECT_EQ(back.m_fFactorX, 10.0f);
  EXPECT_EQ(back.m_fFactorY, -20.0f);
  const MenuLayer& front = menu->m_pLayers[1];
  EXPECT_EQ(front.m_nGroup, 0u);
  EXPECT_EQ(front.m_bFlagB, 1);
  EXPECT_EQ(front.m_fScaleFactor, 0.5f);
  EXPECT_EQ(menu->m_fLayerOffsetX, 12.5f);
  EXPECT_EQ(menu->m_fLayerOffsetY, -7.0f);
  EXPECT_EQ(menu->m_nMenuValue, 0xDEADBEEFu);
  EXPECT_EQ(menu->Release(), 0);
  EXPECT_EQ(menu->m_pLayers, nullptr);
  EXPECT_EQ(menu->m_nLayers, 0u);
}

// A failure at any depth must leave no layers behind, even when they had been read whole and only
// the offsets or the menu value were cut.
TEST_F(LayeredMenuTest, ShortFilesAndCountsBeyondTheStreamFail) {
  const LayeredMenuFileSpec want = TwoLayers();
  const std::string body = LayeredMenuBody(want);
  const size_t offsets = LayeredMenuOffsetsStart(want);
  LayeredMenuFileSpec huge = want;
  huge.count = 0x0FFFFFFF;
  LayeredMenuFileSpec oneMore = want;
  // Three layers need 60 bytes, but after the count there are 52: two layers and the 12 bytes that
  // follow them. The trailing fields must not be taken for part of a layer.
  oneMore.count = 3;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"inside the layer count", body.substr(0, offsets - 40 - 2)},
      {"inside the second layer", body.substr(0, offsets - 7)},
      {"no offsets", body.substr(0, offsets)},
      {"inside offset x", body.substr(0, offsets + 2)},
      {"inside offset y", body.substr(0, offsets + 6)},
      {"inside the menu value", body.substr(0, offsets + 11)},
      {"a count far beyond the stream", LayeredMenuBody(huge)},
      {"one layer more than written", LayeredMenuBody(oneMore)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one menu, so each read also starts from what the failed read before it left.
    EXPECT_EQ(ReadDefinitionBytes(menu.get(), c.bytes), kFail);
    EXPECT_EQ(menu->m_pLayers, nullptr);
    EXPECT_EQ(menu->m_nLayers, 0u);
  }
}

TEST_F(LayeredMenuTest, ThroughTheWorldsRawOpeningAndBoundedByItsEntry) {
  const std::string file = LayeredMenuFile(TwoLayers());
  // The second entry is the first cut inside its offsets, with the whole file behind it.
  OpenPacker(PackerWriter()
                 .Add("_raw/_menu_0.raw", file)
                 .Add("_raw/_menu_1.raw", file.substr(0, file.size() - 6))
                 .Add("next.raw", file));
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    WCHAR name[64];
    FormatW(name, 64, u"_raw/_menu_%d.raw", index);
    CStream* stream = world.OpenRaw(name, 259, "Tarn", 0);
    ASSERT_NE(stream, nullptr);
    // This menu is never created, which shows that reading a definition needs no meshes.
    CScreenLayeredMenu m(si, (WORD)index);
    EXPECT_EQ(m.ReadDefinition(stream), index == 0 ? 0 : kFail);
    EXPECT_EQ(m.m_nLayers, index == 0 ? 2u : 0u);
    stream->Close();
    delete stream;
    m.Release();
  }
}

TEST_F(LayeredMenuTest, TheModelOfItsIndexFromThePacker) {
  // No packer is open yet, so the load fails and the loaded flag stays clear.
  EXPECT_EQ(menu->LoadObjects(), kFail);
  EXPECT_EQ(menu->m_bObjectsLoaded, 0);
  LoadModel(3);
  EXPECT_EQ(menu->m_bObjectsLoaded, 1);
  EXPECT_EQ(menu->m_p3DObject->m_nGroupCount, 3u);
  CScreenLayeredMenu outro(si, 1);
  ASSERT_EQ(outro.Create(), 0);
  // The packer holds a model for index 0 alone, and index 1 must not fall back to it.
  EXPECT_EQ(outro.LoadObjects(), kFail);
  outro.Release();
  menu->UnloadObjects();
  EXPECT_EQ(menu->m_bObjectsLoaded, 0);
}

TEST_F(LayeredMenuTest, SkipRules) {
  LoadModel(4);
  LayeredMenuFileSpec want;
  for (uint32_t g = 0; g < 4; ++g) {
    MenuLayerSpec layer;
    layer.group = g;
    // The low bit of the group becomes flag A and the next bit flag B, so groups 0 to 3 cover the
    // four combinations: A is set on 1 and 3, B on 2 and 3.
    layer.flagA = g & 1;
    layer.flagB = (g >> 1) & 1;
    want.layers.push_back(layer);
  }
  Read(want);
  struct Case {
    bool skipA, skipB;
    std::vector<int> drawn;
  };
  const Case cases[] = {
      {false, false, {0, 1, 2, 3}},
      {true, false, {0, 2}},
      {false, true, {0, 1}},
      {true, true, {0}},
  };
  for (const Case& c : cases) {
    menu->RenderAtCamera(c.skipA, c.skipB);
    EXPECT_EQ(Drawn(), c.drawn) << "skip A " << c.skipA << ", skip B " << c.skipB;
  }
  // The transitions always skip A.
  menu->RenderZoomIn();
  EXPECT_EQ(Drawn(), (std::vector<int>{0, 2}));
  menu->RenderZoomOut();
  EXPECT_EQ(Drawn(), (std::vector<int>{0, 2}));
  menu->RenderSlide();
  EXPECT_EQ(Drawn(), (std::vector<int>{0, 2}));
}

TEST_F(LayeredMenuTest, LayersPastTheMeshsGroupsAreNotDrawn) {
  LoadModel(2);
  LayeredMenuFileSpec want;
  // With two groups, 2 is the first number out of range. 0xFFFFFFFF would be -1 in a signed
  // comparison and slip through. The valid layers around them are still drawn, in layer order and
  // not in group order.
  for (uint32_t g : {1u, 2u, 0xFFFFFFFFu, 0u}) {
    MenuLayerSpec layer;
    layer.group = g;
    want.layers.push_back(layer);
  }
  Read(want);
  menu->RenderAtCamera(false, false);
  EXPECT_EQ(Drawn(), (std::vector<int>{1, 0}));
}

TEST_F(LayeredMenuTest, EachLayersMatrix) {
  LoadModel(2);
  LayeredMenuFileSpec want = TwoLayers();
  // Group 2 is beyond this two-group model and would not be drawn. Flag A has to go as well,
  // because the transitions skip layers that carry it.
  want.layers[0].group = 1;
  want.layers[0].flagA = 0;
  want.layers[1].flagB = 0;
  Read(want);
  // The camera doubles and moves by (100, 50).
  Matrix camera = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1}};
  data.m_matSceneCamera = camera;
  data.m_vParallax = {0.5f, -0.25f, 0.0f};
  menu->m_vSlide = {0.8f, -0.6f, 0.0f};
  // Zooming follows a quarter sine wave: at time 0.5 it has reached sin(45 degrees), about 0.7071.
  // Zooming out uses 2 minus that, about 1.2929.
  const float half = std::sin(0.5f * 1.5707963f);
  struct Case {
    const char* what;
    void (CScreenLayeredMenu::*render)();
    float time;
    Vec3 offset;  // the shared offset the layers follow by their factors
    float x;      // how far each layer's scale factor applies
  };
  const Case cases[] = {
      {"zoom in", &CScreenLayeredMenu::RenderZoomIn, 0.5f, {0, 0, 0}, half},
      {"zoom in at rest", &CScreenLayeredMenu::RenderZoomIn, 0.0f, {0, 0, 0}, 0.0f},
      {"zoom out", &CScreenLayeredMenu::RenderZoomOut, 0.5f, {0, 0, 0}, 2.0f - half},
      {"slide", &CScreenLayeredMenu::RenderSlide, 0.5f, {0.4f, -0.3f, 0}, 1.0f},
      {"at the camera", nullptr, 0.0f, {0.5f, -0.25f, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu->m_fTime = c.time;
    // RenderAtCamera takes arguments and does not fit the table's pointer type, so a null pointer
    // stands for it.
    if (c.render)
      (menu.get()->*c.render)();
    else
      menu->RenderAtCamera(false, false);
    const auto renders = Mesh()->groupRenders;
    Mesh()->groupRenders.clear();
    ASSERT_EQ(renders.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const MenuLayerSpec& layer = want.layers[i];
      EXPECT_EQ(renders[i].group, (int)layer.group);
      // A point of the layer grows about the layer's origin, moves, then goes through the camera.
      const Vec3 v = {10, 20, 0};
      // For the front layer in the slide, k is 1.5, tx is 12.5 + 0.4 x 30 = 24.5 and ty is -0.3 x
      // 40 - 7 = -19. The point (10, 20) goes to (39.5, 11) and through the camera to (179, 72).
      const float k = 1 + c.x * layer.scale;
      const float tx = want.offsetX + c.offset.x * layer.factorX, ty = c.offset.y * layer.factorY + want.offsetY;
      Vec3 got;
      math.Vec3TransformCoord(&got, &v, &renders[i].matrix);
      EXPECT_NEAR(got.x, (v.x * k + tx) * 2 + 100, 1e-3f) << "layer " << i;
      EXPECT_NEAR(got.y, (v.y * k + ty) * 2 + 50, 1e-3f) << "layer " << i;
    }
  }
}

TEST_F(LayeredMenuTest, TransitionsCompleteInTheirTicks) {
  struct Case {
    double frameFactor;
    int zoomTicks, slideTicks;
  };
  // The counts fit a step of 0.01 x factor for the zoom and 0.5 x factor for the slide, ending
  // once the time reaches 1. At 0.3 the slide moves by 0.15: six ticks give 0.9, and the seventh
  // passes 1.
  const Case cases[] = {{1.0, 100, 2}, {0.5, 200, 4}, {2.0, 50, 1}, {0.3, 334, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameFactor);
    si->m_dFrameFactor = c.frameFactor;
    for (bool zoom : {true, false}) {
      // Leftovers of an earlier transition, which the reset has to clear for the tick counts to
      // hold.
      menu->m_fTime = 0.7f;
      menu->m_nTimeAux = 5;
      menu->ResetTransition();
      EXPECT_EQ(menu->m_fTime, 0.0f);
      EXPECT_EQ(menu->m_nTimeAux, 0u);
      int ticks = 0, done = 0;
      // The limit turns a transition that never completes into a failed count instead of a hang.
      while (!done && ticks < 1000) {
        done = zoom ? menu->AdvanceZoom() : menu->AdvanceSlide();
        ++ticks;
      }
      EXPECT_EQ(ticks, zoom ? c.zoomTicks : c.slideTicks) << (zoom ? "zoom" : "slide");
      // Completing also puts the time back to 0, so the next transition starts from the beginning
      // without a reset.
      EXPECT_EQ(menu->m_fTime, 0.0f);
    }
  }
}

}  // namespace
