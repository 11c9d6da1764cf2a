/*
 * Builds options file bytes in memory: WriteOptionsFields writes the shared fields, then the
 * password form decides what follows them. ProtectedBlock makes an encrypted block with the
 * Windows data protection API. Both return an empty string on failure.
 */
#include "OptionsFileWriter.h"

#include <wincrypt.h>

#include "ByteStream.h"
#include "OptionsFile.h"

std::string OptionsFileBytes(const OptionsFileSpec& want) {
  OptionsValues values;
  values.bFullscreen = want.fullscreen;
  values.nLanguage = want.language;
  values.nSaveSlot = want.saveSlot;
  values.fMusicVolume = want.musicVolume;
  values.fSoundVolume = want.soundVolume;
  values.nBrightness = want.brightness;
  for (int i = 0; i < 3; ++i) values.apszProfileName[i] = want.names[i].c_str();
  values.bWebRegistered = want.webRegistered;
  values.pszLogin = want.login.c_str();
  // The older form hands over its password here, so its case below adds nothing; the other forms
  // pass null and append a block.
  values.pszPasswordField = want.form == OptionsFileSpec::PasswordForm::kOlder ? want.password.c_str() : nullptr;
  values.pszEmail = want.email.c_str();
  ByteStream stream;
  if (!WriteOptionsFields(&stream, values)) return std::string();
  switch (want.form) {
    case OptionsFileSpec::PasswordForm::kProtected:
      if (!WriteProtectedPassword(&stream, want.password.c_str())) return std::string();
      break;
    case OptionsFileSpec::PasswordForm::kOlder:
      break;
    case OptionsFileSpec::PasswordForm::kBlock: {
      // The stored length may disagree with the bytes that follow: blockLength 100 with a 16-byte
      // block stores 100, then writes 16 bytes.
      const DWORD length = want.blockLength < 0 ? (DWORD)want.block.size() : (DWORD)want.blockLength;
      WriteValue(&stream, length);
      stream.Write(want.block.data(), 1, (DWORD)want.block.size());
      break;
    }
  }
  return stream.Bytes();
}

std::string ProtectedBlock(const std::string& clear) {
  DATA_BLOB in{(DWORD)clear.size(), (BYTE*)clear.data()};
  DATA_BLOB out{0, nullptr};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return std::string();
  // The API allocates the output, so it is copied before LocalFree releases it.
  std::string block(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return block;
}
