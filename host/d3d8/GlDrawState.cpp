// D3D state into GL state: render states, transforms, texture stages and samplers, and the
// generated program with its uniforms.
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
  gl_.ColorMask(rs[D3DRS_COLORWRITEENABLE]);
  const bool depth = HasDepth() && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  gl_.Enable(GL_DEPTH_TEST, depth);
  if (depth) {
    gl_.DepthFunc(Compare(rs[D3DRS_ZFUNC]));
    gl_.DepthMask(rs[D3DRS_ZWRITEENABLE] != FALSE);
  }
  const bool blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  gl_.Enable(GL_BLEND, blend);
  if (blend) {
    // The two "both" factors set the destination factor too, whatever DESTBLEND says.
    GLenum src = Blend(rs[D3DRS_SRCBLEND]), dst = Blend(rs[D3DRS_DESTBLEND]);
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) src = GL_SRC_ALPHA, dst = GL_ONE_MINUS_SRC_ALPHA;
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) src = GL_ONE_MINUS_SRC_ALPHA, dst = GL_SRC_ALPHA;
    gl_.BlendFunc(src, dst);
    gl_.BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
  }
  // The picture is upright in GL as in D3D, so "clockwise on screen" means the same in both;
  // D3D culls the winding it names, GL culls the back of the front it is told.
  const DWORD cull = rs[D3DRS_CULLMODE];
  gl_.Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
  if (cull == D3DCULL_CW || cull == D3DCULL_CCW) gl_.FrontFace(cull == D3DCULL_CW ? GL_CCW : GL_CW);
  const bool stencil = HasStencil() && rs[D3DRS_STENCILENABLE];
  gl_.Enable(GL_STENCIL_TEST, stencil);
  if (stencil) {
    gl_.StencilFunc(Compare(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF] & 0xFF), rs[D3DRS_STENCILMASK] & 0xFF);
    gl_.StencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
    gl_.StencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
  }
  gl_.PolygonMode(rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                  : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                            : GL_FILL);
  // Flat shading takes each triangle's first vertex, as D3D does. Only flat draws change the
  // convention: the rasteriser sets its interpolation up from the provoking vertex, so smooth
  // draws would land their texel edges a rounding step apart.
  const bool flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  gl_.ShadeModel(flat ? GL_FLAT : GL_SMOOTH);
  gl_.ProvokingVertex(flat ? GL_FIRST_VERTEX_CONVENTION : GL_LAST_VERTEX_CONVENTION);
  gl_.Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != FALSE);
  gl_.PointSize(std::clamp(AsFloat(rs[D3DRS_POINTSIZE]), 1.0f, 64.0f));
  // Sprites take their texture coordinates from the point, on the first stage.
  const bool sprites = rs[D3DRS_POINTSPRITEENABLE] != FALSE;
  gl_.Enable(GL_POINT_SPRITE, sprites);
  if (sprites) {
    gl_.ActiveTexture(0);
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
  }
  // Done in the program.
  gl_.Enable(GL_ALPHA_TEST, false);
  gl_.Enable(GL_FOG, false);
}

// GL's fill rule takes the lower edge of a shape whose edge runs through pixel centres, D3D's
// the upper: moving everything up by a fraction of a pixel makes GL pick the rows D3D picks.
constexpr double kFillNudge = 1.0 / 128.0;

static bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void Device::ApplyTransforms(bool pretransformed) {
  int tw = TargetWidth(), th = TargetHeight();
  LoadedTransforms& c = loaded_;
  if (c.valid && c.pretransformed == pretransformed && c.targetWidth == tw &&
      c.targetHeight == th &&
      (pretransformed ||
       (SameMatrix(c.world, world_) && SameMatrix(c.view, view_) &&
        SameMatrix(c.projection, projection_) &&
        std::memcmp(&c.viewport, &viewport_, sizeof viewport_) == 0)))
    return;
  c.valid = true;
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

// The sampler state of stage `ts` for the texture, as GL parameters.
static Texture::Sampler SamplerOf(const Texture* texture, const DWORD* ts) {
  const bool linearMin = ts[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
  GLenum min = linearMin ? GL_LINEAR : GL_NEAREST;
  const size_t levels = texture->LevelCount();
  // With one level there is nothing to filter between: the plain filters sample the same
  // texels without working out a level per pixel.
  if (levels > 1) {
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
  sampler.baseLevel = int(std::min<DWORD>(ts[D3DTSS_MAXMIPLEVEL], DWORD(levels - 1)));
  sampler.lodBias = ts[D3DTSS_MIPMAPLODBIAS];
  return sampler;
}

// Sends the texture bound to the active unit the sampler's parameters.
static void SendSampler(const Texture::Sampler& sampler) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler.minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampler.wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampler.wrapT);
  float border[4];
  ColorOf(sampler.border, border);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, sampler.baseLevel);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, AsFloat(sampler.lodBias));
}

bool Device::BindStageTexture(int stage) {
  auto* texture = static_cast<Texture*>(textures_[stage]);
  // A stage that samples nothing keeps whatever its unit holds: no program reads it.
  if (!texture || stageStates_[stage][D3DTSS_COLOROP] == D3DTOP_DISABLE) return false;
  if (texture->Name() == 0 || texture->Dirty()) {
    gl_.ActiveTexture(stage);
    gl_.NoteBound(stage, texture->Bind());
  } else {
    gl_.BindTexture(stage, texture->Name());
  }
  const Texture::Sampler sampler = SamplerOf(texture, stageStates_[stage]);
  if (!(texture->appliedSampler == sampler)) {
    texture->appliedSampler = sampler;
    gl_.ActiveTexture(stage);
    SendSampler(sampler);
  }
  return true;
}

void Device::ApplyStages() {
  bool textured[kStages];
  for (int i = 0; i < kStages; ++i) textured[i] = BindStageTexture(i);
  ProgramKey key;
  MakeProgramKey(textured, &key);
  Program& program = ProgramFor(key);
  // Scaled points take their size from the vertex stage.
  gl_.Enable(GL_VERTEX_PROGRAM_POINT_SIZE, key.pointScale != 0);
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

// Modulating by a white factor changes nothing: the stage selects the other argument, and
// the program need not read the factor.
static void SkipWhiteFactor(DWORD* op, DWORD args[3]) {
  if (*op != D3DTOP_MODULATE) return;
  if (args[1] == D3DTA_TFACTOR)
    *op = D3DTOP_SELECTARG2;
  else if (args[2] == D3DTA_TFACTOR)
    *op = D3DTOP_SELECTARG1;
}

// The alpha test of 1 and up rejects only pixels whose alpha rounds to 0, which a blend by
// source alpha leaves unchanged anyway, unless they would write depth or stencil.
bool Device::AlphaTestChangesNothing() const {
  const DWORD* rs = renderStates_;
  const DWORD func = rs[D3DRS_ALPHAFUNC], ref = rs[D3DRS_ALPHAREF] & 0xFF;
  if (func == D3DCMP_ALWAYS || (func == D3DCMP_GREATEREQUAL && ref == 0)) return true;
  const bool rejectsOnlyClear = (func == D3DCMP_GREATEREQUAL && ref == 1) || (func == D3DCMP_GREATER && ref == 0);
  const DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
  const bool blendsBySourceAlpha = rs[D3DRS_ALPHABLENDENABLE] && rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD &&
                                   ((src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) ||
                                    src == D3DBLEND_BOTHSRCALPHA);
  const bool writesDepth = HasDepth() && rs[D3DRS_ZENABLE] != D3DZB_FALSE && rs[D3DRS_ZWRITEENABLE];
  const bool usesStencil = HasStencil() && rs[D3DRS_STENCILENABLE];
  return rejectsOnlyClear && blendsBySourceAlpha && !writesDepth && !usesStencil;
}

void Device::MakeProgramKey(const bool textured[kStages], ProgramKey* key) const {
  const DWORD* rs = renderStates_;
  key->Clear();
  KeyVertexStage(key);
  KeyStages(textured, key);
  if (rs[D3DRS_TEXTUREFACTOR] == 0xFFFFFFFF)
    for (int i = 0; i < key->stageCount; ++i) {
      SkipWhiteFactor(&key->stages[i].colorOp, key->stages[i].colorArg);
      SkipWhiteFactor(&key->stages[i].alphaOp, key->stages[i].alphaArg);
    }
  key->alphaFunc = uint8_t(rs[D3DRS_ALPHATESTENABLE] && !AlphaTestChangesNothing() ? rs[D3DRS_ALPHAFUNC]
                                                                                   : DWORD(D3DCMP_ALWAYS));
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
  if (program_ && programKey_ == key) return *program_;
  auto found = programs_.find(key);
  if (found == programs_.end()) {
    Program made;
    made.name = CompileProgram(key);
    made.Locate(key);
    found = programs_.emplace(key, std::move(made)).first;
  }
  programKey_ = key;
  program_ = &found->second;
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
  gl_.UseProgram(program.name);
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

}  // namespace host::d3d8
