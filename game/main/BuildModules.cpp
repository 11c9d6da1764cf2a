/*
 * Fills the module registry of a world with two renderers, a sound engine and a network engine.
 * Each public function passes Register a module kind, one descriptor picked by index from that
 * kind's table, and a matching create and destroy pair; Register gets an entry from RegisterModule
 * and stores the three pointers in it. The engines themselves are built later, when something
 * calls the stored create function.
 */
#include "BuildModules.h"

#include <new>

#include "Modules.h"
#include "ResultCodes.h"
#include "World.h"
#include "audio_dsound/AudioEngineDX81.h"
#include "network_wininet/NetworkEngineOS.h"
#include "render/3DEngine.h"
#include "render_d3d8/3DEngineDX81.h"
#include "render_gl/3DEngineGL.h"

namespace {

// The back ends join these callbacks as they are built; until then a module cannot be
// created and the world's load says so.
void* CreateRendererDX81(SharedInfos* si) {
  // The registry holds modules as void*, so the object is cast to its C3DEngine base before the
  // type is lost. DestroyRenderer casts back to that same base; the two casts have to name the
  // same class.
  return static_cast<C3DEngine*>(new (std::nothrow) C3DEngineDX81(si));
}
void* CreateRendererGL(SharedInfos* si) {
  return static_cast<C3DEngine*>(new (std::nothrow) C3DEngineGL(si));
}
void* CreateAudioDX81(SharedInfos* si) { return static_cast<CAudioEngine*>(new (std::nothrow) CAudioEngineDX81(si)); }
void* CreateNetworkOS(SharedInfos* si) {
  return static_cast<CNetworkEngine*>(new (std::nothrow) CNetworkEngineOS(si));
}

// Serves both renderers, since both create functions hand out a C3DEngine pointer.
void DestroyRenderer(void* pModule) { delete static_cast<C3DEngine*>(pModule); }
void DestroyAudio(void* pModule) { delete static_cast<CAudioEngine*>(pModule); }
void DestroyNetwork(void* pModule) { delete static_cast<CNetworkEngine*>(pModule); }

HRESULT Register(CWorld* pWorld, int kind, const ModuleDescriptor* pDescriptor, PFN_MODULECREATE pfCreate,
                 PFN_MODULEDESTROY pfDestroy) {
  ModuleEntry* entry = RegisterModule(kind, pWorld->m_pSharedInfos);
  if (!entry) return K_OUT_OF_MEMORY;
  entry->pDescriptor = pDescriptor;
  entry->pfCreate = pfCreate;
  entry->pfDestroy = pfDestroy;
  return K_OK;
}

}  // namespace

HRESULT RegisterRendererDX81(CWorld* pWorld) {
  return Register(pWorld, MODULE_3D, &g_aRendererModules[2], CreateRendererDX81, DestroyRenderer);
}

HRESULT RegisterRendererGL(CWorld* pWorld) {
  return Register(pWorld, MODULE_3D, &g_aRendererModules[4], CreateRendererGL, DestroyRenderer);
}

HRESULT RegisterAudioDX81(CWorld* pWorld) {
  return Register(pWorld, MODULE_AUDIO, &g_aAudioModules[2], CreateAudioDX81, DestroyAudio);
}

HRESULT RegisterNetworkOS(CWorld* pWorld) {
  return Register(pWorld, MODULE_NETWORK, &g_aNetworkModules[1], CreateNetworkOS, DestroyNetwork);
}

HRESULT RegisterBuildModules(CWorld* pWorld) {
  // A registration that fails does not stop the ones after it.
  RegisterRendererDX81(pWorld);
  RegisterRendererGL(pWorld);
  RegisterAudioDX81(pWorld);
  RegisterNetworkOS(pWorld);
  return K_OK;
}
