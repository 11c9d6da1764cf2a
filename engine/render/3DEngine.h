// The renderer interface of the MODULE_3D module: every part of the program creates, shares and
// releases device objects and scene-graph nodes through it, and the world drives frames and
// display modes with it. The back ends derive from it; the class itself keeps the bookkeeping
// they share: the object lists, the display-mode walks, the lighting loop, the texture
// look-ups, the container factories and the leak report at unload.
#pragma once

#include <windows.h>

#include "RootObject.h"
#include "render/RefList.h"

struct SharedInfos;
struct PackerRecord;
class C3DView;
class C3DObject;
class C3DObjectIndex;
class C3DTexture;
class C3DShader;
class C3DStencilShadow;
class C3DContainer;
class C3DContainerObject;
class C3DContainerText;

// The object lists in the order Unload sweeps them.
enum {
  eEngineListObjects,
  eEngineListObjectsIndex,
  eEngineListTextures,
  eEngineListShaders,
  eEngineListStencilShadow,
  eEngineListContainer,
  eEngineListCount,
};

class C3DEngine : public CRootObject {
 public:
  // Empty lists, no view.
  explicit C3DEngine(SharedInfos* pSharedInfos);
  // Destroys the list objects without emptying them: that is Unload's work.
  ~C3DEngine() override;

  // 0 here; back ends make the device and m_pView and publish their device record.
  virtual HRESULT Load(HWND hWnd);
  // The leak sweep; 0. Back ends release the view and the device first.
  virtual HRESULT Unload();
  // Stores the mode, restores every object when asked and sets the view's viewport.
  virtual HRESULT SetDisplayMode(HWND hWnd, WORD wWidth, WORD wHeight, bool bFullscreen, BYTE byBits,
                                 bool bRestoreObjects);
  // Invalidates every object when asked.
  virtual HRESULT RestoreDisplayMode(bool bInvalidateObjects);
  virtual HRESULT SetLight(DWORD dwIndex) = 0;
  // SetLight(i) for i < count; 0xFFFFFFFF means the two scene lights. 0.
  virtual HRESULT LightingInit(DWORD dwCount);
  virtual HRESULT PointSpriteInit() = 0;
  virtual HRESULT FogingInit() = 0;
  // 0 here; back ends clear, begin the scene, re-apply fog, lights and the view's Apply3D.
  // A negative answer makes the world skip the frame's drawing.
  virtual HRESULT BeginFrame();
  // 0 here; back ends end the scene and present.
  virtual HRESULT EndFrame();
  // Nothing here; back ends clear colour, depth to 1.0 and stencil to 0.
  virtual void Clear();

  // Factories and releases: each back end makes its own classes and lists them through the
  // shared helpers below, so both behave the same.
  virtual C3DObject* CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) = 0;
  virtual HRESULT ReleaseObject(C3DObject* pObject) = 0;
  virtual C3DObjectIndex* CreateObjectIndex(DWORD dwIgnored, int iType) = 0;
  virtual HRESULT ReleaseObjectIndex(C3DObjectIndex* pIndex) = 0;
  // One more reference on a listed shareable texture: the texture, or null (not shareable,
  // not listed).
  virtual C3DTexture* AddRefTexture(C3DTexture* pTexture);
  virtual C3DTexture* CreateTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2) = 0;
  // Hands one reference back; the last one releases and deletes the texture.
  virtual HRESULT ReleaseTexture(C3DTexture* pTexture) = 0;
  virtual C3DShader* CreateShader(DWORD dwFlags, DWORD dwIgnored) = 0;
  virtual HRESULT ReleaseShader(C3DShader* pShader) = 0;
  virtual C3DStencilShadow* CreateStencilShadow(DWORD nCasterCount, DWORD dwShadowColor) = 0;
  virtual HRESULT ReleaseStencilShadow(C3DStencilShadow* pShadow) = 0;
  virtual C3DContainer* CreateContainer(DWORD dwType, bool bOwner);
  virtual C3DContainerObject* CreateContainerObject(DWORD dwType, bool bOwner);
  virtual C3DContainerText* CreateContainerText(DWORD dwType, bool bOwner);
  // Releases the node's children recursively, then the node unless it is still attached
  // elsewhere (0x80000001).
  virtual HRESULT ReleaseContainer(C3DContainer* pNode);
  // Releases every child of the node; the node stays.
  virtual HRESULT ReleaseContainerChildren(C3DContainer* pNode);
  // 0 when the device has every stencil operation the shadows need, else 0x80000001.
  virtual HRESULT CheckStencilCaps() = 0;

  // Find a listed shareable texture of that name and flag words (one more reference), or
  // create and load a new one (one reference). Null when it cannot be created or loaded.
  C3DTexture* FindOrMakeTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData,
                                           DWORD dwSize, const WCHAR* szName);
  C3DTexture* FindOrLoadTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2, PackerRecord* pRecord);
  // The name compared is the path cut as SharedInfos m_iNameCut says.
  C3DTexture* FindOrLoadTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath);

  // One more reference on any listed texture, shareable or not: every stored texture pointer
  // (meshes, groups, scene nodes, merges) holds one, handed back with ReleaseTexture. The
  // texture, or null when it is not listed.
  C3DTexture* AddRefListedTexture(C3DTexture* pTexture);

  SharedInfos* m_pSharedInfos;
  C3DView* m_pView;  // made by the back end's Load, owned by it
  CRefList m_plistObjects;
  CList m_plistObjectsIndex;
  CRefList m_plistTextures;
  CRefList m_plistShaders;  // shaders and stencil shadows
  CList m_listStencilShadow;  // swept by Unload; nothing adds to it
  CList m_listContainer;

 protected:
  // The factories' shared halves. Each takes the object a back end has just constructed (null
  // when there was no memory), stores its flags, runs its set-up and lists it; an object whose
  // set-up fails is released and deleted here. The object, or null.
  C3DObject* AddNewObject(C3DObject* pObject, DWORD dwCreateFlags, DWORD dwRenderFlags);
  C3DObjectIndex* AddNewObjectIndex(C3DObjectIndex* pIndex, int iType);
  C3DTexture* AddNewTexture(C3DTexture* pTexture, DWORD dwTextureFlags, DWORD dwTextureFlags2);
  C3DShader* AddNewShader(C3DShader* pShader, DWORD dwFlags);
  C3DStencilShadow* AddNewStencilShadow(C3DStencilShadow* pShadow, DWORD nCasterCount, DWORD dwShadowColor);
  // The releases' shared contracts: 0x80000001 for a null pointer; for a mesh still
  // referenced or not listed 0x80000001, for the others 0; the last reference releases and
  // deletes the object and answers its Release.
  HRESULT ReleaseListedObject(C3DObject* pObject);
  HRESULT ReleaseListedObjectIndex(C3DObjectIndex* pIndex);
  HRESULT ReleaseListedTexture(C3DTexture* pTexture);
  HRESULT ReleaseListedShader(C3DShader* pShader);
  HRESULT ReleaseListedStencilShadow(C3DStencilShadow* pShadow);

  // Releases and deletes everything still listed, list by list, with the leak report for every
  // list that held something. The entries each list held go to pLeaks when given.
  void ReleaseAllListed(int pLeaks[eEngineListCount]);

 private:
  C3DTexture* FindSharedTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szName);
  C3DContainer* AddNewContainer(C3DContainer* pNode);
};

// The renderer of the world that owns the shared record, or null.
C3DEngine* Get3DEngine(SharedInfos* pSharedInfos);
