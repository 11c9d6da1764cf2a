/*
 * Holds the fixed descriptor tables and runs the registry from which one module per kind is
 * chosen. Registration appends heap entries to null-terminated rows in the shared infos; selection
 * then copies the matching entry's pointers into the same struct and frees the rows. So
 * registering, and the filling of each entry, must come before selection, and entry pointers are
 * dead once it succeeds.
 */
#include "Modules.h"

#include <cstdlib>

#include "ResultCodes.h"
#include "SharedInfos.h"

const ModuleDescriptor g_aRendererModules[10] = {
    {0, u"DX10", u"DirectX 10.0", 0x10000, 0x1000004},
    {1, u"DX9", u"DirectX 9.0", 0x10000, 0x1000002},
    {2, u"DX81", u"DirectX 8.1", 0x10000, 0x1000001},
    {3, u"DXM", u"DirectX Mobile", 0x10000, 0x1000008},
    {4, u"GL", u"OpenGL 1.2", 0x10000, 0x1000010},
    {5, u"GLES", u"OpenGLES 1.1", 0x10000, 0x1000020},
    {6, u"Ks3D", u"Kestrin3D Ks3D", 0x10000, 0x1000040},
    {7, u"PSGL", u"PS OpenGLES", 0x10000, 0x1000080},
    {8, u"PSPGU", u"PSP GU", 0x10000, 0x1000100},
    {9, u"FLASH", u"Flash AS3", 0x10000, 0x1000200},
};

const ModuleDescriptor g_aAudioModules[5] = {
    {0, u"", u"-Disabled-", 0, 0x2000000},
    {1, u"OS", u"Default OS Audio", 0x10000, 0x2010000},
    {2, u"DX81", u"DirectX Audio 8.1", 0x10000, 0x2020000},
    {3, u"AL1", u"OpenAL 1.0", 0x10000, 0x2040000},
    {4, u"FMOD4", u"FMOD 4", 0x10000, 0x2080000},
};

const ModuleDescriptor g_aInputModules[3] = {
    {0, u"", u"-Disabled-", 0, 0x4000000},
    {1, u"OS", u"Default OS Input", 0x10000, 0x4100000},
    {2, u"DX81", u"DirectX Input 8.1", 0x10000, 0x4200000},
};

const ModuleDescriptor g_aNetworkModules[2] = {
    {0, u"", u"-Disabled-", 0, 0x8000000},
    {1, u"OS", u"Default OS Network", 0x10000, 0x8400000},
};

const PlatformInfo g_aPlatforms[PLATFORM_COUNT] = {
    {u"WIN32", u"Win32", 0},     {u"MACOS", u"MacOS", 0},     {u"LINUX", u"Linux", 0},
    {u"IPHONE", u"iPhone", 1},   {u"IPAD", u"iPad", 0},       {u"ANDROID", u"Android", 1},
    {u"FLASHAS3", u"FlashAS3", 0}, {u"XBOX360", u"Xbox360", 0}, {u"PS3", u"PS3", 0},
    {u"WII", u"Wii", 0},         {u"WINCE", u"WinCE", 1},     {u"S60", u"S60", 1},
    {u"PSP", u"PSP", 1},
};

// Both arrays are indexed by a platform's iClass: ANDROID has 1 and gives EMBEDDED.
const WCHAR* const g_aPlatformClassKeys[2] = {u"DESKTOP", u"EMBEDDED"};
const WCHAR* const g_aPlatformClassNames[2] = {u"Desktop", u"Embedded"};

bool IsDirect3DFamily(const ModuleDescriptor* pDescriptor) {
  if (!pDescriptor) return false;
  static const DWORD family[] = {0x1000001, 0x1000002, 0x1000004, 0x1000008};
  // The renderer flags share the 0x1000000 bit, so a nonzero result is not enough: OpenGL's
  // 0x1000010 with 0x1000001 leaves 0x1000000, which differs from the mask.
  for (DWORD bits : family)
    if ((pDescriptor->dwFlags & bits) == bits) return true;
  return false;
}

ModuleEntry* RegisterModule(int kind, SharedInfos* pSharedInfos) {
  if (!pSharedInfos || kind < 0 || kind >= MODULE_KIND_COUNT) return nullptr;
  // A reference, so that the grown array's address lands in the shared infos.
  ModuleEntry**& row = pSharedInfos->m_apModuleRows[kind];
  size_t count = 0;
  while (row && row[count]) ++count;

  ModuleEntry* entry = static_cast<ModuleEntry*>(calloc(1, sizeof(ModuleEntry)));
  if (!entry) return nullptr;
  // Room for the old entries, the new one and the closing null: two entries need four pointers. If
  // this fails, the old row is still valid and stays in place.
  ModuleEntry** grown = static_cast<ModuleEntry**>(realloc(row, (count + 2) * sizeof(ModuleEntry*)));
  if (!grown) {
    free(entry);
    return nullptr;
  }
  grown[count] = entry;
  grown[count + 1] = nullptr;
  row = grown;
  return entry;
}

namespace {

// Copies the first match; without one, selected keeps what it held. Entries whose descriptor is
// still null are passed over.
void SelectFromRow(ModuleEntry** row, WORD id, SelectedModule* selected) {
  for (size_t i = 0; row && row[i]; ++i) {
    const ModuleEntry* entry = row[i];
    if (entry->pDescriptor && (WORD)entry->pDescriptor->dwId == id) {
      selected->pDescriptor = entry->pDescriptor;
      selected->pfCreate = entry->pfCreate;
      selected->pfDestroy = entry->pfDestroy;
      return;
    }
  }
}

}  // namespace

HRESULT ValidPlatform(WORD rendererId, WORD audioId, WORD inputId, WORD networkId,
                      SharedInfos* pSharedInfos) {
  if (!pSharedInfos) return K_FAIL;
  // "-Disabled-" (id 0) selects nothing: no registered module has it.
  SelectFromRow(pSharedInfos->m_apModuleRows[MODULE_AUDIO], audioId, &pSharedInfos->m_selectedAudio);
  SelectFromRow(pSharedInfos->m_apModuleRows[MODULE_INPUT], inputId, &pSharedInfos->m_selectedInput);
  SelectFromRow(pSharedInfos->m_apModuleRows[MODULE_NETWORK], networkId, &pSharedInfos->m_selectedNetwork);
  SelectFromRow(pSharedInfos->m_apModuleRows[MODULE_3D], rendererId, &pSharedInfos->m_selectedRenderer);
  if (!pSharedInfos->m_selectedRenderer.pDescriptor) return K_FAIL;
  // The selections hold copies of the pointers, so freeing the entries does not affect them.
  FreeModuleRegistry(pSharedInfos);
  return K_OK;
}

void FreeModuleRegistry(SharedInfos* pSharedInfos) {
  if (!pSharedInfos) return;
  for (ModuleEntry**& row : pSharedInfos->m_apModuleRows) {
    for (size_t i = 0; row && row[i]; ++i) free(row[i]);
    free(row);
    // A null row reads as empty, so registering can start afresh.
    row = nullptr;
  }
}
