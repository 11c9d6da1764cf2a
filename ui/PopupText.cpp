/*
 * Shows a message page by page, typed out in a bubble when a speaker on the left or right says it.
 * SetText copies the message into m_szSource; NextPage cuts out one page, reads its leading tags,
 * wraps it into m_szPage and picks the starting state. OnFrame then places the text, lets
 * AdvanceState copy characters into m_szShown, which the text node displays, and carries out the
 * player's command. RenderBackdrop and Render choose what to draw from the same state and phase.
 * Load has to come before SetText, which does nothing without the buffers.
 */
#include "PopupText.h"

#include <new>

#include "Background.h"
#include "BubbleText.h"
#include "GameData.h"
#include "Labels.h"
#include "ManagedWorld.h"
#include "ResultCodes.h"
#include "Screenshot.h"
#include "SharedInfos.h"
#include "Strings.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const DWORD kWhite = 0xFFFFFFFFu;
const DWORD kBlack = 0xFF000000u;
// A tag value holds 1 to this many characters; longer ones are ignored.
const size_t kTagValueLength = MAX_PATH - 1;
// Typing speed in characters per tick; opening and closing take 1 / kSlideSpeed ticks.
const float kTypingSpeed = 2.0f;
const float kSlideSpeed = 0.1f;
// The widest field a text's own conversion may ask for.
const int kMaxFieldWidth = 64;

// Null when there is no world or it is of another class; the callers check for that and fall back
// to defaults.
CManagedWorld* ManagedWorld(SharedInfos* si) { return dynamic_cast<CManagedWorld*>(si->m_pWorld); }

// Appends units to a buffer of POPUP_TEXT_SIZE units, keeping room for the terminator.
class BoundedText {
 public:
  explicit BoundedText(WCHAR* szOut) : m_szOut(szOut) { m_szOut[0] = 0; }
  void Put(WCHAR c) {
    // One unit is kept for the terminator, so the text holds at most POPUP_TEXT_SIZE - 1 units and
    // anything beyond is dropped. The buffer is terminated after each unit, so it can be read at
    // any moment.
    if (m_nLength + 1 >= POPUP_TEXT_SIZE) return;
    m_szOut[m_nLength++] = c;
    m_szOut[m_nLength] = 0;
  }
  void Put(const WCHAR* sz) {
    while (*sz) Put(*sz++);
  }

 private:
  WCHAR* m_szOut;
  size_t m_nLength = 0;
};

// A decimal number of at most nine digits with an optional sign; false for anything else.
bool ParseNumber(const WCHAR* sz, int* pnValue) {
  bool negative = false;
  if (*sz == u'-' || *sz == u'+') negative = *sz++ == u'-';
  int value = 0, digits = 0;
  // The tenth digit is refused, which keeps the value within an int: 999999999 is the largest
  // accepted.
  for (; *sz; ++sz, ++digits) {
    if (*sz < u'0' || *sz > u'9' || digits == 9) return false;
    value = value * 10 + (*sz - u'0');
  }
  // An empty text or a lone sign is no number; the caller's variable is left untouched on every
  // failure.
  if (!digits) return false;
  *pnValue = negative ? -value : value;
  return true;
}

// A conversion of the program's own ("%d", "%i", "%u" with flags and a width) at sz, just
// after its '%': its length, and the number written as it asks; 0 when sz holds none.
size_t FormatConversion(const WCHAR* sz, int iValue, WCHAR (&szNumber)[kMaxFieldWidth + 16]) {
  // For "%05d" and -42, sz is at "05d": zero is set, the width is 5, the sign and digits take 3,
  // so 2 zeros are added. The number reads "-0042" and the answer is 3.
  const WCHAR* p = sz;
  bool left = false, zero = false, plus = false, space = false;
  // Flags may come in any order and repeat. A leading 0 is taken here as a flag, so the width
  // below starts with 1 to 9.
  for (;; ++p) {
    if (*p == u'-')
      left = true;
    else if (*p == u'0')
      zero = true;
    else if (*p == u'+')
      plus = true;
    else if (*p == u' ')
      space = true;
    else
      break;
  }
  int width = 0;
  while (*p >= u'0' && *p <= u'9') {
    // Further digits are passed over once the width exceeds the limit, so a very long one cannot
    // overflow the int.
    if (width <= kMaxFieldWidth) width = width * 10 + (*p - u'0');
    ++p;
  }
  if (*p == u'l') ++p;
  if (*p != u'd' && *p != u'i' && *p != u'u') return 0;
  WCHAR digits[16];
  if (*p == u'u')
    FormatW(digits, 16, u"%u", (unsigned)iValue);
  else
    FormatW(digits, 16, u"%d", iValue);
  WCHAR sign[2] = {0, 0};
  const WCHAR* body = digits;
  // The sign is split off so that zero padding goes between it and the digits, while spaces go
  // before it.
  if (digits[0] == u'-') {
    sign[0] = u'-';
    ++body;
  } else if (plus || space) {
    sign[0] = plus ? u'+' : u' ';
  }
  // With the width held to 64, the number and its terminator fit the buffer of 64 + 16 units.
  if (width > kMaxFieldWidth) width = kMaxFieldWidth;
  const int used = (int)(StrLenW(sign) + StrLenW(body));
  const int pad = width > used ? width - used : 0;
  size_t n = 0;
  auto put = [&](WCHAR c) { szNumber[n++] = c; };
  // Left alignment wins over the zero flag, as in printf: "%-05d" is padded with spaces on the
  // right.
  if (!left && !zero)
    for (int i = 0; i < pad; ++i) put(u' ');
  if (sign[0]) put(sign[0]);
  if (!left && zero)
    for (int i = 0; i < pad; ++i) put(u'0');
  for (const WCHAR* b = body; *b; ++b) put(*b);
  if (left)
    for (int i = 0; i < pad; ++i) put(u' ');
  szNumber[n] = 0;
  return (size_t)(p + 1 - sz);
}

}  // namespace

IPopupDialog::~IPopupDialog() {}

CPopupText::CPopupText(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_pPageStart(nullptr),
      m_pNextPage(nullptr),
      m_nSpeaker(-1),
      m_nPreviousSpeaker(-1),
      m_szSource(nullptr),
      m_szPage(nullptr),
      m_szShown(nullptr),
      m_nPageLength(0),
      m_nTyped(0),
      m_nStringIndex(-1),
      m_fFontWidth(0.0f),
      m_fFontHeight(0.0f),
      m_pTextNode(nullptr),
      m_nPopupState(ePopupComplete),
      m_fPopupPhase(0.0f),
      m_vTextOffset{0.0f, 0.0f, 0.0f},
      m_fLastY(0.0f) {}

CPopupText::~CPopupText() {
  // Only the buffers are freed here; the text node goes back to the engine in Unload.
  delete[] m_szSource;
  delete[] m_szPage;
  delete[] m_szShown;
}

// Load hands the draw callback and its data to the text node, so the parts must be set before it.
// The objects are held by pointer and have to stay alive while the popup uses them.
void CPopupText::SetParts(const PopupTextParts& parts) { m_parts = parts; }

HRESULT CPopupText::Load() { return K_OK; }

HRESULT CPopupText::Load(float fFontWidth, float fFontHeight) {
  m_fFontWidth = fFontWidth;
  m_fFontHeight = fFontHeight;
  // A repeated Load keeps the buffers and the node it already has and only sets the node up again
  // with the new font size.
  if (!m_szSource) m_szSource = new (std::nothrow) WCHAR[POPUP_TEXT_SIZE]();
  if (!m_szPage) m_szPage = new (std::nothrow) WCHAR[POPUP_TEXT_SIZE]();
  if (!m_szShown) m_szShown = new (std::nothrow) WCHAR[POPUP_TEXT_SIZE]();
  if (!m_szSource || !m_szPage || !m_szShown) return K_OUT_OF_MEMORY;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!m_pTextNode && engine) m_pTextNode = engine->CreateContainerText(0xFFFFFFFFu, false);
  if (!m_pTextNode) return K_FAIL;
  m_pTextNode->SetDrawCallback(m_parts.pfTextDraw);
  m_pTextNode->SetUserData(m_parts.pTextDrawData);
  m_pTextNode->SetScale(fFontWidth, fFontHeight);
  m_pTextNode->SetFlags(m_pSharedInfos->m_pGameData ? m_pSharedInfos->m_pGameData->m_wPopupTextFlags : 0);
  // AdvanceState changes this buffer in place while a page is typed, without calling the node
  // again.
  m_pTextNode->SetTextRef(m_szShown);
  return K_OK;
}

HRESULT CPopupText::Unload() {
  // The node refers to m_szShown, so it is released before the buffers go.
  if (m_pTextNode) {
    if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) engine->ReleaseContainer(m_pTextNode);
    m_pTextNode = nullptr;
  }
  // Clear writes into the buffers, so it must run before they are freed.
  Clear();
  delete[] m_szSource;
  delete[] m_szPage;
  delete[] m_szShown;
  // The null pointers allow a second Unload and the destructor to run without freeing twice, and
  // make SetText do nothing until the next Load.
  m_szSource = m_szPage = m_szShown = nullptr;
  return K_OK;
}

CStringsManager* CPopupText::Strings() const {
  CManagedWorld* world = ManagedWorld(m_pSharedInfos);
  return world ? world->m_pStringsManager : nullptr;
}

bool CPopupText::IsCharsetFont() const {
  CManagedWorld* world = ManagedWorld(m_pSharedInfos);
  return world && world->m_iFontType == FONT_KIND_CHARSET;
}

WCHAR CPopupText::Symbol(char c) const {
  const CStringsManager* strings = Strings();
  // The cast to BYTE keeps a char with a negative value from indexing before the table.
  const WCHAR symbol = strings ? strings->m_awSymbols[(BYTE)c] : 0;
  // Symbols not read yet: the texts hold plain characters.
  return symbol ? symbol : (WCHAR)(BYTE)c;
}

// Only prepares the message: the page on screen stays until NextPage is called. The index is kept
// for ReloadText, with -1 for a text that is not in the string table.
void CPopupText::SetText(int iStringIndex, const WCHAR* szText) {
  if (!m_szSource) return;
  StrCopyW(m_szSource, POPUP_TEXT_SIZE, szText ? szText : u"");
  m_nStringIndex = iStringIndex;
  // The bar stands for a line break and is replaced before any page is wrapped.
  ReplaceChar(m_szSource, Symbol('|'), u'\n');
  m_pNextPage = m_szSource;
  // Null means that no page has been shown yet, so HasPreviousPage answers false.
  m_pPageStart = nullptr;
}

void CPopupText::SetTextFormat(int iStringIndex, const WCHAR* szFormat, std::initializer_list<int> arguments) {
  if (!m_szSource) return;
  WCHAR* text = new (std::nothrow) WCHAR[POPUP_TEXT_SIZE];
  if (!text) return;
  // The two kinds of font mark the place of a number differently: a marker character for a charset
  // font, a printf-like conversion otherwise.
  if (IsCharsetFont())
    FormatMarkers(text, szFormat ? szFormat : u"", arguments);
  else
    FormatPlain(text, szFormat ? szFormat : u"", arguments);
  SetText(iStringIndex, text);
  // SetText has copied the result, so the work buffer can go.
  delete[] text;
}

void CPopupText::FormatPlain(WCHAR* szOut, const WCHAR* szFormat, std::initializer_list<int> arguments) const {
  // The format is walked by hand and not given to printf, so a text with more conversions than
  // arguments cannot read a missing one. "%d of %d%%" with 3 and 10 gives "3 of 10%"; arguments
  // left over are ignored.
  BoundedText out(szOut);
  const int* next = arguments.begin();
  for (const WCHAR* p = szFormat; *p;) {
    if (*p != u'%') {
      out.Put(*p++);
      continue;
    }
    if (p[1] == u'%') {
      out.Put(u'%');
      p += 2;
      continue;
    }
    WCHAR number[kMaxFieldWidth + 16];
    const size_t length = next != arguments.end() ? FormatConversion(p + 1, *next, number) : 0;
    if (!length) {
      // Any other '%', or one the caller gave no argument for, is text.
      out.Put(*p++);
      continue;
    }
    out.Put(number);
    ++next;
    // Skips the '%' and the conversion after it: 1 + 3 units for "%05d".
    p += 1 + length;
  }
}

void CPopupText::FormatMarkers(WCHAR* szOut, const WCHAR* szFormat, std::initializer_list<int> arguments) const {
  BoundedText out(szOut);
  const WCHAR marker = Symbol('$');
  const CStringsManager* strings = Strings();
  const int* next = arguments.begin();
  for (const WCHAR* p = szFormat; *p;) {
    // A marker is two units: the marker character and the one after it.
    if (*p != marker || !p[1] || next == arguments.end()) {
      out.Put(*p++);
      continue;
    }
    WCHAR number[16];
    FormatW(number, 16, u"%d", *next++);
    // The digits are plain characters at this point and have to be turned into the units the
    // charset font's texts use.
    if (strings) strings->TranslateText(number);
    out.Put(number);
    p += 2;
  }
}

bool CPopupText::ReloadText(const CStringsManager* pStrings) {
  if (!m_szSource) return false;
  // A text set without an index cannot be fetched again, so a notice takes its place.
  if (m_nStringIndex == -1) {
    SetText(-1, u"CAN'T HOT RELOAD THIS TEXT !!!");
    NextPage(true);
    return false;
  }
  // The caller may pass a freshly read table; otherwise the world's is used. Reloading starts
  // again at the first page.
  const CStringsManager* strings = pStrings ? pStrings : Strings();
  SetText(m_nStringIndex, strings ? strings->GetString(m_nStringIndex) : u"MISSING STRING !!!");
  NextPage(true);
  return true;
}

DWORD CPopupText::SpeakerSide(int iSpeaker) const {
  const CLabels* labels = m_parts.pLabels;
  // Every index is checked here, so an answer other than 0 proves that the speaker's record
  // exists. SpeakerAnchor and WrapWidth rely on that when they read the table directly.
  if (!labels || !labels->m_pLabelRecords || iSpeaker < 0 || (DWORD)iSpeaker >= labels->m_nLabelRecords) return 0;
  return labels->m_pLabelRecords[iSpeaker].m_nSide;
}

Vec3 CPopupText::SpeakerAnchor(float fY) const {
  // Without a speaker's plate the text follows the height the caller gives; with one it stands at
  // the label's own anchor and fY is ignored.
  if (!SpeakerSide(m_nSpeaker)) return Vec3{0.0f, fY, 0.0f};
  return m_parts.pLabels->m_pLabelRecords[m_nSpeaker].m_vAnchor;
}

void CPopupText::ApplyTag(WCHAR wTag, const WCHAR* szValue) {
  if (wTag == Symbol('S')) {
    // A voice the texts name; nothing plays it.
    FormatW(m_pSharedInfos->m_szScratch, 4096, u"%s%s", m_pSharedInfos->m_szDataPath, szValue);
    return;
  }
  int n = 0;
  const CLabels* labels = m_parts.pLabels;
  // Only a label that exists speaks, once the plates' model is loaded: the label table is read
  // by this index.
  if (!labels || !labels->m_p3DObject || !labels->m_p3DObject->m_nGroupCount || !ParseNumber(szValue, &n)) return;
  // Tags count labels from 1, the table from 0: "L=3" selects record 2. A number out of range
  // leaves the page without a speaker, as NextPage set it.
  if (n >= 1 && (DWORD)n <= labels->m_nLabelRecords) m_nSpeaker = n - 1;
}

const WCHAR* CPopupText::ReadTags(const WCHAR* pText, const WCHAR* pEnd) {
  // Tags stand only at the start of a page, each closed by the mark, which also opens the next
  // one: "\L=2\Hello" selects label 2 and leaves "Hello", and "\L=2\S=a\Hi" holds two tags. A
  // leading mark with no tag after it is dropped.
  const WCHAR mark = Symbol('\\');
  if (pText >= pEnd || *pText != mark) return pText;
  const WCHAR* p = pText + 1;
  // More than two units must be left, so the letter, the equals sign and one unit of value or
  // closing mark can be read within the page.
  while (pEnd - p > 2 && p[1] == Symbol('=') && (p[0] == Symbol('L') || p[0] == Symbol('S'))) {
    const WCHAR* value = p + 2;
    const WCHAR* close = value;
    while (close < pEnd && *close != mark) ++close;
    // An open tag is text.
    if (close >= pEnd) break;
    const size_t length = (size_t)(close - value);
    // An empty or overlong value is not applied, but its tag is still taken out of the text.
    if (length >= 1 && length <= kTagValueLength) {
      WCHAR copy[kTagValueLength + 1];
      for (size_t i = 0; i < length; ++i) copy[i] = value[i];
      copy[length] = 0;
      // The value is in the charset font's units; it is turned back into plain characters so that
      // ParseNumber can recognise the digits.
      if (IsCharsetFont() && Strings()) Strings()->UntranslateText(copy);
      ApplyTag(p[0], copy);
    }
    p = close + 1;
  }
  return p;
}

float CPopupText::WrapWidth() const {
  CManagedWorld* world = ManagedWorld(m_pSharedInfos);
  const float border = world ? (float)world->m_wPopupTextBorder : 0.0f;
  // For a plate beside the text, a virtual width of 800, a border of 40 and a plate of 200 leave
  // 560.
  float width = (float)m_pSharedInfos->m_wVirtualWidth - border;
  const DWORD side = SpeakerSide(m_nSpeaker);
  if (side == 2) {
    // The plate stands on the dialog: the text takes the dialog page's width.
    const float dialog = m_parts.pDialog ? m_parts.pDialog->GetPageTextWidth() : 0.0f;
    if (dialog > 0.0f) width = dialog;
  } else if (side) {
    width -= m_parts.pLabels->m_pLabelRecords[m_nSpeaker].m_wWidth;
  }
  // WrapPage casts the width to a WORD, so it is held within 0 to 65535; a negative width would
  // otherwise wrap round to a huge one.
  return width < 0.0f ? 0.0f : width > 65535.0f ? 65535.0f : width;
}

void CPopupText::WrapPage(const WCHAR* szText, float fWidth) {
  CManagedWorld* world = ManagedWorld(m_pSharedInfos);
  CKestrinFont* font = world ? world->m_pFont : nullptr;
  const CStringsManager* strings = Strings();
  if (font) {
    // In a language written without spaces there is no space to break at, so 0 is passed as the
    // break character below and the two no-break lists are what guides the wrapping.
    const bool noSpaces = strings && strings->m_nLanguage >= 0 && strings->m_nLanguage < LANGUAGE_COUNT &&
                          g_aLanguages[strings->m_nLanguage].bNoSpaces;
    font->WordWrap(m_fFontWidth, m_fFontHeight, szText, m_szPage, POPUP_TEXT_SIZE, (WORD)fWidth,
                   noSpaces ? 0 : Symbol(' '), strings ? strings->m_szNoBreakAfter : u"",
                   strings ? strings->m_szNoBreakBefore : u"");
  } else {
    StrCopyW(m_szPage, POPUP_TEXT_SIZE, szText);
  }
  m_szPage[POPUP_TEXT_SIZE - 1] = 0;
  // Typing starts from an empty text; NextPage fills it in at once when the page is not to be
  // typed.
  m_szShown[0] = 0;
  // Counted after wrapping, so the line breaks added by the font are typed like any other unit.
  m_nPageLength = (int)StrLenW(m_szPage);
  m_nTyped = 0;
}

bool CPopupText::NextPage(bool bSlide) {
  // True means that there was no page left to show, false that one is now set up.
  if (!m_pNextPage || !m_szSource) return true;
  WCHAR* start = m_pNextPage;
  const WCHAR separator = Symbol('#');
  WCHAR* end = start;
  while (*end && *end != separator) ++end;
  const bool last = *end == 0;
  // The separator is replaced by a terminator for a moment so that wrapping stops at the end of
  // this page. It has to be put back, since PreviousPage looks for it.
  const WCHAR saved = *end;
  *end = 0;
  const int previous = m_nSpeaker;
  // A speaker holds for one page only: a page without a label tag has none.
  m_nSpeaker = -1;
  // Must come before WrapWidth, which depends on the speaker the tags select.
  const WCHAR* text = ReadTags(start, end);
  WrapPage(text, WrapWidth());
  *end = saved;
  // The start includes the tags, so a page that is shown again finds its speaker again.
  m_pPageStart = start;
  m_pNextPage = last ? nullptr : end + 1;

  m_fPopupPhase = 0.0f;
  m_vTextOffset = Vec3{0.0f, 0.0f, 0.0f};
  m_nPopupState = ePopupComplete;
  if (m_pTextNode) {
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    m_pTextNode->SetColor(kWhite, false, 0);
    m_pTextNode->SetPosition(&origin);
    m_pTextNode->SetFlags(m_pSharedInfos->m_pGameData ? m_pSharedInfos->m_pGameData->m_wPopupTextFlags : 0);
  }
  // Needs the wrapped page, which it measures for the bubble, and the m_nPreviousSpeaker of the
  // page before, which is replaced further down.
  PlaceSpeaker(previous, bSlide);
  // Ctrl shows the page at once.
  if (GetKeyState(VK_CONTROL) < 0) m_nPopupState = ePopupComplete;
  if (m_nPopupState == ePopupComplete) {
    StrCopyW(m_szShown, POPUP_TEXT_SIZE, m_szPage);
    m_nTyped = m_nPageLength;
  }
  // RenderBackdrop slides this speaker's plate out while the state is closing.
  m_nPreviousSpeaker = previous;
  if (m_pTextNode) m_pTextNode->SetTextRef(m_szShown);
  // Runs one frame at the last known height so that text and bubble move to the new page's place
  // at once. The new state also advances by that frame.
  OnFrame(POPUP_PAGE_CHANGED, m_fLastY);
  return false;
}

// A speaker on the left or the right speaks in a bubble; the plates slide as the sides change.
void CPopupText::PlaceSpeaker(int iPrevious, bool bSlide) {
  const DWORD side = SpeakerSide(m_nSpeaker);
  // Pages with any other side keep what NextPage set: white text, aligned by the node's flags and
  // shown whole at once.
  if (side != LABEL_SIDE_LEFT && side != LABEL_SIDE_RIGHT) return;
  CManagedWorld* world = ManagedWorld(m_pSharedInfos);
  CKestrinFont* font = world ? world->m_pFont : nullptr;
  Vec3 size = {0.0f, 0.0f, 0.0f};
  if (font) {
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    font->MeasureText(&size, m_szPage, m_fFontWidth, m_fFontHeight);
    font->AlignPosition(&m_vTextOffset, &origin,
                        m_pSharedInfos->m_pGameData ? m_pSharedInfos->m_pGameData->m_wPopupTextFlags : 0, &size);
  }
  if (m_parts.pBubble) m_parts.pBubble->SetSize(size.x, size.y, side == LABEL_SIDE_LEFT);
  if (m_pTextNode) {
    // The alignment is already contained in m_vTextOffset; leaving the flags on would align the
    // text a second time.
    m_pTextNode->SetFlags(0);
    m_pTextNode->SetColor(kBlack, false, 0);
  }
  // Without the slide the state stays complete, so the plate and the whole page show at once.
  if (!bSlide) return;
  // The same side goes straight to typing. Another side first closes the old plate, then opens the
  // new one. After a page without a speaker, closing has no plate to draw and only delays the
  // opening.
  if (iPrevious != -1)
    m_nPopupState = SpeakerSide(iPrevious) == side ? ePopupTyping : ePopupClosing;
  else
    m_nPopupState = m_nPreviousSpeaker != -1 ? ePopupOpening : ePopupClosing;
}

bool CPopupText::PreviousPage() {
  if (!m_szSource) return false;
  // Also taken when no page has been shown yet. False tells the caller that it is at the first
  // page.
  if (!m_pPageStart || m_pPageStart <= m_szSource) {
    // Nothing before: the first page again.
    m_pNextPage = m_szSource;
    NextPage(true);
    return false;
  }
  // The separator before the current page stands just before it; the one before that starts
  // the previous page.
  const WCHAR separator = Symbol('#');
  // Starts on the separator before the current page and looks at the unit before p: in "A#B#C"
  // with C shown, p goes from the second separator back to B and stops there. An empty page
  // between two separators is found as well.
  WCHAR* p = m_pPageStart - 1;
  while (p > m_szSource && p[-1] != separator) --p;
  m_pNextPage = p;
  NextPage(true);
  return true;
}

bool CPopupText::HasPreviousPage() const { return m_pPageStart && m_pPageStart > m_szSource; }

// Ends the message but keeps the buffers and the node, so SetText can start another one. With no
// next page, NextPage answers true until then.
void CPopupText::Clear() {
  m_nSpeaker = -1;
  m_nPreviousSpeaker = -1;
  m_nStringIndex = -1;
  m_pPageStart = nullptr;
  m_pNextPage = nullptr;
  for (WCHAR* buffer : {m_szSource, m_szPage, m_szShown})
    if (buffer) buffer[0] = 0;
  m_nPageLength = 0;
  m_nTyped = 0;
  m_nPopupState = ePopupComplete;
  m_fPopupPhase = 0.0f;
}

void CPopupText::CompletePage() {
  m_nTyped = m_nPageLength;
  if (m_szShown && m_szPage) StrCopyW(m_szShown, POPUP_TEXT_SIZE, m_szPage);
  m_nPopupState = ePopupComplete;
  m_fPopupPhase = 0.0f;
  // A plate that was still sliding out is forgotten; the current speaker's plate is drawn fully
  // out from now on.
  m_nPreviousSpeaker = -1;
}

void CPopupText::AdvanceState() {
  const float f = (float)m_pSharedInfos->m_dFrameFactor;
  // The order is closing, opening, typing, complete, with at most one change per call. The phase
  // returns to 0 at each change, so a long frame does not carry over into the next state.
  switch (m_nPopupState) {
    case ePopupOpening:
      m_fPopupPhase += kSlideSpeed * f;
      if (m_fPopupPhase > 1.0f) {
        m_nPopupState = ePopupTyping;
        m_fPopupPhase = 0.0f;
      }
      break;
    case ePopupTyping:
      // While typing, the phase counts the characters owed. At factor 1 the first frame raises it
      // to 2 and types one character, as the test is strict; later frames reach 3 and type two.
      m_fPopupPhase += kTypingSpeed * f;
      // However long the frame, typing stops at the end of the page.
      while (m_fPopupPhase > 1.0f && m_nTyped < m_nPageLength && m_szShown) {
        m_szShown[m_nTyped] = m_szPage[m_nTyped];
        // The buffer is terminated after each character because it is on display while it grows.
        // The last index is the page length, which is below POPUP_TEXT_SIZE.
        m_szShown[m_nTyped + 1] = 0;
        m_fPopupPhase -= 1.0f;
        ++m_nTyped;
      }
      // An empty page is complete in its first frame.
      if (m_nTyped >= m_nPageLength) {
        m_nPopupState = ePopupComplete;
        m_fPopupPhase = 0.0f;
      }
      break;
    case ePopupClosing:
      m_fPopupPhase += kSlideSpeed * f;
      if (m_fPopupPhase > 1.0f) {
        m_nPopupState = ePopupOpening;
        // The old plate is fully in and must not be drawn again.
        m_nPreviousSpeaker = -1;
        m_fPopupPhase = 0.0f;
      }
      break;
    default:
      break;
  }
}

void CPopupText::PlayClick() {
  if (m_parts.pDialog) m_parts.pDialog->PlayClickSound();
}

int CPopupText::OnFrame(int iCommand, float fY) {
  // Kept for NextPage, which places a new page without being given a height.
  m_fLastY = fY;
  const Vec3 anchor = SpeakerAnchor(fY);
  if (m_pTextNode) {
    const Vec3 at = {anchor.x + m_vTextOffset.x, anchor.y + m_vTextOffset.y, anchor.z + m_vTextOffset.z};
    m_pTextNode->SetPosition(&at);
    m_pTextNode->UpdateWorldMatrix();
  }
  // Runs before the command is handled: a click in the very frame in which typing ends already
  // turns the page.
  AdvanceState();
  const DWORD side = SpeakerSide(m_nSpeaker);
  if ((side == LABEL_SIDE_LEFT || side == LABEL_SIDE_RIGHT) && m_parts.pBubble) {
    const Vec2 at = {anchor.x, anchor.y};
    m_parts.pBubble->SetPosition(&at);
  }
  switch (iCommand) {
    case POPUP_COMMAND_PREVIOUS:
      PlayClick();
      return PreviousPage() ? POPUP_PAGE_CHANGED : POPUP_COMMAND_PREVIOUS;
    case POPUP_COMMAND_NEXT:
    case POPUP_COMMAND_NEXT_CLOSE:
      PlayClick();
      // The first click on a page still sliding or typing only shows it whole; the next one moves
      // on.
      if (m_nPopupState != ePopupComplete) {
        CompletePage();
        return POPUP_PAGE_CHANGED;
      }
      // After the last page the message is cleared, and POPUP_COMMAND_NEXT tells the caller that
      // it is over, for both forms of the command. Any other click forward answers
      // POPUP_PAGE_CHANGED.
      if (!m_pNextPage) {
        Clear();
        return POPUP_COMMAND_NEXT;
      }
      NextPage(true);
      return POPUP_PAGE_CHANGED;
    case POPUP_COMMAND_CLOSE:
      PlayClick();
      Clear();
      return POPUP_COMMAND_CLOSE;
    default:
      // A command not handled here goes back unchanged, so the caller can act on it.
      return iCommand;
  }
}

void CPopupText::RenderBackdrop(bool bScreenshot, bool bFade, bool bLevelBackground) {
  CBackground* background = m_parts.pBackground;
  CManagedWorld* world = ManagedWorld(m_pSharedInfos);
  CScreenshot* screenshot = bScreenshot && world ? world->m_pScreenshot : nullptr;
  if (bLevelBackground) {
    const C3DTexture* level = background ? background->m_pLevelBackground : nullptr;
    const bool named = level && level->m_szName && level->m_szName[0];
    // The screenshot serves as the picture only when the level has no background texture with a
    // name. It is drawn first so that the layers lie over it.
    if (!named && screenshot) screenshot->RenderAlpha(255);
    if (background) background->RenderLayers(false, false, false, true);
  } else if (bFade) {
    if (screenshot) screenshot->RenderAlpha(255);
    if (background) background->RenderFade(255);
  }
  CLabels* labels = m_parts.pLabels;
  if (!labels) return;
  switch (m_nPopupState) {
    case ePopupOpening:
      // The phase is how far the plate is out: the new one grows from 0 to 1 here, while closing
      // shows the old one at 1 minus the phase, so 0.3 leaves it at 0.7.
      if (m_nSpeaker != -1) labels->ShowLabel(m_nSpeaker, m_fPopupPhase);
      break;
    case ePopupTyping:
    case ePopupComplete:
      if (m_nSpeaker != -1) labels->ShowLabel(m_nSpeaker, 1.0f);
      break;
    case ePopupClosing:
      if (m_nPreviousSpeaker != -1) labels->ShowLabel(m_nPreviousSpeaker, 1.0f - m_fPopupPhase);
      break;
    default:
      break;
  }
}

void CPopupText::Render() {
  const DWORD side = SpeakerSide(m_nSpeaker);
  CBubbleText* bubble = side == LABEL_SIDE_LEFT || side == LABEL_SIDE_RIGHT ? m_parts.pBubble : nullptr;
  switch (m_nPopupState) {
    case ePopupOpening:
      // The bubble fades in with the plate, at 127 of 255 for a phase of 0.5; the text waits until
      // typing. While closing, neither is drawn.
      if (bubble) bubble->Render((int)(m_fPopupPhase * 255.0f));
      break;
    case ePopupTyping:
    case ePopupComplete:
      if (bubble) bubble->Render(255);
      // Drawn after the bubble so that the text lies on top of it.
      if (m_pTextNode) m_pTextNode->Render(0);
      break;
    default:
      break;
  }
}
