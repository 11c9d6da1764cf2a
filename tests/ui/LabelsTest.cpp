// The speakers' name plates: their table and how a plate slides in from its side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Labels.h"
#include "LabelsFileWriter.h"
#include "PackerWriter.h"
#include "RecordingObjects.h"
#include "UiFixture.h"
#include "WideText.h"

namespace {

// The failure code expected when a definition cannot be read.
const HRESULT kFail = (HRESULT)0x80000001;

// The labels object is built with a null shared pointer, because the shared data comes from the
// base SetUp. The pointer has to be set before Create.
class LabelsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    labels.m_pSharedInfos = si;
    ASSERT_EQ(labels.Create(), 0);
    // The label matrix: a uniform scale.
    data.m_matBackgroundScale = Matrix{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
  }
  void TearDown() override {
    // Released before the base TearDown, while the fixture's shared data and renderer are still
    // there.
    labels.Release();
    UiFixture::TearDown();
  }
  // The writer makes a whole file; the raw header is cut off because ReadDefinitionBytes is handed
  // the body alone.
  static std::string Body(const LabelsFileSpec& want) { return LabelsFile(want).substr(RawHeaderSize()); }
  // The groups are crossed on purpose to the table order: label 0 draws group 1 and label 1 draws
  // group 0. Code that took the label index for the group would draw the wrong plate.
  static LabelsFileSpec TwoLabels() {
    LabelsFileSpec want;
    want.definition.subObjects.resize(1);
    LabelSpec left;
    left.group = 1;
    left.width = 200;
    left.anchorX = 150;
    left.anchorY = 600;
    left.anchorZ = 0.5f;
    left.side = LABEL_SIDE_LEFT;
    LabelSpec right;
    right.group = 0;
    right.width = 120;
    right.side = LABEL_SIDE_RIGHT;
    want.labels = {left, right};
    return want;
  }
  // The plates' model: two groups.
  void LoadPlates() { ASSERT_EQ(labels.m_p3DObject->Create(2, 8, 12), 0); }
  // The cast is unchecked. It holds because the fixture's renderer hands out recording objects.
  RecordingObject* Display() { return static_cast<RecordingObject*>(labels.m_p3DObject); }

  CLabels labels{nullptr, 0};
};

// The label table is read after the ordinary screen definition, whose single sub-object must still
// be counted.
TEST_F(LabelsTest, TheTableFollowsTheDefinition) {
  ASSERT_EQ(ReadDefinitionBytes(&labels, Body(TwoLabels())), 0);
  EXPECT_EQ(labels.m_nType, (DWORD)eTypeLabels);
  EXPECT_EQ(labels.m_nSubObjects, 1u);
  ASSERT_EQ(labels.m_nLabelRecords, 2u);
  const LabelRecord& l = labels.m_pLabelRecords[0];
  EXPECT_EQ(l.m_nGroup, 1u);
  EXPECT_EQ(l.m_wWidth, 200);
  EXPECT_EQ(l.m_vAnchor.x, 150.0f);
  EXPECT_EQ(l.m_vAnchor.y, 600.0f);
  EXPECT_EQ(l.m_vAnchor.z, 0.5f);
  EXPECT_EQ(l.m_nSide, LABEL_SIDE_LEFT);
  EXPECT_EQ(labels.m_pLabelRecords[1].m_wWidth, 120);
  EXPECT_EQ(labels.m_pLabelRecords[1].m_nSide, LABEL_SIDE_RIGHT);
}

TEST_F(LabelsTest, NoLabelsNoTable) {
  LabelsFileSpec want;
  ASSERT_EQ(ReadDefinitionBytes(&labels, Body(want)), 0);
  EXPECT_EQ(labels.m_pLabelRecords, nullptr);
  EXPECT_EQ(labels.m_nLabelRecords, 0u);
  // The model is loaded here, so the missing record alone keeps label 0 from drawing.
  LoadPlates();
  renderer->drawCalls.clear();
  labels.ShowLabel(0, 1.0f);
  EXPECT_TRUE(renderer->drawCalls.empty());
}

TEST_F(LabelsTest, ShortOrOverlongTablesFail) {
  const std::string body = Body(TwoLabels());
  LabelsFileSpec huge = TwoLabels();
  // Only the stored count is changed; the body still holds two records. The count has to be
  // checked against the bytes that are left before it is used for a size or a loop.
  huge.count = 0xFFFFFFFFll;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no count", body.substr(0, ScreenLinksOffset(1) + 2 + 2)},
      {"inside the second record", body.substr(0, body.size() - 5)},
      {"a count past the end", Body(huge)},
  };
  for (const auto& c : cases) {
    // A fresh object for each case, so a table left by one failed read cannot influence the next.
    CLabels other(si, 0);
    EXPECT_EQ(ReadDefinitionBytes(&other, c.bytes), kFail) << c.what;
  }
}

TEST_F(LabelsTest, PlatesSlideInFromTheirSide) {
  ASSERT_EQ(ReadDefinitionBytes(&labels, Body(TwoLabels())), 0);
  LoadPlates();
  Display()->tag = "plates";
  // The shift is the width times (1 - factor), negative from the left and positive from the right.
  // Label 0 at 0.5 gives -200 * 0.5 = -100, label 1 gives 120 * 0.5 = 60, and factor 1 gives 0.
  // The width is not multiplied by the matrix's scale of 2, and the anchor of 150, 600 has no part
  // in the translation.
  const struct {
    int index;
    float factor;
    float x;
    std::string drawn;
  } cases[] = {
      {0, 0.5f, -100, "RenderGroup plates 1"},  // from the left: half a width short of its place
      {0, 1.0f, 0, "RenderGroup plates 1"},
      {0, 0.0f, -200, "RenderGroup plates 1"},
      {1, 0.5f, 60, "RenderGroup plates 0"},  // from the right
      {1, 0.0f, 120, "RenderGroup plates 0"},
  };
  for (const auto& c : cases) {
    renderer->drawCalls.clear();
    labels.ShowLabel(c.index, c.factor);
    EXPECT_EQ(renderer->drawCalls, std::vector<std::string>{c.drawn}) << c.index << " " << c.factor;
    const Matrix& m = Display()->lastRenderMatrix;
    EXPECT_EQ(m.m[12], c.x) << c.index << " " << c.factor;
    EXPECT_EQ(m.m[13], 0.0f);
    EXPECT_EQ(m.m[0], 2.0f);  // the label matrix's scale stays
  }
  // The label matrix of the game data is copied, never changed.
  EXPECT_EQ(data.m_matBackgroundScale.m[12], 0.0f);
  // ShowLabel leaves the model on its own local matrix, so the model holds no pointer into the
  // game data.
  EXPECT_EQ(labels.m_p3DObject->m_pMatrix, &labels.m_p3DObject->m_matLocal);
}

TEST_F(LabelsTest, OtherSidesDoNotSlide) {
  LabelsFileSpec want = TwoLabels();
  // Side 2 is neither left nor right. Treated as left, the plate would be drawn at 33 - 200 * 0.75
  // = -117; it stays at 33 instead.
  want.labels[0].side = 2;
  ASSERT_EQ(ReadDefinitionBytes(&labels, Body(want)), 0);
  LoadPlates();
  data.m_matBackgroundScale.m[12] = 33;
  labels.ShowLabel(0, 0.25f);
  EXPECT_EQ(Display()->lastRenderMatrix.m[12], 33.0f);
}

TEST_F(LabelsTest, IndexesAndGroupsOutOfRangeDrawNothing) {
  LabelsFileSpec want = TwoLabels();
  want.labels[1].group = 2;  // the model has groups 0 and 1
  ASSERT_EQ(ReadDefinitionBytes(&labels, Body(want)), 0);
  renderer->drawCalls.clear();
  // The label index is valid here, but the model has no groups yet, so the group check has to
  // refuse the draw.
  labels.ShowLabel(0, 1.0f);  // the model is not loaded yet
  LoadPlates();
  // The first three indexes miss the table of two records. Index 1 is in the table, but its group
  // 2 is past the model's last group, so both checks are needed.
  for (int index : {-1, 2, 100, 1}) labels.ShowLabel(index, 1.0f);
  EXPECT_TRUE(renderer->drawCalls.empty());
}

TEST_F(LabelsTest, LoadsAndUnloadsItsModel) {
  // The packer entry's name begins with this folder, so the folder has to be set before
  // LoadObjects builds the path.
  StrCopyW(data.m_szRawFolder, MAX_PATH, u"_raw.full.Win32/");
  OpenPacker(PackerWriter().Add("_raw.full.Win32/_labels_0.obj.3dx", QuadModelBytes()));
  ASSERT_EQ(labels.LoadObjects(), 0);
  EXPECT_EQ(labels.m_bObjectsLoaded, 1);
  EXPECT_EQ(labels.m_p3DObject->m_nGroupCount, 1u);
  ASSERT_EQ(labels.UnloadObjects(), 0);
  EXPECT_EQ(labels.m_bObjectsLoaded, 0);
  // Unloading empties the model but keeps the object itself, which is why its group count can
  // still be read and why it can be loaded again without another Create.
  EXPECT_EQ(labels.m_p3DObject->m_nGroupCount, 0u);
  // Loaded again, as a language change does.
  ASSERT_EQ(labels.LoadObjects(), 0);
  EXPECT_EQ(labels.m_p3DObject->m_nGroupCount, 1u);
}

}  // namespace
