// The story and help texts: shown page by page, each page typed letter by letter, optionally
// spoken by a character whose name plate slides in at the side of the screen and whose words
// sit in a speech bubble.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "MathTypes.h"
#include "ScreenElement.h"
#include "scene/3DContainer.h"

class CBackground;
class CBubbleText;
class CLabels;
class CStringsManager;
class C3DContainerText;

// Each text buffer holds this many units, the terminator included.
#define POPUP_TEXT_SIZE 4096

// The navigation commands OnFrame takes and answers (the dialog's navigation button ids).
#define POPUP_COMMAND_PREVIOUS 996
#define POPUP_COMMAND_NEXT 997
#define POPUP_COMMAND_NEXT_CLOSE 998
#define POPUP_COMMAND_CLOSE 999
// What OnFrame answers when a page changed or was completed; also the command of a frame in
// which nothing was pressed.
#define POPUP_PAGE_CHANGED 4

// The popup states.
enum PopupState {
  ePopupOpening = 0,  // the speaker's plate slides in
  ePopupTyping = 1,
  ePopupComplete = 2,
  ePopupClosing = 3,  // the previous speaker's plate slides out
};

// What a popup needs of the dialog shown with it: the width of the dialog page's text, for a
// speaker whose plate stands on the dialog, and the click of its buttons.
class IPopupDialog {
 public:
  virtual ~IPopupDialog();
  virtual float GetPageTextWidth() = 0;
  virtual void PlayClickSound() = 0;
};

// What a popup draws with and prints through, all the game's; any may be missing.
struct PopupTextParts {
  CBackground* pBackground = nullptr;
  CBubbleText* pBubble = nullptr;
  CLabels* pLabels = nullptr;
  IPopupDialog* pDialog = nullptr;
  PFN_CONTAINERTEXTDRAW pfTextDraw = nullptr;
  void* pTextDrawData = nullptr;
};

class CPopupText : public CScreenElement {
 public:
  explicit CPopupText(SharedInfos* pSharedInfos);
  // Frees the buffers; the text node is the renderer's and goes back with Unload.
  ~CPopupText() override;

  // The parts are given before Load: the text node takes the draw callback there.
  void SetParts(const PopupTextParts& parts);

  // 0 here: a popup is loaded with its font size.
  HRESULT Load() override;
  HRESULT Unload() override;
  // The font size of its texts; the three buffers and the text node. 0x80000002 without memory,
  // 0x80000001 without a node.
  virtual HRESULT Load(float fFontWidth, float fFontHeight);

  // The whole text (cut to the buffer), from string iStringIndex of the table or -1; the first
  // page is laid out by NextPage.
  void SetText(int iStringIndex, const WCHAR* szText);
  // As SetText with the arguments put in place of the text's own markers, in order: "%d" and
  // its like in a plain font's texts, the argument marker in a character-set font's. A marker
  // without an argument stays as it is; the text is never used as a format.
  void SetTextFormat(int iStringIndex, const WCHAR* szFormat, std::initializer_list<int> arguments);
  // The text again by its string index, after a change of language: from the given strings or
  // the world's. False, with a text saying so, when it was not set from the table.
  bool ReloadText(const CStringsManager* pStrings);
  // Lays out the next page; true, changing nothing, when there is none.
  bool NextPage(bool bSlide);
  // Goes back one page; false when there was none before (the first page is laid out again).
  bool PreviousPage();
  void Clear();
  // One frame with the navigation command of the frame; the text stands at height fY when no
  // speaker places it.
  int OnFrame(int iCommand, float fY);
  // What lies under the popup, then the name plates.
  void RenderBackdrop(bool bScreenshot, bool bFade, bool bLevelBackground);
  using CScreenElement::Render;
  void Render() override;

  // True while a page before the current one exists.
  bool HasPreviousPage() const;

  WCHAR* m_pPageStart;
  WCHAR* m_pNextPage;
  int m_nSpeaker;
  int m_nPreviousSpeaker;
  WCHAR* m_szSource;
  WCHAR* m_szPage;
  WCHAR* m_szShown;
  int m_nPageLength;
  int m_nTyped;
  int m_nStringIndex;
  float m_fFontWidth, m_fFontHeight;
  C3DContainerText* m_pTextNode;
  int m_nPopupState;
  float m_fPopupPhase;
  Vec3 m_vTextOffset;

 private:
  // The symbol the strings table keeps for a character.
  WCHAR Symbol(char c) const;
  bool IsCharsetFont() const;
  CStringsManager* Strings() const;
  // Reads the tags at the start of a page; returns where its text starts.
  const WCHAR* ReadTags(const WCHAR* pText, const WCHAR* pEnd);
  void ApplyTag(WCHAR wTag, const WCHAR* szValue);
  // The label side of a speaker, 0 for none.
  DWORD SpeakerSide(int iSpeaker) const;
  Vec3 SpeakerAnchor(float fY) const;
  float WrapWidth() const;
  void WrapPage(const WCHAR* szText, float fWidth);
  void PlaceSpeaker(int iPrevious, bool bSlide);
  void CompletePage();
  void AdvanceState();
  void PlayClick();
  // The substitutions of SetTextFormat, into a buffer of POPUP_TEXT_SIZE units.
  void FormatPlain(WCHAR* szOut, const WCHAR* szFormat, std::initializer_list<int> arguments) const;
  void FormatMarkers(WCHAR* szOut, const WCHAR* szFormat, std::initializer_list<int> arguments) const;

  PopupTextParts m_parts;
  // The height OnFrame was last given, for the frame a new page runs at once.
  float m_fLastY;
};
