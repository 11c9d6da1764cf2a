/*
 * Stands in for device resources with plain vectors and text records. What happens to one mesh or
 * index object goes to its own calls list; draws, view operations and texture loads go to lists on
 * the shared renderer, so their order across objects can be read. Real work such as mesh set-up,
 * normals and orientation is passed to the base classes, and result fields on the renderer or the
 * object choose the answers. Constructors and destructors keep the renderer's live counts, so the
 * renderer must outlive the objects made for it.
 */
#include "RecordingObjects.h"

#include <cstring>
#include <new>

#include "Packer.h"
#include "RecordingRenderer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "render/3DEngine.h"

std::string Utf8(const WCHAR* szText) {
  if (!szText) return "(null)";
  // Three bytes per unit are enough: a single UTF-16 unit needs at most 3 in UTF-8 and a surrogate
  // pair needs 4 for its two units. The extra byte leaves room for the closing 0, and the resize
  // then cuts the string to the length that WideToUtf8 returns.
  std::string out(StrLenW(szText) * 3 + 1, '\0');
  out.resize(WideToUtf8(szText, &out[0], out.size()));
  return out;
}

// --- RecordingObject ---

namespace {

// Unlike Utf8 this has no answer for a null text, so Render checks the name before calling it.
std::string ToUtf8(const WCHAR* text) {
  char bytes[4 * MAX_PATH];
  WideToUtf8(text, bytes, sizeof bytes);
  return bytes;
}

}  // namespace

RecordingObject::RecordingObject(RecordingRenderer* pRenderer, DWORD dwKind)
    : C3DObjectPrivate(pRenderer->m_pSharedInfos),
      m_pRenderer(pRenderer),
      m_dwKind(dwKind),
      m_layout(ObjectVertexLayoutOf(dwKind)) {
  // objectsMade does not fall when an object dies, so a tag is not given out twice by one
  // renderer: after "#1" is destroyed the next object is still "#2".
  tag = "#" + std::to_string(++pRenderer->objectsMade);
  ++pRenderer->liveObjects;
}

RecordingObject::~RecordingObject() { --m_pRenderer->liveObjects; }

HRESULT RecordingObject::Init() {
  calls.push_back("Init");
  HRESULT hr = C3DObject::Init();
  // A failure of the base set-up wins over the scripted result, so a script cannot hide it.
  return hr < 0 ? hr : m_pRenderer->objectInitResult;
}

HRESULT RecordingObject::Release() {
  calls.push_back("Release");
  // From here until the next Create, GetVertexStride answers null and VertexMemory an empty block.
  vertices.clear();
  return C3DObject::Release();
}

HRESULT RecordingObject::Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  calls.push_back("Create " + std::to_string(nGroupCount) + "," + std::to_string(nVertexCount) + "," +
                  std::to_string(nIndexCount));
  if (CreateMesh(nGroupCount, nVertexCount, nIndexCount) < 0) return K_FAIL;
  try {
    // Both factors are widened before the multiplication, and the buffer starts as zeros: 4
    // vertices with a stride of 32 give 128 bytes. Running out of memory becomes K_FAIL, because
    // callers look at an HRESULT.
    vertices.assign((size_t)nVertexCount * (size_t)m_layout.iStride, 0);
  } catch (const std::bad_alloc&) {
    return K_FAIL;
  }
  return K_OK;
}

HRESULT RecordingObject::Render() {
  m_pRenderer->drawCalls.push_back("Render " + tag);
  // Without a matrix the recorded one stays as it was, so it may come from an earlier draw; the
  // colour is taken every time.
  if (m_pMatrix) lastRenderMatrix = *m_pMatrix;
  lastRenderColor = m_dwColor;
  // What a device would draw: each group with its stage-0 texture and its material.
  groupDraws.clear();
  for (DWORD g = 0; g < m_nGroupCount; ++g) {
    GroupDraw draw;
    C3DTexture* texture = GetTexture((int)g, 0);
    // A group with no texture, or with a texture that has no name, is recorded with an empty
    // string, so groupDraws still has one entry per group and its index is the group number.
    draw.texture = texture && texture->m_szName ? ToUtf8(texture->m_szName) : std::string();
    if (m_pMaterials) draw.material = m_pMaterials[g];
    groupDraws.push_back(draw);
  }
  return K_OK;
}

// The position is recorded as given, without a range check. Entries in groupRenders pile up over
// calls until ForgetRecordings, whereas groupDraws describes a single Render.
HRESULT RecordingObject::RenderGroup(int iPosition) {
  m_pRenderer->drawCalls.push_back("RenderGroup " + tag + " " + std::to_string(iPosition));
  if (m_pMatrix) lastRenderMatrix = *m_pMatrix;
  lastRenderColor = m_dwColor;
  // Uses the saved matrix, not m_pMatrix, which may be null here.
  groupRenders.push_back({iPosition, lastRenderMatrix, m_dwColor});
  return K_OK;
}

HRESULT RecordingObject::RenderGeometry() {
  m_pRenderer->drawCalls.push_back("RenderGeometry " + tag);
  return K_OK;
}

HRESULT RecordingObject::RenderGroupGeometry(int iPosition) {
  m_pRenderer->drawCalls.push_back("RenderGroupGeometry " + tag + " " + std::to_string(iPosition));
  return K_OK;
}

void* RecordingObject::GetVertexStride(DWORD* pdwStride) {
  if (pdwStride) *pdwStride = (DWORD)m_layout.iStride;
  // The stride is filled in even without storage. The explicit null is needed because data() of an
  // empty vector need not be null.
  return vertices.empty() ? nullptr : vertices.data();
}

HRESULT RecordingObject::Lock() {
  ++locks;
  // Set before the base Lock runs and whatever it answers, so code called from there already sees
  // the storage as locked.
  locked = true;
  return C3DObjectPrivate::Lock();
}

HRESULT RecordingObject::Unlock(bool bRecordState) {
  ++unlocks;
  // VertexMemory does not look at this flag, so the base Unlock below can still reach the vertices
  // through it.
  locked = false;
  // Normals are written while the storage is still locked.
  HRESULT hr = C3DObjectPrivate::Unlock(bRecordState);
  // The index buffer is closed after the mesh and has no result of its own; the caller gets the
  // mesh's.
  if (m_pObjectIndex) m_pObjectIndex->Unlock(bRecordState);
  return hr;
}

// The unlocked path names C3DObject explicitly and so passes over the C3DObjectPrivate version,
// which would hand out the storage.
BYTE* RecordingObject::LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) {
  // As on Direct3D, only between Lock and Unlock.
  if (!locked) return C3DObject::LockedVertexMemory(pdwStride, pdwCount, pdwLayout);
  return C3DObjectPrivate::LockedVertexMemory(pdwStride, pdwCount, pdwLayout);
}

ObjectVertexMemory RecordingObject::VertexMemory() {
  // The stride test also keeps the division below from dividing by zero.
  if (vertices.empty() || m_layout.iStride <= 0) return ObjectVertexMemory{};
  // The count comes from the buffer itself: 128 bytes at a stride of 32 are 4 vertices. The block
  // points into this object, so it is valid only until Create or Release changes the vector.
  return ObjectVertexMemory{vertices.data(), (DWORD)(vertices.size() / (size_t)m_layout.iStride), &m_layout,
                            VERTEX_MEMORY_PLAIN};
}

HRESULT RecordingObject::RecordRenderState() {
  calls.push_back("RecordRenderState");
  return K_OK;
}

HRESULT RecordingObject::Restore() {
  calls.push_back("Restore");
  // The result belongs to the object, so a test can make one mesh fail while the others restore.
  return restoreResult;
}

HRESULT RecordingObject::Invalidate() {
  calls.push_back("Invalidate");
  return invalidateResult;
}

// --- RecordingObjectIndex ---

RecordingObjectIndex::RecordingObjectIndex(RecordingRenderer* pRenderer)
    : C3DObjectIndex(pRenderer->m_pSharedInfos), m_pRenderer(pRenderer) {
  ++pRenderer->liveIndices;
}

RecordingObjectIndex::~RecordingObjectIndex() { --m_pRenderer->liveIndices; }

// No storage is made here; the index vectors get their size in CreateGroups.
HRESULT RecordingObjectIndex::Create() {
  calls.push_back("Create");
  return m_pRenderer->indexCreateResult;
}

HRESULT RecordingObjectIndex::Release() {
  calls.push_back("Release");
  indices16.clear();
  indices32.clear();
  return C3DObjectIndex::Release();
}

// Any type other than INDEX_TYPE_32 is treated as 16 bits wide, here and in the other index
// methods. The width is reported even when there are no indices and the pointer is null.
void* RecordingObjectIndex::GetIndexData(BYTE* pbyIndexSize) {
  if (m_nType == INDEX_TYPE_32) {
    if (pbyIndexSize) *pbyIndexSize = 4;
    return indices32.empty() ? nullptr : indices32.data();
  }
  if (pbyIndexSize) *pbyIndexSize = 2;
  return indices16.empty() ? nullptr : indices16.data();
}

void RecordingObjectIndex::ApplyGroup(const ObjectGroupRecord* pGroup) {
  // Goes to the renderer's list, not to this object's calls, so its place among the draws can be
  // seen.
  m_pRenderer->drawCalls.push_back("ApplyGroup " + std::to_string(pGroup->iId));
}

HRESULT RecordingObjectIndex::CreateGroups(int nGroupCount, int nIndexCount) {
  HRESULT hr = C3DObjectIndex::CreateGroups(nGroupCount, nIndexCount);
  if (hr < 0) return hr;
  // A negative count becomes an empty buffer; converted directly to size_t, -1 would ask for an
  // enormous one. Only the vector of the current type is filled, so the type must be set before
  // this call.
  size_t count = nIndexCount > 0 ? (size_t)nIndexCount : 0;
  try {
    if (m_nType == INDEX_TYPE_32)
      indices32.assign(count, 0);
    else
      indices16.assign(count, 0);
  } catch (const std::bad_alloc&) {
    return K_FAIL;
  }
  return K_OK;
}

void RecordingObjectIndex::Lock() { calls.push_back("Lock"); }

// Writes outside the buffer are dropped, and no Lock is required first. A 16-bit buffer keeps the
// low 16 bits: 70000 is stored as 4464.
void RecordingObjectIndex::SetIndex(int iPosition, DWORD dwValue) {
  if (iPosition < 0) return;
  if (m_nType == INDEX_TYPE_32) {
    if ((size_t)iPosition < indices32.size()) indices32[iPosition] = dwValue;
  } else if ((size_t)iPosition < indices16.size()) {
    indices16[iPosition] = (WORD)dwValue;
  }
}

// 0xFFFFFFFF means out of range. In a 16-bit buffer no stored index can equal it, since the
// highest is 65535; in a 32-bit buffer a stored 0xFFFFFFFF reads the same.
DWORD RecordingObjectIndex::GetIndex(int iPosition) {
  if (iPosition < 0) return 0xFFFFFFFF;
  if (m_nType == INDEX_TYPE_32) return (size_t)iPosition < indices32.size() ? indices32[iPosition] : 0xFFFFFFFF;
  return (size_t)iPosition < indices16.size() ? indices16[iPosition] : 0xFFFFFFFF;
}

void RecordingObjectIndex::Unlock(bool) { calls.push_back("Unlock"); }

HRESULT RecordingObjectIndex::Restore() {
  calls.push_back("Restore");
  return restoreResult;
}

HRESULT RecordingObjectIndex::Invalidate() {
  calls.push_back("Invalidate");
  return invalidateResult;
}

// --- RecordingTexture ---

RecordingTexture::RecordingTexture(RecordingRenderer* pRenderer)
    : C3DTexture(pRenderer->m_pSharedInfos), m_pRenderer(pRenderer) {
  ++pRenderer->liveTextures;
}

RecordingTexture::~RecordingTexture() { --m_pRenderer->liveTextures; }

HRESULT RecordingTexture::Create() { return m_pRenderer->textureCreateResult; }

HRESULT RecordingTexture::Release() {
  pixels.clear();
  return C3DTexture::Release();
}

HRESULT RecordingTexture::Apply(DWORD, int iStage) {
  // A texture without a name is recorded as "(null)".
  m_pRenderer->drawCalls.push_back("Apply " + Utf8(m_szName) + " " + std::to_string(iStage));
  return K_OK;
}

HRESULT RecordingTexture::Bind(int iStage) {
  m_pRenderer->drawCalls.push_back("Bind " + Utf8(m_szName) + " " + std::to_string(iStage));
  return K_OK;
}

HRESULT RecordingTexture::MakeTextureFromRaw(WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels,
                                             const WCHAR* szName) {
  // Rows are packed without padding and bits are turned into whole bytes: 3 x 2 at 24 bits takes
  // 18 bytes. Null pixels give a zeroed image of that size, while the base still receives the
  // null.
  size_t size = (size_t)wWidth * wHeight * (byBits / 8);
  if (pPixels)
    pixels.assign(pPixels, pPixels + size);
  else
    pixels.assign(size, 0);
  m_wWidth = wWidth;
  m_wHeight = wHeight;
  m_wBits = byBits;
  return C3DTexture::MakeTextureFromRaw(wWidth, wHeight, byBits, pPixels, szName);
}

HRESULT RecordingTexture::FakeLoad(const WCHAR* szName) {
  // A scripted failure returns before Release, so the texture keeps what it held.
  if (m_pRenderer->fakeLoadResult < 0) return m_pRenderer->fakeLoadResult;
  static const BYTE kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  Release();
  return MakeTextureFromRaw(1, 1, 32, kWhite, szName);
}

HRESULT RecordingTexture::MakeTextureFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
  // Recorded before the script is consulted, so failed and faked loads are listed too; the other
  // two loaders do the same.
  m_pRenderer->textureLoads.push_back("address " + Utf8(szName));
  if (m_pRenderer->fakeTextureLoads) return FakeLoad(szName);
  return C3DTexture::MakeTextureFromAddress(pData, dwSize, szName);
}

HRESULT RecordingTexture::LoadTextureFromPacker(PackerRecord* pRecord) {
  // A null record is listed as "packer (null)" and a fake load then gets a null name.
  m_pRenderer->textureLoads.push_back("packer " + Utf8(pRecord ? pRecord->szEntryName : nullptr));
  if (m_pRenderer->fakeTextureLoads) return FakeLoad(pRecord ? pRecord->szEntryName : nullptr);
  return C3DTexture::LoadTextureFromPacker(pRecord);
}

HRESULT RecordingTexture::LoadTextureFromFile(const WCHAR* szPath) {
  m_pRenderer->textureLoads.push_back("file " + Utf8(szPath));
  if (m_pRenderer->fakeTextureLoads) return FakeLoad(szPath);
  return C3DTexture::LoadTextureFromFile(szPath);
}

// --- shaders and shadows ---

RecordingShader::RecordingShader(RecordingRenderer* pRenderer)
    : C3DShader(pRenderer->m_pSharedInfos), m_pRenderer(pRenderer) {
  ++pRenderer->liveShaders;
}

RecordingShader::~RecordingShader() { --m_pRenderer->liveShaders; }

HRESULT RecordingShader::Create() { return m_pRenderer->shaderCreateResult; }

RecordingStencilShadow::RecordingStencilShadow(RecordingRenderer* pRenderer)
    : C3DStencilShadow(pRenderer->m_pSharedInfos), m_pRenderer(pRenderer) {
  ++pRenderer->liveShadows;
}

RecordingStencilShadow::~RecordingStencilShadow() { --m_pRenderer->liveShadows; }

HRESULT RecordingStencilShadow::Create(DWORD nCasterCount, DWORD dwShadowColor) {
  HRESULT hr = C3DStencilShadow::Create(nCasterCount, dwShadowColor);
  // The base set-up has already been done when the script answers, so a scripted failure here
  // comes from a shadow whose base Create succeeded.
  return hr < 0 ? hr : m_pRenderer->shadowCreateResult;
}

HRESULT RecordingStencilShadow::Render(DWORD iIndex) {
  m_pRenderer->drawCalls.push_back("Shadow " + std::to_string(iIndex));
  return K_OK;
}

// --- RecordingView ---

RecordingView::RecordingView(RecordingRenderer* pRenderer)
    : C3DView(pRenderer->m_pSharedInfos), m_pRenderer(pRenderer) {}

void RecordingView::Apply3D() { m_pRenderer->deviceCalls.push_back("Apply3D"); }

void RecordingView::Apply2D() { m_pRenderer->deviceCalls.push_back("Apply2D"); }

HRESULT RecordingView::SetDisplayOrientation(int iMode) {
  // Recorded before the base call, so anything the base sets off on this view appears after it in
  // the list.
  m_pRenderer->deviceCalls.push_back("SetDisplayOrientation " + std::to_string(iMode));
  return C3DView::SetDisplayOrientation(iMode);
}

float RecordingView::SetOrientation(int iMode) {
  m_pRenderer->deviceCalls.push_back("SetOrientation " + std::to_string(iMode));
  return C3DView::SetOrientation(iMode);
}

// Unlike the orientation methods, this and the scissor methods stop at the record: the base view
// is not told of the rectangle.
HRESULT RecordingView::SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
  m_pRenderer->deviceCalls.push_back("SetViewport " + std::to_string(x) + "," + std::to_string(y) + "," +
                                     std::to_string(width) + "," + std::to_string(height));
  return K_OK;
}

HRESULT RecordingView::SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) {
  m_pRenderer->deviceCalls.push_back("SetScissor " + std::to_string(x) + "," + std::to_string(y) + "," +
                                     std::to_string(width) + "," + std::to_string(height));
  return K_OK;
}

HRESULT RecordingView::DisableScissor() {
  m_pRenderer->deviceCalls.push_back("DisableScissor");
  return K_OK;
}
