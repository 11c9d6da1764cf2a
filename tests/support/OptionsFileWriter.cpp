#include "OptionsFileWriter.h"

#include <wincrypt.h>

#include "ByteStream.h"
#include "OptionsFile.h"

std::string OptionsFileBytes(const OptionsFileSpec& spec) {
  OptionsValues values;
  values.bFullscreen = spec.fullscreen;
  values.nLanguage = spec.language;
  values.nSaveSlot = spec.saveSlot;
  values.fMusicVolume = spec.musicVolume;
  values.fSoundVolume = spec.soundVolume;
  values.nBrightness = spec.brightness;
  for (int i = 0; i < 3; ++i) values.apszProfileName[i] = spec.names[i].c_str();
  values.bWebRegistered = spec.webRegistered;
  values.pszLogin = spec.login.c_str();
  values.pszPasswordField = spec.form == OptionsFileSpec::PasswordForm::kOlder ? spec.password.c_str() : nullptr;
  values.pszEmail = spec.email.c_str();
  ByteStream stream;
  if (!WriteOptionsFields(&stream, values)) return std::string();
  switch (spec.form) {
    case OptionsFileSpec::PasswordForm::kProtected:
      if (!WriteProtectedPassword(&stream, spec.password.c_str())) return std::string();
      break;
    case OptionsFileSpec::PasswordForm::kOlder:
      break;
    case OptionsFileSpec::PasswordForm::kBlock: {
      const DWORD length = spec.blockLength < 0 ? (DWORD)spec.block.size() : (DWORD)spec.blockLength;
      WriteValue(&stream, length);
      stream.Write(spec.block.data(), 1, (DWORD)spec.block.size());
      break;
    }
  }
  return stream.Bytes();
}

std::string ProtectedBlock(const std::string& clear) {
  DATA_BLOB in{(DWORD)clear.size(), (BYTE*)clear.data()};
  DATA_BLOB out{0, nullptr};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return std::string();
  std::string block(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return block;
}
