// The GL state the device's draws set, as it was last sent: each setter sends GL a call only
// when the value differs. The context is the device's own, so the values hold from frame to
// frame; what else touches it (the stretch at Present, a reset) calls Forget(), and every
// value is sent again.
#pragma once

#include <GL/gl.h>

#include "d3d8/Objects.h"

namespace host::d3d8 {

class GlState {
 public:
  GlState() { Forget(); }
  void Forget();

  // Capabilities the device switches: blend, depth, cull, stencil, scissor, dither, point
  // sprites, program point sizes, and the fixed alpha test and fog its programs replace.
  void Enable(GLenum cap, bool on);
  void BlendFunc(GLenum src, GLenum dst);
  void BlendEquation(GLenum mode);
  void DepthFunc(GLenum func);
  void DepthMask(bool write);
  void ColorMask(unsigned rgba);  // bit 0 red to bit 3 alpha
  void StencilFunc(GLenum func, GLint ref, GLuint mask);
  void StencilOp(GLenum fail, GLenum zfail, GLenum pass);
  void StencilMask(GLuint mask);
  void FrontFace(GLenum face);
  void PolygonMode(GLenum mode);
  void ShadeModel(GLenum mode);
  void ProvokingVertex(GLenum convention);
  void PointSize(float size);
  void ClearColor(const float rgba[4]);
  void ClearDepth(double z);
  void ClearStencil(GLint s);
  void Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
  void UseProgram(unsigned int program);
  void ActiveTexture(int unit);
  // Binds on the unit, making it active when it must change.
  void BindTexture(int unit, unsigned int name);
  // The unit holds what the caller bound on it itself.
  void NoteBound(int unit, unsigned int name) { bound_[unit] = name; }
  // A texture name given back to GL: no unit may still count as holding it.
  void ForgetTexture(unsigned int name);
  void ClientArray(GLenum array, bool on);
  void TexCoordArray(int set, bool on);
  // The set glTexCoordPointer then points.
  void ClientActiveTexture(int set);

 private:
  static constexpr unsigned kUnknown = ~0u;
  enum Cap {
    kBlend,
    kDepthTest,
    kCullFace,
    kStencilTest,
    kScissorTest,
    kDither,
    kPointSprite,
    kProgramPointSize,
    kAlphaTest,
    kFog,
    kCaps
  };
  static int CapIndex(GLenum cap);
  unsigned caps_[kCaps];
  unsigned blendSrc_, blendDst_, blendEquation_, depthFunc_, depthMask_, colorMask_;
  unsigned stencilFunc_, stencilRef_, stencilValueMask_, stencilFail_, stencilZFail_, stencilPass_, stencilMask_;
  unsigned frontFace_, polygonMode_, shadeModel_, provoking_;
  float pointSize_;
  float clearColor_[4];
  double clearDepth_;
  unsigned clearStencil_;
  GLint scissor_[4];
  unsigned program_, activeTexture_, clientTexture_;
  unsigned bound_[kStages];
  unsigned vertexArray_, normalArray_, colorArray_, secondaryArray_;
  unsigned texCoordArray_[kStages];
};

}  // namespace host::d3d8
