// The model readers and the writer behind C3DObjectRaw, and the checks they share.
#pragma once

#include <windows.h>

#include <cstdint>

class C3DObjectRaw;
class CStream;
struct C3DObjectMaterial;
struct C3DObjectRawData;

// Why a read or write failed, for the log line.
struct ModelFailure {
  const char* szText = "unknown failure";
};

inline void SetModelFailure(ModelFailure* why, const char* text) {
  if (why) why->szText = text;
}

// The mesh's default material.
void DefaultModelMaterial(C3DObjectMaterial* pMaterial);

// Primitives a group of n indices draws with the type; false for an unknown type.
bool ModelPrimitiveCount(int iPrimitiveType, DWORD nIndices, DWORD* pnCount);

// A texture name a model may carry: no ".." part, no leading separator, no drive prefix, so
// that it always stays inside the texture folder it is joined to.
bool IsSafeTextureName(const char* szName);

// After a read: every group inside the totals with a known type and cull mode, a primitive
// count its indices can draw, an id naming a group, every index (plus its base vertex, modulo
// 2^32) below the vertex total and every texture name safe. 0 or 0x80000001.
HRESULT ValidateModel(const C3DObjectRawData* pData, ModelFailure* why);

// Reads a .3dx model from an open stream holding at most budget bytes.
HRESULT Read3dx(C3DObjectRaw* pRaw, CStream* pStream, uint64_t nBudget, ModelFailure* why);
// Writes the record as .3dx version 16 with the parts the flags select.
HRESULT Write3dx(const C3DObjectRawData* pData, CStream* pStream, DWORD dwFlags, ModelFailure* why);

HRESULT ImportObj(C3DObjectRaw* pRaw, const WCHAR* szPath, ModelFailure* why);
HRESULT Import3ds(C3DObjectRaw* pRaw, const WCHAR* szPath, ModelFailure* why);
