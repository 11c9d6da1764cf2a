// The objects of the recording back end: they keep vertices, indices and pixels in memory,
// record what is done to them and answer as the renderer's script says.
#pragma once

#include <string>
#include <vector>

#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "mesh/3DObjectPrivate.h"
#include "render/3DShader.h"
#include "render/3DStencilShadow.h"
#include "render/3DTexture.h"
#include "render/3DView.h"

class RecordingRenderer;


// The wide text as UTF-8, for records and test messages.
std::string Utf8(const WCHAR* szText);

// A mesh of one vertex kind over a packed vertex buffer in the kind's layout; the vertex
// fields, group textures, normals and merging are the generic mesh's.
class RecordingObject : public C3DObjectPrivate {
 public:
  RecordingObject(RecordingRenderer* pRenderer, DWORD dwKind);
  ~RecordingObject() override;

  HRESULT Init() override;
  HRESULT Release() override;
  HRESULT Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) override;
  HRESULT Render() override;
  HRESULT RenderGroup(int iPosition) override;
  HRESULT RenderGeometry() override;
  HRESULT RenderGroupGeometry(int iPosition) override;
  void* GetVertexStride(DWORD* pdwStride) override;
  HRESULT Lock() override;
  HRESULT Unlock(bool bRecordState) override;
  // The storage in the plain layout between Lock and Unlock, else null.
  BYTE* LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) override;
  HRESULT RecordRenderState() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;

  RecordingRenderer* m_pRenderer;
  DWORD m_dwKind;
  ObjectVertexLayout m_layout;
  std::vector<BYTE> vertices;  // m_nVertexCount x stride bytes
  std::string tag;             // "#n" in creation order; tests may rename it
  std::vector<std::string> calls;
  int locks = 0, unlocks = 0;
  bool locked = false;  // between Lock and Unlock
  Matrix lastRenderMatrix = {};
  DWORD lastRenderColor = 0;
  // The groups the last Render drew, in order: stage-0 texture name and material.
  struct GroupDraw {
    std::string texture;
    C3DObjectMaterial material = {};
  };
  std::vector<GroupDraw> groupDraws;
  // Every RenderGroup in order: the group, and the matrix and colour it was drawn with.
  struct GroupRender {
    int group = 0;
    Matrix matrix = {};
    DWORD color = 0;
  };
  std::vector<GroupRender> groupRenders;
  HRESULT restoreResult = 0;
  HRESULT invalidateResult = 0;

 protected:
  // The vertex buffer in the plain layout, locked or not.
  ObjectVertexMemory VertexMemory() override;
};

// Indices kept at their type's width.
class RecordingObjectIndex : public C3DObjectIndex {
 public:
  explicit RecordingObjectIndex(RecordingRenderer* pRenderer);
  ~RecordingObjectIndex() override;

  HRESULT Create() override;
  HRESULT Release() override;
  void* GetIndexData(BYTE* pbyIndexSize) override;
  void ApplyGroup(const ObjectGroupRecord* pGroup) override;
  HRESULT CreateGroups(int nGroupCount, int nIndexCount) override;
  void Lock() override;
  void SetIndex(int iPosition, DWORD dwValue) override;
  DWORD GetIndex(int iPosition) override;
  void Unlock(bool bRecordState) override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;

  RecordingRenderer* m_pRenderer;
  std::vector<WORD> indices16;
  std::vector<DWORD> indices32;
  std::vector<std::string> calls;
  HRESULT restoreResult = 0;
  HRESULT invalidateResult = 0;
};

// Keeps the pixels it is made from (bottom row first, as given).
class RecordingTexture : public C3DTexture {
 public:
  explicit RecordingTexture(RecordingRenderer* pRenderer);
  ~RecordingTexture() override;

  HRESULT Create() override;
  HRESULT Release() override;
  HRESULT Apply(DWORD dwObjectRenderFlags, int iStage) override;
  HRESULT Bind(int iStage) override;
  HRESULT MakeTextureFromRaw(WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels,
                             const WCHAR* szName) override;
  HRESULT MakeTextureFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) override;
  HRESULT LoadTextureFromPacker(PackerRecord* pRecord) override;
  HRESULT LoadTextureFromFile(const WCHAR* szPath) override;

  RecordingRenderer* m_pRenderer;
  std::vector<BYTE> pixels;

 private:
  // Fake loads (renderer script) skip decoding: a 1 x 1 white image with the load's name.
  HRESULT FakeLoad(const WCHAR* szName);
};

class RecordingShader : public C3DShader {
 public:
  explicit RecordingShader(RecordingRenderer* pRenderer);
  ~RecordingShader() override;
  HRESULT Create() override;
  RecordingRenderer* m_pRenderer;
};

class RecordingStencilShadow : public C3DStencilShadow {
 public:
  explicit RecordingStencilShadow(RecordingRenderer* pRenderer);
  ~RecordingStencilShadow() override;
  HRESULT Create(DWORD nCasterCount, DWORD dwShadowColor) override;
  HRESULT Render(DWORD iIndex) override;
  RecordingRenderer* m_pRenderer;
};

// Records the projections and viewports asked for in the renderer's device calls; the
// orientation and projection work is the base view's.
class RecordingView : public C3DView {
 public:
  explicit RecordingView(RecordingRenderer* pRenderer);
  void Apply3D() override;
  void Apply2D() override;
  HRESULT SetDisplayOrientation(int iMode) override;
  float SetOrientation(int iMode) override;
  HRESULT SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) override;
  HRESULT SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) override;
  HRESULT DisableScissor() override;
  RecordingRenderer* m_pRenderer;
};
