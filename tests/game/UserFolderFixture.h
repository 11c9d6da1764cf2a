// A game world whose user folder is a temporary one (APPDATA), with the identity the options
// loader gives it, and the file helpers the profile and options tests share.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include <host_test.h>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ScopedEnvironment.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"

template <class World>
class UserFolderFixtureFor : public testing::Test {
 protected:
  void SetUp() override {
    host::test::Reset();
    env.Set("APPDATA", user.Path());
    data = world.m_pSharedInfos->m_pGameData;
    world.SetIdentity(0x2422, u"Lyxmere", u"Tarn", u"Data_full_Win32\\", 0);
  }
  void TearDown() override { host::test::Reset(); }

  // The path of a user file of the new naming.
  std::string UserFile(const std::string& name) const { return user.File("Lyxmere/Tarn/Tarn.v2." + name); }
  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }
  static unsigned ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (unsigned)(st.st_mode & 0777) : 0u;
  }
  void WriteUserFile(const std::string& name, const std::string& bytes) const {
    user.Write("Lyxmere/Tarn/Tarn.v2." + name, bytes);
  }

  TempDir user;
  ScopedEnvironment env;
  World world;
  GameData* data = nullptr;
};

using UserFolderFixture = UserFolderFixtureFor<CHiddenObjectsWorld>;
