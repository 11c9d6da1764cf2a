// A menu page: a column of items (texts, buttons, mode buttons, text entries and sliders) laid
// out between two nine-part frames, with up to four icons per item, a row of four navigation
// buttons, a click sound and one text-entry buffer. A derived class says which items a page
// has, what they read and what their clicks do; the navigation row also serves screens that
// have no item column.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "ScreenElement.h"
#include "render/3DTexture.h"
#include "scene/3DContainer.h"

class C3DObject;
class CManagedWorld;
class CNinePartFrame;
class CStream;

// Item kinds.
#define MENU_ITEM_TEXT 0
#define MENU_ITEM_BUTTON 1
#define MENU_ITEM_MODE 2
// A word-wrapped text, or the text-entry field.
#define MENU_ITEM_WRAPPED 3
#define MENU_ITEM_SLIDER 4

// Item states.
#define MENU_STATE_NORMAL 0
#define MENU_STATE_GREYED 1
#define MENU_STATE_DISABLED 2

// Icon bits of MenuItem m_nIcons: icon 1 left of the frame, icon 2 right of it, icons 3 and 4
// small in its upper corners. The same bit << 4 makes the icon a button of its own (its node id
// is the item's node id | the bit); << 8 greys it.
#define MENU_ICON_1 0x10000
#define MENU_ICON_2 0x20000
#define MENU_ICON_3 0x40000
#define MENU_ICON_4 0x80000
#define MENU_ICON_BUTTON_SHIFT 4
#define MENU_ICON_GREY_SHIFT 8

// The navigation buttons' node ids.
#define NAV_PREV 996
#define NAV_NEXT 997
#define NAV_NEXT_CLOSE 998
#define NAV_CLOSE 999
#define NAV_BUTTON_COUNT 4
// GetClickedNavButton when no navigation button was clicked.
#define NAV_NONE 4

// The menu's pictures: shared, filtered and blended.
#define DIALOG_TEXTURE_FLAGS TEXTURE_SHAREABLE
#define DIALOG_TEXTURE_FLAGS2 (TEXTURE2_MIN_LINEAR | TEXTURE2_MAG_LINEAR | TEXTURE2_ALPHA_BLEND)

// The click sound index that means none.
#define DIALOG_NO_SOUND 0xFFFF

#define DIALOG_ENTRY_SIZE MAX_PATH

// Colours of greyed and disabled items, greyed icons and segments, and shadows.
#define DIALOG_COLOR_WHITE 0xFFFFFFFFu
#define DIALOG_COLOR_GREY 0xFF7F7F7Fu
#define DIALOG_COLOR_DISABLED 0xAF7F7F7Fu
#define DIALOG_COLOR_SHADOW 0x40000000u

// One row of a page, as the derived class's BuildItems gives it.
struct MenuItem {
  // Index into the string ids, and the node id unless m_nButtonId says otherwise.
  int m_nItemId;
  // The node id; -1: the item id.
  int m_nButtonId;
  int m_nKind;
  int m_nState;
  // 0 none, 1 below, 2 below-left, 3 below-right.
  int m_nShadow;
  // 0 or 1 one item per row, 2 pairs, 3 triples.
  int m_nColumns;
  int m_nIcons;
  float m_fOffsetY;
};

struct NavButton {
  Vec3 m_vPosition;
  C3DContainerObject* m_pNode;
};

class CDialog : public CScreenElement {
 public:
  explicit CDialog(SharedInfos* pSharedInfos);
  // Frees the string ids; the engine's objects go back with Unload.
  ~CDialog() override;

  // The slider quad and its texture; the derived class reads the slider size first.
  // 0x80000001 when the renderer gives no mesh or the texture does not load.
  HRESULT Load() override;
  // Frames, meshes (their textures handed back first), node trees and string ids.
  HRESULT Unload() override;
  // Clears the result of the last click and updates the item nodes' world matrices.
  void Update() override;
  void Render() override;

  // Builds the page: items, icons, sliders, entry field and navigation buttons, centred on
  // GetTextScale x the virtual height. Nothing but the id is set without both frames.
  virtual HRESULT Show(int nDialogId);
  // Plays the click sound, when there is audio, a click sound and a sound volume.
  virtual void PlayClickSound();
  // Loads the click sound; a sound that does not load is forgotten.
  virtual void CheckClickSound();
  // f32 border size, u16 click sound; 0x80000001 at a short read, with nothing changed.
  virtual HRESULT Read(CStream* pStream);
  virtual void OnClose() = 0;
  virtual void OnValidate() = 0;
  virtual void OnNext() = 0;
  virtual void OnPrev() = 0;
  // The items of the current page; the buffer stays the derived class's.
  virtual MenuItem* BuildItems(int* pnCount) = 0;
  // Hides every navigation button and attaches those of the current page to the root.
  virtual void SetNavButtonsForDialog(C3DContainer* pRoot) = 0;
  // The item's text; 0 marks the text-entry field, whose measuring form is its widest text.
  virtual HRESULT GetItemText(const MenuItem* pItem, WCHAR* szOut, int nMax, bool bMeasuring) = 0;
  // The width a wrapped item is wrapped to: here the virtual width less the popup text border.
  virtual WORD GetItemWrapWidth(const MenuItem* pItem);
  // The lines a wrapped item is at least high: 1 here.
  virtual WORD GetItemLineCount(const MenuItem* pItem);
  // The icon mesh of that many quad groups (the derived class fills them) and the navigation
  // row, hidden. 0x80000001 when the renderer gives no mesh or node.
  virtual HRESULT CreateItems(int nMaxShapes);
  virtual void SetTextCallback(PFN_CONTAINERTEXTDRAW pfCallback);
  // Where the column is centred, as a fraction of the virtual height.
  virtual float GetTextScale() = 0;
  // The shadow's offset for that shadow kind.
  virtual Vec3* GetIconOffset(Vec3* pOut, int nShadow) = 0;
  // The slider's value 0..1; -1 when it has none.
  virtual float GetSliderValue(const MenuItem* pItem) = 0;
  // Gives the node its texture and quad group for that icon of that item.
  virtual void SetIconFrame(int nIconBit, const MenuItem* pItem, C3DContainerObject* pNode) = 0;
  virtual void SetNavIconFrame(int nNavId, C3DContainerObject* pNode) = 0;
  virtual float GetScale();
  // nCount copies of the charset's widest character (game font size), fewer when max width is
  // not 0 and they would pass it; never more than the out buffer holds (nOutSize units with
  // the terminator).
  virtual void FillWidestChar(WCHAR* szOut, int nOutSize, int nCount, const WCHAR* szCharset, int nMaxWidth);

  void HideNavButtons();
  // Shows the previous button, the close button, and next: next-with-close when close shows too.
  void ShowNavButtons(bool bPrev, bool bNext, bool bClose);
  void UpdateNavButtons();
  void RenderNavButtons();
  // 996 for Backspace, 997 for Space or Enter pressed this frame, else the navigation button of
  // a completed click, else NAV_NONE.
  int GetClickedNavButton();
  // The slider under the pointer: its segments lit up to the pointer; the value 0..1.
  float AdjustSlider(C3DContainer* pSlider);
  // The value clamped to 0..1 and shown by the segments; the clamped value.
  float SetSlider(C3DContainer* pSlider, float fValue);
  // The character typed this frame into the entry: 0 for Return or line feed (the caller
  // commits), 0x80000001 after any change and for everything refused.
  HRESULT OnEntryChar(int nMaxLength, const WCHAR* szCharset);

  // The node of a completed click under the root: the left button released this frame with
  // the same node under the press position and under the pointer; null otherwise.
  C3DContainer* PickCompletedClick(C3DContainer* pRoot);

  float m_fScale;
  CNinePartFrame* m_pButtonFrame;
  CNinePartFrame* m_pTextFrame;
  float m_fWidthBorderRatio;
  float m_fHeightFontRatio;
  float m_fSliderHalfWidth;
  float m_fSliderHalfHeight;
  float m_fNormalHalf;
  float m_fSmallHalf;
  float m_fSmallBorderX;
  float m_fSmallBorderY;
  float m_fSpacing;
  int m_nDialogId;
  // One per item id, new[]; read by the derived class.
  int* m_pnStringIds;
  int m_nResult;
  C3DObject* m_pItemQuads;
  C3DObject* m_pSliderQuad;
  C3DContainer* m_pItems;
  C3DContainerText* m_pEntryNode;
  WCHAR m_szEntry[DIALOG_ENTRY_SIZE];
  // Close, next-with-close, next, previous.
  NavButton m_aNavButtons[NAV_BUTTON_COUNT];
  C3DContainer* m_pNavButtons;
  PFN_CONTAINERTEXTDRAW m_pfTextCallback;
  WORD m_nClickSound;

 protected:
  // The world with the font, the managers and the resource road; null for a plain world.
  CManagedWorld* ManagedWorld() const;
  // The record of a navigation button id, or null.
  NavButton* NavButtonOf(int nNavId);
  // The text an entry node shows: the entry (one mask character a unit when the page hides
  // it), wrapped when the node carries a wrap width, and the caret.
  void ShowEntryText();
  // Whether the page's entry is shown masked, as a password is; false here.
  virtual bool IsEntryMasked() const;
  // The text in place for a character-set font.
  void TranslateForFont(WCHAR* szText) const;
  bool UsesCharsetFont() const;
  // The strings table's word wrapping of a text to that width, with the menu font size.
  void WrapText(const WCHAR* szSource, WCHAR* szTarget, DWORD nCapacity, WORD wWidth) const;

 private:
  struct Measures;
  void MeasureItems(const MenuItem* pItems, int nCount, Measures* pOut);
  void SizeFrames(const Measures& m);
  C3DContainer* FreshColumn();
  // Lays one item out in the column; the running y and column index move on.
  void PlaceItem(C3DContainer* pColumn, const MenuItem& item, const MenuItem* pNext, const Measures& m,
                 float* pfRunningY, float* pfPreviousHeight, int* pnColumnIndex, bool bFirst);
  void AddShadow(C3DContainer* pColumn, const MenuItem& item, CNinePartFrame* pFrame, const Vec3& at, float hw,
                 float hh);
  void AddText(C3DContainerObject* pNode, const MenuItem& item, const Measures& m);
  void AddSlider(C3DContainerObject* pNode, const MenuItem& item, C3DContainerText* pLabel, const Measures& m);
  void AddIcons(C3DContainerObject* pNode, const MenuItem& item, float hw, float hh);
  Vec3 IconPosition(int nIconBit, float hw, float hh) const;
  // Segments 1 to 10 lit up to step c.
  void LightSegments(C3DContainer* pSlider, int nStep);
};
