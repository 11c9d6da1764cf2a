// The button bar around the screen edge, the credits logos with the version line, and the
// picture sizes that file names carry.
#include <climits>

#include "GameData.h"
#include "ManagedWorld.h"
#include "MenuDialog.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "WideText.h"
#include "load/AutoLoad.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const WCHAR kSection[] = u"MENU_DIALOG";
const WCHAR kCreditsSection[] = u"LOGOS_CREDITS";

// The menus' own bar buttons.
enum {
  // These ids are also indices into m_apBarButtons. No button is built for 26, so that entry stays
  // null and ShowBarButtonList passes over it.
  eBarWebSite = 21,
  eBarMoreGamesSite = 22,
  eBarExtended = 23,
  eBarCorner = 24,
  eBarPlatform = 25,
  eBarSocial1 = 27,
  eBarSocial2 = 28,
};

// The mini-games' buttons: the two of a pair share a place, the caller shows one of them.
struct GameButton {
  // The quad shape to draw, one of the big 4 x 4 cells 21 to 36 written by FillQuadShapes.
  int nGroup;
  float x, y;  // fractions of the virtual screen
  // When false, BuildButtonBar passes zero half sizes and AddBarButton sets no hit rectangle.
  bool bHit;
};

// The index is the bar id. Ids 0 to 13 form seven pairs, 0 with 1, 2 with 3 and so on, each pair
// on one spot; 14 to 20 reuse the first picture of each pair at the top centre.
const GameButton kGameButtons[21] = {
    {29, 0.95f, 0.65f, true}, {33, 0.95f, 0.65f, true}, {32, 0.95f, 0.77f, true}, {36, 0.95f, 0.77f, true},
    {30, 0.95f, 0.89f, true}, {34, 0.95f, 0.89f, true}, {22, 0.95f, 0.10f, true}, {26, 0.95f, 0.10f, true},
    {21, 0.95f, 0.22f, true}, {25, 0.95f, 0.22f, true}, {23, 0.95f, 0.34f, true}, {27, 0.95f, 0.34f, true},
    {24, 0.95f, 0.46f, true}, {28, 0.95f, 0.46f, true},
    // Pictures shown by the tutorial pages; they are never clicked.
    {29, 0.5f, 0.15f, false}, {32, 0.5f, 0.15f, false}, {30, 0.5f, 0.15f, false}, {22, 0.5f, 0.15f, false},
    {21, 0.5f, 0.15f, false}, {23, 0.5f, 0.15f, false}, {24, 0.5f, 0.15f, false},
};

// The id is what GetClickedCreditsLogo returns for the logo, while the slot says where its texture
// is kept in m_apTextures.
struct CreditsLogo {
  int nId;
  int nSlot;
  const WCHAR* szKey;
  const WCHAR* szDefault;
  float y;  // fraction of the virtual height; all stand at 0.15 of the width
};

const CreditsLogo kCreditsLogos[3] = {
    {6, eMenuTextureCreditsEditor, u"LOGO_EDITOR_TEXTURE_FILE_NAME", u"logo_editor.png", 0.175f},
    {7, eMenuTextureCreditsGraph, u"LOGO_GRAPH_TEXTURE_FILE_NAME", u"logo_graph.png", 0.825f},
    {8, eMenuTextureCreditsDev, u"LOGO_DEV_TEXTURE_FILE_NAME", u"logo_dev.png", 0.5f},
};

void SetHalfExtents(C3DContainer* pNode, float hw, float hh) {
  const float rect[4] = {hw, hh, hw, hh};
  pNode->SetHitRect(rect);
}

// A whole number of at most INT_MAX after an optional sign; false when there is none or it is
// larger.
bool ParseBoundedInt(const WCHAR** ppText, int* pnOut) {
  // Works on a copy, so the caller's pointer and number change only on success.
  const WCHAR* p = *ppText;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return false;
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // The limit is tested after every digit. The value is thus at most INT_MAX before each
    // multiplication, and a long run of digits cannot overflow the long long. The sign is applied
    // afterwards, so -2147483648 is refused, as its digits alone exceed INT_MAX.
    value = value * 10 + (*p - u'0');
    if (value > INT_MAX) return false;
  }
  *pnOut = negative ? -(int)value : (int)value;
  *ppText = p;
  return true;
}

}  // namespace

// For "logo.64x32.png" the first cut leaves "logo.64x32", the last dot then leads to "64x32", and
// the result is 64 and 32. For "logo_platform.png" no dot remains after the cut and both numbers
// stay -1.
void CMenuDialog::GetSizeFromFileName(int anOut[2], const WCHAR* szName) {
  anOut[0] = anOut[1] = -1;
  if (!szName) return;
  WCHAR name[MAX_PATH];
  StrCopyW(name, MAX_PATH, szName);
  // The extension goes, then the size is the last dotted part: "logo.windows.128x128".
  if (WCHAR* extension = StrRChrW(name, u'.')) *extension = 0;
  const WCHAR* p = StrRChrW(name, u'.');
  if (!p) return;
  ++p;
  int width = 0, height = 0;
  // The tests run left to right, each moving p past what it accepted. The outputs are written only
  // after all three pass, so a name such as "logo.64x.png" still gives -1 for both. Text after the
  // second number is ignored.
  if (!ParseBoundedInt(&p, &width) || *p++ != u'x' || !ParseBoundedInt(&p, &height)) return;
  anOut[0] = width;
  anOut[1] = height;
}

// Needs m_pButtonBar and m_pItemQuads to exist. All buttons share that one mesh, and nGroup picks
// the quad. The position is the centre of the picture, in virtual screen units.
C3DContainerObject* CMenuDialog::AddBarButton(int nId, int nTexture, int nGroup, float x, float y, float hw,
                                              float hh) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  C3DContainerObject* node = engine->CreateContainerObject((DWORD)nId, false);
  if (!node) return nullptr;
  node->SetObject(m_pItemQuads);
  node->SetTexture(m_apTextures[nTexture]);
  node->SetGroup(nGroup);
  const Vec3 at = {x, y, 0.0f};
  node->SetPosition(&at);
  // Zero for both half sizes means a picture without a hit rectangle.
  if (hw != 0.0f || hh != 0.0f) SetHalfExtents(node, hw, hh);
  // A node that could not be attached belongs to no container, so it is released here. Its pointer
  // enters m_apBarButtons only after the attachment has worked.
  if (m_pButtonBar->AttachChild(node, true) != K_OK) {
    engine->ReleaseContainer(node);
    return nullptr;
  }
  m_apBarButtons[nId] = node;
  return node;
}

HRESULT CMenuDialog::BuildButtonBar() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  const GameData* data = m_pSharedInfos->m_pGameData;
  const float W = m_pSharedInfos->m_wVirtualWidth, H = m_pSharedInfos->m_wVirtualHeight;
  m_pButtonBar = engine->CreateContainer(0, false);
  if (!m_pButtonBar) return K_FAIL;
  const bool links = data && data->m_bLinksEnabled;
  const float cw = m_fCollectionHalfWidth, ch = m_fCollectionHalfHeight;
  const float n = m_fNormalHalf;
  // The social buttons stand in a column above the web site button. With a height of 600, a
  // collection half height of 16 and a normal half size of 32, the web site button is centred at
  // 558, the lower social button at 558 - 48 = 510 and the upper one at 510 - 96 = 414.
  const float socialY = 0.93f * H - 3 * ch;
  // The chain stops at the first button that fails. The web site button gets zero half sizes when
  // links are disabled, so it can be shown but has no hit rectangle. The extended edition picture
  // fits exactly into the upper right corner, and the platform logo rests on the bottom edge,
  // because each is moved inwards by its own half size.
  bool ok = AddBarButton(eBarWebSite, eMenuTextureCollection, 39, 0.07f * W, 0.93f * H, links ? cw : 0,
                         links ? ch : 0) &&
            AddBarButton(eBarMoreGamesSite, eMenuTextureCollection, 39, 0.5f * W, 0.93f * H, cw, ch) &&
            AddBarButton(eBarExtended, eMenuTextureExtended, 40, W - m_fExtendedHalfWidth, m_fExtendedHalfHeight, 0,
                         0) &&
            AddBarButton(eBarCorner, eMenuTextureNav, 38, W - 3 * m_fScale * m_fSmallBorderX,
                         3 * m_fScale * m_fSmallBorderY, n, n) &&
            AddBarButton(eBarPlatform, eMenuTexturePlatform, 42, 0.5f * W, H - m_fPlatformHalfHeight,
                         m_fPlatformHalfWidth, m_fPlatformHalfHeight) &&
            AddBarButton(eBarSocial2, eMenuTextureSocial, 2, 0.07f * W, socialY, n, n) &&
            AddBarButton(eBarSocial1, eMenuTextureSocial, 1, 0.07f * W, socialY - 3 * n, n, n);
  // Places are fractions of the virtual screen, so they are scaled by its width and height here.
  for (int id = 0; ok && id < 21; ++id) {
    const GameButton& b = kGameButtons[id];
    const float half = b.bHit ? m_fBigHalf : 0.0f;
    ok = AddBarButton(id, eMenuTextureGames, b.nGroup, b.x * W, b.y * H, half, half) != nullptr;
  }
  // The bar starts hidden, also when a button failed; ShowBarButtons picks what appears.
  HideButtonBar();
  return ok ? K_OK : K_FAIL;
}

void CMenuDialog::HideButtonBar() {
  if (m_pButtonBar) m_pButtonBar->SetVisible(false);
}

// Bit 1 takes precedence over bit 2, as both stand for the web site button in different places:
// 0x0B shows the web site and corner buttons, and not the one of the more-games page.
void CMenuDialog::ShowBarButtons(DWORD dwFlags) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const bool links = data && data->m_bLinksEnabled;
  int shown[BAR_BUTTON_COUNT];
  int count = 0;
  // The web and social buttons would sit over the keyboard's work.
  if (!m_pEntryNode) {
    if (dwFlags & 1)
      shown[count++] = eBarWebSite;
    else if (dwFlags & 2)
      shown[count++] = eBarMoreGamesSite;
    if (dwFlags & 4) shown[count++] = eBarExtended;
    if (m_nDialogId == eDialogMain) {
      // links is true only when data exists, and it is tested first, so a null data is never
      // followed.
      if ((dwFlags & 0x40) && links && data->m_bEnableFacebook) shown[count++] = eBarSocial1;
      if ((dwFlags & 0x80) && links && data->m_bEnableTwitter) shown[count++] = eBarSocial2;
    }
  }
  if (dwFlags & 8) shown[count++] = eBarCorner;
  if (dwFlags & 0x10) shown[count++] = eBarPlatform;
  ShowBarButtonList(shown, count);
}

// Only switches buttons on. One shown earlier is not hidden by leaving it out of the list, so a
// caller changing the selection calls HideButtonBar first. Ids out of range and ids without a
// button are skipped.
void CMenuDialog::ShowBarButtonList(const int* pnIds, int nCount) {
  for (int i = 0; pnIds && i < nCount; ++i) {
    const int id = pnIds[i];
    if (id >= 0 && id < BAR_BUTTON_COUNT && m_apBarButtons[id]) m_apBarButtons[id]->SetVisible(true);
  }
}

void CMenuDialog::UpdateButtonBar() {
  if (m_pButtonBar) m_pButtonBar->UpdateWorldMatrix();
}

void CMenuDialog::RenderButtonBar() {
  if (m_pButtonBar) m_pButtonBar->Render(0);
}

// The id passed to CreateContainerObject comes back as the node's type. Unlike
// GetClickedCreditsLogo, this does not refresh the world matrices itself; UpdateButtonBar does
// that.
int CMenuDialog::GetClickedBarButton() {
  C3DContainer* node = PickCompletedClick(m_pButtonBar);
  return node ? (int)node->GetType() : BAR_NONE;
}

HRESULT CMenuDialog::LoadGamesTexture() {
  C3DTexture* texture = m_apTextures[eMenuTextureGames];
  if (!texture) return K_FAIL;
  // Makes repeated calls cheap: a texture that still has its picture is not read again.
  if (texture->IsLoaded()) return K_OK;
  return AutoLoadTextureFromParam(eLoadTextureFromPacker, texture, kSection, u"BUTTONS_GAMES_TEXTURE_FILE_NAME",
                                  u"buttons.games.png", m_pSharedInfos->m_pGameParams, m_pSharedInfos) < 0
             ? K_FAIL
             : K_OK;
}

void CMenuDialog::ReleaseGamesTexture() {
  // The object must survive, because the mini-game buttons of the bar keep pointing at it.
  if (C3DTexture* texture = m_apTextures[eMenuTextureGames]) texture->Release();
}

void CMenuDialog::FormatVersionLine(WCHAR* szOut, int nMax) const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const ModuleDescriptor* renderer = m_pSharedInfos->m_selectedRenderer.pDescriptor;
  // The %03d pads the second number, so the line begins "v 2,050". The hexadecimal value is the
  // language of the Windows system, 0x409 for US English, and not the one chosen in the menu.
  FormatW(szOut, (size_t)nMax, u"v %d,%03d [%d] (0x%x) %s%s", 2, 50, data ? (int)data->m_nConstructNumber : 0,
          (unsigned)GetSystemDefaultLangID(), renderer && renderer->szShortName ? renderer->szShortName : u"", u"");
}

HRESULT CMenuDialog::LoadCreditsLogos() {
  if (m_pCreditsLogos) return K_OK;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  // A missing texture undoes the whole load. m_pCreditsLogos is still null then, so a later call
  // starts again from the beginning instead of returning early.
  for (const CreditsLogo& logo : kCreditsLogos) {
    m_apTextures[logo.nSlot] =
        AutoLoadTextureFromParamEx(eLoadTextureFromPacker, DIALOG_TEXTURE_FLAGS, DIALOG_TEXTURE_FLAGS2, kCreditsSection, logo.szKey,
                                   logo.szDefault, m_pSharedInfos->m_pGameParams, m_pSharedInfos);
    if (!m_apTextures[logo.nSlot]) {
      ReleaseCreditsLogos();
      return K_FAIL;
    }
  }
  m_pCreditsLogos = engine->CreateContainer(0, false);
  if (!m_pCreditsLogos) {
    ReleaseCreditsLogos();
    return K_FAIL;
  }
  const GameData* data = m_pSharedInfos->m_pGameData;
  const bool links = data && data->m_bLinksEnabled;
  const float W = m_pSharedInfos->m_wVirtualWidth, H = m_pSharedInfos->m_wVirtualHeight;
  for (const CreditsLogo& logo : kCreditsLogos) {
    C3DContainerObject* node = engine->CreateContainerObject((DWORD)logo.nId, false);
    // From here on a node that cannot be created or attached is just left out, and the call still
    // succeeds.
    if (!node) continue;
    node->SetObject(m_pItemQuads);
    node->SetTexture(m_apTextures[logo.nSlot]);
    // Shape 41 is the square sized by CREDITS_BUTTON_SIZE.
    node->SetGroup(41);
    const Vec3 at = {0.15f * W, logo.y * H, 0.0f};
    node->SetPosition(&at);
    // With links disabled the logos get no hit rectangle from here and serve as plain pictures.
    if (links) SetHalfExtents(node, m_fCreditsHalf, m_fCreditsHalf);
    if (m_pCreditsLogos->AttachChild(node, true) != K_OK) engine->ReleaseContainer(node);
  }
  if (C3DContainerText* version = engine->CreateContainerText((DWORD)-1, false)) {
    CManagedWorld* world = ManagedWorld();
    WCHAR line[128];
    FormatVersionLine(line, 128);
    TranslateForFont(line);
    version->SetText(line);
    version->SetDrawCallback(m_pfTextCallback);
    version->SetUserData(m_pSharedInfos->m_pWorld);
    version->SetFlags(0);
    // The font sizes belong to the managed world; without one the text keeps the scale and
    // position it was created with.
    if (world) {
      version->SetScale(0.6f * world->m_menuFontSize.fWidth, 0.6f * world->m_menuFontSize.fHeight);
      // Half a character in from the left edge and three quarters of a line up from the bottom:
      // with a height of 600 and a game font 32 high, y is 600 - 24 = 576.
      const Vec3 at = {0.5f * world->m_gameFontSize.fWidth, H - 0.75f * world->m_gameFontSize.fHeight, 0.0f};
      version->SetPosition(&at);
    }
    if (m_pCreditsLogos->AttachChild(version, true) != K_OK) engine->ReleaseContainer(version);
  }
  return K_OK;
}

// Also the clean-up of a LoadCreditsLogos that failed halfway, so it accepts empty slots and a
// null container.
void CMenuDialog::ReleaseCreditsLogos() {
  for (const CreditsLogo& logo : kCreditsLogos) ReleaseTextureSlot(logo.nSlot);
  if (m_pCreditsLogos && m_pSharedInfos->m_p3DEngine) m_pSharedInfos->m_p3DEngine->ReleaseContainer(m_pCreditsLogos);
  m_pCreditsLogos = nullptr;
}

int CMenuDialog::GetClickedCreditsLogo() {
  if (!m_pCreditsLogos) return CREDITS_LOGO_NONE;
  // Brings the nodes' matrices up to date before the pick, so that the click is tested against
  // their current places.
  m_pCreditsLogos->UpdateWorldMatrix();
  C3DContainer* node = PickCompletedClick(m_pCreditsLogos);
  return node ? (int)node->GetType() : CREDITS_LOGO_NONE;
}

void CMenuDialog::RenderCreditsLogos() {
  if (m_pCreditsLogos) m_pCreditsLogos->Render(0);
}
