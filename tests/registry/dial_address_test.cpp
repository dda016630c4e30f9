/*
 * Pins the byte layout of a 401-byte dial address entry and of the list built from such entries.
 * Values go in through setters or as raw bytes and are checked both as bytes and through the
 * getters, so a setter and a getter sharing one wrong offset are still caught. A text is stored as
 * a length byte followed by a fixed run of characters. The list tests put whole entries in slots
 * behind a four-byte count and look at what adding and clearing leave in the serialized form.
 */
#include "registry/dial_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/record.h"

namespace pt {
namespace {

// An entry whose every byte differs from its neighbours, to see what a setter touches.
std::vector<uint8_t> Pattern() {
  // The step of 7 is odd, so a value returns only after 256 bytes: byte 0 is 3, byte 1 is 10 and
  // byte 256 is 3 again.
  std::vector<uint8_t> bytes(401);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

std::vector<uint8_t> BytesOf(const tDialAddress& e) {
  return {e.Raw().begin(), e.Raw().end()};
}

TEST(DialAddress, FieldsLieAtTheirOffsets) {
  tDialAddress e;
  e.SetChannel(-1);
  e.SetAddrId1(0x01020304);
  e.SetAddrId2(-2);
  e.SetNumber("84951234567");
  e.SetFlag45(5);
  e.SetLongNumber("long");
  e.SetFlag147(9);
  e.SetShownNumber("shown");
  e.SetName("Ivanov");

  // Three texts reach right up to the next field: 12 + 1 + 32 = 45, 46 + 1 + 100 = 147 and 198 + 1
  // + 50 = 249. No setter called here covers bytes 148 to 197 or those from 300 on, so they have
  // to stay 0.
  std::vector<uint8_t> expected(401, 0);
  StoreI32(&expected[0], -1);
  StoreI32(&expected[4], 0x01020304);
  StoreI32(&expected[8], -2);
  expected[12] = 11;
  std::memcpy(&expected[13], "84951234567", 11);
  expected[45] = 5;
  expected[46] = 4;
  std::memcpy(&expected[47], "long", 4);
  expected[147] = 9;
  expected[198] = 5;
  std::memcpy(&expected[199], "shown", 5);
  expected[249] = 6;
  std::memcpy(&expected[250], "Ivanov", 6);
  EXPECT_EQ(BytesOf(e), expected);

  EXPECT_EQ(e.Channel(), -1);
  EXPECT_EQ(e.AddrId1(), 0x01020304);
  EXPECT_EQ(e.AddrId2(), -2);
  EXPECT_EQ(e.Number(), "84951234567");
  EXPECT_EQ(e.Flag45(), 5);
  EXPECT_EQ(e.LongNumber(), "long");
  EXPECT_EQ(e.Flag147(), 9);
  EXPECT_EQ(e.ShownNumber(), "shown");
  EXPECT_EQ(e.Name(), "Ivanov");
}

// The offset is that of the length byte and the capacity leaves it out, so a field covers offset
// to offset + capacity inclusive.
struct TextField {
  const char* name;
  size_t offset;
  size_t capacity;
  void (tDialAddress::*set)(std::string_view);
  std::string (tDialAddress::*get)() const;
};
const TextField kTextFields[] = {
    {"number", 12, 32, &tDialAddress::SetNumber, &tDialAddress::Number},
    {"long number", 46, 100, &tDialAddress::SetLongNumber, &tDialAddress::LongNumber},
    {"shown number", 198, 50, &tDialAddress::SetShownNumber, &tDialAddress::ShownNumber},
    {"name", 249, 50, &tDialAddress::SetName, &tDialAddress::Name},
};

TEST(DialAddress, TextsAreCutToTheirCapacity) {
  for (const TextField& f : kTextFields) {
    tDialAddress e;
    (e.*f.set)(std::string(f.capacity + 10, 'n'));
    EXPECT_EQ(e.Raw()[f.offset], f.capacity) << f.name;
    EXPECT_EQ((e.*f.get)(), std::string(f.capacity, 'n')) << f.name;
    EXPECT_EQ(e.Raw()[f.offset + 1 + f.capacity], 0) << f.name << ": the next field untouched";
  }
}

TEST(DialAddress, LengthByteAboveTheCapacityIsCut) {
  for (const TextField& f : kTextFields) {
    std::vector<uint8_t> bytes = Pattern();
    // 255 is above each capacity in the table, the largest being 100, so the length has to be cut
    // to keep the text from running into the next field.
    bytes[f.offset] = 0xFF;
    tDialAddress e = tDialAddress::FromBytes(bytes.data());
    std::string text = (e.*f.get)();
    EXPECT_EQ(text.size(), f.capacity) << f.name;
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(&bytes[f.offset + 1]), f.capacity))
        << f.name;
  }
}

TEST(DialAddress, SettersTouchOnlyTheirOwnField) {
  for (const TextField& f : kTextFields) {
    const std::vector<uint8_t> before = Pattern();
    tDialAddress e = tDialAddress::FromBytes(before.data());
    (e.*f.set)("12");
    std::vector<uint8_t> after = BytesOf(e);
    for (size_t i = 0; i < after.size(); ++i) {
      if (i < f.offset || i > f.offset + f.capacity) {
        ASSERT_EQ(after[i], before[i]) << f.name << " at " << i;
      }
    }
    EXPECT_EQ(after[f.offset], 2) << f.name;
    EXPECT_EQ((e.*f.get)(), "12") << f.name;
    // After the length and two characters, offset + 3 is the first unused text byte; for the
    // number at 12 the pattern held 15 * 7 + 3 = 108 there.
    EXPECT_EQ(after[f.offset + 3], 0) << f.name << ": the rest of the text is cleared";
  }
  const std::vector<uint8_t> before = Pattern();
  tDialAddress e = tDialAddress::FromBytes(before.data());
  e.SetChannel(7);
  std::vector<uint8_t> after = BytesOf(e);
  EXPECT_TRUE(std::equal(after.begin() + 4, after.end(), before.begin() + 4));
}

TEST(DialAddress, CopiesCarryEveryByte) {
  const std::vector<uint8_t> bytes = Pattern();
  // Lengths out of range are copied as they are: the pattern puts 12 * 7 + 3 = 87 in the number's
  // length byte, whose capacity is 32.
  tDialAddress e = tDialAddress::FromBytes(bytes.data());
  std::vector<uint8_t> out(401, 0);
  e.CopyTo(out.data());
  EXPECT_EQ(out, bytes);
}

tDialAddress Entry(int32_t id) {
  tDialAddress e;
  e.SetChannel(-1);
  e.SetAddrId1(id);
  e.SetNumber("n" + std::to_string(id));
  return e;
}

TEST(DialAddressList, AddsUpToTenEntries) {
  tRMTDialAddressList list;
  EXPECT_EQ(list.AddressCount(), 0);
  for (int32_t i = 0; i < 10; ++i) EXPECT_TRUE(list.AddAddress(Entry(i)));
  EXPECT_EQ(list.AddressCount(), 10);
  // The serialized form also covers slots past the count, so a refused entry written there would
  // show up.
  const auto before = list.Serialize();
  EXPECT_FALSE(list.AddAddress(Entry(99)));
  EXPECT_EQ(list.AddressCount(), 10);
  EXPECT_EQ(list.Serialize(), before) << "the eleventh slot stays as it was";
  for (int32_t i = 0; i < 10; ++i) {
    ASSERT_NE(list.AddressAt(i), nullptr);
    EXPECT_EQ(*list.AddressAt(i), Entry(i));
  }
}

TEST(DialAddressList, AddressAtOutsideTheCountIsNone) {
  tRMTDialAddressList list;
  EXPECT_EQ(list.AddressAt(0), nullptr);
  list.AddAddress(Entry(1));
  for (int32_t index : {-1, 1, 10, 0x7FFFFFFF, INT32_MIN}) {
    EXPECT_EQ(list.AddressAt(index), nullptr) << index;
  }
  for (int32_t i = 1; i < 10; ++i) list.AddAddress(Entry(i));
  EXPECT_EQ(list.AddressAt(10), nullptr);
  EXPECT_NE(list.AddressAt(9), nullptr);
}

TEST(DialAddressList, ClearingKeepsTheSlots) {
  tRMTDialAddressList list;
  list.AddAddress(Entry(1));
  list.AddAddress(Entry(2));
  list.ClearAddresses();
  EXPECT_EQ(list.AddressCount(), 0);
  EXPECT_EQ(list.AddressAt(0), nullptr);
  auto bytes = list.Serialize();
  EXPECT_EQ(LoadI32(bytes.data()), 0);
  EXPECT_EQ(tDialAddress::FromBytes(bytes.data() + 4), Entry(1)) << "old entries stay behind";
  list.AddAddress(Entry(3));
  EXPECT_EQ(*list.AddressAt(0), Entry(3));
  bytes = list.Serialize();
  // The new entry took slot 0 only; slot 1, at 4 + 401 = 405, still holds the second entry
  // although the count is 1.
  EXPECT_EQ(tDialAddress::FromBytes(bytes.data() + 4 + 401), Entry(2));
}

TEST(DialAddressList, SerializedFormIsCountThenElevenSlots) {
  tRMTDialAddressList list;
  list.AddAddress(Entry(4));
  list.AddAddress(Entry(5));
  // 4 + 11 * 401 = 4415 bytes, one slot more than the ten that can be filled.
  std::vector<uint8_t> expected(4415, 0);
  StoreI32(&expected[0], 2);
  Entry(4).CopyTo(&expected[4]);
  Entry(5).CopyTo(&expected[4 + 401]);
  auto bytes = list.Serialize();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
  // The extra byte is a guard that shows a write past the end.
  std::vector<uint8_t> target(4415 + 1, 0xCC);
  list.SerializeTo(target.data());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), target.begin()));
  EXPECT_EQ(target.back(), 0xCC);
}

}  // namespace
}  // namespace pt
