/*
 * Exercises the module registry kept in a SharedInfos: registering entries by kind, choosing one
 * per kind by id, and freeing the rows. The fixture starts from a zeroed SharedInfos, and Add
 * plays the part of a module that registers itself and fills its entry. ValidPlatform then copies
 * its choices into the selected slots; on success it also empties the registry, so another
 * selection needs the modules registered again. The last test looks at the descriptor tables
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Modules.h"
#include "ResultCodes.h"
#include "SharedInfos.h"

namespace {

// Both creators return null and are not called here; the tests tell registrations apart by the
// function's address.
void* CreateA(SharedInfos*) { return nullptr; }
void* CreateB(SharedInfos*) { return nullptr; }
void DestroyNothing(void*) {}

class ModulesTest : public testing::Test {
 protected:
  // Zeroed memory gives null rows and null selections, the state that RegistryEmpty and the first
  // registration start from.
  void SetUp() override { m_si = static_cast<SharedInfos*>(calloc(1, sizeof(SharedInfos))); }
  // The registry goes first, because its rows are reached through m_si.
  void TearDown() override {
    FreeModuleRegistry(m_si);
    free(m_si);
  }

  // RegisterModule hands back a zeroed entry that already stands in the row, so the fields are
  // filled in place. A failed registration is reported and gives null instead of being written
  // through.
  ModuleEntry* Add(int kind, const ModuleDescriptor* descriptor, PFN_MODULECREATE create = CreateA) {
    ModuleEntry* entry = RegisterModule(kind, m_si);
    EXPECT_NE(entry, nullptr);
    if (!entry) return nullptr;
    entry->pDescriptor = descriptor;
    entry->pfCreate = create;
    entry->pfDestroy = DestroyNothing;
    return entry;
  }

  // The registrations of this build.
  void RegisterBuild() {
    Add(MODULE_3D, &g_aRendererModules[2]);
    Add(MODULE_3D, &g_aRendererModules[4]);
    Add(MODULE_AUDIO, &g_aAudioModules[2]);
    Add(MODULE_NETWORK, &g_aNetworkModules[1]);
  }

  // Counts up to the null that ends a row; a row that was not allocated counts as 0.
  static size_t RowLength(ModuleEntry** row) {
    size_t n = 0;
    while (row && row[n]) ++n;
    return n;
  }

  bool RegistryEmpty() const {
    for (ModuleEntry** row : m_si->m_apModuleRows)
      if (row) return false;
    return true;
  }

  SharedInfos* m_si = nullptr;
};

// The result depends on the renderer alone: an audio, input or network id without a match leaves
// its slot null and still gives K_OK. With renderer 1, which RegisterBuild does not add, the call
// fails although audio 2 and network 1 are selected.
TEST_F(ModulesTest, ValidPlatformChoosesByIdAndFreesTheRegistryOnSuccess) {
  struct Case {
    const char* name;
    WORD renderer, audio, input, network;
    HRESULT result;
    const ModuleDescriptor* selectedRenderer;
    const ModuleDescriptor* selectedAudio;
    const ModuleDescriptor* selectedNetwork;
  } cases[] = {
      {"the defaults", 2, 2, 0, 1, K_OK, &g_aRendererModules[2], &g_aAudioModules[2], &g_aNetworkModules[1]},
      {"OpenGL, everything else disabled", 4, 0, 0, 0, K_OK, &g_aRendererModules[4], nullptr, nullptr},
      {"an audio module not in this build", 2, 3, 0, 1, K_OK, &g_aRendererModules[2], nullptr, &g_aNetworkModules[1]},
      {"a renderer not in this build", 1, 2, 0, 1, K_FAIL, nullptr, &g_aAudioModules[2], &g_aNetworkModules[1]},
      {"renderer id 0 selects nothing", 0, 0, 0, 0, K_FAIL, nullptr, nullptr, nullptr},
      {"an unknown id", 0xFFFF, 2, 0, 1, K_FAIL, nullptr, &g_aAudioModules[2], &g_aNetworkModules[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failing case leaves its rows in place, and registering on top of them would make 4
    // renderers where the check below expects 2. The slots are cleared too, so that a choice from
    // the case before cannot pass for a new one.
    FreeModuleRegistry(m_si);
    m_si->m_selectedRenderer = {};
    m_si->m_selectedAudio = {};
    m_si->m_selectedInput = {};
    m_si->m_selectedNetwork = {};
    RegisterBuild();
    EXPECT_EQ(ValidPlatform(c.renderer, c.audio, c.input, c.network, m_si), c.result);
    EXPECT_EQ(m_si->m_selectedRenderer.pDescriptor, c.selectedRenderer);
    EXPECT_EQ(m_si->m_selectedAudio.pDescriptor, c.selectedAudio);
    EXPECT_EQ(m_si->m_selectedInput.pDescriptor, nullptr);  // no input module is registered
    EXPECT_EQ(m_si->m_selectedNetwork.pDescriptor, c.selectedNetwork);
    if (c.result == K_OK) {
      EXPECT_TRUE(RegistryEmpty());
      EXPECT_EQ(m_si->m_selectedRenderer.pfCreate, (PFN_MODULECREATE)CreateA);
      EXPECT_EQ(m_si->m_selectedRenderer.pfDestroy, (PFN_MODULEDESTROY)DestroyNothing);
    } else {
      // Kept, so the entry point can still log what was asked for.
      EXPECT_EQ(RowLength(m_si->m_apModuleRows[MODULE_3D]), 2u);
      EXPECT_EQ(RowLength(m_si->m_apModuleRows[MODULE_AUDIO]), 1u);
    }
  }
}

TEST_F(ModulesTest, ValidPlatformTakesTheFirstMatchAndComparesSixteenBits) {
  // The low 16 bits of 0x10002 are 2, so this entry matches the wanted id 2. It is registered
  // ahead of the real renderer 2 and wins; CreateA in the selected slot confirms which entry was
  // taken.
  static const ModuleDescriptor wide = {0x10002, u"DX81", u"DirectX 8.1", 0x10000, 0x1000001};
  Add(MODULE_3D, &wide, CreateA);
  Add(MODULE_3D, &g_aRendererModules[2], CreateB);
  EXPECT_EQ(ValidPlatform(2, 0, 0, 0, m_si), K_OK);
  EXPECT_EQ(m_si->m_selectedRenderer.pDescriptor, &wide);
  EXPECT_EQ(m_si->m_selectedRenderer.pfCreate, (PFN_MODULECREATE)CreateA);
}

TEST_F(ModulesTest, ValidPlatformWithAnEmptyRegistry) {
  EXPECT_EQ(ValidPlatform(2, 2, 0, 1, m_si), K_FAIL);
  EXPECT_EQ(m_si->m_selectedRenderer.pDescriptor, nullptr);
  EXPECT_EQ(ValidPlatform(2, 2, 0, 1, nullptr), K_FAIL);
}

TEST_F(ModulesTest, RegisterModuleGrowsANullTerminatedRow) {
  std::vector<ModuleEntry*> added;
  for (int i = 0; i < 6; ++i) {
    ModuleEntry* entry = RegisterModule(MODULE_AUDIO, m_si);
    ASSERT_NE(entry, nullptr);
    // Each entry arrives zeroed, for the caller to fill.
    EXPECT_EQ(entry->pDescriptor, nullptr);
    EXPECT_EQ(entry->pfCreate, nullptr);
    EXPECT_EQ(entry->pfDestroy, nullptr);
    // The sixth entry gets descriptor 0 a second time (5 % 5 = 0); a repeated descriptor does not
    // merge rows.
    entry->pDescriptor = &g_aAudioModules[i % 5];
    added.push_back(entry);
    ASSERT_EQ(RowLength(m_si->m_apModuleRows[MODULE_AUDIO]), (size_t)i + 1);
  }
  // Fetched after the last registration, so the check holds whether or not growing moves the row.
  // The entries themselves must keep their addresses.
  ModuleEntry** row = m_si->m_apModuleRows[MODULE_AUDIO];
  for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ(row[i], added[i]);  // in registration order
  EXPECT_EQ(row[added.size()], nullptr);
  // The other rows stay untouched.
  EXPECT_EQ(m_si->m_apModuleRows[MODULE_3D], nullptr);
  EXPECT_EQ(m_si->m_apModuleRows[MODULE_INPUT], nullptr);
  EXPECT_EQ(m_si->m_apModuleRows[MODULE_NETWORK], nullptr);

  // Kinds outside 0 to MODULE_KIND_COUNT - 1 and a null SharedInfos are refused with null.
  EXPECT_EQ(RegisterModule(-1, m_si), nullptr);
  EXPECT_EQ(RegisterModule(MODULE_KIND_COUNT, m_si), nullptr);
  EXPECT_EQ(RegisterModule(MODULE_3D, nullptr), nullptr);
}

TEST_F(ModulesTest, FreeModuleRegistryIsSafeTwice) {
  RegisterBuild();
  FreeModuleRegistry(m_si);
  EXPECT_TRUE(RegistryEmpty());
  FreeModuleRegistry(m_si);
  EXPECT_TRUE(RegistryEmpty());
  FreeModuleRegistry(nullptr);
  // A freed registry can be filled again.
  Add(MODULE_3D, &g_aRendererModules[4]);
  EXPECT_EQ(RowLength(m_si->m_apModuleRows[MODULE_3D]), 1u);
}

TEST(ModuleTables, Direct3DFamily) {
  struct Case {
    int renderer;
    bool family;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, false},
               {6, false}, {7, false}, {8, false}, {9, false}};
  for (const Case& c : cases) EXPECT_EQ(IsDirect3DFamily(&g_aRendererModules[c.renderer]), c.family) << c.renderer;
  EXPECT_FALSE(IsDirect3DFamily(nullptr));
  // The answer comes from the descriptor itself: audio entry 2 is refused although renderer entry
  // 2 belongs to the family.
  EXPECT_FALSE(IsDirect3DFamily(&g_aAudioModules[2]));
}

}  // namespace
