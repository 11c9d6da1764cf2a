// Data protection: the secret comes back only for the user whose key protected it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include <wincrypt.h>
#include <windows.h>

#include "ScopedEnvironment.h"
#include "TempDir.h"

namespace {

// Owns the memory that the call puts into blob and frees it with LocalFree, which accepts null.
// Use one Blob for one successful result, because a second would overwrite the pointer without
// freeing it, and do not copy a filled one, because both copies would free the same block.
struct Blob {
  DATA_BLOB blob{0, nullptr};
  ~Blob() { LocalFree(blob.pbData); }
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData); }
};

bool Protect(const std::string& secret, Blob* out) {
  DATA_BLOB in{(DWORD)secret.size(), (BYTE*)secret.data()};
  return CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out->blob);
}

bool Unprotect(const std::string& block, Blob* out) {
  DATA_BLOB in{(DWORD)block.size(), (BYTE*)block.data()};
  // The pointer starts as a value that is not null, so the check below proves that the call wrote
  // to it. That holds for failing calls as well as for good ones.
  LPWSTR description = (LPWSTR)1;
  BOOL ok = CryptUnprotectData(&in, &description, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out->blob);
  EXPECT_EQ(description, nullptr);
  return ok;
}

// Keeps the nine permission bits and drops the file type. A missing file gives 0, which differs
// from the modes the tests expect.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (unsigned)(st.st_mode & 0777) : 0u;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The folder in APPDATA stands for the user: the key is looked up below it at each call, so a test
// changes user by setting the variable again.
class DataProtection : public testing::Test {
 protected:
  void SetUp() override { env.Set("APPDATA", user.Path()); }
  std::string KeyFolder() const { return user.File("kestrin-host"); }
  std::string KeyFile() const { return user.File("kestrin-host/data-protection.key"); }

  // Members are destroyed in reverse order, so env goes before the folder that its APPDATA names.
  TempDir user;
  ScopedEnvironment env;
};

TEST_F(DataProtection, RoundTripsWithAFreshNonceAndNoClearText) {
  // The length is given because the text has a 0 after each letter, and without it the string
  // would end after the "p".
  const std::string secret("p\0a\0s\0s\0w\0o\0r\0d\0", 16);
  Blob first, second, back;
  ASSERT_TRUE(Protect(secret, &first));
  ASSERT_TRUE(Protect(secret, &second));
  // The same secret under the same key gives two different blocks, so equal secrets cannot be
  // recognised by comparing what was stored.
  EXPECT_NE(first.Bytes(), second.Bytes());
  EXPECT_EQ(first.Bytes().find(secret), std::string::npos);
  EXPECT_EQ(first.Bytes().find(std::string("p\0a\0s\0s", 7)), std::string::npos);
  ASSERT_TRUE(Unprotect(second.Bytes(), &back));
  EXPECT_EQ(back.Bytes(), secret);

  // An empty secret is a valid one: it succeeds both ways and comes back with a length of 0.
  Blob empty, emptyBack;
  ASSERT_TRUE(Protect("", &empty));
  ASSERT_TRUE(Unprotect(empty.Bytes(), &emptyBack));
  EXPECT_EQ(emptyBack.blob.cbData, 0u);
}

TEST_F(DataProtection, KeepsItsKeyPrivateOutsideTheGamesFolders) {
  Blob block;
  ASSERT_TRUE(Protect("secret", &block));
  // Folder and file are open to their owner alone. The first Protect creates both, and the key
  // file holds 32 bytes.
  EXPECT_EQ(ModeOf(KeyFolder()), 0700u);
  EXPECT_EQ(ModeOf(KeyFile()), 0600u);
  struct stat st;
  ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 32);
}

TEST_F(DataProtection, AnotherUsersKeyOrNoKeyCannotUnprotect) {
  Blob block;
  ASSERT_TRUE(Protect("secret", &block));
  TempDir other;
  env.Set("APPDATA", other.Path());
  Blob back;
  EXPECT_FALSE(Unprotect(block.Bytes(), &back));
  // Unprotecting never makes a key.
  EXPECT_FALSE(Exists(other.File("kestrin-host/data-protection.key")));

  // Protecting gives the second user a key of their own. The next failure therefore comes from a
  // wrong key and not from a missing one, and it has its own error code.
  Blob otherBlock;
  ASSERT_TRUE(Protect("secret", &otherBlock));
  EXPECT_FALSE(Unprotect(block.Bytes(), &back));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);

  // Back with the first user, the block still opens, so the failed attempts changed neither the
  // block nor the key.
  env.Set("APPDATA", user.Path());
  ASSERT_TRUE(Unprotect(block.Bytes(), &back));
  EXPECT_EQ(back.Bytes(), "secret");
}

TEST_F(DataProtection, RefusesChangedCutAndForeignBlocks) {
  Blob block;
  ASSERT_TRUE(Protect("secret", &block));
  const std::string good = block.Bytes();
  Blob back;
  // One bit is flipped in each byte in turn, so no part of the block may be left out of the check:
  // a change anywhere has to fail the call and not give back altered text.
  for (size_t i = 0; i < good.size(); ++i) {
    std::string changed = good;
    changed[i] ^= 0x01;
    EXPECT_FALSE(Unprotect(changed, &back)) << "byte " << i;
  }
  EXPECT_FALSE(Unprotect(good.substr(0, good.size() - 1), &back));
  EXPECT_FALSE(Unprotect(good.substr(0, 10), &back));
  EXPECT_FALSE(Unprotect("", &back));
  EXPECT_FALSE(Unprotect(std::string(300, '\x01'), &back));
  // None of the refused calls left memory behind, so a caller has nothing to free after a failure.
  EXPECT_EQ(back.blob.pbData, nullptr);
}

TEST_F(DataProtection, ADamagedKeyIsNeverReplaced) {
  Blob block;
  ASSERT_TRUE(Protect("secret", &block));
  // A key of the wrong size: neither call may overwrite it with a new one.
  FILE* key = fopen(KeyFile().c_str(), "ab");
  // The file is opened for appending, which keeps the 32 bytes of the key and adds one after them.
  ASSERT_NE(key, nullptr);
  fputc('x', key);
  fclose(key);
  Blob again, back;
  EXPECT_FALSE(Protect("secret", &again));
  EXPECT_FALSE(Unprotect(block.Bytes(), &back));
  struct stat st;
  ASSERT_EQ(stat(KeyFile().c_str(), &st), 0);
  // Still 33 bytes, so the file was neither replaced nor cut back to 32. A new key in its place
  // would make the blocks protected with the old one unreadable for good.
  EXPECT_EQ(st.st_size, 33);
}

TEST_F(DataProtection, RefusesWhatItDoesNotOffer) {
  std::string secret = "secret";
  DATA_BLOB in{(DWORD)secret.size(), (BYTE*)secret.data()};
  // Extra entropy, another flag and a missing input are each refused, not ignored. A caller who
  // asked for entropy would otherwise believe it had been used.
  DATA_BLOB entropy{1, (BYTE*)"e"};
  DATA_BLOB out{0, nullptr};
  EXPECT_FALSE(CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, 0, &out));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
  EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0x4, &out));
  EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
  EXPECT_EQ(out.pbData, nullptr);
  // The refusals come before any key is made, so a call that cannot succeed leaves no file behind.
  EXPECT_FALSE(Exists(KeyFile()));
}

}  // namespace
