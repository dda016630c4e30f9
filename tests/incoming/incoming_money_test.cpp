// The branches of the incoming order that move money: redirecting a connected order to a phone
// added since, the dial value for party B, the charge information of party B's call, the
// services and notes a loaded order keeps, the session opening that fails, the permitted
// duration, charging and paying the services, and what a closed order still charges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/recording_form.h"
#include "incoming/incoming_exchange.h"

namespace pt {
namespace {

using test::At;
using test::IncomingFlow;
using test::kCallA;
using test::kCallB;
using test::kConn;
using test::kPerSecond;
using test::W;

// The largest int32 value. It stands in the expectations for a talk without a limit, when no
// service is running to give a figure of its own.
constexpr int32_t kNoLimit = 2147483647;

// Adds to IncomingFlow the helpers the money tests share. The host's lists of requests and queries
// keep growing through a test, so a test that loops over cases either clears them at each turn or
// compares counts taken before and after a step.
class MoneyFlow : public IncomingFlow {
 protected:
  // The order shown in the module's (headless) form.
  void ShowOnScreen(const std::shared_ptr<tIncomingMTF>& blank) {
    // Taken only on the first call. A second call would otherwise save the recording form of the
    // first one, and TearDown would put that back in place of the module's own form.
    if (savedForm_ == nullptr) savedForm_ = std::move(ModuleDescriptor().Form);
    ModuleDescriptor().Form = std::make_unique<fake::RecordingForm>();
    blank->ShowInForm(0);
    // ASSERT_TRUE needs a function returning void, and a failure here leaves only this helper: the
    // calling test runs on.
    ASSERT_TRUE(blank->IsShown());
  }
  void TearDown() override {
    // The module's form is put back before the base class tears down, so the recording form does
    // not stay in the descriptor. A null savedForm_ means the order was never shown and there is
    // nothing to restore.
    if (savedForm_ != nullptr) ModuleDescriptor().Form = std::move(savedForm_);
    IncomingFlow::TearDown();
  }
  // The codes of the requests about `handle` among `codes`, in the order they were sent.
  std::vector<int32_t> CallRequests(uint32_t handle, std::initializer_list<int32_t> codes) {
    // Repeated codes are kept and the host's order is not changed, so comparing the result with a
    // list checks sequence and number at once.
    std::vector<int32_t> seen;
    for (const fake::SeenRequest& r : host_.requests) {
      if (r.handle == handle && std::find(codes.begin(), codes.end(), r.code) != codes.end()) {
        seen.push_back(r.code);
      }
    }
    return seen;
  }
  // Answers host parameter 103 with `value`; the other parameters stay unanswered.
  void AnswerDialValue(int32_t value) {
    host_.On(PT_REQ_GET_PARAM, [value](uint32_t, uint8_t* r) -> int32_t {
      // The record carries the question and the answer: the number is read from it, the value is
      // written back into it. Returning 0 means unanswered, 1 means answered.
      if (LoadI32(r + PT_R_GET_PARAM_NUMBER) != PT_PARAM_DIAL_VALUE) return 0;
      StoreI32(r + PT_R_GET_PARAM_VALUE, value);
      return 1;
    });
  }
  // The order with a tariff service for party B, created when B was to be connected.
  std::shared_ptr<tIncomingMTF> OrderWithService() {
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    // CallB() creates party B's call as the argument, and CanConnectCall then leaves the service
    // in FTarService before any talk has begun.
    auto blank = OrderWithPartyA();
    EXPECT_TRUE(blank->Execute());
    EXPECT_TRUE(blank->CanConnectCall(CallB()));
    EXPECT_NE(blank->FTarService, nullptr);
    return blank;
  }
  // Counts queries of every kind, so an unchanged number shows that a step asked nothing at all,
  // not merely nothing of one sort.
  size_t Queries() const { return host_.sent.size(); }

  // Owns the module's own form while a recording form is in its place; null until ShowOnScreen is
  // first called.
  std::unique_ptr<tModuleFormView> savedForm_;
};

// ---- Execute while connected: the called party goes to a phone added since ----

TEST_F(MoneyFlow, ExecuteWhileConnectedRedirectsToAPhoneAddedSince) {
  // Redirection needs three things together: a new phone that is also in the dial list, no money
  // charged, and a call of party B. The first row has them all; each later row takes one away.
  struct Case {
    const char* name;
    const char* phones;     // the called party's phones after the first call
    const char* newPhones;  // put over what the phones made new; null: as they made it
    Money charged;
    bool withB;
    bool redirected;
  } cases[] = {
      {"added phone", "1234567, 7654321", nullptr, 0, true, true},
      {"nothing added", "1234567", nullptr, 0, true, false},
      {"added phone not in the dial list", "1234567", "7654321", 0, true, false},
      {"money taken", "1234567, 7654321", nullptr, 1, true, false},
      {"no call of party B", "1234567, 7654321", nullptr, 0, false, false},
  };
  // Serves both as the filter for CallRequests and as the expected order: the old call is released
  // and reset before the new address and the two flags are set.
  const std::initializer_list<int32_t> redirect = {
      PT_REQ_CALL_RELEASE, PT_REQ_CALL_RESET, PT_REQ_CALL_SET_DIAL_ADDRESS, PT_REQ_CALL_SET_FLAG_18,
      PT_REQ_CALL_SET_FLAG_1D};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.requests.clear();
    // Forgets party B's call of the former case; otherwise the row without party B would still
    // find one.
    callB_ = 0;
    auto blank = OrderWithPartyA();
    if (c.withB) CallB();
    connection_ = kConn;
    blank->SetDestPhones(c.phones);
    // Has to follow SetDestPhones, which works out FNewPhones itself from the phones it is given.
    if (c.newPhones != nullptr) blank->FNewPhones = c.newPhones;
    blank->FChargedSum = c.charged;
    // Drops what building the order sent, so that the counts below belong to Execute alone.
    host_.requests.clear();

    EXPECT_TRUE(blank->Execute());
    EXPECT_EQ(host_.With(PT_REQ_BLANK_EXECUTE).size(), 1u);
    EXPECT_EQ(blank->FNewPhones, "") << "emptied in every case";
    if (!c.redirected) {
      EXPECT_TRUE(CallRequests(kCallB, redirect).empty());
      continue;
    }
    EXPECT_EQ(CallRequests(kCallB, redirect), std::vector<int32_t>(redirect));
    auto address = host_.With(PT_REQ_CALL_SET_DIAL_ADDRESS);
    ASSERT_EQ(address.size(), 1u);
    const uint8_t* entry = address[0].record.data() + PT_R_DIAL_ADDRESS_ENTRY;
    EXPECT_EQ(address[0].record[PT_R_DIAL_ADDRESS_FLAG], 0) << "sets the address";
    // The number is stored as a length byte followed by its characters, so the string is built
    // with an explicit length and does not rely on a terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + PT_DIAL_LONG_NUMBER + 1),
                          entry[PT_DIAL_LONG_NUMBER]),
              "7654321");
    for (int32_t flag : {PT_REQ_CALL_SET_FLAG_18, PT_REQ_CALL_SET_FLAG_1D}) {
      ASSERT_EQ(host_.With(flag).size(), 1u);
      EXPECT_EQ(LoadI32(host_.With(flag)[0].record.data() + 9), 0) << flag;
    }
    // The redirection comes before the host is told to execute.
    auto released = std::find_if(host_.requests.begin(), host_.requests.end(),
                                 [](auto& r) { return r.code == PT_REQ_CALL_RELEASE; });
    auto executed = std::find_if(host_.requests.begin(), host_.requests.end(),
                                 [](auto& r) { return r.code == PT_REQ_BLANK_EXECUTE; });
    // Both iterators point into the same vector, so the smaller one was sent earlier. If no
    // release had been sent, its iterator would be end() and the check would fail too.
    EXPECT_LT(released, executed);
  }
}

// ---- Dial start: host parameter 103 goes to party B's call ----

TEST_F(MoneyFlow, DialStartHandsHostParameter103ToAnIdlePartyB) {
  // Zero is a value like any other and is passed on, which is why "not sent" is nullopt and not 0.
  // A negative value, a busy party B or a missing party B each stop the sending.
  struct Case {
    const char* name;
    std::optional<int32_t> parameter;  // none: the host does not answer
    bool withB;
    uint8_t stateB;
    std::optional<int32_t> sent;
  } cases[] = {
      {"unanswered", std::nullopt, true, 0, std::nullopt},
      {"zero", 0, true, 0, 0},
      {"a value", 25, true, 0, 25},
      {"negative", -1, true, 0, std::nullopt},
      {"party B busy", 25, true, 2, std::nullopt},
      {"no party B", 25, false, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callB_ = 0;
    auto blank = OrderWithPartyA();
    if (c.withB) CallB();
    // Set in every case, so that the busy state of one row does not carry over into the next.
    stateB_ = c.stateB;
    if (c.parameter.has_value()) {
      AnswerDialValue(*c.parameter);
    } else {
      host_.On(PT_REQ_GET_PARAM, [](uint32_t, uint8_t*) { return 0; });
    }
    host_.requests.clear();
    clock_.Set(At(10, 30, 0));
    blank->OnDialStart();
    EXPECT_EQ(blank->FDialTime, At(10, 30, 0));
    auto params = host_.With(PT_REQ_CALL_SET_PARAM);
    auto flags = host_.With(PT_REQ_CALL_SET_FLAG_1D);
    // The value and flag 1D go together: either both requests are sent to party B's call or
    // neither is.
    if (!c.sent.has_value()) {
      EXPECT_TRUE(params.empty());
      EXPECT_TRUE(flags.empty());
      continue;
    }
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].handle, kCallB);
    EXPECT_EQ(LoadI32(params[0].record.data() + 9), *c.sent);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(LoadI32(flags[0].record.data() + 9), 0);
  }
}

// ---- Party B's call: its charge information and its end ----

TEST_F(MoneyFlow, PartyBCallEventsHandTheChargeInformationOverAndCloseOrUpdateTheService) {
  // OnCallInfo only collects the charge information. OnCallState collects it as well and then
  // looks at the call: once it is gone, a talk in progress brings the service up to date with its
  // 42 seconds, while a call lost before the talk closes the service with code 501 and duration 0.
  struct Case {
    const char* name;
    bool event;  // true: OnCallState; false: OnCallInfo
    bool talking;
    uint8_t stateB;
    bool infoAnswered;
    bool updated;  // the service was brought up to date with the talk
    bool closed;   // ... or closed as broken off
  } cases[] = {
      {"info", false, true, 2, true, false, false},
      {"info unanswered", false, true, 2, false, false, false},
      {"state: still up", true, true, 2, true, false, false},
      {"state: gone while talking", true, true, 0, true, true, false},
      {"state: gone before the talk", true, false, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The check further down expects exactly one closing query, so those of the former cases must
    // go.
    host_.sent.clear();
    callB_ = 0;
    // Party B is idle while the order and its service are built; the state of the case is set only
    // just before the event.
    stateB_ = 0;
    if (c.infoAnswered) {
      host_.On(PT_REQ_CALL_GET_CHARGE_INFO, [](uint32_t, uint8_t* r) {
        // The two numbers differ on purpose: the closing query must carry 6, so a mix-up with the
        // neighbouring 5 would show.
        StoreI32(r + PT_R_CHARGE_INFO_NUMBER2, 5);
        StoreI32(r + PT_R_CHARGE_INFO_NUMBER, 6);
        std::memcpy(r + PT_R_CHARGE_INFO_VALUE, "ABCDEFGH", 8);
        StoreF64(r + PT_R_CHARGE_INFO_END_TIME, At(10, 20, 0));
        return 1;
      });
    } else {
      host_.On(PT_REQ_CALL_GET_CHARGE_INFO, [](uint32_t, uint8_t*) { return 0; });
    }
    auto blank = OrderWithService();
    CallRef b = CallB();
    if (c.talking) {
      blank->OnTalkStart();
      blank->SetTalkDuration(42);
    }
    // Building the order and starting the talk may already have sent updates; only those the event
    // adds are counted.
    const size_t updatesBefore = host_.Sent(PT_QF_UPDATE_SERVICE).size();
    stateB_ = c.stateB;
    // Party A's call is no business of these events.
    CallRef a = std::static_pointer_cast<tRMTCall>(host_.registry.CallByHandle(kCallA));
    host_.requests.clear();
    if (c.event) {
      blank->OnCallState(a);
    } else {
      blank->OnCallInfo(a);
    }
    EXPECT_TRUE(host_.With(PT_REQ_CALL_GET_CHARGE_INFO).empty());

    if (c.event) {
      blank->OnCallState(b);
    } else {
      blank->OnCallInfo(b);
    }
    auto updates = host_.Sent(PT_QF_UPDATE_SERVICE);
    ASSERT_EQ(updates.size(), updatesBefore + (c.updated ? 1 : 0));
    if (c.updated) {
      EXPECT_EQ(updates.back().View().I32(PT_Q_UPDATE_SERVICE_DURATION), 42);
    }
    EXPECT_EQ(blank->FTarService == nullptr, c.closed);
    // The charge information can be seen only in the closing query. Where the event left the
    // service open, it is closed here by hand so that there is a query to read.
    if (!c.closed) blank->CloseService(blank->FTalkDuration, blank->GetAllServices(), false);
    auto finished = host_.Sent(PT_QF_FINISH_SERVICE);
    ASSERT_EQ(finished.size(), 1u);
    fake::QueryBytes q = finished[0].View();
    if (c.closed) {
      EXPECT_EQ(q.I32(PT_Q_FINISH_SERVICE_CLOSE_CODE), 501);
      EXPECT_EQ(q.I32(PT_Q_FINISH_SERVICE_DURATION), 0);
    }
    // What the call's charge information said reaches the close.
    if (c.infoAnswered) {
      EXPECT_EQ(q.I32(PT_Q_FINISH_SERVICE_CHARGE_NUMBER), 6);
      EXPECT_EQ(
          std::memcmp(finished[0].bytes.data() + PT_Q_FINISH_SERVICE_CHARGE_VALUE, "ABCDEFGH", 8),
          0);
      EXPECT_EQ(q.F64(PT_Q_FINISH_SERVICE_END_TIME), At(10, 20, 0));
    } else {
      EXPECT_EQ(q.I32(PT_Q_FINISH_SERVICE_CHARGE_NUMBER), 0);
      EXPECT_TRUE(q.Zero(PT_Q_FINISH_SERVICE_CHARGE_VALUE, 8));
    }
  }
}

// Party B has a call here, but CanConnectCall was never asked, so there is no service for its end
// to close.
TEST_F(MoneyFlow, PartyBGoneWithoutAServiceClosesNothing) {
  auto blank = OrderWithPartyA();
  CallRef b = CallB();
  blank->OnCallState(b);
  EXPECT_TRUE(host_.Sent(PT_QF_FINISH_SERVICE).empty());
  EXPECT_EQ(blank->FChargedSum, 0);
}

// ---- The services and notes the tariff session offers ----

TEST_F(MoneyFlow, ALoadedOrderKeepsOnlyTheServicesAndNotesOnOffer) {
  // With an offer at hand, "s1,X1" becomes "s1": names are matched without regard to case, and X1
  // is dropped. Without a session or a list there is nothing to compare with, so both lists stay
  // whole. The note with a space in it is kept in quotes.
  struct Case {
    const char* name;
    bool sessionOpens;
    bool listAnswered;
    const char* services;
    const char* notes;
  } cases[] = {
      {"offered", true, true, "s1", "N1"},
      {"session closed", false, true, "s1,X1", "N1,\"Y 1\""},
      {"no list", true, false, "s1,X1", "N1,\"Y 1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string state;
    {
      auto saved = NewOrder();
      saved->FServices = "s1,X1";
      saved->FServNotes = "N1,\"Y 1\"";
      state = saved->SaveState();
    }
    if (!c.sessionOpens) host_.OnQuery(PT_QF_OPEN_SESSION, [](auto&, uint8_t*) { return false; });
    if (!c.listAnswered) host_.OnQuery(PT_QF_SERVICE_LIST, [](auto&, uint8_t*) { return false; });
    auto blank =
        std::make_shared<tIncomingMTF>(test::kBlankHandle, test::kSession, MakeDbKey(42, 0));
    blank->LoadState(state);
    ASSERT_EQ(blank->FServices, "s1,X1");
    // The filtering happens here and not in LoadState, which has just been seen to keep the full
    // list.
    blank->AfterCreate(true);
    EXPECT_EQ(blank->FServices, c.services) << "service S1 on offer keeps its own spelling";
    EXPECT_EQ(blank->FServNotes, c.notes);
    // Brings back the usual answers, since a refusal set for one case would otherwise hold for the
    // next.
    AnswerAsTheExchange();
  }
}

TEST_F(MoneyFlow, AFailedSessionOpeningKeepsTheOfferOnlyForAnOrderInWork) {
  // A failed opening empties the offer of an order that is not in work. An order in work keeps its
  // two entries, and a session already open for charging stays in that state.
  struct Case {
    uint8_t inWork;
    bool charging;  // the session was open for charging before
    uint8_t state;
    size_t offered;
  } cases[] = {{0, false, kTarSessionClosed, 0},
               {1, false, kTarSessionClosed, 2},
               {1, true, kTarSessionCharging, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.inWork} << c.charging);
    AnswerAsTheExchange();
    // Filled anew in each case, because the former one emptied it before its failed opening.
    offered_ = {{16, "S1"}, {1000, "N1"}};
    auto blank = NewOrder();
    if (c.charging) {
      ASSERT_TRUE(blank->OpenTarSession(true));
    }
    ASSERT_EQ(blank->FAvailable.size(), 2u);
    blank->FInWork = c.inWork;
    blank->FServices = "X1";  // not on offer
    host_.OnQuery(PT_QF_OPEN_SESSION, [](auto&, uint8_t*) { return false; });
    offered_.clear();  // a list asked again now would come back empty
    EXPECT_FALSE(blank->OpenTarSession(false));
    EXPECT_EQ(blank->GetTarState(), c.state);
    EXPECT_EQ(blank->FAvailable.size(), c.offered);
    EXPECT_EQ(blank->FServices, "X1") << "nothing to filter against";
    EXPECT_EQ(blank->FInWork, c.inWork);
  }
}

// ---- The permitted duration ----

TEST_F(MoneyFlow, PermittedDurationWithoutAServiceIsUnlimitedOrTheAnswer) {
  // Without a service the answer counts only by its sign: 1 and 5 both mean no limit, while 0 and
  // -3 are handed on as they are.
  struct Case {
    int32_t answer;
    int32_t expected;
  } cases[] = {{5, kNoLimit}, {1, kNoLimit}, {0, 0}, {-3, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    permitted_ = c.answer;
    auto blank = OrderWithPartyA();
    EXPECT_EQ(blank->GetPermittedDuration(), c.expected);
  }
}

TEST_F(MoneyFlow, PermittedDurationOfARunningServiceIsItsOwn) {
  auto blank = OrderWithService();
  blank->OnTalkStart();
  blank->SetTalkDuration(100);
  // Lets the service take up the 100 seconds. From then on the remainder, permitted_ - 100, comes
  // from the service, and the count below shows that no new query is sent for it.
  blank->OnTalkContinue(0);
  const size_t asked = host_.Sent(PT_QF_PERMITTED_DURATION).size();
  EXPECT_EQ(blank->GetPermittedDuration(), permitted_ - 100);
  EXPECT_EQ(host_.Sent(PT_QF_PERMITTED_DURATION).size(), asked);
}

// ---- Charging and paying the services ----

TEST_F(MoneyFlow, ChargingTheSameServicesTwiceAsksTheTariffSubsystemOnce) {
  // Party B is never connected here, so it is ChargeServices itself that creates the service.
  auto blank = OrderWithPartyA();
  blank->FServices = "S1";
  ASSERT_TRUE(blank->ChargeServices());
  ASSERT_NE(blank->FTarService, nullptr);
  EXPECT_EQ(blank->GetTarState(), kTarSessionCharging);
  ASSERT_EQ(host_.Sent(PT_QF_START_SERVICE).size(), 1u);
  EXPECT_EQ(host_.Sent(PT_QF_START_SERVICE)[0].View().F64(PT_Q_START_SERVICE_START_TIME), -1.0)
      << "reserve only";
  ASSERT_EQ(host_.Sent(PT_QF_UPDATE_SERVICE).size(), 1u);
  EXPECT_EQ(host_.Sent(PT_QF_UPDATE_SERVICE)[0].View().U8(PT_Q_UPDATE_SERVICE_FIX), 1);
  const size_t asked = Queries();
  EXPECT_TRUE(blank->ChargeServices());
  EXPECT_EQ(Queries(), asked) << "nothing changed since";
  // A changed note is enough to make the charge out of date. The query then carries notes and
  // services in one list, notes first.
  blank->FServNotes = "N1";
  EXPECT_TRUE(blank->ChargeServices());
  ASSERT_EQ(host_.Sent(PT_QF_UPDATE_SERVICE).size(), 2u) << "a note added since";
  EXPECT_EQ(host_.Sent(PT_QF_UPDATE_SERVICE)[1].View().Text(PT_Q_UPDATE_SERVICE_SERVICES, 1025),
            "N1,S1");
}

TEST_F(MoneyFlow, ServicesTheMoneyDoesNotCoverKeepTheOrderOpen) {
  auto blank = OrderWithPartyA();
  blank->FServices = "S1";
  // 10 permitted seconds less 30 talked leave -20, and a negative remainder is what refuses the
  // charge.
  blank->FTalkDuration = 30;
  permitted_ = 10;  // the update answers 10 - 30 seconds
  EXPECT_FALSE(blank->ChargeServices());
  EXPECT_EQ(blank->FLastError, W("Недостаточно денег для оплаты услуг!"));
  EXPECT_TRUE(Messages().empty()) << "not on screen";

  // Archiving asks again (the money may have come since) and is refused, aloud on screen.
  ShowOnScreen(blank);
  EXPECT_FALSE(blank->Archivate(0));
  // The second update shows that archiving did not rely on the earlier refusal but asked again.
  EXPECT_EQ(host_.Sent(PT_QF_UPDATE_SERVICE).size(), 2u);
  EXPECT_EQ(blank->FLastError, W("Недостаточно денег для оплаты услуг!"));
  EXPECT_EQ(Messages(), std::vector<std::string>{W("Недостаточно денег для оплаты услуг!")});
  EXPECT_EQ(blank->FStatus, -1);
  EXPECT_TRUE(host_.With(PT_REQ_BLANK_ARCHIVATE).empty());
  EXPECT_EQ(blank->FChargedSum, 0);

  // 30 - 30 leaves exactly 0, which is enough: only a negative remainder refuses. The order then
  // closes and charges the 30 seconds.
  permitted_ = 30;  // the money came
  EXPECT_TRUE(blank->Archivate(0));
  EXPECT_EQ(blank->FStatus, 5);
  EXPECT_EQ(blank->FChargedSum, 30 * kPerSecond);
}

TEST_F(MoneyFlow, PayingTheServicesOnly) {
  // The last column tells two refusals apart: with a tariff service or without a session no price
  // is asked for at all, while "no price" is refused only after the answer -1.
  struct Case {
    const char* name;
    bool withService;
    const char* services;
    bool sessionOpens;
    Money cost;
    bool answer;
    Money charged;
    bool asked;
  } cases[] = {
      {"no services", false, "", true, 300, true, 0, false},
      {"a tariff service", true, "S1", true, 300, false, 0, false},
      {"services paid", false, "S1", true, 300, true, 300, true},
      {"services free", false, "S1", true, 0, true, 0, true},
      {"no price", false, "S1", true, -1, false, 0, true},
      {"no session", false, "S1", false, 300, false, 0, false},
  };
  host_.On(PT_REQ_GET_TARIFF_ERROR_TEXT, [](uint32_t, uint8_t* r) {
    // Ten bytes: the nine characters of the text and its terminating zero.
    std::memcpy(r + PT_R_TARIFF_ERROR_TEXT, "no tariff", 10);
    return 1;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Answer(PT_QF_SERVICES_COST,
                 [&c](fake::QueryBytes& q) { q.SetI64(PT_Q_SERVICES_COST_COST, c.cost); });
    // Set before the order is created, so that no session is open from its creation either.
    if (!c.sessionOpens) host_.OnQuery(PT_QF_OPEN_SESSION, [](auto&, uint8_t*) { return false; });
    host_.sent.clear();
    auto blank = c.withService ? OrderWithService() : OrderWithPartyA();
    blank->FServices = c.services;
    // Creating the order may have left an error, above all when the session did not open; the
    // check below is about PayServicesOnly alone.
    blank->FLastError.clear();
    EXPECT_EQ(blank->PayServicesOnly(), c.answer);
    EXPECT_EQ(blank->FChargedSum, c.charged);
    auto asked = host_.Sent(PT_QF_SERVICES_COST);
    ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      fake::QueryBytes q = asked[0].View();
      EXPECT_EQ(q.I32(PT_Q_SERVICES_COST_TARIFF_KIND), 12);
      EXPECT_EQ(q.Text(PT_Q_SERVICES_COST_SERVICES, 1025), "S1");
      EXPECT_EQ(q.I32(PT_Q_SERVICES_COST_FIRST_VALUE), -1);
      EXPECT_EQ(q.I32(PT_Q_SERVICES_COST_SECOND_VALUE), 0);
    }
    // The host's text appears only when a price was asked for and came back negative; a refusal
    // before the query leaves the error empty.
    EXPECT_EQ(blank->FLastError, c.cost < 0 && c.asked ? "no tariff" : "");
    AnswerAsTheExchange();
  }
}

// ---- Attaching a call to an order that has taken money ----

TEST_F(MoneyFlow, ACallIsAttachedOnlyToAnOrderWithoutMoney) {
  // Having a service does not prevent attaching, only what it has charged: 0 seconds still allow
  // it, 30 do not. A sum already on the order refuses as well, even a sum of 1.
  struct Case {
    const char* name;
    char party;
    Money charged;
    int32_t talk;  // seconds the service has charged; -1: no service
    bool expected;
  } cases[] = {
      {"free order", 'B', 0, -1, true},
      {"a service that has charged nothing", 'B', 0, 0, true},
      {"money charged", 'B', 1, -1, false},
      {"a service that has charged", 'B', 0, 30, false},
      {"party A already there", 'A', 0, -1, false},
      {"no such party", 'C', 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callB_ = 0;
    auto blank = c.talk >= 0 ? OrderWithService() : OrderWithPartyA();
    if (c.talk > 0) {
      blank->OnTalkStart();
      blank->SetTalkDuration(c.talk);
      blank->OnTalkContinue(0);
      ASSERT_EQ(blank->FTarService->GetCost(), c.talk * kPerSecond);
    }
    callB_ = 0;  // party B's call has gone; its service stays until the order is closed
    blank->FChargedSum = c.charged;
    EXPECT_EQ(blank->CanAttachCall(c.party), c.expected);
  }
}

// ---- Returning a talked order to the queue ----

TEST_F(MoneyFlow, PostponingATalkedOrderIsRefusedAloudOnlyOnScreen) {
  // The pass without a screen comes first, because the form ShowOnScreen installs stays in the
  // module until TearDown.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    host_.requests.clear();
    auto blank = NewOrder();
    blank->FTalkDuration = 5;
    if (shown) ShowOnScreen(blank);
    EXPECT_FALSE(blank->Postpone());
    EXPECT_EQ(Messages(),
              shown ? std::vector<std::string>{W("Нельзя ставить в очередь бланки с разговором!")}
                    : std::vector<std::string>{});
    EXPECT_TRUE(host_.With(PT_REQ_BLANK_POSTPONE).empty());
    EXPECT_EQ(blank->FStatus, -1);
    // The reason is kept, shown or not, for the log of a refused command.
    EXPECT_EQ(blank->FLastError, W("Нельзя ставить в очередь бланки с разговором!"));
    // Cleared so that the text found afterwards must come from CanPostpone and not from the
    // Postpone before it.
    blank->FLastError.clear();
    EXPECT_FALSE(blank->CanPostpone());
    EXPECT_EQ(blank->FLastError, W("Нельзя ставить в очередь бланки с разговором!"));
  }
}

// ---- A closed order charges nothing more ----

// The host may archive an order again (or load an archived order and archive it): the talk and
// the services were charged when the order was first closed, and are not charged again.
TEST_F(MoneyFlow, ArchivingAnArchivedOrderAgainChargesNothingMore) {
  auto blank = OrderWithService();
  blank->FServices = "S1";
  blank->OnTalkStart();
  blank->SetTalkDuration(90);
  blank->OnTalkEnd(0, 0);
  connState_ = 0;
  ASSERT_TRUE(blank->Archivate(0));
  const Money charged = blank->FChargedSum;
  ASSERT_EQ(charged, 90 * kPerSecond);
  // Counted after the first closing, so any service opened or finished later, by this order or the
  // loaded one, would change the numbers.
  const size_t opened = host_.Sent(PT_QF_OPEN_SERVICE).size();
  const size_t finished = host_.Sent(PT_QF_FINISH_SERVICE).size();

  EXPECT_TRUE(blank->Archivate(0)) << "not refused because of its status";
  EXPECT_EQ(host_.With(PT_REQ_BLANK_ARCHIVATE).size(), 2u);
  EXPECT_EQ(blank->FChargedSum, charged);
  EXPECT_EQ(blank->FFinalSum, charged);

  auto loaded =
      std::make_shared<tIncomingMTF>(test::kBlankHandle, test::kSession, MakeDbKey(42, 0));
  // The loaded order has only the saved state to tell it that the talk and services were charged.
  // AfterCreate follows LoadState, so it works on the restored order.
  loaded->LoadState(blank->SaveState());
  loaded->AfterCreate(true);
  EXPECT_TRUE(loaded->Archivate(0));
  EXPECT_EQ(loaded->FChargedSum, charged);
  EXPECT_EQ(loaded->FFinalSum, charged);
  EXPECT_EQ(host_.Sent(PT_QF_OPEN_SERVICE).size(), opened) << "no second service";
  EXPECT_EQ(host_.Sent(PT_QF_FINISH_SERVICE).size(), finished);
}

}  // namespace
}  // namespace pt
