/*
 * Keeps a CPU-side copy of GL state and drops calls that would set what GL already holds. A setter
 * compares its arguments with the kept ones, returns if they match, and otherwise stores them and
 * calls GL. Single values go through Update; values that share one GL call are compared together.
 * Forget() marks the copy as unknown. Texture bindings and coordinate arrays belong to a GL unit,
 * so their setters also select that unit, through the same copy. Units and sets index arrays
 * unchecked and must lie in 0 to 3.
 */
#include "d3d8/GlState.h"

#include <GL/glext.h>

#include <cstring>

#include "d3d8/Gl.h"

namespace host::d3d8 {

void GlState::Forget() {
  for (unsigned& cap : caps_) cap = kUnknown;
  blendSrc_ = blendDst_ = blendEquation_ = depthFunc_ = depthMask_ = colorMask_ = kUnknown;
  stencilFunc_ = stencilRef_ = stencilValueMask_ = stencilFail_ = stencilZFail_ = stencilPass_ = stencilMask_ = kUnknown;
  frontFace_ = polygonMode_ = shadeModel_ = provoking_ = kUnknown;
  // GL rejects a point size of zero or less and a negative scissor width or height, so -1 matches
  // no valid call to those setters.
  pointSize_ = -1.0f;
  for (float& c : clearColor_) c = -1.0f;
  clearDepth_ = -1.0;
  clearStencil_ = kUnknown;
  scissor_[0] = scissor_[1] = scissor_[2] = scissor_[3] = -1;
  program_ = activeTexture_ = clientTexture_ = kUnknown;
  for (unsigned& name : bound_) name = kUnknown;
  vertexArray_ = normalArray_ = colorArray_ = secondaryArray_ = kUnknown;
  for (unsigned& set : texCoordArray_) set = kUnknown;
}

int GlState::CapIndex(GLenum cap) {
  switch (cap) {
    case GL_BLEND: return kBlend;
    case GL_DEPTH_TEST: return kDepthTest;
    case GL_CULL_FACE: return kCullFace;
    case GL_STENCIL_TEST: return kStencilTest;
    case GL_SCISSOR_TEST: return kScissorTest;
    case GL_DITHER: return kDither;
    case GL_POINT_SPRITE: return kPointSprite;
    case GL_VERTEX_PROGRAM_POINT_SIZE: return kProgramPointSize;
    case GL_ALPHA_TEST: return kAlphaTest;
    // Every capability without a case shares the fog slot. A new one needs its own enumerator and
    // case, or switching it could suppress a needed change of fog.
    default: return kFog;
  }
}

// Sends the call when the value differs from the one last sent, and keeps it.
template <class T, class Send>
static void Update(T& kept, T value, Send send) {
  // T is deduced from both the kept value and the new one, so callers cast bools and signed values
  // to unsigned to match the field.
  if (kept == value) return;
  kept = value;
  send();
}

void GlState::Enable(GLenum cap, bool on) {
  Update(caps_[CapIndex(cap)], unsigned(on), [&] { on ? glEnable(cap) : glDisable(cap); });
}

void GlState::BlendFunc(GLenum src, GLenum dst) {
  if (blendSrc_ == src && blendDst_ == dst) return;
  blendSrc_ = src, blendDst_ = dst;
  glBlendFunc(src, dst);
}

void GlState::BlendEquation(GLenum mode) {
  Update(blendEquation_, unsigned(mode), [&] { gl::BlendEquation(mode); });
}

void GlState::DepthFunc(GLenum func) {
  Update(depthFunc_, unsigned(func), [&] { glDepthFunc(func); });
}

void GlState::DepthMask(bool write) {
  Update(depthMask_, unsigned(write), [&] { glDepthMask(write ? GL_TRUE : GL_FALSE); });
}

void GlState::ColorMask(unsigned rgba) {
  // Bits above the low four are dropped before comparing, so 23 and 7 count as the same mask: red,
  // green and blue written, alpha kept.
  Update(colorMask_, rgba & 15, [&] {
    glColorMask(rgba & 1 ? GL_TRUE : GL_FALSE, rgba & 2 ? GL_TRUE : GL_FALSE, rgba & 4 ? GL_TRUE : GL_FALSE,
                rgba & 8 ? GL_TRUE : GL_FALSE);
  });
}

void GlState::StencilFunc(GLenum func, GLint ref, GLuint mask) {
  // After Forget() no real func equals stencilFunc_, so the call goes out even if ref or mask
  // happens to have the bits of kUnknown.
  if (stencilFunc_ == func && stencilRef_ == unsigned(ref) && stencilValueMask_ == mask) return;
  stencilFunc_ = func, stencilRef_ = unsigned(ref), stencilValueMask_ = mask;
  glStencilFunc(func, ref, mask);
}

void GlState::StencilOp(GLenum fail, GLenum zfail, GLenum pass) {
  if (stencilFail_ == fail && stencilZFail_ == zfail && stencilPass_ == pass) return;
  stencilFail_ = fail, stencilZFail_ = zfail, stencilPass_ = pass;
  glStencilOp(fail, zfail, pass);
}

void GlState::StencilMask(GLuint mask) {
  Update(stencilMask_, unsigned(mask), [&] { glStencilMask(mask); });
}

void GlState::FrontFace(GLenum face) {
  Update(frontFace_, unsigned(face), [&] {
    glFrontFace(face);
    // Back faces are the ones culled whatever the winding, so the caller picks the culled side
    // through face. Whether culling happens at all is the GL_CULL_FACE capability.
    glCullFace(GL_BACK);
  });
}

void GlState::PolygonMode(GLenum mode) {
  Update(polygonMode_, unsigned(mode), [&] { glPolygonMode(GL_FRONT_AND_BACK, mode); });
}

void GlState::ShadeModel(GLenum mode) {
  Update(shadeModel_, unsigned(mode), [&] { glShadeModel(mode); });
}

void GlState::ProvokingVertex(GLenum convention) {
  // The entry point can be null; then nothing is sent or recorded.
  if (!gl::ProvokingVertex) return;
  Update(provoking_, unsigned(convention), [&] { gl::ProvokingVertex(convention); });
}

void GlState::PointSize(float size) {
  Update(pointSize_, size, [&] { glPointSize(size); });
}

void GlState::ClearColor(const float rgba[4]) {
  // The comparison is by bytes, so 0.0 and -0.0 count as different, which costs one extra call at
  // most.
  if (std::memcmp(clearColor_, rgba, sizeof clearColor_) == 0) return;
  std::memcpy(clearColor_, rgba, sizeof clearColor_);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void GlState::ClearDepth(double z) {
  Update(clearDepth_, z, [&] { glClearDepth(z); });
}

void GlState::ClearStencil(GLint s) {
  Update(clearStencil_, unsigned(s), [&] { glClearStencil(s); });
}

void GlState::Scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
  if (scissor_[0] == x && scissor_[1] == y && scissor_[2] == w && scissor_[3] == h) return;
  scissor_[0] = x, scissor_[1] = y, scissor_[2] = w, scissor_[3] = h;
  glScissor(x, y, w, h);
}

void GlState::UseProgram(unsigned int program) {
  Update(program_, program, [&] { gl::UseProgram(program); });
}

void GlState::ActiveTexture(int unit) {
  Update(activeTexture_, unsigned(unit), [&] { gl::ActiveTexture(GL_TEXTURE0 + unit); });
}

void GlState::BindTexture(int unit, unsigned int name) {
  // On a match the active unit stays where it was, so a caller that needs this unit active must
  // call ActiveTexture itself.
  if (bound_[unit] == name) return;
  ActiveTexture(unit);
  bound_[unit] = name;
  glBindTexture(GL_TEXTURE_2D, name);
}

void GlState::ForgetTexture(unsigned int name) {
  // GL may hand a deleted name out again. Were it still recorded here, binding the new texture of
  // that name would be skipped.
  for (unsigned& bound : bound_)
    if (bound == name) bound = kUnknown;
}

void GlState::ClientArray(GLenum array, bool on) {
  unsigned* kept = array == GL_VERTEX_ARRAY   ? &vertexArray_
                   : array == GL_NORMAL_ARRAY ? &normalArray_
                   : array == GL_COLOR_ARRAY  ? &colorArray_
                                              : &secondaryArray_;
  Update(*kept, unsigned(on), [&] { on ? glEnableClientState(array) : glDisableClientState(array); });
}

void GlState::TexCoordArray(int set, bool on) {
  if (texCoordArray_[set] == unsigned(on)) return;
  texCoordArray_[set] = unsigned(on);
  // GL keeps the coordinate array switch per client unit, so the set must be selected before the
  // switch. An unchanged switch returns earlier and does not select the set.
  ClientActiveTexture(set);
  on ? glEnableClientState(GL_TEXTURE_COORD_ARRAY) : glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GlState::ClientActiveTexture(int set) {
  Update(clientTexture_, unsigned(set), [&] { gl::ClientActiveTexture(GL_TEXTURE0 + set); });
}

}  // namespace host::d3d8
