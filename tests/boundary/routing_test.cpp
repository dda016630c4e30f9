// Routing of object, class and form messages through PT_ProcessMessage: the
// header check, the families, each message's record and every bound check on
// the offsets and lengths a host puts in a record.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "host_folder.h"
#include "link/harness.h"
#include "module_build.h"

namespace pt::host {
namespace {

namespace fs = std::filesystem;

// Each test starts a fresh module in its own folder, sends records built by hand and checks three
// things together: the return value, the result code argument and the header fields inside the
// record. Records carry marker values such as 0x4444 or 0xEE in fields the module may write, so a
// refusal can be shown to have left them alone. Sizes and offsets sit on the edge of what fits, so
// an off-by-one in a bound check changes the answer.
class Routing : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but GoogleTest still runs TearDown, so PT_Finalize
  // may follow a failed start.
  void SetUp() override { ASSERT_EQ(host_.Initialize(), 1); }
  void TearDown() override { host_.Finalize(); }
  // Sends and checks that the header and the argument agree.
  int32_t SendChecked(uint32_t handle, int32_t code, RecordBuilder& r, int32_t expectedRc) {
    // Starts at -1 so that a call which never sets the code is not taken for one that did.
    int32_t rc = -1;
    int32_t result = host_.Send(handle, code, r, &rc);
    EXPECT_EQ(rc, expectedRc) << std::hex << code;
    EXPECT_EQ(r.ResultCode(), expectedRc) << std::hex << code;
    // The success byte must agree with the return value, whatever the result code. The checks are
    // non-fatal, so a loop over cases goes on after one fails.
    EXPECT_EQ(r.Success(), result != 0) << std::hex << code;
    return result;
  }
  // Declared before the harness, so it is destroyed after it: the folder is still there while the
  // harness closes.
  HostFolder folder_;
  Harness host_;
};

// With no record there is no header to compare, so these use Send directly and look only at the
// return value and the argument.
TEST_F(Routing, MessagesWithoutRecords) {
  int32_t rc = -1;
  // Result 0 comes with PT_RC_OK here: nothing was freed, yet the message itself was handled.
  // Callers must not read 0 alone as an error.
  EXPECT_EQ(host_.Send(0x80001234u, PT_MSG_FREE_OBJECT, nullptr, &rc), 0);
  EXPECT_EQ(rc, PT_RC_OK) << "an unknown handle is not an error";
  // Hiding the form without a record: PlatformCases (a module without windows has none).
  EXPECT_EQ(host_.Send(0, PT_MSG_CREATE_BLANK, nullptr, &rc), 0);
  EXPECT_EQ(rc, PT_RC_FAILED) << "a record is needed";
  EXPECT_EQ(host_.Send(0, PT_MSG_GET_FORM_ORIGIN, nullptr, &rc), 0);
  EXPECT_EQ(rc, PT_RC_FAILED);
}

TEST_F(Routing, HeaderBelowNineBytesIsRefusedUntouched) {
  // The buffer has 16 bytes, but the length given is one short of a header. SendChecked would not
  // do here, since it expects the result code in the header.
  RecordBuilder r(16, PT_HDR_LENGTH - 1);
  r.I32(PT_HDR_RESULT_CODE, 0x5555).U8(PT_HDR_SUCCESS, 0x77);
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(0, PT_MSG_GET_TYPE_OPTION, r, &rc), 0);
  EXPECT_EQ(rc, PT_RC_BAD_RECORD);
  EXPECT_EQ(r.GetI32(PT_HDR_RESULT_CODE), 0x5555) << "the header is left unwritten";
  EXPECT_EQ(r.GetU8(PT_HDR_SUCCESS), 0x77);
}

TEST_F(Routing, FamiliesWithoutMessagesAreNotHandled) {
  // The 64 bytes leave room for the header, so the refusal comes from the code, and the answer is
  // still written into the record.
  for (int32_t code : {0x10001, 0x20004, 0x40002, 0x60000, 0x7FFF0001, -1, 0, 7}) {
    RecordBuilder r(64);
    EXPECT_EQ(SendChecked(0, code, r, PT_RC_NOT_HANDLED), 0) << std::hex << code;
  }
}

TEST_F(Routing, MinimumSizes) {
  struct Case {
    int32_t code;
    int32_t minimum;
  } cases[] = {{PT_MSG_CREATE_BLANK, PT_SIZE_CREATE_BLANK},
               {PT_MSG_GET_TEMPLATE_VALUE, PT_SIZE_GET_TEMPLATE_VALUE},
               {PT_MSG_GET_TEMPLATE_IDS, PT_SIZE_GET_TEMPLATE_IDS},
               {PT_MSG_GET_TEMPLATE_HELP, PT_SIZE_GET_TEMPLATE_HELP},
               {PT_MSG_GET_TYPE_OPTION, PT_SIZE_GET_TYPE_OPTION},
               {PT_MSG_VIEW_BLANK_DATA, PT_SIZE_VIEW_BLANK_DATA},
               {PT_MSG_GET_FORM_ORIGIN, PT_SIZE_GET_FORM_ORIGIN},
               {PT_MSG_DESCRIBE_BLANK_DATA, PT_SIZE_DESCRIBE_BLANK_DATA}};
  for (const Case& c : cases) {
    // One byte below the minimum still holds a whole header, so the refusal is reported there too.
    // The exact minimum is accepted in other tests, such as TypeOption.
    RecordBuilder small(static_cast<size_t>(c.minimum) - 1);
    EXPECT_EQ(SendChecked(0, c.code, small, PT_RC_BAD_RECORD), 0) << std::hex << c.code;
  }
}

TEST_F(Routing, CreateBlank) {
  RecordBuilder noKey(PT_SIZE_CREATE_BLANK);
  noKey.I32(PT_M_CREATE_BLANK_HOST_HANDLE, 100).I32(PT_M_CREATE_BLANK_SESSION, 1);
  // A key with both halves -1 counts as no key. This failure writes 0 over the 0x4444 in the
  // handle field, unlike a bad record, which leaves the field alone.
  noKey.I32(PT_M_CREATE_BLANK_KEY_LO, -1).I32(PT_M_CREATE_BLANK_KEY_HI, -1);
  noKey.I32(PT_M_CREATE_BLANK_HANDLE, 0x4444);
  EXPECT_EQ(SendChecked(0, PT_MSG_CREATE_BLANK, noKey, PT_RC_CREATE_FAILED), 0);
  EXPECT_EQ(noKey.GetI32(PT_M_CREATE_BLANK_HANDLE), 0);

  RecordBuilder plain(PT_SIZE_CREATE_BLANK);
  plain.I32(PT_M_CREATE_BLANK_HOST_HANDLE, 100).I32(PT_M_CREATE_BLANK_SESSION, 1);
  plain.I32(PT_M_CREATE_BLANK_KEY_LO, 5).I32(PT_M_CREATE_BLANK_KEY_HI, 0);
  // The length of 10 would not fit behind the record, but offset 0 means there is no data, so the
  // length is not held against it.
  plain.I32(PT_M_CREATE_BLANK_DATA_LENGTH, 10).I32(PT_M_CREATE_BLANK_DATA_OFFSET, 0);
  EXPECT_EQ(SendChecked(0, PT_MSG_CREATE_BLANK, plain, PT_RC_OK), 1) << "offset 0: no data";
  uint32_t handle = static_cast<uint32_t>(plain.GetI32(PT_M_CREATE_BLANK_HANDLE));
  // The module's own handles have the top bit set; the host handle 100 does not.
  EXPECT_EQ(handle & 0x80000000u, 0x80000000u);
  EXPECT_TRUE(host_.FreeObject(handle));
  EXPECT_FALSE(host_.FreeObject(handle)) << "freed once";
}

TEST_F(Routing, CreateBlankDataOutsideTheRecord) {
  struct Case {
    int32_t length, offset;
  } cases[] = {{11, 37}, {1, 47}, {0x7FFFFFFF, 37}, {4, 4}, {4, -8}};
  for (const Case& c : cases) {
    RecordBuilder r(47);
    r.I32(PT_M_CREATE_BLANK_HOST_HANDLE, 100).I32(PT_M_CREATE_BLANK_KEY_LO, 1);
    r.I32(PT_M_CREATE_BLANK_DATA_LENGTH, c.length).I32(PT_M_CREATE_BLANK_DATA_OFFSET, c.offset);
    r.I32(PT_M_CREATE_BLANK_HANDLE, 0x4444);
    if (c.offset > 0) {
      EXPECT_EQ(SendChecked(0, PT_MSG_CREATE_BLANK, r, PT_RC_BAD_RECORD), 0) << c.offset;
      EXPECT_EQ(r.GetI32(PT_M_CREATE_BLANK_HANDLE), 0x4444) << "nothing written";
    } else {
      // A data block is only given by a positive offset: created without data.
      EXPECT_EQ(SendChecked(0, PT_MSG_CREATE_BLANK, r, PT_RC_OK), 1) << c.offset;
    }
  }
}

TEST_F(Routing, TemplateIds) {
  RecordBuilder three(PT_M_GET_TEMPLATE_IDS_LIST + 4);
  // The one template id takes 4 bytes, so room for 3 fails, and the field then tells the host how
  // much to offer next time.
  three.I32(PT_M_GET_TEMPLATE_IDS_BYTES, 3);
  EXPECT_EQ(SendChecked(0, PT_MSG_GET_TEMPLATE_IDS, three, PT_RC_FAILED), 0);
  EXPECT_EQ(three.GetI32(PT_M_GET_TEMPLATE_IDS_BYTES), 4) << "the room needed";

  RecordBuilder eight(PT_M_GET_TEMPLATE_IDS_LIST + 8);
  // On success the same field changes meaning, from the room offered (8) to the bytes used (4).
  eight.I32(PT_M_GET_TEMPLATE_IDS_BYTES, 8);
  EXPECT_EQ(SendChecked(0, PT_MSG_GET_TEMPLATE_IDS, eight, PT_RC_OK), 1);
  EXPECT_EQ(eight.GetI32(PT_M_GET_TEMPLATE_IDS_BYTES), 4);
  EXPECT_EQ(eight.GetI32(PT_M_GET_TEMPLATE_IDS_LIST), PT_INCOMING_TEMPLATE_ID);

  RecordBuilder lying(PT_SIZE_GET_TEMPLATE_IDS);
  // Claiming 400 bytes the record does not have is a bad record, not a lack of room, so the field
  // keeps its 400.
  lying.I32(PT_M_GET_TEMPLATE_IDS_BYTES, 400);
  EXPECT_EQ(SendChecked(0, PT_MSG_GET_TEMPLATE_IDS, lying, PT_RC_BAD_RECORD), 0);
  EXPECT_EQ(lying.GetI32(PT_M_GET_TEMPLATE_IDS_BYTES), 400);
}

TEST_F(Routing, TemplateHelpBounds) {
  struct Case {
    int32_t capacity, offset;
    int32_t rc;
  } cases[] = {{10, 21, PT_RC_OK},
               {11, 21, PT_RC_BAD_RECORD},
               {10, 22, PT_RC_BAD_RECORD},
               {-1, 21, PT_RC_BAD_RECORD},
               {10, 0, PT_RC_BAD_RECORD},
               {10, -21, PT_RC_BAD_RECORD},
               {0x7FFFFFFF, 21, PT_RC_BAD_RECORD}};
  for (const Case& c : cases) {
    // The terminator needs a byte beyond the capacity: 21 + 10 + 1 = 32 just fits, while capacity
    // 11 or offset 22 needs 33.
    RecordBuilder r(32);
    r.I32(PT_M_GET_TEMPLATE_HELP_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
    r.I32(PT_M_GET_TEMPLATE_HELP_CAPACITY, c.capacity).I32(PT_M_GET_TEMPLATE_HELP_TEXT, c.offset);
    SendChecked(0, PT_MSG_GET_TEMPLATE_HELP, r, c.rc);
    if (c.rc == PT_RC_OK) {
      int32_t written = r.GetI32(PT_M_GET_TEMPLATE_HELP_CAPACITY);
      // Fatal, because the written length is used as an index next: at most 21 + 10 = 31, the
      // record's last byte.
      ASSERT_LE(written, 10);
      EXPECT_EQ(r.GetU8(static_cast<size_t>(c.offset + written)), 0) << "terminated";
    }
  }
}

TEST_F(Routing, TypeOption) {
  RecordBuilder r(PT_SIZE_GET_TYPE_OPTION);
  EXPECT_EQ(SendChecked(0, PT_MSG_GET_TYPE_OPTION, r, PT_RC_OK), 1);
  EXPECT_EQ(r.GetI32(PT_M_GET_TYPE_OPTION_VALUE), -1);
}

TEST_F(Routing, TemplateValueChecks) {
  uint32_t blank = host_.CreateBlank(100, 1);
  ASSERT_NE(blank, 0u);
  // The value record (20 bytes) right behind the record's own fields.
  constexpr int32_t kValueAt = PT_SIZE_GET_TEMPLATE_VALUE;
  struct Case {
    uint32_t handle;
    int32_t size, offset;
    uint16_t capacity;
    int32_t rc;
  } cases[] = {
      {0, 20, kValueAt, 10, PT_RC_NO_OBJECT},            // no blank handle
      {blank, 0, kValueAt, 10, PT_RC_BAD_RECORD},        // no buffer size
      {blank, 20, 0, 10, PT_RC_BAD_RECORD},              // no buffer offset
      {blank, 21, kValueAt, 10, PT_RC_BAD_RECORD},       // buffer runs past the record
      {blank, 20, kValueAt, 18, PT_RC_BAD_RECORD},       // value capacity larger than the buffer
      {blank, 20, 2, 10, PT_RC_BAD_RECORD},              // buffer inside the header
      {0x80FFFFFFu, 20, kValueAt, 10, PT_RC_NO_OBJECT},  // not a blank of ours
      {blank, 20, kValueAt, 17, PT_RC_OK},
  };
  for (const Case& c : cases) {
    // The record ends exactly where the 20-byte value does, so size 21 runs one byte over.
    // Capacity 17 passes and 18 does not: 3 of the 20 bytes are not available to the value's
    // content.
    RecordBuilder r(kValueAt + 20);
    r.I32(PT_M_GET_TEMPLATE_VALUE_BLANK, static_cast<int32_t>(c.handle));
    r.Text(PT_M_GET_TEMPLATE_VALUE_NAME, "STATUS");
    r.I32(PT_M_GET_TEMPLATE_VALUE_BUFFER_SIZE, c.size)
        .I32(PT_M_GET_TEMPLATE_VALUE_BUFFER, c.offset);
    r.I32(PT_M_GET_TEMPLATE_VALUE_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
    r.U8(kValueAt + PT_VALUE_TYPE, 0xEE).I32(kValueAt + PT_VALUE_LENGTH, c.capacity);
    EXPECT_EQ(SendChecked(0, PT_MSG_GET_TEMPLATE_VALUE, r, c.rc) != 0, c.rc == PT_RC_OK)
        << c.size << " " << c.offset;
    if (c.rc != PT_RC_OK) {
      EXPECT_EQ(r.GetU8(kValueAt + PT_VALUE_TYPE), 0xEE) << "value record untouched";
    }
  }
}

TEST_F(Routing, FormMessages) {
  PT_SKIP_WITHOUT_WINDOWS();
  RecordBuilder view(PT_SIZE_VIEW_BLANK_DATA);
  EXPECT_EQ(SendChecked(0, PT_MSG_VIEW_BLANK_DATA, view, PT_RC_OK), 1);
  EXPECT_NE(view.GetI32(PT_M_VIEW_BLANK_DATA_WINDOW), 0) << "the form's window handle";

  RecordBuilder outside(30);
  // 25 + 10 = 35 runs past the 30 bytes.
  outside.I32(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, 10).I32(PT_M_VIEW_BLANK_DATA_DATA_OFFSET, 25);
  outside.I32(PT_M_VIEW_BLANK_DATA_WINDOW, 0x3333);
  EXPECT_EQ(SendChecked(0, PT_MSG_VIEW_BLANK_DATA, outside, PT_RC_BAD_RECORD), 0);
  EXPECT_EQ(outside.GetI32(PT_M_VIEW_BLANK_DATA_WINDOW), 0x3333);
  RecordBuilder negative(30);
  // A negative offset is refused here, whereas creating a blank takes it as no data.
  negative.I32(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, 4).I32(PT_M_VIEW_BLANK_DATA_DATA_OFFSET, -4);
  EXPECT_EQ(SendChecked(0, PT_MSG_VIEW_BLANK_DATA, negative, PT_RC_BAD_RECORD), 0);

  RecordBuilder origin(PT_SIZE_GET_FORM_ORIGIN);
  origin.I32(PT_M_GET_FORM_ORIGIN_X, 0x1111).I32(PT_M_GET_FORM_ORIGIN_Y, 0x2222);
  EXPECT_EQ(SendChecked(0, PT_MSG_GET_FORM_ORIGIN, origin, PT_RC_OK), 1);
  EXPECT_NE(origin.GetI32(PT_M_GET_FORM_ORIGIN_X), 0x1111);

  RecordBuilder describe(1100);
  std::string state = "1=x\r\n";
  describe.I32(PT_M_DESCRIBE_BLANK_DATA_DATA_LENGTH, static_cast<int32_t>(state.size()));
  describe.I32(PT_M_DESCRIBE_BLANK_DATA_DATA_OFFSET, PT_SIZE_DESCRIBE_BLANK_DATA);
  // The 5 bytes of state go right behind the fixed fields, where the offset points.
  describe.Bytes(PT_SIZE_DESCRIBE_BLANK_DATA, state.data(), state.size());
  describe.U8(PT_M_DESCRIBE_BLANK_DATA_TEXT, 'Z');
  EXPECT_EQ(SendChecked(0, PT_MSG_DESCRIBE_BLANK_DATA, describe, PT_RC_OK), 1);
  std::string text =
      describe.GetText(PT_M_DESCRIBE_BLANK_DATA_TEXT, PT_M_DESCRIBE_BLANK_DATA_TEXT_CHARS + 1);
  EXPECT_EQ(describe.GetU8(PT_M_DESCRIBE_BLANK_DATA_TEXT + text.size()), 0);
  RecordBuilder describeOutside(PT_SIZE_DESCRIBE_BLANK_DATA);
  describeOutside.I32(PT_M_DESCRIBE_BLANK_DATA_DATA_LENGTH, 5);
  // The offset equals the record's size, so even the first of the 5 bytes lies outside.
  describeOutside.I32(PT_M_DESCRIBE_BLANK_DATA_DATA_OFFSET, PT_SIZE_DESCRIBE_BLANK_DATA);
  describeOutside.U8(PT_M_DESCRIBE_BLANK_DATA_TEXT, 'Z');
  EXPECT_EQ(SendChecked(0, PT_MSG_DESCRIBE_BLANK_DATA, describeOutside, PT_RC_BAD_RECORD), 0);
  EXPECT_EQ(describeOutside.GetU8(PT_M_DESCRIBE_BLANK_DATA_TEXT), 'Z');

  // A bare header is enough: hiding has no fields of its own.
  RecordBuilder hide(PT_HDR_LENGTH);
  EXPECT_EQ(SendChecked(0, PT_MSG_HIDE_FORM, hide, PT_RC_OK), 1);
  RecordBuilder unknown(64);
  EXPECT_EQ(SendChecked(0, 0x50005, unknown, PT_RC_NOT_HANDLED), 0);
}

}  // namespace
}  // namespace pt::host
