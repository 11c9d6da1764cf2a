// Drawing: D3D state into GL state, vertex formats into client arrays, texture stages into
// generated fragment programs.
#include <SDL.h>

#include <algorithm>
#include <cmath>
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

static GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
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
    // The two "both" factors set the destination factor too, whatever DESTBLEND says.
    GLenum src = Blend(rs[D3DRS_SRCBLEND]), dst = Blend(rs[D3DRS_DESTBLEND]);
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) src = GL_ONE_MINUS_SRC_ALPHA, dst = GL_SRC_ALPHA;
    glBlendFunc(src, dst);
    gl::BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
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
  // Flat shading takes each triangle's first vertex, as D3D does. Only flat draws change the
  // convention: the rasteriser sets its interpolation up from the provoking vertex, so smooth
  // draws would land their texel edges a rounding step apart.
  const bool flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  glShadeModel(flat ? GL_FLAT : GL_SMOOTH);
  if (gl::ProvokingVertex) gl::ProvokingVertex(flat ? GL_FIRST_VERTEX_CONVENTION : GL_LAST_VERTEX_CONVENTION);
  if (rs[D3DRS_DITHERENABLE]) glEnable(GL_DITHER); else glDisable(GL_DITHER);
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
  // The largest level a draw may use, and a bias added to the level it works out.
  sampler.baseLevel = int(std::min<DWORD>(ts[D3DTSS_MAXMIPLEVEL], DWORD(texture->Levels().size() - 1)));
  sampler.lodBias = ts[D3DTSS_MIPMAPLODBIAS];
  if (texture->appliedSampler == sampler) return;
  texture->appliedSampler = sampler;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler.minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampler.wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampler.wrapT);
  float border[4];
  ColorOf(ts[D3DTSS_BORDERCOLOR], border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, sampler.baseLevel);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, AsFloat(sampler.lodBias));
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
  ProgramKey key;
  MakeProgramKey(textured, &key);
  Program& program = ProgramFor(key);
  // Scaled points take their size from the vertex stage.
  if (!glCache_.pointSizeValid || glCache_.programPointSize != bool(key.pointScale)) {
    if (key.pointScale)
      glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    else
      glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glCache_.programPointSize = key.pointScale;
    glCache_.pointSizeValid = true;
  }
  UseProgram(program);
}

// Where a lit vertex takes a material colour: the vertex colour the source names when the
// vertex has it and vertex colours are on, else the material.
static MaterialFrom MaterialSource(DWORD source, DWORD fvf, bool colorVertex) {
  if (colorVertex && source == D3DMCS_COLOR1 && (fvf & D3DFVF_DIFFUSE)) return kFromDiffuse;
  if (colorVertex && source == D3DMCS_COLOR2 && (fvf & D3DFVF_SPECULAR)) return kFromSpecular;
  return kFromMaterial;
}

// A projection that keeps w at 1 leaves nothing to fog by in w: D3D then fogs by the
// depth-buffer z.
static bool Orthographic(const D3DMATRIX& p) {
  return p._14 == 0.0f && p._24 == 0.0f && p._34 == 0.0f && p._44 == 1.0f;
}

static bool IsFogMode(DWORD mode) { return mode == D3DFOG_EXP || mode == D3DFOG_EXP2 || mode == D3DFOG_LINEAR; }

void Device::KeyVertexStage(ProgramKey* key) const {
  const DWORD* rs = renderStates_;
  const bool pretransformed = (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  key->pretransformed = pretransformed;
  key->lit = rs[D3DRS_LIGHTING] && !pretransformed;
  key->pointScale = rs[D3DRS_POINTSCALEENABLE] && !pretransformed;
  key->hasNormal = (fvf_ & D3DFVF_NORMAL) != 0;
  key->hasSpecular = (fvf_ & D3DFVF_SPECULAR) != 0;
  if (key->lit) {
    key->normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE;
    key->localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
    key->specularLighting = rs[D3DRS_SPECULARENABLE] != FALSE;
    const bool colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
    key->diffuse = MaterialSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], fvf_, colorVertex);
    key->ambient = MaterialSource(rs[D3DRS_AMBIENTMATERIALSOURCE], fvf_, colorVertex);
    key->specular = MaterialSource(rs[D3DRS_SPECULARMATERIALSOURCE], fvf_, colorVertex);
    key->emissive = MaterialSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], fvf_, colorVertex);
    int n = 0;
    for (DWORD index : ActiveLights()) key->lights[n++] = uint8_t(lights_.at(index).Type);
  }
  if (rs[D3DRS_FOGENABLE]) {
    // The table mode wins over the vertex mode; with neither, the vertices carry the factor
    // in their specular alpha. Pre-transformed vertices fog by their z either way.
    const DWORD table = rs[D3DRS_FOGTABLEMODE], vertex = rs[D3DRS_FOGVERTEXMODE];
    if (IsFogMode(table)) {
      key->fogMode = uint8_t(table);
      key->fog = pretransformed || Orthographic(projection_) ? kFogByScreenDepth : kFogByEyeDepth;
    } else if (IsFogMode(vertex)) {
      key->fogMode = uint8_t(vertex);
      key->fog = pretransformed ? kFogByScreenDepth : kFogPerVertex;
    } else if (key->hasSpecular) {
      key->fog = kFogBySpecularAlpha;
    }
  }
}

// A stage without a texture whose operation reads one passes the previous result through,
// as D3D drivers do; the first stage passes the diffuse colour.
static bool ReadsMissingTexture(DWORD op, const DWORD args[3]) {
  if (op == D3DTOP_DISABLE) return false;
  auto reads = [&](int i) { return (args[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  return (reads(1) && op != D3DTOP_SELECTARG2) || (reads(2) && op != D3DTOP_SELECTARG1) ||
         (reads(0) && (op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP));
}

void Device::KeyStages(const bool textured[kStages], ProgramKey* key) const {
  const bool pretransformed = key->pretransformed;
  int count = 0;
  while (count < kStages && stageStates_[count][D3DTSS_COLOROP] != D3DTOP_DISABLE) ++count;
  key->stageCount = uint8_t(count);
  for (int i = 0; i < count; ++i) {
    const DWORD* ts = stageStates_[i];
    ProgramKey::Stage& st = key->stages[i];
    st.textured = textured[i];
    st.colorOp = ts[D3DTSS_COLOROP];
    st.colorArg[0] = ts[D3DTSS_COLORARG0], st.colorArg[1] = ts[D3DTSS_COLORARG1], st.colorArg[2] = ts[D3DTSS_COLORARG2];
    st.alphaOp = ts[D3DTSS_ALPHAOP];
    st.alphaArg[0] = ts[D3DTSS_ALPHAARG0], st.alphaArg[1] = ts[D3DTSS_ALPHAARG1], st.alphaArg[2] = ts[D3DTSS_ALPHAARG2];
    st.resultArg = ts[D3DTSS_RESULTARG];
    if (!textured[i] && ReadsMissingTexture(st.colorOp, st.colorArg)) {
      st.colorOp = D3DTOP_SELECTARG1;
      st.colorArg[1] = D3DTA_CURRENT;
    }
    if (!textured[i] && ReadsMissingTexture(st.alphaOp, st.alphaArg)) {
      st.alphaOp = D3DTOP_SELECTARG1;
      st.alphaArg[1] = D3DTA_CURRENT;
    }
    ProgramKey::Coordinates& c = key->coordinates[i];
    c.set = uint8_t(std::min<DWORD>(ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF, kStages - 1));
    // Screen vertices skip the vertex pipeline and its texture transforms.
    const DWORD flags = pretransformed ? DWORD(D3DTTFF_DISABLE) : ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    c.count = uint8_t(std::min<DWORD>(flags & 0xFF, 4));
    c.projected = c.count && (flags & D3DTTFF_PROJECTED);
  }
}

void Device::MakeProgramKey(const bool textured[kStages], ProgramKey* key) const {
  const DWORD* rs = renderStates_;
  key->Clear();
  KeyVertexStage(key);
  KeyStages(textured, key);
  key->alphaFunc = uint8_t(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : DWORD(D3DCMP_ALWAYS));
  key->addSpecular = rs[D3DRS_SPECULARENABLE] && (key->lit || key->hasSpecular);
}

// The lights a lit draw uses: the enabled ones, lowest index first, as many as the caps allow.
std::vector<DWORD> Device::ActiveLights() const {
  std::vector<DWORD> active;
  for (const auto& [index, on] : lightsOn_)
    if (on && active.size() < size_t(kLights)) active.push_back(index);
  return active;
}

Device::Program& Device::ProgramFor(const ProgramKey& key) {
  GlCache& c = glCache_;
  if (c.program && c.programKey == key) return *c.program;
  auto found = programs_.find(key);
  if (found == programs_.end()) {
    Program made;
    made.name = CompileProgram(key);
    made.Locate(key);
    found = programs_.emplace(key, std::move(made)).first;
  }
  c.programKey = key;
  c.program = &found->second;
  return found->second;
}

void Device::Program::Locate(const ProgramKey& key) {
  lit = key.lit;
  pointScale = key.pointScale;
  for (int i = 0; i < kStages; ++i) transformed |= key.coordinates[i].count != 0;
  if (!name) return;
  auto at = [this](const char* uniform) { return gl::GetUniformLocation(name, uniform); };
  tfactor = at("tfactor");
  alphaRef = at("alphaRef");
  fogColor = at("fogColor");
  fogParams = at("fogParams");
  pointParams = at("pointParams");
  pointRange = at("pointRange");
  texMatrix = at("texMatrix");
  ambient = at("ambient");
  materialDiffuse = at("materialDiffuse");
  materialAmbient = at("materialAmbient");
  materialSpecular = at("materialSpecular");
  materialEmissive = at("materialEmissive");
  materialPower = at("materialPower");
  lightPosition = at("lightPosition");
  lightDirection = at("lightDirection");
  lightDiffuse = at("lightDiffuse");
  lightSpecular = at("lightSpecular");
  lightAmbient = at("lightAmbient");
  lightCone = at("lightCone");
  lightAttenuation = at("lightAttenuation");
}

bool Device::UniformGroup::Changed(const float* values, size_t count) {
  if (valid && sent.size() == count && std::memcmp(sent.data(), values, count * sizeof(float)) == 0) return false;
  sent.assign(values, values + count);
  valid = true;
  return true;
}

// Row vector times the matrix's upper rows: a point (w = 1) or a direction (w = 0).
static void Transform(const D3DVECTOR& v, float w, const D3DMATRIX& m, float out[4]) {
  for (int j = 0; j < 4; ++j) out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}

static void Normalise3(float v[4]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0)
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

// The lighting uniforms in the order the program declares them: the scene ambient, the
// material, then each light's seven vectors in camera space.
void Device::LightingValues(std::vector<float>* out) const {
  out->clear();
  auto push = [out](const float* v, int n) { out->insert(out->end(), v, v + n); };
  float ambient[4];
  ColorOf(renderStates_[D3DRS_AMBIENT], ambient);
  push(ambient, 4);
  push(&material_.Diffuse.r, 4);
  push(&material_.Ambient.r, 4);
  push(&material_.Specular.r, 4);
  push(&material_.Emissive.r, 4);
  push(&material_.Power, 1);
  for (DWORD index : ActiveLights()) {
    const D3DLIGHT8& light = lights_.at(index);
    float position[4], direction[4];
    Transform(light.Position, 1.0f, view_, position);
    Transform(light.Direction, 0.0f, view_, direction);
    Normalise3(direction);
    const float cone[4] = {light.Range, light.Falloff, std::cos(light.Theta / 2), std::cos(light.Phi / 2)};
    const float attenuation[4] = {light.Attenuation0, light.Attenuation1, light.Attenuation2, 0.0f};
    push(position, 4);
    push(direction, 4);
    push(&light.Diffuse.r, 4);
    push(&light.Specular.r, 4);
    push(&light.Ambient.r, 4);
    push(cone, 4);
    push(attenuation, 4);
  }
}

void Device::SendLighting(Program& program) {
  LightingValues(&lightingScratch_);
  if (!program.lighting.Changed(lightingScratch_.data(), lightingScratch_.size())) return;
  const float* v = lightingScratch_.data();
  gl::Uniform4fv(program.ambient, 1, v);
  gl::Uniform4fv(program.materialDiffuse, 1, v + 4);
  gl::Uniform4fv(program.materialAmbient, 1, v + 8);
  gl::Uniform4fv(program.materialSpecular, 1, v + 12);
  gl::Uniform4fv(program.materialEmissive, 1, v + 16);
  gl::Uniform1f(program.materialPower, v[20]);
  const int lights = int(lightingScratch_.size() - 21) / 28;
  const int locations[7] = {program.lightPosition, program.lightDirection, program.lightDiffuse,
                            program.lightSpecular,  program.lightAmbient,   program.lightCone,
                            program.lightAttenuation};
  std::vector<float> column(size_t(lights) * 4);
  for (int k = 0; k < 7; ++k) {
    for (int i = 0; i < lights; ++i) std::memcpy(&column[size_t(i) * 4], v + 21 + i * 28 + k * 4, 16);
    if (lights) gl::Uniform4fv(locations[k], lights, column.data());
  }
}

void Device::UseProgram(Program& program) {
  GlCache& c = glCache_;
  if (!c.boundValid || c.boundProgram != program.name) {
    gl::UseProgram(program.name);
    c.boundProgram = program.name;
    c.boundValid = true;
  }
  if (!program.name) return;
  const DWORD* rs = renderStates_;
  float colours[13];
  ColorOf(rs[D3DRS_TEXTUREFACTOR], colours);
  colours[4] = float(rs[D3DRS_ALPHAREF] & 0xFF);
  ColorOf(rs[D3DRS_FOGCOLOR], colours + 5);
  colours[9] = AsFloat(rs[D3DRS_FOGSTART]), colours[10] = AsFloat(rs[D3DRS_FOGEND]);
  colours[11] = AsFloat(rs[D3DRS_FOGDENSITY]), colours[12] = 0.0f;
  if (program.colours.Changed(colours, 13)) {
    gl::Uniform4fv(program.tfactor, 1, colours);
    gl::Uniform1f(program.alphaRef, colours[4]);
    gl::Uniform4fv(program.fogColor, 1, colours + 5);
    gl::Uniform4fv(program.fogParams, 1, colours + 9);
  }
  if (program.pointScale) {
    const float points[8] = {AsFloat(rs[D3DRS_POINTSIZE]),     AsFloat(rs[D3DRS_POINTSCALE_A]),
                             AsFloat(rs[D3DRS_POINTSCALE_B]),   AsFloat(rs[D3DRS_POINTSCALE_C]),
                             AsFloat(rs[D3DRS_POINTSIZE_MIN]), AsFloat(rs[D3DRS_POINTSIZE_MAX]),
                             float(viewport_.Height),          0.0f};
    if (program.points.Changed(points, 8)) {
      gl::Uniform4fv(program.pointParams, 1, points);
      gl::Uniform4fv(program.pointRange, 1, points + 4);
    }
  }
  if (program.transformed && program.texMatrices.Changed(&textureTransforms_[0].m[0][0], 16 * kStages))
    gl::UniformMatrix4fv(program.texMatrix, kStages, GL_FALSE, &textureTransforms_[0].m[0][0]);
  if (program.lit) SendLighting(program);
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
  ApplyRenderStates();
  ApplyTransforms(pretransformed);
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
