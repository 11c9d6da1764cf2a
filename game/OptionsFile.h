// The fields of options.sav, written the one way both the world and the tests' writer use.
#pragma once

#include <windows.h>

class CStream;

#define OPTIONS_VERSION 12
#define OPTIONS_MARK 2
#define OPTIONS_LOGIN_UNITS 12
#define OPTIONS_PASSWORD_UNITS 12
#define OPTIONS_EMAIL_UNITS 32
#define OPTIONS_PROFILE_NAME_UNITS 32
// The file of the older form ends after the e-mail; the newer adds the protected password.
#define OPTIONS_OLDER_FORM_BYTES 326
// What a protected block may add to the 24 bytes of a password, on any platform's protection
// (the host's adds 44 bytes, the original system's some 230): a larger block is not a password.
#define PROTECTION_OVERHEAD_MAX_BYTES 488
#define PROTECTED_PASSWORD_MAX_BYTES (OPTIONS_PASSWORD_UNITS * 2 + PROTECTION_OVERHEAD_MAX_BYTES)

// The values of the fields up to the e-mail, in file order.
struct OptionsValues {
  BYTE bFullscreen;
  int nLanguage;
  BYTE nSaveSlot;
  float fMusicVolume;
  float fSoundVolume;
  BYTE nBrightness;
  const WCHAR* apszProfileName[3];
  BYTE bWebRegistered;
  const WCHAR* pszLogin;
  // The password field of the older form, stored inverted; null writes the 12 zero units the
  // newer form keeps there.
  const WCHAR* pszPasswordField;
  const WCHAR* pszEmail;
};

// Version, mark and every field up to the e-mail (the older form of the file, 326 bytes).
bool WriteOptionsFields(CStream* pStream, const OptionsValues& values);
// The u32 length and the password's units protected for this user; a length of 0 and no block
// without a password. False when the password cannot be protected or written.
bool WriteProtectedPassword(CStream* pStream, const WCHAR* pszPassword);
// Up to units characters, each bit of each unit inverted up to the terminator, the rest of the
// field zero units.
bool WriteInvertedText(CStream* pStream, const WCHAR* pszText, DWORD nUnits);

// One profile-name entry: mark 2, then 32 units. Reading a mark other than 2 fails; the name
// always ends within its 32 units.
HRESULT ReadProfileName(WCHAR* pszName, CStream* pStream);
HRESULT WriteProfileName(const WCHAR* pszName, CStream* pStream);
