// A host may send messages from inside a request, message 1 among them, even
// for the very object the module is working on. The object leaves the
// registry at once and is destroyed only when the module is done with it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "host_folder.h"
#include "link/harness.h"
#include "module_build.h"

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

// Two blanks of one session, host handles 100 and 101, for the form's changes between them.
class TwoBlanks : public Reentrance {
 protected:
  void SetUp() override {
    PT_SKIP_WITHOUT_WINDOWS();
    Reentrance::SetUp();
    first = host_.CreateBlank(100, kSession);
    second = host_.CreateBlank(101, kSession);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
  }
  static constexpr uint32_t kSession = 7;
  uint32_t first = 0;
  uint32_t second = 0;
};

// While the form refreshes the blank it shows, the host answers a question about its
// connection by showing another blank, and frees that one from inside its own command: when
// that command ends the other blank goes and takes the form with it, under the steps still
// refreshing the first. The refresh completes and the first blank still answers.
TEST_F(TwoBlanks, HostShowsAndFreesAnotherBlankWhileTheFormRefreshes) {
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  int32_t rc = -1;
  ASSERT_EQ(host_.Send(first, PT_MSG_BLANK_SHOW, show, &rc), 1);
  bool inside = false;
  bool freed = false;
  host_.On(PT_REQ_BLANK_GET_ORDER_NUMBER, [&](uint32_t, uint8_t* r) {
    if (inside && !freed) freed = host_.FreeObject(second);
    WriteI32(r + PT_R_VALUE, 1);
    return true;
  });
  int asked = 0;
  host_.On(PT_REQ_BLANK_GET_CONNECTION, [&](uint32_t, uint8_t*) {
    if (++asked == 1) {
      inside = true;
      RecordBuilder other(PT_SIZE_BLANK_VALUE);
      int32_t innerRc = -1;
      host_.Send(second, PT_MSG_BLANK_SHOW, other, &innerRc);
      inside = false;
    }
    return false;
  });
  RecordBuilder refresh(PT_SIZE_BLANK_VALUE);
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_REFRESH_FORM, refresh, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  EXPECT_TRUE(freed);
  host_.Off(PT_REQ_BLANK_GET_CONNECTION);
  RecordBuilder state(PT_SIZE_BLANK_VALUE);
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_GET_STATE_CODE, state, &rc), 1);
  EXPECT_TRUE(host_.FreeObject(first));
}

// The host answers a question the form asks while it changes to one blank by showing another
// and freeing that one: the change asked for meanwhile is refused, the form finishes the first
// blank, and the other goes when its command ends without the form ever holding it.
TEST_F(TwoBlanks, AShowAskedWhileTheFormChangesBlanksIsRefused) {
  int depth = 0;
  bool shownInside = false;
  bool freed = false;
  std::vector<uint32_t> askedInside;
  host_.On(PT_REQ_BLANK_GET_ORDER_NUMBER, [&](uint32_t handle, uint8_t* r) {
    if (depth > 1) askedInside.push_back(handle);
    if (depth == 1 && !shownInside) {
      shownInside = true;
      ++depth;
      RecordBuilder show(PT_SIZE_BLANK_VALUE);
      int32_t rc = -1;
      host_.Send(second, PT_MSG_BLANK_SHOW, show, &rc);
      freed = host_.FreeObject(second);
      --depth;
    }
    WriteI32(r + PT_R_VALUE, handle == 100 ? 11 : 22);
    return true;
  });
  ++depth;
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_SHOW, show, &rc), 1);
  --depth;
  EXPECT_TRUE(shownInside);
  EXPECT_TRUE(freed);
  EXPECT_EQ(std::count(askedInside.begin(), askedInside.end(), 101u), 0)
      << "the form took up the other blank in the middle of the change";
  RecordBuilder caption(PT_SIZE_BLANK_GET_CAPTION);
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_GET_CAPTION, caption, &rc), 1);
  EXPECT_TRUE(host_.FreeObject(first));
}

// While the form refreshes one blank, the host answers the question about its connection by
// showing another, then frees that other one while the form reads it: the refresh stops at the
// change, and nothing reads the blank that went.
TEST_F(TwoBlanks, AnotherBlankShownDuringARefreshAndFreedWhileReadIsLeftAlone) {
  RecordBuilder show(PT_SIZE_BLANK_VALUE);
  int32_t rc = -1;
  ASSERT_EQ(host_.Send(first, PT_MSG_BLANK_SHOW, show, &rc), 1);
  bool refreshing = false;
  bool shown = false;
  bool showDone = false;  // the other blank's command has returned: nothing holds it now
  bool freed = false;
  host_.On(PT_REQ_BLANK_GET_CONNECTION, [&](uint32_t, uint8_t*) {
    if (refreshing && !shown) {
      shown = true;
      RecordBuilder other(PT_SIZE_BLANK_VALUE);
      int32_t innerRc = -1;
      host_.Send(second, PT_MSG_BLANK_SHOW, other, &innerRc);
      showDone = true;
    }
    return false;
  });
  host_.On(PT_REQ_BLANK_GET_ORDER_NUMBER, [&](uint32_t handle, uint8_t* r) {
    if (showDone && !freed && handle == 101) freed = host_.FreeObject(second);
    WriteI32(r + PT_R_VALUE, 1);
    return true;
  });
  refreshing = true;
  RecordBuilder refresh(PT_SIZE_BLANK_VALUE);
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_REFRESH_FORM, refresh, &rc), 1);
  refreshing = false;
  EXPECT_TRUE(shown);
  host_.Off(PT_REQ_BLANK_GET_CONNECTION);
  host_.Off(PT_REQ_BLANK_GET_ORDER_NUMBER);
  RecordBuilder state(PT_SIZE_BLANK_VALUE);
  EXPECT_EQ(host_.Send(first, PT_MSG_BLANK_GET_STATE_CODE, state, &rc), 1);
  EXPECT_TRUE(host_.FreeObject(first));
  if (!freed) host_.FreeObject(second);
}

}  // namespace
}  // namespace pt::host
