// The registry of platform modules (renderer, audio, input, network) and their choice.
#pragma once

#include <windows.h>

struct SharedInfos;
class CWorld;

#define MODULE_3D 0
#define MODULE_AUDIO 1
#define MODULE_INPUT 2
#define MODULE_NETWORK 3
#define MODULE_KIND_COUNT 4

#define MODULE_FAMILY_3D 0x1000000u
#define MODULE_FAMILY_AUDIO 0x2000000u
#define MODULE_FAMILY_INPUT 0x4000000u
#define MODULE_FAMILY_NETWORK 0x8000000u

struct ModuleDescriptor {
  DWORD dwId;  // compared as 16 bits
  const WCHAR* szShortName;
  const WCHAR* szLabel;
  DWORD dwVersion;
  DWORD dwFlags;
};

typedef void* (*PFN_MODULECREATE)(SharedInfos* pSharedInfos);
typedef void (*PFN_MODULEDESTROY)(void* pModule);

struct ModuleEntry {
  const ModuleDescriptor* pDescriptor;
  PFN_MODULECREATE pfCreate;
  PFN_MODULEDESTROY pfDestroy;
};

// One chosen module of a kind; a null descriptor means the kind is not used.
struct SelectedModule {
  const ModuleDescriptor* pDescriptor;
  PFN_MODULECREATE pfCreate;
  PFN_MODULEDESTROY pfDestroy;
};

// Static descriptions of every known module, by kind, in id order.
extern const ModuleDescriptor g_aRendererModules[10];
extern const ModuleDescriptor g_aAudioModules[5];
extern const ModuleDescriptor g_aInputModules[3];
extern const ModuleDescriptor g_aNetworkModules[2];

// True for the renderers of the Direct3D family.
bool IsDirect3DFamily(const ModuleDescriptor* pDescriptor);

// Appends a zeroed entry to a row and returns it for the caller to fill; null when out of memory.
ModuleEntry* RegisterModule(int kind, SharedInfos* pSharedInfos);
// Selects, for each kind, the first registered module with the wanted id. Fails without a
// renderer (the registry is kept); otherwise frees the registry.
HRESULT ValidPlatform(WORD rendererId, WORD audioId, WORD inputId, WORD networkId,
                      SharedInfos* pSharedInfos);
// Frees every entry and every row; safe to call twice.
void FreeModuleRegistry(SharedInfos* pSharedInfos);

// The platform table, indexed by the world's platform number (13 means none).
struct PlatformInfo {
  const WCHAR* szKey;
  const WCHAR* szName;
  int iClass;  // 0 desktop, 1 embedded
};
#define PLATFORM_COUNT 13
#define PLATFORM_NONE 13
#define PLATFORM_WIN32 0
extern const PlatformInfo g_aPlatforms[PLATFORM_COUNT];
extern const WCHAR* const g_aPlatformClassKeys[2];
extern const WCHAR* const g_aPlatformClassNames[2];
