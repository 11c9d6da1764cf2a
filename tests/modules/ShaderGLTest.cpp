// The OpenGL fragment program: builds from memory, a packer entry and a file, refuses text that
// does not compile and a GL without shader objects, and draws once bound.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Packer.h"
#include "ResultCodes.h"
#include "ShaderPrepareRecorder.h"
#include "TempDir.h"
#include "TextureGLContext.h"
#include "WideStrings.h"
#include "render_gl/3DShaderGL.h"
#include "render_gl/3DTextureGL.h"

namespace {

// Fills every pixel with the first texture's colour times a fixed green; the other two samplers
// add nothing a texel can reach but keep their locations.
const char kTintShader[] =
    "uniform sampler2D Texture0;\n"
    "uniform sampler2D Texture1;\n"
    "uniform sampler2D Texture2;\n"
    "void main() {\n"
    "  vec4 a = texture2D(Texture0, vec2(0.5, 0.5));\n"
    "  float b = texture2D(Texture1, vec2(0.5, 0.5)).r;\n"
    "  float c = texture2D(Texture2, vec2(0.5, 0.5)).r;\n"
    "  gl_FragColor = a * vec4(0.0, 1.0, 0.0, 1.0) + vec4(step(3.0, b + c));\n"
    "}\n";

// The unclosed parameter list and the undeclared name each keep this from compiling.
const char kBrokenShader[] = "void main( { gl_FragColor = undeclared; }\n";

// Adds ownership of the shaders to the GL context fixture; the shared infos they are built on
// belong to the base.
class ShaderGLTest : public GLContextTest {
 protected:
  // The returned pointer is borrowed. Each shader has its own heap block, so it stays valid when a
  // later Make grows the vector.
  C3DShaderGL* Make() {
    m_shaders.emplace_back(new C3DShaderGL(m_pSharedInfos.get()));
    return m_shaders.back().get();
  }

  void TearDown() override {
    // The shaders go before the base tears down, while the context and the shared infos they were
    // built with still exist.
    m_shaders.clear();
    GLContextTest::TearDown();
  }

  static GLint Uniform(GLhandleARB program, const char* name) {
    // A name without a location makes the query fail and leaves value untouched, so -1 comes back
    // and cannot be taken for one of the expected units 0, 1 and 2.
    GLint value = -1;
    glGetUniformivARB(program, glGetUniformLocationARB(program, name), &value);
    return value;
  }

  std::vector<std::unique_ptr<C3DShaderGL>> m_shaders;
};

TEST_F(ShaderGLTest, SourceFromMemoryBuildsAndBindsTheSamplers) {
  // Without the extension there is nothing to build, so the test is skipped rather than failed.
  if (!C3DShaderGL::HasShaderObjects()) GTEST_SKIP() << "no shader objects in this GL";
  C3DShaderGL* shader = Make();
  ASSERT_EQ(shader->MakeShaderFromAddress((const BYTE*)kTintShader, sizeof kTintShader - 1,
                                          u"shaders/tint.glsl"),
            K_OK);
  ASSERT_NE(shader->m_hShader, 0u);
  ASSERT_NE(shader->m_hProgram, 0u);
  ASSERT_NE(shader->m_pszName, nullptr);
  // The folder part of the given path is dropped from the kept name.
  EXPECT_EQ(std::u16string(shader->m_pszName), u"tint.glsl");

  shader->Bind(nullptr, nullptr, nullptr);
  // Asks GL which program is current, so Bind is judged by its effect on the context and not by
  // the shader's own fields.
  EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), shader->m_hProgram);
  // Each sampler must read the texture unit of its own number; a sampler left at its default of 0
  // would show up in the next two checks.
  EXPECT_EQ(Uniform(shader->m_hProgram, "Texture0"), 0);
  EXPECT_EQ(Uniform(shader->m_hProgram, "Texture1"), 1);
  EXPECT_EQ(Uniform(shader->m_hProgram, "Texture2"), 2);
  shader->Unbind();
  EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ShaderGLTest, BoundProgramDrawsWithItsTextures) {
  if (!C3DShaderGL::HasShaderObjects()) GTEST_SKIP() << "no shader objects in this GL";
  // A white texture on unit 0: the program turns it green.
  const BYTE white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                 255, 255, 255, 255, 255, 255, 255, 255};
  C3DTextureGL texture(m_pSharedInfos.get());
  texture.m_dwTextureFlags2 = 0x52;
  ASSERT_EQ(texture.MakeTextureFromRaw(2, 2, 32, white, nullptr), K_OK);
  C3DShaderGL* shader = Make();
  ASSERT_EQ(
      shader->MakeShaderFromAddress((const BYTE*)kTintShader, sizeof kTintShader - 1, nullptr),
      K_OK);

  // Blue is a colour the program cannot output from a white texture, so pixels the quad misses
  // stay recognisable.
  ClearTo(0.0f, 0.0f, 1.0f);
  // Identity matrices let the vertices below be given directly in clip space, where x from -1 to 0
  // is the left half of the frame.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  // The same white texture serves all three samplers. The two red values sum to 2, below the
  // step's threshold of 3, so nothing is added, and white times (0, 1, 0, 1) gives pure green.
  shader->Bind(&texture, &texture, &texture);
  GLint active = -1;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);  // unit 0 is applied last
  glBegin(GL_QUADS);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(0.0f, -1.0f);
  glVertex2f(0.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  shader->Unbind();
  const std::vector<unsigned char> frame = ReadBack();
  // Four bytes per pixel: these are the pixels four columns in from the left edge and from the
  // right edge on the middle row, one inside the quad and one outside it.
  const unsigned char* left = &frame[((size_t)(kHeight / 2) * kWidth + 4) * 4];
  const unsigned char* right = &frame[((size_t)(kHeight / 2) * kWidth + kWidth - 4) * 4];
  EXPECT_EQ(left[0], 0);
  EXPECT_EQ(left[1], 255);
  EXPECT_EQ(left[2], 0);
  EXPECT_EQ(right[0], 0);
  EXPECT_EQ(right[1], 0);
  EXPECT_EQ(right[2], 255);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ShaderGLTest, SourceThatDoesNotCompileFailsAndKeepsNoProgram) {
  if (!C3DShaderGL::HasShaderObjects()) GTEST_SKIP() << "no shader objects in this GL";
  C3DShaderGL* shader = Make();
  ASSERT_EQ(
      shader->MakeShaderFromAddress((const BYTE*)kTintShader, sizeof kTintShader - 1, nullptr),
      K_OK);
  // Kept to ask GL about the old program after the shader has forgotten it.
  const GLhandleARB previous = shader->m_hProgram;
  // A failed load replaces the earlier program rather than drawing with it.
  EXPECT_EQ(shader->MakeShaderFromAddress((const BYTE*)kBrokenShader, sizeof kBrokenShader - 1,
                                          u"broken.glsl"),
            K_FAIL);
  EXPECT_EQ(shader->m_hShader, 0u);
  EXPECT_EQ(shader->m_hProgram, 0u);
  EXPECT_FALSE(glIsProgram(previous));
  // With no program held, Bind must leave no program current.
  shader->Bind(nullptr, nullptr, nullptr);
  EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
  shader->Unbind();

  EXPECT_EQ(shader->MakeShaderFromAddress(nullptr, 10, nullptr), K_FAIL);
  EXPECT_EQ(shader->MakeShaderFromAddress((const BYTE*)"", 0, nullptr), K_FAIL);
  // Takes a pending error out of GL's error state without judging it, since the refused source
  // above may have raised one.
  glGetError();
}

TEST_F(ShaderGLTest, ReleaseDeletesProgramAndShader) {
  if (!C3DShaderGL::HasShaderObjects()) GTEST_SKIP() << "no shader objects in this GL";
  C3DShaderGL* shader = Make();
  ASSERT_EQ(
      shader->MakeShaderFromAddress((const BYTE*)kTintShader, sizeof kTintShader - 1, u"tint.glsl"),
      K_OK);
  // Copied before Release sets both fields to zero.
  const GLhandleARB program = shader->m_hProgram, object = shader->m_hShader;
  // Shows that both names are live beforehand, so the same questions answered with false after
  // Release prove a deletion.
  EXPECT_TRUE(glIsProgram(program));
  EXPECT_TRUE(glIsShader(object));
  EXPECT_EQ(shader->Release(), K_OK);
  EXPECT_EQ(shader->m_hProgram, 0u);
  EXPECT_EQ(shader->m_hShader, 0u);
  EXPECT_EQ(shader->m_pszName, nullptr);
  EXPECT_FALSE(glIsProgram(program));
  EXPECT_FALSE(glIsShader(object));
}

TEST_F(ShaderGLTest, SourceFromFileAndFromPackerEntry) {
  if (!C3DShaderGL::HasShaderObjects()) GTEST_SKIP() << "no shader objects in this GL";
  TempDir dir;
  dir.Write("tint.glsl", kTintShader);
  // One shader goes through all the loads of this test, so each also has to replace what the load
  // before it left.
  C3DShaderGL* shader = Make();
  const std::u16string path = WideFromBytes(dir.File("tint.glsl"));
  EXPECT_EQ(shader->LoadShaderFromFile(path.c_str()), K_OK);
  EXPECT_NE(shader->m_hProgram, 0u);
  ASSERT_NE(shader->m_pszName, nullptr);
  EXPECT_EQ(std::u16string(shader->m_pszName), u"tint.glsl");

  // A packer entry: the shader text sits between other bytes and is read from the record's
  // position for its size.
  const std::string packed = std::string("HEADER") + kTintShader + "TRAILING BYTES";
  dir.Write("data.pak", packed);
  PackerRecord record = {};
  record.pFile = fopen(dir.File("data.pak").c_str(), "rb");
  ASSERT_NE(record.pFile, nullptr);
  record.dwEntrySize = sizeof kTintShader - 1;
  const char16_t entry[] = u"tint.glsl";
  // The count includes the closing zero, so the record's name ends properly.
  std::copy(entry, entry + sizeof entry / sizeof entry[0], record.szEntryName);
  // Six bytes is the length of "HEADER", which puts the file position on the first byte of the
  // shader text.
  ASSERT_EQ(fseek(record.pFile, 6, SEEK_SET), 0);
  EXPECT_EQ(shader->LoadShaderFromPacker(&record), K_OK);
  EXPECT_NE(shader->m_hProgram, 0u);

  // An entry that claims more than the packer holds is refused before anything is read.
  ASSERT_EQ(fseek(record.pFile, 6, SEEK_SET), 0);
  record.dwEntrySize = 0xFFFFFFF0u;
  EXPECT_EQ(shader->LoadShaderFromPacker(&record), K_FAIL);
  // The program built by the load before is gone as well, not kept as a fallback.
  EXPECT_EQ(shader->m_hProgram, 0u);
  fclose(record.pFile);

  // The file has just been closed; clearing the pointer makes this a record without a file.
  record.pFile = nullptr;
  EXPECT_EQ(shader->LoadShaderFromPacker(&record), K_FAIL);
}

TEST_F(ShaderGLTest, PrepareForwardsOnlyWithAProgram) {
  RecordingTarget target;
  C3DShaderGL* shader = Make();
  // Runs before the skip, since a shader without a program can be tested on a GL that lacks shader
  // objects too.
  shader->Prepare(&target, 7);
  EXPECT_TRUE(target.calls.empty());
  if (!C3DShaderGL::HasShaderObjects()) GTEST_SKIP() << "no shader objects in this GL";
  ASSERT_EQ(
      shader->MakeShaderFromAddress((const BYTE*)kTintShader, sizeof kTintShader - 1, nullptr),
      K_OK);
  shader->Prepare(&target, 7);
  // A null target is ignored even with a program held, so the count below stays at one.
  shader->Prepare(nullptr, 8);
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0], (std::vector<DWORD>{0, 1, 0, 7}));
}

TEST_F(ShaderGLTest, MissingFileGivesItsCode) {
  TempDir dir;
  C3DShaderGL* shader = Make();
  // Cleared so that the code found later must come from this load.
  m_pSharedInfos->m_iLastError = 0;
  const std::u16string path = WideFromBytes(dir.File("absent.glsl"));
  EXPECT_EQ(shader->LoadShaderFromFile(path.c_str()), K_CANNOT_OPEN_FILE);
  EXPECT_EQ(m_pSharedInfos->m_iLastError, K_CANNOT_OPEN_FILE);
  EXPECT_EQ(shader->m_hProgram, 0u);
}

TEST_F(ShaderGLTest, NoShaderObjectsInTheGLFailsWithoutCallingThem) {
  // Stand in for a GL without the extension: GLEW leaves the entry point null.
  const PFNGLCREATESHADEROBJECTARBPROC saved = __glewCreateShaderObjectARB;
  // This is a process-wide GLEW pointer, so it has to be put back or later tests would find no
  // shader objects.
  __glewCreateShaderObjectARB = nullptr;
  C3DShaderGL* shader = Make();
  m_pSharedInfos->m_iLastError = 0;
  // The result is kept in a variable so the pointer can be restored before anything is checked.
  const HRESULT hr =
      shader->MakeShaderFromAddress((const BYTE*)kTintShader, sizeof kTintShader - 1, nullptr);
  __glewCreateShaderObjectARB = saved;
  EXPECT_EQ(hr, K_NO_WINDOW);
  EXPECT_EQ(m_pSharedInfos->m_iLastError, K_NO_WINDOW);
  EXPECT_EQ(shader->m_hShader, 0u);
  EXPECT_EQ(shader->m_hProgram, 0u);

  const GLboolean savedFlag = __GLEW_ARB_shader_objects;
  // The second way to lack the extension: the entry point is there, but GLEW's flag says it is not
  // supported.
  __GLEW_ARB_shader_objects = GL_FALSE;
  EXPECT_FALSE(C3DShaderGL::HasShaderObjects());
  EXPECT_EQ(
      shader->MakeShaderFromAddress((const BYTE*)kTintShader, sizeof kTintShader - 1, nullptr),
      K_NO_WINDOW);
  // Neither call has a program to work with here, and both must simply return.
  shader->Bind(nullptr, nullptr, nullptr);
  shader->Unbind();
  __GLEW_ARB_shader_objects = savedFlag;
}

}  // namespace
