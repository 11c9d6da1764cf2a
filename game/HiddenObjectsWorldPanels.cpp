// The more-games and bonus panels as the world's screens open and close them: each is made with
// the language when its screen opens and deleted when it closes.
#include <initializer_list>
#include <new>

#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "ResultCodes.h"
#include "ScreenState.h"
#include "WideText.h"
#include "menu/MoreBonus.h"
#include "menu/MoreGames.h"

namespace {

template <typename Panel>
void FreePanel(Panel*& pPanel) {
  if (!pPanel) return;
  pPanel->Unload();
  delete pPanel;
  pPanel = nullptr;
}

// A new panel loaded with the language; a failing load leaves none.
template <typename Panel>
HRESULT MakePanel(SharedInfos* pSharedInfos, int nLanguage, Panel*& pPanel) {
  FreePanel(pPanel);
  pPanel = new (std::nothrow) Panel(pSharedInfos);
  if (!pPanel) return K_FAIL;
  if (pPanel->Load(nLanguage) < 0) {
    FreePanel(pPanel);
    return K_FAIL;
  }
  return K_OK;
}

}  // namespace

HRESULT CHiddenObjectsWorld::CreateMoreGames(int nLanguage) {
  return MakePanel(m_pSharedInfos, nLanguage, m_pMoreGames);
}

void CHiddenObjectsWorld::DestroyMoreGames() { FreePanel(m_pMoreGames); }

HRESULT CHiddenObjectsWorld::CreateMoreBonus(int nLanguage) {
  return MakePanel(m_pSharedInfos, nLanguage, m_pMoreBonus);
}

// The level replayed from the panel goes with it.
void CHiddenObjectsWorld::DestroyMoreBonus() {
  if (CLevel* level = CurrentLevel())
    if (level->m_bObjectsLoaded) level->UnloadObjects();
  m_nCurrentLevel = -1;
  FreePanel(m_pMoreBonus);
}

void CHiddenObjectsWorld::UpdatePanel() {
  if (m_nState == eStateMoreGames && m_pMoreGames) m_pMoreGames->Update();
  if (m_nState == eStateMoreBonus && m_pMoreBonus) m_pMoreBonus->Update();
}

void CHiddenObjectsWorld::RenderOpenPanel() {
  if (m_nState == eStateMoreGames && m_pMoreGames) m_pMoreGames->Render();
  if (m_nState == eStateMoreBonus && m_pMoreBonus) m_pMoreBonus->Render();
}

bool IsWebAddress(const WCHAR* szAddress) {
  if (!szAddress) return false;
  for (const WCHAR* scheme : {u"http://", u"https://"}) {
    const size_t n = StrLenW(scheme);
    if (StrNICmpW(szAddress, scheme, n) == 0 && szAddress[n]) return true;
  }
  return false;
}
