/*
 * Draws meshes from client memory with fixed-function OpenGL, either by replaying a display list
 * per group, by indexed client arrays, or by handing the draw to a batch shared by the frame.
 * Create allocates the vertex array, Unlock compiles lists from it, and Render first offers the
 * mesh to the batch and otherwise sets state, pushes a matrix, draws the groups and pops. The GL
 * state is shared with the waiting batch, so the entry points that change it flush the batch
 * first. The split sequence is PrepareGroup, then DrawPrimitives, then FinishRender, with the
 * modelview matrix staying pushed in between. The subclasses at the end supply the vertex layout
 * and the immediate-mode calls recorded into the lists.
 */
#include "render_gl/3DObjectGL.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "render/3DView.h"
#include "render_gl/3DDrawBatchGL.h"
#include "render_gl/3DObjectIndexGL.h"
#include "render_gl/ColorGL.h"
#include "render_gl/DeviceInfosGL.h"

namespace {

// Copies the bytes instead of casting the pointer, so a field at any offset of a vertex can be
// read without alignment or aliasing trouble.
float ReadFloat(const BYTE* p) {
  float f;
  memcpy(&f, p, sizeof f);
  return f;
}

DWORD ReadDword(const BYTE* p) {
  DWORD d;
  memcpy(&d, p, sizeof d);
  return d;
}

// The renderer found the extension at Load, and GLEW loaded both entry points (they are null on
// a GL without it).
bool HasMultitexture(const SharedInfos* si) {
  // A missing device record does not rule the extension out; the entry points then decide alone.
  const auto* infos = static_cast<const DeviceInfosGL*>(si->m_p3DDeviceInfos);
  if (infos && !infos->m_bMultitexture) return false;
  return glActiveTextureARB != nullptr && glMultiTexCoord2fARB != nullptr;
}

// Sets GL's current colour, which the draw uses for its vertices as long as the colour array is
// disabled.
void ColorOf(DWORD argb) {
  float c[4];
  ArgbToFloats(argb, c);
  glColor4fv(c);
}

}  // namespace

C3DObjectGL::C3DObjectGL(SharedInfos* pSharedInfos, const ObjectVertexLayout& layout)
    : C3DObjectPrivate(pSharedInfos), m_layout(layout) {}

C3DObjectGL::~C3DObjectGL() { free(m_pVertices); }

HRESULT C3DObjectGL::Init() { return C3DObject::Init(); }

// The count goes to zero together with the array, so the bounds checks against m_nVertexCount
// cannot pass for freed memory.
HRESULT C3DObjectGL::Release() {
  HRESULT hr = C3DObject::Release();
  free(m_pVertices);
  m_pVertices = nullptr;
  m_nVertexCount = 0;
  return hr;
}

// Makes the groups and indices through CreateMesh, then the vertex array. A count of zero is
// accepted: the array stays null, and the array drawing paths then refuse the groups.
HRESULT C3DObjectGL::Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  // The old array goes first: a failed Create must not leave the new count over it.
  free(m_pVertices);
  m_pVertices = nullptr;
  if (CreateMesh(nGroupCount, nVertexCount, nIndexCount) < 0) return K_FAIL;
  if (nVertexCount) {
    m_pVertices = static_cast<BYTE*>(calloc((size_t)nVertexCount, (size_t)m_layout.iStride));
    if (!m_pVertices) {
      // CreateMesh has already succeeded here, so the count is taken back to match the array that
      // does not exist.
      m_nVertexCount = 0;
      m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
      return K_OUT_OF_MEMORY;
    }
  }
  return K_OK;
}

void* C3DObjectGL::GetVertexStride(DWORD* pdwStride) {
  if (pdwStride) *pdwStride = (DWORD)m_layout.iStride;
  return m_pVertices;
}

// Gives the array with its count, layout and the flag for its colour order and flipped v, or an
// empty record before Create has made an array.
ObjectVertexMemory C3DObjectGL::VertexMemory() {
  if (!m_pVertices) return ObjectVertexMemory{};
  return ObjectVertexMemory{m_pVertices, m_nVertexCount, &m_layout, VERTEX_MEMORY_RGBA_FLIP_V};
}

C3DObjectIndexGL* C3DObjectGL::IndexGL() const {
  // The engine that made this mesh made its index object, so the class is known.
  return static_cast<C3DObjectIndexGL*>(m_pObjectIndex);
}

// --- state ---

HRESULT C3DObjectGL::RecordRenderState() {
  // Draws waiting in the batch depend on the GL state set when their run started, so they must go
  // out before any of it changes.
  FlushDrawsGL(m_pSharedInfos);
  const DWORD rf = m_dwRenderFlags;
  const SharedInfos* si = m_pSharedInfos;
  // The mesh's flag and the scene's switch must both be on for fog; the two lights further down
  // follow the same rule.
  if ((rf & OBJECT_RENDER_FOG) && si->m_fog.bEnable)
    glEnable(GL_FOG);
  else
    glDisable(GL_FOG);
  if (rf & OBJECT_RENDER_ALPHA_BLEND) {
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
  }
  // Point sprites are switched off again for the other kinds, since the enable would otherwise
  // carry over from a point mesh. A size of zero or less leaves GL's current point size alone.
  if (ObjectVertexKind(m_dwCreateFlags) == OBJECT_VERTEX_POINT) {
    glEnable(GL_POINT_SPRITE_ARB);
    if (m_fPointSize > 0.0f) glPointSize(m_fPointSize);
  } else {
    glDisable(GL_POINT_SPRITE_ARB);
  }
  auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
  enable(GL_COLOR_MATERIAL, (rf & OBJECT_RENDER_MATERIAL) != 0);
  enable(GL_LIGHT0, (rf & OBJECT_RENDER_LIT_BY_SCENE) && si->m_light[0].bEnable);
  enable(GL_LIGHT1, (rf & OBJECT_RENDER_LIT_BY_SCENE) && si->m_light[1].bEnable);
  enable(GL_LIGHTING, (rf & OBJECT_RENDER_LIGHTING) != 0);
  // The mesh asks for depth writes and the shared switch can veto them.
  const bool depthWrite = (rf & OBJECT_RENDER_DEPTH_WRITE) && si->m_depthWriteSwitch.byCurrent;
  if (rf & OBJECT_RENDER_DEPTH_TEST) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  } else {
    // GL writes no depth while GL_DEPTH_TEST is disabled. A mesh that writes without testing
    // therefore keeps the test enabled with GL_ALWAYS, which passes every fragment and still
    // stores its depth.
    if (depthWrite) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_ALWAYS);
    } else {
      glDisable(GL_DEPTH_TEST);
      glDepthFunc(GL_NEVER);
    }
    // The mask stays open in both untested cases: the first needs it to write, and in the second
    // the disabled test already stops writes. A closed mask would also block a later depth clear.
    glDepthMask(GL_TRUE);
  }
  // Either the mesh's flag or the global switch is enough for lines.
  glPolygonMode(GL_FRONT_AND_BACK, (rf & OBJECT_RENDER_WIREFRAME) || si->m_bWireframe ? GL_LINE : GL_FILL);
  return K_OK;
}

void C3DObjectGL::ApplyRenderState() { RecordRenderState(); }

void C3DObjectGL::SetDefaultRenderState() {
  FlushDrawsGL(m_pSharedInfos);
  ApplyDefaultRenderStateGL();
}

HRESULT C3DObjectGL::Restore() { return K_OK; }

HRESULT C3DObjectGL::Invalidate() { return K_OK; }

// --- transforms ---

void C3DObjectGL::ApplyTransform() {
  // Pushes one modelview level that PopTransform must take off; each caller has to pair the two or
  // the matrix stack grows.
  FlushDrawsGL(m_pSharedInfos);
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  // The view is applied before the push, so what it sets up lies below the mesh's own level and
  // survives the pop.
  if (engine && engine->m_pView) engine->m_pView->Apply3D();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // On top of the camera view that the frame loaded.
  if (m_pMatrix) glMultMatrixf(m_pMatrix->m);
}

HRESULT C3DObjectGL::PopTransform() {
  FlushDrawsGL(m_pSharedInfos);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  return K_OK;
}

// --- drawing ---

BYTE* C3DObjectGL::ArrayBase(int iBaseVertex) const {
  // GroupFitsArray has refused a negative base.
  return m_pVertices + (size_t)iBaseVertex * (size_t)m_layout.iStride;
}

// Points the array at the base vertex, so the group's indices count from there. With a stride of
// 32 and a base of 10 the pointer starts 320 bytes in, and index 0 reads vertex 10.
void C3DObjectGL::BindVertexArray(int iBaseVertex) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, m_layout.iStride, ArrayBase(iBaseVertex) + m_layout.iPosition);
}

void C3DObjectGL::BindTexCoordArray(int iBaseVertex) {
  // A negative offset marks a field the kind lacks. The array is disabled then, because a pointer
  // left by another mesh would still be read.
  if (m_layout.iUV < 0) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return;
  }
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, m_layout.iStride, ArrayBase(iBaseVertex) + m_layout.iUV);
}

void C3DObjectGL::BindNormalArray(int iBaseVertex) {
  if (m_layout.iNormal < 0) {
    glDisableClientState(GL_NORMAL_ARRAY);
    return;
  }
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, m_layout.iStride, ArrayBase(iBaseVertex) + m_layout.iNormal);
}

// Four bytes per colour go to GL as they lie in memory, with no conversion at draw time.
void C3DObjectGL::BindColorArray(int iBaseVertex) {
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_UNSIGNED_BYTE, m_layout.iStride, ArrayBase(iBaseVertex) + m_layout.iDiffuse);
}

// Draws nothing by itself; a kind that does not override it would compile empty lists.
void C3DObjectGL::DrawGroupImmediate(const ObjectGroupRecord*) {}

void C3DObjectGL::EmitColor(const BYTE* pVertex) const {
  const BYTE* c = pVertex + m_layout.iDiffuse;
  glColor4f((float)c[0] / 255.0f, (float)c[1] / 255.0f, (float)c[2] / 255.0f, (float)c[3] / 255.0f);
}

// Sends the first set to unit 0 and the set at iSecondOffset to unit 1. A kind with a single set
// passes its own first offset, which gives both units the same coordinates. Without the second
// texture or the extension only the first set is sent.
void C3DObjectGL::EmitTexCoords(const BYTE* pVertex, int iSecondOffset) const {
  const BYTE* t0 = pVertex + m_layout.iUV;
  const BYTE* t1 = pVertex + iSecondOffset;
  if ((m_dwRenderFlags & OBJECT_RENDER_TEXTURE1) && HasMultitexture(m_pSharedInfos)) {
    glMultiTexCoord2fARB(GL_TEXTURE0_ARB, ReadFloat(t0), ReadFloat(t0 + 4));
    glMultiTexCoord2fARB(GL_TEXTURE1_ARB, ReadFloat(t1), ReadFloat(t1 + 4));
  } else {
    glTexCoord2f(ReadFloat(t0), ReadFloat(t0 + 4));
  }
}

// The specular colour has no client array here, so it goes in as a material change, which GL
// allows between glBegin and glEnd.
void C3DObjectGL::EmitSpecular(const BYTE* pVertex) const {
  GLfloat specular[4];
  ArgbToFloats(ReadDword(pVertex + m_layout.iSpecular), specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
}

// Goes through two steps: the entry at the position gives an id, and the record at that id is the
// one drawn. If position 0 holds id 2, the result is record 2. Both numbers are checked against
// the group count, and callers skip a null result.
const ObjectGroupRecord* C3DObjectGL::RecordAt(int iPosition) const {
  C3DObjectIndex* index = m_pObjectIndex;
  if (!index || !index->m_pGroups || iPosition < 0 || iPosition >= index->m_nGroupCount) return nullptr;
  int id = index->m_pGroups[iPosition].iId;
  if (id < 0 || id >= index->m_nGroupCount) return nullptr;
  return &index->m_pGroups[id];
}

bool C3DObjectGL::GroupFitsArray(const ObjectGroupRecord& rec) const {
  C3DObjectIndexGL* index = IndexGL();
  // A wrapped negative base (old models) reaches the arrays only through a display list.
  if (!index || !m_pVertices || rec.iBaseVertex < 0 || rec.iStartIndex < 0 || rec.iStartIndex >= index->m_nIndexCount)
    return false;
  DWORD lo, hi;
  // Tries the lowest and highest index of the whole index array first, which settles most meshes
  // without walking the group's indices.
  if (!index->IndexRange(&lo, &hi)) return false;
  // The sum is made in 64 bits so that a large index plus the base cannot wrap into range. With
  // 100 vertices, a highest index of 90 and a base of 20, 110 fails here, yet the group may still
  // fit if its own indices stay below 80.
  if ((uint64_t)hi + (uint64_t)rec.iBaseVertex < m_nVertexCount) return true;
  // Some index of the array falls outside: look at the run this group draws.
  int count = C3DObjectIndexGL::IndexCountOf(rec.iPrimitiveType, rec.iPrimitiveCount);
  // The record may ask for more indices than remain after its start; only those that exist are
  // looked at.
  if (count > index->m_nIndexCount - rec.iStartIndex) count = index->m_nIndexCount - rec.iStartIndex;
  for (int k = 0; k < count; ++k) {
    DWORD v = index->GetIndex(rec.iStartIndex + k) + (DWORD)rec.iBaseVertex;
    if (v >= m_nVertexCount) return false;
  }
  return true;
}

// A compiled list wins over the arrays and needs no bounds check here, since its vertices were
// filtered when it was recorded. A group without a list that does not fit the array is skipped, as
// GL would read past the memory.
void C3DObjectGL::DrawGroup(const ObjectGroupRecord& rec, bool bBindArrays) {
  C3DObjectIndexGL* index = IndexGL();
  if (!index) return;
  if (DWORD list = index->GetList(rec.iId)) {
    glCallList(list);
    return;
  }
  if (!GroupFitsArray(rec)) return;
  if (bBindArrays) {
    BindVertexArray(rec.iBaseVertex);
    BindColorArray(rec.iBaseVertex);
    BindNormalArray(rec.iBaseVertex);
    BindTexCoordArray(rec.iBaseVertex);
  }
  // Must follow the binding above, which enables the colour array; with that array off, the
  // object's single colour applies to the whole group.
  if (m_dwRenderFlags & OBJECT_DYNAMIC) {
    glDisableClientState(GL_COLOR_ARRAY);
    ColorOf(m_dwColor);
  }
  index->ApplyGroup(&rec);
}

void C3DObjectGL::DisableTexturing() {
  if (HasMultitexture(m_pSharedInfos)) {
    for (int unit = 0; unit < 2; ++unit) {
      glActiveTextureARB(GL_TEXTURE0_ARB + unit);
      glDisable(GL_TEXTURE_2D);
    }
    // Leaves unit 0 active, so later texture calls that name no unit act on the first one.
    glActiveTextureARB(GL_TEXTURE0_ARB);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

void C3DObjectGL::ApplyGroupTextures(int iGroup) {
  C3DTexture* textures[2] = {};
  GroupTextures(iGroup, textures);
  for (int unit = 0; unit < 2; ++unit)
    if (textures[unit]) textures[unit]->Apply(m_dwRenderFlags, unit);
}

// Back faces are the ones culled, and the mode only chooses which winding counts as front: to drop
// counter-clockwise faces, clockwise ones are declared front. Without culling the winding is still
// set, so no earlier mesh's choice remains.
void C3DObjectGL::ApplyCull(int iCullMode) {
  switch (iCullMode) {
    case eCullCCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      break;
    case eCullCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      break;
    default:
      glDisable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      break;
  }
  glCullFace(GL_BACK);
}

// Draws the whole mesh, or leaves it waiting in the batch. The steps after the batch attempt are
// the immediate path, which leaves default state and the matrix stack as it found it.
HRESULT C3DObjectGL::Render() {
  if (C3DDrawBatchGL* batch = OpenDrawBatchGL(m_pSharedInfos)) {
    if (GatherDraw(batch)) return K_OK;
    // The mesh could not join, so the earlier draws are sent first to keep the order in which the
    // meshes were rendered.
    batch->Flush();
  }
  if (m_dwRenderFlags & OBJECT_RENDER_APPLY_STATE) ApplyRenderState();
  ApplyTransform();
  DisableTexturing();
  const int groups = m_pObjectIndex ? m_pObjectIndex->m_nGroupCount : 0;
  for (int i = 0; i < groups; ++i) {
    const ObjectGroupRecord* rec = RecordAt(i);
    if (!rec) continue;
    ApplyCull(rec->iCullMode);
    // Lines are drawn untextured, with the units left off by DisableTexturing.
    if (!(m_dwRenderFlags & OBJECT_RENDER_WIREFRAME)) ApplyGroupTextures(rec->iId);
    DrawGroup(*rec, true);
  }
  if (m_dwRenderFlags & OBJECT_RENDER_APPLY_STATE) SetDefaultRenderState();
  return PopTransform();
}

// --- gathered draws ---

bool C3DObjectGL::GatherGroup(const ObjectGroupRecord& rec, GatheredRun* pRun) const {
  // GatherDraw has checked that the index object exists.
  C3DObjectIndexGL* index = IndexGL();
  // A compiled group has its vertices inside GL and cannot be merged with others; a group that
  // does not fit the array goes back to the direct path, which skips it.
  if (index->GetList(rec.iId) || !GroupFitsArray(rec)) return false;
  const unsigned int mode = C3DObjectIndexGL::ModeOf(rec.iPrimitiveType);
  int perPrimitive;
  switch (rec.iPrimitiveType) {
    case ePrimitiveTriangleList:
      perPrimitive = 3;
      break;
    case ePrimitiveLineList:
      perPrimitive = 2;
      break;
    case ePrimitivePointList:
      perPrimitive = 1;
      break;
    default:
      return false;  // strips and fans cannot be joined end to end
  }
  // One run is sent with one primitive mode, so the first group sets it and the others must agree.
  if (pRun->nGroups > 0 && mode != pRun->uMode) return false;
  // Clips the count to the indices present before it is trimmed to whole primitives. Five
  // triangles ask for 15 indices; with 14 left the count becomes 14, then 12.
  int count = C3DObjectIndexGL::IndexCountOf(rec.iPrimitiveType, rec.iPrimitiveCount);
  if (count > index->m_nIndexCount - rec.iStartIndex) count = index->m_nIndexCount - rec.iStartIndex;
  // GL drops an unfinished last primitive; joined to the next draw it would not be.
  count -= count % perPrimitive;
  BYTE size = 0;
  const BYTE* indices = static_cast<const BYTE*>(index->GetIndexData(&size));
  if (!indices || (size != 2 && size != 4)) return false;
  indices += (size_t)rec.iStartIndex * size;
  // Finds the span of vertices the group touches. With no indices the values stay at their start,
  // so lo is above hi and later uses of the span are guarded by count.
  DWORD lo = 0xFFFFFFFF, hi = 0;
  for (int k = 0; k < count; ++k) {
    const DWORD v = size == 4 ? reinterpret_cast<const DWORD*>(indices)[k] : reinterpret_cast<const WORD*>(indices)[k];
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  // The difference is one less than the number of vertices, so equality is already one too many.
  // The span counts vertices in between even when no index names them.
  if (count > 0 && hi - lo >= C3DDrawBatchGL::kMostVerticesADraw) return false;
  // Written only after the checks have passed. The pointers refer to the mesh's own arrays, so the
  // entry is good only while those stay in place; GatherDraw uses it up before returning.
  GatheredGroup& g = pRun->groups[pRun->nGroups++];
  g.pVertices = ArrayBase(rec.iBaseVertex);
  g.dwLowest = lo;
  g.dwHighest = hi;
  g.pIndices = indices;
  g.iIndexSize = size;
  g.count = count;
  pRun->uMode = mode;
  // Indices from 10 to 13 add four vertices. Spans of different groups are summed even where they
  // overlap.
  if (count > 0) pRun->nVertices += hi - lo + 1;
  return true;
}

// Works in two halves: first it collects the groups and may refuse, touching neither GL nor the
// batch, then it commits. Keeping refusals ahead of the Accepts call is what lets Render fall back
// to the direct path with nothing to undo.
bool C3DObjectGL::GatherDraw(C3DDrawBatchGL* pBatch) {
  const DWORD rf = m_dwRenderFlags;
  SharedInfos* si = m_pSharedInfos;
  // Screen meshes drawn from client arrays with their state set by their own flags; lit
  // meshes would carry their light model's colour control from one draw to the next.
  if (ObjectVertexKind(m_dwCreateFlags) != OBJECT_VERTEX_SCREEN || !(rf & OBJECT_RENDER_APPLY_STATE) ||
      (rf & (OBJECT_RENDER_LIGHTING | OBJECT_RENDER_WIREFRAME)) || si->m_bWireframe)
    return false;
  C3DObjectIndexGL* index = IndexGL();
  C3DEngine* engine = Get3DEngine(si);
  if (!index || !engine || !engine->m_pView) return false;
  const int groups = index->m_nGroupCount;
  // The upper limit keeps GatherGroup's appends inside the fixed groups array.
  if (groups <= 0 || groups > kMostGatheredGroups) return false;

  GatheredRun run;
  DrawStateGL& state = run.state;
  for (int i = 0; i < groups; ++i) {
    const ObjectGroupRecord* rec = RecordAt(i);
    if (!rec || !GatherGroup(*rec, &run)) return false;
    C3DTexture* textures[2] = {};
    GroupTextures(rec->iId, textures);
    // The groups of one mesh must need no state of their own between them.
    if (i == 0) {
      state.iCullMode = rec->iCullMode;
      state.pTextures[0] = textures[0];
      state.pTextures[1] = textures[1];
    } else if (rec->iCullMode != state.iCullMode || textures[0] != state.pTextures[0] ||
               textures[1] != state.pTextures[1]) {
      return false;
    }
  }
  // A run must draw something, or the matrix its first draw pushed would never come off.
  if (run.nVertices == 0) return false;
  for (int unit = 0; unit < 2; ++unit)
    if (C3DTexture* texture = state.pTextures[unit]) {
      // A projected texture follows the lens and the light: left to the draw of its own.
      if (texture->m_dwTextureFlags2 & TEXTURE2_PROJECTED) return false;
      state.dwTextureFlags2[unit] = texture->m_dwTextureFlags2;
    }
  // From here the record is filled with what decides whether two draws can share a run: flags,
  // layout, mode, textures, culling and the shared switches.
  state.dwRenderFlags = rf;
  state.layout = m_layout;
  state.uMode = run.uMode;
  // These values can change between two meshes whose flags are equal. Recording them keeps a draw
  // from joining a run whose GL state was set under other switches.
  state.bySwitches[0] = si->m_fog.bEnable;
  state.bySwitches[1] = si->m_light[0].bEnable;
  state.bySwitches[2] = si->m_light[1].bEnable;
  state.bySwitches[3] = si->m_depthWriteSwitch.byCurrent;
  state.bySwitches[4] = si->m_bWireframe;
  state.bySwitches[5] = si->m_alphaSwitch.byCurrent;
  state.bMatrix = m_pMatrix != nullptr;
  // The matrices are passed beside the state record; a null pointer stands for a mesh without its
  // own matrix.
  const float* matrix = m_pMatrix ? m_pMatrix->m : nullptr;
  const float* ortho = si->m_matOrtho.m;

  if (!pBatch->Accepts(state, matrix, ortho, run.nVertices)) {
    // The old run must leave before the calls below replace the state it was gathered under.
    pBatch->Flush();
    // The state of the first draw of a run, set as Render sets it; the draw waits.
    ApplyRenderState();
    // The matrix pushed here is not popped in this function, because the waiting draws still need
    // it. This step and the one before it flush the batch themselves, so Start has to come after
    // them or the new run would be flushed while being set up.
    ApplyTransform();
    DisableTexturing();
    ApplyCull(state.iCullMode);
    // The first group's textures serve the whole run, since the loop above refused groups that
    // differ.
    if (const ObjectGroupRecord* rec = RecordAt(0)) ApplyGroupTextures(rec->iId);
    pBatch->Start(state, matrix, ortho);
  }
  float colour[4];
  ArgbToFloats(m_dwColor, colour);
  // A dynamic mesh passes its object colour for all its vertices; otherwise null leaves the
  // vertices with their own. The colour goes with each Add, so meshes of different colours can
  // share a run.
  const bool constant = (rf & OBJECT_DYNAMIC) != 0;
  for (int i = 0; i < run.nGroups; ++i) {
    const GatheredGroup& g = run.groups[i];
    if (g.count > 0)
      pBatch->Add(g.pVertices, g.dwLowest, g.dwHighest, g.pIndices, g.iIndexSize, g.count, constant ? colour : nullptr);
  }
  return true;
}

// Writes only the units that apply, so callers must pass an array already set to null. The
// second-texture flag brings both textures, even if the first-texture flag is absent.
void C3DObjectGL::GroupTextures(int iGroup, C3DTexture* pTextures[2]) const {
  if (!m_pGroupTextures || iGroup < 0 || (DWORD)iGroup >= m_nGroupCount) return;
  if (m_dwRenderFlags & OBJECT_RENDER_TEXTURE1) {
    pTextures[0] = m_pGroupTextures[iGroup][0];
    pTextures[1] = m_pGroupTextures[iGroup][1];
  } else if (m_dwRenderFlags & OBJECT_RENDER_TEXTURE0) {
    pTextures[0] = m_pGroupTextures[iGroup][0];
  }
}

// Draws one group with the same steps as the direct path of Render and never waits in the batch. A
// position without a record draws nothing, but the state and matrix are still restored.
HRESULT C3DObjectGL::RenderGroup(int iPosition) {
  FlushDrawsGL(m_pSharedInfos);
  if (m_dwRenderFlags & OBJECT_RENDER_APPLY_STATE) ApplyRenderState();
  ApplyTransform();
  if (const ObjectGroupRecord* rec = RecordAt(iPosition)) {
    ApplyCull(rec->iCullMode);
    DisableTexturing();
    if (!(m_dwRenderFlags & OBJECT_RENDER_WIREFRAME)) ApplyGroupTextures(rec->iId);
    DrawGroup(*rec, true);
  }
  if (m_dwRenderFlags & OBJECT_RENDER_APPLY_STATE) SetDefaultRenderState();
  return PopTransform();
}

// Draws the groups under the state, culling and textures the caller has set, with only the mesh's
// transform added. Wait for no batch: the flush comes first so that earlier draws keep their
// place.
HRESULT C3DObjectGL::RenderGeometry() {
  FlushDrawsGL(m_pSharedInfos);
  ApplyTransform();
  const int groups = m_pObjectIndex ? m_pObjectIndex->m_nGroupCount : 0;
  for (int i = 0; i < groups; ++i)
    if (const ObjectGroupRecord* rec = RecordAt(i)) DrawGroup(*rec, true);
  return PopTransform();
}

HRESULT C3DObjectGL::RenderGroupGeometry(int iPosition) {
  FlushDrawsGL(m_pSharedInfos);
  ApplyTransform();
  if (const ObjectGroupRecord* rec = RecordAt(iPosition)) DrawGroup(*rec, true);
  return PopTransform();
}

// Opens the split sequence: state, matrix, arrays and textures are set once, then DrawPrimitives
// may be called repeatedly.
HRESULT C3DObjectGL::PrepareGroup(int iPosition) {
  FlushDrawsGL(m_pSharedInfos);
  if (m_dwRenderFlags & OBJECT_RENDER_APPLY_STATE) ApplyRenderState();
  ApplyTransform();
  const ObjectGroupRecord* rec = RecordAt(iPosition);
  // The matrix is already pushed at this point and the result is still success, so FinishRender is
  // due even when there is no such group.
  if (!rec) return K_OK;
  ApplyCull(rec->iCullMode);
  BindVertexArray(rec->iBaseVertex);
  BindNormalArray(rec->iBaseVertex);
  BindTexCoordArray(rec->iBaseVertex);
  if (m_dwRenderFlags & OBJECT_DYNAMIC)
    glDisableClientState(GL_COLOR_ARRAY);
  else
    BindColorArray(rec->iBaseVertex);
  DisableTexturing();
  if (!(m_dwRenderFlags & OBJECT_RENDER_WIREFRAME)) ApplyGroupTextures(rec->iId);
  return K_OK;
}

// Only the group position counts; the primitive type, range and culling come from the record and
// from PrepareGroup, not from the other arguments.
HRESULT C3DObjectGL::DrawPrimitives(DWORD dwGroup, int, int, int, int) {
  FlushDrawsGL(m_pSharedInfos);
  // The arrays were bound by PrepareGroup.
  if (const ObjectGroupRecord* rec = RecordAt((int)dwGroup)) DrawGroup(*rec, false);
  return K_OK;
}

// Closes what PrepareGroup opened; leaving it out would leave one matrix on the stack and the
// mesh's state in force.
void C3DObjectGL::FinishRender() {
  FlushDrawsGL(m_pSharedInfos);
  if (m_dwRenderFlags & OBJECT_RENDER_APPLY_STATE) SetDefaultRenderState();
  PopTransform();
}

// --- unlock and lists ---

HRESULT C3DObjectGL::Unlock(bool bRecordState) {
  FlushDrawsGL(m_pSharedInfos);
  HRESULT hr = C3DObjectPrivate::Unlock(bRecordState);
  // The lists hold copies of the vertices as they are now. A later change to the array of a
  // compiled mesh does not show until Unlock(true) runs again. Compilation reads the indices, so
  // it comes before the index object is unlocked.
  if (bRecordState && !(m_dwCreateFlags & OBJECT_DYNAMIC)) CompileLists();
  if (m_pObjectIndex) m_pObjectIndex->Unlock(bRecordState);
  return hr;
}

void C3DObjectGL::CompileLists() {
  C3DObjectIndexGL* index = IndexGL();
  if (!index || index->m_nGroupCount <= 0) return;
  // Old lists go first, so a failed GenerateLists leaves the groups without lists and DrawGroup
  // falls back to the arrays.
  index->DeleteLists();
  ApplyRenderState();
  ApplyTransform();
  glMatrixMode(GL_MODELVIEW);
  // Overwrites only the level ApplyTransform has just pushed, and PopTransform brings back the one
  // below. The mesh's matrix is not part of the lists; it is applied at each draw.
  glLoadIdentity();
  if (index->GenerateLists()) {
    const DWORD base = index->GetListBase();
    glListBase(base);
    for (int i = 0; i < index->m_nGroupCount; ++i) {
      const ObjectGroupRecord* rec = RecordAt(i);
      if (!rec) continue;
      // The lists are numbered by id, not by table position: with a base of 40, the group with id
      // 2 gets list 42.
      const DWORD list = base + (DWORD)rec->iId;
      index->SetList(rec->iId, list);
      glNewList(list, GL_COMPILE);
      DrawGroupImmediate(rec);
      glEndList();
    }
  }
  PopTransform();
}

// --- the kinds ---

namespace {

// Calls fn(vertex bytes) for every vertex a group's indices reach inside the array.
template <typename Fn>
void ForGroupVertices(C3DObjectGL* obj, const ObjectGroupRecord* r, Fn fn) {
  if (!obj->m_pVertices || r->iStartIndex < 0 || r->iIndexCount <= 0) return;
  DWORD stride = 0;
  obj->GetVertexStride(&stride);
  for (int k = 0; k < r->iIndexCount; ++k) {
    DWORD index = obj->GetIndex(r->iStartIndex + k);
    // This value ends the walk; it is not taken as a vertex number.
    if (index == 0xFFFFFFFF) break;
    // The sum is meant to wrap for a negative base: -4 becomes 0xFFFFFFFC, and index 10 then gives
    // vertex 6. A result outside the array is left out.
    DWORD v = index + (DWORD)r->iBaseVertex;
    if (v >= obj->m_nVertexCount) continue;
    fn(obj->m_pVertices + (size_t)v * stride);
  }
}

void Vertex(const BYTE* p) { glVertex3f(ReadFloat(p), ReadFloat(p + 4), ReadFloat(p + 8)); }

}  // namespace

C3DObjectGLLit::C3DObjectGLLit(SharedInfos* pSharedInfos) : C3DObjectGL(pSharedInfos, ObjectVertexLayoutOf(OBJECT_VERTEX_LIT)) {}
// Lets a derived kind reuse the lit class with a longer layout of its own.
C3DObjectGLLit::C3DObjectGLLit(SharedInfos* pSharedInfos, const ObjectVertexLayout& layout)
    : C3DObjectGL(pSharedInfos, layout) {}

// The vertex call comes last for each vertex, because glVertex takes the colour, coordinates and
// normal that are current at that moment.
void C3DObjectGLLit::DrawGroupImmediate(const ObjectGroupRecord* r) {
  glBegin(C3DObjectIndexGL::ModeOf(r->iPrimitiveType));
  ForGroupVertices(this, r, [&](const BYTE* p) {
    EmitColor(p);
    EmitTexCoords(p, m_layout.iUV);
    EmitSpecular(p);
    // The normal lies right behind the position, whose three floats take bytes 0 to 11.
    glNormal3f(ReadFloat(p + 12), ReadFloat(p + 16), ReadFloat(p + 20));
    Vertex(p);
  });
  glEnd();
}

C3DObjectGLLit2::C3DObjectGLLit2(SharedInfos* pSharedInfos) : C3DObjectGLLit(pSharedInfos, ObjectVertexLayoutOf(OBJECT_VERTEX_LIT2)) {}

// Differs from the lit kind in the second offset, so unit 1 receives the second texture set.
void C3DObjectGLLit2::DrawGroupImmediate(const ObjectGroupRecord* r) {
  glBegin(C3DObjectIndexGL::ModeOf(r->iPrimitiveType));
  ForGroupVertices(this, r, [&](const BYTE* p) {
    EmitColor(p);
    EmitTexCoords(p, m_layout.iUV2);
    EmitSpecular(p);
    glNormal3f(ReadFloat(p + 12), ReadFloat(p + 16), ReadFloat(p + 20));
    Vertex(p);
  });
  glEnd();
}

C3DObjectGLPoint::C3DObjectGLPoint(SharedInfos* pSharedInfos) : C3DObjectGL(pSharedInfos, ObjectVertexLayoutOf(OBJECT_VERTEX_POINT)) {}

// Sends only colour and position, since no other field is used for points.
void C3DObjectGLPoint::DrawGroupImmediate(const ObjectGroupRecord* r) {
  glBegin(C3DObjectIndexGL::ModeOf(r->iPrimitiveType));
  ForGroupVertices(this, r, [&](const BYTE* p) {
    EmitColor(p);
    Vertex(p);
  });
  glEnd();
}

C3DObjectGLScreen::C3DObjectGLScreen(SharedInfos* pSharedInfos) : C3DObjectGL(pSharedInfos, ObjectVertexLayoutOf(OBJECT_VERTEX_SCREEN)) {}

void C3DObjectGLScreen::ApplyTransform() {
  FlushDrawsGL(m_pSharedInfos);
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->Apply2D();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Replaces the current modelview matrix where the base class multiplies onto it, so a screen
  // mesh's matrix is taken whole. Without one, the matrix left after Apply2D stays in use.
  if (m_pMatrix) glLoadMatrixf(m_pMatrix->m);
}

void C3DObjectGLScreen::DrawGroupImmediate(const ObjectGroupRecord* r) {
  glBegin(C3DObjectIndexGL::ModeOf(r->iPrimitiveType));
  ForGroupVertices(this, r, [&](const BYTE* p) {
    EmitColor(p);
    EmitTexCoords(p, m_layout.iUV);
    glNormal3f(0.0f, 0.0f, 0.0f);
    Vertex(p);
  });
  glEnd();
}

// The chosen class fixes both the layout and the matching immediate-mode code. A kind without a
// case gives null, as does a failed allocation, so the caller cannot tell the two apart from the
// result.
C3DObjectGL* NewObjectGL(SharedInfos* pSharedInfos, DWORD dwCreateFlags) {
  switch (ObjectVertexKind(dwCreateFlags)) {
    case OBJECT_VERTEX_LIT:
      return new (std::nothrow) C3DObjectGLLit(pSharedInfos);
    case OBJECT_VERTEX_LIT2:
      return new (std::nothrow) C3DObjectGLLit2(pSharedInfos);
    case OBJECT_VERTEX_POINT:
      return new (std::nothrow) C3DObjectGLPoint(pSharedInfos);
    case OBJECT_VERTEX_SCREEN:
      return new (std::nothrow) C3DObjectGLScreen(pSharedInfos);
    default:
      return nullptr;
  }
}
