// The prefix findings of the packer writer against a direct walk of every pair, on names made
// to collide: case, equal names, prefixes of prefixes, names longer than a lookup compares.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PackerWriter.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// The lookup's own rule: the stored name begins with the wanted one's first 243 bytes.
bool LookupMatches(const std::string& stored, const std::string& wanted) {
  const size_t n = std::min<size_t>(wanted.size(), 243);
  if (stored.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(stored[i]) != Lower(wanted[i])) return false;
  return true;
}

PackerWriter::PrefixFindings EveryPair(const std::vector<std::string>& names) {
  PackerWriter::PrefixFindings expected;
  expected.foundInstead.assign(names.size(), PackerWriter::npos);
  expected.prefixOfLater.assign(names.size(), PackerWriter::npos);
  for (size_t j = 0; j < names.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      if (LookupMatches(names[i], names[j])) {
        expected.foundInstead[j] = i;
        break;
      }
    }
    for (size_t k = names.size(); k-- > j + 1;) {
      if (names[j].size() < names[k].size() && LookupMatches(names[k], names[j])) {
        expected.prefixOfLater[j] = k;
        break;
      }
    }
  }
  return expected;
}

std::vector<std::string> CollidingNames(std::mt19937& random, size_t count) {
  const std::string pieces[] = {"a", "A", "b", ".png", ".PNG", ".bak", "/", "_1", "_10"};
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    std::string name;
    const size_t parts = 1 + random() % 4;
    for (size_t p = 0; p < parts; ++p) name += pieces[random() % 9];
    // Now and then one past what a lookup compares, sharing its first 243 bytes with others.
    if (random() % 10 == 0) name = std::string(243, 'x') + name;
    names.push_back(name);
  }
  return names;
}

TEST(PackerWriterNames, PrefixFindingsMatchEveryPair) {
  std::mt19937 random(15);
  for (int round = 0; round < 200; ++round) {
    const std::vector<std::string> names = CollidingNames(random, 1 + random() % 40);
    const PackerWriter::PrefixFindings expected = EveryPair(names);
    const PackerWriter::PrefixFindings found = PackerWriter::FindPrefixes(names);
    ASSERT_EQ(found.foundInstead, expected.foundInstead) << "round " << round;
    ASSERT_EQ(found.prefixOfLater, expected.prefixOfLater) << "round " << round;
  }
  EXPECT_TRUE(PackerWriter::FindPrefixes({}).foundInstead.empty());
}

}  // namespace
