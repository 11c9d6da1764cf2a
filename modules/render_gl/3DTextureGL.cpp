/*
 * Turns raw pixels into mipmapped GL textures, applies them with the blending and texture
 * environment their flags ask for, copies the frame buffer into them and reads single texels back.
 * Format, wrapping and filters are fixed when MakeTextureFromRaw runs, so those flags must be set
 * before it; Apply reads its flags on each call. Public operations that touch GL flush batched
 * draws first, so those draws keep the state they were issued under. The file-wide
 * g_projectedUnits mask lets a plain texture undo the matrix that a projected one left on its
 * unit.
 */
#include "render_gl/3DTextureGL.h"

#include <GL/glu.h>

#include <vector>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "render_gl/DeviceInfosGL.h"
#include "render_gl/3DDrawBatchGL.h"

namespace {

// The engine found ARB_multitexture at Load, and GLEW has its entry point.
bool HasMultitexture(const SharedInfos* si) {
  // The cast is unchecked, so m_p3DDeviceInfos must point at a DeviceInfosGL or be null.
  const DeviceInfosGL* infos =
      si ? static_cast<const DeviceInfosGL*>(si->m_p3DDeviceInfos) : nullptr;
  return infos && infos->m_bMultitexture && glActiveTextureARB;
}

// Units whose texture matrix a projected texture replaced, so the next plain texture on
// that unit gets the identity back.
unsigned g_projectedUnits = 0;

DWORD NextPowerOfTwo(DWORD value) {
  // 600 gives 1024, 512 stays 512 and 0 gives 1. The loop's upper bound stops the shift before it
  // could wrap to 0 and run forever.
  DWORD result = 1;
  while (result < value && result < 0x80000000u) result <<= 1;
  return result;
}

void SetTextureGeneration(bool enable) {
  const GLenum coords[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
  for (GLenum coord : coords) enable ? glEnable(coord) : glDisable(coord);
}

// Projects the texture from the first light towards the origin through the scene's lens.
void ApplyProjection(const SharedInfos* si, int unit) {
  // The matrix mode is read and put back because callers may be in the middle of modelview work.
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // Clip space [-1, 1] to texture space [0, 1].
  glTranslatef(0.5f, 0.5f, 0.5f);
  // GL applies the last matrix call first: a position goes through the light's view, then the
  // perspective, and only then this scale and shift.
  glScalef(0.5f, 0.5f, 0.5f);
  if (si) {
    // A zero or negative aspect would break the perspective matrix, so 1 stands in for it.
    const float aspect = si->m_fAspect > 0.0f ? si->m_fAspect : 1.0f;
    gluPerspective(si->m_fViewFieldDeg, aspect, si->m_fViewNear, si->m_fViewFar);
    const LightSettings& light = si->m_light[0];
    // A light at the origin has no direction to look along, and one straight above or below
    // needs another up axis: either would leave the matrix all NaN.
    const bool vertical = light.fPosX == 0.0f && light.fPosZ == 0.0f;
    if (!vertical || light.fPosY != 0.0f)
      gluLookAt(light.fPosX, light.fPosY, light.fPosZ, 0.0, 0.0, 0.0, 0.0, vertical ? 0.0 : 1.0,
                vertical ? 1.0 : 0.0);
  }
  glMatrixMode((GLenum)mode);
  // Shifting a 32-bit value by 32 or more is undefined, hence the range test. Unit 2 sets bit
  // value 4.
  if (unit >= 0 && unit < 32) g_projectedUnits |= 1u << unit;

  static const GLfloat planes[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f},
                                       {0.0f, 1.0f, 0.0f, 0.0f},
                                       {0.0f, 0.0f, 1.0f, 0.0f},
                                       {0.0f, 0.0f, 0.0f, 1.0f}};
  const GLenum coords[4] = {GL_S, GL_T, GL_R, GL_Q};
  for (int i = 0; i < 4; ++i) {
    // GL multiplies an eye plane by the inverse of the modelview current at this moment. With the
    // unit planes, the generated coordinates are thus positions in the space that modelview starts
    // from: world space if it holds only the camera. Calling this after an object's own transform
    // would tie the projection to that object.
    glTexGeni(coords[i], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    glTexGenfv(coords[i], GL_EYE_PLANE, planes[i]);
  }
  SetTextureGeneration(true);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void ResetProjection(int unit) {
  // Plain textures on a unit that was not projected return here without any matrix work. The reset
  // acts on the active unit, which is why Apply selects the unit before calling it.
  if (unit < 0 || unit >= 32 || !(g_projectedUnits & (1u << unit))) return;
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode((GLenum)mode);
  g_projectedUnits &= ~(1u << unit);
}

}  // namespace

C3DTextureGL::C3DTextureGL(SharedInfos* pSharedInfos) : C3DTexture(pSharedInfos) {}

C3DTextureGL::~C3DTextureGL() {
  FlushDrawsGL(m_pSharedInfos);
  if (m_uTexture) glDeleteTextures(1, &m_uTexture);
}

HRESULT C3DTextureGL::Release() {
  FlushDrawsGL(m_pSharedInfos);
  C3DTexture::Release();
  if (m_uTexture) {
    glDeleteTextures(1, &m_uTexture);
    // Cleared so that the destructor or a second Release does not delete a name GL may have handed
    // out again.
    m_uTexture = 0;
  }
  return K_OK;
}

HRESULT C3DTextureGL::MakeTextureFromRaw(WORD wWidth, WORD wHeight, BYTE byBits,
                                         const BYTE* pPixels, const WCHAR* szName) {
  FlushDrawsGL(m_pSharedInfos);
  GLint components;
  GLenum format;
  switch (byBits) {
    case 8:
      // An alpha-only texture leaves the fragment's colour alone under GL_MODULATE and scales just
      // its alpha; a luminance texture scales the colour.
      if (m_dwTextureFlags2 & TEXTURE2_ALPHA_BLEND) {
        components = GL_ALPHA8;
        format = GL_ALPHA;
      } else {
        components = 1;
        format = GL_LUMINANCE;
      }
      break;
    case 16:
      components = 2;
      format = GL_LUMINANCE_ALPHA;
      break;
    case 24:
      components = 3;
      format = GL_RGB;
      break;
    case 32:
      components = 4;
      format = GL_RGBA;
      break;
    default:
      return K_FAIL;
  }
  // Tested before any member or GL object changes, so a refused call leaves the existing texture
  // as it was.
  if (!pPixels || wWidth == 0 || wHeight == 0) return K_FAIL;

  m_wBits = byBits;
  m_wWidth = wWidth;
  m_wHeight = wHeight;
  // A second make on the same texture must not leak the first name.
  if (m_uTexture) {
    glDeleteTextures(1, &m_uTexture);
    m_uTexture = 0;
  }
  glGenTextures(1, &m_uTexture);
  // The name is 0 before glGenTextures, so it is still 0 if GL gave none, for instance without a
  // current context.
  if (!m_uTexture) {
    Release();
    return K_FAIL;
  }
  glBindTexture(GL_TEXTURE_2D, m_uTexture);
  // Wrapping and filters are stored in the texture object, so later binds bring them back without
  // setting them again.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                  (m_dwTextureFlags & TEXTURE_REPEAT_U) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                  (m_dwTextureFlags & TEXTURE_REPEAT_V) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  // Nearest wins over everything. Plain linear follows if it is asked for, if mipmaps are not, or
  // if the texture is projected; only what remains samples between mipmap levels.
  GLint minFilter;
  if (m_dwTextureFlags2 & TEXTURE2_MIN_NEAREST)
    minFilter = GL_NEAREST;
  else if ((m_dwTextureFlags2 & TEXTURE2_MIN_LINEAR) || !(m_dwTextureFlags2 & TEXTURE2_MIPMAPS) ||
           (m_dwTextureFlags2 & TEXTURE2_PROJECTED))
    minFilter = GL_LINEAR;
  else
    minFilter = GL_LINEAR_MIPMAP_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  (m_dwTextureFlags2 & TEXTURE2_MAG_NEAREST) ? GL_NEAREST : GL_LINEAR);

  // Raw rows carry no padding; GL's default unpacking expects rows of four-byte multiples.
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GLU scales sizes that are not powers of two, so level 0 can differ from m_wWidth by m_wHeight.
  // Zero means success.
  const GLint built = gluBuild2DMipmaps(GL_TEXTURE_2D, components, wWidth, wHeight, format,
                                        GL_UNSIGNED_BYTE, pPixels);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  if (built != 0) {
    Release();
    return K_FAIL;
  }
  return C3DTexture::MakeTextureFromRaw(wWidth, wHeight, byBits, pPixels, szName);
}

HRESULT C3DTextureGL::Apply(DWORD dwObjectRenderFlags, int iStage) {
  FlushDrawsGL(m_pSharedInfos);
  // Blending needs three agreements: the global switch, the object's render flag and the texture's
  // own flag. One missing turns off both blending and the alpha test.
  const bool blend = m_pSharedInfos && m_pSharedInfos->m_alphaSwitch.byCurrent &&
                     (dwObjectRenderFlags & OBJECT_RENDER_ALPHA_BLEND) && (m_dwTextureFlags2 & TEXTURE2_ALPHA_BLEND);
  if (blend) {
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
  } else {
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
  }
  glBlendFunc(GL_SRC_ALPHA,
              (m_dwTextureFlags2 & TEXTURE2_ADDITIVE) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);

  if (HasMultitexture(m_pSharedInfos)) glActiveTextureARB(GL_TEXTURE0_ARB + iStage);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, m_uTexture);
  // A projected texture may have left coordinate generation on for this unit; ApplyProjection
  // turns it on again when needed.
  SetTextureGeneration(false);

  // The first matching flag wins: replace, then combine, then projected. Each branch except the
  // projected one restores the unit's texture matrix.
  if (m_dwTextureFlags2 & TEXTURE2_REPLACE_COLOR) {
    ResetProjection(iStage);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  } else if (m_dwTextureFlags2 & TEXTURE2_COMBINE) {
    ResetProjection(iStage);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    // Interpolation gives previous x primary + texture x (1 - primary), per channel. With previous
    // 0.8, texture 0.2 and primary colour 0.25 the result is 0.2 + 0.15 = 0.35.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB_ARB, GL_SRC_COLOR);
  } else if (m_dwTextureFlags2 & TEXTURE2_PROJECTED) {
    ApplyProjection(m_pSharedInfos, iStage);
  } else {
    ResetProjection(iStage);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  }
  return K_OK;
}

HRESULT C3DTextureGL::Bind(int) {
  FlushDrawsGL(m_pSharedInfos);
  // Binds on whichever unit is active and leaves the rest of the state alone, unlike Apply.
  glBindTexture(GL_TEXTURE_2D, m_uTexture);
  return K_OK;
}

HRESULT C3DTextureGL::CopyFromScreen(int, int, int, int) {
  // The rectangle is not used: the copy starts at the lower left corner, takes its size from the
  // texture and redefines level 0 as RGB.
  return CopyFrame(false, false, false, 0);
}

HRESULT C3DTextureGL::CopyFrame(bool bSubImage, bool bWindowSize, bool bLuminance, int iLevel) {
  FlushDrawsGL(m_pSharedInfos);
  // Copying into texture name 0 would replace the default texture behind everyone's back.
  if (!m_uTexture) return K_FAIL;
  glEnable(GL_TEXTURE_2D);
  Bind(0);
  DWORD width = m_wWidth, height = m_wHeight;
  if (bWindowSize && m_pSharedInfos) {
    width = m_pSharedInfos->m_wRealWidth;
    height = m_pSharedInfos->m_wRealHeight;
  }
  // In portrait orientation the two sides trade places before rounding.
  if (m_pSharedInfos &&
      IsPortraitOrientation(m_pSharedInfos->m_iOrientation)) {
    const DWORD swap = width;
    width = height;
    height = swap;
  }
  // A 640 by 480 source becomes a 1024 by 512 copy. With bSubImage the level must already be at
  // least that large, since glCopyTexSubImage2D only overwrites existing storage; the other call
  // creates it anew.
  width = NextPowerOfTwo(width);
  height = NextPowerOfTwo(height);
  if (bSubImage)
    glCopyTexSubImage2D(GL_TEXTURE_2D, iLevel, 0, 0, 0, 0, (GLsizei)width, (GLsizei)height);
  else
    glCopyTexImage2D(GL_TEXTURE_2D, iLevel, bLuminance ? GL_LUMINANCE : GL_RGB, 0, 0,
                     (GLsizei)width, (GLsizei)height, 0);
  return K_OK;
}

DWORD C3DTextureGL::GetPixelColor(float u, float v) {
  FlushDrawsGL(m_pSharedInfos);
  if (!m_uTexture || m_wWidth == 0 || m_wHeight == 0) return 0;
  GLint previous = 0;
  // The caller's binding is saved here and restored at the end, so a lookup in the middle of
  // drawing does not change the bound texture.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, m_uTexture);
  GLint width = 0, height = 0;
  // The real size is asked from GL because GLU may have scaled the image and CopyFrame may have
  // redefined it.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  DWORD color = 0;
  if (width > 0 && height > 0) {
    std::vector<BYTE> texels((size_t)width * (size_t)height * 4);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Rows must be packed to match the index computed below: at width 1 a row is 4 bytes, but an
    // alignment of 8 would space rows 8 bytes apart.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // Clamped in float first: a NaN or a huge coordinate never reaches the conversion.
    const float fx = u * (float)width, fy = v * (float)height;
    // At width 4, u = 0.5 gives column 2 and u = 1 gives 4, held to 3. A NaN fails the first
    // comparison and gives 0.
    const int column = fx >= 0.0f ? (fx < (float)(width - 1) ? (int)fx : width - 1) : 0;
    const int rowFromTop = fy >= 0.0f ? (fy < (float)(height - 1) ? (int)fy : height - 1) : 0;
    // Rows were uploaded bottom row first: v = 0 names the last stored row.
    const int row = height - 1 - rowFromTop;
    const BYTE* texel = &texels[((size_t)row * (size_t)width + (size_t)column) * 4];
    // Reorders the RGBA bytes to alpha, red, green, blue from the top: 10 20 30 FF in hex becomes
    // 0xFF102030.
    color = ((DWORD)texel[3] << 24) | ((DWORD)texel[0] << 16) | ((DWORD)texel[1] << 8) | texel[2];
  }
  glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
  return color;
}
