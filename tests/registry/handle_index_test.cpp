/*
 * Runs the handle index side by side with a std::map and expects the same contents from both after
 * many inserts and removals. The fixed seed makes each run repeat the same steps, so a failure can
 * be reproduced.
 */
#include "registry/handle_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace pt {
namespace {

// Random inserts and removals, checked against a plain map, over key sets that
// collide on purpose (multiples of a page size, the same low bits) and
// consecutive handles.
TEST(HandleIndex, AgreesWithAMapUnderChurn) {
  // The shift by 24 drops high bits, so this set has only 256 different keys: i = 0 and i = 256
  // both give 0x01000007. The map sees the same repeats, so the comparison still holds.
  struct KeySet {
    const char* name;
    uint32_t (*key)(uint32_t i);
  } sets[] = {
      {"consecutive", [](uint32_t i) { return i + 1; }},
      {"pages", [](uint32_t i) { return (i + 1) * 4096u; }},
      {"high bits", [](uint32_t i) { return ((i + 1) << 24) | 7u; }},
      {"blank keys", [](uint32_t i) { return 0x80000001u + i; }},
  };
  for (const KeySet& set : sets) {
    HandleIndex<int> index;
    std::map<uint32_t, int> reference;
    std::mt19937 random(42);
    for (int step = 0; step < 20000; ++step) {
      uint32_t key = set.key(random() % 600);
      if (random() % 3 != 0) {
        // Insert is called only for a key that is absent; inserting a key twice is not covered
        // here.
        if (reference.count(key) == 0) {
          index.Insert(key, step);
          reference[key] = step;
        }
      } else {
        EXPECT_EQ(index.Erase(key), reference.erase(key) == 1) << set.name;
      }
    }
    ASSERT_EQ(index.Count(), reference.size()) << set.name;
    for (uint32_t i = 0; i < 600; ++i) {
      uint32_t key = set.key(i);
      const int* found = index.Find(key);
      auto it = reference.find(key);
      ASSERT_EQ(found != nullptr, it != reference.end()) << set.name << " " << key;
      if (found != nullptr) {
        EXPECT_EQ(*found, it->second) << set.name;
      }
    }
  }
}

TEST(HandleIndex, KeyZeroIsNeverThere) {
  HandleIndex<int> index;
  EXPECT_EQ(index.Find(0), nullptr);
  EXPECT_FALSE(index.Erase(0));
  EXPECT_FALSE(index.Erase(5));
  index.Insert(5, 1);
  index.Clear();
  EXPECT_EQ(index.Find(5), nullptr);
  EXPECT_EQ(index.Count(), 0u);
}

}  // namespace
}  // namespace pt
