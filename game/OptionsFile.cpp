/*
 * Writes the fields of the options file and reads back its profile-name entries.
 * WriteOptionsFields puts out the fixed-size part and stops at the first failed write;
 * WriteProtectedPassword adds the block of variable length behind it. Texts pass through
 * zero-filled local fields, so no leftover memory reaches the file.
 */
#include "OptionsFile.h"

#include <cstring>

#include <wincrypt.h>

#include "ResultCodes.h"
#include "Stream.h"
#include "Strings.h"
#include "WideText.h"

namespace {

// The text copied into a zero-filled field of units, cut to fit and without terminator when
// it fills the field.
void CopyField(WCHAR* field, DWORD units, const WCHAR* text) {
  // The field needs one unit more than it stores: 12 units take an array of 13. The extra one
  // holds a terminator for work in memory. A null text leaves all zeros.
  memset(field, 0, (units + 1) * sizeof(WCHAR));
  if (text) StrCopyW(field, units + 1, text);
}

}  // namespace

bool WriteInvertedText(CStream* pStream, const WCHAR* pszText, DWORD nUnits) {
  WCHAR field[OPTIONS_EMAIL_UNITS + 1];
  // The local buffer is sized for the e-mail, and a larger count would run past it.
  if (nUnits > OPTIONS_EMAIL_UNITS) return false;
  CopyField(field, nUnits, pszText);
  InvertChars(field);
  return pStream->Write(field, sizeof(WCHAR), nUnits);
}

bool WriteOptionsFields(CStream* pStream, const OptionsValues& v) {
  // The explicit types fix the file's widths: 18 bytes up to the brightness, three names of 65,
  // one flag byte and 112 bytes of inverted text make 326.
  bool ok = WriteValue<WORD>(pStream, OPTIONS_VERSION) && WriteValue<BYTE>(pStream, OPTIONS_MARK) &&
            WriteValue(pStream, v.bFullscreen) && WriteValue<int32_t>(pStream, v.nLanguage) &&
            WriteValue(pStream, v.nSaveSlot) && WriteValue(pStream, v.fMusicVolume) &&
            WriteValue(pStream, v.fSoundVolume) && WriteValue(pStream, v.nBrightness);
  for (int i = 0; ok && i < 3; ++i) ok = WriteProfileName(v.apszProfileName[i], pStream) >= 0;
  return ok && WriteValue(pStream, v.bWebRegistered) && WriteInvertedText(pStream, v.pszLogin, OPTIONS_LOGIN_UNITS) &&
         WriteInvertedText(pStream, v.pszPasswordField, OPTIONS_PASSWORD_UNITS) &&
         WriteInvertedText(pStream, v.pszEmail, OPTIONS_EMAIL_UNITS);
}

bool WriteProtectedPassword(CStream* pStream, const WCHAR* pszPassword) {
  WCHAR units[OPTIONS_PASSWORD_UNITS + 1];
  CopyField(units, OPTIONS_PASSWORD_UNITS, pszPassword);
  // Measured after the cut, so 15 characters count as 12. The terminator is not protected: 5
  // characters are 10 bytes.
  const DWORD length = (DWORD)StrLenW(units);
  if (length == 0) return WriteValue<DWORD>(pStream, 0);
  DATA_BLOB clear{length * (DWORD)sizeof(WCHAR), reinterpret_cast<BYTE*>(units)};
  DATA_BLOB block{0, nullptr};
  const bool protectedOk =
      CryptProtectData(&clear, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &block) != FALSE;
  // The clear password is wiped before the result is looked at, so a failure leaves no copy here
  // either.
  memset(units, 0, sizeof units);
  if (!protectedOk) return false;
  const bool ok = WriteValue<DWORD>(pStream, block.cbData) && pStream->Write(block.pbData, 1, block.cbData);
  // CryptProtectData allocates the block and leaves it to the caller to free, so the write's
  // result is kept until that is done.
  LocalFree(block.pbData);
  return ok;
}

HRESULT ReadProfileName(WCHAR* pszName, CStream* pStream) {
  BYTE mark = 0;
  if (!ReadValue(pStream, &mark) || mark != OPTIONS_MARK) return K_FAIL;
  WCHAR read[OPTIONS_PROFILE_NAME_UNITS];
  if (!pStream->Read(read, sizeof(WCHAR), OPTIONS_PROFILE_NAME_UNITS)) return K_FAIL;
  // A file's name may fill all 32 units: it ends within them all the same.
  read[OPTIONS_PROFILE_NAME_UNITS - 1] = 0;
  // The caller's name changes only after a complete read, and must have room for 32 units.
  memcpy(pszName, read, sizeof read);
  return K_OK;
}

HRESULT WriteProfileName(const WCHAR* pszName, CStream* pStream) {
  WCHAR field[OPTIONS_PROFILE_NAME_UNITS + 1];
  // At most 31 characters are kept, so the last of the 32 units written is zero.
  CopyField(field, OPTIONS_PROFILE_NAME_UNITS - 1, pszName);
  const bool ok = WriteValue<BYTE>(pStream, OPTIONS_MARK) &&
                  pStream->Write(field, sizeof(WCHAR), OPTIONS_PROFILE_NAME_UNITS);
  return ok ? K_OK : K_FAIL;
}
