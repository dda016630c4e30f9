// IncomingFlow: a small fake exchange for whole incoming orders. The tariff subsystem and the
// directory answer the query records, the host answers calls, connections and blank requests;
// the test changes the answers through the fixture's fields.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fixtures/fake_query_host.h"
#include "incoming/incoming_mtf.h"
#include "module/blank_factory.h"
#include "module/descriptor.h"
#include "registry/rmt_call.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "tariff/blank_tar_service.h"
#include "tariff/incoming_blank_tar_session.h"

namespace pt::test {

// The handlers compare handles with kCallA and treat any other call as party B, so the two must
// differ.
constexpr uint32_t kBlankHandle = 100, kSession = 7, kCallA = 501, kCallB = 502, kConn = 601;
// Money counts ten-thousandths: 120 seconds cost 12000, saved as 1.20000.
constexpr Money kPerSecond = 100;  // 0.01 a second

inline std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

// The date is fixed at 5 March 2024, so tests name only the time of day.
inline double At(int h, int n, int s) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({2024, 3, 5, h, n, s, 0}, t));
  return t;
}

// A small exchange: what the host and its tariff subsystem know of one order.
class IncomingFlow : public ::testing::Test {
 protected:
  // The blank class is a process-wide setting. It is saved before being replaced so TearDown can
  // put it back for other tests; a derived fixture with its own SetUp must call this one.
  void SetUp() override {
    savedClass_ = ModuleDescriptor().BlankClass;
    ModuleDescriptor().BlankClass = &IncomingMTFClass();
    AnswerAsTheExchange();
  }
  void TearDown() override { ModuleDescriptor().BlankClass = savedClass_; }

  // The host's and the tariff subsystem's answers, as the fields below say.
  void AnswerAsTheExchange() {
    // Calls and their parties, states and channels.
    host_.On(PT_REQ_BLANK_GET_CALL, [this](uint32_t, uint8_t* r) -> int32_t {
      // The party letter comes in at byte 9 and the handle goes out at byte 10. The fields are
      // read at each request, so a test can change them midway without registering the handler
      // again.
      uint32_t call = r[9] == 'A' ? callA_ : r[9] == 'B' ? callB_ : 0;
      if (call == 0) return 0;
      StoreU32(r + 10, call);
      return 1;
    });
    host_.On(PT_REQ_BLANK_GET_CONNECTION, [this](uint32_t, uint8_t* r) -> int32_t {
      // Zero means the order has no connection, and the request then goes unanswered.
      if (connection_ == 0) return 0;
      StoreU32(r + 9, connection_);
      return 1;
    });
    host_.On(PT_REQ_CONN_GET_STATE, [this](uint32_t, uint8_t* r) {
      StoreI32(r + 9, connState_);
      return 1;
    });
    host_.On(PT_REQ_CALL_GET_PARTY, [](uint32_t h, uint8_t* r) {
      r[9] = h == kCallA ? 'A' : 'B';
      return 1;
    });
    host_.On(PT_REQ_CALL_GET_STATE, [this](uint32_t h, uint8_t* r) {
      r[9] = h == kCallA ? stateA_ : stateB_;
      return 1;
    });
    host_.On(PT_REQ_CALL_GET_CHANNEL, [](uint32_t h, uint8_t* r) {
      // Different channels show whose call a tariff record names: opening party B's service must
      // carry 4.
      StoreI32(r + 9, h == kCallA ? 3 : 4);
      return 1;
    });
    host_.AnswerI32(PT_REQ_CALL_HAS_LINE_DATA, 9, 1);
    for (int32_t code : std::initializer_list<int32_t>{
             PT_REQ_BLANK_EXECUTE, PT_REQ_BLANK_ARCHIVATE, PT_REQ_BLANK_ANNULATE,
             PT_REQ_BLANK_POSTPONE, PT_REQ_SESSION_LOCK, PT_REQ_SESSION_UNLOCK}) {
      host_.AnswerTrue(code);
    }
    // The tariff subsystem.
    host_.Answer(PT_QF_OPEN_SESSION, [](fake::QueryBytes&) {});
    host_.Answer(PT_QF_SERVICE_LIST, [this](fake::QueryBytes& q) {
      int32_t n = 0;
      // Elements lie back to back, each starting with its own size; n moves on inside the offset
      // expression and ends as the count stored below.
      for (auto [number, code] : offered_) {
        size_t e = PT_Q_SERVICE_LIST_ELEMENTS + n++ * PT_Q_SERVICE_EL_SIZE;
        q.SetI32(e, static_cast<int32_t>(PT_Q_SERVICE_EL_SIZE));
        q.SetU16(e + PT_Q_SERVICE_EL_NUMBER, number);
        q.SetText(e + PT_Q_SERVICE_EL_CODE, code);
      }
      q.SetI32(PT_Q_SERVICE_LIST_COUNT, n);
    });
    host_.Answer(PT_QF_CALLING_POINT,
                 [](fake::QueryBytes& q) { q.SetText(PT_Q_CALLING_POINT_TARIFF_CODE, "495"); });
    // The same settlement is returned whatever code is searched. The first of its comma-separated
    // names becomes the order's place.
    host_.Answer(PT_QF_SETTLEMENT, [](fake::QueryBytes& q) {
      q.SetI32(PT_Q_SETTLEMENT_COUNT, 1);
      size_t e = PT_Q_SETTLEMENT_ELEMENTS;
      q.SetText(e + PT_Q_SETTLEMENT_EL_CODE, "8495");
      q.SetText(e + PT_Q_SETTLEMENT_EL_NAMES, W("МОСКВА,МОСКВА-ЦЕНТР"));
      q.SetI32(e + PT_Q_SETTLEMENT_EL_DIR_VALUE, 17);
    });
    host_.Answer(PT_QF_PERMITTED_DURATION, [this](fake::QueryBytes& q) {
      q.SetI32(PT_Q_PERMITTED_DURATION_DURATION, permitted_);
    });
    host_.Answer(PT_QF_TALK_COST,
                 [this](fake::QueryBytes& q) { q.SetI64(PT_Q_TALK_COST_COST, talkCost_); });
    host_.Answer(PT_QF_OPEN_SERVICE, [this](fake::QueryBytes& q) {
      q.SetI32(PT_Q_OPEN_SERVICE_SERVICE_ID, 77);
      // With a 60-second period the order updates its service at 1, 61 and 121 seconds.
      q.SetI32(PT_Q_OPEN_SERVICE_UPDATE_PERIOD, 60);
      q.SetI32(PT_Q_OPEN_SERVICE_PERMITTED, permitted_);
    });
    host_.Answer(PT_QF_START_SERVICE, [this](fake::QueryBytes& q) {
      q.SetI32(PT_Q_START_SERVICE_PERMITTED, permitted_);
    });
    host_.Answer(PT_QF_UPDATE_SERVICE, [this](fake::QueryBytes& q) {
      // What remains is the allowance less the talk so far: at 61 seconds 600 - 61 = 539 are left
      // and the cost is 6100.
      q.SetI32(PT_Q_UPDATE_SERVICE_PERMITTED, permitted_ - q.I32(PT_Q_UPDATE_SERVICE_DURATION));
      q.SetI64(PT_Q_UPDATE_SERVICE_COST, q.I32(PT_Q_UPDATE_SERVICE_DURATION) * kPerSecond);
    });
    host_.Answer(PT_QF_FINISH_SERVICE, [](fake::QueryBytes& q) {
      // The cost follows the duration the order itself sends, so a wrong duration shows up
      // directly in the charged sum.
      q.SetI64(PT_Q_FINISH_SERVICE_COST, q.I32(PT_Q_FINISH_SERVICE_DURATION) * kPerSecond);
    });
  }

  std::shared_ptr<tIncomingMTF> NewOrder() {
    auto blank = std::make_shared<tIncomingMTF>(kBlankHandle, kSession, MakeDbKey(42, 0));
    // AfterCreate(false) marks a new order, and the tariff session is open for queries once it
    // returns; blanks loaded from saved state pass true instead.
    blank->AfterCreate(false);
    return blank;
  }
  // Party A rings in and is attached; the operator fills in the called party.
  std::shared_ptr<tIncomingMTF> OrderWithPartyA() {
    auto blank = NewOrder();
    // Set before attaching, so that the host already reports party A's call when the order asks
    // about it.
    callA_ = kCallA;
    blank->AttachCall(std::static_pointer_cast<tRMTCall>(host_.registry.CallByHandle(kCallA)));
    blank->SetDestPhones("1234567");
    // Two minutes ordered; a talk that runs to 125 seconds is cut to 120 when it ends.
    blank->SetZakDur(120);
    return blank;
  }
  // An order whose party B was connected and talked `seconds`, the talk ended; its tariff
  // service is still open.
  std::shared_ptr<tIncomingMTF> OrderAfterATalk(int32_t seconds) {
    // The steps must keep this order: the order is executed, then party B's connection opens the
    // service, then the talk starts. EXPECT lets a failed step continue, because this function
    // returns a value.
    auto blank = OrderWithPartyA();
    EXPECT_TRUE(blank->Execute());
    EXPECT_TRUE(blank->CanConnectCall(CallB()));
    blank->OnTalkStart();
    // Must come before OnTalkEnd, which settles the final duration from it.
    blank->SetTalkDuration(seconds);
    blank->OnTalkEnd(0, 0);
    return blank;
  }
  // Not a plain getter: from this call on the host reports party B as present, until a test resets
  // callB_.
  CallRef CallB() {
    callB_ = kCallB;
    return std::static_pointer_cast<tRMTCall>(host_.registry.CallByHandle(kCallB));
  }
  // Gives one value per query sent, so a single comparison checks both how many there were and
  // what they carried.
  std::vector<int32_t> Sent(int32_t function, size_t offset) {
    std::vector<int32_t> values;
    for (const auto& q : host_.Sent(function)) values.push_back(q.View().I32(offset));
    return values;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& r : host_.With(PT_REQ_BLANK_SHOW_MESSAGE)) {
      // The text starts at byte 13 of the record and is read up to its terminating zero, as
      // CP1251.
      texts.push_back(std::string(reinterpret_cast<const char*>(r.record.data()) + 13));
    }
    return texts;
  }

  fake::QueryHost host_;
  ScopedFakeClock clock_{At(10, 15, 5)};
  const tBlankClass* savedClass_ = nullptr;
  // Zero means absent, so a new order starts with no calls and no connection.
  uint32_t callA_ = 0, callB_ = 0, connection_ = 0;
  // Party A starts on the line with state 2; state 1 makes connecting party B fail because A is
  // away.
  uint8_t stateA_ = 2, stateB_ = 0;
  // 1 means the parties are talking and 0 that the connection has ended.
  int32_t connState_ = 1;
  // Seconds the account allows; 0 makes connecting party B fail for lack of money.
  int32_t permitted_ = 600;
  // Equals 2.00; setting kNoPrice makes the readiness check report a missing tariff.
  Money talkCost_ = 20000;
  // By default the order is offered one service, S1, and one note, N1; with the list empty, an
  // order without notes can be annulled.
  std::vector<std::pair<uint16_t, std::string>> offered_ = {{16, "S1"}, {1000, "N1"}};
};

}  // namespace pt::test
