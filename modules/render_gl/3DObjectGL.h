// The OpenGL meshes: vertices in client memory in the kind's layout, one display list per
// group compiled at Unlock(true) for meshes that are not dynamic, client arrays otherwise.
// Diffuse colours are kept R, G, B, A in memory and every v as 1 - v, so the arrays feed GL
// directly; the setters and getters convert, and callers see the same ARGB colours and v
// values as on Direct3D.
#pragma once

#include <windows.h>

#include "mesh/3DObjectPrivate.h"

#include "render_gl/3DDrawBatchGL.h"

struct ObjectGroupRecord;
class C3DObjectIndexGL;
class C3DTexture;

class C3DObjectGL : public C3DObjectPrivate {
 public:
  C3DObjectGL(SharedInfos* pSharedInfos, const ObjectVertexLayout& layout);
  ~C3DObjectGL() override;

  HRESULT Init() override;
  // The base release, then the vertex array is freed.
  HRESULT Release() override;
  HRESULT Render() override;
  HRESULT RenderGroup(int iPosition) override;
  void ApplyTransform() override;
  HRESULT RenderGeometry() override;
  HRESULT RenderGroupGeometry(int iPosition) override;
  HRESULT PrepareGroup(int iPosition) override;
  HRESULT DrawPrimitives(DWORD dwIgnored, int iFirstVertex, int nPrimitiveCount, int iPrimitiveType,
                         int iCullMode) override;
  void FinishRender() override;
  // The client array itself and the kind's stride.
  void* GetVertexStride(DWORD* pdwStride) override;
  // Base Create, then a zeroed array of vertexCount x stride bytes; 0x80000002 without memory.
  HRESULT Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) override;
  // Pending normals and the state when asked; then, for a mesh that is not dynamic, one
  // display list per group; last the index object is unlocked.
  HRESULT Unlock(bool bRecordState) override;
  // Sets the fixed-function state of the render flags at once: GL keeps no state block, so
  // nothing is recorded and ApplyRenderState does the same again.
  HRESULT RecordRenderState() override;
  void ApplyRenderState() override;
  // Nothing is lost with a display change.
  HRESULT Restore() override;
  HRESULT Invalidate() override;

  virtual HRESULT PopTransform();
  virtual void SetDefaultRenderState();
  // glBegin/glEnd drawing of one group: the kind's fields of every vertex its indices reach.
  virtual void DrawGroupImmediate(const ObjectGroupRecord* pGroup);
  // Each array pointed at the group's base vertex when the kind has its field (the first
  // texture set for the coordinates), else disabled.
  virtual void BindVertexArray(int iBaseVertex);
  virtual void BindTexCoordArray(int iBaseVertex);
  virtual void Reserved110() {}
  virtual void BindNormalArray(int iBaseVertex);
  virtual void BindColorArray(int iBaseVertex);
  virtual void Reserved113() {}

  BYTE* m_pVertices = nullptr;  // m_nVertexCount x stride bytes, zeroed at Create
  const ObjectVertexLayout m_layout;

 protected:
  // The client array, in GL's order (red and blue swapped, v as 1 - v): it stays writable, so
  // it is there whether locked or not; Unlock(true) compiles the lists from it.
  ObjectVertexMemory VertexMemory() override;
  // Base pointer of the arrays for a group's base vertex.
  BYTE* ArrayBase(int iBaseVertex) const;
  // The immediate-mode parts shared by the kinds.
  void EmitColor(const BYTE* pVertex) const;
  void EmitTexCoords(const BYTE* pVertex, int iSecondOffset) const;
  void EmitSpecular(const BYTE* pVertex) const;
  // The index object as its GL class, or null.
  C3DObjectIndexGL* IndexGL() const;

 private:
  // A mesh with more groups than this is drawn at once.
  static constexpr int kMostGatheredGroups = 8;
  struct GatheredGroup {
    const BYTE* pVertices;
    DWORD dwLowest, dwHighest;
    const void* pIndices;
    int iIndexSize;
    int count;
  };
  // What one Render of a mesh adds to the frame's batch.
  struct GatheredRun {
    DrawStateGL state;
    unsigned int uMode = 0;
    DWORD nVertices = 0;
    int nGroups = 0;
    GatheredGroup groups[kMostGatheredGroups];
  };
  // Render of a screen mesh inside a frame: its draw joins the batch when the state is the
  // batch's, else the batch is flushed and a run of this mesh's state starts. False (nothing
  // done) for a mesh whose draw cannot wait: display lists, strips or fans, lighting,
  // wireframe, projected textures, groups that need state of their own.
  bool GatherDraw(C3DDrawBatchGL* pBatch);
  // The vertex range and indices of a group drawn from the arrays as a list, or false.
  bool GatherGroup(const ObjectGroupRecord& rec, GatheredRun* pRun) const;
  // The textures Render applies to a group, by unit (null where none is applied).
  void GroupTextures(int iGroup, C3DTexture* pTextures[2]) const;
  // The texturing-off step, the group textures and the draw of one record.
  void DisableTexturing();
  void ApplyGroupTextures(int iGroup);
  void ApplyCull(int iCullMode);
  // The list when it exists, else the client arrays (object colour when dynamic).
  void DrawGroup(const ObjectGroupRecord& rec, bool bBindArrays);
  // True when every vertex the group's indices reach lies inside the array.
  bool GroupFitsArray(const ObjectGroupRecord& rec) const;
  // The record drawn at a table position (its id's record), or null.
  const ObjectGroupRecord* RecordAt(int iPosition) const;
  void CompileLists();
};

class C3DObjectGLLit : public C3DObjectGL {
 public:
  explicit C3DObjectGLLit(SharedInfos* pSharedInfos);
  void DrawGroupImmediate(const ObjectGroupRecord* pGroup) override;

 protected:
  C3DObjectGLLit(SharedInfos* pSharedInfos, const ObjectVertexLayout& layout);
};

// As the lit kind with a second texture set; the arrays bind only the first set.
class C3DObjectGLLit2 : public C3DObjectGLLit {
 public:
  explicit C3DObjectGLLit2(SharedInfos* pSharedInfos);
  void DrawGroupImmediate(const ObjectGroupRecord* pGroup) override;
};

class C3DObjectGLPoint : public C3DObjectGL {
 public:
  explicit C3DObjectGLPoint(SharedInfos* pSharedInfos);
  void DrawGroupImmediate(const ObjectGroupRecord* pGroup) override;
};

class C3DObjectGLScreen : public C3DObjectGL {
 public:
  explicit C3DObjectGLScreen(SharedInfos* pSharedInfos);
  // The screen projection instead of the camera's.
  void ApplyTransform() override;
  void DrawGroupImmediate(const ObjectGroupRecord* pGroup) override;
};

// The leaf for the vertex kind of a creation flag word, or null when no kind bit is set or
// without memory. The renderer's CreateObject sets the error code and lists it.
C3DObjectGL* NewObjectGL(SharedInfos* pSharedInfos, DWORD dwCreateFlags);
