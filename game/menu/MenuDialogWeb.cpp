// The menu's web-score steps: one step a frame, the account request or the scores one by one,
// each reply opening its result page.
#include "HiddenObjectsWorld.h"
#include "MenuDialog.h"
#include "ResultCodes.h"
#include "Screenshot.h"
#include "SharedInfos.h"
#include "WebScoring.h"

namespace {

enum {
  eStepIdle = 0,
  eStepAccountWanted = 1,
  eStepAccountToSend = 2,
  eStepAccountSent = 3,
  eStepUploadWanted = 4,
  eStepUploadToSend = 5,
  eStepUploadSent = 6,
};

CHiddenObjectsWorld* GameWorldOf(SharedInfos* si) { return dynamic_cast<CHiddenObjectsWorld*>(si->m_pWorld); }

// The web-score object of a world with a network module, or null.
CWebScoring* WebScoringOf(CHiddenObjectsWorld* world) {
  return world && world->m_pNetworkEngine ? world->m_pWebScoring : nullptr;
}

}  // namespace

void CMenuDialog::ResetWebScoring() {
  if (CWebScoring* web = WebScoringOf(GameWorldOf(m_pSharedInfos))) web->ResetState();
}

void CMenuDialog::StartScoreUpload() {
  if (CWebScoring* web = WebScoringOf(GameWorldOf(m_pSharedInfos))) {
    web->ResetState();
    web->BuildScoreQueue();
  }
  m_nWebStep = eStepUploadWanted;
  Show(eDialogUploading);
}

void CMenuDialog::RunWebStep() {
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  if (m_nWebStep == eStepIdle || !world) return;
  if (world->m_pScreenshot && world->m_pScreenshot->m_fAlpha != 0.0f) return;
  CWebScoring* web = WebScoringOf(world);
  if (!web) {
    Show(eDialogWebError);
    m_nWebStep = eStepIdle;
    return;
  }
  if (web->m_nRequest != WEB_REQUEST_NONE) return;
  // The reply comes inside the send and sets the step itself: the step moves on first.
  switch (m_nWebStep) {
    case eStepAccountWanted:
      m_nWebStep = eStepAccountToSend;
      break;
    case eStepAccountToSend:
      m_nWebStep = eStepAccountSent;
      if (web->SendSetUser() < 0) {
        Show(eDialogWebError);
        m_nWebStep = eStepIdle;
      }
      break;
    case eStepUploadWanted:
      m_nWebStep = eStepUploadToSend;
      break;
    case eStepUploadToSend:
      m_nWebStep = eStepUploadSent;
      if (!web->m_listPending.GetFirst()) {
        web->ResetState();
        m_nWebStep = eStepIdle;
        Show(eDialogWebRegistered);
      } else if (web->SendNextScore() < 0) {
        Show(eDialogWebError);
        m_nWebStep = eStepIdle;
      }
      break;
    default:
      break;
  }
}
