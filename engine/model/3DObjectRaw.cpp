/*
 * Holds a model as parallel arrays, one entry per vertex, index or group, and fills them from a
 * file, a memory block, a packer entry or one call at a time. The .3dx sources meet in
 * Read3dxStream, which parses and then runs ValidateModel; .3ds and .obj files go through their
 * importers and the same check. Models built by hand need an order: AddGroups, then AddVertex for
 * the last group, and UpdateGroups at the end to set the ranges. Counts say what is in use,
 * capacities what is allocated.
 */
#include "model/3DObjectRaw.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FileStream.h"
#include "Log.h"
#include "MemoryStream.h"
#include "Packer.h"
#include "PackerStream.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "model/ModelFormats.h"

namespace {

bool Contains(const WCHAR* text, const WCHAR* part) { return text && StrStrW(text, part) != nullptr; }

// The text may stand anywhere in the name, and only these two spellings are looked for.
bool Is3dxName(const WCHAR* name) { return Contains(name, u".3dx") || Contains(name, u".3DX"); }

const WCHAR* NameOrNone(const WCHAR* name) { return name ? name : u"N/A model name"; }

// realloc that zeroes the part past the old size; false (block kept) when it cannot grow.
template <typename T>
bool Grow(T** block, size_t oldCount, size_t newCount) {
  if (newCount <= oldCount && *block) return true;
  if (newCount > SIZE_MAX / sizeof(T)) return false;
  // The result goes to a separate pointer because a failed realloc leaves the old block allocated,
  // and *block must still lead to it. A null *block works like malloc, which is how an empty model
  // gets its first arrays.
  T* grown = static_cast<T*>(realloc(*block, newCount * sizeof(T)));
  if (!grown) return false;
  memset(static_cast<void*>(grown + oldCount), 0, (newCount - oldCount) * sizeof(T));
  *block = grown;
  return true;
}

// Entries of an array, zeroed unless the caller fills it; null for none.
template <typename T>
bool Allocate(T** block, DWORD count, bool filled = false) {
  *block = nullptr;
  // No entries is a success with a null pointer, so an empty model has null arrays and its counts
  // must be checked before reading.
  if (count == 0) return true;
  *block = static_cast<T*>(filled ? malloc((size_t)count * sizeof(T)) : calloc(count, sizeof(T)));
  return *block != nullptr;
}

// Doubling keeps the number of reallocations low when vertices arrive one at a time. From 16 with
// 17 needed it gives 32; from 0 with 100 needed, 100. The sum is done in 64 bits, so doubling
// 3000000000 is capped at UINT32_MAX and does not wrap.
DWORD NextCapacity(DWORD current, DWORD needed) {
  uint64_t next = current < 16 ? 16 : (uint64_t)current * 2;
  if (next < needed) next = needed;
  if (next > UINT32_MAX) next = UINT32_MAX;
  return (DWORD)next;
}

// dst must have room for MODEL_NAME_SIZE bytes. Longer names are cut to one byte less, so the
// terminator fits, and a null src gives an empty name.
void CopyName(char* dst, const char* src) {
  size_t n = 0;
  if (src)
    while (n < MODEL_NAME_SIZE - 1 && src[n]) ++n;
  if (n) memcpy(dst, src, n);
  dst[n] = 0;
}

// The arrays come from the malloc family and the record from new, so each needs its own way of
// being freed.
void FreeData(C3DObjectRawData* d) {
  if (!d) return;
  free(d->m_pIndices);
  free(d->m_pPositions);
  free(d->m_pDiffuse);
  free(d->m_pSpecular);
  free(d->m_pUVs);
  free(d->m_pNormals);
  free(d->m_pGroups);
  free(d->m_pMaterials);
  free(d->m_pGroupNames);
  free(d->m_pTextureNames);
  free(d->m_pTextureFlags);
  free(d->m_pTextureFlags2);
  delete d;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

inline DWORD Larger(DWORD a, DWORD b) { return a > b ? a : b; }

// The largest base + index, modulo 2^32, over count indices. Four running maxima in locals and
// no early exit: the compiler keeps them in one vector register, with no chain through memory.

DWORD LargestVertexNumber(const DWORD* indices, uint64_t count, DWORD base) {
  DWORD m0 = 0, m1 = 0, m2 = 0, m3 = 0;
  uint64_t k = 0;
  for (; k + 4 <= count; k += 4) {
    m0 = Larger(m0, base + indices[k]);
    m1 = Larger(m1, base + indices[k + 1]);
    m2 = Larger(m2, base + indices[k + 2]);
    m3 = Larger(m3, base + indices[k + 3]);
  }
  // Takes the last one to three indices: with a count of 6 the loop above handles 0 to 3 and this
  // one 4 and 5. With a count of 0 the result is 0, which is no real vertex number, so
  // ValidateModel tests icount first.
  for (; k < count; ++k) m0 = Larger(m0, base + indices[k]);
  return Larger(Larger(m0, m1), Larger(m2, m3));
}

}  // namespace

void DefaultModelMaterial(C3DObjectMaterial* m) {
  *m = C3DObjectMaterial{
      {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 20.0f};
}

// For 7 indices this gives 2 triangles or 3 lines from a list, 6 from a line strip, 7 points, and
// 5 from a triangle strip or fan. An unknown type returns false and leaves *out alone:
// ValidateModel then refuses the group, while UpdateGroups keeps the count it had.
bool ModelPrimitiveCount(int type, DWORD n, DWORD* out) {
  switch (type) {
    case ePrimitiveTriangleList:
      *out = n / 3;
      return true;
    case ePrimitiveLineList:
      *out = n / 2;
      return true;
    // Without the test, 0 - 1 would wrap to 4294967295 lines; the strip and fan case below needs
    // the same guard.
    case ePrimitiveLineStrip:
      *out = n < 2 ? 0 : n - 1;
      return true;
    case ePrimitivePointList:
      *out = n;
      return true;
    case ePrimitiveTriangleStrip:
    case ePrimitiveTriangleFan:
      *out = n < 3 ? 0 : n - 2;
      return true;
    default:
      return false;
  }
}

// Accepts a null or empty name, which stands for no texture, and otherwise refuses a leading
// separator, a drive letter or a \"..\" part.
bool IsSafeTextureName(const char* name) {
  if (!name || !name[0]) return true;
  if (IsSeparator(name[0])) return false;
  // "C:" and the like would leave the folder on Windows.
  if (((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) && name[1] == ':') return false;
  const char* part = name;
  // The terminator ends a part just as a separator does, so a trailing \"..\" is caught too. In
  // \"walls/../x\" the second part starts at 6 and ends at 8, has length 2 and is refused; \"..a\"
  // has length 3 and passes.
  for (const char* p = name;; ++p) {
    if (*p == 0 || IsSeparator(*p)) {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == 0) break;
      part = p + 1;
    }
  }
  return true;
}

// Checks each group against the counts of the record and stops at the first mismatch, leaving its
// reason in why. It reads the indices and texture names but changes nothing in the model.
HRESULT ValidateModel(const C3DObjectRawData* d, ModelFailure* why) {
  if (!d) {
    SetModelFailure(why, "no model");
    return K_FAIL;
  }
  const uint64_t vertices = d->m_nVertexCount;
  const uint64_t indices = d->m_nIndexCount;
  for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
    const ObjectGroupRecord& r = d->m_pGroups[g];
    // Compared as unsigned: a negative field is as far out as a huge one.
    const uint64_t base = (DWORD)r.iBaseVertex, vcount = (DWORD)r.iVertexCount;
    const uint64_t start = (DWORD)r.iStartIndex, icount = (DWORD)r.iIndexCount;
    // Testing base first keeps the subtraction from wrapping. With 100 vertices and base 90, a
    // group of 20 fails because only 10 are left. The index range below is tested the same way.
    if (base > vertices || vcount > vertices - base) {
      SetModelFailure(why, "group vertices past the vertex count");
      return K_FAIL;
    }
    if (start > indices || icount > indices - start) {
      SetModelFailure(why, "group indices past the index count");
      return K_FAIL;
    }
    if (r.iId < 0 || (DWORD)r.iId >= d->m_nGroupCount) {
      SetModelFailure(why, "group id names no group");
      return K_FAIL;
    }
    DWORD most = 0;
    if (!ModelPrimitiveCount(r.iPrimitiveType, (DWORD)icount, &most)) {
      SetModelFailure(why, "unknown primitive type");
      return K_FAIL;
    }
    // Fewer primitives than the indices allow are accepted, more are not: a triangle list with 7
    // indices may claim 0, 1 or 2.
    if (r.iPrimitiveCount < 0 || (DWORD)r.iPrimitiveCount > most) {
      SetModelFailure(why, "primitive count past the group's indices");
      return K_FAIL;
    }
    if (r.iCullMode < eCullNone || r.iCullMode > eCullCW) {
      SetModelFailure(why, "unknown cull mode");
      return K_FAIL;
    }
    // Wrapped sums are what the back ends compute, so old files with negative indices load.
    if (icount && LargestVertexNumber(d->m_pIndices + start, icount, (DWORD)r.iBaseVertex) >= d->m_nVertexCount) {
      SetModelFailure(why, "index past the vertex count");
      return K_FAIL;
    }
    if (!IsSafeTextureName(d->m_pTextureNames[g])) {
      SetModelFailure(why, "texture name leaves the texture folder");
      return K_FAIL;
    }
  }
  return K_OK;
}

// pSharedInfos may be null: the methods here test it before use, and failures are then reported by
// the return value alone.
C3DObjectRaw::C3DObjectRaw(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

C3DObjectRaw::~C3DObjectRaw() { Release(); }

// Returns the code it records, so a caller can leave with it in one statement.
HRESULT C3DObjectRaw::NoMemory() {
  if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
  return K_OUT_OF_MEMORY;
}

HRESULT C3DObjectRaw::Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  return CreateForReader(nGroupCount, nVertexCount, nIndexCount, 0);
}

// Drops the current model first. dwFilledParts names the arrays the reader promises to write in
// full; those are left uninitialised to save the clearing, while the others and all group arrays
// start at zero.
HRESULT C3DObjectRaw::CreateForReader(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount, DWORD dwFilledParts) {
  Release();
  C3DObjectRawData* d = new (std::nothrow) C3DObjectRawData;
  if (!d) return NoMemory();
  d->m_nGroupCount = nGroupCount;
  d->m_nVertexCount = nVertexCount;
  d->m_nIndexCount = nIndexCount;
  const DWORD f = dwFilledParts;
  const bool ok = Allocate(&d->m_pIndices, nIndexCount, (f & MODEL_INDEX_ARRAY) != 0) &&
                  Allocate(&d->m_pPositions, nVertexCount, (f & MODEL_POSITIONS) != 0) &&
                  Allocate(&d->m_pDiffuse, nVertexCount, (f & MODEL_DIFFUSE) != 0) &&
                  Allocate(&d->m_pSpecular, nVertexCount, (f & MODEL_SPECULAR) != 0) &&
                  Allocate(&d->m_pUVs, nVertexCount, (f & MODEL_UV) != 0) &&
                  Allocate(&d->m_pNormals, nVertexCount, (f & MODEL_NORMALS) != 0) &&
                  Allocate(&d->m_pGroups, nGroupCount) && Allocate(&d->m_pMaterials, nGroupCount) &&
                  Allocate(&d->m_pGroupNames, nGroupCount) && Allocate(&d->m_pTextureNames, nGroupCount) &&
                  Allocate(&d->m_pTextureFlags, nGroupCount) && Allocate(&d->m_pTextureFlags2, nGroupCount);
  if (!ok) {
    FreeData(d);
    return NoMemory();
  }
  for (DWORD g = 0; g < nGroupCount; ++g) DefaultModelMaterial(&d->m_pMaterials[g]);
  // The record is attached only once every array exists, so a failed call leaves no model.
  // Capacities equal the counts here, with no spare room, so the first appended vertex
  // reallocates.
  m_pData = d;
  m_nVertexCapacity = nVertexCount;
  m_nIndexCapacity = nIndexCount;
  m_nGroupCapacity = nGroupCount;
  return K_OK;
}

// Can be called repeatedly. Pointers taken from m_pData before the call are dead afterwards.
HRESULT C3DObjectRaw::Release() {
  FreeData(m_pData);
  m_pData = nullptr;
  m_nVertexCapacity = m_nIndexCapacity = m_nGroupCapacity = 0;
  return K_OK;
}

// Expects an open stream and leaves closing it to the caller. nBudget is the number of bytes the
// reader may count on, and szCaller only names the entry point in the log.
HRESULT C3DObjectRaw::Read3dxStream(CStream* pStream, uint64_t nBudget, const WCHAR* szName, const char* szCaller) {
  ModelFailure why;
  HRESULT hr = Read3dx(this, pStream, nBudget, &why);
  if (SUCCEEDED(hr)) hr = ValidateModel(m_pData, &why);
  // A record cut short may hold arrays that were never written.
  if (FAILED(hr)) Release();
  if (hr == K_OUT_OF_MEMORY && m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
  if (FAILED(hr) && m_pSharedInfos)
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::%S failed! %S : \"%s\"\n", szCaller, why.szText,
             NameOrNone(szName));
  return hr;
}

// The old model goes before the name is looked at, so even a refused call leaves the object empty.
// The two loaders below do the same.
HRESULT C3DObjectRaw::MakeFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
  Release();
  if (!Is3dxName(szName)) {
    if (m_pSharedInfos)
      PrintLog(m_pSharedInfos->m_szLogPath, false,
               u"# C3DObjectRaw::MakeFromAddress failed! not a .3dx name : \"%s\"\n", NameOrNone(szName));
    return K_FAIL;
  }
  CMemoryStream* stream = new (std::nothrow) CMemoryStream(pData, dwSize, STREAM_READ);
  if (!stream) return NoMemory();
  HRESULT hr = stream->Open();
  if (SUCCEEDED(hr)) {
    hr = Read3dxStream(stream, dwSize, szName, "MakeFromAddress");
    stream->Close();
  } else if (m_pSharedInfos) {
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::MakeFromAddress failed! no data : \"%s\"\n",
             NameOrNone(szName));
  }
  delete stream;
  return hr;
}

HRESULT C3DObjectRaw::LoadFromPacker(PackerRecord* pRecord) {
  Release();
  const WCHAR* name = pRecord ? pRecord->szEntryName : nullptr;
  if (!pRecord || !Is3dxName(name)) {
    if (m_pSharedInfos)
      PrintLog(m_pSharedInfos->m_szLogPath, false,
               u"# C3DObjectRaw::LoadFromPacker failed! not a .3dx entry : \"%s\"\n", NameOrNone(name));
    return K_FAIL;
  }
  // The stream cannot tell where the entry ends: the reader keeps within the entry and within
  // what the file really holds after the current position.
  uint64_t budget = 0;
  // The budget is the smaller of the entry size and the bytes left in the file: at position 1000
  // of a 5000-byte file, an entry of 6000 gets 4000. If a step fails it stays 0.
  if (FILE* file = pRecord->pFile) {
    const long start = ftell(file);
    long end = -1;
    if (start >= 0 && fseek(file, 0, SEEK_END) == 0) end = ftell(file);
    // Puts the position back where it was, since the measuring moved it to the end of the file.
    if (start >= 0 && fseek(file, start, SEEK_SET) == 0 && end >= start) {
      budget = (uint64_t)(end - start);
      if (budget > pRecord->dwEntrySize) budget = pRecord->dwEntrySize;
    }
  }
  CPackerStream* stream = new (std::nothrow) CPackerStream(pRecord, STREAM_READ);
  if (!stream) return NoMemory();
  HRESULT hr = stream->Open();
  if (SUCCEEDED(hr)) {
    hr = Read3dxStream(stream, budget, name, "LoadFromPacker");
    stream->Close();
  } else if (m_pSharedInfos) {
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::LoadFromPacker failed! no packer : \"%s\"\n", name);
  }
  delete stream;
  return hr;
}

HRESULT C3DObjectRaw::LoadFromFile(const WCHAR* szPath) {
  Release();
  if (Is3dxName(szPath)) {
    CFileStream* stream = new (std::nothrow) CFileStream(szPath, STREAM_READ);
    if (!stream) return NoMemory();
    HRESULT hr = stream->Open();
    if (SUCCEEDED(hr)) {
      LONG size = -1;
      // The size comes from the position at the end; the stream must then be rewound before the
      // reader starts.
      if (stream->Seek(0, SEEK_END)) size = stream->Tell();
      if (size >= 0 && stream->Seek(0, SEEK_SET)) {
        hr = Read3dxStream(stream, (uint64_t)size, szPath, "LoadFromFile");
      } else {
        // hr still holds the success of Open, so without this the caller would be told that a
        // model was loaded.
        hr = K_FAIL;
        if (m_pSharedInfos)
          PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::LoadFromFile failed! no file size : \"%s\"\n",
                   szPath);
      }
      stream->Close();
    } else if (m_pSharedInfos) {
      PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::LoadFromFile failed! cannot open : \"%s\"\n",
               szPath);
    }
    delete stream;
    return hr;
  }
  // .3dx was tested first and .3ds comes before .obj, so a path containing several of these is
  // read as the earliest kind in that order.
  const bool is3ds = Contains(szPath, u".3ds") || Contains(szPath, u".3DS");
  const bool isObj = !is3ds && (Contains(szPath, u".obj") || Contains(szPath, u".OBJ"));
  if (!is3ds && !isObj) {
    if (m_pSharedInfos)
      PrintLog(m_pSharedInfos->m_szLogPath, false,
               u"# C3DObjectRaw::LoadFromFile failed! unknown model kind : \"%s\"\n", NameOrNone(szPath));
    return K_FAIL;
  }
  ModelFailure why;
  HRESULT hr = is3ds ? Import3ds(this, szPath, &why) : ImportObj(this, szPath, &why);
  if (SUCCEEDED(hr)) hr = ValidateModel(m_pData, &why);
  if (FAILED(hr) && m_pSharedInfos) {
    // Only these two codes reach m_iLastError; other import failures show in the log and the
    // return value.
    if (hr == K_OUT_OF_MEMORY || hr == K_CANNOT_OPEN_FILE) m_pSharedInfos->m_iLastError = hr;
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::LoadFromFile failed! %S : \"%s\"\n", why.szText,
             szPath);
  }
  return hr;
}

HRESULT C3DObjectRaw::SaveToFile(const WCHAR* szPath, DWORD dwFlags) {
  if (!Is3dxName(szPath) || !m_pData) {
    if (m_pSharedInfos)
      PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::SaveToFile failed! %S : \"%s\"\n",
               m_pData ? "not a .3dx path" : "no model", NameOrNone(szPath));
    return K_FAIL;
  }
  CFileStream* stream = new (std::nothrow) CFileStream(szPath, STREAM_WRITE);
  if (!stream) return NoMemory();
  ModelFailure why;
  HRESULT hr = stream->Open();
  if (SUCCEEDED(hr)) {
    hr = Write3dx(m_pData, stream, dwFlags, &why);
    if (hr == K_OUT_OF_MEMORY) NoMemory();
    // Closing can fail after every write seemed to succeed, and the file is then not complete. An
    // earlier failure keeps its own code and reason.
    if (FAILED(stream->Close()) && SUCCEEDED(hr)) {
      SetModelFailure(&why, "write failed");
      hr = K_FAIL;
    }
  } else {
    SetModelFailure(&why, "cannot create the file");
  }
  delete stream;
  if (FAILED(hr) && m_pSharedInfos)
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DObjectRaw::SaveToFile failed! %S : \"%s\"\n", why.szText,
             szPath);
  return hr;
}

// Needs an existing record. It makes room without changing the counts, and passing 0 for either
// argument leaves those arrays as they are.
bool C3DObjectRaw::ReserveVertices(DWORD nVertices, DWORD nIndices) {
  C3DObjectRawData* d = m_pData;
  if (nVertices > m_nVertexCapacity) {
    const DWORD cap = NextCapacity(m_nVertexCapacity, nVertices);
    const DWORD old = d->m_nVertexCount;
    if (!Grow(&d->m_pPositions, old, cap) || !Grow(&d->m_pDiffuse, old, cap) || !Grow(&d->m_pSpecular, old, cap) ||
        !Grow(&d->m_pUVs, old, cap) || !Grow(&d->m_pNormals, old, cap))
      return false;
    // Raised only after all five arrays have grown. If one fails, some blocks are larger than the
    // capacity says, but the contents and counts still hold and a later call can try again.
    m_nVertexCapacity = cap;
  }
  if (nIndices > m_nIndexCapacity) {
    const DWORD cap = NextCapacity(m_nIndexCapacity, nIndices);
    if (!Grow(&d->m_pIndices, d->m_nIndexCount, cap)) return false;
    m_nIndexCapacity = cap;
  }
  return true;
}

// Grows the six group arrays together under one capacity, since a group number indexes all of
// them.
bool C3DObjectRaw::ReserveGroups(DWORD nGroups) {
  C3DObjectRawData* d = m_pData;
  if (nGroups <= m_nGroupCapacity) return true;
  const DWORD cap = NextCapacity(m_nGroupCapacity, nGroups);
  const DWORD old = d->m_nGroupCount;
  if (!Grow(&d->m_pGroups, old, cap) || !Grow(&d->m_pMaterials, old, cap) || !Grow(&d->m_pGroupNames, old, cap) ||
      !Grow(&d->m_pTextureNames, old, cap) || !Grow(&d->m_pTextureFlags, old, cap) ||
      !Grow(&d->m_pTextureFlags2, old, cap))
    return false;
  m_nGroupCapacity = cap;
  return true;
}

// Appends empty groups, numbered from the old count, and creates an empty model if there is none.
// Their start index and base vertex stay 0 until UpdateGroups lays them out. A count of 0 succeeds
// without creating anything.
HRESULT C3DObjectRaw::AddGroups(DWORD nCount, int iPrimitiveType, int iCullMode, const char* szName) {
  if (nCount == 0) return K_OK;
  if (!m_pData) {
    const HRESULT hr = Create(0, 0, 0);
    if (FAILED(hr)) return hr;
  }
  C3DObjectRawData* d = m_pData;
  // Group numbers are ints in the records.
  if (nCount > (DWORD)INT_MAX - d->m_nGroupCount) return NoMemory();
  if (!ReserveGroups(d->m_nGroupCount + nCount)) return NoMemory();
  for (DWORD k = 0; k < nCount; ++k) {
    const DWORD g = d->m_nGroupCount + k;
    // The id names the group itself, so every group draws through its own record.
    d->m_pGroups[g] = ObjectGroupRecord{(int)g, 0, 0, 0, 0, 0, iPrimitiveType, iCullMode};
    DefaultModelMaterial(&d->m_pMaterials[g]);
    CopyName(d->m_pGroupNames[g], szName);
    d->m_pTextureNames[g][0] = 0;
    d->m_pTextureFlags[g] = 0;
    d->m_pTextureFlags2[g] = 0;
  }
  d->m_nGroupCount += nCount;
  return K_OK;
}

// Adds one vertex and one index together, so corners are not shared and a triangle in a list takes
// three calls.
HRESULT C3DObjectRaw::AddVertex(int iGroup, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx,
                                float ny, float nz, DWORD dwSpecular) {
  C3DObjectRawData* d = m_pData;
  // Only the last group can grow: a vertex appended for an earlier one would land inside the
  // range of the groups after it.
  if (!d || d->m_nGroupCount == 0 || iGroup != (int)d->m_nGroupCount - 1) return K_FAIL;
  ObjectGroupRecord& r = d->m_pGroups[iGroup];
  // At the limit, adding 1 would wrap to 0, and ReserveVertices would then report enough room.
  if (d->m_nVertexCount == UINT32_MAX || d->m_nIndexCount == UINT32_MAX || r.iVertexCount == INT_MAX ||
      r.iIndexCount == INT_MAX)
    return NoMemory();
  if (!ReserveVertices(d->m_nVertexCount + 1, d->m_nIndexCount + 1)) return NoMemory();
  const DWORD i = d->m_nVertexCount;
  d->m_pPositions[i] = Vec3{x, y, z};
  d->m_pDiffuse[i] = dwDiffuse;
  d->m_pUVs[i] = Vec2{u, v};
  d->m_pNormals[i] = Vec3{nx, ny, nz};
  d->m_pSpecular[i] = dwSpecular;
  // The slot points at the new vertex already; UpdateGroups renumbers anyway.
  d->m_pIndices[d->m_nIndexCount] = (DWORD)r.iVertexCount;
  ++r.iVertexCount;
  ++r.iIndexCount;
  ++d->m_nVertexCount;
  ++d->m_nIndexCount;
  return K_OK;
}

// Overlong names are cut by CopyName. The name itself is not checked here; that is left to
// ValidateModel.
HRESULT C3DObjectRaw::SetGroupTexture(int iGroup, const char* szName, DWORD dwFlags, DWORD dwFlags2) {
  C3DObjectRawData* d = m_pData;
  if (!d || iGroup < 0 || (DWORD)iGroup >= d->m_nGroupCount) return K_FAIL;
  CopyName(d->m_pTextureNames[iGroup], szName);
  d->m_pTextureFlags[iGroup] = dwFlags;
  d->m_pTextureFlags2[iGroup] = dwFlags2;
  return K_OK;
}

// Copies one group of another model to the end of this one. The source is checked completely
// before anything is added, so a bad group leaves this model unchanged; running out of memory
// later can leave a partly filled group.
HRESULT C3DObjectRaw::AppendGroup(int iGroup, C3DObjectRaw* pOther) {
  if (!pOther || pOther == this || !pOther->m_pData) return K_FAIL;
  const C3DObjectRawData* o = pOther->m_pData;
  if (iGroup < 0 || (DWORD)iGroup >= o->m_nGroupCount) return K_FAIL;
  const ObjectGroupRecord src = o->m_pGroups[iGroup];
  const uint64_t start = (DWORD)src.iStartIndex, count = (DWORD)src.iIndexCount;
  if (start > o->m_nIndexCount || count > o->m_nIndexCount - start) return K_FAIL;
  // Each corner is fetched through its index, so records with shared vertices copy right too.
  for (uint64_t k = start; k < start + count; ++k)
    if ((DWORD)src.iBaseVertex + o->m_pIndices[k] >= o->m_nVertexCount) return K_FAIL;
  // The new group gets an empty name and the default material; of the source's group data only the
  // primitive type, cull mode and texture name carry over. Call UpdateGroups afterwards to set its
  // ranges.
  HRESULT hr = AddGroups(1, src.iPrimitiveType, src.iCullMode, nullptr);
  if (FAILED(hr)) return hr;
  const int group = (int)m_pData->m_nGroupCount - 1;
  // Index order is kept, so strips and fans stay intact, but shared vertices are written out: a
  // quad with 4 vertices and 6 indices becomes 6 of each.
  for (uint64_t k = start; k < start + count; ++k) {
    const DWORD i = (DWORD)src.iBaseVertex + o->m_pIndices[k];
    const Vec3& p = o->m_pPositions[i];
    const Vec2& uv = o->m_pUVs[i];
    const Vec3& n = o->m_pNormals[i];
    hr = AddVertex(group, p.x, p.y, p.z, o->m_pDiffuse[i], uv.x, uv.y, n.x, n.y, n.z, o->m_pSpecular[i]);
    if (FAILED(hr)) return hr;
  }
  return SetGroupTexture(group, o->m_pTextureNames[iGroup], MODEL_IMPORT_TEXTURE_FLAGS, MODEL_IMPORT_TEXTURE_FLAGS2);
}

// Lays the groups end to end in both arrays, then renumbers their indices. Groups of 3 and 6
// corners get start and base 0 and 3, with indices 0 to 2 and 0 to 5. It suits models made with
// AddVertex; indices that share vertices would be overwritten.
HRESULT C3DObjectRaw::UpdateGroups() {
  C3DObjectRawData* d = m_pData;
  if (!d) return K_OK;
  uint64_t indices = 0, vertices = 0;
  for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
    ObjectGroupRecord& r = d->m_pGroups[g];
    const DWORD n = r.iIndexCount < 0 ? 0 : (DWORD)r.iIndexCount;
    DWORD primitives = 0;
    if (ModelPrimitiveCount(r.iPrimitiveType, n, &primitives)) r.iPrimitiveCount = (int)primitives;
    // The running sums are 64-bit and tested before the casts, because the record stores both
    // offsets as int.
    if (indices > INT_MAX || vertices > INT_MAX) return K_FAIL;
    r.iStartIndex = (int)indices;
    r.iBaseVertex = (int)vertices;
    indices += n;
    vertices += r.iVertexCount < 0 ? 0 : (DWORD)r.iVertexCount;
  }
  if (indices > UINT32_MAX) return K_FAIL;
  // Only the index array may need to grow; the vertices are already in place, in group order.
  if (!ReserveVertices(0, (DWORD)indices)) return NoMemory();
  d->m_nIndexCount = (DWORD)indices;
  for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
    const ObjectGroupRecord& r = d->m_pGroups[g];
    // Indices count from the group's own first vertex; ValidateModel and AppendGroup add
    // iBaseVertex to reach the real one.
    for (int k = 0; k < r.iIndexCount; ++k) d->m_pIndices[r.iStartIndex + k] = (DWORD)k;
  }
  return K_OK;
}
