// Scripted effects of the level and tooltip files: each action holds a counted list of
// references to sub-objects, levels or tooltips of the world and applies one fixed change to
// every one of them when its owner runs it. An action keeps no state beyond its list.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class CStream;
class CHiddenObjectsWorld;
class CScreen;

// The kinds, for the owners that create them while reading their files.
enum LevelActionKind {
  eActionSetToFind,
  eActionClearToFind,
  eActionHide,
  eActionShow,
  eActionSetLevelParam,
  eActionRevealInTooltip,
  eActionOpenTooltip,
  eActionCloseTooltip,
  eActionMarkScreenFixed,
  eActionMarkTrigger,
  eActionKindCount
};

// Object references: the sub-object in bits 0-7, the owner in bits 8-14, bit 15 set for a
// tooltip owner and clear for a level.
#define ACTION_REF_SUBOBJECT(r) ((r) & 0xFFu)
#define ACTION_REF_OWNER(r) (((r) >> 8) & 0x7Fu)
#define ACTION_REF_TOOLTIP 0x8000u

class CLevelAction : public CRootObject {
 public:
  explicit CLevelAction(SharedInfos* pSharedInfos);
  ~CLevelAction() override;

  // Applies the change to every reference in list order; an index that names nothing is
  // skipped. 0 (the reveal kind alone answers 0x80000001 to the argument -1).
  virtual HRESULT Execute(int iArgument) = 0;
  virtual void Clear() = 0;
  virtual HRESULT Write(CStream* pStream) = 0;
  // A byte count, then that many elements of the kind's width; 0x80000001 at a short read.
  virtual HRESULT Read(CStream* pStream) = 0;

  SharedInfos* m_pSharedInfos;
  // m_nReferences elements of the kind's width, in file order.
  void* m_pReferences;
  BYTE m_nReferences;

 protected:
  // The list bodies every kind shares, for elements of that many bytes.
  HRESULT ReadList(CStream* pStream, DWORD dwWidth);
  HRESULT WriteList(CStream* pStream, DWORD dwWidth);
  void ClearList();
  CHiddenObjectsWorld* World() const;
};

// Sub-objects named by object references (scene levels and tooltips).
class CObjectReferenceAction : public CLevelAction {
 public:
  explicit CObjectReferenceAction(SharedInfos* pSharedInfos);
  HRESULT Execute(int iArgument) override;
  void Clear() override;
  HRESULT Write(CStream* pStream) override;
  HRESULT Read(CStream* pStream) override;

 protected:
  // Changes the flags of one referenced sub-object, of a tooltip or of a scene level.
  virtual void Apply(DWORD* pFlags, bool bTooltip) = 0;
};

class CActionSetToFind : public CObjectReferenceAction {
 public:
  using CObjectReferenceAction::CObjectReferenceAction;

 protected:
  void Apply(DWORD* pFlags, bool bTooltip) override;
};

class CActionClearToFind : public CObjectReferenceAction {
 public:
  using CObjectReferenceAction::CObjectReferenceAction;

 protected:
  void Apply(DWORD* pFlags, bool bTooltip) override;
};

class CActionHide : public CObjectReferenceAction {
 public:
  using CObjectReferenceAction::CObjectReferenceAction;

 protected:
  void Apply(DWORD* pFlags, bool bTooltip) override;
};

class CActionShow : public CObjectReferenceAction {
 public:
  using CObjectReferenceAction::CObjectReferenceAction;

 protected:
  void Apply(DWORD* pFlags, bool bTooltip) override;
};

// Byte pairs, read and written as one 16-bit element: the first byte a param or sub-object,
// the second a level.
class CBytePairAction : public CLevelAction {
 public:
  explicit CBytePairAction(SharedInfos* pSharedInfos);
  void Clear() override;
  HRESULT Write(CStream* pStream) override;
  HRESULT Read(CStream* pStream) override;

 protected:
  WORD Pair(DWORD i) const;
};

// Moves another level to a param; it takes effect when that level next starts its param.
class CActionSetLevelParam : public CBytePairAction {
 public:
  using CBytePairAction::CBytePairAction;
  HRESULT Execute(int iArgument) override;
};

class CActionMarkScreenFixed : public CBytePairAction {
 public:
  using CBytePairAction::CBytePairAction;
  HRESULT Execute(int iArgument) override;
};

class CActionMarkTrigger : public CBytePairAction {
 public:
  using CBytePairAction::CBytePairAction;
  HRESULT Execute(int iArgument) override;
};

// Zone references: key2 in the low 16 bits, the tooltip in the high 16. The argument is the
// level whose zones are revealed.
class CActionRevealInTooltip : public CLevelAction {
 public:
  explicit CActionRevealInTooltip(SharedInfos* pSharedInfos);
  HRESULT Execute(int iArgument) override;
  void Clear() override;
  HRESULT Write(CStream* pStream) override;
  HRESULT Read(CStream* pStream) override;
};

// Tooltip indexes, one byte each.
class CTooltipIndexAction : public CLevelAction {
 public:
  explicit CTooltipIndexAction(SharedInfos* pSharedInfos);
  void Clear() override;
  HRESULT Write(CStream* pStream) override;
  HRESULT Read(CStream* pStream) override;
};

// Opens and unlocks each tooltip.
class CActionOpenTooltip : public CTooltipIndexAction {
 public:
  using CTooltipIndexAction::CTooltipIndexAction;
  HRESULT Execute(int iArgument) override;
};

// Closes and locks each tooltip.
class CActionCloseTooltip : public CTooltipIndexAction {
 public:
  using CTooltipIndexAction::CTooltipIndexAction;
  HRESULT Execute(int iArgument) override;
};

// A new action of that kind, or null (no memory, or not a kind).
CLevelAction* NewLevelAction(LevelActionKind eKind, SharedInfos* pSharedInfos);
// Creates the action into *ppAction (where its owner keeps it, so that it is released with the
// owner whatever happens) and lets it read its list: 0, or 0x80000001 when it cannot be made or
// read.
HRESULT ReadLevelAction(LevelActionKind eKind, SharedInfos* pSharedInfos, CStream* pStream,
                        CLevelAction** ppAction);
