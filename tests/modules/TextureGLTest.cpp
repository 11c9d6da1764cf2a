// The OpenGL texture: uploads by depth, sampler and environment state, screen copies and
// texel reads, all read back from the GL itself.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ResultCodes.h"
#include "TextureGLContext.h"
#include "render_gl/3DTextureGL.h"

namespace {

// Fixture for the tests below. Each texture it makes shares the base fixture's one SharedInfos, so
// a test steers textures through both their own flag words and that record.
class TextureGLTest : public GLContextTest {
 protected:
  // Sets only the two flag words; no GL name exists until MakeTextureFromRaw succeeds. Callers
  // must pass the final flags here, because the upload already acts on them. The fixture keeps
  // ownership, and since the vector holds pointers, a returned texture stays valid when later
  // calls make the vector grow.
  C3DTextureGL* Make(DWORD flags, DWORD flags2) {
    m_textures.emplace_back(new C3DTextureGL(m_pSharedInfos.get()));
    C3DTextureGL* texture = m_textures.back().get();
    texture->m_dwTextureFlags = flags;
    texture->m_dwTextureFlags2 = flags2;
    return texture;
  }

  // The textures must go first: their destructors run while the context is still current and the
  // shared record they were built with still exists. The base then deletes the context.
  void TearDown() override {
    m_textures.clear();
    GLContextTest::TearDown();
  }

  // Leaves the queried texture bound on the active unit, so a test that checks bindings must read
  // them before calling this or rebind afterwards. A result of -1 means GL rejected the query and
  // wrote nothing.
  static GLint LevelParameter(GLuint name, GLint level, GLenum which) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, which, &value);
    return value;
  }

  // Like LevelParameter, this changes the binding and returns -1 when GL refuses the query.
  static GLint Parameter(GLuint name, GLenum which) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
    return value;
  }

  // Environment state belongs to the active texture unit, not to a texture, so the answer depends
  // on which unit is selected at the call.
  static GLint Env(GLenum which) {
    GLint value = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, which, &value);
    return value;
  }

  std::vector<std::unique_ptr<C3DTextureGL>> m_textures;
};

// A 2 x 2 image whose every byte differs, for any depth.
std::vector<BYTE> DistinctImage(int bytesPerPixel) {
  std::vector<BYTE> pixels((size_t)4 * bytesPerPixel);
  // At 4 bytes per pixel the 16 values run 0x11, 0x22 up to 0xFF, and the last, 0x110, is cut to
  // 0x10, which is still unique. A swapped channel or row therefore always shows.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (BYTE)(0x11 * (i + 1));
  return pixels;
}

struct DepthCase {
  const char* label;
  BYTE bits;
  DWORD flags2;
  HRESULT expected;
  GLenum readFormat;         // what glGetTexImage gives back unchanged
  GLint internalFormats[2];  // either answer names the same storage
};

// At 8 bits the depth alone does not settle the format: with bit 0x40 in the second flag word the
// image is stored as alpha, without it as luminance. Depths 16, 24 and 32 select two, three and
// four channels, and 12 is refused.
TEST_F(TextureGLTest, MakeTextureFromRawUploadsEachDepthUnchanged) {
  const DepthCase cases[] = {
      {"8-bit mask", 8, 0x40, K_OK, GL_ALPHA, {GL_ALPHA8, GL_ALPHA8}},
      {"8-bit grey", 8, 0x00, K_OK, GL_LUMINANCE, {1, GL_LUMINANCE}},
      {"16-bit grey-alpha", 16, 0x52, K_OK, GL_LUMINANCE_ALPHA, {2, GL_LUMINANCE_ALPHA}},
      {"24-bit", 24, 0x52, K_OK, GL_RGB, {3, GL_RGB}},
      {"32-bit", 32, 0x52, K_OK, GL_RGBA, {4, GL_RGBA}},
      {"12-bit", 12, 0x52, K_FAIL, GL_NONE, {0, 0}},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.label);
    C3DTextureGL* texture = Make(1, c.flags2);
    // For the refused 12-bit row 12 / 8 gives 1, so it still gets a valid 4-byte image and the
    // refusal can only come from the depth. The fallback to 1 would matter for depths below 8.
    const int bytesPerPixel = c.bits / 8 ? c.bits / 8 : 1;
    const std::vector<BYTE> image = DistinctImage(bytesPerPixel);
    EXPECT_EQ(texture->MakeTextureFromRaw(2, 2, c.bits, image.data(), u"dir/pic.png"), c.expected);
    // A refused upload has to leave the object as empty as it was: no GL name and no stored file
    // name, even though a path was passed. There is nothing for the GL queries below to look at.
    if (c.expected != K_OK) {
      EXPECT_EQ(texture->m_uTexture, 0u);
      EXPECT_FALSE(texture->IsLoaded());
      EXPECT_EQ(texture->m_szName, nullptr);
      continue;
    }
    ASSERT_NE(texture->m_uTexture, 0u);
    EXPECT_EQ(texture->m_wBits, c.bits);
    EXPECT_EQ(texture->m_wWidth, 2);
    EXPECT_EQ(texture->m_wHeight, 2);
    ASSERT_NE(texture->m_szName, nullptr);
    // Only the part after the slash is kept: "dir/pic.png" becomes "pic.png".
    EXPECT_EQ(std::u16string(texture->m_szName), u"pic.png");

    const GLint internal = LevelParameter(texture->m_uTexture, 0, GL_TEXTURE_INTERNAL_FORMAT);
    EXPECT_TRUE(internal == c.internalFormats[0] || internal == c.internalFormats[1])
        << std::hex << internal;
    // The first stored row is GL's row 0 (the bottom one); channels keep their order, and the
    // 2- and 6-byte rows are read unpadded.
    std::vector<BYTE> back(image.size() + 16, 0xEE);
    // With GL's default alignment of 4, a 2-byte row would take up 4 bytes and a 6-byte row 8,
    // which would shift the second row in the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads whichever texture is bound, which is this one because LevelParameter has just bound
    // it.
    glGetTexImage(GL_TEXTURE_2D, 0, c.readFormat, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(std::vector<BYTE>(back.begin(), back.begin() + (long)image.size()), image);
    // Mipmaps are built down to 1 x 1.
    EXPECT_EQ(LevelParameter(texture->m_uTexture, 1, GL_TEXTURE_WIDTH), 1);
  }
  // GL keeps an error flag until it is read, so one check after the loop covers every row,
  // including the refused one.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Missing pixels, zero width and zero height are tried in turn on the same object. The texture
// name is still 0 after all three, so no refusal leaves anything half made.
TEST_F(TextureGLTest, MakeTextureFromRawRefusesEmptyInput) {
  const std::vector<BYTE> image = DistinctImage(4);
  C3DTextureGL* texture = Make(1, 0x52);
  EXPECT_EQ(texture->MakeTextureFromRaw(2, 2, 32, nullptr, nullptr), K_FAIL);
  EXPECT_EQ(texture->MakeTextureFromRaw(0, 2, 32, image.data(), nullptr), K_FAIL);
  EXPECT_EQ(texture->MakeTextureFromRaw(2, 0, 32, image.data(), nullptr), K_FAIL);
  EXPECT_EQ(texture->m_uTexture, 0u);
  EXPECT_FALSE(texture->IsLoaded());
}

TEST_F(TextureGLTest, ReleaseDeletesTheTextureName) {
  const std::vector<BYTE> image = DistinctImage(4);
  C3DTextureGL* texture = Make(1, 0x52);
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 32, image.data(), nullptr), K_OK);
  const GLuint first = texture->m_uTexture;
  // A second make replaces the first name instead of leaking it.
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 32, image.data(), nullptr), K_OK);
  // GL may hand a freed name out again. The old name may therefore still be a live texture, but
  // only if it is the very name the second upload received.
  EXPECT_FALSE(glIsTexture(first) && first != texture->m_uTexture);
  const GLuint name = texture->m_uTexture;
  // glIsTexture is true only for a name that has been bound at least once, which the upload has
  // done. This makes the false result after Release meaningful.
  EXPECT_TRUE(glIsTexture(name));
  EXPECT_EQ(texture->Release(), K_OK);
  EXPECT_EQ(texture->m_uTexture, 0u);
  EXPECT_FALSE(glIsTexture(name));
  EXPECT_FALSE(texture->IsLoaded());
}

struct SamplerCase {
  const char* label;
  DWORD flags, flags2;
  GLint wrapS, wrapT, minFilter, magFilter;
};

// In the first word 0x02 repeats horizontally and 0x04 vertically; otherwise the edge is clamped.
// In the second word 0x04 asks for mipmaps, but 0x01 (nearest), 0x02 (linear) and 0x400
// (projected) each override it. 0x08 makes magnification nearest. For example, 0x05 is 0x01 plus
// 0x04 and ends up as GL_NEAREST.
TEST_F(TextureGLTest, FlagWordsChooseWrapAndFilters) {
  const SamplerCase cases[] = {
      {"game default", 1, 0x52, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR},
      {"repeat u", 0x03, 0x00, GL_REPEAT, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR},
      {"repeat v", 0x05, 0x00, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_LINEAR, GL_LINEAR},
      {"mipmaps alone", 0x06, 0x04, GL_REPEAT, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
      {"nearest wins over mipmaps", 0, 0x05, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST,
       GL_LINEAR},
      {"linear wins over mipmaps", 0, 0x06, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR,
       GL_LINEAR},
      {"projected has no mipmaps", 0, 0x404, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR,
       GL_LINEAR},
      {"nearest magnification", 0, 0x09, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_NEAREST,
       GL_NEAREST},
  };
  const std::vector<BYTE> image = DistinctImage(4);
  for (const SamplerCase& c : cases) {
    SCOPED_TRACE(c.label);
    C3DTextureGL* texture = Make(c.flags, c.flags2);
    // The sampler state is checked right after the upload with no Apply in between, so the upload
    // itself must set it.
    ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 32, image.data(), nullptr), K_OK);
    EXPECT_EQ(Parameter(texture->m_uTexture, GL_TEXTURE_WRAP_S), c.wrapS);
    EXPECT_EQ(Parameter(texture->m_uTexture, GL_TEXTURE_WRAP_T), c.wrapT);
    EXPECT_EQ(Parameter(texture->m_uTexture, GL_TEXTURE_MIN_FILTER), c.minFilter);
    EXPECT_EQ(Parameter(texture->m_uTexture, GL_TEXTURE_MAG_FILTER), c.magFilter);
  }
}

struct ApplyCase {
  const char* label;
  DWORD flags2;
  DWORD renderFlags;
  BYTE alphaSwitch;
  bool blend;
  GLint dstBlend;
  GLint envMode;
};

// Blending needs three things together: render flag 0x08, the shared alpha switch, and bit 0x40 in
// the texture's second word (0x12 is 0x52 without it). Bit 0x80 changes the destination factor to
// GL_ONE, 0x100 selects replace and 0x200 combine. 0x352 carries both of the last two, and replace
// wins.
TEST_F(TextureGLTest, ApplySetsBlendingAndEnvironment) {
  const ApplyCase cases[] = {
      {"alpha blended", 0x52, 0x08, 1, true, GL_ONE_MINUS_SRC_ALPHA, GL_MODULATE},
      {"no alpha render flag", 0x52, 0x00, 1, false, GL_ONE_MINUS_SRC_ALPHA, GL_MODULATE},
      {"alpha switch off", 0x52, 0x08, 0, false, GL_ONE_MINUS_SRC_ALPHA, GL_MODULATE},
      {"texture without alpha", 0x12, 0x08, 1, false, GL_ONE_MINUS_SRC_ALPHA, GL_MODULATE},
      {"additive", 0xD2, 0x08, 1, true, GL_ONE, GL_MODULATE},
      {"replace", 0x152, 0x08, 1, true, GL_ONE_MINUS_SRC_ALPHA, GL_REPLACE},
      {"combine", 0x252, 0x08, 1, true, GL_ONE_MINUS_SRC_ALPHA, GL_COMBINE_ARB},
      {"replace wins over combine", 0x352, 0x08, 1, true, GL_ONE_MINUS_SRC_ALPHA, GL_REPLACE},
  };
  const std::vector<BYTE> image = DistinctImage(4);
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.label);
    C3DTextureGL* texture = Make(1, c.flags2);
    ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 32, image.data(), nullptr), K_OK);
    // Puts the context in the wrong state on purpose: nothing bound and coordinate generation on.
    // The checks below then pass only if Apply itself binds the texture and switches generation
    // off.
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_Q);
    m_pSharedInfos->m_alphaSwitch.byCurrent = c.alphaSwitch;
    EXPECT_EQ(texture->Apply(c.renderFlags, 0), K_OK);
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.blend ? GL_TRUE : GL_FALSE);
    GLint src = -1, dst = -1, bound = -1;
    // The factors are expected in every row, even where blending is off, so Apply must set them
    // regardless of the blend decision.
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, c.dstBlend);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, texture->m_uTexture);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
    EXPECT_EQ(Env(GL_TEXTURE_ENV_MODE), c.envMode);
    if (c.envMode == GL_COMBINE_ARB) {
      // Interpolation computes source0 * source2 + source1 * (1 - source2) per channel. With a
      // primary colour of 0.25, the result is a quarter of the previous colour and three quarters
      // of the texture.
      EXPECT_EQ(Env(GL_COMBINE_RGB_ARB), GL_INTERPOLATE_ARB);
      EXPECT_EQ(Env(GL_SOURCE0_RGB_ARB), GL_PREVIOUS_ARB);
      EXPECT_EQ(Env(GL_SOURCE1_RGB_ARB), GL_TEXTURE);
      EXPECT_EQ(Env(GL_SOURCE2_RGB_ARB), GL_PRIMARY_COLOR_ARB);
      EXPECT_EQ(Env(GL_OPERAND0_RGB_ARB), GL_SRC_COLOR);
      EXPECT_EQ(Env(GL_OPERAND1_RGB_ARB), GL_SRC_COLOR);
      EXPECT_EQ(Env(GL_OPERAND2_RGB_ARB), GL_SRC_COLOR);
    } else if (c.envMode == GL_MODULATE) {
      // GL ignores the combiner settings in GL_MODULATE mode; the values expected here are also
      // its initial ones. The replace rows match neither branch.
      EXPECT_EQ(Env(GL_COMBINE_RGB_ARB), GL_MODULATE);
      EXPECT_EQ(Env(GL_SOURCE0_RGB_ARB), GL_TEXTURE);
      EXPECT_EQ(Env(GL_OPERAND0_RGB_ARB), GL_SRC_COLOR);
    }
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TextureGLTest, ApplyChoosesTheUnitOnlyWithMultitexture) {
  if (!GLEW_ARB_multitexture) GTEST_SKIP() << "no multitexture in this GL";
  const std::vector<BYTE> image = DistinctImage(4);
  C3DTextureGL* texture = Make(1, 0x52);
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 32, image.data(), nullptr), K_OK);
  GLint active = -1;

  // The second argument is the texture unit. Apply leaves that unit active, which is why the
  // binding query below reads unit 1.
  ASSERT_EQ(texture->Apply(0x08, 1), K_OK);
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE1_ARB);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ((GLuint)bound, texture->m_uTexture);
  // Going back to unit 0 lets the second half tell "left alone" from "switched to unit 1".
  glActiveTextureARB(GL_TEXTURE0_ARB);

  // An engine that found no multitexture keeps every texture on the current unit.
  m_device.m_bMultitexture = 0;
  // The shared record points at m_device, so the texture sees the cleared flag at once. The same
  // argument 1 must now have no effect.
  ASSERT_EQ(texture->Apply(0x08, 1), K_OK);
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
}

TEST_F(TextureGLTest, ProjectedTextureGeneratesCoordinatesAndThePlainOneUndoesIt) {
  const std::vector<BYTE> image = DistinctImage(4);
  // 0x452 is 0x52 plus the projected bit 0x400, so the two textures differ only in that bit.
  C3DTextureGL* projected = Make(1, 0x452);
  C3DTextureGL* plain = Make(1, 0x52);
  ASSERT_EQ(projected->MakeTextureFromRaw(2, 2, 32, image.data(), nullptr), K_OK);
  ASSERT_EQ(plain->MakeTextureFromRaw(2, 2, 32, image.data(), nullptr), K_OK);
  m_pSharedInfos->m_fViewFieldDeg = 45.0f;
  m_pSharedInfos->m_fViewNear = 1.0f;
  m_pSharedInfos->m_fViewFar = 100.0f;
  m_pSharedInfos->m_fAspect = 1.0f;
  m_pSharedInfos->m_light[0].fPosZ = 10.0f;

  // A known mode and an identity matrix make any leftover from the projection set-up visible
  // afterwards.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ASSERT_EQ(projected->Apply(0x08, 0), K_OK);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_Q));
  GLint mode = -1;
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
  EXPECT_EQ(mode, GL_EYE_LINEAR);
  GLfloat matrix[16];
  glGetFloatv(GL_TEXTURE_MATRIX, matrix);
  EXPECT_NE(matrix[0], 1.0f);
  // The scene's matrices are left alone.
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  EXPECT_EQ(matrix[0], 1.0f);
  // Element 14 is the z translation in GL's column-major layout, where a transform using the
  // light's z of 10 could have left a trace.
  EXPECT_EQ(matrix[14], 0.0f);

  // Generation and the texture matrix are context state that outlives a texture switch, so the
  // plain texture has to reset both or it would be drawn with projected coordinates.
  ASSERT_EQ(plain->Apply(0x08, 0), K_OK);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
  glGetFloatv(GL_TEXTURE_MATRIX, matrix);
  const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A byte comparison tolerates no rounding and not even a negative zero, so the matrix must be an
  // exact identity.
  EXPECT_EQ(memcmp(matrix, identity, sizeof identity), 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TextureGLTest, CopyFromScreenTakesTheClearedFrame) {
  // The world's screenshot: a zeroed RGB texture the frame is copied into, whatever the
  // rectangle says.
  std::vector<BYTE> zeros(64 * 32 * 3, 0);
  C3DTextureGL* texture = Make(1, 0x52);
  ASSERT_EQ(texture->MakeTextureFromRaw(64, 32, 24, zeros.data(), nullptr), K_OK);
  ClearTo(1.0f, 0.0f, 1.0f);
  // The rectangle lies well inside the frame, yet the texture must keep its full 64 x 32 size and
  // show the clear colour in opposite corners.
  ASSERT_EQ(texture->CopyFromScreen(3, 5, 7, 9), K_OK);
  EXPECT_EQ(LevelParameter(texture->m_uTexture, 0, GL_TEXTURE_WIDTH), 64);
  EXPECT_EQ(LevelParameter(texture->m_uTexture, 0, GL_TEXTURE_HEIGHT), 32);
  // The colour is packed as 0xAARRGGBB. The mask drops alpha, which an RGB texture does not store.
  EXPECT_EQ(texture->GetPixelColor(0.0f, 0.0f) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(texture->GetPixelColor(0.99f, 0.99f) & 0xFFFFFF, 0xFF00FFu);

  // Sub-image copies keep the texture and refresh its texels.
  ClearTo(0.0f, 1.0f, 0.0f);
  // True as the first argument selects the sub-image copy. It fits because the texture and the
  // window are both 64 x 32.
  ASSERT_EQ(texture->CopyFrame(true, false, false, 0), K_OK);
  EXPECT_EQ(texture->GetPixelColor(0.5f, 0.5f) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

struct CopySizeCase {
  const char* label;
  WORD realWidth, realHeight;
  int orientation;
  bool windowSize, luminance;
  GLint width, height;
  GLint internalFormats[2];
};

// Portrait orientations swap the sides before rounding up: 100 x 50 becomes 50 x 100, then 64 x
// 128. 768 goes up to 1024, and exact powers such as 64 stay. Without the window-size flag the
// texture's own 64 x 32 is used, swapped the same way.
TEST_F(TextureGLTest, CopyFromScreenRoundsSizesToPowersOfTwo) {
  const CopySizeCase cases[] = {
      {"texture size", 1024, 768, ORIENTATION_LANDSCAPE, false, false, 64, 32, {GL_RGB, GL_RGB8}},
      {"window 1024 x 768", 1024, 768, ORIENTATION_LANDSCAPE, true, false, 1024, 1024, {GL_RGB, GL_RGB8}},
      {"window 1024 x 768 portrait", 1024, 768, ORIENTATION_PORTRAIT, true, false, 1024, 1024, {GL_RGB, GL_RGB8}},
      {"window 100 x 50 portrait", 100, 50, ORIENTATION_PORTRAIT_UPSIDE_DOWN, true, false, 64, 128, {GL_RGB, GL_RGB8}},
      {"texture size portrait", 1024, 768, ORIENTATION_PORTRAIT, false, false, 32, 64, {GL_RGB, GL_RGB8}},
      {"luminance", 64, 32, ORIENTATION_LANDSCAPE, true, true, 64, 32, {GL_LUMINANCE, GL_LUMINANCE8}},
  };
  std::vector<BYTE> zeros(64 * 32 * 3, 0);
  for (const CopySizeCase& c : cases) {
    SCOPED_TRACE(c.label);
    C3DTextureGL* texture = Make(1, 0x52);
    ASSERT_EQ(texture->MakeTextureFromRaw(64, 32, 24, zeros.data(), nullptr), K_OK);
    m_pSharedInfos->m_wRealWidth = c.realWidth;
    m_pSharedInfos->m_wRealHeight = c.realHeight;
    m_pSharedInfos->m_iOrientation = c.orientation;
    // The real window is only 64 x 32, and GL leaves pixels copied from beyond it undefined. Only
    // sizes and formats are compared here, never texels.
    ASSERT_EQ(texture->CopyFrame(false, c.windowSize, c.luminance, 0), K_OK);
    EXPECT_EQ(LevelParameter(texture->m_uTexture, 0, GL_TEXTURE_WIDTH), c.width);
    EXPECT_EQ(LevelParameter(texture->m_uTexture, 0, GL_TEXTURE_HEIGHT), c.height);
    const GLint internal = LevelParameter(texture->m_uTexture, 0, GL_TEXTURE_INTERNAL_FORMAT);
    EXPECT_TRUE(internal == c.internalFormats[0] || internal == c.internalFormats[1])
        << std::hex << internal;
  }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TextureGLTest, CopyFromScreenNeedsATexture) {
  C3DTextureGL* texture = Make(1, 0x52);
  EXPECT_EQ(texture->CopyFromScreen(0, 0, 0, 0), K_FAIL);
  EXPECT_EQ(texture->CopyFrame(true, true, false, 0), K_FAIL);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  // The binding is still 0, so both calls gave up without leaving a texture bound.
  EXPECT_EQ(bound, 0);
}

struct TexelCase {
  const char* label;
  float u, v;
  DWORD expected;
};

// Coordinates count from the picture's top left while storage starts at the bottom, so the row is
// flipped. For u = 0.75, v = 0.25 on 2 x 2, column 1 and top row 0 hold D0 E0 F0 FF, packed as
// 0xFFD0E0F0. A coordinate of 1.0 would give index 2 and is clamped to 1.
TEST_F(TextureGLTest, GetPixelColorReadsClampedTexels) {
  // Stored bottom row first: the top row of the picture is the last one here.
  const BYTE image[] = {
      0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,  // bottom: left, right
      0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xFF,  // top: left, right
  };
  C3DTextureGL* texture = Make(1, 0x52);
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 32, image, nullptr), K_OK);
  // Converting NaN or an out-of-range float to an integer is undefined in C++, so such values must
  // be dealt with before the conversion. NaN is expected to land on index 0, and infinities on the
  // nearest edge.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const TexelCase cases[] = {
      {"top left", 0.0f, 0.0f, 0xC090A0B0u},
      {"top right", 0.75f, 0.25f, 0xFFD0E0F0u},
      {"bottom left", 0.25f, 0.75f, 0x40102030u},
      {"bottom right", 0.5f, 0.5f, 0x80506070u},
      {"past the right and bottom edges", 1.0f, 1.0f, 0x80506070u},
      {"far outside", 1e9f, -1e9f, 0xFFD0E0F0u},
      {"negative", -0.5f, -3.0f, 0xC090A0B0u},
      {"not a number", nan, nan, 0xC090A0B0u},
      {"infinite", inf, -inf, 0xFFD0E0F0u},
  };
  for (const TexelCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(texture->GetPixelColor(c.u, c.v), c.expected);
  }
  // The caller's binding is left as it was.
  glBindTexture(GL_TEXTURE_2D, 0);
  texture->GetPixelColor(0.0f, 0.0f);
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);

  C3DTextureGL* empty = Make(1, 0x52);
  // A texture that was never uploaded yields 0 instead of a texel.
  EXPECT_EQ(empty->GetPixelColor(0.5f, 0.5f), 0u);
}

}  // namespace
