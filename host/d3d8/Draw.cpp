// Drawing: D3D state into GL state, vertex formats into client arrays, texture stages into
// generated fragment programs.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "d3d8/Device.h"
#include "d3d8/Gl.h"

namespace host::d3d8 {

static float AsFloat(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

static GLenum Blend(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

static GLenum Compare(DWORD c) {
  switch (c) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

static GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

void Device::ApplyRenderStates() {
  const DWORD* rs = renderStates_;
  // Clear opens every write mask, so the masks go out with every draw.
  DWORD write = rs[D3DRS_COLORWRITEENABLE];
  glColorMask(write & 1 ? GL_TRUE : GL_FALSE, write & 2 ? GL_TRUE : GL_FALSE,
              write & 4 ? GL_TRUE : GL_FALSE, write & 8 ? GL_TRUE : GL_FALSE);
  glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  const bool stencil = rs[D3DRS_STENCILENABLE] && params_.EnableAutoDepthStencil;
  glStencilMask(stencil ? rs[D3DRS_STENCILWRITEMASK] & 0xFF : 0xFF);
  const bool depthStencil = params_.EnableAutoDepthStencil != FALSE;
  if (glCache_.valid && glCache_.depthStencil == depthStencil &&
      std::memcmp(glCache_.renderStates, rs, sizeof glCache_.renderStates) == 0)
    return;
  std::memcpy(glCache_.renderStates, rs, sizeof glCache_.renderStates);
  glCache_.depthStencil = depthStencil;
  glCache_.valid = true;
  bool depth = params_.EnableAutoDepthStencil && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  if (depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  if (rs[D3DRS_ALPHABLENDENABLE]) {
    glEnable(GL_BLEND);
    glBlendFunc(Blend(rs[D3DRS_SRCBLEND]), Blend(rs[D3DRS_DESTBLEND]));
  } else {
    glDisable(GL_BLEND);
  }
  // The picture is upright in GL as in D3D, so "clockwise on screen" means the same in both;
  // D3D culls the winding it names, GL culls the back of the front it is told.
  switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    case D3DCULL_CCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
    default:
      glDisable(GL_CULL_FACE);
      break;
  }
  if (stencil) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(Compare(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF] & 0xFF),
                  rs[D3DRS_STENCILMASK] & 0xFF);
    glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                StencilOp(rs[D3DRS_STENCILPASS]));
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                   : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                             : GL_FILL);
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
  if (rs[D3DRS_DITHERENABLE]) glEnable(GL_DITHER); else glDisable(GL_DITHER);
  if (rs[D3DRS_NORMALIZENORMALS]) glEnable(GL_NORMALIZE); else glDisable(GL_NORMALIZE);
  glPointSize(std::clamp(AsFloat(rs[D3DRS_POINTSIZE]), 1.0f, 64.0f));
  // Sprites take their texture coordinates from the point, on the first stage.
  if (rs[D3DRS_POINTSPRITEENABLE]) {
    glEnable(GL_POINT_SPRITE);
    gl::ActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
  } else {
    glDisable(GL_POINT_SPRITE);
  }
  glDisable(GL_ALPHA_TEST);  // done in the fragment program
  glDisable(GL_FOG);
}

// D3D8's lighting on the fixed-function GL pipeline: lights in view space.
static void ApplyLighting(bool on, const D3DMATRIX& view, const std::map<DWORD, D3DLIGHT8>& lights,
                          const std::map<DWORD, bool>& lightsOn, const D3DMATERIAL8& material,
                          const DWORD* rs, bool hasDiffuse) {
  if (!on) {
    glDisable(GL_LIGHTING);
    return;
  }
  glEnable(GL_LIGHTING);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&view.m[0][0]);
  float ambient[4];
  ColorOf(rs[D3DRS_AMBIENT], ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] ? 1 : 0);
  int unit = 0;
  for (auto& [index, light] : lights) {
    if (unit >= 8) break;
    auto on = lightsOn.find(index);
    if (on == lightsOn.end() || !on->second) continue;
    GLenum l = GL_LIGHT0 + unit++;
    glEnable(l);
    glLightfv(l, GL_DIFFUSE, &light.Diffuse.r);
    glLightfv(l, GL_SPECULAR, &light.Specular.r);
    glLightfv(l, GL_AMBIENT, &light.Ambient.r);
    float position[4];
    if (light.Type == D3DLIGHT_DIRECTIONAL) {
      position[0] = -light.Direction.x, position[1] = -light.Direction.y;
      position[2] = -light.Direction.z, position[3] = 0;
    } else {
      position[0] = light.Position.x, position[1] = light.Position.y;
      position[2] = light.Position.z, position[3] = 1;
    }
    glLightfv(l, GL_POSITION, position);
    glLightf(l, GL_CONSTANT_ATTENUATION, light.Attenuation0);
    glLightf(l, GL_LINEAR_ATTENUATION, light.Attenuation1);
    glLightf(l, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
  }
  for (; unit < 8; ++unit) glDisable(GL_LIGHT0 + unit);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &material.Diffuse.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &material.Ambient.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &material.Specular.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &material.Emissive.r);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.Power, 0.0f, 128.0f));
  if (rs[D3DRS_COLORVERTEX] && hasDiffuse && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1) {
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  } else {
    glDisable(GL_COLOR_MATERIAL);
  }
}

// GL's fill rule takes the lower edge of a shape whose edge runs through pixel centres, D3D's
// the upper: moving everything up by a fraction of a pixel makes GL pick the rows D3D picks.
constexpr double kFillNudge = 1.0 / 128.0;

static bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void Device::ApplyTransforms(bool pretransformed) {
  int tw = TargetWidth(), th = TargetHeight();
  GlCache& c = glCache_;
  if (c.transformsValid && c.pretransformed == pretransformed && c.targetWidth == tw &&
      c.targetHeight == th &&
      (pretransformed ||
       (SameMatrix(c.world, world_) && SameMatrix(c.view, view_) &&
        SameMatrix(c.projection, projection_) &&
        std::memcmp(&c.viewport, &viewport_, sizeof viewport_) == 0)))
    return;
  c.transformsValid = true;
  c.pretransformed = pretransformed;
  c.targetWidth = tw;
  c.targetHeight = th;
  c.world = world_;
  c.view = view_;
  c.projection = projection_;
  c.viewport = viewport_;
  if (pretransformed) {
    // Screen pixels; D3D8 puts pixel centres on integers, GL on halves.
    glViewport(0, 0, tw, th);
    glDepthRange(0.0, 1.0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, tw - 0.5, th - 0.5 + kFillNudge, -0.5 + kFillNudge, 0.0, -1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return;
  }
  glViewport(GLint(viewport_.X), GLint(th - int(viewport_.Y + viewport_.Height)),
             GLsizei(viewport_.Width), GLsizei(viewport_.Height));
  glDepthRange(viewport_.MinZ, viewport_.MaxZ);
  // Depth [0, w] to [-w, w], then the half-pixel shift, both after the D3D projection.
  D3DMATRIX fix = {};
  fix._11 = fix._22 = fix._44 = 1.0f;
  fix._33 = 2.0f;
  fix._43 = -1.0f;
  fix._41 = 1.0f / float(viewport_.Width);
  fix._42 = -(1.0f - 2.0f * float(kFillNudge)) / float(viewport_.Height);
  D3DMATRIX p = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) p.m[i][j] += projection_.m[i][k] * fix.m[k][j];
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(&p.m[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&view_.m[0][0]);
  glMultMatrixf(&world_.m[0][0]);
}

// ---- fragment programs --------------------------------------------------------------------
static std::string Argument(DWORD arg, bool alpha) {
  std::string value;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "diffuse"; break;
    case D3DTA_CURRENT: value = "current"; break;
    case D3DTA_TEXTURE: value = "tex"; break;
    case D3DTA_TFACTOR: value = "tfactor"; break;
    case D3DTA_SPECULAR: value = "specular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    default: value = "current"; break;
  }
  if (arg & D3DTA_ALPHAREPLICATE) value += ".aaaa";
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  return value + (alpha ? ".a" : ".rgb");
}

static std::string Operation(DWORD op, const std::string& a0, const std::string& a1,
                             const std::string& a2, bool alpha) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE: return a1 + " * " + a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", tex.a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", tfactor.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    case D3DTOP_DOTPRODUCT3:
      return std::string(alpha ? "" : "vec3") + "(4.0 * dot(" + a1 + " - 0.5, " + a2 + " - 0.5))";
    default: return a1 + " * " + a2;
  }
}

// The program of the stages in use and the alpha test.
static std::string StageSource(const DWORD stages[kStages][kStageStates],
                               const bool textured[kStages], DWORD alphaFunc, bool specular,
                               DWORD fog) {
  std::string s = "#version 120\n";
  for (int i = 0; i < kStages; ++i) s += "uniform sampler2D Texture" + std::to_string(i) + ";\n";
  s += "uniform vec4 tfactor;\nuniform float alphaRef;\nuniform vec4 fogColor;\nuniform vec4 fogParams;\n";
  s += "void main() {\n  vec4 diffuse = gl_Color;\n  vec4 specular = gl_SecondaryColor;\n";
  s += "  vec4 current = diffuse;\n  vec4 temp = vec4(0.0);\n  vec4 tex;\n";
  for (int i = 0; i < kStages; ++i) {
    const DWORD* ts = stages[i];
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    std::string index = std::to_string(i);
    if (textured[i])
      s += "  tex = texture2D(Texture" + index + ", gl_TexCoord[" +
           std::to_string(std::min<DWORD>(ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF, 3)) + "].xy);\n";
    else
      s += "  tex = vec4(1.0);\n";  // an empty stage samples opaque white
    std::string colour =
        Operation(ts[D3DTSS_COLOROP], Argument(ts[D3DTSS_COLORARG0], false),
                  Argument(ts[D3DTSS_COLORARG1], false), Argument(ts[D3DTSS_COLORARG2], false),
                  false);
    std::string alpha = ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE
                            ? std::string("current.a")
                            : Operation(ts[D3DTSS_ALPHAOP], Argument(ts[D3DTSS_ALPHAARG0], true),
                                        Argument(ts[D3DTSS_ALPHAARG1], true),
                                        Argument(ts[D3DTSS_ALPHAARG2], true), true);
    std::string target = ts[D3DTSS_RESULTARG] == D3DTA_TEMP ? "temp" : "current";
    s += "  " + target + " = clamp(vec4(" + colour + ", " + alpha + "), 0.0, 1.0);\n";
  }
  if (specular) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  // Fog after the specular sum, before the alpha test; fogParams holds start, end, density.
  if (fog) {
    s += "  float d = gl_FogFragCoord;\n  float f = 1.0;\n";
    switch (fog) {
      case D3DFOG_EXP: s += "  f = exp(-fogParams.z * d);\n"; break;
      case D3DFOG_EXP2: s += "  f = exp(-(fogParams.z * d) * (fogParams.z * d));\n"; break;
      case D3DFOG_LINEAR:
        s += "  if (fogParams.y != fogParams.x) f = (fogParams.y - d) / (fogParams.y - fogParams.x);\n";
        break;
      default: s += "  f = gl_SecondaryColor.a;\n"; break;
    }
    s += "  current.rgb = mix(fogColor.rgb, current.rgb, clamp(f, 0.0, 1.0));\n";
  }
  // Alpha compares in D3D's 0..255 steps.
  const char* test = nullptr;
  switch (alphaFunc) {
    case D3DCMP_NEVER: test = "false"; break;
    case D3DCMP_LESS: test = "a < alphaRef"; break;
    case D3DCMP_EQUAL: test = "a == alphaRef"; break;
    case D3DCMP_LESSEQUAL: test = "a <= alphaRef"; break;
    case D3DCMP_GREATER: test = "a > alphaRef"; break;
    case D3DCMP_NOTEQUAL: test = "a != alphaRef"; break;
    case D3DCMP_GREATEREQUAL: test = "a >= alphaRef"; break;
    default: break;
  }
  if (test) {
    s += "  float a = floor(current.a * 255.0 + 0.5);\n";
    s += std::string("  if (!(") + test + ")) discard;\n";
  }
  s += "  gl_FragColor = current;\n}\n";
  return s;
}

// The vertex stage of unlit draws (lit ones keep the fixed pipeline's lighting). It gives
// pre-transformed vertices their w back from 1/w, so their attributes interpolate with
// perspective as D3D's do; it sizes scaled points; its fog distance is the eye depth (the
// screen depth for pre-transformed vertices).
static std::string VertexSource(bool pretransformed, bool pointScale) {
  std::string s = "#version 120\nuniform vec4 pointParams;\nuniform vec4 pointRange;\n";
  s += "void main() {\n";
  if (pretransformed) {
    s += "  float w = gl_Vertex.w > 0.0 ? 1.0 / gl_Vertex.w : 1.0;\n";
    s += "  gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xyz, 1.0) * w;\n";
    s += "  gl_FogFragCoord = gl_Vertex.z;\n";
  } else {
    s += "  gl_Position = ftransform();\n";
    s += "  vec4 eye = gl_ModelViewMatrix * gl_Vertex;\n";
    s += "  gl_FogFragCoord = abs(eye.z);\n";
    if (pointScale) {
      // Screen size = viewport height x size x sqrt(1 / (A + B d + C d^2)).
      s += "  float d = length(eye.xyz);\n";
      s += "  float k = pointParams.y + pointParams.z * d + pointParams.w * d * d;\n";
      s += "  gl_PointSize = clamp(pointRange.z * pointParams.x * sqrt(1.0 / max(k, 1e-6)), "
           "pointRange.x, pointRange.y);\n";
    }
  }
  s += "  gl_FrontColor = gl_Color;\n  gl_FrontSecondaryColor = gl_SecondaryColor;\n";
  for (int i = 0; i < kStages; ++i)
    s += "  gl_TexCoord[" + std::to_string(i) + "] = gl_MultiTexCoord" + std::to_string(i) + ";\n";
  return s + "}\n";
}

static GLuint CompileStage(GLenum type, const char* text) {
  GLuint shader = gl::CreateShader(type);
  gl::ShaderSource(shader, 1, &text, nullptr);
  gl::CompileShader(shader);
  GLint ok = 0;
  gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: stage program does not compile: %s\n", log);
    gl::DeleteShader(shader);
    return 0;
  }
  return shader;
}

// The fragment program, with its vertex stage unless the draw is lit.
static unsigned int Compile(const std::string& source, const std::string& vertexSource) {
  GLuint shader = CompileStage(GL_FRAGMENT_SHADER, source.c_str());
  if (!shader) return 0;
  GLuint vertices = vertexSource.empty() ? 0 : CompileStage(GL_VERTEX_SHADER, vertexSource.c_str());
  GLuint program = gl::CreateProgram();
  gl::AttachShader(program, shader);
  if (vertices) gl::AttachShader(program, vertices);
  gl::LinkProgram(program);
  gl::DeleteShader(shader);
  if (vertices) gl::DeleteShader(vertices);
  GLint ok = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    gl::DeleteProgram(program);
    return 0;
  }
  gl::UseProgram(program);
  for (int i = 0; i < kStages; ++i) {
    std::string name = "Texture" + std::to_string(i);
    gl::Uniform1i(gl::GetUniformLocation(program, name.c_str()), i);
  }
  return program;
}

static GLenum Address(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

// The sampler state of stage `ts` on the texture bound to the active unit, sent only when it
// differs from what the texture last got.
static void ApplySampler(Texture* texture, const DWORD* ts) {
  const bool linearMin = ts[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
  GLenum min = linearMin ? GL_LINEAR : GL_NEAREST;
  // With one level there is nothing to filter between: the plain filters sample the same
  // texels without working out a level per pixel.
  if (texture->Levels().size() > 1) {
    if (ts[D3DTSS_MIPFILTER] == D3DTEXF_POINT)
      min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (ts[D3DTSS_MIPFILTER] >= D3DTEXF_LINEAR)
      min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  Texture::Sampler sampler;
  sampler.valid = true;
  sampler.minFilter = GLint(min);
  sampler.magFilter = ts[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  sampler.wrapS = GLint(Address(ts[D3DTSS_ADDRESSU]));
  sampler.wrapT = GLint(Address(ts[D3DTSS_ADDRESSV]));
  sampler.border = ts[D3DTSS_BORDERCOLOR];
  if (texture->appliedSampler == sampler) return;
  texture->appliedSampler = sampler;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler.minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampler.wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampler.wrapT);
  float border[4];
  ColorOf(ts[D3DTSS_BORDERCOLOR], border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

bool Device::BindStageTexture(int stage) {
  GlCache& cache = glCache_;
  auto* texture = static_cast<Texture*>(textures_[stage]);
  if (!texture || stageStates_[stage][D3DTSS_COLOROP] == D3DTOP_DISABLE) {
    if (cache.bound[stage] != 0) {
      gl::ActiveTexture(GL_TEXTURE0 + stage);
      glBindTexture(GL_TEXTURE_2D, 0);
      cache.bound[stage] = 0;
    }
    return false;
  }
  gl::ActiveTexture(GL_TEXTURE0 + stage);
  if (texture->Name() == 0 || texture->Dirty() || cache.bound[stage] != texture->Name()) {
    const bool made = texture->Name() == 0;
    const unsigned int name = texture->Bind();
    // A new GL name may be one a deleted texture had: no unit can still hold it.
    if (made)
      for (unsigned int& other : cache.bound)
        if (other == name) other = ~0u;
    cache.bound[stage] = name;
  }
  ApplySampler(texture, stageStates_[stage]);
  return true;
}

void Device::ApplyStages() {
  if (!glCache_.bindingsValid) {
    for (unsigned int& name : glCache_.bound) name = ~0u;
    glCache_.bindingsValid = true;
  }
  bool textured[kStages];
  for (int i = 0; i < kStages; ++i) textured[i] = BindStageTexture(i);
  gl::ActiveTexture(GL_TEXTURE0);
  const Shape shape = DrawShape();
  // Scaled points take their size from the vertex stage.
  if (shape.pointScale && !shape.lit)
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  else
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
  UseProgram(StageProgram(shape, textured));
}

bool Device::SameStagesAsLastProgram(const Shape& shape, const bool textured[kStages]) const {
  const GlCache& c = glCache_;
  return c.programValid && c.shape == shape &&
         std::memcmp(c.textured, textured, sizeof c.textured) == 0 &&
         std::memcmp(c.stageStates, stageStates_, sizeof c.stageStates) == 0;
}

// What the generated source depends on: the shape and, up to the first disabled stage, each
// stage's operations, arguments, coordinate set and whether it has a texture.
std::vector<DWORD> Device::StageProgramKey(const Shape& shape, const bool textured[kStages]) const {
  std::vector<DWORD> key;
  key.reserve(kStages * 11 + 6);
  key.insert(key.end(), {shape.alphaFunc, shape.fog, shape.specular, shape.lit, shape.pretransformed,
                         shape.pointScale});
  for (int i = 0; i < kStages; ++i) {
    const DWORD* ts = stageStates_[i];
    key.push_back(ts[D3DTSS_COLOROP]);
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    for (auto state : {D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
                       D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_RESULTARG,
                       D3DTSS_TEXCOORDINDEX})
      key.push_back(ts[state]);
    key.push_back(textured[i]);
  }
  return key;
}

Device::Program Device::CompileStageProgram(const Shape& shape, const bool textured[kStages]) const {
  Program made;
  made.name = Compile(StageSource(stageStates_, textured, shape.alphaFunc, shape.specular, shape.fog),
                      shape.lit ? std::string() : VertexSource(shape.pretransformed, shape.pointScale));
  if (made.name) {
    made.tfactor = gl::GetUniformLocation(made.name, "tfactor");
    made.alphaRef = gl::GetUniformLocation(made.name, "alphaRef");
    made.fogColor = gl::GetUniformLocation(made.name, "fogColor");
    made.fogParams = gl::GetUniformLocation(made.name, "fogParams");
    made.pointParams = gl::GetUniformLocation(made.name, "pointParams");
    made.pointRange = gl::GetUniformLocation(made.name, "pointRange");
  }
  return made;
}

// The program of the stages in use: the last one while nothing it depends on changed, else
// the cached one of the same key, else a new one.
const Device::Program& Device::StageProgram(const Shape& shape, const bool textured[kStages]) {
  GlCache& c = glCache_;
  if (SameStagesAsLastProgram(shape, textured)) return *c.program;
  std::vector<DWORD> key = StageProgramKey(shape, textured);
  auto found = programs_.find(key);
  if (found == programs_.end())
    found = programs_.emplace(std::move(key), CompileStageProgram(shape, textured)).first;
  c.programValid = true;
  c.shape = shape;
  std::memcpy(c.textured, textured, sizeof c.textured);
  std::memcpy(c.stageStates, stageStates_, sizeof c.stageStates);
  c.program = nullptr;  // a new program: its uniforms go out
  return found->second;
}

Device::Shape Device::DrawShape() const {
  const DWORD* rs = renderStates_;
  Shape shape;
  shape.alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS);
  shape.specular = rs[D3DRS_SPECULARENABLE] && (fvf_ & D3DFVF_SPECULAR);
  shape.pretransformed = (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  shape.lit = rs[D3DRS_LIGHTING] && !shape.pretransformed;
  shape.pointScale = rs[D3DRS_POINTSCALEENABLE] && !shape.pretransformed;
  shape.fog = 0;
  if (rs[D3DRS_FOGENABLE]) {
    // The table mode wins over the vertex mode; with neither, the vertices carry the factor
    // in their specular alpha.
    DWORD mode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    if (mode == D3DFOG_EXP || mode == D3DFOG_EXP2 || mode == D3DFOG_LINEAR)
      shape.fog = mode;
    else if (fvf_ & D3DFVF_SPECULAR)
      shape.fog = 4;
  }
  return shape;
}

void Device::UniformStates(DWORD out[kUniformStates]) const {
  const D3DRENDERSTATETYPE states[] = {D3DRS_TEXTUREFACTOR, D3DRS_ALPHAREF,     D3DRS_FOGCOLOR,
                                       D3DRS_FOGSTART,      D3DRS_FOGEND,       D3DRS_FOGDENSITY,
                                       D3DRS_POINTSIZE,     D3DRS_POINTSIZE_MIN, D3DRS_POINTSIZE_MAX,
                                       D3DRS_POINTSCALE_A,  D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C};
  static_assert(sizeof states / sizeof states[0] == kUniformStates - 1, "uniform states");
  for (int i = 0; i < kUniformStates - 1; ++i) out[i] = renderStates_[states[i]];
  out[kUniformStates - 1] = viewport_.Height;
}

void Device::UseProgram(const Program& program) {
  GlCache& c = glCache_;
  DWORD u[kUniformStates];
  UniformStates(u);
  if (c.program == &program && std::memcmp(c.uniforms, u, sizeof u) == 0) return;
  gl::UseProgram(program.name);
  if (program.name) {
    auto colour = [](int location, DWORD f) {
      gl::Uniform4f(location, ((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                    (f >> 24) / 255.0f);
    };
    colour(program.tfactor, u[0]);
    gl::Uniform1f(program.alphaRef, float(u[1] & 0xFF));
    colour(program.fogColor, u[2]);
    gl::Uniform4f(program.fogParams, AsFloat(u[3]), AsFloat(u[4]), AsFloat(u[5]), 0.0f);
    gl::Uniform4f(program.pointParams, AsFloat(u[6]), AsFloat(u[9]), AsFloat(u[10]), AsFloat(u[11]));
    gl::Uniform4f(program.pointRange, AsFloat(u[7]), AsFloat(u[8]), float(u[12]), 0.0f);
  }
  c.program = &program;
  std::memcpy(c.uniforms, u, sizeof u);
}

// ---- draws --------------------------------------------------------------------------------
// The vertices `count` primitives read; 0 for a type the layer cannot draw or a count whose
// vertices no buffer could hold (the sums are made wide, so no count wraps to a small one).
static UINT VerticesOf(D3DPRIMITIVETYPE type, UINT count, GLenum* mode) {
  uint64_t n = count;
  switch (type) {
    case D3DPT_POINTLIST: *mode = GL_POINTS; break;
    case D3DPT_LINELIST: *mode = GL_LINES; n *= 2; break;
    case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; n += 1; break;
    case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; n *= 3; break;
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; n += 2; break;
    case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; n += 2; break;
    default: return 0;
  }
  return n > (1u << 28) ? 0 : UINT(n);
}

// Bytes of one vertex of a fixed-function format; 0 for a format the layer cannot draw.
static UINT VertexSize(DWORD fvf) {
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return 0;
  UINT size = position == D3DFVF_XYZ ? 12 : 16;
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (sets > 4) return 0;
  return size + sets * 8;
}

// The vertices a draw reads, or 0 when it reads past its buffer or its format or type cannot
// be drawn: every vertex a draw reads must lie inside the buffer.
UINT Device::VerticesToDraw(D3DPRIMITIVETYPE type, UINT count, size_t vertexBytes, UINT stride,
                            const void* indices, size_t indexCount, bool wideIndices,
                            unsigned int* mode) const {
  const UINT needed = VerticesOf(type, count, mode);
  const UINT size = VertexSize(fvf_);
  if (needed == 0 || size == 0 || stride < size) return 0;
  const size_t vertexCount = vertexBytes >= size ? (vertexBytes - size) / stride + 1 : 0;
  if (!indices) return needed <= vertexCount ? needed : 0;
  if (indexCount < needed) return 0;
  UINT top = 0;
  for (UINT i = 0; i < needed; ++i) {
    const UINT v = wideIndices ? static_cast<const uint32_t*>(indices)[i]
                               : static_cast<const uint16_t*>(indices)[i];
    top = std::max(top, v);
  }
  return size_t(top) < vertexCount ? needed : 0;
}

void Device::ApplyDrawState(bool pretransformed) {
  const bool lit = !pretransformed && renderStates_[D3DRS_LIGHTING];
  ApplyRenderStates();
  ApplyTransforms(pretransformed);
  ApplyLighting(lit, view_, lights_, lightsOn_, material_, renderStates_, (fvf_ & D3DFVF_DIFFUSE) != 0);
  // Lighting loads the view alone to place the lights; the vertices need the world too.
  if (lit) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&view_.m[0][0]);
    glMultMatrixf(&world_.m[0][0]);
  }
  ApplyStages();
}

// Points GL's client arrays at the fields of the vertex format, in the order the format lays
// them out; arrays the format lacks are switched off.
void Device::BindVertexArrays(const BYTE* vertices, UINT stride, bool pretransformed) {
  const BYTE* at = vertices;
  const GLsizei step = GLsizei(stride);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Pre-transformed vertices hand their 1/w to the vertex stage.
  glVertexPointer(pretransformed ? 4 : 3, GL_FLOAT, step, at);
  at += pretransformed ? 16 : 12;
  if (fvf_ & D3DFVF_NORMAL) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, step, at);
    at += 12;
  } else {
    glDisableClientState(GL_NORMAL_ARRAY);
    // Only lighting reads the normal.
    if (!pretransformed && renderStates_[D3DRS_LIGHTING]) glNormal3f(0, 0, 0);
  }
  if (fvf_ & D3DFVF_PSIZE) at += 4;
  if (fvf_ & D3DFVF_DIFFUSE) {
    // D3DCOLOR lies in memory as B, G, R, A.
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, step, at);
    at += 4;
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
  }
  if (fvf_ & D3DFVF_SPECULAR) {
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    gl::SecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, step, at);
    at += 4;
  } else {
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  }
  const UINT sets = (fvf_ & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (UINT i = 0; i < kStages; ++i) {
    gl::ClientActiveTexture(GL_TEXTURE0 + i);
    if (i < sets) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, step, at + i * 8);
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  gl::ClientActiveTexture(GL_TEXTURE0);
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT count, const BYTE* vertices,
                     size_t vertexBytes, UINT stride, const void* indices, size_t indexCount,
                     bool wideIndices) {
  GLenum mode = GL_POINTS;
  const UINT needed =
      vertices ? VerticesToDraw(type, count, vertexBytes, stride, indices, indexCount, wideIndices, &mode) : 0;
  if (needed == 0) return D3DERR_INVALIDCALL;
  MakeCurrent();
  const bool pretransformed = (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  ApplyDrawState(pretransformed);
  BindVertexArrays(vertices, stride, pretransformed);
  if (indices)
    glDrawElements(mode, GLsizei(needed), wideIndices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
  else
    glDrawArrays(mode, 0, GLsizei(needed));
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) {
  if (!stream_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
  const std::vector<BYTE>& bytes = stream_->Bytes();
  size_t offset = size_t(startVertex) * streamStride_;
  if (offset >= bytes.size()) return D3DERR_INVALIDCALL;
  return Draw(type, count, bytes.data() + offset, bytes.size() - offset, streamStride_, nullptr,
              0, false);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex,
                                     UINT count) {
  if (!stream_ || !indices_ || streamStride_ == 0) return D3DERR_INVALIDCALL;
  const std::vector<BYTE>& bytes = stream_->Bytes();
  const std::vector<BYTE>& index = indices_->Bytes();
  bool wide = indices_->Format() == D3DFMT_INDEX32;
  size_t indexSize = wide ? 4 : 2;
  size_t offset = size_t(baseVertex_) * streamStride_;
  size_t first = size_t(startIndex) * indexSize;
  if (offset >= bytes.size() || first >= index.size()) return D3DERR_INVALIDCALL;
  return Draw(type, count, bytes.data() + offset, bytes.size() - offset, streamStride_,
              index.data() + first, (index.size() - first) / indexSize, wide);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data,
                                UINT stride) {
  GLenum mode;
  UINT needed = VerticesOf(type, count, &mode);
  if (!data || needed == 0) return D3DERR_INVALIDCALL;
  // The caller's array holds exactly the vertices the primitives need.
  HRESULT result = Draw(type, count, static_cast<const BYTE*>(data), size_t(needed) * stride,
                        stride, nullptr, 0, false);
  // D3D8 unsets the stream after a draw from user memory.
  SetStreamSource(0, nullptr, 0);
  return result;
}

}  // namespace host::d3d8
