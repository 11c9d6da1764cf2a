// The popup texts as the string tables hand them over: pages, tags, line breaks and argument
// markers in any order and any length. The first byte chooses the font kind, whether the text
// goes through the formatter and whether the first page slides; the second seeds the commands
// of the frames; the rest is the text, UTF-16LE.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BubbleText.h"
#include "FuzzSupport.h"
#include "Labels.h"
#include "PopupText.h"
#include "ScreenFuzzWorld.h"
#include "StringsManager.h"
#include "WideText.h"
#include "mesh/3DObject.h"

namespace {

// Three speakers on the left, the right and the dialog, with a model of their plates.
struct PopupFuzzParts {
  explicit PopupFuzzParts(ScreenFuzzWorld& f) : labels(f.si, 0), bubble(f.si), strings(f.si) {
    FUZZ_CHECK(labels.Create() == 0);
    labels.m_pLabelRecords = new LabelRecord[3]{
        {0, 200, {-300, 100, 0}, LABEL_SIDE_LEFT}, {1, 120, {250, 50, 0}, LABEL_SIDE_RIGHT}, {2, 90, {0, 0, 0}, 2}};
    labels.m_nLabelRecords = 3;
    FUZZ_CHECK(labels.m_p3DObject->Create(3, 12, 12) == 0);
    FUZZ_CHECK(strings.OnRawSymbols(0, u"strings/") == 0);
    strings.SetLineBreakRules(0);
    f.world.m_pStringsManager = &strings;
    f.world.m_wPopupTextBorder = 200;
    f.data.m_wPopupTextFlags = 12;
    parts.pLabels = &labels;
    parts.pBubble = &bubble;
  }
  CLabels labels;
  CBubbleText bubble;  // never loaded: the popup must cope
  CStringsManager strings;
  PopupTextParts parts;
};

const int kCommands[] = {0, POPUP_PAGE_CHANGED, POPUP_PAGE_CHANGED, POPUP_COMMAND_PREVIOUS, POPUP_COMMAND_NEXT,
                         POPUP_COMMAND_NEXT_CLOSE, POPUP_COMMAND_CLOSE, POPUP_PAGE_CHANGED};

void CheckPopup(const CPopupText& popup) {
  FUZZ_CHECK(popup.m_nPageLength >= 0 && popup.m_nPageLength < POPUP_TEXT_SIZE);
  FUZZ_CHECK(popup.m_nTyped >= 0 && popup.m_nTyped <= popup.m_nPageLength);
  FUZZ_CHECK(StrLenW(popup.m_szSource) < POPUP_TEXT_SIZE);
  FUZZ_CHECK((int)StrLenW(popup.m_szPage) == popup.m_nPageLength);
  FUZZ_CHECK(StrLenW(popup.m_szShown) <= (size_t)popup.m_nPageLength);
  FUZZ_CHECK(popup.m_nSpeaker >= -1 && popup.m_nSpeaker < 3);
  FUZZ_CHECK(popup.m_nPreviousSpeaker >= -1 && popup.m_nPreviousSpeaker < 3);
  FUZZ_CHECK(popup.m_nPopupState >= ePopupOpening && popup.m_nPopupState <= ePopupClosing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ScreenFuzzWorld& f = ScreenFuzzWorld::Shared();
  static PopupFuzzParts* shared = new PopupFuzzParts(f);
  f.renderer->ForgetRecordings();
  f.font.printed.clear();
  f.world.m_iFontType = (data[0] & 1) ? FONT_KIND_CHARSET : FONT_KIND_TRUETYPE;
  std::u16string text;
  for (size_t i = 2; i + 1 < size; i += 2) text += (char16_t)(data[i] | (data[i + 1] << 8));

  CPopupText popup(f.si);
  popup.SetParts(shared->parts);
  FUZZ_CHECK(popup.Load(20.0f, 24.0f) == 0);
  if (data[0] & 2)
    popup.SetTextFormat(3, text.c_str(), {12, -7});
  else
    popup.SetText(3, text.c_str());
  popup.NextPage((data[0] & 4) != 0);
  CheckPopup(popup);
  uint32_t seed = data[1] | 0x100u;
  for (int frame = 0; frame < 48; ++frame) {
    seed = seed * 1103515245u + 12345u;
    const int command = kCommands[(seed >> 16) % (sizeof kCommands / sizeof kCommands[0])];
    const int result = popup.OnFrame(command, 100.0f);
    FUZZ_CHECK(result == command || result == POPUP_PAGE_CHANGED || result == POPUP_COMMAND_PREVIOUS ||
               result == POPUP_COMMAND_NEXT || result == POPUP_COMMAND_CLOSE);
    CheckPopup(popup);
    popup.RenderBackdrop(false, false, false);
    popup.Render();
    if (result == POPUP_COMMAND_NEXT || result == POPUP_COMMAND_CLOSE) break;
  }
  popup.ReloadText(nullptr);
  CheckPopup(popup);
  popup.Unload();
  return 0;
}
