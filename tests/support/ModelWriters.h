// Model fixtures: .3dx files of every version written field by field, OBJ texts in the
// encodings the importer takes, and 3DS files saved by lib3ds itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModelVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  uint32_t diffuse = 0, specular = 0;
  float u = 0, v = 0;
};

struct ModelGroup {
  // id, base vertex, vertex count, start index, index count, primitive count, type, cull.
  int32_t record[8] = {0, 0, 0, 0, 0, 0, 1, 0};
  std::string textureName;
  uint32_t flags1 = 0, flags2 = 0;
  // Diffuse, ambient, specular, emissive RGBA, then power.
  float material[17] = {1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 20};
};

struct ModelFile {
  uint32_t version = 16;
  uint32_t flags = 0;
  // The header's counts; -1 takes the sizes of the lists below.
  int64_t groupCount = -1, vertexCount = -1, indexCount = -1;
  // The version-16 index-size word (1 writes 16-bit indices).
  uint32_t indexSize = 2;
  // Versions 16 and 8: every vertex in order. Versions 4 and 2: each group writes the vertices
  // and indices its record's base vertex and start index select, vertex count and index count
  // of them.
  std::vector<ModelGroup> groups;
  std::vector<ModelVertex> vertices;
  std::vector<uint32_t> indices;
};

// The file's bytes (an unknown version gets the version-16 layout). Names: version 16 counted (any length is written as
// given), 8 and 4 in a 128-byte field, 2 in a 512-byte field (a longer name fills the field with no zero byte).
std::string Write3dxBytes(const ModelFile& model);

// Offsets of the parts of a version-16 file, for cutting it at chosen places.
struct Model16Layout {
  size_t groupsStart = 0, verticesStart = 0, indexSizeStart = 0, indicesStart = 0, end = 0;
};
Model16Layout Layout3dx16(const ModelFile& model);

enum ObjEncoding { OBJ_8BIT, OBJ_UTF16, OBJ_UTF16_BOM };

// The first lines of the two exporters the importer accepts.
extern const char* const kObjCinema4dHeader;
extern const char* const kObjMaxHeader;

// The text with "\r\n" line ends in the encoding (UTF-16 little-endian, units 0-255).
std::string ObjBytes(const std::string& text, ObjEncoding encoding);

struct Model3dsMaterial {
  std::string name;
  float diffuse[4] = {1, 1, 1, 1};
  float specular[4] = {0, 0, 0, 1};
  std::string textureName;  // empty: no texture map
  float scale[2] = {1, 1};
};

struct Model3dsFace {
  uint16_t a, b, c;
  std::string material;
};

struct Model3dsMesh {
  std::string name;
  std::vector<float> points;  // x, y, z per point
  std::vector<float> texels;  // u, v per point; empty: none
  std::vector<Model3dsFace> faces;
};

struct Model3dsNode {
  std::string name;
  std::string instance;
  int parent = -1;  // an earlier node of the list
  bool object = true;
};

struct Model3dsFile {
  std::vector<Model3dsMaterial> materials;
  std::vector<Model3dsMesh> meshes;
  std::vector<Model3dsNode> nodes;
};

// Saved with lib3ds_file_save; false when lib3ds refused.
bool Write3dsFile(const std::string& path, const Model3dsFile& model);
