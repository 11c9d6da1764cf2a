/*
 * Copies the vertices and indices of matching draws into growing arrays and sends them to GL as
 * one glDrawElements. Accepts has to be asked before Add; when it refuses, the order is Flush, the
 * new state set in GL, Start, then Add. A filled index array is what marks a run as waiting, so
 * Flush empties it at the end and a second Flush does nothing. Other GL code finds the batch
 * through the shared device record and flushes it before changing state.
 */
#include "render_gl/3DDrawBatchGL.h"

#include <GL/glew.h>

#include <cstring>

#include "SharedInfos.h"
#include "render_gl/DeviceInfosGL.h"

bool DrawStateGL::operator==(const DrawStateGL& other) const {
  return dwRenderFlags == other.dwRenderFlags && std::memcmp(&layout, &other.layout, sizeof layout) == 0 && uMode == other.uMode &&
         iCullMode == other.iCullMode && pTextures[0] == other.pTextures[0] && pTextures[1] == other.pTextures[1] &&
         dwTextureFlags2[0] == other.dwTextureFlags2[0] && dwTextureFlags2[1] == other.dwTextureFlags2[1] &&
         std::memcmp(bySwitches, other.bySwitches, sizeof bySwitches) == 0 && bMatrix == other.bMatrix;
}

// With no run waiting the answer is false, so a new one has to be started. The limit keeps indices
// within 16 bits: 65000 gathered vertices and 536 more make 65536, whose last index is 65535,
// while 537 more are refused.
bool C3DDrawBatchGL::Accepts(const DrawStateGL& state, const float* pMatrix, const float* pOrtho,
                             DWORD nVertices) const {
  // Matrices compare as bits: the draws must see the very same numbers.
  return !m_indices.empty() && m_nVertices + nVertices <= kMostVertices && state == m_state &&
         (!state.bMatrix || std::memcmp(pMatrix, m_fMatrix, sizeof m_fMatrix) == 0) &&
         std::memcmp(pOrtho, m_fOrtho, sizeof m_fOrtho) == 0;
}

void C3DDrawBatchGL::Close() {
  Flush();
  m_bOpen = false;
}

// Empties the arrays without drawing them: a run still waiting would be lost and its pushed matrix
// would stay on the stack, so Flush comes first.
void C3DDrawBatchGL::Start(const DrawStateGL& state, const float* pMatrix, const float* pOrtho) {
  m_state = state;
  if (state.bMatrix) std::memcpy(m_fMatrix, pMatrix, sizeof m_fMatrix);
  std::memcpy(m_fOrtho, pOrtho, sizeof m_fOrtho);
  m_bConstantColour = (state.dwRenderFlags & OBJECT_DYNAMIC) != 0;
  m_nVertices = 0;
  m_vertices.clear();
  m_colours.clear();
  m_indices.clear();
}

void C3DDrawBatchGL::Add(const BYTE* pVertices, DWORD dwLowest, DWORD dwHighest, const void* pIndices,
                         int iIndexSize, int count, const float* pColour) {
  const size_t stride = (size_t)m_state.layout.iStride;
  const DWORD reached = dwHighest - dwLowest + 1;
  m_vertices.insert(m_vertices.end(), pVertices + (size_t)dwLowest * stride, pVertices + ((size_t)dwHighest + 1) * stride);
  if (m_bConstantColour) {
    for (DWORD v = 0; v < reached; ++v) m_colours.insert(m_colours.end(), pColour, pColour + 4);
    std::memcpy(m_fLastColour, pColour, sizeof m_fLastColour);
  }
  // The subtraction may wrap below zero and the addition wraps back: with 10 vertices gathered and
  // a group reaching 100 to 103, the shift is -90 modulo 2^32 and index 102 becomes 12.
  const DWORD shift = m_nVertices - dwLowest;
  if (iIndexSize == 4) {
    const DWORD* indices = static_cast<const DWORD*>(pIndices);
    for (int k = 0; k < count; ++k) m_indices.push_back((WORD)(indices[k] + shift));
  } else {
    const WORD* indices = static_cast<const WORD*>(pIndices);
    for (int k = 0; k < count; ++k) m_indices.push_back((WORD)(indices[k] + shift));
  }
  m_nVertices += reached;
  ++m_nDrawsGathered;
}

void C3DDrawBatchGL::Flush() {
  if (m_indices.empty()) return;
  const ObjectVertexLayout& layout = m_state.layout;
  const BYTE* vertices = m_vertices.data();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, layout.iStride, vertices + layout.iPosition);
  glDisableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, layout.iStride, vertices + layout.iUV);
  glEnableClientState(GL_COLOR_ARRAY);
  // The constant colour goes in as the very floats glColor4f would have been given.
  if (m_bConstantColour)
    glColorPointer(4, GL_FLOAT, 0, m_colours.data());
  else
    glColorPointer(4, GL_UNSIGNED_BYTE, layout.iStride, vertices + layout.iDiffuse);
  glDrawElements(m_state.uMode, (GLsizei)m_indices.size(), GL_UNSIGNED_SHORT, m_indices.data());
  ++m_nRunsDrawn;
  // What the last mesh of the run would have left behind.
  if (m_bConstantColour) {
    // GL leaves the current colour undefined after a draw that used a colour array, so the last
    // one is set again for whatever draws next.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4fv(m_fLastColour);
  }
  if (m_state.dwRenderFlags & OBJECT_RENDER_APPLY_STATE) ApplyDefaultRenderStateGL();
  // This pop does not depend on bMatrix, so every run needs one modelview push before its draw.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  m_nVertices = 0;
  m_vertices.clear();
  m_colours.clear();
  m_indices.clear();
}

C3DDrawBatchGL* OpenDrawBatchGL(const SharedInfos* pSharedInfos) {
  const auto* infos = pSharedInfos ? static_cast<const DeviceInfosGL*>(pSharedInfos->m_p3DDeviceInfos) : nullptr;
  C3DDrawBatchGL* batch = infos ? infos->m_pDrawBatch : nullptr;
  return batch && batch->IsOpen() ? batch : nullptr;
}

void FlushDrawsGL(const SharedInfos* pSharedInfos) {
  if (C3DDrawBatchGL* batch = OpenDrawBatchGL(pSharedInfos)) batch->Flush();
}

void ApplyDefaultRenderStateGL() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
}
