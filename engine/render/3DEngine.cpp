/*
 * Tracks device objects and scene nodes by listing them at creation and unlisting them at release.
 * A factory hands a fresh object to an AddNew helper, which sets it up and lists it; the matching
 * release takes it off and frees it. Meshes, textures and shader entries are reference-counted,
 * while index objects and nodes are not. Texture look-ups try to share a listed texture before
 * creating one. Walks use the cursor kept inside each list, so code called during a walk must not
 * move it. Unload frees and logs whatever is left.
 */
#include "render/3DEngine.h"

#include <cmath>
#include <new>

#include "Log.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DShader.h"
#include "render/3DStencilShadow.h"
#include "render/3DTexture.h"
#include "render/3DView.h"
#include "scene/3DContainer.h"

C3DEngine* Get3DEngine(SharedInfos* pSharedInfos) {
  return pSharedInfos ? pSharedInfos->m_p3DEngine : nullptr;
}

namespace {

// The shader list holds two classes: entries are stored as their root so Unload can tell them apart.
void* ShaderEntry(CRootObject* pObject) { return pObject; }

// The release of a reference-counted entry: the object is released and deleted with its last
// reference; one still referenced (or not listed) answers 0.
template <class T>
HRESULT ReleaseFromRefList(CRefList& list, void* entry, T* object) {
  if (!object) return K_FAIL;
  // A negative answer covers both references left and an entry not listed, and in neither case may
  // the object be deleted. With two references, the first call ends here with K_OK and the second
  // goes on to free the object.
  if (list.Release(entry, false) < 0) return K_OK;
  HRESULT hr = object->Release();
  delete object;
  return hr;
}

// Walks the nodes directly instead of using GetFirst and GetNext, so the list's cursor stays where
// it was.
int CountEntries(const CList& list) {
  int n = 0;
  for (const ListNode* node = list.m_pFirst; node; node = node->pNext) ++n;
  return n;
}

// The entry after the cursor's removal: a reference-counted list drops the cursor's count
// (forced), a plain list the node.
void* RemoveSwept(CRefList& list) { return list.ReleaseCurrent(true); }
// The overload is chosen by the list's declared type, so a CRefList must reach SweepList as a
// CRefList, not as its base.
void* RemoveSwept(CList& list) { return list.RemoveCurrent(); }

// Empties a list from the head, handing every entry to finish; the number of entries there
// were.
template <class T, class List, class Finish>
int SweepList(List& list, Finish finish) {
  // Counted before the loop, because the loop leaves the list empty.
  const int count = CountEntries(list);
  // The removal is forced, so an entry with several references is finished once and its node goes
  // with it; otherwise the next pass would meet a freed object.
  for (void* v = list.GetFirst(); v; v = RemoveSwept(list)) finish(static_cast<T*>(v));
  return count;
}

template <class T>
void ReleaseAndDelete(T* object) {
  object->Release();
  delete object;
}

// The shader list holds shaders and stencil shadows, each released as its own class.
void ReleaseAndDeleteShaderEntry(CRootObject* entry) {
  // The casts work only because ShaderEntry stored the root pointer. An entry of neither class is
  // deleted without a release.
  if (C3DShader* shader = dynamic_cast<C3DShader*>(entry))
    shader->Release();
  else if (C3DStencilShadow* shadow = dynamic_cast<C3DStencilShadow*>(entry))
    shadow->Release();
  delete entry;
}

// A display extent: floor(size x scale), kept to its low 16 bits.
DWORD ScaledExtent(WORD wSize, float fScale) {
  // For example, 1280 x 1.5 gives 1920, while 40000 x 2 gives 80000, which the mask below turns
  // into 14464.
  double extent = std::floor((double)wSize * (double)fScale);
  // The test is written as a negated range so that a NaN product also fails it and gives 0. It
  // also keeps the conversion to an integer defined.
  if (!(extent > -2147483648.0 && extent < 2147483648.0)) return 0;
  return (DWORD)((long long)extent & 0xFFFF);
}

}  // namespace

C3DEngine::C3DEngine(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos), m_pView(nullptr) {}

C3DEngine::~C3DEngine() {}

HRESULT C3DEngine::Load(HWND) { return K_OK; }

HRESULT C3DEngine::Unload() {
  ReleaseAllListed(nullptr);
  return K_OK;
}

HRESULT C3DEngine::SetDisplayMode(HWND hWnd, WORD wWidth, WORD wHeight, bool bFullscreen, BYTE byBits,
                                  bool bRestoreObjects) {
  // The new mode is stored before any object is restored, so Restore can read it. If a restore
  // fails, the new mode stays stored and the viewport is left as it was.
  SharedInfos* si = m_pSharedInfos;
  si->m_wVirtualWidth = wWidth;
  si->m_wVirtualHeight = wHeight;
  si->m_bFullscreen = bFullscreen ? 1 : 0;
  si->m_byDepth = byBits;
  si->m_hWnd = hWnd;
  // Meshes come before index objects, and the first failure stops the walk, leaving later entries
  // unrestored.
  if (bRestoreObjects) {
    for (void* v = m_plistObjects.GetFirst(); v; v = m_plistObjects.GetNext())
      if (static_cast<C3DObject*>(v)->Restore() < 0) return K_FAIL;
    for (void* v = m_plistObjectsIndex.GetFirst(); v; v = m_plistObjectsIndex.GetNext())
      if (static_cast<C3DObjectIndex*>(v)->Restore() < 0) return K_FAIL;
  }
  // The shared record keeps the unscaled size; only the viewport is scaled. An 800 x 600 mode with
  // both scales at 0.5 gets a 400 x 300 viewport.
  if (m_pView) m_pView->SetViewport(0, 0, ScaledExtent(wWidth, si->m_fScaleX), ScaledExtent(wHeight, si->m_fScaleY));
  return K_OK;
}

HRESULT C3DEngine::RestoreDisplayMode(bool bInvalidateObjects) {
  if (!bInvalidateObjects) return K_OK;
  // The first failure ends the call, so the entries already passed stay invalidated while the rest
  // are untouched.
  for (void* v = m_plistObjects.GetFirst(); v; v = m_plistObjects.GetNext())
    if (static_cast<C3DObject*>(v)->Invalidate() < 0) return K_FAIL;
  for (void* v = m_plistObjectsIndex.GetFirst(); v; v = m_plistObjectsIndex.GetNext())
    if (static_cast<C3DObjectIndex*>(v)->Invalidate() < 0) return K_FAIL;
  return K_OK;
}

HRESULT C3DEngine::LightingInit(DWORD dwCount) {
  // The special value becomes SetLight(0) and SetLight(1). A count of 0 sets no light, and
  // SetLight's answers are ignored.
  if (dwCount == 0xFFFFFFFF) dwCount = 2;
  for (DWORD i = 0; i < dwCount; ++i) SetLight(i);
  return K_OK;
}

HRESULT C3DEngine::BeginFrame() { return K_OK; }

HRESULT C3DEngine::EndFrame() { return K_OK; }

void C3DEngine::Clear() {}

C3DTexture* C3DEngine::AddRefTexture(C3DTexture* pTexture) {
  // The flag is read through the pointer before the list is searched, so the texture must still be
  // alive.
  if (!pTexture || !(pTexture->m_dwTextureFlags & TEXTURE_SHAREABLE)) return nullptr;
  return AddRefListedTexture(pTexture);
}

C3DTexture* C3DEngine::AddRefListedTexture(C3DTexture* pTexture) {
  if (!pTexture) return nullptr;
  for (void* v = m_plistTextures.GetFirst(); v; v = m_plistTextures.GetNext()) {
    // Only the address is compared. AddRefCurrent acts on the entry under the cursor, so it has to
    // run before the walk moves on.
    if (v == pTexture) {
      m_plistTextures.AddRefCurrent();
      return pTexture;
    }
  }
  return nullptr;
}

C3DTexture* C3DEngine::FindSharedTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szName) {
  if (!(dwTextureFlags & TEXTURE_SHAREABLE) || !szName) return nullptr;
  // Textures keep their names cut by m_iNameCut, so every look-up compares the cut name:
  // otherwise a name with a folder part would never be shared.
  szName = CutTextureName(szName, m_pSharedInfos->m_iNameCut);
  for (void* v = m_plistTextures.GetFirst(); v; v = m_plistTextures.GetNext()) {
    C3DTexture* texture = static_cast<C3DTexture*>(v);
    // Both flag words must be equal, so the same name asked for with other flags gives a separate
    // texture. A texture without a name never matches.
    if (m_plistTextures.IsCurrentShareable() && texture->m_dwTextureFlags2 == dwTextureFlags2 &&
        texture->m_dwTextureFlags == dwTextureFlags && texture->m_szName && StrCmpW(texture->m_szName, szName) == 0) {
      m_plistTextures.AddRefCurrent();
      return texture;
    }
  }
  return nullptr;
}

C3DTexture* C3DEngine::FindOrMakeTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData,
                                                    DWORD dwSize, const WCHAR* szName) {
  // A hit ignores pData and dwSize: the name and flags alone decide that the image is the same.
  // With a null name nothing is shared and a new texture is made each time.
  if (C3DTexture* shared = FindSharedTexture(dwTextureFlags, dwTextureFlags2, szName)) return shared;
  C3DTexture* texture = CreateTexture(dwTextureFlags, dwTextureFlags2);
  if (!texture) return nullptr;
  if (texture->MakeTextureFromAddress(pData, dwSize, szName) < 0) {
    // CreateTexture has already listed the texture, so it must go back through ReleaseTexture; a
    // plain delete would leave a dangling entry in the list.
    ReleaseTexture(texture);
    return nullptr;
  }
  return texture;
}

C3DTexture* C3DEngine::FindOrLoadTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2,
                                                   PackerRecord* pRecord) {
  // Checked first because the look-up reads the entry name from the record.
  if (!pRecord) return nullptr;
  if (C3DTexture* shared = FindSharedTexture(dwTextureFlags, dwTextureFlags2, pRecord->szEntryName)) return shared;
  C3DTexture* texture = CreateTexture(dwTextureFlags, dwTextureFlags2);
  if (!texture) return nullptr;
  if (texture->LoadTextureFromPacker(pRecord) < 0) {
    ReleaseTexture(texture);
    return nullptr;
  }
  return texture;
}

C3DTexture* C3DEngine::FindOrLoadTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath) {
  if (!szPath) return nullptr;
  if (C3DTexture* shared = FindSharedTexture(dwTextureFlags, dwTextureFlags2, szPath)) return shared;
  C3DTexture* texture = CreateTexture(dwTextureFlags, dwTextureFlags2);
  if (!texture) return nullptr;
  // Loading gets the full path; only the look-up works on the cut name.
  if (texture->LoadTextureFromFile(szPath) < 0) {
    ReleaseTexture(texture);
    return nullptr;
  }
  return texture;
}

C3DObject* C3DEngine::AddNewObject(C3DObject* pObject, DWORD dwCreateFlags, DWORD dwRenderFlags) {
  if (!pObject) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return nullptr;
  }
  // Both flag words are stored before Init so that it can read them.
  pObject->m_dwCreateFlags = dwCreateFlags;
  pObject->m_dwRenderFlags = dwRenderFlags;
  // A failing Init leaves m_iLastError alone here; only a missing object or a failed listing sets
  // K_OUT_OF_MEMORY.
  bool ready = pObject->Init() >= 0;
  if (ready && m_plistObjects.AddTailShared(pObject, (dwCreateFlags & OBJECT_SHAREABLE) != 0) < 0) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    ready = false;
  }
  if (!ready) {
    // Not listed yet, so the release operation would not find it: free it here.
    pObject->Release();
    delete pObject;
    return nullptr;
  }
  return pObject;
}

C3DObjectIndex* C3DEngine::AddNewObjectIndex(C3DObjectIndex* pIndex, int iType) {
  if (!pIndex) return nullptr;
  pIndex->m_nType = iType;
  // Listing is tried only after Create succeeds, so the failure path frees an object that no list
  // holds.
  if (pIndex->Create() < 0 || m_plistObjectsIndex.AddTail(pIndex) < 0) {
    pIndex->Release();
    delete pIndex;
    return nullptr;
  }
  return pIndex;
}

C3DTexture* C3DEngine::AddNewTexture(C3DTexture* pTexture, DWORD dwTextureFlags, DWORD dwTextureFlags2) {
  if (!pTexture) return nullptr;
  pTexture->m_dwTextureFlags = dwTextureFlags;
  pTexture->m_dwTextureFlags2 = dwTextureFlags2;
  // The shareable mark of the list entry comes from the same flag bit that FindSharedTexture
  // tests, so the two agree.
  if (pTexture->Create() < 0 ||
      m_plistTextures.AddTailShared(pTexture, (dwTextureFlags & TEXTURE_SHAREABLE) != 0) < 0) {
    pTexture->Release();
    delete pTexture;
    return nullptr;
  }
  return pTexture;
}

C3DShader* C3DEngine::AddNewShader(C3DShader* pShader, DWORD dwFlags) {
  if (!pShader) return nullptr;
  // Bit 0 of dwFlags marks the entry shareable. The root pointer stored here is the one a release
  // must search for.
  if (pShader->Create() < 0 || m_plistShaders.AddTailShared(ShaderEntry(pShader), (dwFlags & 1) != 0) < 0) {
    pShader->Release();
    delete pShader;
    return nullptr;
  }
  return pShader;
}

C3DStencilShadow* C3DEngine::AddNewStencilShadow(C3DStencilShadow* pShadow, DWORD nCasterCount,
                                                 DWORD dwShadowColor) {
  if (!pShadow) return nullptr;
  // Goes into the shader list, not m_listStencilShadow, and is never marked shareable.
  if (pShadow->Create(nCasterCount, dwShadowColor) < 0 ||
      m_plistShaders.AddTailShared(ShaderEntry(pShadow), false) < 0) {
    pShadow->Release();
    delete pShadow;
    return nullptr;
  }
  return pShadow;
}

HRESULT C3DEngine::ReleaseListedObject(C3DObject* pObject) {
  if (!pObject || !ObjectVertexKind(pObject->m_dwCreateFlags)) return K_FAIL;
  // K_FAIL does not mean that nothing changed: with two references, the first call gives one back
  // and still answers K_FAIL.
  HRESULT hr = m_plistObjects.Release(pObject, false);
  if (hr < 0) return K_FAIL;
  pObject->Release();
  delete pObject;
  return hr;
}

HRESULT C3DEngine::ReleaseListedObjectIndex(C3DObjectIndex* pIndex) {
  if (!pIndex || (pIndex->m_nType != INDEX_TYPE_16 && pIndex->m_nType != INDEX_TYPE_32)) return K_FAIL;
  // This list has no reference counts, so a single release frees the index object, whoever else
  // still points to it.
  if (m_plistObjectsIndex.Remove(pIndex) < 0) return K_OK;
  HRESULT hr = pIndex->Release();
  delete pIndex;
  return hr;
}

HRESULT C3DEngine::ReleaseListedTexture(C3DTexture* pTexture) { return ReleaseFromRefList(m_plistTextures, pTexture, pTexture); }

// ShaderEntry gives the same root pointer that was listed; a null shader stays null and answers
// K_FAIL.
HRESULT C3DEngine::ReleaseListedShader(C3DShader* pShader) { return ReleaseFromRefList(m_plistShaders, ShaderEntry(pShader), pShader); }

HRESULT C3DEngine::ReleaseListedStencilShadow(C3DStencilShadow* pShadow) { return ReleaseFromRefList(m_plistShaders, ShaderEntry(pShadow), pShadow); }

C3DContainer* C3DEngine::AddNewContainer(C3DContainer* pNode) {
  if (!pNode || m_listContainer.AddTail(pNode) < 0) {
    // Reached with a null node or one that could not be listed; deleting null does nothing.
    delete pNode;
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return nullptr;
  }
  return pNode;
}

C3DContainer* C3DEngine::CreateContainer(DWORD dwType, bool bOwner) {
  // The mask strips any class bits from the caller's type, so this factory cannot produce a node
  // flagged as object or text.
  return AddNewContainer(new (std::nothrow)
                             C3DContainer(m_pSharedInfos, dwType & CONTAINER_TYPE_MASK, bOwner));
}

C3DContainerObject* C3DEngine::CreateContainerObject(DWORD dwType, bool bOwner) {
  auto* node = new (std::nothrow)
      C3DContainerObject(m_pSharedInfos, (dwType & CONTAINER_TYPE_MASK) | CONTAINER_CLASS_OBJECT, bOwner);
  // AddNewContainer deletes the node when listing fails, so the typed pointer may be returned only
  // after it succeeds.
  return AddNewContainer(node) ? node : nullptr;
}

C3DContainerText* C3DEngine::CreateContainerText(DWORD dwType, bool bOwner) {
  auto* node = new (std::nothrow)
      C3DContainerText(m_pSharedInfos, (dwType & CONTAINER_TYPE_MASK) | CONTAINER_CLASS_TEXT, bOwner);
  return AddNewContainer(node) ? node : nullptr;
}

HRESULT C3DEngine::ReleaseContainer(C3DContainer* pNode) {
  if (!pNode) return K_FAIL;
  // The children go first, even when the node itself stays attached elsewhere. Each leaves the
  // list before its release and the walk restarts from the head: a release below may free
  // another node this list holds, whose destructor then takes it out of the list.
  CList& children = pNode->m_listChildren;
  while (void* v = children.GetFirst()) {
    children.RemoveCurrent();
    C3DContainer* child = static_cast<C3DContainer*>(v);
    child->LeaveParent(pNode);
    // The answer is ignored: a child still attached elsewhere refuses and lives on, but it has
    // already left this parent, so the loop still ends.
    ReleaseContainer(child);
  }
  // With no attachment this step is skipped. Otherwise one attachment is given back, and the node
  // survives unless ReleaseAttach answers 0. Its children are gone by then in either case.
  if (pNode->GetAttachCount() != 0 && pNode->ReleaseAttach() != 0) return K_FAIL;
  // The node must leave the engine's list before its deletion, or the sweep at unload would delete
  // it again. A node not listed is left alone.
  if (m_listContainer.Remove(pNode) < 0) return K_FAIL;
  DWORD classFlags = pNode->GetClassFlags();
  if (classFlags != CONTAINER_CLASS_GROUP && classFlags != CONTAINER_CLASS_OBJECT && classFlags != CONTAINER_CLASS_TEXT)
    return K_FAIL;
  // A parent whose list still holds the node (it was released directly while attached) drops
  // it in the node's destructor.
  delete pNode;
  return K_OK;
}

HRESULT C3DEngine::ReleaseContainerChildren(C3DContainer* pNode) {
  if (!pNode) return K_FAIL;
  // The owner is told first, while the children still exist.
  pNode->NotifyOwner();
  CList& children = pNode->m_listChildren;
  while (void* v = children.GetFirst()) {
    children.RemoveCurrent();
    C3DContainer* child = static_cast<C3DContainer*>(v);
    child->LeaveParent(pNode);
    ReleaseContainer(child);
  }
  return K_OK;
}

void C3DEngine::ReleaseAllListed(int pLeaks[eEngineListCount]) {
  // Indexed by the eEngineList values, so the lines must keep the order of that enum.
  static const WCHAR* const kLeakLines[eEngineListCount] = {
      u"# C3DEngine::m_plistObjects detected memory leaks !\n",
      u"# C3DEngine::m_plistObjectsIndex detected memory leaks !\n",
      u"# C3DEngine::m_plistTextures detected memory leaks !\n",
      u"# C3DEngine::m_plistShaders detected memory leaks !\n",
      u"# C3DEngine::m_listStencilShadow detected memory leaks !\n",
      u"# C3DEngine::m_listContainer detected memory leaks !\n",
  };
  int leaks[eEngineListCount];
  // Each list is counted just before its sweep: a mesh swept first hands its textures and
  // index object back, so only what nobody released is reported.
  leaks[eEngineListObjects] = SweepList<C3DObject>(m_plistObjects, ReleaseAndDelete<C3DObject>);
  leaks[eEngineListObjectsIndex] = SweepList<C3DObjectIndex>(m_plistObjectsIndex, ReleaseAndDelete<C3DObjectIndex>);
  leaks[eEngineListTextures] = SweepList<C3DTexture>(m_plistTextures, ReleaseAndDelete<C3DTexture>);
  // Swept as CRootObject because that is the pointer type stored; casting straight to C3DShader
  // would be wrong for a stencil shadow.
  leaks[eEngineListShaders] = SweepList<CRootObject>(m_plistShaders, ReleaseAndDeleteShaderEntry);
  leaks[eEngineListStencilShadow] =
      SweepList<C3DStencilShadow>(m_listStencilShadow, ReleaseAndDelete<C3DStencilShadow>);
  // Nodes are deleted without a release: every node of a tree is listed itself.
  leaks[eEngineListContainer] = SweepList<C3DContainer>(m_listContainer, [](C3DContainer* node) { delete node; });
  // Each non-empty list gets one line however many entries it held: two leftover textures print
  // one line and put 2 in pLeaks[eEngineListTextures].
  for (int i = 0; i < eEngineListCount; ++i) {
    if (leaks[i]) PrintLog(m_pSharedInfos->m_szLogPath, false, kLeakLines[i]);
    if (pLeaks) pLeaks[i] = leaks[i];
  }
}
