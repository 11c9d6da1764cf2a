/*
 * Registers audio and network doubles with a world's module table. The create and destroy
 * callbacks carry the engines as void pointers, and the static members let a test script Load and
 * count living engines.
 */
#include "FakeModules.h"

#include "Modules.h"
#include "World.h"

HRESULT FakeAudioEngine::loadResult = 0;
int FakeAudioEngine::alive = 0;
HRESULT FakeNetworkEngine::loadResult = 0;
int FakeNetworkEngine::alive = 0;

namespace {

void* CreateAudio(SharedInfos* si) {
  // Counted here and taken back in the destructor, so alive returns to its old value once the
  // engine is destroyed.
  ++FakeAudioEngine::alive;
  return new FakeAudioEngine(si);
}
void* CreateNetwork(SharedInfos* si) {
  ++FakeNetworkEngine::alive;
  return new FakeNetworkEngine(si);
}
// Stands for a failed creation: it leaves the alive counts alone.
void* CreateNothing(SharedInfos*) { return nullptr; }
void DestroyAudio(void* p) { delete static_cast<FakeAudioEngine*>(p); }
void DestroyNetwork(void* p) { delete static_cast<FakeNetworkEngine*>(p); }

HRESULT Register(CWorld* pWorld, int kind, const ModuleDescriptor* descriptor, PFN_MODULECREATE create,
                 PFN_MODULEDESTROY destroy) {
  // Fails with 0x80000002 when the registry gives no entry to fill.
  ModuleEntry* entry = RegisterModule(kind, pWorld->m_pSharedInfos);
  if (!entry) return (HRESULT)0x80000002;
  entry->pDescriptor = descriptor;
  entry->pfCreate = create;
  entry->pfDestroy = destroy;
  return 0;
}

}  // namespace

HRESULT RegisterFakeAudio(CWorld* pWorld, bool createFails) {
  return Register(pWorld, MODULE_AUDIO, &g_aAudioModules[2], createFails ? CreateNothing : CreateAudio, DestroyAudio);
}

HRESULT RegisterFakeNetwork(CWorld* pWorld, bool createFails) {
  return Register(pWorld, MODULE_NETWORK, &g_aNetworkModules[1], createFails ? CreateNothing : CreateNetwork,
                  DestroyNetwork);
}
