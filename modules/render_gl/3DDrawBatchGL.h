// Consecutive draws of screen meshes inside a frame that share every state, gathered into one
// GL draw. The first draw of a run sets its state when it comes; its draw, and what its mesh
// undoes afterwards (the default depth state, the pushed matrix), wait until a draw with other
// state or any other GL work of the renderer comes along, which flushes the run first. The
// vertices are copied, so meshes may change after they were drawn; the primitives keep the
// order they were drawn in, so the pixels are those of the draws one by one.
#pragma once

#include <windows.h>

#include <vector>

#include "mesh/3DObject.h"

struct SharedInfos;
class C3DTexture;

// Everything that decides the GL state a screen mesh's draw runs in.
struct DrawStateGL {
  DWORD dwRenderFlags = 0;
  ObjectVertexLayout layout = {};
  unsigned int uMode = 0;  // GL_TRIANGLES, GL_LINES or GL_POINTS
  int iCullMode = 0;
  C3DTexture* pTextures[2] = {};
  DWORD dwTextureFlags2[2] = {};
  BYTE bySwitches[6] = {};  // fog, lights 1 and 2, depth write, wireframe, alpha
  bool bMatrix = false;  // the mesh has a matrix of its own (compared apart, with the projection)

  bool operator==(const DrawStateGL& other) const;
};

class C3DDrawBatchGL {
 public:
  // A draw reaching more vertices than this is drawn at once, not copied.
  static constexpr DWORD kMostVerticesADraw = 4096;
  // 16-bit indices.
  static constexpr DWORD kMostVertices = 65536;

  // Gathering happens only between the frame's start and its end.
  void Open() { m_bOpen = true; }
  void Close();
  bool IsOpen() const { return m_bOpen; }

  // Whether draws of this state, this matrix (16 floats, or null without one), this screen
  // projection and this vertex count join the ones gathered.
  bool Accepts(const DrawStateGL& state, const float* pMatrix, const float* pOrtho, DWORD nVertices) const;
  // A new run whose state the caller has just set in GL.
  void Start(const DrawStateGL& state, const float* pMatrix, const float* pOrtho);
  // One group: the vertices lowest to highest of `pVertices` (laid out as the run's layout
  // says), read through `count` indices of 2 or 4 bytes; pColour is the constant colour that
  // replaces the vertex colours, or null.
  void Add(const BYTE* pVertices, DWORD dwLowest, DWORD dwHighest, const void* pIndices, int iIndexSize, int count,
           const float* pColour);
  // The run's draw and the steps its meshes undo after drawing; nothing when none waits.
  void Flush();

  // Runs sent to GL and draws gathered into them, since the renderer was made.
  DWORD m_nRunsDrawn = 0;
  DWORD m_nDrawsGathered = 0;

 private:
  bool m_bOpen = false;
  DrawStateGL m_state;
  float m_fMatrix[16] = {};
  float m_fOrtho[16] = {};
  bool m_bConstantColour = false;
  float m_fLastColour[4] = {};
  DWORD m_nVertices = 0;
  std::vector<BYTE> m_vertices;
  std::vector<float> m_colours;  // 4 a vertex, with a constant colour
  std::vector<WORD> m_indices;
};

// The frame's batch of the renderer whose device record the shared record holds, when it is
// gathering; else null.
C3DDrawBatchGL* OpenDrawBatchGL(const SharedInfos* pSharedInfos);
// Sends what waits in that batch to GL: every GL call of the renderer other than a gathered
// draw comes after it.
void FlushDrawsGL(const SharedInfos* pSharedInfos);
// The depth state and colour control every mesh drawn from its recorded state leaves behind.
void ApplyDefaultRenderStateGL();
