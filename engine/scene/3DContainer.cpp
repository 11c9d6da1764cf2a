/*
 * Keeps a graph of nodes that is moved, coloured, drawn and picked by walking child lists. World
 * matrices flow down from UpdateWorldMatrix through UpdateFromParent; drawing and hit tests read
 * what that pass left, so it has to run before them. Object nodes point a mesh at their matrix,
 * text nodes pass position and scale to a callback, and both then let the base draw the children.
 * Links are held on both sides, in the child's and the parent's list, and attaching or detaching
 * also updates root, owner and counts. Most walks use the cursor inside the node's child list, so
 * nothing called from a walk may move that same cursor.
 */
#include "scene/3DContainer.h"

#include <new>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"

namespace {

void SetIdentity(Matrix* m) {
  *m = Matrix{};
  m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1.0f;
}

// The translation sits in elements 12 to 14, so a point is multiplied from the left and a child's
// world matrix is local times parent.
Vec3 Translation(const Matrix* m) { return Vec3{m->m[12], m->m[13], m->m[14]}; }

}  // namespace

// A new node is its own root and its own owner, even with bOwner false, so AttachChild can use
// m_pRoot and m_pOwner without a null check.
C3DContainer::C3DContainer(SharedInfos* pSharedInfos, DWORD dwType, bool bOwner)
    : m_dwType(dwType), m_bOwner(bOwner ? 1 : 0), m_pRoot(this), m_pOwner(this) {
  m_pSharedInfos = pSharedInfos;
  SetIdentity(&m_matLocal);
  m_pMatrix = &m_matLocal;
  SetIdentity(&m_matWorld);
}

C3DContainer::~C3DContainer() {
  // The renderer's Unload deletes nodes in list order, parents and children alike: whoever goes
  // first unlinks itself from the others. Each walk restarts from the head because leaving
  // may walk the same lists.
  while (void* v = m_listChildren.GetFirst()) {
    // The entry goes before LeaveParent is called, which expects this list to hold the link no
    // more. A child attached twice has two entries here and two in its parent list, and each turn
    // drops one of both.
    m_listChildren.RemoveCurrent();
    static_cast<C3DContainer*>(v)->LeaveParent(this);
  }
  while (void* v = m_listParents.GetFirst()) {
    m_listParents.RemoveCurrent();
    C3DContainer* parent = static_cast<C3DContainer*>(v);
    // Only a link the parent really still listed lowers the owned count, so one attachment is
    // never subtracted twice. Attach counts stay as they are.
    if (parent->m_listChildren.Remove(this) >= 0 && m_bOwner) parent->m_pOwner->ReleaseOwned();
  }
}

void C3DContainer::UpdateWorldMatrix() {
  m_matWorld = *m_pMatrix;
  m_vWorldPos = Translation(&m_matWorld);
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    // A hidden child is skipped with everything below it: its world matrix and position keep the
    // values of the last pass that reached it.
    if (child->m_bVisible) child->UpdateFromParent(&m_matWorld);
  }
}

void C3DContainer::UpdateFromParent(const Matrix* pParentWorld) {
  // Local first, parent second. Without rotation or scale, a node at local x 5 under a parent at
  // world x 10 ends at 15.
  m_pSharedInfos->m_p3DMath->MatrixMultiply(&m_matWorld, m_pMatrix, pParentWorld);
  m_vWorldPos = Translation(&m_matWorld);
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    if (child->m_bVisible) child->UpdateFromParent(&m_matWorld);
  }
}

HRESULT C3DContainer::Render(int iParam) {
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    if (child->m_bVisible) child->Render(iParam);
  }
  // The children's results are dropped: one child that fails to draw does not stop its siblings or
  // change the answer.
  return K_OK;
}

HRESULT C3DContainer::RenderWithMatrix(const Matrix* pMatrix) {
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    if (child->m_bVisible) child->RenderWithMatrix(pMatrix);
  }
  return K_OK;
}

// The extents are distances from the world position, not coordinates. At x 100 with left 10 and
// right 20 the hit range is 90 to 120, both ends excluded, so a cleared rectangle is never hit.
bool C3DContainer::HitTest(const float* pPoint) {
  float x = m_vWorldPos.x, y = m_vWorldPos.y;
  return x - m_rcHit[0] < pPoint[0] && pPoint[0] < x + m_rcHit[2] && y - m_rcHit[1] < pPoint[1] &&
         pPoint[1] < y + m_rcHit[3];
}

DWORD C3DContainer::GetClassFlags() { return m_dwType & CONTAINER_CLASS_MASK; }

DWORD C3DContainer::GetType() { return m_dwType & CONTAINER_TYPE_MASK; }

Vec3* C3DContainer::GetPosition(Vec3* pOut) {
  *pOut = m_vWorldPos;
  return pOut;
}

Matrix* C3DContainer::GetWorldMatrix() { return &m_matWorld; }

void C3DContainer::SetAlpha(int iAlpha) {
  // Only the low 8 bits count, so 256 acts as 0. Alpha 128 on 0xFFFFFFFF gives 0x80FFFFFF.
  m_dwColor = (((DWORD)iAlpha & 0xFF) << 24) | (m_dwColor & 0x00FFFFFF);
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    // The children get the whole colour, not just its alpha, and only where theirs is still the
    // initial 0xFFFFFFFF; a child with a colour of its own keeps it.
    if (child->m_bVisible) child->SetColor(m_dwColor, true, 0xFFFFFFFF);
  }
}

void C3DContainer::SetColor(DWORD dwColor, bool bOnlyIfEqual, DWORD dwExpected) {
  // Each node compares its own colour. One that does not match stays unchanged but still passes
  // the call on to its visible children.
  if (!bOnlyIfEqual || m_dwColor == dwExpected) m_dwColor = dwColor;
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    if (child->m_bVisible) child->SetColor(dwColor, bOnlyIfEqual, dwExpected);
  }
}

int C3DContainer::GetAlpha() { return (int)(m_dwColor >> 24); }

DWORD C3DContainer::GetColor() { return m_dwColor; }

float* C3DContainer::GetHitRect(float* pOut) {
  for (int i = 0; i < 4; ++i) pOut[i] = m_rcHit[i];
  return pOut;
}

void C3DContainer::SetHitRect(const float* pRect) {
  for (int i = 0; i < 4; ++i) m_rcHit[i] = pRect[i];
}

HRESULT C3DContainer::ClearHitRect() {
  for (float& f : m_rcHit) f = 0.0f;
  return K_OK;
}

void C3DContainer::SetVisible(bool bVisible) {
  m_bVisible = bVisible ? 1 : 0;
  // Hidden children are walked too, unlike in the other setters, or they could not be shown again.
  // A state set separately on a node below is overwritten.
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext())
    static_cast<C3DContainer*>(v)->SetVisible(bVisible);
}

bool C3DContainer::IsVisible() { return m_bVisible != 0; }

HRESULT C3DContainer::AttachChild(C3DContainer* pChild, bool bVisible) {
  // The cycle test comes before any list is touched, and AddTail last, so a refusal here leaves
  // nothing to undo.
  if (!pChild || IsSelfOrAncestor(pChild) || m_listChildren.AddTail(pChild) < 0) return K_FAIL;
  if (pChild->m_listParents.AddTail(this) < 0) {
    m_listChildren.RemoveCurrent();  // AddTail left the cursor on the new node
    return K_FAIL;
  }
  pChild->SetRoot(m_pRoot);
  // An owner child is counted at the nearest owner above and keeps its own sub-tree; any other
  // child takes that owner for itself and for what hangs below it.
  if (pChild->IsOwner())
    m_pOwner->AddOwned();
  else
    pChild->SetOwner(m_pOwner);
  pChild->SetVisible(bVisible);
  pChild->AddAttach();
  return K_OK;
}

HRESULT C3DContainer::DetachChild(C3DContainer* pChild) {
  // Taking the child out of the list also proves it was attached here; a stranger is refused
  // before any count changes.
  if (!pChild || pChild == this || m_listChildren.Remove(pChild) < 0) return K_FAIL;
  pChild->LeaveParent(this);
  pChild->ReleaseAttach();
  return K_OK;
}

void C3DContainer::LeaveParent(C3DContainer* pParent) {
  m_listParents.Remove(pParent);
  // Undoes the AddOwned of AttachChild, at the owner of the parent being left.
  if (IsOwner()) pParent->m_pOwner->ReleaseOwned();
  // Still hanging elsewhere: that tree's root and owner, not this node's own.
  const ListNode* first = m_listParents.m_pFirst;
  C3DContainer* other = first ? static_cast<C3DContainer*>(first->pValue) : nullptr;
  // The first remaining parent decides, and it may be pParent again when the node was attached to
  // it twice. With no parent left the node is its own root again.
  SetRoot(other ? other->m_pRoot : this);
  if (!IsOwner()) SetOwner(other ? other->m_pOwner : this);
}

bool C3DContainer::IsSelfOrAncestor(const C3DContainer* pNode) const {
  if (pNode == this) return true;
  // Walked by hand: the parents' cursors may be in use by the caller.
  for (const ListNode* n = m_listParents.m_pFirst; n; n = n->pNext)
    if (static_cast<const C3DContainer*>(n->pValue)->IsSelfOrAncestor(pNode)) return true;
  return false;
}

// Searches depth first, so a match below wins over the node itself, and hidden nodes are found
// too. The class byte is masked off on both sides: 0x01000005 and 5 look for the same type.
C3DContainer* C3DContainer::FindByType(DWORD dwType) {
  dwType &= CONTAINER_TYPE_MASK;
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    if (C3DContainer* found = static_cast<C3DContainer*>(v)->FindByType(dwType)) return found;
  }
  return GetType() == dwType ? this : nullptr;
}

C3DContainer* C3DContainer::Pick(const float* pPoint) {
  // Last child first, the reverse of the drawing order, so that of two overlapping children the
  // one drawn later is picked.
  for (void* v = m_listChildren.GetLast(); v; v = m_listChildren.GetPrev()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    if (!child->m_bVisible) continue;
    // The child's own Pick tests its sub-tree and then the child itself.
    if (C3DContainer* found = child->Pick(pPoint)) return found;
  }
  return HitTest(pPoint) ? this : nullptr;
}

float* C3DContainer::GetChildrenBounds(float* pOut, DWORD dwClassFlags) {
  float minX = m_vWorldPos.x + m_rcHit[2], minY = m_vWorldPos.y + m_rcHit[3];
  float maxX = m_vWorldPos.x - m_rcHit[0], maxY = m_vWorldPos.y - m_rcHit[1];
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    // Only direct children whose class byte matches exactly count, and only by position, not by
    // their hit extents. With none, the start values come back: at x 100 with extents 10 and 20,
    // minimum 120 and maximum 90.
    if (!child->m_bVisible || child->GetClassFlags() != dwClassFlags) continue;
    Vec3 p;
    child->GetPosition(&p);
    if (p.x < minX)
      minX = p.x;
    else if (p.x > maxX)
      maxX = p.x;
    if (p.y < minY)
      minY = p.y;
    else if (p.y > maxY)
      maxY = p.y;
  }
  pOut[0] = minX;
  pOut[1] = minY;
  pOut[2] = maxX;
  pOut[3] = maxY;
  return pOut;
}

// Goes through owner children as well, unlike SetOwner: a tree has one root, however many owners
// it holds.
void C3DContainer::SetRoot(C3DContainer* pRoot) {
  m_pRoot = pRoot;
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext())
    static_cast<C3DContainer*>(v)->SetRoot(pRoot);
}

void C3DContainer::SetOwner(C3DContainer* pOwner) {
  m_pOwner = pOwner;
  // An owner below is the nearest owner of its own sub-tree; passing ours down would leave
  // pointers there that its detach could not take back.
  for (void* v = m_listChildren.GetFirst(); v; v = m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    if (!child->IsOwner()) child->SetOwner(pOwner);
  }
}

int C3DContainer::AddAttach() { return ++m_nAttachCount; }
// Reaching 0 frees nothing here; the caller gets the new count.
int C3DContainer::ReleaseAttach() { return --m_nAttachCount; }
int C3DContainer::GetAttachCount() { return m_nAttachCount; }
bool C3DContainer::IsOwner() { return m_bOwner != 0; }
int C3DContainer::AddOwned() { return ++m_nOwnedCount; }
int C3DContainer::ReleaseOwned() { return --m_nOwnedCount; }
int C3DContainer::GetOwnedCount() { return m_nOwnedCount; }

void C3DContainer::NotifyOwner() {
  // An unattached node is its own owner, and without the last test it would call itself endlessly.
  // At an owner the notice ends.
  if (!m_bOwner && m_pOwner && m_pOwner != this) m_pOwner->NotifyOwner();
}

C3DContainerObject::C3DContainerObject(SharedInfos* pSharedInfos, DWORD dwType, bool bOwner)
    : C3DContainer(pSharedInfos, dwType, bOwner) {}

C3DContainerObject::~C3DContainerObject() { DropTexture(); }

HRESULT C3DContainerObject::Draw(Matrix* pMatrix) {
  C3DObject* object = m_p3DObject;
  if (!object) return K_FAIL;
  // A mesh may serve several nodes, so the colour is set anew before each draw.
  object->SetColor(m_dwColor);
  Matrix* previous = object->m_pMatrix;
  object->SetMatrixPointer(pMatrix);
  HRESULT hr;
  if (m_iGroup == -1) {
    if (m_pTexture) object->SetTexture(m_pTexture, 0);
    hr = object->Render();
  } else {
    if (m_pTexture) object->SetGroupTexture(m_pTexture, m_iGroup, 0);
    hr = object->RenderGroup(m_iGroup);
  }
  // The mesh outlives the node often enough: it must not keep reading this node's matrix.
  object->SetMatrixPointer(previous);
  return hr;
}

HRESULT C3DContainerObject::Render(int iParam) {
  // The result is ignored on purpose of the walk: a node without a mesh fails in Draw, yet its
  // children are still drawn.
  Draw(&m_matWorld);
  return C3DContainer::Render(iParam);
}

HRESULT C3DContainerObject::RenderWithMatrix(const Matrix* pMatrix) {
  // The mesh only reads the matrix it is pointed at.
  Draw(const_cast<Matrix*>(pMatrix));
  return C3DContainer::RenderWithMatrix(pMatrix);
}

void C3DContainerObject::SetObject(C3DObject* pObject) { m_p3DObject = pObject; }
void C3DContainerObject::SetTexture(C3DTexture* pTexture) {
  // Setting the same texture again must leave its reference count alone.
  if (pTexture == m_pTexture) return;
  // Only a texture the renderer lists can be counted; any other stays borrowed.
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  bool bRef = pTexture && engine && engine->AddRefListedTexture(pTexture);
  DropTexture();
  m_pTexture = pTexture;
  m_bTextureRef = bRef ? 1 : 0;
}

void C3DContainerObject::DropTexture() {
  C3DTexture* texture = m_pTexture;
  bool bRef = m_bTextureRef != 0;
  // The members are cleared before the release, so the node never names a texture it has handed
  // back, and a second call does nothing.
  m_pTexture = nullptr;
  m_bTextureRef = 0;
  if (!bRef) return;
  if (C3DEngine* engine = Get3DEngine(m_pSharedInfos)) engine->ReleaseTexture(texture);
}
void C3DContainerObject::SetGroup(int iGroup) { m_iGroup = iGroup; }
C3DObject* C3DContainerObject::GetObject() { return m_p3DObject; }
C3DTexture* C3DContainerObject::GetTexture() { return m_pTexture; }
int C3DContainerObject::GetGroup() { return m_iGroup; }

C3DContainerText::C3DContainerText(SharedInfos* pSharedInfos, DWORD dwType, bool bOwner)
    : C3DContainer(pSharedInfos, dwType, bOwner) {}

C3DContainerText::~C3DContainerText() { FreeText(); }

void C3DContainerText::FreeText() {
  if (m_bOwnText) delete[] m_szText;
  m_szText = nullptr;
  m_bOwnText = 0;
}

HRESULT C3DContainerText::Draw(const Vec3* pPosition) {
  if (!m_pfDraw) return K_FAIL;
  Vec3 scale;
  m_pSharedInfos->m_p3DMath->MatrixGetScale(&scale, &m_matWorld);
  // Both factors multiply: world scale 2 with a node scale of 0.5 gives 1. The node's scale starts
  // at 0, so SetScale is needed for a pair other than zero.
  float pair[2] = {scale.x * m_fScaleX, scale.y * m_fScaleY};
  return m_pfDraw(pPosition, m_dwColor, pair, m_wFlags, m_szText, m_pUserData);
}

HRESULT C3DContainerText::Render(int iParam) {
  Draw(&m_vWorldPos);
  return C3DContainer::Render(iParam);
}

HRESULT C3DContainerText::RenderWithMatrix(const Matrix* pMatrix) {
  Vec3 position = Translation(pMatrix);
  Draw(&position);
  return C3DContainer::RenderWithMatrix(pMatrix);
}

void C3DContainerText::SetDrawCallback(PFN_CONTAINERTEXTDRAW pfDraw) { m_pfDraw = pfDraw; }
void C3DContainerText::SetUserData(void* pUserData) { m_pUserData = pUserData; }

void C3DContainerText::SetScale(float x, float y) {
  m_fScaleX = x;
  m_fScaleY = y;
}

void C3DContainerText::SetFlags(WORD wFlags) { m_wFlags = wFlags; }
void C3DContainerText::SetTag(WORD wTag) { m_wTag = wTag; }

void C3DContainerText::SetTextRef(const WCHAR* szText) {
  FreeText();
  // Not owned: the caller keeps the text alive and unchanged while the node shows it.
  m_szText = const_cast<WCHAR*>(szText);
}

void C3DContainerText::SetText(const WCHAR* szText) {
  FreeText();
  if (!szText) return;
  size_t length = StrLenW(szText);
  // One more unit for the terminator: three characters take four. If memory runs out the node is
  // left with no text and m_bOwnText 0.
  m_szText = new (std::nothrow) WCHAR[length + 1];
  if (!m_szText) return;
  StrCopyW(m_szText, length + 1, szText);
  m_bOwnText = 1;
}

WORD C3DContainerText::GetTag() { return m_wTag; }
const WCHAR* C3DContainerText::GetText() { return m_szText; }
