// The menu dialog's ".raw" body as the world reads it after the header: the frame border, the
// click sound and the 101 string ids; then the texts of the items with a text of their own and
// of the item the second byte names, read through those ids on the page the first byte names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "ScreenFuzzWorld.h"
#include "StringsManager.h"
#include "StringsTable.h"
#include "WideText.h"
#include "menu/MenuDialog.h"

namespace {

const size_t kBodySize = 6 + 4 * MENU_ITEM_COUNT;
const int kTextSize = 24;

// A strings table of a few entries, so that ids inside and outside it both occur.
CStringsManager* Strings(ScreenFuzzWorld& f) {
  static CStringsManager* strings = [&f] {
    CStringsManager* s = new CStringsManager(f.si);
    s->OnRawSymbols(0, u"");
    SetStrings(s, {u"PLAY", u"OPTIONS", u"LONGER THAN THE BUFFER"});
    return s;
  }();
  return strings;
}

// The texts stay within the buffer given, the entry field's measuring form too.
void ReadTexts(CMenuDialog* dialog, int nChosen) {
  const int items[] = {0, 8, 11, 16, 34, 43, 45, 100, nChosen};
  WCHAR out[kTextSize];
  for (int item : items)
    for (bool measuring : {false, true}) {
      const MenuItem row = {item, -1, MENU_ITEM_BUTTON, 0, 0, 0, 0, 0.0f};
      out[kTextSize - 1] = u'#';
      dialog->GetItemText(&row, out, kTextSize - 1, measuring);
      FUZZ_CHECK(StrLenW(out) < kTextSize - 1 && out[kTextSize - 1] == u'#');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ScreenFuzzWorld& f = ScreenFuzzWorld::Shared();
  f.renderer->ForgetRecordings();
  f.world.m_pStringsManager = Strings(f);
  CMenuDialog dialog(f.si);
  ByteStream stream(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  if (dialog.Read(&stream) == 0) {
    FUZZ_CHECK(stream.Consumed() == kBodySize && dialog.m_pnStringIds);
    dialog.m_nDialogId = data[0] % eDialogCount;
    ReadTexts(&dialog, data[1] % MENU_ITEM_COUNT);
    // Without an audio engine the click sound is neither loaded nor played, whatever its index.
    dialog.CheckClickSound();
    dialog.PlayClickSound();
  } else {
    FUZZ_CHECK(size - 2 < kBodySize && !dialog.m_pnStringIds);
  }
  return 0;
}
