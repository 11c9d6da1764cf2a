// The procedural shapes of C3DObjectPrivate::MakePrimitive and their parameter records. A
// record is a sequence of 32-bit fields (f32, u32, colours ARGB); the builders read a copy of
// it and never write through the caller's pointer.
#pragma once

#include <windows.h>

class C3DObjectPrivate;

// No shape needs more vertices than a 16-bit index reaches; larger counts are refused, so
// no count product can wrap either.
#define PRIMITIVE_MAX_VERTICES 65536u

struct PrimitiveSphereParams {  // ePrimitiveSphere and ePrimitiveSphere2
  float fRadius;
  DWORD nCount;  // clamped to 3 ... 255
  DWORD dwDiffuse;
  DWORD dwSpecular;
};

struct PrimitiveConeParams {
  float fDiameter;
  DWORD nCount;  // at least 3
  float fHeight;
  DWORD dwAxis;  // 0, 1, 2
  DWORD dwTextureMode;
  DWORD dwDiffuse;
  DWORD dwSpecular;
  float fUScale;
  float fVScale;
};

struct PrimitiveGridParams {
  float fWidth;
  float fDepth;
  DWORD nColumns;
  DWORD nRows;
  DWORD dwAxis;
  DWORD dwDiffuse;
  DWORD dwSpecular;
  float fUScale;
  float fVScale;
};

struct PrimitiveBoxParams {
  float fX, fY, fZ;  // half extents
  DWORD dwVariant;   // 0, 1, 2
  DWORD dwDiffuse;
  DWORD dwSpecular;
  float fTextureA;
  float fTextureB;
};

struct PrimitiveAxesParams {
  float fLength;
  DWORD dwColorX, dwColorY, dwColorZ;
};

struct PrimitivePolygonParams {  // the pyramid
  DWORD nCorners;
  float fNear;
  float fFar;
  float fAngle;
  DWORD dwApexColor;
  DWORD dwRimColor;
};

struct PrimitiveTerrainParams {
  float fSize;
  DWORD nCount;  // cells per side
  float fLow;
  float fHigh;
  DWORD bKeepEdges;
  DWORD dwUnused[2];
  float fUScale;
  float fVScale;
};

struct PrimitiveRingParams {
  float fFirstDiameter;
  float fSecondDiameter;
  float fHeight;
  DWORD dwReserved;  // the builder sets it to 1 in its own copy
  DWORD nCount;      // at least 3
  DWORD dwAxis;
  DWORD dwTextureMode;
  DWORD dwDiffuse;
  DWORD dwSpecular;
  float fUScale;
  float fVScale;
};

struct PrimitiveDiscParams {
  float fDiameter;
  DWORD nSegments;
  float fHeight;
  float fRatio;
  DWORD nRings;
  DWORD dwAxis;
  DWORD dwDiffuse;
  DWORD dwSpecular;
};

static_assert(sizeof(PrimitiveSphereParams) == 16, "sphere record");
static_assert(sizeof(PrimitiveConeParams) == 36, "cone record");
static_assert(sizeof(PrimitiveGridParams) == 36, "grid record");
static_assert(sizeof(PrimitiveBoxParams) == 32, "box record");
static_assert(sizeof(PrimitiveAxesParams) == 16, "axes record");
static_assert(sizeof(PrimitivePolygonParams) == 24, "pyramid record");
static_assert(sizeof(PrimitiveTerrainParams) == 36, "terrain record");
static_assert(sizeof(PrimitiveRingParams) == 44, "ring record");
static_assert(sizeof(PrimitiveDiscParams) == 32, "disc record");

// Runs the builder of the type on the mesh: 0, or 0x80000001 for another type, a null record,
// refused parameters (logged, the mesh unchanged) or a mesh that could not be created.
HRESULT BuildPrimitive(C3DObjectPrivate* pObject, DWORD dwType, const void* pParameters);
// The terrain builds through a model record; it lives in its own file.
HRESULT BuildPrimitiveTerrain(C3DObjectPrivate* pObject, const PrimitiveTerrainParams& p);
