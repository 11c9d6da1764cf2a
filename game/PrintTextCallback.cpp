/*
 * Draws text for the scene's nodes by taking the world from the callback's untyped user data and
 * printing with its font.
 */
#include "PrintTextCallback.h"

#include <type_traits>

#include "HiddenObjectsWorld.h"
#include "ResultCodes.h"
#include "font/KestrinFont.h"
#include "scene/3DContainer.h"

// Text nodes take it as their draw callback.
static_assert(std::is_same<decltype(&PrintTextCallback), PFN_CONTAINERTEXTDRAW>::value,
              "the text nodes' callback type");

HRESULT PrintTextCallback(const Vec3* pPosition, DWORD dwColor, const float* pScale, WORD wFlags,
                          const WCHAR* szText, void* pWorld) {
  if (!pWorld) return K_FAIL;
  // Nothing checks the type here: whoever hands over the callback must pass a CHiddenObjectsWorld
  // pointer with it.
  CHiddenObjectsWorld* world = static_cast<CHiddenObjectsWorld*>(pWorld);
  return PrintTextWithFont(world->m_pFont, pPosition, dwColor, pScale, wFlags, szText);
}
