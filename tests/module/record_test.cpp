/*
 * Checks the helpers that read and write the packed records exchanged with the host: the size
 * check, the writing of typed values, the packing of database keys and the bounds test of Record.
 * They work on plain byte buffers, so no host is needed.
 */
#include "wire/record.h"

#include <gtest/gtest.h>

#include <vector>

namespace pt {
namespace {

std::vector<uint8_t> Header(uint32_t size) {
  // The buffer stays 16 bytes long whatever size is declared, so the checks must rely on the
  // declared number and not touch the bytes it claims.
  std::vector<uint8_t> r(16, 0);
  StoreU32(r.data(), size);
  return r;
}

TEST(CheckRecordSize, Outcomes) {
  struct Case {
    bool present;
    uint32_t size;
    uint32_t minimum;
    bool ok;
    int32_t rc;
  } cases[] = {
      {false, 0, 9, false, RC_FAILED},       // no record is not a bad record
      {true, 8, 9, false, RC_BAD_RECORD},    // below the minimum
      {true, 9, 9, true, RC_OK},             // exactly the minimum
      {true, 0xFFFFFFFFu, 66, true, RC_OK},  // compared unsigned
      {true, 0x80000000u, 4425, true, RC_OK},
  };
  for (const Case& c : cases) {
    auto r = Header(c.size);
    int32_t rc = -1;
    EXPECT_EQ(CheckRecordSize(c.present ? r.data() : nullptr, c.minimum, &rc), c.ok) << c.size;
    EXPECT_EQ(rc, c.rc) << c.size;
    // A null result-code pointer is tolerated.
    EXPECT_EQ(CheckRecordSize(c.present ? r.data() : nullptr, c.minimum, nullptr), c.ok);
  }
}

TEST(PutValue, CutsToTheRecordsCapacity) {
  uint8_t v[16] = {};
  // A value has its kind at 0, a 16-bit length at 1 and its data from 3. Before the call the
  // length field holds the capacity, here 2; afterwards it holds the bytes stored.
  StoreU16(v + 1, 2);
  PutValue(v, kValueText, "abc", 3);
  EXPECT_EQ(v[0], kValueText);
  EXPECT_EQ(LoadU16(v + 1), 2);
  EXPECT_EQ(v[3], 'a');
  EXPECT_EQ(v[4], 'b');
  EXPECT_EQ(v[5], 0) << "nothing beyond the capacity";
}

TEST(PutValue, NumbersAndMissingData) {
  uint8_t v[16] = {};
  StoreU16(v + 1, 13);
  double when = 38934.5;
  PutValue(v, kValueDateTime, &when, 8);
  EXPECT_EQ(LoadU16(v + 1), 8);
  EXPECT_EQ(LoadF64(v + 3), when);

  // The previous call replaced the capacity with the length 8, so it has to be set again before
  // the record is reused.
  StoreU16(v + 1, 13);
  int32_t n = -7;
  uint8_t le[4];
  StoreI32(le, n);
  PutValue(v, kValueInt, le, 4);
  EXPECT_EQ(LoadU16(v + 1), 4);
  EXPECT_EQ(LoadI32(v + 3), -7);

  StoreU16(v + 1, 13);
  PutValue(v, kValueText, nullptr, 5);
  EXPECT_EQ(LoadU16(v + 1), 0) << "missing data counts as length 0";
  PutValue(nullptr, kValueText, "x", 1);  // tolerated
}

TEST(DbKey, SplitAndMake) {
  struct Case {
    int32_t low, high, number, index;
  } cases[] = {{5, 0x1F, 5, -1}, {5, 0x12, 5, 2}, {-1, -1, -1, -1}, {100, 0, 100, 0}};
  for (const Case& c : cases) {
    DbKeyParts p = SplitDbKey(c.low, c.high);
    EXPECT_EQ(p.number, c.number);
    EXPECT_EQ(p.index, c.index);
  }
  EXPECT_EQ(MakeDbKey(5, 2), (int64_t{2} << 32) | 5);
  EXPECT_EQ(MakeDbKey(5, 0x12), (int64_t{2} << 32) | 5) << "only the low four bits of the index";
  // The number must not be sign-extended, or its upper bits would overwrite the index.
  EXPECT_EQ(MakeDbKey(-1, 15), (int64_t{15} << 32) | 0xFFFFFFFFll);
  EXPECT_EQ(MakeDbKeyFromHalves(-1, -1), kNoDbKey);
}

TEST(Record, FitsChecksAgainstDeclaredSize) {
  auto r = Header(16);
  Record rec(r.data());
  EXPECT_TRUE(rec.Fits(9, 7));
  EXPECT_FALSE(rec.Fits(9, 8));
  EXPECT_FALSE(rec.Fits(-1, 1));
  EXPECT_FALSE(rec.Fits(4, -1));
  // Added in 32 bits, these two would overflow; the 64-bit arguments keep the sum exact.
  EXPECT_FALSE(rec.Fits(int64_t{0x7FFFFFFF}, int64_t{0x7FFFFFFF}));
}

}  // namespace
}  // namespace pt
