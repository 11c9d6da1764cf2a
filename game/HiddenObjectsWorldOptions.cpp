// The options file, the developer switches of prefetch.params and the world's identity.
#include <cmath>
#include <cstring>
#include <new>

#include <wincrypt.h>

#include "BrightnessManager.h"
#include "FileStream.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Log.h"
#include "Modules.h"
#include "MusicManager.h"
#include "OptionsFile.h"
#include "ResultCodes.h"
#include "SaveFileStream.h"
#include "SoundsManager.h"
#include "Strings.h"
#include "StringsManager.h"
#include "WideText.h"

namespace {

// Resource mode 2 (the main packer), the game's flags.
const DWORD kIdentityFlags = 0x2422;
const WCHAR kFamilyName[] = u"Lyxmere";
const WCHAR kDataFolder[] = u"Data_full_Win32\\";
const WCHAR kOptionsFile[] = u"options.sav";
const WCHAR kPrefetchFile[] = u"prefetch.params";
const BYTE kPrefetchMark = 2;

float ClampedVolume(float v) {
  if (!(v > 0.0f)) return 0.0f;  // below 0, or no number
  return v > 1.0f ? 1.0f : v;
}

int ClampedLanguage(int language) {
  if (language < 0) return 0;
  return language > LANGUAGE_COUNT - 1 ? LANGUAGE_COUNT - 1 : language;
}

bool ReadUnits(CStream* pStream, WCHAR* pszOut, DWORD nUnits) {
  WCHAR field[OPTIONS_EMAIL_UNITS + 1];
  // The text is read into a local field and ended there first, so a failed read leaves pszOut as
  // it was. pszOut needs room for nUnits + 1 characters.
  if (nUnits > OPTIONS_EMAIL_UNITS || !pStream->Read(field, sizeof(WCHAR), nUnits)) return false;
  field[nUnits] = 0;
  memcpy(pszOut, field, (nUnits + 1) * sizeof(WCHAR));
  return true;
}

bool ReadInvertedText(CStream* pStream, WCHAR* pszOut, DWORD nUnits) {
  if (!ReadUnits(pStream, pszOut, nUnits)) return false;
  InvertChars(pszOut);
  return true;
}

// The protected block's password, or an empty one when it is not this user's: a block from
// another machine or account cannot be unprotected here.
void UnprotectPassword(BYTE* pBlock, DWORD nBytes, WCHAR* pszPassword) {
  // Emptied before the attempt, so that a block that can't be unprotected leaves an empty password
  // and not the previous one.
  pszPassword[0] = 0;
  DATA_BLOB block{nBytes, pBlock};
  DATA_BLOB clear{0, nullptr};
  // With CRYPTPROTECT_UI_FORBIDDEN the call fails where it would otherwise have to show a prompt.
  if (!CryptUnprotectData(&block, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &clear)) return;
  // The size comes in bytes: 10 bytes make 5 characters, and an odd last byte is dropped. The cap
  // keeps the copy and its ending zero inside pszPassword.
  DWORD units = clear.cbData / sizeof(WCHAR);
  if (units > OPTIONS_PASSWORD_UNITS) units = OPTIONS_PASSWORD_UNITS;
  memcpy(pszPassword, clear.pbData, units * sizeof(WCHAR));
  pszPassword[units] = 0;
  // CryptUnprotectData allocates this buffer and leaves freeing it to the caller; the clear text
  // is wiped first, while the memory is still ours.
  memset(clear.pbData, 0, clear.cbData);
  LocalFree(clear.pbData);
}

// After the e-mail: the older form ends, or the protected block follows. The password stays as
// it was when the block is cut or too large to be one.
HRESULT ReadPassword(CStream* pStream, WCHAR* pszField, WCHAR* pszPassword, const WCHAR* pszLogPath) {
  DWORD left = 0;
  const bool knowsLeft = pStream->GetBytesLeft(&left);
  DWORD n = 0;
  // With the length known, nothing left means the older form, and the field read before the e-mail
  // is the password. With it unknown, a failed read of the size is taken as that same end. This
  // test also fills n for the steps below.
  if ((knowsLeft && left == 0) || (!ReadValue(pStream, &n) && !knowsLeft)) {
    StrCopyW(pszPassword, OPTIONS_PASSWORD_UNITS + 1, pszField);
    return K_OK;
  }
  // One to three bytes left can't hold the four-byte size, so the file is cut.
  if (knowsLeft && left < sizeof n) return K_FAIL;
  if (n == 0) {
    pszPassword[0] = 0;
    return K_OK;
  }
  // This check must come before the read, because the block goes into a fixed array on the stack.
  if (n > PROTECTED_PASSWORD_MAX_BYTES) {
    PrintLog(pszLogPath, true, u"# CHiddenObjectsWorld::LoadOptions failed! protected password block of %u bytes\n", n);
    return K_FAIL;
  }
  BYTE block[PROTECTED_PASSWORD_MAX_BYTES];
  if (!pStream->Read(block, 1, n)) return K_FAIL;
  // A block that can't be unprotected still gives K_OK: the other options stay valid and only the
  // password comes out empty.
  UnprotectPassword(block, n, pszPassword);
  return K_OK;
}

}  // namespace

HRESULT CHiddenObjectsWorld::LoadOptions(const WCHAR* appName) {
  SetIdentity(kIdentityFlags, kFamilyName, appName, kDataFolder, 0);
  LoadPrefetchParams();
  GameData* data = m_pSharedInfos->m_pGameData;
  // A platform number outside the table falls back to PLATFORM_WIN32, which keeps the index into
  // g_aPlatforms in range.
  const int platform = m_iPlatform >= 0 && m_iPlatform < PLATFORM_COUNT ? m_iPlatform : PLATFORM_WIN32;
  FormatW(data->m_szRawFolder, MAX_PATH, u"_raw.%s.%s/", u"full", g_aPlatforms[platform].szName);

  HRESULT result = K_FAIL;
  WCHAR path[MAX_PATH];
  if (GetUserFileName(kOptionsFile, false, path) >= 0) {
    CFileStream stream(path, STREAM_READ);
    if (stream.Open() >= 0) {
      result = ReadOptions(&stream);
      stream.Close();
    }
  }
  // ReadOptions limits the slot only once it has read one. This repeats the limit for a file that
  // is absent or fails earlier, when the slot still holds its former value.
  if (data->m_nSaveSlot > SAVE_SLOT_COUNT - 1) data->m_nSaveSlot = SAVE_SLOT_COUNT - 1;
  return result;
}

// Reads the fields strictly in file order and stores them as it goes. A file cut halfway returns
// K_FAIL, but the values read up to there stay in force and the later ones keep what they had.
HRESULT CHiddenObjectsWorld::ReadOptions(CStream* pStream) {
  GameData* data = m_pSharedInfos->m_pGameData;
  WORD version = 0;
  BYTE mark = 0;
  // Version and mark are tested before anything is stored, so a file of another form changes no
  // option.
  if (!ReadValue(pStream, &version) || version != OPTIONS_VERSION) return K_FAIL;
  if (!ReadValue(pStream, &mark) || mark != OPTIONS_MARK) return K_FAIL;
  if (!ReadValue(pStream, &m_pSharedInfos->m_bFullscreen)) return K_FAIL;
  int32_t language = 0;
  if (!ReadValue(pStream, &language)) return K_FAIL;
  m_nLanguage = ClampedLanguage(language);
  if (!ReadValue(pStream, &data->m_nSaveSlot)) return K_FAIL;
  if (data->m_nSaveSlot > SAVE_SLOT_COUNT - 1) data->m_nSaveSlot = SAVE_SLOT_COUNT - 1;
  float volume = 0.0f;
  if (!ReadValue(pStream, &volume)) return K_FAIL;
  m_fMusicVolume = ClampedVolume(volume);
  if (!ReadValue(pStream, &volume)) return K_FAIL;
  m_fSoundVolume = ClampedVolume(volume);
  BYTE brightness = 0;
  if (!ReadValue(pStream, &brightness)) return K_FAIL;
  m_nBrightness = brightness;
  for (int i = 0; i < SAVE_SLOT_COUNT; ++i)
    if (ReadProfileName(data->m_szProfileName[i], pStream) < 0) return K_FAIL;
  BYTE registered = 0;
  if (!ReadValue(pStream, &registered)) return K_FAIL;
  data->m_bWebRegistered = registered != 0;
  if (!ReadInvertedText(pStream, data->m_szWebLogin, OPTIONS_LOGIN_UNITS)) return K_FAIL;
  // Held aside because only what follows the e-mail tells whether this field or the protected
  // block gives the password.
  WCHAR passwordField[OPTIONS_PASSWORD_UNITS + 1];
  if (!ReadInvertedText(pStream, passwordField, OPTIONS_PASSWORD_UNITS)) return K_FAIL;
  if (!ReadInvertedText(pStream, data->m_szWebEmail, OPTIONS_EMAIL_UNITS)) return K_FAIL;
  const HRESULT result = ReadPassword(pStream, passwordField, data->m_szWebPassword, m_pSharedInfos->m_szLogPath);
  memset(passwordField, 0, sizeof passwordField);
  return result;
}

HRESULT CHiddenObjectsWorld::SaveOptions() {
  WCHAR path[MAX_PATH];
  if (GetUserFileName(kOptionsFile, true, path) < 0) return K_FAIL;
  const bool audio = m_pAudioEngine != nullptr;
  // Checked before the file is opened, since the values come from these managers. The sound and
  // music managers are needed only when there is an audio engine.
  if (!m_pStringsManager || !m_pBrightnessManager || (audio && (!m_pSoundsManager || !m_pMusicManager)))
    return K_FAIL;
  const GameData* data = m_pSharedInfos->m_pGameData;
  OptionsValues values;
  values.bFullscreen = m_pSharedInfos->m_bFullscreen;
  // Language, volumes and brightness are taken from the managers that hold the current values, not
  // from the members LoadOptions filled.
  values.nLanguage = m_pStringsManager->m_nLanguage;
  values.nSaveSlot = data->m_nSaveSlot;
  // Without an audio device the volumes read at the start are kept, not lost.
  values.fMusicVolume = audio ? m_pMusicManager->m_fVolume : m_fMusicVolume;
  values.fSoundVolume = audio ? m_pSoundsManager->m_fVolume : m_fSoundVolume;
  // The file keeps brightness in one byte; without the cap, 300 would wrap round to 44.
  values.nBrightness = (BYTE)(m_pBrightnessManager->m_wBrightness > 255 ? 255 : m_pBrightnessManager->m_wBrightness);
  for (int i = 0; i < SAVE_SLOT_COUNT; ++i) values.apszProfileName[i] = data->m_szProfileName[i];
  values.bWebRegistered = data->m_bWebRegistered;
  values.pszLogin = data->m_szWebLogin;
  // The password is left out of the plain fields and goes through WriteProtectedPassword after
  // them, the order in which ReadOptions expects the block.
  values.pszPasswordField = nullptr;
  values.pszEmail = data->m_szWebEmail;

  CSaveFileStream stream(path);
  if (stream.Open() < 0) return K_FAIL;
  // Commit is reached only when both parts were written; a failed write closes the stream without
  // it.
  if (!WriteOptionsFields(&stream, values) || !WriteProtectedPassword(&stream, data->m_szWebPassword)) {
    stream.Close();
    return K_FAIL;
  }
  return stream.Commit();
}

HRESULT CHiddenObjectsWorld::LoadPrefetchParams() {
  GameData* data = m_pSharedInfos->m_pGameData;
  // Both are set on before the file is tried, so they stay on when it is absent, cut or bears
  // another mark.
  data->m_bWebScoringEnabled = 1;
  data->m_bLinksEnabled = 1;
  HRESULT result = K_FAIL;
  WCHAR path[MAX_PATH];
  FormatW(path, MAX_PATH, u"%s%s", m_pSharedInfos->m_szDataPath, kPrefetchFile);
  CFileStream stream(path, STREAM_READ);
  if (stream.Open() >= 0) {
    BYTE mark = 0;
    BYTE switches[5];
    // The five switches are read as one block and applied only when all of them arrived, so a
    // short file changes none.
    if (ReadValue(&stream, &mark) && mark == kPrefetchMark && stream.Read(switches, 1, sizeof switches)) {
      data->m_bDeveloperMode = switches[0] != 0;
      data->m_bWebScoringEnabled = switches[1] != 0;
      data->m_bLinksEnabled = switches[2] != 0;
      m_bForceCharsetFont = switches[4] != 0;
    }
    stream.Close();
    // K_OK means that the file opened, even if its mark or length was wrong and the switches were
    // not applied.
    result = K_OK;
  }
  // Set after the file is read, so that the debug text follows the developer switch just loaded.
  data->m_bDebugText = data->m_bDeveloperMode;
  return result;
}
