// A matrix of its own and a pointer to the current one: meshes and scene nodes move through it.
#pragma once

#include "MathTypes.h"
#include "RootObject.h"

struct SharedInfos;

// No constructor of its own: meshes and scene nodes store their SharedInfos pointer here,
// ahead of the matrix, then point m_pMatrix at m_matLocal and make it the identity (a mesh
// leaves that to its Init). Every operation acts on the current matrix through the maths
// library of SharedInfos.
class C3DTransform : public CRootObject {
 public:
  // The current matrix becomes the caller's (no copy).
  virtual void SetMatrixPointer(Matrix* pMatrix);
  // Copies 16 floats into the current matrix.
  virtual void SetMatrix(const Matrix* pMatrix);
  // The current matrix becomes m_matLocal again.
  virtual Matrix* UseOwnMatrix();
  virtual void Identity();
  virtual void SetPosition(const Vec3* pPosition);
  virtual void Translate(const Vec3* pOffset);
  virtual void RotateZ(float fRadians);
  virtual void ScaleUniform(float fScale);
  virtual void ScaleVec(const Vec3* pScale);
  virtual void Scale(float x, float y, float z);

  SharedInfos* m_pSharedInfos;
  Matrix m_matLocal;
  Matrix* m_pMatrix;
};
