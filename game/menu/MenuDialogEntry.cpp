// The menu's text entry: the profile name and the web account, typed and committed.
#include <cstring>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "MenuDialog.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "WideText.h"

namespace {

// The same number as eItemFirstSlot in MenuDialogItems.cpp; the slot index is added to it to get
// the slot's label.
const int kFirstSlotItem = 43;
const WCHAR kSection[] = u"MENU_DIALOG";
// Names that turn developer mode on; settings, so that a build can change or clear them.
const WCHAR kDeveloperNameKeys[2][24] = {u"DEVELOPER_NAME_1", u"DEVELOPER_NAME_2"};
const WCHAR* const kDeveloperNameDefaults[2] = {u"qwintos", u"plovy"};

// The test game a developer name with '*' fills the slot with.
const float kTestGameTicks = 1680.0f;
const BYTE kTestGameMinutes = 21;
const BYTE kTestGameHours = 11;

bool IsSpace(WCHAR c) { return c == u' '; }

// The text without its leading and trailing spaces, into out (cap units).
void Trim(const WCHAR* text, WCHAR* out, size_t cap) {
  while (IsSpace(*text)) ++text;
  // Leading spaces are skipped before the copy, so they use up none of the room in out. Trailing
  // ones are cut afterwards; a text of spaces alone ends up empty.
  StrCopyW(out, cap, text);
  size_t length = StrLenW(out);
  while (length > 0 && IsSpace(out[length - 1])) out[--length] = 0;
}

}  // namespace

bool CMenuDialog::IsEntryMasked() const { return m_nDialogId == eDialogPassword; }

// True only when the entry was finished and committed in this call. K_OK from OnEntryChar is what
// ends it; on any other result the page goes on waiting for typing.
bool CMenuDialog::RunTextEntry() {
  const MenuEntryField* field = GetEntryField(m_nDialogId);
  if (!field || !m_pEntryNode) return false;
  if (OnEntryChar(field->nMaxLength, field->szCharset) != K_OK) return false;
  CommitEntry();
  return true;
}

// Reached from the keyboard through RunTextEntry and from the validate button through OnValidate,
// so both store the text in the same way. The setters work on a copy of m_szEntry and show the
// next page after storing.
void CMenuDialog::CommitEntry() {
  switch (m_nDialogId) {
    case eDialogProfileName:
      SetProfileName(m_szEntry);
      break;
    case eDialogLogin:
      SetLogin(m_szEntry);
      break;
    case eDialogPassword:
      SetPassword(m_szEntry);
      break;
    case eDialogEmail:
      SetEmail(m_szEntry);
      break;
    default:
      break;
  }
}

// The entry as the player typed it, for a character-set font converted back.
static void UntranslatedEntry(CManagedWorld* world, bool charset, const WCHAR* text, WCHAR* out, size_t cap) {
  // UntranslateText changes its buffer in place, so it gets the copy and the caller's text stays
  // as typed.
  StrCopyW(out, cap, text);
  if (charset && world && world->m_pStringsManager) world->m_pStringsManager->UntranslateText(out);
}

void CMenuDialog::SetProfileName(const WCHAR* szText) {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = si->m_pGameData;
  WCHAR typed[DIALOG_ENTRY_SIZE];
  UntranslatedEntry(ManagedWorld(), UsesCharsetFont(), szText, typed, DIALOG_ENTRY_SIZE);
  WCHAR name[DIALOG_ENTRY_SIZE];
  Trim(typed, name, DIALOG_ENTRY_SIZE);
  const int slot = CurrentSlot();
  // An empty name, or one of spaces only, changes nothing and still goes on to the play page.
  if (name[0]) {
    // A name equal to the slot's own label is not stored. A slot that was never named then keeps
    // taking its label from the strings, in whatever language is set.
    if (StrCmpW(name, ItemString(kFirstSlotItem + slot)) != 0)
      StrCopyW(data->m_szProfileName[slot], PROFILE_NAME_LENGTH, name);
    for (int k = 0; k < 2; ++k) {
      WCHAR reserved[PROFILE_NAME_LENGTH];
      // The default goes in first so that it also holds when there are no game parameters to ask.
      StrCopyW(reserved, PROFILE_NAME_LENGTH, kDeveloperNameDefaults[k]);
      if (si->m_pGameParams)
        si->m_pGameParams->GetString(kSection, kDeveloperNameKeys[k], kDeveloperNameDefaults[k], reserved,
                                     PROFILE_NAME_LENGTH - 1);
      const size_t length = StrLenW(reserved);
      // A cleared setting switches its name off. Without this test a length of 0 would match the
      // start of any name, and a lone star would pass the second check below.
      if (length == 0) continue;
      if (StrCmpW(name, reserved) == 0) {
        data->m_bDeveloperMode = 1;
        data->m_bNoScorePrompt = 1;
        data->m_bDebugText = 1;
      } else if (StrNCmpW(name, reserved, length) == 0 && name[length] == u'*' && name[length + 1] == 0) {
        // Reached by the reserved name followed by exactly one star. Unlike the plain name it
        // leaves m_bNoScorePrompt alone.
        data->m_bDeveloperMode = 1;
        data->m_bDebugText = 1;
        // The bonus mode and anything above it fall back to the story record.
        const DWORD mode = data->m_nPlayMode < PLAY_MODE_BONUS ? data->m_nPlayMode : PLAY_MODE_STORY;
        SaveSlotRecord& record = data->m_saveSlots[mode][slot];
        // In use and finished together make the play page offer a restart, and the unlocked bonus
        // enables its row. The play time fields are filled because FormatPlayTime reads those for
        // a record in use.
        record.m_bInUse = 1;
        record.m_bFinished = 1;
        record.m_bUploaded = 0;
        record.m_bBonusUnlocked = 1;
        record.m_fPlayTicks = kTestGameTicks;
        record.m_byPlayMinutes = kTestGameMinutes;
        record.m_byPlayHours = kTestGameHours;
      }
    }
  }
  Show(eDialogPlay);
}

// A typed account field into its place (cut to its size), then the next page.
static void StoreAccountField(CMenuDialog* menu, CManagedWorld* world, bool charset, const WCHAR* text, WCHAR* field,
                              size_t units, int nextDialog) {
  // An empty entry keeps both the stored field and the page as they are.
  if (!text || !text[0]) return;
  WCHAR typed[DIALOG_ENTRY_SIZE];
  UntranslatedEntry(world, charset, text, typed, DIALOG_ENTRY_SIZE);
  StrCopyW(field, units, typed);
  memset(typed, 0, sizeof typed);
  menu->Show(nextDialog);
}

// The account pages form a chain: a login leads to the password page, a password to the email
// page, and an accepted email starts the registration. The size is passed in characters, hence the
// division by sizeof(WCHAR).
void CMenuDialog::SetLogin(const WCHAR* szText) {
  GameData* data = m_pSharedInfos->m_pGameData;
  StoreAccountField(this, ManagedWorld(), UsesCharsetFont(), szText, data->m_szWebLogin,
                    sizeof data->m_szWebLogin / sizeof(WCHAR), eDialogPassword);
}

void CMenuDialog::SetPassword(const WCHAR* szText) {
  GameData* data = m_pSharedInfos->m_pGameData;
  StoreAccountField(this, ManagedWorld(), UsesCharsetFont(), szText, data->m_szWebPassword,
                    sizeof data->m_szWebPassword / sizeof(WCHAR), eDialogEmail);
}

// Does not go through StoreAccountField, because the address must pass a check before it replaces
// the stored one.
void CMenuDialog::SetEmail(const WCHAR* szText) {
  if (!szText || !szText[0]) return;
  GameData* data = m_pSharedInfos->m_pGameData;
  WCHAR typed[DIALOG_ENTRY_SIZE];
  UntranslatedEntry(ManagedWorld(), UsesCharsetFont(), szText, typed, DIALOG_ENTRY_SIZE);
  int ats = 0;
  bool dot = false;
  for (const WCHAR* p = typed; *p; ++p) {
    ats += *p == u'@';
    dot = dot || *p == u'.';
  }
  if (ats != 1 || !dot || StrLenW(typed) < 5) return;
  StrCopyW(data->m_szWebEmail, sizeof data->m_szWebEmail / sizeof(WCHAR), typed);
  Show(eDialogRegistering);
  // Starts the web exchange; closing the registering page sets the step back to 0.
  m_nWebStep = 1;
}
