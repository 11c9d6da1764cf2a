// The .3dx model files: readers for versions 2, 4, 8 and 16, and the version-16 writer.
// Every number is a little-endian 32-bit field (16-bit indices aside); blocks are read from the
// stream in chunks and decoded field by field.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ResultCodes.h"
#include "Stream.h"
#include "model/3DObjectRaw.h"
#include "model/ModelFormats.h"

namespace {

// Shared by the reader's chunk and the writer's buffer. It must hold at least one vertex of any
// version, or the per-chunk counts would become 0 and the read loops would not advance.
const size_t kChunkBytes = 64 * 1024;
const uint32_t kHeaderBytes = 20;
const uint32_t kGroupRecordBytes = 32;
// Four colours of four floats and the power: 17 floats, 68 bytes.
const uint32_t kMaterialBytes = 17 * 4;
const uint32_t kFixedNameBytes = 128;
const uint32_t kVersion2NameBytes = 512;
const uint32_t kVersion2ColorBytes = 24;
const uint32_t kVersion2VertexBytes = 72;
// 259 characters, which leaves the last byte of a name entry for its zero.
const uint32_t kMaxNameLength = MODEL_NAME_SIZE - 1;

inline uint32_t GetU32(const BYTE* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // One load on a little-endian host; the file's order is the host's.
  uint32_t v;
  // memcpy rather than a pointer cast, because a field may start at any byte address.
  memcpy(&v, p, 4);
  return v;
#else
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
#endif
}

// The byte order is settled on the integer, then the bits are copied unchanged into the float.
inline float GetF32(const BYTE* p) {
  const uint32_t bits = GetU32(p);
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

inline void PutU32(BYTE* p, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  memcpy(p, &v, 4);
  return;
#endif
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
  p[2] = (BYTE)(v >> 16);
  p[3] = (BYTE)(v >> 24);
}

inline void PutF32(BYTE* p, float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  PutU32(p, bits);
}

// Bytes of one vertex with the parts the flags select, in file order.
uint32_t VertexBytes(DWORD flags) {
  // All five parts make 40 bytes, positions and UVs alone 20. Flags outside the vertex parts add
  // nothing, so 0 means that the file has no vertex block.
  return ((flags & MODEL_POSITIONS) ? 12 : 0) + ((flags & MODEL_NORMALS) ? 12 : 0) + ((flags & MODEL_DIFFUSE) ? 4 : 0) +
         ((flags & MODEL_SPECULAR) ? 4 : 0) + ((flags & MODEL_UV) ? 8 : 0);
}

// The stream as far as the model may reach: a read past the budget fails without touching it.
class Source {
 public:
  Source(CStream* stream, uint64_t budget) : m_pStream(stream), m_nRemaining(budget) {}

  // The budget shrinks only after a successful read. A request for 0 bytes succeeds without
  // calling the stream, which empty names and empty groups rely on.
  bool Take(void* dst, size_t n) {
    if (n > m_nRemaining) return false;
    if (n == 0) return true;
    if (!m_pStream->Read(dst, 1, (DWORD)n)) return false;
    m_nRemaining -= n;
    return true;
  }
  bool U32(DWORD* v) {
    BYTE b[4];
    if (!Take(b, 4)) return false;
    *v = GetU32(b);
    return true;
  }
  uint64_t Remaining() const { return m_nRemaining; }

 private:
  CStream* m_pStream;
  uint64_t m_nRemaining;
};

// Decodes one file into a record that already exists. Read3dx must set flags, d and chunk before
// it calls a section reader; the section readers work strictly forward, since the source cannot go
// back. Those returning HRESULT have set the failure text themselves, while the bool ones leave
// that to their caller.
struct Reader {
  Source src;
  C3DObjectRawData* d = nullptr;
  DWORD flags = 0;
  BYTE* chunk = nullptr;  // kChunkBytes
  ModelFailure* why;

  Reader(CStream* stream, uint64_t budget, ModelFailure* w) : src(stream, budget), why(w) {}
  ~Reader() { free(chunk); }

  HRESULT Short() {
    SetModelFailure(why, "file too short");
    return K_FAIL;
  }

  bool ReadRecord(ObjectGroupRecord* r) {
    BYTE b[kGroupRecordBytes];
    if (!src.Take(b, sizeof b)) return false;
    // The table's order is the file's order and must match what Write3dx writes for a record.
    int* fields[8] = {&r->iId,         &r->iBaseVertex,     &r->iVertexCount,   &r->iStartIndex,
                      &r->iIndexCount, &r->iPrimitiveCount, &r->iPrimitiveType, &r->iCullMode};
    for (int i = 0; i < 8; ++i) *fields[i] = (int)GetU32(b + 4 * i);
    return true;
  }

  bool ReadMaterial(C3DObjectMaterial* m) {
    BYTE b[kMaterialBytes];
    if (!src.Take(b, sizeof b)) return false;
    // Collects the targets in file order: diffuse, ambient, specular, emissive, power. out[9], for
    // example, is the second specular component and is read from byte 36.
    float* out[17];
    for (int i = 0; i < 4; ++i) {
      out[i] = &m->fDiffuse[i];
      out[4 + i] = &m->fAmbient[i];
      out[8 + i] = &m->fSpecular[i];
      out[12 + i] = &m->fEmissive[i];
    }
    out[16] = &m->fPower;
    for (int i = 0; i < 17; ++i) *out[i] = GetF32(b + 4 * i);
    return true;
  }

  // A fixed name field: the text up to its first zero byte, all of it when there is none.
  bool ReadFixedName(char* name) {
    // Even 128 characters without a zero leave room for the terminator in a MODEL_NAME_SIZE entry.
    BYTE b[kFixedNameBytes];
    if (!src.Take(b, sizeof b)) return false;
    size_t n = 0;
    while (n < sizeof b && b[n]) ++n;
    memcpy(name, b, n);
    name[n] = 0;
    return true;
  }

  // A length word, then that many characters with no terminator in the file. Length 0 gives an
  // empty name.
  HRESULT ReadCountedName(char* name) {
    DWORD n;
    if (!src.U32(&n)) return Short();
    // Checked before the read, which writes straight into the name entry; at 259 characters the
    // zero lands in its last byte.
    if (n > kMaxNameLength) {
      SetModelFailure(why, "texture name too long");
      return K_FAIL;
    }
    if (!src.Take(name, n)) return Short();
    name[n] = 0;
    return K_OK;
  }

  // count vertices of the parts in flags, stored from vertex number first on.
  HRESULT ReadVertices(DWORD first, DWORD count) {
    const DWORD parts = flags;
    const uint32_t size = VertexBytes(parts);
    // Also keeps the division below from dividing by 0 when the file has no vertex parts.
    if (size == 0 || count == 0) return K_OK;
    // Whole vertices only, so none is split between two reads. At 40 bytes each a chunk holds
    // 1638, and 2000 vertices are read as 1638 and then 362.
    const DWORD perChunk = (DWORD)(kChunkBytes / size);
    for (DWORD done = 0; done < count;) {
      const DWORD n = count - done < perChunk ? count - done : perChunk;
      if (!src.Take(chunk, (size_t)n * size)) return Short();
      if ((parts & MODEL_VERTEX_PARTS) == MODEL_VERTEX_PARTS)
        DecodeVertices<true>(chunk, first + done, n, parts);
      else
        DecodeVertices<false>(chunk, first + done, n, parts);
      done += n;
    }
    return K_OK;
  }

  // The usual file holds every part: that case is decoded without a test per field.
  template <bool kEveryPart>
  void DecodeVertices(const BYTE* p, DWORD first, DWORD n, DWORD parts) {
    // The record has all five arrays whatever the flags say, so these offsets hold for absent
    // parts too; those parts keep the zeros they were created with.
    Vec3* positions = d->m_pPositions + first;
    Vec3* normals = d->m_pNormals + first;
    DWORD* diffuse = d->m_pDiffuse + first;
    DWORD* specular = d->m_pSpecular + first;
    Vec2* uvs = d->m_pUVs + first;
    const bool hasPositions = kEveryPart || (parts & MODEL_POSITIONS);
    const bool hasNormals = kEveryPart || (parts & MODEL_NORMALS);
    const bool hasDiffuse = kEveryPart || (parts & MODEL_DIFFUSE);
    const bool hasSpecular = kEveryPart || (parts & MODEL_SPECULAR);
    const bool hasUVs = kEveryPart || (parts & MODEL_UV);
    for (DWORD k = 0; k < n; ++k) {
      // p moves on only past parts that are present, so the order of these tests is the file
      // layout. WriteVertex has to keep the same order.
      if (hasPositions) {
        positions[k] = Vec3{GetF32(p), GetF32(p + 4), GetF32(p + 8)};
        p += 12;
      }
      if (hasNormals) {
        normals[k] = Vec3{GetF32(p), GetF32(p + 4), GetF32(p + 8)};
        p += 12;
      }
      if (hasDiffuse) {
        diffuse[k] = GetU32(p);
        p += 4;
      }
      if (hasSpecular) {
        specular[k] = GetU32(p);
        p += 4;
      }
      if (hasUVs) {
        uvs[k] = Vec2{GetF32(p), GetF32(p + 4)};
        p += 8;
      }
    }
  }

  // Version-2 vertices: every part, with padding words between them.
  HRESULT ReadVersion2Vertices(DWORD first, DWORD count) {
    // 65536 / 72 gives 910 whole vertices per chunk.
    const DWORD perChunk = (DWORD)(kChunkBytes / kVersion2VertexBytes);
    for (DWORD done = 0; done < count;) {
      const DWORD n = count - done < perChunk ? count - done : perChunk;
      if (!src.Take(chunk, (size_t)n * kVersion2VertexBytes)) return Short();
      for (DWORD k = 0; k < n; ++k) {
        const BYTE* p = chunk + (size_t)k * kVersion2VertexBytes;
        const DWORD i = first + done + k;
        // Within the 72 bytes, 0 to 11, 24 to 35 and 56 to 63 are skipped; the fields used start
        // at 12, 36, 48, 52 and 64.
        d->m_pPositions[i] = Vec3{GetF32(p + 12), GetF32(p + 16), GetF32(p + 20)};
        d->m_pNormals[i] = Vec3{GetF32(p + 36), GetF32(p + 40), GetF32(p + 44)};
        d->m_pDiffuse[i] = GetU32(p + 48);
        d->m_pSpecular[i] = GetU32(p + 52);
        d->m_pUVs[i] = Vec2{GetF32(p + 64), GetF32(p + 68)};
      }
      done += n;
    }
    return K_OK;
  }

  // Stores count indices from position first on, widened to 32 bits in memory whatever their width
  // in the file. The width must be 2 or 4, and the caller has made sure that the range lies inside
  // the index array.
  HRESULT ReadIndices(DWORD first, DWORD count, uint32_t width) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // 32-bit indices are stored as the host keeps them: they go straight into the record.
    if (width == 4) return src.Take(d->m_pIndices + first, (size_t)count * 4) ? K_OK : Short();
#endif
    const DWORD perChunk = (DWORD)(kChunkBytes / width);
    for (DWORD done = 0; done < count;) {
      const DWORD n = count - done < perChunk ? count - done : perChunk;
      if (!src.Take(chunk, (size_t)n * width)) return Short();
      DWORD* out = d->m_pIndices + first + done;
      if (width == 2) {
        // Low byte first: the bytes 34 12 (hex) become 0x1234.
        for (DWORD k = 0; k < n; ++k) out[k] = (DWORD)chunk[2 * k] | ((DWORD)chunk[2 * k + 1] << 8);
      } else {
        for (DWORD k = 0; k < n; ++k) out[k] = GetU32(chunk + 4 * k);
      }
      done += n;
    }
    return K_OK;
  }

  // Versions 8 and 16: the groups, then every vertex, then the indices.
  HRESULT ReadShared(DWORD version) {
    // Each group is its record, name, two flag words and material, with absent parts taking no
    // bytes. Version 4 puts the record after the flag words instead, so the two loops cannot be
    // merged as they stand.
    for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
      if (!ReadRecord(&d->m_pGroups[g])) return Short();
      if (flags & MODEL_TEXTURE_NAMES) {
        if (version == 16) {
          const HRESULT hr = ReadCountedName(d->m_pTextureNames[g]);
          if (FAILED(hr)) return hr;
        } else if (!ReadFixedName(d->m_pTextureNames[g])) {
          return Short();
        }
      }
      if ((flags & MODEL_TEXTURE_FLAGS) && !src.U32(&d->m_pTextureFlags[g])) return Short();
      if ((flags & MODEL_TEXTURE_FLAGS2) && !src.U32(&d->m_pTextureFlags2[g])) return Short();
      if ((flags & MODEL_MATERIALS) && !ReadMaterial(&d->m_pMaterials[g])) return Short();
    }
    HRESULT hr = ReadVertices(0, d->m_nVertexCount);
    // Without indices the file ends here: version 16 then has no index size word either, as
    // Write3dx leaves it out.
    if (FAILED(hr) || d->m_nIndexCount == 0) return hr;
    // Version 8 has 32-bit indices and no size word. In version 16 a size word of 1 means 16-bit
    // indices, and any other value is read as 32-bit.
    uint32_t width = 4;
    d->m_nIndexSize = 2;
    if (version == 16) {
      DWORD size;
      if (!src.U32(&size)) return Short();
      if (size == 1) {
        width = 2;
        d->m_nIndexSize = 1;
      }
    }
    return ReadIndices(0, d->m_nIndexCount, width);
  }

  // Refuses a range that passes a total, without wrapping.
  HRESULT CheckRange(DWORD first, DWORD count, DWORD total, const char* text) {
    // With a total of 10, first 8 and count 3 are refused because 3 exceeds the 2 left; first +
    // count could wrap instead. A negative int cast by the caller becomes a huge DWORD and fails
    // as well.
    if (first > total || count > total - first) {
      SetModelFailure(why, text);
      return K_FAIL;
    }
    return K_OK;
  }

  // Version 4: one block per group with its own vertices and indices.
  HRESULT ReadVersion4() {
    for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
      if ((flags & MODEL_TEXTURE_NAMES) && !ReadFixedName(d->m_pTextureNames[g])) return Short();
      if ((flags & MODEL_TEXTURE_FLAGS) && !src.U32(&d->m_pTextureFlags[g])) return Short();
      if ((flags & MODEL_TEXTURE_FLAGS2) && !src.U32(&d->m_pTextureFlags2[g])) return Short();
      ObjectGroupRecord& r = d->m_pGroups[g];
      if (!ReadRecord(&r)) return Short();
      if ((flags & MODEL_MATERIALS) && !ReadMaterial(&d->m_pMaterials[g])) return Short();
      // The record says where the group's data goes, so both ranges are checked before anything is
      // written through them.
      HRESULT hr = CheckRange((DWORD)r.iBaseVertex, (DWORD)r.iVertexCount, d->m_nVertexCount,
                              "group vertices past the vertex count");
      if (SUCCEEDED(hr))
        hr = CheckRange((DWORD)r.iStartIndex, (DWORD)r.iIndexCount, d->m_nIndexCount,
                        "group indices past the index count");
      // Groups may leave gaps between their ranges. Those entries stay zero, because Read3dx asks
      // for zeroed arrays for this version.
      if (SUCCEEDED(hr)) hr = ReadVertices((DWORD)r.iBaseVertex, (DWORD)r.iVertexCount);
      if (SUCCEEDED(hr)) hr = ReadIndices((DWORD)r.iStartIndex, (DWORD)r.iIndexCount, 4);
      if (FAILED(hr)) return hr;
    }
    return K_OK;
  }

  // Version 2: every vertex part, colours without alpha, group records rebuilt from the
  // running counts.
  HRESULT ReadVersion2() {
    // The 72-byte vertex has a fixed layout that the flags cannot shorten, so a file claiming
    // fewer parts is refused.
    if ((flags & MODEL_VERTEX_PARTS) != MODEL_VERTEX_PARTS) {
      SetModelFailure(why, "version 2 without every vertex part");
      return K_FAIL;
    }
    DWORD vertices = 0, indices = 0;
    for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
      BYTE name[kVersion2NameBytes];
      if (!src.Take(name, sizeof name)) return Short();
      // The zero must lie within the first 260 bytes of the 512-byte field. A name of 259
      // characters passes; at 260 the loop gives up and the file is refused.
      size_t n = 0;
      while (n <= kMaxNameLength && name[n]) ++n;
      if (n > kMaxNameLength) {
        SetModelFailure(why, "texture name without terminator");
        return K_FAIL;
      }
      // n + 1 takes the terminator along.
      memcpy(d->m_pTextureNames[g], name, n + 1);
      // Four 24-byte colour blocks are consumed but only the first three used, each for three
      // floats from its byte 12 on. The second ambient component, for example, is at 24 + 12 + 4 =
      // 40. The fourth component of each colour and the whole emissive colour keep the defaults
      // set at creation.
      BYTE colors[4 * kVersion2ColorBytes];
      if (!src.Take(colors, sizeof colors)) return Short();
      C3DObjectMaterial& m = d->m_pMaterials[g];
      float* targets[3] = {m.fDiffuse, m.fAmbient, m.fSpecular};
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) targets[c][k] = GetF32(colors + c * kVersion2ColorBytes + 12 + 4 * k);
      BYTE counts[16];
      if (!src.Take(counts, sizeof counts)) return Short();
      const DWORD cull = GetU32(counts), type = GetU32(counts + 4);
      const DWORD vcount = GetU32(counts + 8), icount = GetU32(counts + 12);
      // The running totals are the group's first vertex and index. Since each group is checked
      // against what is left, the sums below can neither pass the header's counts nor wrap.
      HRESULT hr = CheckRange(vertices, vcount, d->m_nVertexCount, "group vertices past the vertex count");
      if (SUCCEEDED(hr)) hr = CheckRange(indices, icount, d->m_nIndexCount, "group indices past the index count");
      if (SUCCEEDED(hr)) hr = ReadVersion2Vertices(vertices, vcount);
      if (SUCCEEDED(hr)) hr = ReadIndices(indices, icount, 4);
      if (FAILED(hr)) return hr;
      // This version stores no record, so one is built from the running totals: 36 indices give a
      // primitive count of 12.
      d->m_pGroups[g] = ObjectGroupRecord{(int)g,      (int)vertices,     (int)vcount, (int)indices,
                                          (int)icount, (int)(icount / 3), (int)type,   (int)cull};
      // The file has no texture flag words in this version; the groups get the ones the importers
      // use.
      d->m_pTextureFlags[g] = MODEL_IMPORT_TEXTURE_FLAGS;
      d->m_pTextureFlags2[g] = MODEL_IMPORT_TEXTURE_FLAGS2;
      // Moved on only after the record has taken the old totals as its base vertex and start
      // index.
      vertices += vcount;
      indices += icount;
    }
    return K_OK;
  }
};

// Whether the header's counts can be real for a stream of this size: the smallest file they
// describe must fit, so no lying header makes a large allocation. Parts a file may leave out
// count one byte per entry.
bool CountsFit(DWORD version, DWORD flags, DWORD groups, DWORD vertices, DWORD indices, uint64_t budget) {
  // Sizes are per entry: group, vertex and index, with extra for bytes that occur once.
  // VertexBytes fits every version but 2, whose branch replaces it.
  uint64_t group = 0, vertex = VertexBytes(flags), index = 4, extra = 0;
  switch (version) {
    case 16:
    case 8:
      // In version 16 a name can be empty and then costs just its length word; version 8 always
      // spends the full 128 bytes.
      group = kGroupRecordBytes + ((flags & MODEL_TEXTURE_NAMES) ? (version == 16 ? 4 : kFixedNameBytes) : 0);
      // The smallest version-16 file uses 16-bit indices, plus the one size word that is present
      // only when there are indices.
      if (version == 16 && indices) {
        index = 2;
        extra = 4;
      }
      break;
    case 4:
      group = kGroupRecordBytes + ((flags & MODEL_TEXTURE_NAMES) ? kFixedNameBytes : 0);
      break;
    default:
      // 512 + 96 + 16 = 624 bytes per group before its vertices and indices.
      group = kVersion2NameBytes + 4 * kVersion2ColorBytes + 16;
      vertex = kVersion2VertexBytes;
      break;
  }
  // Version 2 reads none of these optional parts, whatever its flags say.
  if (version != 2) {
    group += ((flags & MODEL_TEXTURE_FLAGS) ? 4 : 0) + ((flags & MODEL_TEXTURE_FLAGS2) ? 4 : 0) +
             ((flags & MODEL_MATERIALS) ? kMaterialBytes : 0);
  }
  // The vertex arrays are allocated even when the file stores no vertex part, so a bare count
  // still has to be backed: a million such vertices need a budget of a million bytes.
  if (vertex == 0) vertex = 1;
  // Every product stays below 2^32 x 2^10: no 64-bit overflow.
  const uint64_t g = groups * group, v = (uint64_t)vertices * vertex, i = (uint64_t)indices * index;
  // One version-16 group without optional parts, 4 full vertices and 6 indices need 32 + 160 + 12
  // + 4 = 208 bytes.
  if (version == 16 || version == 8) return g + v + i + extra <= budget;
  // Versions 2 and 4 keep vertices inside the group blocks, which need not cover the totals.
  return g <= budget && v <= budget && i <= budget;
}

// Gathers small fields so that the stream sees few large writes. Init must succeed before anything
// else is called, and the owner must end with Flush: the destructor frees the buffer without
// writing what is left in it.
class Sink {
 public:
  explicit Sink(CStream* stream) : m_pStream(stream) {}
  ~Sink() { free(m_pBuffer); }

  bool Init() {
    m_pBuffer = static_cast<BYTE*>(malloc(kChunkBytes));
    return m_pBuffer != nullptr;
  }
  // Room for n more bytes (n at most 1 KB).
  BYTE* Room(size_t n) {
    // Flushing empties the buffer, so the n bytes then start at its beginning. They count as used
    // at once: the caller has to fill all of them, and before the next call, which may flush.
    if (m_nUsed + n > kChunkBytes && !Flush()) return nullptr;
    BYTE* p = m_pBuffer + m_nUsed;
    m_nUsed += n;
    return p;
  }
  bool U32(DWORD v) {
    BYTE* p = Room(4);
    if (!p) return false;
    PutU32(p, v);
    return true;
  }
  bool F32(float f) {
    BYTE* p = Room(4);
    if (!p) return false;
    PutF32(p, f);
    return true;
  }
  // Bound by Room's limit; the longest data passed here is a 259-character name.
  bool Bytes(const void* data, size_t n) {
    BYTE* p = Room(n);
    if (!p) return false;
    memcpy(p, data, n);
    return true;
  }
  // A failed write is remembered, so every later Flush fails too. The last one in Write3dx
  // therefore reports an error from any earlier point.
  bool Flush() {
    if (m_bFailed) return false;
    // An empty buffer counts as success without a call to the stream.
    if (m_nUsed && !m_pStream->Write(m_pBuffer, 1, (DWORD)m_nUsed)) m_bFailed = true;
    m_nUsed = 0;
    return !m_bFailed;
  }

 private:
  CStream* m_pStream;
  BYTE* m_pBuffer = nullptr;
  size_t m_nUsed = 0;
  bool m_bFailed = false;
};

// Takes the room for the whole vertex at once, so the buffer is checked once per vertex and not
// per field. The caller skips this when the flags select no vertex part.
bool WriteVertex(Sink* out, const C3DObjectRawData* d, DWORD i, DWORD flags) {
  BYTE* p = out->Room(VertexBytes(flags));
  if (!p) return false;
  if (flags & MODEL_POSITIONS) {
    PutF32(p, d->m_pPositions[i].x);
    PutF32(p + 4, d->m_pPositions[i].y);
    PutF32(p + 8, d->m_pPositions[i].z);
    p += 12;
  }
  if (flags & MODEL_NORMALS) {
    PutF32(p, d->m_pNormals[i].x);
    PutF32(p + 4, d->m_pNormals[i].y);
    PutF32(p + 8, d->m_pNormals[i].z);
    p += 12;
  }
  if (flags & MODEL_DIFFUSE) {
    PutU32(p, d->m_pDiffuse[i]);
    p += 4;
  }
  if (flags & MODEL_SPECULAR) {
    PutU32(p, d->m_pSpecular[i]);
    p += 4;
  }
  if (flags & MODEL_UV) {
    PutF32(p, d->m_pUVs[i].x);
    PutF32(p + 4, d->m_pUVs[i].y);
  }
  return true;
}

}  // namespace

// Rebuilds raw from a stream positioned at the header; budget covers the header too. The counts
// are tested before any array is allocated, and the record is made before a section reader runs.
HRESULT Read3dx(C3DObjectRaw* raw, CStream* stream, uint64_t budget, ModelFailure* why) {
  raw->Release();
  Reader r(stream, budget, why);
  BYTE header[kHeaderBytes];
  if (!r.src.Take(header, sizeof header)) return r.Short();
  // The header's five words are group, vertex and index count, version and flags, at bytes 0, 4,
  // 8, 12 and 16.
  const DWORD groups = GetU32(header), vertices = GetU32(header + 4), indices = GetU32(header + 8);
  const DWORD version = GetU32(header + 12);
  r.flags = GetU32(header + 16);
  // Needed before CountsFit and the switch below, since both treat any version they do not name as
  // 2.
  if (version != 2 && version != 4 && version != 8 && version != 16) {
    SetModelFailure(why, "unknown version");
    return K_FAIL;
  }
  // Group numbers are kept as int, hence the limit. Remaining no longer includes the 20 header
  // bytes, so the counts are weighed against the body alone.
  if (groups > (DWORD)INT32_MAX || !CountsFit(version, r.flags, groups, vertices, indices, r.src.Remaining())) {
    SetModelFailure(why, "counts larger than the file");
    return K_FAIL;
  }
  // Versions 16 and 8 store every vertex and index in one run: those arrays need no zeroing.
  const DWORD filled = version >= 8 ? (r.flags & MODEL_VERTEX_PARTS) | MODEL_INDEX_ARRAY : 0;
  // Versions 2 and 4 pass 0 and get zeroed arrays, because their groups need not cover every
  // vertex and index.
  HRESULT hr = raw->CreateForReader(groups, vertices, indices, filled);
  if (FAILED(hr)) {
    SetModelFailure(why, "out of memory");
    return hr;
  }
  // Set only now, as the record did not exist before CreateForReader.
  r.d = raw->m_pData;
  // Owned by the reader, whose destructor frees it on every return below.
  r.chunk = static_cast<BYTE*>(malloc(kChunkBytes));
  if (!r.chunk) {
    SetModelFailure(why, "out of memory");
    return K_OUT_OF_MEMORY;
  }
  switch (version) {
    case 16:
    case 8:
      return r.ReadShared(version);
    case 4:
      return r.ReadVersion4();
    default:
      return r.ReadVersion2();
  }
}

// Writes the layout that ReadShared reads for version 16, so a change in order or width here needs
// the same change there. The flags go into the header as given and also choose the blocks, which
// keeps the two in agreement. The record is only read, even when the index width is raised.
HRESULT Write3dx(const C3DObjectRawData* d, CStream* stream, DWORD flags, ModelFailure* why) {
  Sink out(stream);
  if (!out.Init()) {
    SetModelFailure(why, "out of memory");
    return K_OUT_OF_MEMORY;
  }
  bool ok = out.U32(d->m_nGroupCount) && out.U32(d->m_nVertexCount) && out.U32(d->m_nIndexCount) && out.U32(16) &&
            out.U32(flags);
  // ok is part of every loop condition, so the first failure stops all further output.
  for (DWORD g = 0; ok && g < d->m_nGroupCount; ++g) {
    const ObjectGroupRecord& r = d->m_pGroups[g];
    ok = out.U32((DWORD)r.iId) && out.U32((DWORD)r.iBaseVertex) && out.U32((DWORD)r.iVertexCount) &&
         out.U32((DWORD)r.iStartIndex) && out.U32((DWORD)r.iIndexCount) && out.U32((DWORD)r.iPrimitiveCount) &&
         out.U32((DWORD)r.iPrimitiveType) && out.U32((DWORD)r.iCullMode);
    if (ok && (flags & MODEL_TEXTURE_NAMES)) {
      const char* name = d->m_pTextureNames[g];
      // Stops at 259 characters, the longest name that ReadCountedName accepts.
      size_t n = 0;
      while (n < kMaxNameLength && name[n]) ++n;
      ok = out.U32((DWORD)n) && out.Bytes(name, n);
    }
    if (ok && (flags & MODEL_TEXTURE_FLAGS)) ok = out.U32(d->m_pTextureFlags[g]);
    if (ok && (flags & MODEL_TEXTURE_FLAGS2)) ok = out.U32(d->m_pTextureFlags2[g]);
    if (ok && (flags & MODEL_MATERIALS)) {
      const C3DObjectMaterial& m = d->m_pMaterials[g];
      // Same order as the target table in ReadMaterial.
      for (int k = 0; ok && k < 4; ++k) ok = out.F32(m.fDiffuse[k]);
      for (int k = 0; ok && k < 4; ++k) ok = out.F32(m.fAmbient[k]);
      for (int k = 0; ok && k < 4; ++k) ok = out.F32(m.fSpecular[k]);
      for (int k = 0; ok && k < 4; ++k) ok = out.F32(m.fEmissive[k]);
      ok = ok && out.F32(m.fPower);
    }
  }
  if (VertexBytes(flags))
    for (DWORD i = 0; ok && i < d->m_nVertexCount; ++i) ok = WriteVertex(&out, d, i, flags);
  if (ok && d->m_nIndexCount) {
    // The size word precedes the indices, so all of them are looked at before the first is
    // written. One index of 70000 turns the whole block to 32 bits.
    DWORD size = d->m_nIndexSize;
    if (size == 1) {
      // An index that 16 bits cannot hold is written in 32 bits rather than cut.
      for (DWORD k = 0; k < d->m_nIndexCount; ++k)
        if (d->m_pIndices[k] > 0xFFFF) {
          size = 2;
          break;
        }
    }
    ok = out.U32(size);
    if (size == 1) {
      for (DWORD k = 0; ok && k < d->m_nIndexCount; ++k) {
        BYTE* p = out.Room(2);
        ok = p != nullptr;
        if (ok) {
          // Low byte first on any host: 0x1234 is written as 34 12 (hex).
          p[0] = (BYTE)d->m_pIndices[k];
          p[1] = (BYTE)(d->m_pIndices[k] >> 8);
        }
      }
    } else {
      for (DWORD k = 0; ok && k < d->m_nIndexCount; ++k) ok = out.U32(d->m_pIndices[k]);
    }
  }
  // The end of the file is still in the buffer here, so success is known only after this flush.
  if (!ok || !out.Flush()) {
    SetModelFailure(why, "write failed");
    return K_FAIL;
  }
  return K_OK;
}
