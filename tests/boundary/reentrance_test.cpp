// A host may send messages from inside a request, message 1 among them, even
// for the very object the module is working on. The object leaves the
// registry at once and is destroyed only when the module is done with it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "harness.h"
#include "host_folder.h"

namespace pt::host {
namespace {

namespace fs = std::filesystem;

class Reentrance : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Initialize(), 1); }
  void TearDown() override { host_.Finalize(); }
  HostFolder folder_;
  Harness host_;
};

TEST_F(Reentrance, HostFreesTheBlankInsideItsOwnCommand) {
  uint32_t blank = host_.CreateBlank(100, 0);
  ASSERT_NE(blank, 0u);
  bool freed = false;
  // Postponing asks the host to put the order back into its queue; the host
  // frees the blank there and then, and the module still finishes the command.
  host_.On(PT_REQ_BLANK_POSTPONE, [&](uint32_t, uint8_t*) {
    freed = host_.FreeObject(blank);
    return true;
  });
  RecordBuilder r(PT_SIZE_BLANK_VALUE);
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(blank, PT_MSG_BLANK_POSTPONE, r, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  EXPECT_TRUE(freed);
  EXPECT_EQ(r.GetI32(PT_M_BLANK_VALUE), 1) << "the host took it back";
  EXPECT_FALSE(host_.FreeObject(blank)) << "already gone from the registry";
  RecordBuilder again(PT_SIZE_BLANK_VALUE);
  EXPECT_EQ(host_.Send(blank, PT_MSG_BLANK_GET_STATE_CODE, again, &rc), 0);
  EXPECT_EQ(rc, PT_RC_NO_OBJECT);
}

TEST_F(Reentrance, HostFreesTheCallTheBlankAsksAbout) {
  uint32_t blank = host_.CreateBlank(100, 0);
  constexpr uint32_t kCall = 501;
  host_.On(PT_REQ_CALL_GET_INFO, [&](uint32_t handle, uint8_t*) {
    host_.FreeObject(handle);  // the call object the module is asking about
    return false;
  });
  host_.On(PT_REQ_CALL_GET_PARTY, [](uint32_t, uint8_t* r) {
    r[PT_R_VALUE] = 'B';
    return true;
  });
  RecordBuilder attach(PT_SIZE_BLANK_VALUE);
  attach.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(kCall));
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(blank, PT_MSG_BLANK_ATTACH_CALL, attach, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
}

TEST_F(Reentrance, HostCreatesAndFreesBlanksInsideARequest) {
  uint32_t blank = host_.CreateBlank(100, 0);
  uint32_t inner = 0;
  host_.On(PT_REQ_BLANK_GET_ORDER_NUMBER, [&](uint32_t, uint8_t* r) {
    inner = host_.CreateBlank(101, 0);
    host_.FreeObject(inner);
    WriteI32(r + PT_R_VALUE, 55);
    return true;
  });
  RecordBuilder save(4096);
  save.I32(PT_M_BLANK_SAVE_LENGTH, 4096 - PT_M_BLANK_SAVE_BUFFER);
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(blank, PT_MSG_BLANK_SAVE, save, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  EXPECT_NE(inner, 0u);
  std::string state(reinterpret_cast<const char*>(save.data() + PT_M_BLANK_SAVE_BUFFER),
                    static_cast<size_t>(save.GetI32(PT_M_BLANK_SAVE_LENGTH)));
  EXPECT_NE(state.find("1=55\r\n"), std::string::npos);
}

// While the form is being filled for one blank, the host answers a question about its
// connection by showing another blank, and frees that one from inside its own command: when
// the command ends the other blank goes and takes the form with it, under the steps still
// filling the form for the first. The first command completes.
TEST_F(Reentrance, HostShowsAndFreesAnotherBlankWhileTheFormIsFilled) {
  constexpr uint32_t kSession = 7;
  uint32_t first = host_.CreateBlank(100, kSession);
  uint32_t second = host_.CreateBlank(101, kSession);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  int asked = 0;
  bool inside = false;
  bool freed = false;
  host_.On(PT_REQ_BLANK_GET_ORDER_NUMBER, [&](uint32_t, uint8_t* r) {
    if (inside && !freed) freed = host_.FreeObject(second);
    WriteI32(r + PT_R_VALUE, 1);
    return true;
  });
  // The form asks once while it clears, then again for the sign of the blank's source.
  host_.On(PT_REQ_BLANK_GET_CONNECTION, [&](uint32_t, uint8_t*) {
    if (++asked == 2) {
      inside = true;
      RecordBuilder show(PT_SIZE_BLANK_VALUE);
      int32_t rc = -1;
      host_.Send(second, PT_MSG_BLANK_SHOW, show, &rc);
      inside = false;
    }
    return false;
  });
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_SHOW, show, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  EXPECT_TRUE(freed);
  host_.Off(PT_REQ_BLANK_GET_CONNECTION);
  RecordBuilder state(PT_SIZE_BLANK_VALUE);
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_GET_STATE_CODE, state, &rc), 1);
  EXPECT_TRUE(host_.FreeObject(first));
}

}  // namespace
}  // namespace pt::host
