// The field record of MSG_BLANK_GET_FIELD / MSG_BLANK_SET_FIELD, read and written by the blank.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "blank/blank_test_support.h"
#include "fixtures/fake_host.h"
#include "forms/custom_form.h"
#include "registry/rmt_session.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;
using test::At;
using test::MakeProbe;

// Any byte GetField leaves alone keeps this value. Being non-zero, it can be told apart from zeros
// the blank writes, such as a text's terminator or the upper bytes of a small integer.
constexpr uint8_t kFill = 0xEE;

// A field record: header, type, capacity, data offset, then a data area filled with kFill. The
// declared Size is the buffer's length unless given.
std::vector<uint8_t> FieldRecord(int32_t type, int32_t capacity, int32_t offset, size_t length,
                                 std::optional<uint32_t> declared = std::nullopt) {
  std::vector<uint8_t> r(length, kFill);
  // The header is cleared before the stores below, which would otherwise be wiped. The data area
  // behind it keeps kFill.
  std::memset(r.data(), 0, std::min<size_t>(length, PT_SIZE_BLANK_FIELD));
  StoreU32(r.data(), declared.value_or(static_cast<uint32_t>(length)));
  StoreI32(r.data() + PT_M_BLANK_FIELD_TYPE, type);
  StoreI32(r.data() + PT_M_BLANK_FIELD_LENGTH, capacity);
  StoreI32(r.data() + PT_M_BLANK_FIELD_DATA_OFFSET, offset);
  return r;
}

std::vector<uint8_t> Int(int32_t v) {
  std::vector<uint8_t> b(4);
  StoreI32(b.data(), v);
  return b;
}
std::vector<uint8_t> Float(double v) {
  std::vector<uint8_t> b(8);
  StoreF64(b.data(), v);
  return b;
}
// The terminator is part of the bytes but not of the length GetField reports: "84951234567" gives
// 12 bytes here, while the case below expects a length of 11.
std::vector<uint8_t> Text(std::string_view s) {
  std::vector<uint8_t> b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
// Six bytes: the value in bytes 0 to 3, the letter in byte 4 and a closing zero in byte 5.
// GetField reports 5 for it, again leaving out the zero.
std::vector<uint8_t> Party(int32_t v, char letter) {
  std::vector<uint8_t> b = Int(v);
  b.push_back(static_cast<uint8_t>(letter));
  b.push_back(0);
  return b;
}

class BlankFields : public ::testing::Test {
 protected:
  void SetUp() override {
    blank_ = MakeProbe(0x44, 3, 1);
    blank_->FProcTime = At(2005, 8, 10, 12, 30, 0);
    blank_->FExecTime = At(2005, 8, 10, 13, 5, 0);
    blank_->FHostTag = 17;
    blank_->talkDuration = 42;
    blank_->talkLimit = 60;
    blank_->FUserValue1 = 5;
    blank_->FUserValue2 = -6;
    blank_->destNumber = "84951234567";
    // Held in ten-thousandths of a unit: 123450 / 10000 = 12.345, the double that the cost case
    // expects.
    blank_->cost = 123450;
    blank_->FStatus = 5;
    blank_->FZakDur = 3725;
  }
  // Declared before blank_, so it is built first and destroyed last; the fixture lets go of its
  // blank while the host still exists.
  FakeHost host_;
  std::shared_ptr<test::ProbeBlank> blank_;
};

// One request and its full answer. An empty expected list means that the data area must stay as it
// was, and a party of 0 leaves data byte 4 at kFill. The length also matters for refusals: a known
// type with too little room still reports what it needs (8 for a time with room for 7), while an
// unknown type leaves the 4 it was given.
struct GetCase {
  const char* name;
  int32_t type;
  int32_t capacity;
  int32_t rc;
  int32_t length;                 // +13 afterwards
  std::vector<uint8_t> expected;  // the data area afterwards (written bytes on success)
  char party = 0;                 // data byte 4 for the party fields
};

// Capacity has to cover the terminator, though the reported length does not: parties "AB" is
// refused with room for 2, accepted with room for 3, and reports 2 both times. An empty text
// therefore still needs one byte. Spare room is harmless, as the host tag with room for 9 reports
// and writes just 4 bytes.
TEST_F(BlankFields, GetFieldAnswersEveryKnownType) {
  const GetCase cases[] = {
      {"proc time", PT_FIELD_PROC_TIME, 8, RC_OK, 8, Float(At(2005, 8, 10, 12, 30, 0))},
      {"proc time, room for 7", PT_FIELD_PROC_TIME, 7, RC_BAD_RECORD, 8, {}},
      {"host tag", PT_FIELD_HOST_TAG, 4, RC_OK, 4, Int(17)},
      {"host tag, more room than needed", PT_FIELD_HOST_TAG, 9, RC_OK, 4, Int(17)},
      {"talk duration", PT_FIELD_TALK_DURATION, 4, RC_OK, 4, Int(42)},
      {"talk limit", PT_FIELD_TALK_LIMIT, 4, RC_OK, 4, Int(60)},
      {"is shown", PT_FIELD_IS_SHOWN, 4, RC_OK, 4, Int(0)},
      {"parties, room for 2", PT_FIELD_PARTIES, 2, RC_BAD_RECORD, 2, {}},
      {"parties, room for 3", PT_FIELD_PARTIES, 3, RC_OK, 2, Text("AB")},
      {"user value 1", PT_FIELD_USER_VALUE1, 4, RC_OK, 4, Int(5)},
      {"user value 2", PT_FIELD_USER_VALUE2, 4, RC_OK, 4, Int(-6)},
      {"dest number", PT_FIELD_DEST_NUMBER, 12, RC_OK, 11, Text("84951234567")},
      {"source number, empty", PT_FIELD_SOURCE_NUMBER, 1, RC_OK, 0, Text("")},
      {"source number, no room", PT_FIELD_SOURCE_NUMBER, 0, RC_BAD_RECORD, 0, {}},
      {"cost in whole units", PT_FIELD_COST, 8, RC_OK, 8, Float(12.345)},
      {"status", PT_FIELD_STATUS, 4, RC_OK, 4, Int(5)},
      {"ordered duration", PT_FIELD_ZAK_DUR, 4, RC_OK, 4, Int(3725)},
      {"exec time", PT_FIELD_EXEC_TIME, 8, RC_OK, 8, Float(At(2005, 8, 10, 13, 5, 0))},
      {"party value, room for 6", PT_FIELD_PARTY_VALUE, 6, RC_OK, 5, Party(11, 'A'), 'A'},
      {"party value, room for 5", PT_FIELD_PARTY_VALUE, 5, RC_BAD_RECORD, 5, {}, 'B'},
      {"party value 2", PT_FIELD_PARTY_VALUE2, 6, RC_OK, 5, Party(0, 'B'), 'B'},
      {"session handle is write-only", PT_FIELD_SESSION_HANDLE, 4, RC_UNKNOWN_FIELD, 4, {}},
      {"type 0", 0, 4, RC_UNKNOWN_FIELD, 4, {}},
      {"type 1", 1, 4, RC_UNKNOWN_FIELD, 4, {}},
      {"type 19", 19, 4, RC_UNKNOWN_FIELD, 4, {}},
      {"a negative type", -2, 4, RC_UNKNOWN_FIELD, 4, {}},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // More than the largest capacity in the table (12), so a refusal here comes from the capacity
    // and not from the record's end, and a write past the capacity lands in bytes that are
    // compared.
    const size_t area = 24;
    std::vector<uint8_t> r = FieldRecord(c.type, c.capacity, 21, 21 + area);
    // For party fields the letter is input: the caller places it at data byte 4 and the blank
    // answers for that party. It has to be set before the snapshot below, because a refused
    // request must leave it in place.
    if (c.party != 0) r[21 + 4] = static_cast<uint8_t>(c.party);
    const std::vector<uint8_t> before = r;
    int32_t rc = -1;
    EXPECT_EQ(blank_->GetField(r.data(), &rc), c.rc == RC_OK);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(LoadI32(r.data() + 13), c.length);
    // The written bytes, then the untouched rest of the data area.
    std::vector<uint8_t> expected(before.begin() + 21, before.end());
    // Laid over the snapshot, so the comparison covers all 24 bytes: those written must match and
    // the rest must be unchanged.
    std::copy(c.expected.begin(), c.expected.end(), expected.begin());
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 21, r.end()), expected);
  }
}

// An offset of 0 means that no data area is supplied, which is a valid way to ask for the size
// first. The record is then just its 21-byte header, and the offset at +17 stays 0. Party fields
// can't be asked this way, since their letter lives in the data area.
TEST_F(BlankFields, GetFieldWithoutADataAreaOnlyAnswersTheLength) {
  std::vector<uint8_t> r = FieldRecord(PT_FIELD_HOST_TAG, 4, 0, 21);
  int32_t rc = -1;
  EXPECT_TRUE(blank_->GetField(r.data(), &rc));
  EXPECT_EQ(rc, RC_OK);
  EXPECT_EQ(LoadI32(r.data() + 13), 4);
  EXPECT_EQ(LoadI32(r.data() + 17), 0);
}

TEST_F(BlankFields, GetFieldShowsWhetherTheBlankIsShown) {
  // The form belongs to the module and outlives this test, so it is set aside and put back at the
  // end. The checks in between are EXPECTs, which carry on after a failure and so reach the
  // restore.
  auto saved = std::move(ModuleDescriptor().Form);
  ModuleDescriptor().Form = std::make_unique<TfmCustomMTF>();
  blank_->ShowInForm(0);
  std::vector<uint8_t> r = FieldRecord(PT_FIELD_IS_SHOWN, 4, 21, 25);
  // The result code is optional; a null pointer for it must not stop the answer.
  EXPECT_TRUE(blank_->GetField(r.data(), nullptr));
  EXPECT_EQ(LoadI32(r.data() + 21), 1);
  // Has to come before the saved form returns, because that assignment drops the temporary form
  // the blank was shown in.
  blank_->ReleaseForm();
  ModuleDescriptor().Form = std::move(saved);
}

// Offsets and capacities are the host's claims: each must leave the data area inside the
// record, behind its header.
TEST_F(BlankFields, GetFieldRefusesADataAreaOutsideTheRecord) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t capacity;
    int32_t offset;
    size_t length;
    std::optional<uint32_t> declared;
    int32_t rc;
  };
  // The declared Size is the limit, not the buffer: capacity 8 at offset 21 ends at 29, beyond the
  // declared 25, though 40 bytes exist. The party letter is checked apart from the capacity:
  // offset 22 with capacity 2 ends at 24, inside 25 bytes, but the letter would be at 26. Offset
  // 21 plus capacity 0x7FFFFFFF does not fit in 32 signed bits, so a plain int32 sum could not be
  // relied on to catch it.
  const Case cases[] = {
      {"a negative offset", PT_FIELD_HOST_TAG, 4, -4, 40, {}, RC_BAD_RECORD},
      {"an offset inside the header", PT_FIELD_HOST_TAG, 4, 5, 40, {}, RC_BAD_RECORD},
      {"an offset at the end", PT_FIELD_HOST_TAG, 4, 40, 40, {}, RC_BAD_RECORD},
      {"a capacity beyond the end", PT_FIELD_PARTIES, 100, 21, 40, {}, RC_BAD_RECORD},
      {"a capacity beyond the declared Size", PT_FIELD_HOST_TAG, 8, 21, 40, 25u, RC_BAD_RECORD},
      {"a huge offset", PT_FIELD_HOST_TAG, 4, 0x7FFFFFF0, 40, {}, RC_BAD_RECORD},
      {"a huge capacity", PT_FIELD_HOST_TAG, 0x7FFFFFFF, 21, 40, {}, RC_BAD_RECORD},
      {"a party letter outside the record", PT_FIELD_PARTY_VALUE, 2, 22, 25, {}, RC_BAD_RECORD},
      {"a party field without a data area", PT_FIELD_PARTY_VALUE, 6, 0, 40, {}, RC_BAD_RECORD},
      {"a Size below 21", PT_FIELD_HOST_TAG, 4, 21, 40, 20u, RC_BAD_RECORD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> r = FieldRecord(c.type, c.capacity, c.offset, c.length, c.declared);
    const std::vector<uint8_t> before = r;
    int32_t rc = -1;
    EXPECT_FALSE(blank_->GetField(r.data(), &rc));
    EXPECT_EQ(rc, c.rc);
    // Nothing may change here, not even the length at +13. This differs from a capacity that is
    // merely too small, where the needed length is reported.
    EXPECT_EQ(r, before);
  }
  int32_t rc = -1;
  // A null record gives RC_FAILED rather than RC_BAD_RECORD, and the code is still delivered.
  EXPECT_FALSE(blank_->GetField(nullptr, &rc));
  EXPECT_EQ(rc, RC_FAILED);
}

// The rows run in order against one blank, and the values are checked after the loop. The refused
// row for party value 2 carries 'A' and 1, so finding 'B' and 7 at the end also shows that it did
// not replace the accepted party value.
TEST_F(BlankFields, SetFieldWritesTheSettableTypes) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t value;
    char party;
    int32_t rc;
  };
  const Case cases[] = {
      {"talk duration", PT_FIELD_TALK_DURATION, 99, 0, RC_OK},
      {"user value 1", PT_FIELD_USER_VALUE1, 100, 0, RC_OK},
      {"user value 2", PT_FIELD_USER_VALUE2, -100, 0, RC_OK},
      {"session handle", PT_FIELD_SESSION_HANDLE, 5, 0, RC_OK},
      {"party value", PT_FIELD_PARTY_VALUE, 7, 'B', RC_OK},
      {"proc time is read-only", PT_FIELD_PROC_TIME, 1, 0, RC_UNKNOWN_FIELD},
      {"party value 2 is read-only", PT_FIELD_PARTY_VALUE2, 1, 'A', RC_UNKNOWN_FIELD},
      {"type 0", 0, 1, 0, RC_UNKNOWN_FIELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 26 bytes: the 21-byte header, a 4-byte value and the party letter at 25. The capacity is 0
    // in every row, so SetField must not depend on it.
    std::vector<uint8_t> r = FieldRecord(c.type, 0, 21, 26);
    StoreI32(r.data() + 21, c.value);
    r[25] = static_cast<uint8_t>(c.party);
    int32_t rc = -1;
    EXPECT_EQ(blank_->SetField(r.data(), &rc), c.rc == RC_OK);
    EXPECT_EQ(rc, c.rc);
  }
  EXPECT_EQ(blank_->talkDuration, 99);
  EXPECT_EQ(blank_->FUserValue1, 100);
  EXPECT_EQ(blank_->FUserValue2, -100);
  EXPECT_EQ(blank_->lastParty, 'B');
  EXPECT_EQ(blank_->lastPartyValue, 7);
  // The blank moved to session 5.
  ASSERT_NE(blank_->GetSession(), nullptr);
  EXPECT_EQ(blank_->GetSession()->Handle, 5u);
}

TEST_F(BlankFields, SetFieldRefusesMissingOrOutsideData) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t offset;
    size_t length;
    int32_t rc;
  };
  // Offset 0 gives RC_FAILED here, although GetField accepts it, because there is no value to
  // read. At offset 27 a 4-byte value would end at 31, past the 30 bytes. At 26 the value ends
  // exactly at 30, so only the party letter behind it falls outside.
  const Case cases[] = {
      {"no data offset", PT_FIELD_USER_VALUE1, 0, 30, RC_FAILED},
      {"a negative offset", PT_FIELD_USER_VALUE1, -1, 30, RC_BAD_RECORD},
      {"an offset inside the header", PT_FIELD_USER_VALUE1, 4, 30, RC_BAD_RECORD},
      {"a value cut by the end", PT_FIELD_USER_VALUE1, 27, 30, RC_BAD_RECORD},
      {"a party letter cut by the end", PT_FIELD_PARTY_VALUE, 26, 30, RC_BAD_RECORD},
      {"a huge offset", PT_FIELD_USER_VALUE1, 0x7FFFFFFE, 30, RC_BAD_RECORD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> r = FieldRecord(c.type, 0, c.offset, c.length);
    int32_t rc = -1;
    EXPECT_FALSE(blank_->SetField(r.data(), &rc));
    EXPECT_EQ(rc, c.rc);
  }
  // Still the value from SetUp, so no refused row stored anything before it failed.
  EXPECT_EQ(blank_->FUserValue1, 5);
}

}  // namespace
}  // namespace pt
