/*
 * Checks the three requests a connection object sends: asking its state, setting a flag and
 * breaking the connection. As in the tests for calls, a fake host stores what was sent, and values
 * start at offset 9 of the record.
 */
#include "registry/rmt_conn.h"

#include <gtest/gtest.h>

#include "fixtures/fake_host.h"
#include "wire/record.h"

namespace pt {
namespace {

using fake::FakeHost;

constexpr uint32_t kConn = 90;

std::shared_ptr<tRMTConn> ConnIn(FakeHost& host) {
  return std::dynamic_pointer_cast<tRMTConn>(host.registry.ConnectionByHandle(kConn));
}

TEST(RMTConn, StateDefaultsToMinusOne) {
  {
    FakeHost host(/*withCallback=*/false);
    EXPECT_EQ(ConnIn(host)->GetConnState(), -1);
  }
  FakeHost host;
  EXPECT_EQ(ConnIn(host)->GetConnState(), -1);
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].code, PT_REQ_CONN_GET_STATE);
  EXPECT_EQ(host.requests[0].handle, kConn);
  EXPECT_EQ(host.requests[0].record.size(), 13u);
  EXPECT_EQ(host.requests[0].depth, 1);
  // The object was created before this handler was set; the host is asked again on each call, so
  // the new answer counts at once.
  host.AnswerI32(PT_REQ_CONN_GET_STATE, 9, 1);
  EXPECT_EQ(ConnIn(host)->GetConnState(), 1);
}

// Both values are sent as a four-byte integer, which gives 9 + 4 = 13 bytes per record.
TEST(RMTConn, LimitFlagIsSentAsZeroOrOne) {
  FakeHost host;
  ConnIn(host)->SetLimitFlag(true);
  ConnIn(host)->SetLimitFlag(false);
  ASSERT_EQ(host.requests.size(), 2u);
  for (const auto& r : host.requests) {
    EXPECT_EQ(r.code, PT_REQ_CONN_SET_LIMIT_FLAG);
    ASSERT_EQ(r.record.size(), 13u);
  }
  EXPECT_EQ(LoadI32(&host.requests[0].record[9]), 1);
  EXPECT_EQ(LoadI32(&host.requests[1].record[9]), 0);
}

TEST(RMTConn, BreakHasNoRecord) {
  FakeHost host;
  host.AnswerTrue(PT_REQ_CONN_BREAK);
  EXPECT_TRUE(ConnIn(host)->BreakConnection());
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0].code, PT_REQ_CONN_BREAK);
  EXPECT_FALSE(host.requests[0].hadRecord);
}

}  // namespace
}  // namespace pt
