// The blank commands through the module's exports, as a host sends them: the command table
// (codes, minimum sizes and outcomes), the preamble and the records' own offsets and counts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "host_folder.h"

namespace pt::host {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kUnknownBlank = 0x80FFFFF0u;
constexpr int32_t kCall = 77;

// Each test runs with the host executable in a folder of its own, where the module logs.
class BlankCommandsBoundary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.Initialize(), 1);
    blank_ = host_.CreateBlank(10, 0);
    ASSERT_NE(blank_, 0u);
  }
  void TearDown() override { host_.Finalize(); }

  // Sends a command; checks that the header and the result-code argument agree.
  int32_t Send(uint32_t handle, int32_t code, RecordBuilder* record, bool& success) {
    int32_t rc = -1;
    success = host_.Send(handle, code, record != nullptr ? record->data() : nullptr, &rc) != 0;
    if (record != nullptr) {
      EXPECT_EQ(record->ResultCode(), rc);
      EXPECT_EQ(record->Success(), success);
    }
    return rc;
  }
  int32_t Send(int32_t code, RecordBuilder& record, bool& success) {
    return Send(blank_, code, &record, success);
  }

  HostFolder folder_;
  Harness host_;
  uint32_t blank_ = 0;
};

struct Row {
  int32_t code;
  const char* name;
  uint32_t minSize;             // 0: the record is not read
  int32_t at9;                  // what the record of minimum size carries at +9
  int32_t rc;                   // the answer to that record
  std::optional<bool> success;  // none: the blank kind decides
};

// The command table: every command, its minimum Size and its answer to a record of exactly that
// size from a host that answers no request.
const Row kTable[] = {
    {0x30001, "SAVE", 14, 1, PT_RC_OK, std::nullopt},
    {0x30002, "GET_FIELD (type 0)", 21, 0, PT_RC_UNKNOWN_FIELD, false},
    {0x30003, "SET_FIELD (no data)", 21, 0, PT_RC_FAILED, false},
    {0x3000F, "CAN_CLOSE", 13, 0, PT_RC_OK, true},
    {0x30010, "CAN_CHANGE_CALL", 13, 'A', PT_RC_OK, true},
    {0x30011, "HAS_CALL", 13, 'A', PT_RC_OK, true},
    {0x30012, "TRANSLATE_NUMBER", 204, 0, PT_RC_OK, true},
    {0x30014, "UPDATE_FORM_STATE", 0, 0, PT_RC_OK, true},
    {0x30015, "REFRESH_FORM", 0, 0, PT_RC_OK, true},
    {0x30016, "TIMER", 0, 0, PT_RC_OK, true},
    {0x30017, "EVENT17", 13, 5, PT_RC_OK, true},
    {0x30018, "ATTACH_CALL", 13, kCall, PT_RC_OK, true},
    {0x30019, "DETACH_CALL", 13, kCall, PT_RC_OK, true},
    {0x3001A, "CALL_EVENT", 17, kCall, PT_RC_OK, true},
    {0x3001B, "CALL_INFO", 13, kCall, PT_RC_OK, true},
    {0x3001C, "CALL_STATE", 13, kCall, PT_RC_OK, true},
    {0x3001D, "CALL_KIND", 13, kCall, PT_RC_OK, true},
    {0x3001E, "CAN_CONNECT_CALL", 13, kCall, PT_RC_OK, true},
    {0x3001F, "GET_DIAL_LIST", 4425, 'A', PT_RC_OK, true},
    {0x30020, "CAN_PROCEED", 13, 0, PT_RC_OK, true},
    {0x30021, "DIAL_START", 0, 0, PT_RC_OK, true},
    {0x30022, "CHECK_TALK_LIMIT (no connection)", 13, 0, PT_RC_FAILED, false},
    {0x30023, "DIAL_END", 0, 0, PT_RC_OK, true},
    {0x30024, "CAN_START_TALK", 13, 0, PT_RC_OK, true},
    {0x30025, "TALK_START", 0, 0, PT_RC_OK, true},
    {0x30026, "TALK_CONTINUE", 13, 1, PT_RC_OK, true},
    {0x30027, "TALK_END", 14, 60, PT_RC_OK, true},
    {0x30028, "SHOW", 13, 0, PT_RC_OK, true},
    {0x30029, "RELEASE_FORM", 0, 0, PT_RC_OK, true},
    {0x3002A, "GET_CAPTION", 114, 0, PT_RC_OK, true},
    {0x3002B, "GET_PARTY_INFO", 119, 1, PT_RC_OK, true},
    {0x3002C, "EVENT2C", 0, 0, PT_RC_OK, true},
    {0x3002D, "CALL_EVENT2D", 13, kCall, PT_RC_OK, true},
    {0x3002E, "GET_EXTRA_VALUE", 13, 0, PT_RC_OK, true},
    {0x30033, "CAN_ARCHIVATE", 13, 0, PT_RC_OK, true},
    {0x30034, "CAN_ANNULATE", 13, 0, PT_RC_OK, true},
    {0x30035, "CAN_POSTPONE", 13, 0, PT_RC_OK, true},
    {0x3003D, "ARCHIVATE", 13, 0, PT_RC_OK, true},
    {0x3003E, "ANNULATE", 13, 0, PT_RC_OK, true},
    {0x3003F, "POSTPONE", 13, 0, PT_RC_OK, true},
    {0x30040, "VALUES (none)", 22, 0, PT_RC_OK, true},
    {0x30041, "GET_STATE_CODE", 13, 0, PT_RC_OK, true},
    {0x30042, "CAN_ACCEPT_CALL", 13, kCall, PT_RC_OK, true},
};

TEST_F(BlankCommandsBoundary, TheCommandTable) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(row.name);
    const size_t size = row.minSize > 0 ? row.minSize : 13;
    bool success = true;
    // An unknown blank handle: nothing runs.
    RecordBuilder unknown(size);
    EXPECT_EQ(Send(kUnknownBlank, row.code, &unknown, success), PT_RC_NO_OBJECT);
    EXPECT_FALSE(success);
    if (row.minSize > 0) {
      // No record, and a record one byte short: refused before the operation.
      EXPECT_EQ(Send(blank_, row.code, nullptr, success), PT_RC_FAILED);
      EXPECT_FALSE(success);
      RecordBuilder shortRecord(row.minSize, static_cast<int32_t>(row.minSize - 1));
      shortRecord.I32(9, row.at9);
      const std::vector<uint8_t> before = shortRecord.bytes();
      EXPECT_EQ(Send(row.code, shortRecord, success), PT_RC_BAD_RECORD);
      EXPECT_FALSE(success);
      EXPECT_EQ(std::vector<uint8_t>(shortRecord.bytes().begin() + 9, shortRecord.bytes().end()),
                std::vector<uint8_t>(before.begin() + 9, before.end()));
    } else {
      // Commands without a record run without one.
      EXPECT_EQ(Send(blank_, row.code, nullptr, success), PT_RC_OK);
      EXPECT_TRUE(success);
    }
    RecordBuilder record(size);
    record.I32(9, row.at9);
    EXPECT_EQ(Send(row.code, record, success), row.rc);
    if (row.success) {
      EXPECT_EQ(success, *row.success);
    }
  }
}

TEST_F(BlankCommandsBoundary, CodesWithoutACommandAreNotHandled) {
  std::vector<int32_t> codes = {0x30000, 0x30013, 0x30043, 0x3FFFF};
  for (int32_t c = 0x30004; c <= 0x3000E; ++c) codes.push_back(c);
  for (int32_t c = 0x3002F; c <= 0x30032; ++c) codes.push_back(c);
  for (int32_t c = 0x30036; c <= 0x3003C; ++c) codes.push_back(c);
  for (int32_t code : codes) {
    RecordBuilder record(4500);
    bool success = true;
    EXPECT_EQ(Send(code, record, success), PT_RC_NOT_HANDLED) << std::hex << code;
    EXPECT_FALSE(success);
  }
}

TEST_F(BlankCommandsBoundary, ReleaseFormWithoutABlankHidesTheForm) {
  RecordBuilder show(13);
  bool success = false;
  ASSERT_EQ(Send(0x30028, show, success), PT_RC_OK);
  EXPECT_NE(show.GetI32(9), 0) << "the form's window handle";
  RecordBuilder shown(25);
  shown.I32(9, 6).I32(13, 4).I32(17, 21);
  ASSERT_EQ(Send(0x30002, shown, success), PT_RC_OK);
  EXPECT_EQ(shown.GetI32(21), 1);

  EXPECT_EQ(Send(0, 0x30029, nullptr, success), PT_RC_NO_OBJECT);
  EXPECT_FALSE(success);
  RecordBuilder after(25);
  after.I32(9, 6).I32(13, 4).I32(17, 21);
  ASSERT_EQ(Send(0x30002, after, success), PT_RC_OK);
  EXPECT_EQ(after.GetI32(21), 0);
}

TEST_F(BlankCommandsBoundary, FieldRecordsAreCheckedAgainstTheirSize) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t capacity;
    int32_t offset;
    size_t size;
    int32_t rc;
    int32_t length;  // +13 afterwards: the length needed, or the capacity left as it was
  };
  const Case cases[] = {
      {"parties need room for their zero", 7, 2, 21, 24, PT_RC_BAD_RECORD, 2},
      {"parties with room", 7, 3, 21, 24, PT_RC_OK, 2},
      {"a date-time needs 8 bytes", 2, 7, 21, 29, PT_RC_BAD_RECORD, 8},
      {"a date-time with room", 2, 8, 21, 29, PT_RC_OK, 8},
      {"a negative data offset", 2, 8, -8, 29, PT_RC_BAD_RECORD, 8},
      {"a data area past the end", 2, 8, 22, 29, PT_RC_BAD_RECORD, 8},
      {"a data offset far outside", 2, 8, 0x40000000, 29, PT_RC_BAD_RECORD, 8},
  };
  for (const Case& c : cases) {
    RecordBuilder r(c.size);
    r.I32(9, c.type).I32(13, c.capacity).I32(17, c.offset);
    bool success = false;
    EXPECT_EQ(Send(0x30002, r, success), c.rc) << c.name;
    EXPECT_EQ(success, c.rc == PT_RC_OK) << c.name;
    EXPECT_EQ(r.GetI32(13), c.length) << c.name;
    if (c.type == 7 && c.rc == PT_RC_OK) {
      EXPECT_EQ(r.GetText(21, 3), "AB");
    }
  }
  RecordBuilder set(25);
  set.I32(9, 8).I32(17, -4);
  bool success = true;
  EXPECT_EQ(Send(0x30003, set, success), PT_RC_BAD_RECORD);
  set.I32(17, 22);
  EXPECT_EQ(Send(0x30003, set, success), PT_RC_BAD_RECORD);
  set.I32(17, 21).I32(21, 1234);
  EXPECT_EQ(Send(0x30003, set, success), PT_RC_OK);
  RecordBuilder get(25);
  get.I32(9, 8).I32(13, 4).I32(17, 21);
  EXPECT_EQ(Send(0x30002, get, success), PT_RC_OK);
  EXPECT_EQ(get.GetI32(21), 1234);
}

TEST_F(BlankCommandsBoundary, CountsAndBuffersMustFitTheRecord) {
  struct Case {
    const char* name;
    int32_t code;
    size_t size;
    size_t at;
    int32_t value;
    int32_t rc;
  };
  const Case cases[] = {
      {"values: one more than the record holds", 0x30040, 26, 14, 3, PT_RC_BAD_RECORD},
      {"values: exactly what the record holds", 0x30040, 26, 14, 2, PT_RC_OK},
      {"values: a negative count", 0x30040, 26, 14, -1, PT_RC_BAD_RECORD},
      {"values: two billion", 0x30040, 26, 14, 2000000000, PT_RC_BAD_RECORD},
      {"save: a buffer past the end", 0x30001, 20, 9, 8, PT_RC_BAD_RECORD},
      {"save: a negative buffer", 0x30001, 20, 9, -1, PT_RC_BAD_RECORD},
      {"save: the whole record", 0x30001, 20, 9, 7, PT_RC_OK},
  };
  for (const Case& c : cases) {
    RecordBuilder r(c.size);
    r.I32(c.at, c.value);
    bool success = false;
    EXPECT_EQ(Send(c.code, r, success), c.rc) << c.name;
    if (c.rc != PT_RC_OK) {
      EXPECT_FALSE(success) << c.name;
    }
  }
}

TEST_F(BlankCommandsBoundary, AnUnusedPartyGetsAnEmptyDialList) {
  RecordBuilder r(4425);
  r.U8(9, 'C');
  for (size_t i = 10; i < 4425; ++i) r.U8(i, 0xEE);
  bool success = false;
  ASSERT_EQ(Send(0x3001F, r, success), PT_RC_OK);
  EXPECT_EQ(r.GetI32(10), 0);
  for (size_t i = 10; i < 4425; ++i) ASSERT_EQ(r.GetU8(i), 0) << i;
}

TEST_F(BlankCommandsBoundary, AttachingCallHandleZeroFails) {
  RecordBuilder r(13);
  bool success = true;
  EXPECT_EQ(Send(0x30018, r, success), PT_RC_FAILED);
  EXPECT_FALSE(success);
}

// The host frees the blank with message 1 from inside a host request of a command: the command
// ends normally, and the blank is gone afterwards.
TEST_F(BlankCommandsBoundary, TheHostMayFreeTheBlankWhileACommandRuns) {
  bool freed = false;
  host_.On(PT_REQ_CALL_GET_CHANNEL, [&](uint32_t, uint8_t* record) {
    freed = host_.FreeObject(blank_);
    WriteI32(record + 9, 3);
    return true;
  });
  RecordBuilder attach(13);
  attach.I32(9, kCall);
  bool success = false;
  EXPECT_EQ(Send(0x30018, attach, success), PT_RC_OK);
  EXPECT_TRUE(success);
  EXPECT_TRUE(freed);
  RecordBuilder after(13);
  EXPECT_EQ(Send(0x3000F, after, success), PT_RC_NO_OBJECT);
}

}  // namespace
}  // namespace pt::host
