// The form messages through PT_ProcessMessage with the module's real window: a saved blank shown
// read-only, a state that does not load refused, the window handle and the content origin.
#include <gtest/gtest.h>

#include <string>

#include "host_folder.h"
#include "link/harness.h"
#include "module_build.h"

namespace pt::host {
namespace {

class FormMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    PT_SKIP_WITHOUT_WINDOWS();
    ASSERT_EQ(host_.Initialize(), 1);
  }
  void TearDown() override { host_.Finalize(); }

  // MSG_VIEW_BLANK_DATA with the state text placed after the record's fields.
  RecordBuilder ViewRecord(const std::string& state) {
    RecordBuilder r(PT_SIZE_VIEW_BLANK_DATA + state.size());
    r.I32(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, static_cast<int32_t>(state.size()));
    r.I32(PT_M_VIEW_BLANK_DATA_DATA_OFFSET, PT_SIZE_VIEW_BLANK_DATA);
    r.Bytes(PT_SIZE_VIEW_BLANK_DATA, state.data(), state.size());
    return r;
  }
  HostFolder folder_;
  Harness host_;
};

TEST_F(FormMessages, ASavedBlankIsShownAndAStateThatDoesNotLoadIsRefused) {
  int32_t rc = -1;
  RecordBuilder good = ViewRecord("1=42\r\n4=0\r\n");
  ASSERT_EQ(host_.Send(0, PT_MSG_VIEW_BLANK_DATA, good, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
  const int32_t window = good.GetI32(PT_M_VIEW_BLANK_DATA_WINDOW);
  EXPECT_NE(window, 0);
  EXPECT_EQ(host_.RequestsWith(PT_REQ_FORM_SHOWN).size(), 1u);

  struct Case {
    const char* name;
    std::string state;
  };
  for (const Case& c :
       {Case{"no key 1", "2=1\r\n"},
        Case{"an invalid hour line", "1=42\r\n4=0\r\nH.Count=1\r\nH.0=H2026139925\r\n"}}) {
    RecordBuilder bad = ViewRecord(c.state);
    EXPECT_EQ(host_.Send(0, PT_MSG_VIEW_BLANK_DATA, bad, &rc), 0) << c.name;
    EXPECT_EQ(rc, PT_RC_VIEW_FAILED) << c.name;
    EXPECT_EQ(bad.ResultCode(), PT_RC_VIEW_FAILED) << c.name;
  }
  // The refused state let the shown one go first: the form is hidden.
  EXPECT_GE(host_.RequestsWith(PT_REQ_FORM_HIDDEN).size(), 1u);
}

TEST_F(FormMessages, TheContentOriginIsInsideTheWindow) {
  RecordBuilder view = ViewRecord("1=7\r\n4=0\r\n");
  ASSERT_EQ(host_.Send(0, PT_MSG_VIEW_BLANK_DATA, view), 1);
  RecordBuilder origin(PT_SIZE_GET_FORM_ORIGIN);
  ASSERT_EQ(host_.Send(0, PT_MSG_GET_FORM_ORIGIN, origin), 1);
  const int32_t x = origin.GetI32(PT_M_GET_FORM_ORIGIN_X);
  const int32_t y = origin.GetI32(PT_M_GET_FORM_ORIGIN_Y);
  // The form is centred on the screen; its content starts a few pixels inside its corner.
  EXPECT_GT(x, 0);
  EXPECT_GT(y, 0);
  int32_t rc = -1;
  EXPECT_EQ(host_.Send(0, PT_MSG_HIDE_FORM, nullptr, &rc), 1);
  EXPECT_EQ(rc, PT_RC_OK);
}

}  // namespace
}  // namespace pt::host
