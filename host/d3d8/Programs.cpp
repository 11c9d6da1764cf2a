// GLSL source of the draws' programs. The vertex stage does what D3D8's fixed vertex
// processing does; the fragment stage runs the texture stages, the specular sum, fog and the
// alpha test in that order.
#include "d3d8/Programs.h"

#include <cstdio>
#include <cstring>

#include "d3d8/Gl.h"

namespace host::d3d8 {

// Zeroing by memset works only while the key holds plain data; a string or vector member would
// break this, the comparison and the hash.
void ProgramKey::Clear() { std::memset(this, 0, sizeof *this); }

// Entries past stageCount and padding take part too. A leftover value there makes two keys for the
// same source unequal, and the same program would be compiled twice.
bool ProgramKey::operator==(const ProgramKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }

// Covers exactly the bytes that operator== compares, so equal keys get equal hashes.
size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
  // FNV-1a over the bytes.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < sizeof key; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return size_t(hash);
}

static std::string Number(int i) { return std::to_string(i); }

// ---- vertex stage -------------------------------------------------------------------------
static const char* MaterialColour(MaterialFrom from, const char* material) {
  switch (from) {
    case kFromDiffuse: return "gl_Color";
    case kFromSpecular: return "gl_SecondaryColor";
    default: return material;
  }
}

// One light's share of the ambient, diffuse and specular sums: D3D8's formulas with the
// light's attenuation and spot factor, nothing at all beyond its range.
static std::string LightTerm(const ProgramKey& key, int i) {
  // The emitted text relies on n, toViewer and the three sums, which Lighting declares first, and
  // on eye from VertexSource. As eye exists only for untransformed vertices, a key with positional
  // lights or a local viewer must have pretransformed at 0. The braces give each light its own l,
  // att and d.
  const std::string n = "[" + Number(i) + "]";
  std::string s = "  {\n";
  if (key.lights[i] == D3DLIGHT_DIRECTIONAL) {
    // The direction runs from the light outwards; negated, it points from the vertex to the light
    // as l does for the other types.
    s += "    vec3 l = -lightDirection" + n + ".xyz;\n    float att = 1.0;\n";
  } else {
    s += "    vec3 v = lightPosition" + n + ".xyz - eye.xyz;\n";
    // A vertex exactly at the light has no direction to it. The zero vector avoids a division by
    // zero and leaves only the ambient share.
    s += "    float d = length(v);\n    vec3 l = d > 0.0 ? v / d : vec3(0.0);\n";
    s += "    vec4 k = lightAttenuation" + n + ";\n";
    // lightCone.x is the range and k holds the constant, linear and quadratic factors. With k =
    // (1, 0, 0.25) and d = 2 the light counts 1 / (1 + 1) = 0.5. The small floor keeps three zero
    // factors from dividing by zero.
    s += "    float att = d > lightCone" + n + ".x ? 0.0 : 1.0 / max(k.x + k.y * d + k.z * d * d, 1e-20);\n";
    if (key.lights[i] == D3DLIGHT_SPOT) {
      // Full inside the inner cone, nothing outside the outer one, the falloff power between.
      s += "    float rho = dot(lightDirection" + n + ".xyz, -l);\n";
      s += "    vec4 cone = lightCone" + n + ";\n";
      // cone.z and cone.w are compared with a cosine, so the inner cone has the larger value. With
      // z = 0.9, w = 0.5 and a falloff cone.y of 2, rho = 0.7 gives (0.2 / 0.4) squared, 0.25.
      // When both cones are equal, one of the first two cases always applies.
      s += "    float spot = rho > cone.z ? 1.0 : rho <= cone.w ? 0.0 : "
           "pow(max((rho - cone.w) / max(cone.z - cone.w, 1e-20), 0.0), cone.y);\n";
      s += "    att *= spot;\n";
    }
  }
  s += "    float nl = dot(n, l);\n";
  // Ambient is added outside the nl test, so a surface turned away from the light still gets it,
  // weakened by distance and cone.
  s += "    ambientSum += att * lightAmbient" + n + ".rgb;\n";
  s += "    if (nl > 0.0) {\n      diffuseSum += att * nl * lightDiffuse" + n + ".rgb;\n";
  if (key.specularLighting) {
    s += "      float nh = dot(n, normalize(l + toViewer));\n";
    // GLSL leaves pow undefined for a negative base, and for a zero base with a zero power, so
    // only a positive nh reaches it.
    s += "      if (nh > 0.0) specularSum += att * pow(nh, materialPower) * lightSpecular" + n + ".rgb;\n";
  }
  s += "    }\n  }\n";
  return s;
}

static std::string Lighting(const ProgramKey& key) {
  std::string s;
  // Without a normal, n is zero and so is every nl: only the emissive and ambient parts light the
  // vertex.
  s += key.hasNormal ? "  vec3 n = gl_NormalMatrix * gl_Normal;\n" : "  vec3 n = vec3(0.0);\n";
  // Normalizing a zero vector is undefined in GLSL, hence the test.
  if (key.normalizeNormals) s += "  if (dot(n, n) > 0.0) n = normalize(n);\n";
  // Camera space as D3D has it: the eye looks along +z, so towards it is -z far away.
  s += key.localViewer ? "  vec3 toViewer = normalize(-eye.xyz);\n" : "  vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
  s += "  vec3 ambientSum = ambient.rgb;\n  vec3 diffuseSum = vec3(0.0);\n  vec3 specularSum = vec3(0.0);\n";
  // The first zero type ends the loop, so lights must be packed from index 0: with types 3, 0, 1
  // the last would be ignored.
  for (int i = 0; i < kLights && key.lights[i]; ++i) s += LightTerm(key, i);
  s += std::string("  vec4 md = ") + MaterialColour(key.diffuse, "materialDiffuse") + ";\n";
  s += std::string("  vec4 ma = ") + MaterialColour(key.ambient, "materialAmbient") + ";\n";
  s += std::string("  vec4 ms = ") + MaterialColour(key.specular, "materialSpecular") + ";\n";
  s += std::string("  vec4 me = ") + MaterialColour(key.emissive, "materialEmissive") + ";\n";
  // Lights change only the colour; alpha is that of the diffuse source.
  s += "  gl_FrontColor = clamp(vec4(me.rgb + ma.rgb * ambientSum + md.rgb * diffuseSum, md.a), 0.0, 1.0);\n";
  s += "  gl_FrontSecondaryColor = vec4(clamp(ms.rgb * specularSum, 0.0, 1.0), ";
  s += key.hasSpecular ? "gl_SecondaryColor.a);\n" : "1.0);\n";
  return s;
}

// Fog factor of a distance d under mode, with start, end and density in fogParams.
static std::string FogFactor(uint8_t mode) {
  // The expression reads a variable d that the caller must have declared. 1 means no fog and 0
  // full fog. For linear fog from 10 to 50, d = 20 gives (50 - 20) / 40 = 0.75. Equal start and
  // end would divide by zero, so they give 1. Results can leave [0, 1]; callers clamp them.
  switch (mode) {
    case D3DFOG_EXP: return "exp(-fogParams.z * d)";
    case D3DFOG_EXP2: return "exp(-(fogParams.z * d) * (fogParams.z * d))";
    case D3DFOG_LINEAR: return "(fogParams.y != fogParams.x ? (fogParams.y - d) / (fogParams.y - fogParams.x) : 1.0)";
    default: return "1.0";
  }
}

// D3D pads a coordinate pair to (u, v, 1, 0) for its texture transform, and divides by the
// last output when the result is projected.
static std::string Coordinates(const ProgramKey& key, int stage) {
  const ProgramKey::Coordinates& c = key.coordinates[stage];
  const std::string in = "gl_MultiTexCoord" + Number(c.set);
  const std::string out = "  gl_TexCoord[" + Number(stage) + "] = ";
  // Without a transform the whole attribute passes through, its fourth component included, which a
  // projected lookup then divides by.
  if (!c.count) return out + in + ";\n";
  // The 1 in third place makes the matrix's third column the translation. The braces let each
  // stage declare its own t.
  std::string s = "  {\n    vec4 t = texMatrix[" + Number(stage) + "] * vec4(" + in + ".xy, 1.0, 0.0);\n";
  // The divisor goes into the fourth component, where texture2DProj looks for it. With count 3,
  // projected, and t = (2, 1, 4), the lookup lands at (0.5, 0.25).
  const char* q = c.projected ? (c.count == 1 ? "t.x" : c.count == 2 ? "t.y" : c.count == 3 ? "t.z" : "t.w") : "1.0";
  s += "  " + out + "vec4(t.x, " + (c.count >= 2 ? "t.y" : "0.0") + ", 0.0, " + q + ");\n  }\n";
  return s;
}

std::string VertexSource(const ProgramKey& key) {
  // GLSL 1.20 still has the built-in attributes and matrices used below, such as gl_Vertex and
  // gl_ModelViewMatrix.
  std::string s = "#version 120\nuniform vec4 pointParams;\nuniform vec4 pointRange;\nuniform vec4 fogParams;\n";
  s += "uniform mat4 texMatrix[" + Number(kStages) + "];\n";
  if (key.lit) {
    s += "uniform vec4 ambient;\nuniform vec4 materialDiffuse;\nuniform vec4 materialAmbient;\n";
    s += "uniform vec4 materialSpecular;\nuniform vec4 materialEmissive;\nuniform float materialPower;\n";
    for (const char* name : {"Position", "Direction", "Diffuse", "Specular", "Ambient", "Cone", "Attenuation"})
      s += std::string("uniform vec4 light") + name + "[" + Number(kLights) + "];\n";
  }
  s += "void main() {\n";
  if (key.pretransformed) {
    // Screen vertices get their w back from 1/w, so that their attributes interpolate with
    // perspective as D3D's do.
    s += "  float w = gl_Vertex.w > 0.0 ? 1.0 / gl_Vertex.w : 1.0;\n";
    // Scaling all four components leaves the screen position alone, since GL divides by w again: a
    // stored 0.25 gives w = 4, multiplied in here and divided out later. It relies on the matrix
    // giving a w of 1.
    s += "  gl_Position = gl_ModelViewProjectionMatrix * vec4(gl_Vertex.xyz, 1.0) * w;\n";
  } else {
    s += "  gl_Position = ftransform();\n  vec4 eye = gl_ModelViewMatrix * gl_Vertex;\n";
    // gl_PointSize is written only in this case, so GL_VERTEX_PROGRAM_POINT_SIZE should be on only
    // for such programs; otherwise the size is undefined.
    if (key.pointScale) {
      // Screen size = viewport height x size x sqrt(1 / (A + B d + C d^2)).
      s += "  float pd = length(eye.xyz);\n";
      // pointParams holds the size, then A, B and C; pointRange holds the least size, the greatest
      // and the viewport height. With height 480, size 0.1, A = B = 0 and C = 1, a point at
      // distance 4 is 480 * 0.1 * 0.25 = 12 pixels, before the clamp.
      s += "  float pk = pointParams.y + pointParams.z * pd + pointParams.w * pd * pd;\n";
      s += "  gl_PointSize = clamp(pointRange.z * pointParams.x * sqrt(1.0 / max(pk, 1e-6)), "
           "pointRange.x, pointRange.y);\n";
    }
  }
  if (key.lit) {
    s += Lighting(key);
  } else {
    s += "  gl_FrontColor = gl_Color;\n";
    s += key.hasSpecular ? "  gl_FrontSecondaryColor = gl_SecondaryColor;\n"
                         : "  gl_FrontSecondaryColor = vec4(0.0, 0.0, 0.0, 1.0);\n";
  }
  // gl_FogFragCoord carries a distance for fog by eye depth but a finished factor for the
  // per-vertex and specular alpha kinds. Fog() must read it the same way, so change both together.
  // Fog by screen depth needs nothing from here.
  switch (key.fog) {
    case kFogByEyeDepth: s += "  gl_FogFragCoord = gl_Position.w;\n"; break;
    case kFogPerVertex:
      // eye is declared only for untransformed vertices, so this kind of fog cannot go with
      // pretransformed.
      s += "  float d = eye.z;\n  gl_FogFragCoord = clamp(" + FogFactor(key.fogMode) + ", 0.0, 1.0);\n";
      break;
    case kFogBySpecularAlpha: s += "  gl_FogFragCoord = gl_SecondaryColor.a;\n"; break;
    default: break;
  }
  for (int i = 0; i < key.stageCount; ++i) s += Coordinates(key, i);
  return s + "}\n";
}

// ---- fragment stage -----------------------------------------------------------------------
static std::string Argument(DWORD arg, int stage, bool alpha) {
  std::string value;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "diffuse"; break;
    case D3DTA_TEXTURE: value = "tex" + Number(stage); break;
    case D3DTA_TFACTOR: value = "tfactor"; break;
    case D3DTA_SPECULAR: value = "specular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    default: value = "current"; break;
  }
  // The order matters: replicate, then complement, then the final selection. For the texture of
  // stage 1 with both flags, the colour argument becomes (vec4(1.0) - tex1.aaaa).rgb.
  if (arg & D3DTA_ALPHAREPLICATE) value += ".aaaa";
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  return value + (alpha ? ".a" : ".rgb");
}

// One stage's colour or alpha result. The four operations that mix colour and alpha are
// colour operations only; as alpha operations they modulate.
static std::string Operation(const ProgramKey& key, int stage, bool alpha) {
  // Arguments come back as closed terms, but the result may be a bare sum. It must go where a
  // comma or bracket bounds it, as in Saturated's clamp or the vec4 of FragmentSource.
  const ProgramKey::Stage& st = key.stages[stage];
  const DWORD op = alpha ? st.alphaOp : st.colorOp;
  const DWORD* args = alpha ? st.alphaArg : st.colorArg;
  const std::string a0 = Argument(args[0], stage, alpha), a1 = Argument(args[1], stage, alpha),
                    a2 = Argument(args[2], stage, alpha);
  const std::string tex = "tex" + Number(stage);
  const std::string arg1Alpha = Argument(args[1], stage, true);
  switch (op) {
    case D3DTOP_SELECTARG1: return a1;
    case D3DTOP_SELECTARG2: return a2;
    case D3DTOP_MODULATE2X: return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X: return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD: return a1 + " + " + a2;
    // Taking off 0.5 makes a middle value neutral: 0.5 + 0.7 - 0.5 leaves 0.7.
    case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case D3DTOP_SUBTRACT: return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // mix weights its second operand by the factor, so argument 2 is written first: a factor of 1
    // gives argument 1.
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", tfactor.a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
    // The texel is taken as already multiplied by its alpha.
    case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    // This stage's first argument times the next stage's texture.
    case D3DTOP_PREMODULATE: return a1 + " * tex" + Number(stage + 1) + (alpha ? ".a" : ".rgb");
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      if (alpha) break;
      return a1 + " + " + arg1Alpha + " * " + a2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      if (alpha) break;
      return a1 + " * " + a2 + " + " + arg1Alpha;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      if (alpha) break;
      return "(1.0 - " + arg1Alpha + ") * " + a2 + " + " + a1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      if (alpha) break;
      return "(vec3(1.0) - " + a1 + ") * " + a2 + " + " + arg1Alpha;
    case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    case D3DTOP_DOTPRODUCT3:
      // Maps both arguments from [0, 1] to [-1, 1] before the dot product, as 4 * (a - 0.5) * (b -
      // 0.5) equals (2a - 1) * (2b - 1). Two texels of (0.5, 0.5, 1.0) give 4 * 0.25 = 1. The
      // alpha form also reads the colour parts.
      return std::string(alpha ? "" : "vec3") + "(4.0 * dot(" + Argument(args[1], stage, false) + " - 0.5, " +
             Argument(args[2], stage, false) + " - 0.5))";
    default: break;
  }
  return a1 + " * " + a2;
}

// Each stage's result is held in [0, 1]. Selecting, modulating and blending between values
// already in it stay in it, so those need no clamp.
static std::string Saturated(DWORD op, const std::string& value) {
  // An operation belongs in this list only if inputs in [0, 1] cannot take it outside; a new one
  // that can must fall to the clamp.
  switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
    case D3DTOP_PREMODULATE:
    case D3DTOP_LERP:
      return value;
    default:
      return "clamp(" + value + ", 0.0, 1.0)";
  }
}

static const char* AlphaTest(uint8_t func) {
  // In D3D's 0..255 steps.
  switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a < alphaRef";
    case D3DCMP_EQUAL: return "a == alphaRef";
    case D3DCMP_LESSEQUAL: return "a <= alphaRef";
    case D3DCMP_GREATER: return "a > alphaRef";
    case D3DCMP_NOTEQUAL: return "a != alphaRef";
    case D3DCMP_GREATEREQUAL: return "a >= alphaRef";
    // Null, for D3DCMP_ALWAYS or an unlisted value, makes FragmentSource leave the test out.
    default: return nullptr;
  }
}

static std::string Fog(const ProgramKey& key) {
  std::string s;
  switch (key.fog) {
    // Here the factor is worked out per pixel from the interpolated distance, not interpolated
    // itself.
    case kFogByEyeDepth: s = "  float d = gl_FogFragCoord;\n  float f = " + FogFactor(key.fogMode) + ";\n"; break;
    case kFogByScreenDepth: s = "  float d = gl_FragCoord.z;\n  float f = " + FogFactor(key.fogMode) + ";\n"; break;
    case kFogPerVertex:
    case kFogBySpecularAlpha: s = "  float f = gl_FogFragCoord;\n"; break;
    default: return s;
  }
  // Only the colour is fogged, so the alpha test that follows sees the alpha the stages left.
  return s + "  current.rgb = mix(fogColor.rgb, current.rgb, clamp(f, 0.0, 1.0));\n";
}

std::string FragmentSource(const ProgramKey& key) {
  std::string s = "#version 120\n";
  for (int i = 0; i < kStages; ++i) s += "uniform sampler2D Texture" + Number(i) + ";\n";
  s += "uniform vec4 tfactor;\nuniform float alphaRef;\nuniform vec4 fogColor;\nuniform vec4 fogParams;\n";
  s += "void main() {\n  vec4 diffuse = gl_Color;\n  vec4 specular = gl_SecondaryColor;\n";
  // Since current starts as the diffuse colour, a first stage that reads D3DTA_CURRENT gets
  // diffuse.
  s += "  vec4 current = diffuse;\n  vec4 temp = vec4(0.0);\n";
  // Every stage's texel first: a stage may read the next one's.
  for (int i = 0; i <= kStages; ++i) {
    const std::string n = Number(i);
    // The loop runs one past the last stage so that a premodulate in stage 3 finds a tex4.
    // stageCount must not exceed kStages, or this test would let the key's arrays be read past
    // their end.
    if (i < key.stageCount && key.stages[i].textured) {
      const bool projected = key.coordinates[i].projected;
      s += "  vec4 tex" + n + " = " + (projected ? "texture2DProj" : "texture2D") + "(Texture" + n +
           ", gl_TexCoord[" + n + "]" + (projected ? "" : ".xy") + ");\n";
    } else {
      // White leaves a product unchanged, so modulating with an untextured stage has no effect.
      s += "  vec4 tex" + n + " = vec4(1.0);\n";
    }
  }
  for (int i = 0; i < key.stageCount; ++i) {
    const ProgramKey::Stage& st = key.stages[i];
    const std::string colour = Saturated(st.colorOp, Operation(key, i, false));
    // A disabled alpha operation passes on current.a, even when the stage writes to temp.
    const std::string alpha = st.alphaOp == D3DTOP_DISABLE ? "current.a" : Saturated(st.alphaOp, Operation(key, i, true));
    const std::string target = st.resultArg == D3DTA_TEMP ? "temp" : "current";
    // Colour and alpha are assigned in one statement, so both read the values from before this
    // stage; written separately, the second could see the first's result.
    s += "  " + target + " = vec4(" + colour + ", " + alpha + ");\n";
  }
  if (key.addSpecular) s += "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
  s += Fog(key);
  if (const char* test = AlphaTest(key.alphaFunc)) {
    // Rounds to a whole step, which makes the equality tests meaningful: 0.5 becomes floor(128.0)
    // = 128. alphaRef has to be on the same 0 to 255 scale.
    s += "  float a = floor(current.a * 255.0 + 0.5);\n";
    s += std::string("  if (!(") + test + ")) discard;\n";
  }
  return s + "  gl_FragColor = current;\n}\n";
}

// ---- compiling ----------------------------------------------------------------------------
static GLuint CompileStage(GLenum type, const std::string& text) {
  GLuint shader = gl::CreateShader(type);
  const char* source = text.c_str();
  // The null length array tells GL that the text ends at its terminating zero.
  gl::ShaderSource(shader, 1, &source, nullptr);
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

// A nonzero result belongs to the caller, who must delete it. Each failure path releases what was
// created before it.
unsigned int CompileProgram(const ProgramKey& key) {
  const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, FragmentSource(key));
  if (!fragment) return 0;
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, VertexSource(key));
  if (!vertex) {
    gl::DeleteShader(fragment);
    return 0;
  }
  const GLuint program = gl::CreateProgram();
  gl::AttachShader(program, fragment);
  gl::AttachShader(program, vertex);
  gl::LinkProgram(program);
  // An attached shader is only marked for deletion and goes away with the program, so nothing else
  // has to keep track of the two.
  gl::DeleteShader(fragment);
  gl::DeleteShader(vertex);
  GLint ok = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    gl::DeleteProgram(program);
    return 0;
  }
  // glUniform1i acts on the program in use, so this must come first. The program is still in use
  // on return, and GlState is not told of it here.
  gl::UseProgram(program);
  for (int i = 0; i < kStages; ++i) {
    const std::string name = "Texture" + Number(i);
    // A sampler the source never reads may have no location; GL then returns -1 and ignores the
    // assignment.
    gl::Uniform1i(gl::GetUniformLocation(program, name.c_str()), i);
  }
  return program;
}

}  // namespace host::d3d8
