// The platform modules this build carries.
#pragma once

#include <windows.h>

class CWorld;

HRESULT RegisterRendererDX81(CWorld* pWorld);
HRESULT RegisterRendererGL(CWorld* pWorld);
HRESULT RegisterAudioDX81(CWorld* pWorld);
HRESULT RegisterNetworkOS(CWorld* pWorld);
// The four registrations, in the order the start-up makes them.
HRESULT RegisterBuildModules(CWorld* pWorld);
