#include "HiddenObjectsWorld.h"

#include <new>

#include "GameData.h"
#include "ResultCodes.h"
#include "StringsManager.h"
#include "WebScoring.h"

// The game's load sequence, screens and pointer handling grow here; until then the world runs
// the framework's behaviour.
CHiddenObjectsWorld::CHiddenObjectsWorld()
    : m_nLanguage(LANGUAGE_NONE),
      m_fMusicVolume(1.0f),
      m_fSoundVolume(1.0f),
      m_nBrightness(0xFFFF),
      m_pWebScoring(nullptr) {
  // Every screen reaches the game data through the shared record from its construction on.
  if (!m_pSharedInfos) return;
  GameData* data = new (std::nothrow) GameData();
  ResetGameData(data);
  m_pSharedInfos->m_pGameData = data;
}

CHiddenObjectsWorld::~CHiddenObjectsWorld() {
  if (!m_pSharedInfos) return;
  delete m_pSharedInfos->m_pGameData;
  m_pSharedInfos->m_pGameData = nullptr;
}

HRESULT CHiddenObjectsWorld::OnEvent(int) { return K_OK; }

HRESULT CHiddenObjectsWorld::OnPointerDown(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerMove(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerCancel() { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerUp(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPinch() { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnZoomStep(float) { return K_FAIL; }

bool CHiddenObjectsWorld::HasScoresToUpload() { return m_pWebScoring && m_pWebScoring->HasUnsentScores(); }
