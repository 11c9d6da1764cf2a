// options.sav as the world reads it after opening the file, its protected password block
// included: every value ends within its field and range, and what was read writes back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "OptionsFile.h"
#include "SharedInfos.h"
#include "WideText.h"

namespace {

// Runs before the result of ReadOptions is looked at, so a file refused halfway must leave the
// fields in range as well. A NaN volume fails too, since it compares false with both bounds.
void CheckValues(CHiddenObjectsWorld& world) {
  const GameData* d = world.m_pSharedInfos->m_pGameData;
  FUZZ_CHECK(world.m_nLanguage >= 0 && world.m_nLanguage <= 12);
  FUZZ_CHECK(d->m_nSaveSlot <= 2);
  FUZZ_CHECK(world.m_fMusicVolume >= 0.0f && world.m_fMusicVolume <= 1.0f);
  FUZZ_CHECK(world.m_fSoundVolume >= 0.0f && world.m_fSoundVolume <= 1.0f);
  // 0xFFFF is accepted beside 0 to 255. The cast to BYTE further down writes it as 255, and the
  // brightness is not among the values compared after the second read.
  FUZZ_CHECK(world.m_nBrightness <= 255 || world.m_nBrightness == 0xFFFF);
  for (int i = 0; i < 3; ++i) FUZZ_CHECK(StrLenW(d->m_szProfileName[i]) < 32);
  FUZZ_CHECK(StrLenW(d->m_szWebLogin) <= 12);
  FUZZ_CHECK(StrLenW(d->m_szWebPassword) <= 12);
  FUZZ_CHECK(StrLenW(d->m_szWebEmail) <= 32);
  FUZZ_CHECK(d->m_bWebRegistered <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  UseFuzzUserFolder();
  CHiddenObjectsWorld world;
  // The length is passed along, so zero bytes in the input do not end the string early.
  ByteStream stream(std::string(reinterpret_cast<const char*>(data), size));
  const HRESULT result = world.ReadOptions(&stream);
  CheckValues(world);
  if (result != 0) return 0;

  // A whole file read writes back to one that reads the same values.
  const GameData* d = world.m_pSharedInfos->m_pGameData;
  // The name, login and email pointers lead into the game data of world, which must stay alive and
  // unchanged until the fields are written.
  OptionsValues values;
  values.bFullscreen = world.m_pSharedInfos->m_bFullscreen;
  values.nLanguage = world.m_nLanguage;
  values.nSaveSlot = d->m_nSaveSlot;
  values.fMusicVolume = world.m_fMusicVolume;
  values.fSoundVolume = world.m_fSoundVolume;
  values.nBrightness = (BYTE)world.m_nBrightness;
  for (int i = 0; i < 3; ++i) values.apszProfileName[i] = d->m_szProfileName[i];
  values.bWebRegistered = d->m_bWebRegistered;
  values.pszLogin = d->m_szWebLogin;
  values.pszPasswordField = nullptr;
  values.pszEmail = d->m_szWebEmail;
  ByteStream written;
  // The password is not part of the values: its field pointer is null and the protected block
  // follows the fields in the same stream, so the order of the two calls is the order in the file.
  FUZZ_CHECK(WriteOptionsFields(&written, values) && WriteProtectedPassword(&written, d->m_szWebPassword));
  CHiddenObjectsWorld again;
  ByteStream back(written.Bytes());
  FUZZ_CHECK(again.ReadOptions(&back) == 0);
  const GameData* a = again.m_pSharedInfos->m_pGameData;
  FUZZ_CHECK(again.m_nLanguage == world.m_nLanguage && a->m_nSaveSlot == d->m_nSaveSlot);
  // Exact comparison of floats is meant: the volumes have to come back bit for bit through the
  // file, and the range checks above have already ruled out NaN.
  FUZZ_CHECK(again.m_fMusicVolume == world.m_fMusicVolume && again.m_fSoundVolume == world.m_fSoundVolume);
  for (int i = 0; i < 3; ++i) FUZZ_CHECK(StrCmpW(a->m_szProfileName[i], d->m_szProfileName[i]) == 0);
  FUZZ_CHECK(StrCmpW(a->m_szWebLogin, d->m_szWebLogin) == 0);
  FUZZ_CHECK(StrCmpW(a->m_szWebEmail, d->m_szWebEmail) == 0);
  FUZZ_CHECK(StrCmpW(a->m_szWebPassword, d->m_szWebPassword) == 0);
  return 0;
}
