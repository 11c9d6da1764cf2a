/*
 * Runs the player's hints: a timer that charges up, the number of hints left, and a turning glow
 * that marks a place in the scene. Load reads the settings first, because they size the sprites
 * built after them. UpdateCharge fills the charge and picks the timer's frame, Click spends a hint
 * once that frame is the charged one, and ShowHint starts the glow, which UpdateGlow carries
 * through fading in, showing and fading out. Read has to follow Load, since it checks the stored
 * count against the loaded maximum.
 */
#include "Hint.h"

#include <cmath>

#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "Params.h"
#include "PrintTextCallback.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "StringsManager.h"
#include "WideText.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "scene/3DContainer.h"

namespace {

const WCHAR kSection[] = u"HINT";
const DWORD kTextureFlags = 1;
const DWORD kTimerTextureFlags2 = 0x52;
const DWORD kGlowTextureFlags2 = 0xD2;
const WORD kCountTextFlags = 0x103;
const float kTicksPerSecond = 30.0f;
const float kGlowTurn = 0.1f;
const double kTwoPi = 6.283185307179586;

// Counts and charge time come from the world's external parameters, sizes and speeds from the
// game's own through GameFloat. A world of another type or without parameters gives the default.
int ExternalInt(SharedInfos* si, const WCHAR* key, int def) {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(si->m_pWorld);
  CParams* params = world ? world->m_pExternalParams : nullptr;
  return params ? params->GetInt(kSection, key, def) : def;
}

float ExternalFloat(SharedInfos* si, const WCHAR* key, float def) {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(si->m_pWorld);
  CParams* params = world ? world->m_pExternalParams : nullptr;
  return params ? params->GetFloat(kSection, key, def) : def;
}

float GameFloat(SharedInfos* si, const WCHAR* key, float def) {
  return si->m_pGameParams ? si->m_pGameParams->GetFloat(kSection, key, def) : def;
}

// A square of half size h centred on the origin, vertices from its top-left corner as one
// strip, with the texture's part (u0, v0) to (u1, v1).
void PlaceSquare(C3DObject* object, int first, float h, float u0, float v0, float u1, float v1) {
  // The object must be locked by the caller. Centring on the origin lets the position alone place
  // the square and lets the glow turn about its middle.
  object->SetVertex(first, -h, -h, 0, 0xFFFFFFFF, u0, v0, 0, 0, 0, 0);
  object->SetVertex(first + 1, h, -h, 0, 0xFFFFFFFF, u1, v0, 0, 0, 0, 0);
  object->SetVertex(first + 2, -h, h, 0, 0xFFFFFFFF, u0, v1, 0, 0, 0, 0);
  object->SetVertex(first + 3, h, h, 0, 0xFFFFFFFF, u1, v1, 0, 0, 0, 0);
}

}  // namespace

// The count begins as unset, which Read later replaces with the start count. A sound of 0xFFFF
// means none.
CHint::CHint(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_bButtonEnabled(1),
      m_byChargeFrame(0),
      m_fChargeTime(0.0f),
      m_fCharge(0.0f),
      m_fTimerHalfWidth(0.0f),
      m_vTimerPos{0.0f, 0.0f, 0.0f},
      m_pTimerObject(nullptr),
      m_pGlowObject(nullptr),
      m_nGlowState(eGlowHidden),
      m_fGlowAngle(0.0f),
      m_fGlowPhase(0.0f),
      m_fGlowFadeInSpeed(0.0f),
      m_fGlowShowSpeed(0.0f),
      m_fGlowFadeOutSpeed(0.0f),
      m_vGlowPos{0.0f, 0.0f, 0.0f},
      m_fGlowParallaxX(0.0f),
      m_fGlowParallaxY(0.0f),
      m_bGlowOnTop(0),
      m_wMaxCount(0),
      m_wMinStar(0),
      m_wStartCount(0),
      m_wCount(HINT_COUNT_UNSET),
      m_wSound(0xFFFF),
      m_pCountText(nullptr) {}

CHint::~CHint() {}

void CHint::ReadCounts() {
  SharedInfos* si = m_pSharedInfos;
  m_wMaxCount = (WORD)ExternalInt(si, u"HINT_MAX_COUNT", 9);
  // The default is one below the maximum: 9 gives 8. A maximum of 0 makes it -1, which wraps to
  // 0xFFFF as a WORD and is brought down to 0 by the limit below.
  m_wMinStar = (WORD)ExternalInt(si, u"HINT_MIN_STAR", (int)m_wMaxCount - 1);
  // With no hint at all there is no count below the maximum: 0, not a wrapped 0xFFFF.
  const WORD highest = m_wMaxCount ? (WORD)(m_wMaxCount - 1) : 0;
  if (m_wMinStar > highest) m_wMinStar = highest;
  m_wStartCount = (WORD)ExternalInt(si, u"HINT_START_COUNT", 9);
  // The charge is counted in ticks, so the default 10 seconds become 300.
  m_fChargeTime = ExternalFloat(si, u"TIMER_CHARGE_SECONDS", 10.0f) * kTicksPerSecond;
  m_fTimerHalfWidth = GameFloat(si, u"TIMER_WIDTH", 32.0f) / 2;
  m_vTimerPos = {GameFloat(si, u"TIMER_POS_X", 0.0f), GameFloat(si, u"TIMER_POS_Y", 0.0f), 0.0f};
  // Speeds are phase per unit of frame factor: 0.1 fades in about 10 units, and 0.01 keeps the
  // glow for about 100.
  m_fGlowFadeInSpeed = GameFloat(si, u"HINT_FADE_IN_SPEED", 0.1f);
  m_fGlowShowSpeed = GameFloat(si, u"HINT_RENDERING_SPEED", 0.01f);
  m_fGlowFadeOutSpeed = GameFloat(si, u"HINT_FADE_OUT_SPEED", 0.1f);
}

// Builds all frames into one object with a group for each, so drawing only has to choose a group.
// On failure the object stays in its member, where Unload finds it.
HRESULT CHint::CreateTimerSprite() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  m_pTimerObject = engine->CreateObject(OBJECT_STATIC_QUAD_CREATE_FLAGS, OBJECT_STATIC_QUAD_RENDER_FLAGS);
  const int vertices = HINT_FRAME_COUNT * 4;
  if (!m_pTimerObject || m_pTimerObject->Create(HINT_FRAME_COUNT, vertices, vertices) != K_OK ||
      m_pTimerObject->Lock() != K_OK)
    return K_FAIL;
  m_pTimerObject->SetSequentialIndices();
  // Frame k is cell (k mod 4, k div 4) of a 4 x 4 atlas.
  for (int k = 0; k < HINT_FRAME_COUNT; ++k) {
    // Frame 6 is column 2 of row 1, so its texture part starts at (0.5, 0.25).
    const float u = (k % 4) * 0.25f, v = (k / 4) * 0.25f;
    PlaceSquare(m_pTimerObject, 4 * k, m_fTimerHalfWidth, u, v, u + 0.25f, v + 0.25f);
    // Group k uses the four indices from 4k on as a strip of two triangles. Its number is also the
    // frame number RenderGroup is given.
    m_pTimerObject->SetGroup(k, 0, vertices, 4 * k, 4, 2, ePrimitiveTriangleStrip, eCullNone, k);
  }
  m_pTimerObject->Unlock(true);
  return AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pTimerObject, kTextureFlags, kTimerTextureFlags2,
                                          0, kSection, u"TIMER_TEXTURE_FILE_NAME", u"timer.png",
                                          m_pSharedInfos->m_pGameParams, m_pSharedInfos) == K_OK
             ? K_OK
             : K_FAIL;
}

HRESULT CHint::CreateGlow() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  m_pGlowObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  if (!m_pGlowObject || m_pGlowObject->Create(1, 4, 4) != K_OK || m_pGlowObject->Lock() != K_OK) return K_FAIL;
  m_pGlowObject->SetSequentialIndices();
  PlaceSquare(m_pGlowObject, 0, GameFloat(m_pSharedInfos, u"HINT_WIDTH", 256.0f) / 2, 0, 0, 1, 1);
  m_pGlowObject->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
  m_pGlowObject->Unlock(true);
  return AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pGlowObject, kTextureFlags, kGlowTextureFlags2, 0,
                                          kSection, u"HINT_TEXTURE_FILE_NAME", u"hint.png",
                                          m_pSharedInfos->m_pGameParams, m_pSharedInfos) == K_OK
             ? K_OK
             : K_FAIL;
}

HRESULT CHint::CreateCountText() {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  m_pCountText = m_pSharedInfos->m_p3DEngine->CreateContainerText(0xFFFFFFFF, false);
  // The container is kept even when the world is missing, so that Unload can release it. The world
  // is required because it supplies the font size and is handed to the draw callback.
  if (!m_pCountText || !world) return K_FAIL;
  m_pCountText->SetDrawCallback(PrintTextCallback);
  m_pCountText->SetUserData(world);
  m_pCountText->SetScale(world->m_gameFontSize.fWidth, world->m_gameFontSize.fHeight);
  m_pCountText->SetFlags(kCountTextFlags);
  m_pCountText->SetColor(world->m_gameFontSize.dwExtra, false, 0);
  return K_OK;
}

HRESULT CHint::Load() {
  if (!m_pSharedInfos->m_p3DEngine) return K_FAIL;
  ReadCounts();
  if (CreateTimerSprite() != K_OK || CreateGlow() != K_OK || CreateCountText() != K_OK) return K_FAIL;
  UpdateCountText();
  return K_OK;
}

// Works after a partly failed Load too, as each pointer is tested. Clearing them makes a second
// call harmless and turns the drawing methods into no-ops.
HRESULT CHint::Unload() {
  if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) {
    if (m_pTimerObject) engine->ReleaseObject(m_pTimerObject);
    if (m_pGlowObject) engine->ReleaseObject(m_pGlowObject);
    if (m_pCountText) engine->ReleaseContainer(m_pCountText);
  }
  m_pTimerObject = nullptr;
  m_pGlowObject = nullptr;
  m_pCountText = nullptr;
  return K_OK;
}

void CHint::Update() {}
void CHint::Render() {}

HRESULT CHint::ReadData(CStream* pStream) { return ReadSoundIndex(pStream, &m_wSound); }

void CHint::PlaySound() {
  if (m_wSound != 0xFFFF) AddGameSound(m_pSharedInfos, m_wSound, false);
}

BYTE CHint::ChargeFrame() const {
  // A charge time of 0 or less is always charged; a charge from a profile may be anything.
  if (!(m_fChargeTime > 0.0f)) return HINT_FRAME_CHARGED;
  const float ratio = m_fCharge / m_fChargeTime;
  // Written as a negated test so that a ratio that is not a number also gives the empty frame
  // instead of reaching the cast.
  if (!(ratio > 0.0f)) return 0;
  if (ratio >= 1.0f) return HINT_FRAME_CHARGED;
  // The fraction is cut off, so the charged frame, which Click waits for, doesn't appear before
  // the charge is full.
  return (BYTE)(ratio * HINT_FRAME_CHARGED);
}

void CHint::UpdateCharge() {
  // With no hints left or the button disabled the charge stands still; it is not lost.
  if (m_wCount == 0 || !m_bButtonEnabled) return;
  m_fCharge = (float)(m_fCharge + m_pSharedInfos->m_dFrameFactor);
  // A full charge passes the limit again on the next update, so the level is told on each update
  // while it stays full, not just once.
  if (m_fCharge > m_fChargeTime) {
    m_fCharge = m_fChargeTime;
    CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
    if (CLevel* level = world ? world->CurrentLevel() : nullptr) level->OnHintCharged();
  }
  m_byChargeFrame = ChargeFrame();
}

void CHint::RenderChargeTimer(float y) {
  if (!m_pTimerObject) return;
  // A y of 0 stands for the configured place; another value centres the timer across the screen at
  // that height. Click tests the configured place only.
  const Vec3 at = y != 0.0f ? Vec3{m_pSharedInfos->m_wVirtualWidth / 2.0f, y, 0.0f} : m_vTimerPos;
  m_pTimerObject->UseOwnMatrix();
  m_pTimerObject->Identity();
  m_pTimerObject->SetPosition(&at);
  m_pTimerObject->RenderGroup(m_bButtonEnabled ? m_byChargeFrame : HINT_FRAME_DISABLED);
  if (!m_pCountText) return;
  m_pCountText->SetPosition(&at);
  m_pCountText->UpdateWorldMatrix();
  m_pCountText->Render(0);
}

void CHint::RenderChargeSteps(float y) {
  if (!m_pTimerObject) return;
  const float width = m_pSharedInfos->m_wVirtualWidth;
  const int frames[3] = {6, 10, 14};
  m_pTimerObject->UseOwnMatrix();
  for (int i = 0; i < 3; ++i) {
    // The three fixed frames stand at the quarters of the width: 256, 512 and 768 of 1024. They
    // don't depend on the current charge.
    const Vec3 at = {width * (i + 1) / 4, y, 0.0f};
    m_pTimerObject->Identity();
    m_pTimerObject->SetPosition(&at);
    m_pTimerObject->RenderGroup(frames[i]);
  }
}

// Has to follow each change of m_wCount, as the container keeps its own text. With a charset font
// the digits are first translated into the font's symbols.
void CHint::UpdateCountText() {
  if (!m_pCountText) return;
  WCHAR text[16];
  FormatW(text, 16, u"%d", (int)m_wCount);
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  if (world && world->m_iFontType == FONT_KIND_CHARSET && world->m_pStringsManager)
    world->m_pStringsManager->TranslateText(text);
  m_pCountText->SetText(text);
}

void CHint::AddHints(WORD wCount) {
  // Added as a DWORD so that the sum can't wrap before it is limited: 65530 + 10 is 65540 and
  // gives the maximum, where a WORD would give 4.
  const DWORD count = (DWORD)m_wCount + wCount;
  m_wCount = (WORD)(count > m_wMaxCount ? m_wMaxCount : count);
  UpdateCountText();
}

void CHint::FillCharge() {
  if (m_wCount == 0) return;
  m_fCharge = m_fChargeTime;
  // The frame is set along with the charge because Click looks at the frame, not at the charge.
  m_byChargeFrame = HINT_FRAME_CHARGED;
}

void CHint::ResetCharge() {
  m_fCharge = 0.0f;
  m_byChargeFrame = 0;
}

void CHint::SetButtonEnabled(BYTE bEnabled) { m_bButtonEnabled = bEnabled; }

// Returns K_OK only when a hint was taken, and spends it at once; showing the glow is left to the
// caller through ShowHint.
HRESULT CHint::Click() {
  SharedInfos* si = m_pSharedInfos;
  const GameData* data = si->m_pGameData;
  const bool developer = data && data->m_bDeveloperMode;
  // Developer mode skips the charge and count, but not the mouse test below.
  if (!developer && !(m_byChargeFrame == HINT_FRAME_CHARGED && m_wCount > 0)) return K_FAIL;
  const float h = m_fTimerHalfWidth, x = m_vTimerPos.x, y = m_vTimerPos.y;
  auto inside = [&](float px, float py) { return px > x - h && px < x + h && py > y - h && py < y + h; };
  // Both the press and the current position must be inside, so a press that began elsewhere and
  // was dragged here doesn't count.
  if (!inside(si->m_fMouseX, si->m_fMouseY) || !inside(si->m_fMousePressX, si->m_fMousePressY)) return K_FAIL;
  // The count can be 0 here in developer mode, and lowering it would wrap to 65535.
  if (m_wCount > 0) {
    --m_wCount;
    UpdateCountText();
  }
  m_fGlowPhase = 0.0f;
  m_fCharge = 0.0f;
  m_byChargeFrame = 0;
  return K_OK;
}

void CHint::ShowHint(const Vec3* pPosition, float fParallaxX, float fParallaxY, BYTE bOnTop) {
  // Null keeps the place of the previous hint.
  if (pPosition) m_vGlowPos = *pPosition;
  m_fGlowParallaxX = fParallaxX;
  m_fGlowParallaxY = fParallaxY;
  m_bGlowOnTop = bOnTop;
  m_nGlowState = eGlowFadingIn;
  m_fGlowPhase = 0.0f;
  m_fCharge = 0.0f;
  PlayGameSound(m_pSharedInfos, m_wSound, true);
  // Sets the opacity and matrix for the new place at once, so a RenderGlow before the next update
  // doesn't draw the old ones.
  UpdateGlow();
}

void CHint::UpdateGlow() {
  if (m_nGlowState == eGlowHidden) return;
  const double f = m_pSharedInfos->m_dFrameFactor;
  switch (m_nGlowState) {
    case eGlowFadingIn:
      m_fGlowPhase = (float)(m_fGlowPhase + m_fGlowFadeInSpeed * f);
      if (m_fGlowPhase > 1.0f) {
        m_nGlowState = eGlowShowing;
        m_fGlowPhase = 1.0f;
      }
      break;
    case eGlowShowing:
      // Here the phase is a countdown, not an opacity. It is put back to 1 at the end so that the
      // fading out starts at full strength.
      m_fGlowPhase = (float)(m_fGlowPhase - m_fGlowShowSpeed * f);
      if (m_fGlowPhase < 0.0f) {
        m_nGlowState = eGlowFadingOut;
        m_fGlowPhase = 1.0f;
      }
      break;
    default:
      m_fGlowPhase = (float)(m_fGlowPhase - m_fGlowFadeOutSpeed * f);
      if (m_fGlowPhase < 0.0f) {
        m_nGlowState = eGlowHidden;
        m_fGlowPhase = 0.0f;
      }
      break;
  }
  if (m_pGlowObject) {
    const bool fading = m_nGlowState == eGlowFadingIn || m_nGlowState == eGlowFadingOut;
    // A phase of 0.5 gives an opacity of 127. The limits guard the conversion against a phase
    // outside 0 to 1.
    const float phase = m_fGlowPhase < 0.0f ? 0.0f : m_fGlowPhase > 1.0f ? 1.0f : m_fGlowPhase;
    if (fading) m_pGlowObject->SetAlpha((int)(phase * 255));
    else if (m_nGlowState == eGlowShowing) m_pGlowObject->SetAlpha(255);
  }
  // The angle stays in [0, 2 pi) whatever the frame's length.
  m_fGlowAngle = (float)std::fmod(m_fGlowAngle - kGlowTurn * f, kTwoPi);
  // fmod keeps the sign of its first argument, so 0.05 - 0.1 leaves -0.05, which one full turn
  // raises to about 6.233.
  if (m_fGlowAngle < 0.0f) m_fGlowAngle = (float)(m_fGlowAngle + kTwoPi);
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!m_pGlowObject || !data) return;
  m_pGlowObject->UseOwnMatrix();
  // The matrix is rebuilt from the scene camera on each update, which is why the angle is kept as
  // a total and not as a step. The parallax factors let the glow move along with the layer it
  // marks.
  m_pGlowObject->SetMatrix(&data->m_matSceneCamera);
  const Vec3 offset = {data->m_vParallax.x * m_fGlowParallaxX + m_vGlowPos.x,
                       data->m_vParallax.y * m_fGlowParallaxY + m_vGlowPos.y, 0.0f};
  m_pGlowObject->Translate(&offset);
  m_pGlowObject->RotateZ(m_fGlowAngle);
}

void CHint::RenderGlow() {
  if (m_nGlowState != eGlowHidden && m_pGlowObject) m_pGlowObject->Render();
}

void CHint::HideHint() {
  // A glow already fading out is left alone, or it would jump back to full strength.
  if (m_nGlowState == eGlowFadingIn || m_nGlowState == eGlowShowing) {
    m_nGlowState = eGlowFadingOut;
    m_fGlowPhase = 1.0f;
  }
}

void CHint::ClearHint() {
  m_nGlowState = eGlowHidden;
  m_fGlowPhase = 0.0f;
}

HRESULT CHint::Write(CStream* pStream) {
  // The order and types here are the stored format, and Read must match them. The timer's frame
  // isn't stored, as UpdateCharge derives it from the charge.
  return pStream && WriteValue(pStream, m_bButtonEnabled) && WriteValue(pStream, m_fCharge) &&
                 WriteValue(pStream, m_wCount)
             ? K_OK
             : K_FAIL;
}

HRESULT CHint::Read(CStream* pStream) {
  if (!pStream || !ReadValue(pStream, &m_bButtonEnabled) || !ReadValue(pStream, &m_fCharge) ||
      !ReadValue(pStream, &m_wCount))
    return K_FAIL;
  // The replacement must come before the limit, so that a start count above the maximum is cut as
  // well.
  if (m_wCount == HINT_COUNT_UNSET) m_wCount = m_wStartCount;
  // Neither a stored count nor the start count passes the maximum.
  if (m_wCount > m_wMaxCount) m_wCount = m_wMaxCount;
  UpdateCountText();
  return K_OK;
}
