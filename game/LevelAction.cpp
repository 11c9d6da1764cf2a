/*
 * Runs short lists of references, read from a stream, that change sub-objects, levels and tooltips
 * when a level executes them. ReadLevelAction has NewLevelAction create the object for a kind,
 * then calls its Read, which fills the list in the base class with elements of the width that kind
 * uses. Execute later decodes each element, looks its target up through the world and changes it
 * in place, so a list must be read before it has any effect. References whose target cannot be
 * found are skipped. The base class owns the list and frees it on a new read, on Clear and on
 * destruction.
 */
#include "LevelAction.h"

#include <new>

#include "GameObject.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "Tooltip.h"

namespace {

// The sub-object table entry of a screen, or null when the screen has no such sub-object.
ScreenSubObject* SubObjectOf(CScreen* screen, DWORD index) {
  // A null screen is accepted, so callers can pass a lookup's result straight in and test only the
  // final pointer.
  if (!screen || !screen->m_pSubObjects || index >= screen->m_nSubObjects) return nullptr;
  return &screen->m_pSubObjects[index];
}

// A level that has a sub-object table, which the byte-pair kinds require.
CLevel* LevelWithTable(CHiddenObjectsWorld* world, DWORD index) {
  CLevel* level = world ? world->GetLevel(index) : nullptr;
  return level && level->m_pSubObjects ? level : nullptr;
}

}  // namespace

CLevelAction::CLevelAction(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_pReferences(nullptr), m_nReferences(0) {}

CLevelAction::~CLevelAction() { ClearList(); }

CHiddenObjectsWorld* CLevelAction::World() const { return GameWorld(m_pSharedInfos); }

void CLevelAction::ClearList() {
  // ReadList allocates a BYTE array whatever the element width, so the delete must use that same
  // type. Resetting the pointer and count makes a second call harmless.
  delete[] static_cast<BYTE*>(m_pReferences);
  m_pReferences = nullptr;
  m_nReferences = 0;
}

// The stored form is a one-byte count, so at most 255 elements, followed by the elements. A count
// of 3 with width 2 reads 6 bytes. The old list is dropped first, even if the read then fails.
HRESULT CLevelAction::ReadList(CStream* pStream, DWORD dwWidth) {
  ClearList();
  BYTE count = 0;
  if (!pStream || !ReadValue(pStream, &count)) return K_FAIL;
  // An empty list is valid: the pointer stays null and the Execute loops do not run.
  if (count == 0) return K_OK;
  BYTE* elements = new (std::nothrow) BYTE[(size_t)count * dwWidth]();
  if (!elements) return K_FAIL;
  m_pReferences = elements;
  // The count is set before the elements arrive, so after a short read the list still has its full
  // length, with zeros where nothing was read.
  m_nReferences = count;
  // Element by element of the kind's width, so that a swapping stream swaps each one whole.
  return pStream->Read(elements, dwWidth, count) ? K_OK : K_FAIL;
}

// Mirrors ReadList: the count goes first, and an empty list writes nothing after it.
HRESULT CLevelAction::WriteList(CStream* pStream, DWORD dwWidth) {
  if (!pStream || !WriteValue(pStream, m_nReferences)) return K_FAIL;
  if (m_nReferences && !pStream->Write(m_pReferences, dwWidth, m_nReferences)) return K_FAIL;
  return K_OK;
}

// ---- Object references ----

CObjectReferenceAction::CObjectReferenceAction(SharedInfos* pSharedInfos) : CLevelAction(pSharedInfos) {}

void CObjectReferenceAction::Clear() { ClearList(); }
HRESULT CObjectReferenceAction::Read(CStream* pStream) { return ReadList(pStream, sizeof(WORD)); }
HRESULT CObjectReferenceAction::Write(CStream* pStream) { return WriteList(pStream, sizeof(WORD)); }

// Decodes each reference into an owner and a sub-object index and lets the derived class's Apply
// edit the flags. The tooltip bit decides whether the owner is looked up as a tooltip or as a
// level. Returns K_OK even when references were skipped.
HRESULT CObjectReferenceAction::Execute(int) {
  CHiddenObjectsWorld* world = World();
  const WORD* references = static_cast<const WORD*>(m_pReferences);
  for (DWORD i = 0; world && i < m_nReferences; ++i) {
    const WORD r = references[i];
    const DWORD owner = ACTION_REF_OWNER(r), index = ACTION_REF_SUBOBJECT(r);
    const bool tooltip = (r & ACTION_REF_TOOLTIP) != 0;
    CScreen* target = nullptr;
    if (tooltip) {
      target = world->GetTooltip(owner);
    } else if (CLevel* level = world->GetLevel(owner)) {
      // Only a hidden-object scene has objects to find, show and hide.
      if (level->m_nType == eTypeLevelScene) target = level;
    }
    if (ScreenSubObject* sub = SubObjectOf(target, index)) Apply(&sub->m_nFlags, tooltip);
  }
  return K_OK;
}

void CActionSetToFind::Apply(DWORD* pFlags, bool bTooltip) {
  // A tooltip's sub-object counts as a revealed zone.
  if (bTooltip)
    *pFlags |= SUBOBJECT_FOUND;
  else
    *pFlags = (*pFlags | SUBOBJECT_TO_FIND) & ~SUBOBJECT_FOUND;
}

// For a tooltip only the found bit is cleared. A scene object loses both bits, so it is neither
// wanted nor counted as found.
void CActionClearToFind::Apply(DWORD* pFlags, bool bTooltip) {
  if (bTooltip)
    *pFlags &= ~SUBOBJECT_FOUND;
  else
    *pFlags &= ~(SUBOBJECT_TO_FIND | SUBOBJECT_FOUND);
}

// The fade bits go with the visible bit, so no fade stays marked on a hidden object.
void CActionHide::Apply(DWORD* pFlags, bool) { *pFlags &= ~(SUBOBJECT_VISIBLE | SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT); }

void CActionShow::Apply(DWORD* pFlags, bool) {
  *pFlags = (*pFlags | SUBOBJECT_VISIBLE) & ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
}

// ---- Byte pairs ----

CBytePairAction::CBytePairAction(SharedInfos* pSharedInfos) : CLevelAction(pSharedInfos) {}

void CBytePairAction::Clear() { ClearList(); }
HRESULT CBytePairAction::Read(CStream* pStream) { return ReadList(pStream, sizeof(WORD)); }
HRESULT CBytePairAction::Write(CStream* pStream) { return WriteList(pStream, sizeof(WORD)); }

// Does no bounds check: i must be below m_nReferences.
WORD CBytePairAction::Pair(DWORD i) const { return static_cast<const WORD*>(m_pReferences)[i]; }

// The high byte names the level and the low byte the param: 0x0305 makes param 5 current in level
// 3, provided that level has at least 6 params.
HRESULT CActionSetLevelParam::Execute(int) {
  CHiddenObjectsWorld* world = World();
  for (DWORD i = 0; i < m_nReferences; ++i) {
    const WORD pair = Pair(i);
    const DWORD param = pair & 0xFF;
    CLevel* level = LevelWithTable(world, pair >> 8);
    // A param the level does not have would be read past its records later.
    if (level && param < level->m_nParams) level->m_nCurrentParam = param;
  }
  return K_OK;
}

// Pairs are split as level and sub-object: 0x0207 marks sub-object 7 of level 2. Unlike the object
// references, this accepts a level of any type that has a table.
HRESULT CActionMarkScreenFixed::Execute(int) {
  CHiddenObjectsWorld* world = World();
  for (DWORD i = 0; i < m_nReferences; ++i)
    if (ScreenSubObject* sub = SubObjectOf(LevelWithTable(world, Pair(i) >> 8), Pair(i) & 0xFF))
      sub->m_nFlags |= SUBOBJECT_SCREEN_FIXED;
  return K_OK;
}

HRESULT CActionMarkTrigger::Execute(int) {
  CHiddenObjectsWorld* world = World();
  for (DWORD i = 0; i < m_nReferences; ++i)
    if (ScreenSubObject* sub = SubObjectOf(LevelWithTable(world, Pair(i) >> 8), Pair(i) & 0xFF))
      sub->m_nFlags |= SUBOBJECT_TRIGGER;
  return K_OK;
}

// ---- Zone references ----

CActionRevealInTooltip::CActionRevealInTooltip(SharedInfos* pSharedInfos) : CLevelAction(pSharedInfos) {}

void CActionRevealInTooltip::Clear() { ClearList(); }
HRESULT CActionRevealInTooltip::Read(CStream* pStream) { return ReadList(pStream, sizeof(DWORD)); }
HRESULT CActionRevealInTooltip::Write(CStream* pStream) { return WriteList(pStream, sizeof(DWORD)); }

// The argument is handed to RevealObject for each reference, and -1 is refused before anything
// changes. The high word picks the tooltip and the low word is passed on: 0x00020005 gives tooltip
// 2 and value 5.
HRESULT CActionRevealInTooltip::Execute(int iArgument) {
  if (iArgument == -1) return K_FAIL;
  CHiddenObjectsWorld* world = World();
  const DWORD* references = static_cast<const DWORD*>(m_pReferences);
  for (DWORD i = 0; world && i < m_nReferences; ++i)
    if (CTooltip* tooltip = world->GetTooltip(references[i] >> 16))
      tooltip->RevealObject(iArgument, (int)(references[i] & 0xFFFF), 1);
  return K_OK;
}

// ---- Tooltip indexes ----

CTooltipIndexAction::CTooltipIndexAction(SharedInfos* pSharedInfos) : CLevelAction(pSharedInfos) {}

void CTooltipIndexAction::Clear() { ClearList(); }
HRESULT CTooltipIndexAction::Read(CStream* pStream) { return ReadList(pStream, sizeof(BYTE)); }
HRESULT CTooltipIndexAction::Write(CStream* pStream) { return WriteList(pStream, sizeof(BYTE)); }

HRESULT CActionOpenTooltip::Execute(int) {
  CHiddenObjectsWorld* world = World();
  // Tooltips are opened in list order, one byte per index, so only indexes 0 to 255 can be named.
  for (DWORD i = 0; world && i < m_nReferences; ++i) world->OpenTooltip(static_cast<const BYTE*>(m_pReferences)[i]);
  return K_OK;
}

HRESULT CActionCloseTooltip::Execute(int) {
  CHiddenObjectsWorld* world = World();
  for (DWORD i = 0; world && i < m_nReferences; ++i) world->CloseTooltip(static_cast<const BYTE*>(m_pReferences)[i]);
  return K_OK;
}

// ---- Making them ----

CLevelAction* NewLevelAction(LevelActionKind eKind, SharedInfos* pSharedInfos) {
  switch (eKind) {
    case eActionSetToFind:
      return new (std::nothrow) CActionSetToFind(pSharedInfos);
    case eActionClearToFind:
      return new (std::nothrow) CActionClearToFind(pSharedInfos);
    case eActionHide:
      return new (std::nothrow) CActionHide(pSharedInfos);
    case eActionShow:
      return new (std::nothrow) CActionShow(pSharedInfos);
    case eActionSetLevelParam:
      return new (std::nothrow) CActionSetLevelParam(pSharedInfos);
    case eActionRevealInTooltip:
      return new (std::nothrow) CActionRevealInTooltip(pSharedInfos);
    case eActionOpenTooltip:
      return new (std::nothrow) CActionOpenTooltip(pSharedInfos);
    case eActionCloseTooltip:
      return new (std::nothrow) CActionCloseTooltip(pSharedInfos);
    case eActionMarkScreenFixed:
      return new (std::nothrow) CActionMarkScreenFixed(pSharedInfos);
    case eActionMarkTrigger:
      return new (std::nothrow) CActionMarkTrigger(pSharedInfos);
    default:
      // Null means either an unknown kind or a failed allocation; callers cannot tell them apart.
      return nullptr;
  }
}

// The kind is not in the stream, so the caller must supply it in the order the data was stored.
// The old value of *ppAction is overwritten without being freed.
HRESULT ReadLevelAction(LevelActionKind eKind, SharedInfos* pSharedInfos, CStream* pStream,
                        CLevelAction** ppAction) {
  *ppAction = NewLevelAction(eKind, pSharedInfos);
  if (!*ppAction) return K_FAIL;
  // After a failed read the action stays in *ppAction, and the caller still has to delete it.
  return (*ppAction)->Read(pStream) == K_OK ? K_OK : K_FAIL;
}
