// The GLSL programs a draw runs: D3D8's fixed vertex processing (transform, lighting, texture
// coordinates, fog input) and its texture stages, fog and alpha test, generated for the
// states in use.
#pragma once

#include <cstdint>
#include <string>

#include "d3d8/Objects.h"

namespace host::d3d8 {

// Where a lit vertex takes each material colour from.
enum MaterialFrom : uint8_t { kFromMaterial, kFromDiffuse, kFromSpecular };

// What fogs a pixel, and by what distance or factor.
enum FogInput : uint8_t {
  kNoFog,
  kFogByEyeDepth,     // table fog by w, the depth in front of the eye
  kFogByScreenDepth,  // table fog by the depth-buffer z (orthographic or pre-transformed)
  kFogPerVertex,      // the factor worked out at each vertex from its eye depth
  kFogBySpecularAlpha,
};

// Everything the generated source depends on. It is compared and hashed as bytes: make it
// with Clear() first so that padding and unused entries are zero.
struct ProgramKey {
  void Clear();
  bool operator==(const ProgramKey& o) const;

  // Vertex stage.
  uint8_t pretransformed, lit, pointScale, normalizeNormals, localViewer, specularLighting;
  uint8_t hasNormal, hasSpecular;
  MaterialFrom diffuse, ambient, specular, emissive;
  uint8_t lights[kLights];  // the D3DLIGHTTYPE of each light in use, 0 past the last
  FogInput fog;
  uint8_t fogMode;  // the D3DFOGMODE of the factor
  struct Coordinates {
    uint8_t set;        // the vertex's coordinate set the stage reads
    uint8_t count;      // outputs of the texture transform, 0 without one
    uint8_t projected;  // divided by the last output
    uint8_t unused;
  } coordinates[kStages];

  // Fragment stage.
  uint8_t alphaFunc;  // D3DCMPFUNC, D3DCMP_ALWAYS without the test
  uint8_t addSpecular;
  uint8_t stageCount;  // stages before the first disabled one
  uint8_t unused;
  struct Stage {
    DWORD colorOp, colorArg[3], alphaOp, alphaArg[3], resultArg;  // arguments 0, 1, 2
    uint32_t textured;
  } stages[kStages];
};

struct ProgramKeyHash {
  size_t operator()(const ProgramKey& key) const;
};

std::string VertexSource(const ProgramKey& key);
std::string FragmentSource(const ProgramKey& key);

// A linked program of the two, with its samplers bound to their units; 0 when the driver
// refuses it (the reason goes to standard error).
unsigned int CompileProgram(const ProgramKey& key);

}  // namespace host::d3d8
