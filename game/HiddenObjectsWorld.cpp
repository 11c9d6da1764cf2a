#include "HiddenObjectsWorld.h"

#include "ResultCodes.h"

// The game's load sequence, screens, options and pointer handling grow here; until then the
// world runs the framework's behaviour and reads no options file.
CHiddenObjectsWorld::CHiddenObjectsWorld() {}
CHiddenObjectsWorld::~CHiddenObjectsWorld() {}

HRESULT CHiddenObjectsWorld::OnEvent(int) { return K_OK; }
HRESULT CHiddenObjectsWorld::LoadOptions(const WCHAR*) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::SaveOptions() { return K_FAIL; }

HRESULT CHiddenObjectsWorld::OnPointerDown(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerMove(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerCancel() { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerUp(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPinch() { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnZoomStep(float) { return K_FAIL; }
