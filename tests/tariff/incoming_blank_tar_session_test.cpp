// Opening an incoming blank's tariff session (function 20) and the states it leaves.
#include "tariff/incoming_blank_tar_session.h"

#include <gtest/gtest.h>

#include "fixtures/fake_query_host.h"
#include "tariff/fake_blank.h"

namespace pt {
namespace {

using fake::At;
using fake::FakeBlank;
using fake::QueryBytes;
using fake::QueryHost;
using fake::QueryImage;
using fake::SameBytes;

// Checks what OpenSession sends to a fake host, what it returns and which state GetState reports
// afterwards. QueryHost plays the host: it is created first in a test, answers function 20 as the
// test scripts it and keeps the records sent. The state reached depends on the mode, on the answer
// and, after a refusal, on the state before, so some tests open the same session twice.
constexpr int32_t kOpenSession = 20;

TEST(IncomingBlankTarSession, OpenSendsItsRecordWithTheTimeAsGiven) {
  QueryHost host;
  FakeBlank blank;
  tIncomingBlankTarSession session(blank);
  host.Answer(kOpenSession, [](QueryBytes&) {});
  const double t = At(10, 15, 5, 123);
  EXPECT_TRUE(session.OpenSession(1, 3, t));
  ASSERT_EQ(host.Sent(kOpenSession).size(), 1u);
  // The milliseconds of 10:15:05.123 must reach offset 48 uncut. The mode 1 goes to offset 56 and
  // the argument 3 to 60.
  EXPECT_TRUE(SameBytes(host.Sent(kOpenSession)[0],
                        QueryImage(137, kOpenSession, fake::kKeyLo, fake::kKeyHi)
                            .F64(48, t)
                            .I32(56, 1)
                            .I32(60, 3)
                            .I32(109, 4)
                            .I32(113, 4)
                            .I32(117, 133)));
}

TEST(IncomingBlankTarSession, StatesAfterOpening) {
  // Each case: the state reached by a first opening, then a second opening and its outcome.
  struct Case {
    int32_t firstMode;  // -1: no first opening
    int32_t mode;
    bool answered;
    // When answered, modes 1 and 3 give state 1 and modes 0 and 2 give state 2, also over an open
    // session: {1, 0, true, 2} ends in 2.
    uint8_t state;
  } cases[] = {
      {-1, 1, true, 1},  {-1, 0, true, 2},  {-1, 3, true, 1}, {-1, 2, true, 2},
      {-1, 1, false, 0}, {-1, 0, false, 0}, {1, 0, false, 0},  // a session for queries closes
      {0, 1, false, 2},  {0, 0, false, 2},                     // a charging session stays
      {1, 0, true, 2},   {0, 1, true, 1},
  };
  for (const Case& c : cases) {
    QueryHost host;
    FakeBlank blank;
    tIncomingBlankTarSession session(blank);
    bool answer = true;
    // The handler captures answer by reference, so the same handler can accept the first opening
    // and refuse the second with status 2.
    host.OnQuery(kOpenSession, [&](QueryBytes& q, uint8_t*) {
      q.Answer(answer ? 0 : 2, 0);
      return true;
    });
    EXPECT_EQ(session.GetState(), kTarSessionClosed);
    if (c.firstMode >= 0) {
      ASSERT_TRUE(session.OpenSession(c.firstMode, 3, At(9, 0, 0)));
    }
    answer = c.answered;
    EXPECT_EQ(session.OpenSession(c.mode, 3, At(9, 0, 0)), c.answered);
    EXPECT_EQ(session.GetState(), c.state) << c.firstMode << " then " << c.mode;
  }
}

TEST(IncomingBlankTarSession, WithoutKeyTheSessionClosesUnasked) {
  QueryHost host;
  host.Answer(kOpenSession, [](QueryBytes&) {});
  FakeBlank blank;
  tIncomingBlankTarSession session(blank);
  ASSERT_TRUE(session.OpenSession(0, 3, At(9, 0, 0)));
  ASSERT_EQ(session.GetState(), kTarSessionCharging);
  // The key is taken away after the session was built, so OpenSession must read it from the blank
  // again. Unlike a refusal by the host, a missing key closes even a charging session.
  blank.key = kNoDbKey;
  EXPECT_FALSE(session.OpenSession(0, 3, At(9, 0, 0)));
  EXPECT_EQ(session.GetState(), kTarSessionClosed);
  EXPECT_EQ(host.Sent(kOpenSession).size(), 1u);
}

}  // namespace
}  // namespace pt
