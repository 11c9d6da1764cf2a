// The shader base: the name each load keeps, replacing and freeing it, and the reserved slot.
#include <string>

#include <gtest/gtest.h>

#include "Packer.h"
#include "RecordingRenderer.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "World.h"
#include "render/3DShader.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

enum Load { kAddress, kPacker, kFile };

// Sends one name through the chosen entry point, so that a table row can show how each treats it.
// The final kFail is left only for a value outside the enum.
HRESULT RunLoad(C3DShader& shader, Load load, const char16_t* name) {
  switch (load) {
    case kAddress: {
      static const BYTE source[] = "ps.1.1";
      // sizeof counts the closing zero as well, so the size given for the six characters is 7.
      return shader.MakeShaderFromAddress(source, sizeof source, name);
    }
    case kPacker: {
      PackerRecord record = {};
      StrCopyW(record.szEntryName, MAX_PATH, name);
      return shader.LoadShaderFromPacker(&record);
    }
    case kFile:
      return shader.LoadShaderFromFile(name);
  }
  return kFail;
}

class ShaderTest : public testing::Test {
 protected:
  void SetUp() override { si = world.m_pSharedInfos; }

  // A null name gets its own text, because building a u16string from a null pointer is undefined
  // and an empty name is a different, valid outcome.
  std::u16string Name(const C3DShader& shader) const {
    return shader.m_pszName ? std::u16string(shader.m_pszName) : u"<null>";
  }

  CWorld world;
  SharedInfos* si = nullptr;
};

// For files, a cut of -1 keeps what follows the last separator, and a cut of 0 or more drops that
// many units from the front. Data_full_Win32/ is 16 units long, so 16 leaves shaders/glow.fx; the
// whole path is 31, so 31 leaves an empty name and 500, past the end, does too. The packer keeps
// its path whole.
TEST_F(ShaderTest, EachLoadKeepsItsKindOfName) {
  struct Case {
    Load load;
    const char16_t* name;
    int nameCut;
    const char16_t* expected;
  } cases[] = {
      {kAddress, u"water.psh", -1, u"water.psh"},
      {kAddress, u"shaders\\water.psh", -1, u"water.psh"},
      {kAddress, u"Data/shaders/water.psh", 16, u"water.psh"},  // the cut is for files only
      {kAddress, u"shaders/", -1, u""},
      {kPacker, u"shaders/glow.fx", -1, u"shaders/glow.fx"},
      {kPacker, u"glow.fx", 3, u"glow.fx"},
      {kFile, u"Data_full_Win32/shaders/glow.fx", -1, u"glow.fx"},
      {kFile, u"Data_full_Win32/shaders/glow.fx", 16, u"shaders/glow.fx"},
      {kFile, u"Data_full_Win32/shaders/glow.fx", 0, u"Data_full_Win32/shaders/glow.fx"},
      {kFile, u"Data_full_Win32/shaders/glow.fx", 31, u""},
      {kFile, u"Data_full_Win32/shaders/glow.fx", 500, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.name) + " cut " + std::to_string(c.nameCut) + " load " + std::to_string(c.load));
    si->m_iNameCut = c.nameCut;
    C3DShader shader(si);
    EXPECT_EQ(shader.Create(), 0);
    EXPECT_EQ(RunLoad(shader, c.load, c.name), 0);
    EXPECT_EQ(Name(shader), c.expected);
  }
}

TEST_F(ShaderTest, NamesAreOwnedCopiesThatLoadsReplace) {
  si->m_iNameCut = -1;
  C3DShader shader(si);
  char16_t path[] = u"Data/a.fx";
  ASSERT_EQ(shader.LoadShaderFromFile(path), 0);
  // Index 5 is the letter after Data/, so a shader that kept the caller's pointer would now show
  // b.fx.
  path[5] = u'b';
  EXPECT_EQ(Name(shader), u"a.fx");

  ASSERT_EQ(shader.MakeShaderFromAddress(nullptr, 0, u"c.psh"), 0);
  EXPECT_EQ(Name(shader), u"c.psh");
  // Loads without a name change nothing.
  EXPECT_EQ(shader.MakeShaderFromAddress(nullptr, 0, nullptr), 0);
  EXPECT_EQ(shader.LoadShaderFromPacker(nullptr), 0);
  EXPECT_EQ(shader.LoadShaderFromFile(nullptr), 0);
  EXPECT_EQ(Name(shader), u"c.psh");

  // Release leaves the name null, so the second call has nothing to free and still succeeds, and a
  // later load can set a name again.
  EXPECT_EQ(shader.Release(), 0);
  EXPECT_EQ(shader.m_pszName, nullptr);
  EXPECT_EQ(shader.Release(), 0);
  ASSERT_EQ(shader.LoadShaderFromFile(u"d.fx"), 0);  // the destructor frees this one
}

TEST_F(ShaderTest, AnUnterminatedPackerNameStopsAtTheField) {
  PackerRecord record = {};
  for (WCHAR& unit : record.szEntryName) unit = u'x';
  C3DShader shader(si);
  ASSERT_EQ(shader.LoadShaderFromPacker(&record), 0);
  // The field has no terminator, so the copy must stop by its size and add its own: the kept
  // string needs room for MAX_PATH + 1 units.
  EXPECT_EQ(Name(shader), std::u16string(MAX_PATH, u'x'));
}

// A shader of the base slots, made and released through a renderer as the game does: using
// it draws and binds nothing, names nothing, and it goes back with its one reference.
TEST_F(ShaderTest, ABaseShaderThroughTheRendererChangesNothingItsCallersSee) {
  // The renderer is local while world belongs to the fixture and outlives it, so the pointer given
  // to world is taken back at the end, after the shader has been released and the renderer
  // unloaded.
  RecordingRenderer renderer(si);
  world.Set3DEngine(&renderer);
  C3DShader* shader = renderer.CreateShader(0, 0);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(renderer.liveShaders, 1);
  shader->Prepare(nullptr, 1);
  shader->Bind(nullptr, nullptr, nullptr);
  shader->Unbind();
  EXPECT_TRUE(renderer.drawCalls.empty());
  EXPECT_TRUE(renderer.deviceCalls.empty());
  EXPECT_EQ(shader->m_pszName, nullptr);
  EXPECT_EQ(shader->Reserved10(), kFail);
  EXPECT_EQ(renderer.ReleaseShader(shader), 0);
  EXPECT_EQ(renderer.liveShaders, 0);
  renderer.Unload();
  world.Set3DEngine(nullptr);
}

}  // namespace
