// options.sav from values a test chooses, written by the game's own field writers, and its
// older and damaged forms.
#pragma once

#include <string>

struct OptionsFileSpec {
  unsigned char fullscreen = 0;
  int language = 3;
  unsigned char saveSlot = 1;
  float musicVolume = 0.25f;
  float soundVolume = 0.75f;
  unsigned char brightness = 200;
  std::u16string names[3] = {u"Ada", u"", u"Grace"};
  unsigned char webRegistered = 1;
  std::u16string login = u"ada1815";
  std::u16string email = u"ada@example.invalid";
  std::u16string password = u"se cret";

  enum class PasswordForm {
    kProtected,  // the newer form: the password's protected block (n = 0 without one)
    kOlder,      // the older form: the file ends after the e-mail, the password field inverted
    kBlock,      // the newer form with `block` as the protected block
  };
  PasswordForm form = PasswordForm::kProtected;
  std::string block;
  // The block length stored; -1 stores the block's size.
  long long blockLength = -1;
};

std::string OptionsFileBytes(const OptionsFileSpec& want);
// Bytes protected for the current user (the APPDATA of the environment); empty on failure.
std::string ProtectedBlock(const std::string& clear);
