// Picking one sub-object: a ray through the point against the pick shape's triangles.
#include <gtest/gtest.h>

#include <string>

#include "Screen.h"
#include "ScreenDefinitionWriter.h"
#include "UiFixture.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

Matrix Transform(float scale, float tx, float ty) {
  Matrix m = {{scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1}};
  return m;
}

class HitTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    screen.m_pSharedInfos = si;
    ASSERT_EQ(screen.Create(), 0);
    ReadSubObjects(1);
    BuildPickShape();
    data.m_matSceneCamera = Transform(1, 0, 0);
    data.m_matScreenFixed = Transform(1, 0, 0);
  }
  void TearDown() override {
    screen.Release();
    UiFixture::TearDown();
  }

  // Sub-objects with a parallax factor of 20 on x.
  void ReadSubObjects(size_t n) {
    ScreenDefinitionSpec d;
    d.subObjects.resize(n);
    for (SubObjectSpec& sub : d.subObjects) sub.parallaxX = 20.0f;
    ASSERT_EQ(ReadDefinitionBytes(&screen, DefinitionBody(d)), 0);
  }

  // One group of two triangles that leave the middle of their bounding box (0..100 square)
  // empty: (0,0) (100,0) (0,100) and (100,100) (100,60) (60,100).
  void BuildPickShape() {
    C3DObject* pick = screen.m_p3DObjectCollision;
    ASSERT_EQ(pick->Create(1, 6, 6), 0);
    pick->Lock();
    const float xyuv[6][4] = {{0, 0, 0, 0},     {100, 0, 1, 0},    {0, 100, 0, 1},
                              {100, 100, 1, 1}, {100, 60, 1, 0.6f}, {60, 100, 0.6f, 1}};
    for (int i = 0; i < 6; ++i) pick->SetVertex(i, xyuv[i][0], xyuv[i][1], 0, 0xFFFFFFFF, xyuv[i][2], xyuv[i][3], 0, 0, 0, 0);
    pick->SetSequentialIndices();
    pick->SetGroup(0, 0, 6, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
    pick->Unlock(true);
  }

  CScreen screen{nullptr, 0};
};

TEST_F(HitTest, InterpolatesTheTextureCoordinates) {
  float u = -1, v = -1;
  ASSERT_EQ(screen.HitTestSubObject(0, 25, 50, &u, &v), 0);
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.5f);
  ASSERT_EQ(screen.HitTestSubObject(0, 90, 95, &u, &v), 0);  // the second triangle
  EXPECT_FLOAT_EQ(u, 0.9f);
  EXPECT_FLOAT_EQ(v, 0.95f);
  // One output alone is not written.
  u = -1;
  EXPECT_EQ(screen.HitTestSubObject(0, 25, 50, &u, nullptr), 0);
  EXPECT_EQ(u, -1.0f);
}

TEST_F(HitTest, InsideTheBoundingBoxButOutsideTheTrianglesMisses) {
  EXPECT_EQ(screen.HitTestSubObject(0, 70, 70, nullptr, nullptr), kFail);
  EXPECT_EQ(screen.HitTestSubObject(0, 150, 20, nullptr, nullptr), kFail);
}

TEST_F(HitTest, IndexesOutOfRangeFail) {
  // The definition names more sub-objects than the pick model has groups.
  ReadSubObjects(3);
  EXPECT_EQ(screen.HitTestSubObject(0, 25, 50, nullptr, nullptr), 0);
  for (int index : {-1, 1, 2, 3, 1000}) EXPECT_EQ(screen.HitTestSubObject(index, 25, 50, nullptr, nullptr), kFail) << index;
}

TEST_F(HitTest, MatrixAndParallaxOfEachKind) {
  // The sub-object's parallax factor is 20 on x; the pointer parallax is 0.5: an offset of 10.
  data.m_vParallax = {0.5f, 0.25f, 0.0f};
  data.m_matSceneCamera = Transform(2, 10, 10);
  data.m_matScreenFixed = Transform(1, 0, 300);
  const struct {
    const char* what;
    DWORD type, flags;
    float x, y;
    bool hit;
  } cases[] = {
      // Through the camera the offset is scaled with it (20), but not moved by it.
      {"camera: hit", eTypeScreen, 0, 35, 20, true},
      {"camera: an unscaled offset would hit here", eTypeScreen, 0, 25, 20, false},
      {"camera: the picture moved and scaled", eTypeScreen, 0, 200, 200, true},
      {"screen-fixed: hit", eTypeScreen, SUBOBJECT_SCREEN_FIXED, 15, 310, true},
      {"screen-fixed: the offset unscaled", eTypeScreen, SUBOBJECT_SCREEN_FIXED, 5, 310, false},
      {"screen-fixed: not through the camera", eTypeScreen, SUBOBJECT_SCREEN_FIXED, 35, 20, false},
      {"tooltip: the pick mesh's own matrix", eTypeTooltipAction, SUBOBJECT_SCREEN_FIXED, 515, 10, true},
      {"tooltip: not the screen matrix", eTypeTooltipAction, SUBOBJECT_SCREEN_FIXED, 15, 310, false},
      {"tooltip: not the camera", eTypeTooltip, 0, 35, 20, false},
  };
  Matrix pickMatrix = Transform(1, 500, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    screen.m_nType = c.type;
    screen.m_pSubObjects[0].m_nFlags = c.flags;
    screen.m_p3DObjectCollision->SetMatrixPointer(&pickMatrix);
    EXPECT_EQ(screen.HitTestSubObject(0, c.x, c.y, nullptr, nullptr) == 0, c.hit);
  }
  screen.m_p3DObjectCollision->UseOwnMatrix();
}

}  // namespace
