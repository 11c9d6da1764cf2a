// 3DS import through lib3ds: one group per material, the meshes of the object nodes walked
// depth first in file order, x mirrored and the winding turned to match.
#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "ResultCodes.h"
#include "model/3DObjectRaw.h"
#include "model/ModelFormats.h"

namespace {

// lib3ds reads through these, so the file is opened by the program's own wide-path rules.
Lib3dsBool IoError(void* self) { return ferror(static_cast<FILE*>(self)) != 0; }

// Returns fseek's status, 0 on success, not the new position; the position comes from IoTell.
long IoSeek(void* self, long offset, Lib3dsIoSeek origin) {
  const int whence = origin == LIB3DS_SEEK_SET ? SEEK_SET : origin == LIB3DS_SEEK_CUR ? SEEK_CUR : SEEK_END;
  return fseek(static_cast<FILE*>(self), offset, whence);
}

long IoTell(void* self) { return ftell(static_cast<FILE*>(self)); }

size_t IoRead(void* self, void* buffer, size_t size) { return fread(buffer, 1, size, static_cast<FILE*>(self)); }

// Reports no bytes written: the import only reads, yet lib3ds_io_new takes a write callback too.
size_t IoWrite(void*, const void*, size_t) { return 0; }

// A lib3ds name field as a bounded text.
const char* Field(const char* text, size_t size, char* out) {
  // The loop stops one short of size to leave room for the zero, so out must hold size bytes. A
  // 64-byte field without a terminator gives its first 63 characters.
  size_t n = 0;
  while (n + 1 < size && text[n]) ++n;
  memcpy(out, text, n);
  out[n] = 0;
  return out;
}

DWORD ColorChannel(float value) {
  // Truncated, and kept in range so the conversion is defined.
  const float scaled = value * 255.0f;
  // Written as a negated test so that a NaN, which fails every comparison, also ends up as 0.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return (DWORD)scaled;
}

// lib3ds keeps red, green, blue, alpha; the record wants ARGB. The colour (1, 0.5, 0, 1) becomes
// 0xFFFF7F00, since 127.5 is cut to 127.
DWORD PackColor(const Lib3dsRgba c) {
  return (ColorChannel(c[3]) << 24) | (ColorChannel(c[0]) << 16) | (ColorChannel(c[1]) << 8) | ColorChannel(c[2]);
}

// Borrows the mesh from the lib3ds file, so it must not outlive lib3ds_file_free.
struct CornerRef {
  Lib3dsMesh* mesh;
  uint32_t point;
};

// The map and the vertex list grow together: a corner's number is its position in vertices. The
// indices hold these numbers, so they are relative to the group.
struct MaterialGroup {
  Lib3dsMaterial* material;
  std::unordered_map<uint64_t, uint32_t> numbers;  // (mesh ordinal, point) -> vertex in the group
  std::vector<CornerRef> vertices;
  std::vector<DWORD> indices;
};

class Importer {
 public:
  Importer(Lib3dsFile* file, ModelFailure* why) : m_pFile(file), m_pWhy(why) {}

  HRESULT Run(C3DObjectRaw* raw) {
    // Every material gets its group before the walk, in list order, even if no face uses it. The
    // list must not grow later, because FindGroup hands out pointers into it.
    for (Lib3dsMaterial* m = m_pFile->materials; m; m = m->next) m_groups.push_back(MaterialGroup{m, {}, {}, {}});
    HRESULT hr = WalkNodes(m_pFile->nodes, 0);
    if (FAILED(hr)) return hr;
    uint64_t vertices = 0, indices = 0;
    for (const MaterialGroup& g : m_groups) {
      vertices += g.vertices.size();
      indices += g.indices.size();
    }
    // The group records keep bases, starts and counts as int, so the totals must fit one before
    // the casts below.
    if (vertices > INT32_MAX || indices > INT32_MAX) {
      SetModelFailure(m_pWhy, "model too large");
      return K_FAIL;
    }
    hr = raw->Create((DWORD)m_groups.size(), (DWORD)vertices, (DWORD)indices);
    if (FAILED(hr)) {
      SetModelFailure(m_pWhy, "out of memory");
      return hr;
    }
    C3DObjectRawData* d = raw->m_pData;
    // Indices are relative to their group and so lie below the total: with 65536 vertices the
    // largest possible is 65535, which still fits 16 bits.
    d->m_nIndexSize = vertices <= 0x10000 ? 1 : 2;
    DWORD base = 0, start = 0;
    char name[64];
    for (size_t g = 0; g < m_groups.size(); ++g) {
      const MaterialGroup& group = m_groups[g];
      const Lib3dsMaterial* m = group.material;
      const bool mapped = m->texture1_map.name[0] != 0;
      const float su = mapped ? m->texture1_map.scale[0] : 1.0f;
      const float sv = mapped ? m->texture1_map.scale[1] : 1.0f;
      const DWORD diffuse = PackColor(m->diffuse), specular = PackColor(m->specular);
      for (size_t k = 0; k < group.vertices.size(); ++k) {
        const CornerRef& c = group.vertices[k];
        const float* p = c.mesh->pointL[c.point].pos;
        const DWORD i = base + (DWORD)k;
        // Negating x mirrors the model and would turn its faces inside out; TakeNode swaps two
        // corners of each triangle to make up for it. Change both or neither.
        d->m_pPositions[i] = Vec3{-p[0], p[1], p[2]};
        d->m_pDiffuse[i] = diffuse;
        d->m_pSpecular[i] = specular;
        // A texel list shorter than the point list leaves the rest at 0.
        if (c.mesh->texelL && c.point < c.mesh->texels) {
          const float* t = c.mesh->texelL[c.point];
          // v is flipped first and scaled after: a file v of 0.25 with scale 2 gives 2 * 0.75 =
          // 1.5.
          d->m_pUVs[i] = Vec2{su * t[0], sv * (1.0f - t[1])};
        }
      }
      if (!group.indices.empty())
        memcpy(d->m_pIndices + start, group.indices.data(), group.indices.size() * sizeof(DWORD));
      const int count = (int)group.indices.size();
      // The indices were copied unchanged; iBaseVertex carries the group's offset. After a first
      // group of 4 vertices and 6 indices, the second gets base vertex 4 and start index 6.
      d->m_pGroups[g] = ObjectGroupRecord{(int)g, (int)base, (int)group.vertices.size(), (int)start,
                                          count,  count / 3, ePrimitiveTriangleList,     eCullNone};
      if (mapped)
        raw->SetGroupTexture((int)g, Field(m->texture1_map.name, sizeof m->texture1_map.name, name),
                             MODEL_IMPORT_TEXTURE_FLAGS, MODEL_IMPORT_TEXTURE_FLAGS2);
      base += (DWORD)group.vertices.size();
      start += (DWORD)count;
    }
    return K_OK;
  }

 private:
  // Siblings are taken by the loop and only children by recursion, so depth measures nesting and a
  // long flat list costs no stack. A node comes before its children, and the first failure ends
  // the walk.
  HRESULT WalkNodes(Lib3dsNode* node, int depth) {
    // lib3ds builds the tree from the file's parent numbers; a deep one is not a model.
    if (depth > 256) {
      SetModelFailure(m_pWhy, "node tree too deep");
      return K_FAIL;
    }
    for (; node; node = node->next) {
      if (node->type == LIB3DS_OBJECT_NODE) {
        HRESULT hr = TakeNode(node);
        if (FAILED(hr)) return hr;
      }
      HRESULT hr = WalkNodes(node->childs, depth + 1);
      if (FAILED(hr)) return hr;
    }
    return K_OK;
  }

  // Appends the faces of the node's mesh to the groups of their materials. The instance name, when
  // present, is the mesh name looked up; the node's own name is the fallback, and the dummy test
  // applies only to it.
  HRESULT TakeNode(Lib3dsNode* node) {
    char name[64];
    Field(node->data.object.instance, sizeof node->data.object.instance, name);
    if (!name[0]) {
      Field(node->name, sizeof node->name, name);
      if (strcmp(name, "$$$DUMMY") == 0) return K_OK;
    }
    Lib3dsMesh* mesh = lib3ds_file_mesh_by_name(m_pFile, name);
    // A name without a mesh is skipped and does not fail the import.
    if (!mesh) return K_OK;
    // emplace keeps an existing entry, so a mesh reached through a second node has its old ordinal
    // and reuses its vertices, while its faces are added again.
    auto ordinal = m_meshes.emplace(mesh, (uint32_t)m_meshes.size()).first->second;
    char material[64];
    for (Lib3dsDword f = 0; f < mesh->faces; ++f) {
      const Lib3dsFace& face = mesh->faceL[f];
      MaterialGroup* group = FindGroup(Field(face.material, sizeof face.material, material));
      // Faces with no material name, or one that matches no material, are dropped.
      if (!group) continue;
      DWORD number[3];
      for (int k = 0; k < 3; ++k) {
        const uint32_t point = face.points[k];
        // Must come before the CornerRef is stored, because Run reads pointL with this number
        // unchecked.
        if (point >= mesh->points) {
          SetModelFailure(m_pWhy, "face point past the mesh's points");
          return K_FAIL;
        }
        // The ordinal fills the high half, so equal point numbers of different meshes stay apart:
        // mesh 2, point 5 gives 0x200000005.
        const uint64_t key = ((uint64_t)ordinal << 32) | point;
        // The current vertex count is the number offered. It is taken only for a new corner, and
        // the vertex is then appended at just that position; a known corner returns its earlier
        // number.
        auto found = group->numbers.emplace(key, (uint32_t)group->vertices.size());
        if (found.second) group->vertices.push_back(CornerRef{mesh, point});
        number[k] = found.first->second;
      }
      // Corners numbered 4, 5, 6 are stored as 4, 6, 5, which reverses the winding.
      group->indices.push_back(number[0]);
      group->indices.push_back(number[2]);
      group->indices.push_back(number[1]);
    }
    return K_OK;
  }

  // An exact, case-sensitive match; of several materials with one name the first takes all the
  // faces. Both names pass through Field, so they are cut alike.
  MaterialGroup* FindGroup(const char* name) {
    if (!name[0]) return nullptr;
    char own[64];
    for (MaterialGroup& g : m_groups)
      if (strcmp(Field(g.material->name, sizeof g.material->name, own), name) == 0) return &g;
    return nullptr;
  }

  Lib3dsFile* m_pFile;
  ModelFailure* m_pWhy;
  std::vector<MaterialGroup> m_groups;
  std::unordered_map<Lib3dsMesh*, uint32_t> m_meshes;
};

}  // namespace

// The old record goes before the file is opened, so even a missing file leaves raw without its
// former model.
HRESULT Import3ds(C3DObjectRaw* raw, const WCHAR* path, ModelFailure* why) {
  raw->Release();
  FILE* stream = _wfopen(path, u"rb");
  if (!stream) {
    SetModelFailure(why, "cannot open the file");
    return K_CANNOT_OPEN_FILE;
  }
  Lib3dsFile* file = lib3ds_file_new();
  Lib3dsIo* io = file ? lib3ds_io_new(stream, IoError, IoSeek, IoTell, IoRead, IoWrite) : nullptr;
  // The read builds the whole tree in memory, so the io object and the stream can be closed before
  // the import starts.
  const bool loaded = io && lib3ds_file_read(file, io);
  if (io) lib3ds_io_free(io);
  fclose(stream);
  if (!loaded) {
    if (file) lib3ds_file_free(file);
    SetModelFailure(why, "lib3ds could not read the file");
    return K_FAIL;
  }
  HRESULT hr;
  // The importer's containers throw when memory runs out. Catching it here lets the lib3ds file be
  // freed on this path too.
  try {
    Importer importer(file, why);
    hr = importer.Run(raw);
  } catch (const std::bad_alloc&) {
    SetModelFailure(why, "out of memory");
    hr = K_OUT_OF_MEMORY;
  }
  lib3ds_file_free(file);
  return hr;
}
