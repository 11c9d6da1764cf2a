/*
 * Runs CMD5 over messages with expected digests and compares the result as lower-case hex text.
 * Hex drives one context through Update, Final and ToHex, either with the message whole or in
 * slices, so the same table also checks the bytes a context carries over between Update calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MD5.h"

namespace {

std::string Hex(const std::string& message, size_t sliceBytes = 0) {
  CMD5 md5;
  const BYTE* p = reinterpret_cast<const BYTE*>(message.data());
  if (sliceBytes == 0) {
    // The empty message still makes one Update call here, with length 0; in the sliced branch it
    // makes none.
    md5.Update(p, message.size());
  } else {
    for (size_t at = 0; at < message.size(); at += sliceBytes)
      md5.Update(p + at, std::min(sliceBytes, message.size() - at));
  }
  BYTE digest[MD5_DIGEST_BYTES];
  md5.Final(digest);
  // Two hex digits for each digest byte, and one place for the terminator.
  char hex[2 * MD5_DIGEST_BYTES + 1];
  CMD5::ToHex(digest, hex);
  return hex;
}

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back((char)((i * 7) & 255));
  return s;
}

// MD5 adds one marker byte and an 8-byte length to blocks of 64 bytes: 55 + 1 + 8 fills one block
// exactly, while 56 needs a second.
TEST(MD5Test, TheReferenceVectorsAndTheLengthsAroundThePaddingBlock) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const std::vector<Case> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {Pattern(55), "8d24280288a696559fd8d5aa1b6d8c6e"},
      {Pattern(56), "ef2c72b7254c92459e498eddd4ace573"},
      {Pattern(63), "c4c8c6d513f4e1604eb18508a1769364"},
      {Pattern(64), "a2fcb39a253b9b785b1f97518fa37683"},
      {Pattern(65), "e49fe82d0bb12967a196c85de313e446"},
      {Pattern(1000), "de809ff794e91b68f9e91a2b7030bcb0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.size());
    EXPECT_EQ(Hex(c.message), c.digest);
    // Fed in odd slices, across the block edges, the digest is the same.
    EXPECT_EQ(Hex(c.message, 7), c.digest);
    EXPECT_EQ(Hex(c.message, 1), c.digest);
  }
}

TEST(MD5Test, AContextStartsOverAfterInit) {
  CMD5 md5;
  md5.Update(reinterpret_cast<const BYTE*>("junk"), 4);
  md5.Init();
  md5.Update(reinterpret_cast<const BYTE*>("abc"), 3);
  BYTE digest[MD5_DIGEST_BYTES];
  md5.Final(digest);
  char hex[2 * MD5_DIGEST_BYTES + 1];
  CMD5::ToHex(digest, hex);
  EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
