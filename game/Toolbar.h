// The head-up bar of a hidden-object stage: along the bottom of the screen the list of the
// objects still to find (by name, or by picture with a count) over a coloured quad in a
// nine-part frame; at the left edge the menubar with its objective, zoom and pause buttons.
#pragma once

#include <windows.h>

#include "List.h"
#include "MathTypes.h"
#include "ScreenElement.h"

class C3DObject;
class C3DContainer;
class CInertiaPosition;
class CNinePartFrame;
class CStream;

// Height modes: items shown by name, or by picture with a count.
#define TOOLBAR_MODE_TEXTS 0
#define TOOLBAR_MODE_IMAGES 1
#define TOOLBAR_MODE_COUNT 2
// No mode yet, so that the first SetHeightMode lays the bar out.
#define TOOLBAR_MODE_NONE 2

// Menubar nodes; the menubar itself is -1.
enum MenubarButton {
  eMenubarObjective = 0,
  eMenubarObjectiveInactive = 1,
  eMenubarZoom = 2,
  eMenubarZoomInactive = 3,
  eMenubarPause = 4,
  eMenubarButtonCount = 5,
};

enum ToolbarItemState {
  eItemAppearing = 0,
  eItemShown = 1,
  eItemFound = 2,
  eItemFadingOut = 3,
  eItemFlash = 4,
};

// One kind of object to find.
struct ToolbarItem {
  DWORD m_nCount;
  BYTE m_bVisible;  // laid out in the bar
  int m_nKey;       // string index of the name, and the item's key
  // The level whose display object draws the picture, and its group.
  WORD m_wLevel;
  WORD m_wPicture;
  float m_fTextWidth, m_fTextHeight;
  float m_fPictureWidth, m_fPictureHeight;
  int m_nState;
  float m_fPhase;
  float m_fOffset;  // positive to the left
  float m_fSlide;   // distance slid into place while shown
};

struct ToolbarHeight {
  float fSize;
  DWORD nBarColor;
  DWORD nTextColor;
};

class CToolbar : public CScreenElement {
 public:
  explicit CToolbar(SharedInfos* pSharedInfos);
  // Deletes the inertia object; the items go with Unload or Clear.
  ~CToolbar() override;

  HRESULT Load() override;
  HRESULT Unload() override;
  // Lays out, animates and scrolls the list.
  void Update() override;
  // The world draws the pieces itself.
  void Render() override;

  void RenderBar();
  void RenderItems();
  void RenderFrame();
  void RenderMenubar();
  // Group k of the buttons at a position, as the help pages show them.
  void RenderButtonIcon(int k, const Vec3* pPosition);
  // One text of the strings table inside the bar.
  void RenderMessage(int nString);

  void Clear();
  void AddItem(int nKey, WORD wLevel, WORD wPicture, const Vec2* pSize, bool bAppear);
  // True when the list is finished.
  bool RemoveItem(int nKey, WORD wLevel, WORD wPicture, bool bFade);
  // The visible flag of the first item of that key, 0 when there is none.
  BYTE FindItem(int nKey, WORD wLevel, WORD wPicture);
  void StartItemFade(int nKey, WORD wLevel, WORD wPicture);
  int GetTotalCount();
  // After a change of language.
  void MeasureAll();
  void ResetScroll();
  // 0x80000001 when the mode is already current or is no mode.
  HRESULT SetHeightMode(int nMode);
  // The size of the current mode, 0 before any.
  float GetBarHeight() const;

  // 0 over the menubar column or the bar, 0x80000001 over the scene.
  HRESULT IsOnBar(float x, float y);
  HRESULT OnPointerDown(float x, float y);
  HRESULT OnPointerMove(float x, float y, const Vec3* pDelta);
  HRESULT OnPointerUp(float x, float y);
  // A click completed on one menubar node acts on it.
  HRESULT OnMenubarClick();
  void UpdateMenubarButtons();

  // The list and its settings for the profile.
  HRESULT Write(CStream* pStream);
  HRESULT Read(CStream* pStream);

  BYTE m_bChanged;
  DWORD m_nTextFadeColor;
  float m_fFadeInSpeed;
  float m_fRenderSpeed;
  float m_fHighlightSpeed;
  float m_fFadeOutSpeed;
  float m_fSpeedFactor;
  C3DObject* m_pBarObject;
  CNinePartFrame* m_pFrame;
  ToolbarHeight m_heights[TOOLBAR_MODE_COUNT];
  int m_nHeightMode;
  float m_fBorderHeight;
  C3DObject* m_pMenubarObject;
  float m_fMenubarWidth;
  C3DObject* m_pButtonsObject;
  CList m_listItems;
  int m_nItemCount;
  float m_fStartX;
  float m_fSeparatorX;
  float m_fAvailableWidth;
  BYTE m_bShown;
  DWORD m_nMaxVisible;
  BYTE m_bCentred;
  // Items appearing, shown or flashing at the last Update: 0 means nothing is left to find.
  int m_nLiveItems;
  BYTE m_bDragging;
  float m_fScroll;
  CInertiaPosition* m_pInertia;
  float m_fScrollTimer;
  int m_nScrollState;
  float m_fRelease;
  C3DContainer* m_pRoot;

 private:
  HRESULT LoadSettings();
  HRESULT CreateMenubar();
  HRESULT CreateBar();
  HRESULT CreateFrame();
  HRESULT CreateButtons();
  HRESULT CreateNodes();
  // The item's text: "%d x " for a count above 1, the name after it unless bCountOnly.
  void ItemText(const ToolbarItem& item, bool bCountOnly, WCHAR* pszOut, size_t nCapacity);
  void MeasureItem(ToolbarItem* pItem, bool bSlide);
  float LayoutWidth(const ToolbarItem& item) const;
  ToolbarItem* FirstItem(int nKey);
  void FreeItems();
  // One frame of an item's state; false when the item is gone.
  bool StepItem(ToolbarItem* pItem, float fWidth, float* pShift);
  void CentreItems(float fUsedWidth);
  void UpdateScroll();
  // The current mode's text colour, and an item's in its state.
  DWORD TextColor() const;
  DWORD ItemColor(const ToolbarItem& item) const;
  void RenderItemPicture(const ToolbarItem& item, float x, float y, float fScale);
  bool OnBarArea(float x, float y);
};
