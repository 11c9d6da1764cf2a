// The scene graph: group nodes carry ordered children, object nodes draw a mesh, text nodes
// hand their text to a draw callback. The renderer makes, lists and releases every node.
#pragma once

#include <windows.h>

#include "List.h"
#include "mesh/3DTransform.h"

class C3DObject;
class C3DTexture;

// Class flags in the top byte of m_dwType.
#define CONTAINER_CLASS_GROUP 0x00000000u
#define CONTAINER_CLASS_OBJECT 0x01000000u
#define CONTAINER_CLASS_TEXT 0x02000000u
#define CONTAINER_CLASS_MASK 0xFF000000u
#define CONTAINER_TYPE_MASK 0x00FFFFFFu

// Text nodes draw through this: position, colour, scale pair, flags, text (may be null), user data.
typedef HRESULT (*PFN_CONTAINERTEXTDRAW)(const Vec3* pPosition, DWORD dwColor, const float* pScale, WORD wFlags,
                                         const WCHAR* szText, void* pUserData);

class C3DContainer : public C3DTransform {
 public:
  // dwType carries the caller's type in the low 24 bits and the class flags in the top 8.
  C3DContainer(SharedInfos* pSharedInfos, DWORD dwType, bool bOwner);
  // Frees the child list's nodes, not the children: the renderer releases those. The node
  // also leaves every parent still holding it and every child still linked to it, so no list
  // or root/owner pointer is left on freed memory.
  ~C3DContainer() override;

  // For a root: world = local, then every visible child from it.
  virtual void UpdateWorldMatrix();
  // Every visible child, in list order; object and text nodes draw themselves first.
  virtual HRESULT Render(int iParam);
  // As Render with the given matrix in place of every world matrix.
  virtual HRESULT RenderWithMatrix(const Matrix* pMatrix);
  // Strictly inside the hit extents around the world position.
  virtual bool HitTest(const float* pPoint);
  virtual DWORD GetClassFlags();
  virtual DWORD GetType();
  virtual Vec3* GetPosition(Vec3* pOut);
  virtual Matrix* GetWorldMatrix();
  virtual void SetAlpha(int iAlpha);
  virtual void SetColor(DWORD dwColor, bool bOnlyIfEqual, DWORD dwExpected);
  virtual int GetAlpha();
  virtual DWORD GetColor();
  virtual float* GetHitRect(float* pOut);
  virtual void SetHitRect(const float* pRect);
  virtual HRESULT ClearHitRect();
  // The node and its whole sub-tree.
  virtual void SetVisible(bool bVisible);
  virtual bool IsVisible();
  // Refuses the node itself and any node above it: a cycle would make every walk endless.
  virtual HRESULT AttachChild(C3DContainer* pChild, bool bVisible);
  // A child still hanging under another parent takes that parent's root and owner.
  virtual HRESULT DetachChild(C3DContainer* pChild);
  virtual C3DContainer* FindByType(DWORD dwType);
  virtual C3DContainer* Pick(const float* pPoint);
  virtual float* GetChildrenBounds(float* pOut, DWORD dwClassFlags);
  virtual void UpdateFromParent(const Matrix* pParentWorld);
  virtual void SetRoot(C3DContainer* pRoot);
  // Stops at owner children: their sub-trees keep their own owner.
  virtual void SetOwner(C3DContainer* pOwner);
  virtual int AddAttach();
  virtual int ReleaseAttach();
  virtual int GetAttachCount();
  virtual bool IsOwner();
  virtual int AddOwned();
  virtual int ReleaseOwned();
  virtual int GetOwnedCount();
  // Passes the notice up to the owner when this node is not one itself.
  virtual void NotifyOwner();

  // Drops one link to pParent (whose child list no longer holds this node) without touching
  // the attach count; the renderer's releases use it, the attach count being theirs to lower.
  void LeaveParent(C3DContainer* pParent);
  // pNode is this node or hangs somewhere above it.
  bool IsSelfOrAncestor(const C3DContainer* pNode) const;

  DWORD m_dwType;
  BYTE m_bOwner;
  int m_nOwnedCount = 0;
  int m_nAttachCount = 0;
  C3DContainer* m_pRoot;
  C3DContainer* m_pOwner;
  Vec3 m_vWorldPos = {};
  Matrix m_matWorld;
  DWORD m_dwColor = 0xFFFFFFFF;
  float m_rcHit[4] = {};  // left, top, right, bottom, measured from m_vWorldPos
  BYTE m_bVisible = 1;
  CList m_listChildren;  // not owned
  CList m_listParents;   // one entry per attachment, so a freed node can leave them all
};

class C3DContainerObject : public C3DContainer {
 public:
  C3DContainerObject(SharedInfos* pSharedInfos, DWORD dwType, bool bOwner);
  // Hands back the texture reference.
  ~C3DContainerObject() override;

  HRESULT Render(int iParam) override;
  HRESULT RenderWithMatrix(const Matrix* pMatrix) override;
  virtual void SetObject(C3DObject* pObject);
  virtual void SetTexture(C3DTexture* pTexture);
  // -1: every group.
  virtual void SetGroup(int iGroup);
  virtual C3DObject* GetObject();
  virtual C3DTexture* GetTexture();
  virtual int GetGroup();

  C3DObject* m_p3DObject = nullptr;  // borrowed
  // Holds one renderer reference while set (when the renderer lists it); null: the object's
  // own textures.
  C3DTexture* m_pTexture = nullptr;
  int m_iGroup = -1;
  BYTE m_bTextureRef = 0;  // m_pTexture carries a reference to hand back

 private:
  HRESULT Draw(Matrix* pMatrix);
  void DropTexture();
};

class C3DContainerText : public C3DContainer {
 public:
  C3DContainerText(SharedInfos* pSharedInfos, DWORD dwType, bool bOwner);
  // Frees an owned text.
  ~C3DContainerText() override;

  HRESULT Render(int iParam) override;
  HRESULT RenderWithMatrix(const Matrix* pMatrix) override;
  virtual void SetDrawCallback(PFN_CONTAINERTEXTDRAW pfDraw);
  virtual void SetUserData(void* pUserData);
  virtual void SetScale(float x, float y);
  virtual void SetFlags(WORD wFlags);
  virtual void SetTag(WORD wTag);
  // Keeps the caller's pointer (not owned).
  virtual void SetTextRef(const WCHAR* szText);
  // Keeps an owned copy.
  virtual void SetText(const WCHAR* szText);
  virtual WORD GetTag();
  virtual const WCHAR* GetText();

  PFN_CONTAINERTEXTDRAW m_pfDraw = nullptr;
  void* m_pUserData = nullptr;
  float m_fScaleX = 0.0f;
  float m_fScaleY = 0.0f;
  WORD m_wFlags = 0;
  WORD m_wTag = 0;
  BYTE m_bOwnText = 0;
  WCHAR* m_szText = nullptr;

 private:
  HRESULT Draw(const Vec3* pPosition);
  void FreeText();
};
