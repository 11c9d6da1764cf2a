// The head-up display's outside data: the hint's and the toolbar's blocks of a profile stream,
// and the hint's and the stars' ".raw" files after their header. The first byte chooses:
// 0 (mod 4) the hint block, 1 the toolbar block, 2 the hint file, 3 the stars file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameFuzzWorld.h"

namespace {

void FuzzHint(GameFuzzWorld& f, const std::string& bytes) {
  CHint hint(f.si);
  hint.m_wMaxCount = 9;
  hint.m_wStartCount = 9;
  hint.m_fChargeTime = 300.0f;
  ByteStream stream(bytes);
  if (hint.Read(&stream) != 0) return;
  FUZZ_CHECK(stream.Consumed() == 7 && hint.m_wCount <= hint.m_wMaxCount);
  for (int frame = 0; frame < 3; ++frame) hint.UpdateCharge();
  FUZZ_CHECK(hint.m_byChargeFrame <= HINT_FRAME_CHARGED);
  hint.Click();
  ByteStream saved;
  FUZZ_CHECK(hint.Write(&saved) == 0 && saved.Bytes().size() == 7);
}

void FuzzToolbar(GameFuzzWorld& f, const std::string& bytes) {
  CToolbar& toolbar = f.toolbar;
  ByteStream stream(bytes);
  const HRESULT read = toolbar.Read(&stream);
  if (read == 0) {
    FUZZ_CHECK(stream.Consumed() == 18 + 44 * (size_t)toolbar.m_nItemCount);
    FUZZ_CHECK(toolbar.m_nHeightMode == 0 || toolbar.m_nHeightMode == 1);
    // The items are measured again as they are read: only the size comes back the same.
    ByteStream saved;
    FUZZ_CHECK(toolbar.Write(&saved) == 0 && saved.Bytes().size() == stream.Consumed());
    for (int frame = 0; frame < 3; ++frame) {
      toolbar.Update();
      toolbar.RenderItems();
    }
    if (toolbar.m_listItems.m_pFirst) {
      const int key = static_cast<ToolbarItem*>(toolbar.m_listItems.m_pFirst->pValue)->m_nKey;
      toolbar.RemoveItem(key, 0, 0, true);
      toolbar.Update();
      toolbar.RenderItems();
    }
  }
  int total = 0;
  for (ListNode* n = toolbar.m_listItems.m_pFirst; n; n = n->pNext) ++total;
  FUZZ_CHECK(total == toolbar.m_nItemCount);
  toolbar.Clear();
  toolbar.m_nHeightMode = TOOLBAR_MODE_NONE;
  toolbar.SetHeightMode(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  GameFuzzWorld& f = GameFuzzWorld::Shared();
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  f.font.printed.clear();
  f.renderer->ForgetRecordings();
  switch (data[0] % 4) {
    case 0:
      FuzzHint(f, rest);
      break;
    case 1:
      FuzzToolbar(f, rest);
      break;
    case 2: {
      CHint hint(f.si);
      ByteStream stream(rest);
      if (hint.ReadData(&stream) == 0) FUZZ_CHECK(stream.Consumed() == 4);
      break;
    }
    default: {
      CStars stars(f.si);
      ByteStream stream(rest);
      if (stars.ReadData(&stream) == 0) FUZZ_CHECK(stream.Consumed() == 4);
      break;
    }
  }
  return 0;
}
