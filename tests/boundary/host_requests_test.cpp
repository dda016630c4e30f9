// Host requests as a host sees them through the module's exports: the record
// of each request the module makes while it handles a message, requests
// refused when no callback was given, and messages sent from inside a request.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "host_folder.h"
#include "link/harness.h"

namespace pt::host {
namespace {

namespace fs = std::filesystem;

class HostRequests : public ::testing::Test {
 protected:
  void TearDown() override {
    if (host_.Running()) host_.Finalize();
  }
  // The REQ_GET_PARAM requests for parameter `number`, in the order sent.
  std::vector<const ReceivedRequest*> ParamRequests(int32_t number) const {
    std::vector<const ReceivedRequest*> out;
    for (const ReceivedRequest* r : host_.RequestsWith(PT_REQ_GET_PARAM)) {
      if (r->record.size() >= PT_SIZE_REQ_INT &&
          ReadI32(&r->record[PT_R_GET_PARAM_NUMBER]) == number) {
        out.push_back(r);
      }
    }
    return out;
  }
  HostFolder folder_;
  Harness host_;
};

TEST_F(HostRequests, NewBlankAsksTheCurrentOperator) {
  ASSERT_EQ(host_.Initialize(), 1);
  host_.ClearRequests();  // the form's view-only blank asked at start
  ASSERT_NE(host_.CreateBlank(10, 1), 0u);
  std::vector<const ReceivedRequest*> asked = ParamRequests(PT_PARAM_OPERATOR_ID);
  // Once for the creating operator, once for the history line "Создан оператором".
  ASSERT_EQ(asked.size(), 2u);
  const ReceivedRequest& r = *asked[0];
  EXPECT_EQ(r.typeId, PT_INCOMING_TYPE_ID);
  EXPECT_EQ(r.handle, 0u) << "a module-level request";
  EXPECT_TRUE(r.hadRecord);
  ASSERT_EQ(r.record.size(), size_t{PT_SIZE_REQ_GET_PARAM});
  EXPECT_EQ(ReadI32(&r.record[PT_R_GET_PARAM_ROOM]), 4) << "room for an int32";
  EXPECT_EQ(ReadI32(&r.record[PT_R_GET_PARAM_VALUE]), 0) << "the out field starts zeroed";
}

TEST_F(HostRequests, WithoutACallbackNothingIsAskedAndBlanksStillWork) {
  ASSERT_EQ(host_.Initialize(nullptr, 0x1234, /*withCallback=*/false), 1);
  uint32_t blank = host_.CreateBlank(10, 1);
  EXPECT_NE(blank, 0u);
  EXPECT_TRUE(host_.requests.empty());
  EXPECT_TRUE(host_.FreeObject(blank));
}

TEST_F(HostRequests, HostMayCreateABlankFromInsideARequest) {
  ASSERT_EQ(host_.Initialize(), 1);
  host_.ClearRequests();  // the form's view-only blank asked at start
  uint32_t nested = 0;
  bool once = true;
  host_.On(PT_REQ_GET_PARAM, [&](uint32_t, uint8_t* record) {
    if (once) {
      once = false;
      nested = host_.CreateBlank(20, 1);
    }
    WriteI32(record + PT_R_GET_PARAM_VALUE, 7);
    return true;
  });
  uint32_t outer = host_.CreateBlank(10, 1);
  ASSERT_NE(outer, 0u);
  ASSERT_NE(nested, 0u);
  EXPECT_NE(outer, nested);
  EXPECT_EQ(ParamRequests(PT_PARAM_OPERATOR_ID).size(), 4u) << "two for each blank";
  EXPECT_TRUE(host_.FreeObject(nested));
  EXPECT_TRUE(host_.FreeObject(outer));
}

}  // namespace
}  // namespace pt::host
