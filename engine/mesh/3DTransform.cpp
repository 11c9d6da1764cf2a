/*
 * Passes moves, turns and scales to the maths library of SharedInfos with m_pMatrix as the target,
 * so whichever matrix that points at is the one changed. Both pointers must be set before a matrix
 * is changed here.
 */
#include "mesh/3DTransform.h"

#include "SharedInfos.h"
#include "math/3DMath.h"

// Keeps only the address, so the caller's matrix must outlive its use here.
void C3DTransform::SetMatrixPointer(Matrix* pMatrix) { m_pMatrix = pMatrix; }

void C3DTransform::SetMatrix(const Matrix* pMatrix) { *m_pMatrix = *pMatrix; }

// Nothing is copied back: m_matLocal still holds its own earlier values.
Matrix* C3DTransform::UseOwnMatrix() {
  m_pMatrix = &m_matLocal;
  return m_pMatrix;
}

void C3DTransform::Identity() { m_pSharedInfos->m_p3DMath->MatrixIdentity(m_pMatrix); }

void C3DTransform::SetPosition(const Vec3* pPosition) {
  m_pSharedInfos->m_p3DMath->MatrixSetTranslation(m_pMatrix, pPosition);
}

void C3DTransform::Translate(const Vec3* pOffset) {
  m_pSharedInfos->m_p3DMath->MatrixTranslateVec(m_pMatrix, pOffset);
}

void C3DTransform::RotateZ(float fRadians) { m_pSharedInfos->m_p3DMath->MatrixRotateZ(m_pMatrix, fRadians); }

void C3DTransform::ScaleUniform(float fScale) {
  m_pSharedInfos->m_p3DMath->MatrixScaleUniform(m_pMatrix, fScale);
}

void C3DTransform::ScaleVec(const Vec3* pScale) { m_pSharedInfos->m_p3DMath->MatrixScaleVec(m_pMatrix, pScale); }

void C3DTransform::Scale(float x, float y, float z) { m_pSharedInfos->m_p3DMath->MatrixScale(m_pMatrix, x, y, z); }
