// Groups and flags of the service catalogue's item names.
#include "tariff/service_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/cp1251.h"

namespace pt {
namespace {

TEST(ServiceList, MarkersOfItemNames) {
  struct Case {
    std::string name;
    uint8_t group;
    uint8_t flags;
  } cases[] = {
      {"!12@word", 12, 0},  // a group carries no flags
      {"@^word", 0, 3},
      {"~", 0, 4},
      {"@~^@x", 0, 7},
      {"!", 0, 0},
      {"!x12", 0, 0},
      {"!300", 44, 0},                    // 300 - 256
      {"!99999999999999999999", 255, 0},  // 10^20 - 1: the low 8 bits are all set
      {"  @ word", 0, 1},                 // the name is trimmed first
      {"word@", 0, 0},
      {"", 0, 0},
      {std::string(PT_W1251("^Будильник")), 0, 2},
  };
  for (const Case& c : cases) {
    const tServiceMarkers m = ParseServiceMarkers(c.name);
    EXPECT_EQ(m.Group, c.group) << c.name;
    EXPECT_EQ(m.Flags, c.flags) << c.name;
  }
}

TEST(ServiceList, ValueOfAnItem) {
  EXPECT_EQ(ServiceItemValue(16, {12, 3}), 0x00100C03);
  EXPECT_EQ(ServiceItemValue(1000, {0, 0}), 0x03E80000);
  EXPECT_EQ(ServiceItemValue(0xFFFF, {0xFF, 7}), static_cast<int32_t>(0xFFFFFF07u));
  EXPECT_EQ(ServiceItemNumber(static_cast<int32_t>(0xFFFFFF07u)), 0xFFFF);
  EXPECT_EQ(ServiceItemNumber(0x00100001), 16);
}

}  // namespace
}  // namespace pt
