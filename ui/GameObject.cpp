#include "GameObject.h"

#include <cstring>
#include <new>

#include "ManagedWorld.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Strings.h"
#include "StringsManager.h"
#include "WideText.h"
#include "mesh/3DObject.h"
#include "model/3DObjectRaw.h"

namespace {

// The extension a localised name keeps, its dot included.
const size_t kMaxExtension = 31;

// The file-name code of the strings manager's current language, or null when there is none.
const WCHAR* CurrentLanguageCode(SharedInfos* si) {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(si->m_pWorld);
  if (!world || !world->m_pStringsManager) return nullptr;
  const int language = world->m_pStringsManager->m_nLanguage;
  if (language < 0 || language >= LANGUAGE_COUNT) return nullptr;
  return g_aLanguages[language].pszCode;
}

// "name.<code>.ext" of a model's 8-bit texture name into out; false when the name has no dot,
// no terminator within its field, an extension longer than the program keeps, or a localised
// form that would not fit back into the field.
bool LocalizedName(const char* name, const WCHAR* code, WCHAR* out, size_t cap) {
  const size_t length = strnlen(name, MODEL_NAME_SIZE);
  if (length == MODEL_NAME_SIZE) return false;
  WCHAR wide[MODEL_NAME_SIZE];
  NarrowToWide(name, wide, MODEL_NAME_SIZE);
  WCHAR* dot = StrRChrW(wide, u'.');
  if (!dot) return false;
  WCHAR extension[kMaxExtension + 1];
  if (StrLenW(dot) > kMaxExtension) return false;
  StrCopyW(extension, kMaxExtension + 1, dot);
  *dot = 0;
  if (StrLenW(wide) + 1 + StrLenW(code) + StrLenW(extension) >= MODEL_NAME_SIZE || MODEL_NAME_SIZE > cap) return false;
  FormatW(out, cap, u"%s.%s%s", wide, code, extension);
  return true;
}

}  // namespace

CGameObject::CGameObject(SharedInfos* pSharedInfos, WORD wIndex)
    : m_pSharedInfos(pSharedInfos), m_bObjectsLoaded(0), m_nIndex(wIndex), m_nType(eTypeGameObject),
      m_bPersistent(1) {}

CGameObject::~CGameObject() {}

HRESULT CGameObject::Create() { return K_OK; }
HRESULT CGameObject::Release() { return K_OK; }
void CGameObject::Update() {}
void CGameObject::Render() {}
HRESULT CGameObject::OnPointerDown(float, float) { return K_FAIL; }
HRESULT CGameObject::OnPointerMove(float, float, const Vec3*) { return K_FAIL; }
HRESULT CGameObject::OnPointerUp(float, float) { return K_FAIL; }
HRESULT CGameObject::OnClick(float, float) { return K_FAIL; }

HRESULT CGameObject::LoadObjects() {
  m_bObjectsLoaded = 1;
  return K_OK;
}

HRESULT CGameObject::UnloadObjects() {
  m_bObjectsLoaded = 0;
  return K_OK;
}

HRESULT CGameObject::Load3DObjectFromPacker(C3DObject* pObject, const WCHAR* szName) {
  SharedInfos* si = m_pSharedInfos;
  if (!pObject || !szName || !si->pfGetResPacker) return K_FAIL;
  C3DObjectRaw* raw = new (std::nothrow) C3DObjectRaw(si);
  if (!raw) return K_FAIL;
  const bool read = si->pfGetResPacker(szName, &si->m_mainPacker) == K_OK && raw->LoadFromPacker(&si->m_mainPacker) == K_OK;
  bool built = false;
  if (read) {
    if (pObject->m_dwRenderFlags & OBJECT_RENDER_TEXTURE0) LocalizeTextureNames(raw);
    built = pObject->LoadFromRaw(raw, nullptr, si->pfGetResPacker, nullptr) == K_OK;
  }
  raw->Release();
  delete raw;
  return read && built ? K_OK : K_FAIL;
}

HRESULT CGameObject::SaveState(CStream*) { return K_OK; }
HRESULT CGameObject::SaveProgress(CStream*) { return K_OK; }
HRESULT CGameObject::LoadState(CStream*) { return K_OK; }
HRESULT CGameObject::LoadProgress(CStream*) { return K_OK; }
HRESULT CGameObject::ReadDefinition(CStream*) { return K_OK; }
int CGameObject::GetZoomMode() { return eZoomFree; }
bool CGameObject::IsZoomLocked() { return false; }
float CGameObject::GetMaxZoom() { return 1.0f; }
float CGameObject::GetScaleFactor() { return 1.0f; }
bool CGameObject::IsMissClickPenaltyOff() { return false; }
bool CGameObject::IsCameraFixed() { return false; }
bool CGameObject::IsPanReversed() { return false; }
bool CGameObject::IsMenubarHidden() { return false; }
bool CGameObject::IsToolbarHidden() { return false; }
bool CGameObject::IsHintChargeStopped() { return false; }
bool CGameObject::IsHintDisabled() { return false; }

void CGameObject::LocalizeTextureNames(C3DObjectRaw* pRaw) {
  SharedInfos* si = m_pSharedInfos;
  if (!pRaw || !pRaw->m_pData || !pRaw->m_pData->m_pTextureNames || !si->pfGetResPacker) return;
  const WCHAR* code = CurrentLanguageCode(si);
  if (!code) return;
  WCHAR* localized = si->m_szScratch;
  const size_t cap = sizeof si->m_szScratch / sizeof si->m_szScratch[0];
  // Materials often share one texture: the answer for the name just asked is reused. It lives
  // for this call only, so a language change never meets an old answer.
  WCHAR lastName[MODEL_NAME_SIZE] = {};
  bool lastFound = false;
  const C3DObjectRawData& d = *pRaw->m_pData;
  for (DWORD g = 0; g < d.m_nGroupCount; ++g) {
    char* name = d.m_pTextureNames[g];
    if (!name[0] || !LocalizedName(name, code, localized, cap)) continue;
    if (!lastName[0] || StrCmpW(lastName, localized) != 0) {
      StrCopyW(lastName, MODEL_NAME_SIZE, localized);
      lastFound = si->pfGetResPacker(localized, &si->m_mainPacker) == K_OK;
    }
    if (lastFound) WideToNarrow(localized, name, MODEL_NAME_SIZE);
  }
}
