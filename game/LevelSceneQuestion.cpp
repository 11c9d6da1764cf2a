// The question that may close a param: its text and up to four answers laid out in random
// slots, the darkened screen they are shown on, the choice and the chosen answer's outcome.
#include <initializer_list>

#include "Background.h"
#include "Dialog.h"
#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "LevelAction.h"
#include "LevelScene.h"
#include "Random.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "Tooltip.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "menu/MenuDialog.h"

namespace {

const WCHAR kMissingGameString[] = u"MISSING GAME STRING !!!";
// The step is multiplied by the frame factor, so at a factor of 1 the darkening takes about ten
// updates to go from 0 to 1.
const float kQuestionFadeStep = 0.1f;
const DWORD kQuestionFlags = TEXT_SCREEN_CENTER_X;
const DWORD kAnswerFlags = TEXT_SCREEN_CENTER_X | TEXT_HIT_MARGIN;
const DWORD kRightAnswerOutline = 0xff00ff00u;
const DWORD kWrongAnswerOutline = 0xffff0000u;
// Heights of the four slots in one column, and the staggered two columns (x as a quarter of
// the width to the left or right of the centre).
const float kColumnHeights[SCENE_ANSWER_COUNT] = {0.25f, 0.40625f, 0.5625f, 0.71875f};
const float kStaggeredX[SCENE_ANSWER_COUNT] = {-0.25f, 0.25f, -0.25f, 0.25f};
const float kStaggeredHeights[SCENE_ANSWER_COUNT] = {0.421875f, 0.296875f, 0.671875f, 0.546875f};

// Swaps the top byte of the colour and keeps the other three: 0xff00ff00 with alpha 128 becomes
// 0x8000ff00. Only the low byte of alpha counts, so 256 would come out as 0; callers must clamp
// first.
DWORD WithAlpha(DWORD color, int alpha) { return (color & 0x00FFFFFFu) | ((DWORD)(alpha & 0xFF) << 24); }

}  // namespace

// Fetches a game string, turns its line-break symbols into line feeds and wraps the result into
// pszOut, which must have room for QUESTION_TEXT_SIZE characters. An unknown id is not an error:
// the missing-string text takes the same path and shows up on screen. Without a world or font the
// text is copied with its line feeds but not wrapped.
void CLevelScene::WrapGameString(int nId, WCHAR* pszOut, float fWidth) {
  CHiddenObjectsWorld* world = World();
  const CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  const bool known = strings && nId >= 0 && (DWORD)nId < strings->m_nCount;
  WCHAR source[QUESTION_TEXT_SIZE];
  StrCopyW(source, QUESTION_TEXT_SIZE, known ? strings->GetString(nId) : kMissingGameString);
  // The break symbol goes through the strings manager's symbol table, and a plain bar stands in
  // when there is no manager. A table entry of 0 switches the replacement off.
  const WCHAR lineBreak = strings ? strings->m_awSymbols[(BYTE)'|'] : u'|';
  for (WCHAR* c = source; *c; ++c)
    if (lineBreak && *c == lineBreak) *c = u'\n';
  if (!world || !world->m_pFont) {
    StrCopyW(pszOut, QUESTION_TEXT_SIZE, source);
    return;
  }
  const int language = strings ? strings->m_nLanguage : -1;
  // For languages flagged as having no spaces, the wrap below is given 0 in place of the space
  // symbol. The range test keeps an unknown language from indexing outside g_aLanguages.
  const bool noSpaces = language >= 0 && language < LANGUAGE_COUNT && g_aLanguages[language].bNoSpaces;
  // The limits come before the cast because converting a float outside the WORD range is
  // undefined. A border wider than the space gives a negative width, which becomes 0, and 70000
  // becomes 65535.
  const WORD width = fWidth > 0.0f ? (fWidth < 65535.0f ? (WORD)fWidth : (WORD)65535) : (WORD)0;
  const FontSizeSettings& size = world->m_gameFontSize;
  // The wrap is bounded by the buffer it fills: line feeds it adds may make the text longer.
  world->m_pFont->WordWrap(size.fWidth, size.fHeight, source, pszOut, QUESTION_TEXT_SIZE, width,
                           noSpaces || !strings ? 0 : strings->m_awSymbols[(BYTE)' '],
                           strings ? strings->m_szNoBreakAfter : u"", strings ? strings->m_szNoBreakBefore : u"");
}

// Moves the used answers into preferred slots when fewer than four have text. It only swaps
// entries of m_abAnswerOrder, so the order stays a permutation and no answer is lost or doubled.
// LayoutQuestion must have filled the order and checked the current param, which is read here
// without a test.
void CLevelScene::ArrangeAnswerSlots() {
  const SceneParam* p = CurrentSceneParam();
  BYTE* order = m_abAnswerOrder;
  auto holds = [&](int slot) { return p->m_answers[order[slot]].m_nAnswerText != -1; };
  auto swap = [&](int a, int b) {
    const BYTE t = order[a];
    order[a] = order[b];
    order[b] = t;
  };
  int n = 0;
  for (const SceneAnswer& answer : p->m_answers)
    if (answer.m_nAnswerText != -1) ++n;
  // A single answer goes to slot 2. With the order {3, 1, 0, 2} and text only in answer 1, slot 1
  // holds it, and the swap gives {3, 0, 1, 2}.
  if (n == 1 && !holds(2)) {
    for (int s : {0, 1, 3})
      if (holds(s)) {
        swap(2, s);
        break;
      }
  } else if (n == 2) {
    // Two answers end in slots 1 and 3. If they start in slots 0 and 2, the first moves to 1; slot
    // 1 is then taken, so the second moves to 3. An answer already in slot 1 or 3 stays put.
    for (int from : {0, 2}) {
      if (!holds(from)) continue;
      if (!holds(1))
        swap(from, 1);
      else if (!holds(3))
        swap(from, 3);
    }
  } else if (n == 3 && holds(0)) {
    // With three answers slot 0 is the one left empty. Since slot 0 is in use, exactly one of
    // slots 1 to 3 is free, and the first swap settles it.
    for (int s : {1, 2, 3})
      if (!holds(s)) {
        swap(0, s);
        break;
      }
  }
}

// Opens the question: resets the choice and the fade, wraps the texts into the shared game data,
// then shuffles and arranges the slots. The resets come before the early return, so the question
// counts as open even when there is no param or game data to lay out.
void CLevelScene::LayoutQuestion() {
  m_nChosenAnswer = SCENE_NO_ANSWER;
  m_bQuestionOpen = 1;
  m_fQuestionFade = 0.0f;
  SceneParam* p = CurrentSceneParam();
  GameData* data = m_pSharedInfos->m_pGameData;
  if (!p || !data) return;
  const float w = m_pSharedInfos->m_wVirtualWidth;
  WrapGameString(p->m_nQuestionText, data->m_szQuestionText, w - data->m_wQuestionTextBorder);
  // Layout 1 stacks the answers in one column and gives each the full width; any other layout has
  // two columns, so the wrap gets half. The border is taken off after halving.
  const float answerWidth = (p->m_nAnswerLayout == 1 ? w : w / 2) - data->m_wAnswersTextBorder;
  for (DWORD k = 0; k < SCENE_ANSWER_COUNT; ++k) {
    if (p->m_answers[k].m_nAnswerText != -1)
      WrapGameString(p->m_answers[k].m_nAnswerText, data->m_aszAnswerText[k], answerWidth);
    else
      data->m_aszAnswerText[k][0] = 0;
  }
  bool taken[SCENE_ANSWER_COUNT] = {};
  for (DWORD slot = 0; slot < SCENE_ANSWER_COUNT; ++slot) {
    // Shifting a 32-bit draw right by 30 leaves its top two bits, a value from 0 to 3; 0xC0000000
    // gives 3. Values already used are drawn again until a free one comes up, so a layout uses
    // four draws or more.
    DWORD value = RandomNext(m_pSharedInfos) >> 30;
    while (taken[value]) value = RandomNext(m_pSharedInfos) >> 30;
    taken[value] = true;
    m_abAnswerOrder[slot] = (BYTE)value;
  }
  ArrangeAnswerSlots();
}

// Advances the darkening, held at 1, and keeps the object fades running behind the question. The
// result of UpdateFades is dropped: this returns 0 even while objects are still fading.
int CLevelScene::UpdateQuestion() {
  m_fQuestionFade = (float)(m_fQuestionFade + m_pSharedInfos->m_dFrameFactor * kQuestionFadeStep);
  if (m_fQuestionFade > 1.0f) m_fQuestionFade = 1.0f;
  UpdateFades();
  return 0;
}

// Draws the question and also handles its input. A click on an answer only records the choice;
// from the next call on, a navigation button confirms it through AnswerQuestion. K_OK means an
// answer is or has just been chosen, K_FAIL that the question still waits or that world, data or
// param is absent.
HRESULT CLevelScene::RenderQuestion() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  const SceneParam* p = CurrentSceneParam();
  if (!world || !data || !p) return K_FAIL;
  // A fade of 0.5 gives 127 and a fade of 0 is raised to 1. The upper limit matters because
  // WithAlpha keeps only the low byte.
  int alpha = (int)(m_fQuestionFade * 255.0f);
  if (alpha < 1) alpha = 1;
  if (alpha > 255) alpha = 255;
  if (world->m_pBackground) world->m_pBackground->RenderFade(alpha);
  const SharedInfos* si = m_pSharedInfos;
  const float w = si->m_wVirtualWidth, h = si->m_wVirtualHeight;
  const FontSizeSettings& size = world->m_gameFontSize;
  int hovered = -1;
  if (world->m_pFont) {
    Vec3 end;
    const Vec3 top = {0.0f, h / 16, 0.0f};
    world->m_pFont->Print(&end, data->m_szQuestionText, &top, kQuestionFlags, WithAlpha(size.dwExtra, alpha), size.fWidth,
                          size.fHeight, nullptr, nullptr, 0);
    const float pointer[2] = {si->m_fMouseX, si->m_fMouseY};
    for (DWORD slot = 0; slot < SCENE_ANSWER_COUNT; ++slot) {
      // The slot decides where a text is drawn, the order byte decides which answer it is. A byte
      // out of range is read as answer 0, which keeps the index inside m_answers.
      const BYTE o = m_abAnswerOrder[slot] < SCENE_ANSWER_COUNT ? m_abAnswerOrder[slot] : 0;
      const SceneAnswer& answer = p->m_answers[o];
      if (answer.m_nAnswerText == -1) continue;
      const Vec3 at = p->m_nAnswerLayout == 1 ? Vec3{0.0f, h * kColumnHeights[slot], 0.0f}
                                              : Vec3{w * kStaggeredX[slot], h * kStaggeredHeights[slot], 0.0f};
      DWORD color = size.dwExtra;
      // The chosen answer's colour wins over the developer's colours, so the choice stays visible
      // while debug outlines are on.
      if (o == m_nChosenAnswer)
        color = data->m_nQuestionTextColor;
      else if (data->m_bDeveloperMode && data->m_bDebugOutlines)
        color = answer.m_bOutcomeA ? kRightAnswerOutline : kWrongAnswerOutline;
      world->m_pFont->Print(&end, data->m_aszAnswerText[o], &at, kAnswerFlags, WithAlpha(color, alpha), size.fWidth,
                            size.fHeight, pointer, nullptr, 0);
      // Print was given the pointer, and a nonzero end.z is taken as a hit. The first slot hit
      // wins if two overlap, and what is kept is the answer's index, not its slot, ready to go
      // into m_nChosenAnswer.
      if (end.z != 0.0f && hovered < 0) hovered = (int)o;
    }
  }
  CMenuDialog* dialog = world->m_pMenuDialog;
  // Once a choice is stored this branch returns before the click test further down, so the player
  // cannot switch to another answer until LayoutQuestion resets the choice.
  if (m_nChosenAnswer < SCENE_ANSWER_COUNT) {
    if (dialog) {
      dialog->HideNavButtons();
      dialog->ShowNavButtons(false, true, false);
      dialog->UpdateNavButtons();
      dialog->RenderNavButtons();
      if (dialog->GetClickedNavButton() != NAV_NONE) {
        dialog->PlayClickSound();
        // The outcome may move the scene to another param or level, so p and the texts should not
        // be used after this call.
        AnswerQuestion();
      }
    }
    return K_OK;
  }
  if (si->m_mouseClicked[0] && hovered >= 0) {
    m_nChosenAnswer = (BYTE)hovered;
    if (dialog) dialog->PlayClickSound();
    return K_OK;
  }
  return K_FAIL;
}

// Applies one outcome in a fixed order: text, tooltip reveal, object actions, the move to a level,
// param or the exits, then the level-param action, the tooltip check and the sound. The outcome is
// still read after the move, so it must stay valid through it.
void CLevelScene::RunOutcome(SceneOutcome* o) {
  if (o->m_nText != -1) QueueText(o->m_nText);
  if (o->m_actions[eOutcomeRevealInTooltip]) o->m_actions[eOutcomeRevealInTooltip]->Execute(m_nIndex);
  for (int k : {eOutcomeShow, eOutcomeHide, eOutcomeClearToFind, eOutcomeSetToFind})
    if (o->m_actions[k]) o->m_actions[k]->Execute(-1);
  CHiddenObjectsWorld* world = World();
  // A next level takes precedence over a next param: with level 5 and param 2 both set, only the
  // level is followed.
  if (o->m_nNextLevel != -1)
    GoToLevelOrFinish(o->m_nNextLevel);
  else if (o->m_nNextParam != -1 && world)
    world->GoToParam(o->m_nNextParam);
  else if (o->m_nNextParam == -1)
    // An outcome that names no level and no param ends the question in the exits.
    EnterStateChain((int)LEVEL_STATE_EXITS);
  if (o->m_actions[eOutcomeSetLevelParam]) o->m_actions[eOutcomeSetLevelParam]->Execute(-1);
  CheckTooltipsCompleted();
  PlayGameSound(m_pSharedInfos, o->m_wSound, false);
}

// Closes the question and runs outcome A or B of the chosen answer. The open flag is cleared
// first, because clearing it afterwards would also undo a flag set while the outcome ran.
HRESULT CLevelScene::AnswerQuestion() {
  SceneParam* p = CurrentSceneParam();
  if (!p || m_nChosenAnswer >= SCENE_ANSWER_COUNT) return K_FAIL;
  m_bQuestionOpen = 0;
  SceneAnswer& answer = p->m_answers[m_nChosenAnswer];
  RunOutcome(answer.m_bOutcomeA ? &answer.m_outcomeA : &answer.m_outcomeB);
  return K_OK;
}
