// The world's own readers of outside bytes: the construction file's body, and the credits and
// legal text tables that the text screens read. The first byte chooses: 0 (mod 3) the
// construction body, 1 the credits text, 2 the legal lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "ConstructFile.h"
#include "FixedMetricFont.h"
#include "FuzzSupport.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "LegalLine.h"
#include "List.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "WideText.h"

namespace {

// The bytes of the current run after the choosing byte. They are borrowed from the caller of the
// entry point, not copied, and must be set before a reader runs, because FindInput hands them out.
const uint8_t* g_data;
size_t g_size;

// The name is ignored: whichever resource a reader asks for, it gets the same input bytes.
HRESULT FindInput(const WCHAR*, StaticResource* resource) {
  resource->pAddress = g_data;
  resource->dwSize = (DWORD)g_size;
  return 0;
}

struct TextsWorld {
  TextsWorld() : font(world.m_pSharedInfos, 10.0f, 20.0f) {
    if (world.SetParameters(nullptr, nullptr, FindInput, nullptr, 0, PackerLookup, nullptr) != 0)
      FuzzFail("the world refused its parameters");
    // Resources come from the static finder.
    world.m_uIdentityFlags = (0x2422u & ~0xF000u) | (1u << 12);
    world.m_pFont = &font;
    world.m_gameFontSize = {1.0f, 1.0f, 0xFFFFFFFF};
    world.m_wPopupTextBorder = 100;
    SharedInfos* si = world.m_pSharedInfos;
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    si->m_pGameData->m_fLegalsFontWidth = si->m_pGameData->m_fLegalsFontHeight = 1.0f;
  }
  // The font is destroyed before the world, since members go in reverse order; clearing the
  // pointer first leaves the world none to a dead font.
  ~TextsWorld() { world.m_pFont = nullptr; }
  // Declared before the font, whose construction takes this world's shared record.
  CHiddenObjectsWorld world;
  FixedMetricFont font;
};

// Built at the first call and kept for the whole process, so what one run leaves in the world is
// still there in the next.
TextsWorld& World() {
  static TextsWorld* texts = new TextsWorld();
  return *texts;
}

void FuzzConstruct(const std::string& bytes) {
  ByteStream stream(bytes);
  ConstructFile file;
  if (ReadConstructFile(&stream, &file) != 0) return;
  // The 14 fixed bytes are the construct number, two counts of 4 bytes each and two switch bytes.
  // With 2 levels and 1 tooltip the reader must have consumed 14 + 4 * 3 = 26.
  FUZZ_CHECK(stream.Consumed() == 14 + 4 * (file.levelTypes.size() + file.tooltipTypes.size()));
  FUZZ_CHECK(file.levelTypes.size() <= CONSTRUCT_MAX_LEVELS && file.tooltipTypes.size() <= CONSTRUCT_MAX_TOOLTIPS);
}

void FuzzCredits() {
  // Static, so it may still hold the text of an earlier run: a failing call has to empty it
  // itself.
  static WCHAR buffer[CREDITS_TEXT_SIZE];
  if (World().world.OnWhoisTextEx(u"credits", buffer) != 0) {
    FUZZ_CHECK(buffer[0] == 0);
    return;
  }
  // Always terminated inside the buffer.
  FUZZ_CHECK(StrLenW(buffer) < CREDITS_TEXT_SIZE);
}

void FuzzLegals() {
  CHiddenObjectsWorld& world = World().world;
  const HRESULT read = world.Load_Legals(0);
  for (ListNode* node = world.m_listLegals.m_pFirst; node; node = node->pNext) {
    const LegalLine* line = static_cast<const LegalLine*>(node->pValue);
    FUZZ_CHECK(StrLenW(line->m_szText) < LEGAL_TEXT_SIZE && StrLenW(line->m_szAddress) < LEGAL_TEXT_SIZE);
  }
  // A failed read must not leave part of its lines in the list.
  if (read != 0) FUZZ_CHECK(world.m_listLegals.m_pFirst == nullptr);
  world.UnloadLegals();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is nothing to choose a reader by.
  if (size < 1) return 0;
  g_data = data + 1;
  g_size = size - 1;
  switch (data[0] % 3) {
    case 0:
      FuzzConstruct(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
      break;
    case 1:
      FuzzCredits();
      break;
    default:
      FuzzLegals();
      break;
  }
  return 0;
}
