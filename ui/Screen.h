// A game object with a display mesh (one group per sub-object), a pick mesh (group i is the
// pick shape of sub-object i) and the sub-object table of its ".raw" definition: the base of
// levels, tooltips, layered menus, the timer and the labels.
#pragma once

#include <windows.h>

#include "GameObject.h"

// State bits of ScreenSubObject m_nFlags.
#define SUBOBJECT_VISIBLE 0x01u
#define SUBOBJECT_TO_FIND 0x02u
#define SUBOBJECT_FOUND 0x04u
// Fade rising to 1, then the object stays visible.
#define SUBOBJECT_FADE_IN 0x08u
// Fade falling to 0, then the object is hidden.
#define SUBOBJECT_FADE_OUT 0x10u
#define SUBOBJECT_TRIGGER 0x20u
// Drawn and picked in screen space instead of through the camera.
#define SUBOBJECT_SCREEN_FIXED 0x40u

// The param number that every level state matches in ApplyFlagsSnapshot.
#define SUBOBJECT_EVERY_STATE 8u

#define SUBOBJECT_VALUE_COUNT 7
// Bytes of one sub-object record in a definition file, and of its link entry.
#define SUBOBJECT_RECORD_SIZE 53u
#define SUBOBJECT_LINK_SIZE 2u

struct ScreenSubObject {
  BYTE m_nByte0;
  // The level state the sub-object belongs to; SUBOBJECT_EVERY_STATE matches them all.
  DWORD m_nParam;
  // The key of its toolbar entry.
  DWORD m_nKey;
  DWORD m_nFlags;
  // 0 to 1; never stored in the definition.
  float m_fFade;
  DWORD m_anValues[SUBOBJECT_VALUE_COUNT];
  // 1-based tooltip index, 0 none.
  WORD m_nLink;
  // Factors of the pointer parallax (GameData m_vParallax).
  float m_fParallaxX;
  float m_fParallaxY;
  BYTE m_nByte1;
  BYTE m_nByte2;
};

class CScreen : public CGameObject {
 public:
  // Type eTypeScreen; the reference size comes from the game data's background texture size.
  CScreen(SharedInfos* pSharedInfos, WORD wIndex);
  // Frees the tables; the meshes are the engine's and go back with Release.
  ~CScreen() override;

  // The display and pick meshes; 0x80000001 when the renderer refuses either.
  HRESULT Create() override;
  // Both meshes back to the renderer, and every table freed.
  HRESULT Release() override;
  // u32 count, then per sub-object u32 flags and f32 fade.
  HRESULT SaveState(CStream* pStream) override;
  // u32 count, then the flags snapshot.
  HRESULT SaveProgress(CStream* pStream) override;
  // Refuses a count other than the sub-object count before reading anything else.
  HRESULT LoadState(CStream* pStream) override;
  // Reads exactly the stored count, whatever the display mesh holds now: a level's models load
  // only when it is entered, after the profile was read.
  HRESULT LoadProgress(CStream* pStream) override;
  HRESULT ReadDefinition(CStream* pStream) override;

  virtual void OnStartLevel();
  // Reason 14 when the world jumps to a level.
  virtual HRESULT OnEnterLevel(int iReason);
  virtual void OnLeaveLevel();
  // Copies the flags of every sub-object that has a display group.
  virtual void TakeFlagsSnapshot();
  // For every sub-object other than iSkip whose flags moved away from the snapshot: a running
  // fade ends at once, and one found in this state returns to the search with a fade. True
  // when any returned.
  virtual bool ApplyFlagsSnapshot(DWORD nState, int iSkip);
  virtual bool IsStartViewReversed();
  virtual bool IsAlignedRight();
  virtual bool IsAlignedBottom();

  // 0 when the virtual-screen point hits the pick shape of sub-object iIndex, else 0x80000001;
  // on a hit, pU and pV (when both are given) receive the texture coordinates there.
  HRESULT HitTestSubObject(int iIndex, float x, float y, float* pU, float* pV);

  float m_fRefWidth;
  float m_fRefHeight;
  // Running time of the derived classes, and a second word kept with it.
  float m_fTime;
  DWORD m_nTimeAux;
  C3DObject* m_p3DObject;
  C3DObject* m_p3DObjectCollision;
  ScreenSubObject* m_pSubObjects;
  WORD* m_pSubObjectLinks;
  DWORD m_nSubObjects;
  DWORD* m_pFlagsSnapshot;
  // The snapshot's own length: it may come from a profile before the model it belongs to.
  DWORD m_nFlagsSnapshot;
  // The third field of the definition; the level base keeps its param count here.
  DWORD m_nDefinitionValue;

 protected:
  // The model "<raw folder>_<family>_<index>.<kind>.3dx" from the packer into the mesh: kind
  // "obj" is a display model, "col" a pick model. 0x80000001 when the name does not fit.
  HRESULT LoadModel(C3DObject* pObject, const WCHAR* szFamily, const WCHAR* szKind);
  // Frees the sub-object table, the links and the snapshot.
  void FreeTables();
  // The entries TakeFlagsSnapshot and ApplyFlagsSnapshot walk: no further than the display
  // groups, the sub-objects and (when given) the snapshot.
  DWORD SnapshotReach(bool bWithSnapshot) const;

 private:
  // The matrix and parallax offset of sub-object iIndex in the hit test.
  void HitTestFrame(const ScreenSubObject& sub, Matrix* pMatrix, Vec3* pOffset);
};
