// The blank commands through the module's exports, as a host sends them: the command table
// (codes, minimum sizes and outcomes), the preamble and the records' own offsets and counts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host_folder.h"
#include "link/code_page.h"
#include "link/harness.h"
#include "module_build.h"

namespace pt::host {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kUnknownBlank = 0x80FFFFF0u;
constexpr int32_t kCall = 77;
// The field records below carry their data area right behind their own fields.
constexpr int32_t kFieldData = PT_SIZE_BLANK_FIELD;

// A PT_MSG_BLANK_GET_FIELD record asking for an int32 field.
RecordBuilder IntField(int32_t type) {
  RecordBuilder r(kFieldData + 4);
  r.I32(PT_M_BLANK_FIELD_TYPE, type).I32(PT_M_BLANK_FIELD_LENGTH, 4);
  r.I32(PT_M_BLANK_FIELD_DATA_OFFSET, kFieldData);
  return r;
}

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
    {PT_MSG_BLANK_SAVE, "SAVE", PT_SIZE_BLANK_SAVE, 1, PT_RC_OK, std::nullopt},
    {PT_MSG_BLANK_GET_FIELD, "GET_FIELD (type 0)", PT_SIZE_BLANK_FIELD, 0, PT_RC_UNKNOWN_FIELD,
     false},
    {PT_MSG_BLANK_SET_FIELD, "SET_FIELD (no data)", PT_SIZE_BLANK_FIELD, 0, PT_RC_FAILED, false},
    {PT_MSG_BLANK_CAN_CLOSE, "CAN_CLOSE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_CHANGE_CALL, "CAN_CHANGE_CALL", PT_SIZE_BLANK_VALUE, 'A', PT_RC_OK, true},
    {PT_MSG_BLANK_HAS_CALL, "HAS_CALL", PT_SIZE_BLANK_VALUE, 'A', PT_RC_OK, true},
    {PT_MSG_BLANK_TRANSLATE_NUMBER, "TRANSLATE_NUMBER", PT_SIZE_BLANK_TRANSLATE_NUMBER, 0, PT_RC_OK,
     true},
    {PT_MSG_BLANK_UPDATE_FORM_STATE, "UPDATE_FORM_STATE", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_REFRESH_FORM, "REFRESH_FORM", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_TIMER, "TIMER", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_EVENT17, "EVENT17", PT_SIZE_BLANK_VALUE, 5, PT_RC_OK, true},
    {PT_MSG_BLANK_ATTACH_CALL, "ATTACH_CALL", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_DETACH_CALL, "DETACH_CALL", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_CALL_EVENT, "CALL_EVENT", PT_SIZE_BLANK_CALL_EVENT, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_CALL_INFO, "CALL_INFO", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_CALL_STATE, "CALL_STATE", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_CALL_KIND, "CALL_KIND", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_CONNECT_CALL, "CAN_CONNECT_CALL", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_GET_DIAL_LIST, "GET_DIAL_LIST", PT_SIZE_BLANK_GET_DIAL_LIST, 'A', PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_PROCEED, "CAN_PROCEED", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_DIAL_START, "DIAL_START", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CHECK_TALK_LIMIT, "CHECK_TALK_LIMIT (no connection)", PT_SIZE_BLANK_VALUE, 0,
     PT_RC_FAILED, false},
    {PT_MSG_BLANK_DIAL_END, "DIAL_END", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_START_TALK, "CAN_START_TALK", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_TALK_START, "TALK_START", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_TALK_CONTINUE, "TALK_CONTINUE", PT_SIZE_BLANK_VALUE, 1, PT_RC_OK, true},
    {PT_MSG_BLANK_TALK_END, "TALK_END", PT_SIZE_BLANK_TALK_END, 60, PT_RC_OK, true},
    {PT_MSG_BLANK_SHOW, "SHOW", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_RELEASE_FORM, "RELEASE_FORM", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_GET_CAPTION, "GET_CAPTION", PT_SIZE_BLANK_GET_CAPTION, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_GET_PARTY_INFO, "GET_PARTY_INFO", PT_SIZE_BLANK_GET_PARTY_INFO, 1, PT_RC_OK,
     true},
    {PT_MSG_BLANK_EVENT2C, "EVENT2C", 0, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CALL_EVENT2D, "CALL_EVENT2D", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
    {PT_MSG_BLANK_GET_EXTRA_VALUE, "GET_EXTRA_VALUE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_ARCHIVATE, "CAN_ARCHIVATE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_ANNULATE, "CAN_ANNULATE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_POSTPONE, "CAN_POSTPONE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_ARCHIVATE, "ARCHIVATE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_ANNULATE, "ANNULATE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_POSTPONE, "POSTPONE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_VALUES, "VALUES (none)", PT_SIZE_BLANK_VALUES, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_GET_STATE_CODE, "GET_STATE_CODE", PT_SIZE_BLANK_VALUE, 0, PT_RC_OK, true},
    {PT_MSG_BLANK_CAN_ACCEPT_CALL, "CAN_ACCEPT_CALL", PT_SIZE_BLANK_VALUE, kCall, PT_RC_OK, true},
};

TEST_F(BlankCommandsBoundary, TheCommandTable) {
  for (const Row& row : kTable) {
    SCOPED_TRACE(row.name);
    const size_t size = row.minSize > 0 ? row.minSize : size_t{PT_SIZE_BLANK_VALUE};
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
      shortRecord.I32(PT_M_BLANK_VALUE, row.at9);
      const std::vector<uint8_t> before = shortRecord.bytes();
      EXPECT_EQ(Send(row.code, shortRecord, success), PT_RC_BAD_RECORD);
      EXPECT_FALSE(success);
      EXPECT_EQ(std::vector<uint8_t>(shortRecord.bytes().begin() + PT_HDR_LENGTH,
                                     shortRecord.bytes().end()),
                std::vector<uint8_t>(before.begin() + PT_HDR_LENGTH, before.end()));
    } else {
      // Commands without a record run without one.
      EXPECT_EQ(Send(blank_, row.code, nullptr, success), PT_RC_OK);
      EXPECT_TRUE(success);
    }
    RecordBuilder record(size);
    record.I32(PT_M_BLANK_VALUE, row.at9);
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
  PT_SKIP_WITHOUT_WINDOWS();
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  bool success = false;
  ASSERT_EQ(Send(PT_MSG_BLANK_SHOW, show, success), PT_RC_OK);
  EXPECT_NE(show.GetI32(PT_M_BLANK_VALUE), 0) << "the form's window handle";
  RecordBuilder shown = IntField(PT_FIELD_IS_SHOWN);
  ASSERT_EQ(Send(PT_MSG_BLANK_GET_FIELD, shown, success), PT_RC_OK);
  EXPECT_EQ(shown.GetI32(kFieldData), 1);

  EXPECT_EQ(Send(0, PT_MSG_BLANK_RELEASE_FORM, nullptr, success), PT_RC_NO_OBJECT);
  EXPECT_FALSE(success);
  RecordBuilder after = IntField(PT_FIELD_IS_SHOWN);
  ASSERT_EQ(Send(PT_MSG_BLANK_GET_FIELD, after, success), PT_RC_OK);
  EXPECT_EQ(after.GetI32(kFieldData), 0);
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
      {"parties need room for their zero", PT_FIELD_PARTIES, 2, kFieldData, kFieldData + 3,
       PT_RC_BAD_RECORD, 2},
      {"parties with room", PT_FIELD_PARTIES, 3, kFieldData, kFieldData + 3, PT_RC_OK, 2},
      {"a date-time needs 8 bytes", PT_FIELD_PROC_TIME, 7, kFieldData, kFieldData + 8,
       PT_RC_BAD_RECORD, 8},
      {"a date-time with room", PT_FIELD_PROC_TIME, 8, kFieldData, kFieldData + 8, PT_RC_OK, 8},
      {"a negative data offset", PT_FIELD_PROC_TIME, 8, -8, kFieldData + 8, PT_RC_BAD_RECORD, 8},
      {"a data area past the end", PT_FIELD_PROC_TIME, 8, kFieldData + 1, kFieldData + 8,
       PT_RC_BAD_RECORD, 8},
      {"a data offset far outside", PT_FIELD_PROC_TIME, 8, 0x40000000, kFieldData + 8,
       PT_RC_BAD_RECORD, 8},
  };
  for (const Case& c : cases) {
    RecordBuilder r(c.size);
    r.I32(PT_M_BLANK_FIELD_TYPE, c.type).I32(PT_M_BLANK_FIELD_LENGTH, c.capacity);
    r.I32(PT_M_BLANK_FIELD_DATA_OFFSET, c.offset);
    bool success = false;
    EXPECT_EQ(Send(PT_MSG_BLANK_GET_FIELD, r, success), c.rc) << c.name;
    EXPECT_EQ(success, c.rc == PT_RC_OK) << c.name;
    EXPECT_EQ(r.GetI32(PT_M_BLANK_FIELD_LENGTH), c.length) << c.name;
    if (c.type == PT_FIELD_PARTIES && c.rc == PT_RC_OK) {
      EXPECT_EQ(r.GetText(kFieldData, 3), "AB");
    }
  }
  RecordBuilder set(kFieldData + 4);
  set.I32(PT_M_BLANK_FIELD_TYPE, PT_FIELD_USER_VALUE1).I32(PT_M_BLANK_FIELD_DATA_OFFSET, -4);
  bool success = true;
  EXPECT_EQ(Send(PT_MSG_BLANK_SET_FIELD, set, success), PT_RC_BAD_RECORD);
  set.I32(PT_M_BLANK_FIELD_DATA_OFFSET, kFieldData + 1);
  EXPECT_EQ(Send(PT_MSG_BLANK_SET_FIELD, set, success), PT_RC_BAD_RECORD);
  set.I32(PT_M_BLANK_FIELD_DATA_OFFSET, kFieldData).I32(kFieldData, 1234);
  EXPECT_EQ(Send(PT_MSG_BLANK_SET_FIELD, set, success), PT_RC_OK);
  RecordBuilder get = IntField(PT_FIELD_USER_VALUE1);
  EXPECT_EQ(Send(PT_MSG_BLANK_GET_FIELD, get, success), PT_RC_OK);
  EXPECT_EQ(get.GetI32(kFieldData), 1234);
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
      // Room for two values.
      {"values: one more than the record holds", PT_MSG_BLANK_VALUES, PT_M_BLANK_VALUES_ARRAY + 8,
       PT_M_BLANK_VALUES_COUNT, 3, PT_RC_BAD_RECORD},
      {"values: exactly what the record holds", PT_MSG_BLANK_VALUES, PT_M_BLANK_VALUES_ARRAY + 8,
       PT_M_BLANK_VALUES_COUNT, 2, PT_RC_OK},
      {"values: a negative count", PT_MSG_BLANK_VALUES, PT_M_BLANK_VALUES_ARRAY + 8,
       PT_M_BLANK_VALUES_COUNT, -1, PT_RC_BAD_RECORD},
      {"values: two billion", PT_MSG_BLANK_VALUES, PT_M_BLANK_VALUES_ARRAY + 8,
       PT_M_BLANK_VALUES_COUNT, 2000000000, PT_RC_BAD_RECORD},
      // Room for seven bytes of state.
      {"save: a buffer past the end", PT_MSG_BLANK_SAVE, PT_M_BLANK_SAVE_BUFFER + 7,
       PT_M_BLANK_SAVE_LENGTH, 8, PT_RC_BAD_RECORD},
      {"save: a negative buffer", PT_MSG_BLANK_SAVE, PT_M_BLANK_SAVE_BUFFER + 7,
       PT_M_BLANK_SAVE_LENGTH, -1, PT_RC_BAD_RECORD},
      {"save: the whole record", PT_MSG_BLANK_SAVE, PT_M_BLANK_SAVE_BUFFER + 7,
       PT_M_BLANK_SAVE_LENGTH, 7, PT_RC_OK},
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
  RecordBuilder r(PT_SIZE_BLANK_GET_DIAL_LIST);
  r.U8(PT_M_BLANK_GET_DIAL_LIST_PARTY, 'C');
  for (size_t i = PT_M_BLANK_GET_DIAL_LIST_LIST; i < r.size(); ++i) r.U8(i, 0xEE);
  bool success = false;
  ASSERT_EQ(Send(PT_MSG_BLANK_GET_DIAL_LIST, r, success), PT_RC_OK);
  EXPECT_EQ(r.GetI32(size_t{PT_M_BLANK_GET_DIAL_LIST_LIST} + PT_DIAL_LIST_COUNT), 0);
  for (size_t i = PT_M_BLANK_GET_DIAL_LIST_LIST; i < r.size(); ++i) ASSERT_EQ(r.GetU8(i), 0) << i;
}

TEST_F(BlankCommandsBoundary, AttachingCallHandleZeroFails) {
  RecordBuilder r(PT_SIZE_BLANK_VALUE);
  bool success = true;
  EXPECT_EQ(Send(PT_MSG_BLANK_ATTACH_CALL, r, success), PT_RC_FAILED);
  EXPECT_FALSE(success);
}

// The host frees the blank with message 1 from inside a host request of a command: the command
// ends normally, and the blank is gone afterwards.
TEST_F(BlankCommandsBoundary, TheHostMayFreeTheBlankWhileACommandRuns) {
  bool freed = false;
  host_.On(PT_REQ_CALL_GET_CHANNEL, [&](uint32_t, uint8_t* record) {
    freed = host_.FreeObject(blank_);
    WriteI32(record + PT_R_VALUE, 3);
    return true;
  });
  RecordBuilder attach(PT_SIZE_BLANK_VALUE);
  attach.I32(PT_M_BLANK_VALUE, kCall);
  bool success = false;
  EXPECT_EQ(Send(PT_MSG_BLANK_ATTACH_CALL, attach, success), PT_RC_OK);
  EXPECT_TRUE(success);
  EXPECT_TRUE(freed);
  RecordBuilder after(PT_SIZE_BLANK_VALUE);
  EXPECT_EQ(Send(PT_MSG_BLANK_CAN_CLOSE, after, success), PT_RC_NO_OBJECT);
}

// Archive, annul and postpone refused through messages, with no form shown: the operator hears
// nothing, and the module's log has the command, the order's host handle and the reason. An
// annul the host refuses has changed the blank already, and shows it in the form.
TEST_F(BlankCommandsBoundary, ARefusalWritesItsReasonToTheLog) {
  struct Case {
    const char* name;
    int32_t code;
    int32_t talkSeconds;
    const char* line;    // UTF-8; the log holds it in Windows-1251
    const char* status;  // the status line the state saves afterwards
    bool formShown;      // the module showed the order in its form
  } cases[] = {
      {"annul with a talk", PT_MSG_BLANK_ANNULATE, 30,
       "Refused: PT_MSG_BLANK_ANNULATE of order 10: Нельзя аннулировать бланки с разговором!\r\n",
       "99.-1=-1\r\n", false},
      {"postpone with a talk", PT_MSG_BLANK_POSTPONE, 30,
       "Refused: PT_MSG_BLANK_POSTPONE of order 10: "
       "Нельзя ставить в очередь бланки с разговором!\r\n",
       "99.-1=-1\r\n", false},
      // The host refuses its own part (its PT_REQ_BLANK_ANNULATE answers 0): no reason follows.
      {"annul the host refuses", PT_MSG_BLANK_ANNULATE, 0,
       "Refused: PT_MSG_BLANK_ANNULATE of order 10\r\n", "99.-1=6\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordBuilder talk(kFieldData + 4);
    talk.I32(PT_M_BLANK_FIELD_TYPE, PT_FIELD_TALK_DURATION)
        .I32(PT_M_BLANK_FIELD_DATA_OFFSET, kFieldData)
        .I32(kFieldData, c.talkSeconds);
    bool success = false;
    ASSERT_EQ(Send(PT_MSG_BLANK_SET_FIELD, talk, success), PT_RC_OK);
    host_.ClearRequests();
    const std::string before = folder_.LogText();
    RecordBuilder r(PT_SIZE_BLANK_VALUE);
    EXPECT_EQ(Send(c.code, r, success), PT_RC_OK);
    EXPECT_EQ(r.GetI32(PT_M_BLANK_VALUE), 0) << "refused";
    EXPECT_TRUE(host_.RequestsWith(PT_REQ_BLANK_SHOW_MESSAGE).empty()) << "no form, no message";
    const std::string log = folder_.LogText();
    ASSERT_GE(log.size(), before.size());
    EXPECT_NE(log.substr(before.size()).find(Utf8ToCp1251(c.line)), std::string::npos)
        << Cp1251ToUtf8(log);
    RecordBuilder save(PT_SIZE_BLANK_SAVE + 4096);
    save.I32(PT_M_BLANK_SAVE_LENGTH, 4096);
    ASSERT_EQ(Send(PT_MSG_BLANK_SAVE, save, success), PT_RC_OK);
    const std::string state(reinterpret_cast<const char*>(save.data()) + PT_M_BLANK_SAVE_BUFFER,
                            static_cast<size_t>(save.GetI32(PT_M_BLANK_SAVE_LENGTH)));
    EXPECT_NE(state.find(c.status), std::string::npos) << state;
    if (kModuleWithWindows) {
      EXPECT_EQ(host_.RequestsWith(PT_REQ_FORM_SHOWN).empty(), !c.formShown);
    }
  }
  // Done: nothing is logged.
  host_.On(PT_REQ_BLANK_ANNULATE, [](uint32_t, uint8_t*) { return true; });
  const std::string before = folder_.LogText();
  RecordBuilder r(PT_SIZE_BLANK_VALUE);
  bool success = false;
  EXPECT_EQ(Send(PT_MSG_BLANK_ANNULATE, r, success), PT_RC_OK);
  EXPECT_EQ(r.GetI32(PT_M_BLANK_VALUE), 1);
  EXPECT_EQ(folder_.LogText(), before);
}

}  // namespace
}  // namespace pt::host
