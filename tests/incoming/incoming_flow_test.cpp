// Whole incoming orders against a fake exchange: the tariff subsystem and the
// directory answer the query records, the host answers calls, connections and
// blank requests. Checks what reaches the tariff subsystem (close codes,
// durations), the money and the saved state, the refusals and duplicates.
#include <gtest/gtest.h>

#include "blank/blank_view.h"
#include "fixtures/fake_query_host.h"
#include "incoming/incoming_mtf.h"
#include "module/blank_factory.h"
#include "module/descriptor.h"
#include "registry/rmt_call.h"
#include "registry/rmt_session.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "support/message_dialog.h"
#include "support/name_value_list.h"
#include "support/ui_texts.h"
#include "tariff/blank_tar_service.h"
#include "tariff/incoming_blank_tar_session.h"

#include "incoming/incoming_exchange.h"

namespace pt {
namespace {

using test::At;
using test::IncomingFlow;
using test::kBlankHandle;
using test::kCallA;
using test::kCallB;
using test::kConn;
using test::kPerSecond;
using test::kSession;
using test::W;

TEST_F(IncomingFlow, NewOrderOpensItsSessionForQueries) {
  auto blank = NewOrder();
  EXPECT_EQ(blank->GetTarState(), kTarSessionQueries);
  EXPECT_EQ(Sent(PT_QF_OPEN_SESSION, PT_Q_OPEN_SESSION_MODE), std::vector<int32_t>{1});
  ASSERT_EQ(blank->FHistory.Count(), 1);
  EXPECT_NE(blank->FHistory.Line(0).find(W("Создан оператором -1")), std::string::npos);
  std::vector<std::string> services, notes;
  EXPECT_EQ(blank->ListAvailableServices(&services), 1);
  EXPECT_EQ(blank->ListAvailableNotes(&notes), 1);
  EXPECT_EQ(notes, std::vector<std::string>{"N1"});
}

TEST_F(IncomingFlow, AttachingPartyATakesTheCallingPointFromTheDirectory) {
  auto blank = OrderWithPartyA();
  EXPECT_EQ(blank->FSourceCode, "495");
  EXPECT_EQ(blank->FSourcePlace, W("МОСКВА"));
  EXPECT_EQ(blank->FSourceDirValue, 17);
  ASSERT_EQ(host_.Sent(PT_QF_SETTLEMENT).size(), 1u);
  EXPECT_EQ(host_.Sent(PT_QF_SETTLEMENT)[0].View().Text(PT_Q_SETTLEMENT_SEARCH_TEXT, 17), "8495");
}

TEST_F(IncomingFlow, WholeOrderIsChargedAndArchived) {
  auto blank = OrderWithPartyA();
  ASSERT_TRUE(blank->CanExecute()) << Cp1251ToUtf8(blank->FLastError);
  ASSERT_TRUE(blank->Execute());
  EXPECT_EQ(blank->GetTarState(), kTarSessionCharging);
  EXPECT_EQ(blank->FInWork, 1);

  CallRef b = CallB();
  ASSERT_TRUE(blank->CanConnectCall(b));
  EXPECT_EQ(Sent(PT_QF_OPEN_SERVICE, PT_Q_OPEN_SERVICE_CHANNEL), std::vector<int32_t>{4});
  blank->OnDialStart();
  stateB_ = 2;
  connection_ = kConn;
  ASSERT_TRUE(blank->CanStartTalk());
  clock_.Set(At(10, 16, 0));
  blank->OnTalkStart();
  EXPECT_EQ(blank->FTalkTime, At(10, 16, 0));
  EXPECT_EQ(blank->FDialledNumber, "1234567");
  ASSERT_EQ(host_.Sent(PT_QF_START_SERVICE).size(), 1u);

  // Timer ticks: the service is brought up to date at 1, 61, 121 ... seconds.
  for (int32_t second : {1, 2, 30, 60, 61, 62, 121}) {
    blank->SetTalkDuration(second);
    blank->OnTimer();
  }
  EXPECT_EQ(Sent(PT_QF_UPDATE_SERVICE, PT_Q_UPDATE_SERVICE_DURATION),
            (std::vector<int32_t>{1, 61, 121}));
  EXPECT_EQ(blank->GetCost(), 121.0 * kPerSecond);

  blank->SetTalkDuration(125);
  blank->OnTalkEnd(0, 0);
  EXPECT_EQ(blank->GetTalkDuration(), 120) << "cut to the ordered duration";
  EXPECT_EQ(blank->FCloseCode, 8);

  connState_ = 0;
  ASSERT_TRUE(blank->Archivate(0));
  auto finished = host_.Sent(PT_QF_FINISH_SERVICE);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].View().I32(PT_Q_FINISH_SERVICE_CLOSE_CODE), 8);
  EXPECT_EQ(finished[0].View().I32(PT_Q_FINISH_SERVICE_DURATION), 120);
  EXPECT_EQ(blank->FChargedSum, 120 * kPerSecond);
  EXPECT_EQ(blank->FFinalSum, 120 * kPerSecond);
  EXPECT_EQ(blank->FExecTime, At(10, 16, 0)) << "the talk start";
  EXPECT_EQ(blank->FStatus, 5);
  EXPECT_EQ(blank->FTarService, nullptr);
  EXPECT_EQ(host_.With(PT_REQ_BLANK_ARCHIVATE).size(), 1u);
  NameValueList state(blank->SaveState());
  EXPECT_EQ(state.Value("22"), "120");
  EXPECT_EQ(state.Value("23"), "1.20000");
  EXPECT_EQ(state.Value("25"), "1.20000");
  EXPECT_EQ(state.Value("99.-1"), "5");
}

// An order whose talk was charged and archived, then closed again by a second archive (kept
// in memory or read back from its saved state, as the host does after Esc), an annul or a
// postpone: the tariff subsystem is asked for no new service and the money stays as it was.
enum class ThenClose { kArchive, kArchiveReloaded, kAnnul, kPostpone };

class ClosingAgain : public IncomingFlow, public ::testing::WithParamInterface<ThenClose> {};

TEST_P(ClosingAgain, ChargesNothingMore) {
  auto blank = OrderWithPartyA();
  ASSERT_TRUE(blank->Execute());
  ASSERT_TRUE(blank->CanConnectCall(CallB()));
  stateB_ = 2;
  blank->OnTalkStart();
  blank->SetTalkDuration(5);
  blank->OnTalkEnd(0, 0);
  stateB_ = 0;
  connState_ = 0;
  ASSERT_TRUE(blank->Archivate(0));
  ASSERT_EQ(blank->FChargedSum, 5 * kPerSecond);
  const size_t opened = host_.Sent(PT_QF_OPEN_SERVICE).size();
  std::shared_ptr<tIncomingMTF> again = blank;
  if (GetParam() == ThenClose::kArchiveReloaded) {
    again = std::make_shared<tIncomingMTF>(kBlankHandle + 1, kSession, MakeDbKey(42, 0));
    again->LoadState(blank->SaveState());
    again->AfterCreate(true);
  }
  switch (GetParam()) {
    case ThenClose::kArchive:
    case ThenClose::kArchiveReloaded:
      EXPECT_TRUE(again->Archivate(0));
      EXPECT_EQ(again->FFinalSum, 5 * kPerSecond);
      break;
    case ThenClose::kAnnul:
      EXPECT_FALSE(again->Annulate(0));
      break;
    case ThenClose::kPostpone:
      EXPECT_FALSE(again->Postpone());
      break;
  }
  EXPECT_EQ(host_.Sent(PT_QF_OPEN_SERVICE).size(), opened);
  EXPECT_EQ(host_.Sent(PT_QF_FINISH_SERVICE).size(), 1u);
  EXPECT_EQ(again->FChargedSum, 5 * kPerSecond);
}

INSTANTIATE_TEST_SUITE_P(IncomingFlow, ClosingAgain,
                         ::testing::Values(ThenClose::kArchive, ThenClose::kArchiveReloaded,
                                           ThenClose::kAnnul, ThenClose::kPostpone));

TEST_F(IncomingFlow, CloseCodes) {
  // Closed before the talk began: code 0; after its start: 9; broken off: +501.
  struct Case {
    bool startTalk;
    bool brokenOff;
    int32_t code;
  } cases[] = {{false, false, 0}, {true, false, 9}, {false, true, 501}, {true, true, 510}};
  for (const Case& c : cases) {
    host_.sent.clear();
    callB_ = 0;
    auto blank = OrderWithPartyA();
    ASSERT_TRUE(blank->Execute());
    CallRef b = CallB();
    ASSERT_TRUE(blank->CanConnectCall(b));
    if (c.startTalk) blank->OnTalkStart();
    if (c.brokenOff) {
      // A new attempt to connect closes what the earlier one left.
      ASSERT_TRUE(blank->CanConnectCall(b));
    } else {
      blank->CloseService(0, "", false);
    }
    auto finished = host_.Sent(PT_QF_FINISH_SERVICE);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].View().I32(PT_Q_FINISH_SERVICE_CLOSE_CODE), c.code)
        << c.startTalk << c.brokenOff;
  }
}

// A form that shows whatever blank is bound to it and does nothing else.
class ShowingView : public tBlankView {
 public:
  void SetBlank(tRMTBlank* blank) override { blank_ = blank; }
  tRMTBlank* CurrentBlank() const override { return blank_; }
  void ForgetBlank(const tRMTBlank* blank) override {
    if (blank_ == blank) blank_ = nullptr;
  }
  bool Visible() const override { return blank_ != nullptr; }
  void Hide() override { blank_ = nullptr; }
  void Refresh() override {}
  void UpdateSourceSign() override {}
  void UpdateControlStates() override {}
  void SaveToBlank() override {}
  void FocusField(int32_t) override {}
  bool IsUpdating() const override { return false; }
  void ShowTalkInfo() override {}

 private:
  tRMTBlank* blank_ = nullptr;
};

TEST_F(IncomingFlow, AttachedCallWhoseCodeHasNoNameIsNotFound) {
  struct Case {
    const char* what;
    int32_t status;
    int32_t count;
    std::string names;
    std::string place;  // the settlement afterwards
    bool told;          // the operator reads that the code is not in the database
  };
  const Case cases[] = {
      {"answered without an element", 0, 0, "", W("ТВЕРЬ"), true},
      {"an element without names", 0, 1, "", W("ТВЕРЬ"), true},
      {"names of blanks only", 0, 1, "  ,  ", W("ТВЕРЬ"), true},
      {"not answered", 2, 0, "", W("ТВЕРЬ"), true},
      {"an empty name first", 0, 1, W(",москва"), W("МОСКВА"), false},
      {"a name", 0, 1, W("МОСКВА"), W("МОСКВА"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.OnQuery(PT_QF_SETTLEMENT, [&c](fake::QueryBytes& q, uint8_t*) {
      q.SetI32(PT_Q_SETTLEMENT_COUNT, c.count);
      q.SetText(PT_Q_SETTLEMENT_ELEMENTS + PT_Q_SETTLEMENT_EL_NAMES, c.names);
      q.Answer(c.status, 0);
      return true;
    });
    host_.requests.clear();
    auto blank = NewOrder();
    blank->FSourcePlace = W("ТВЕРЬ");
    ShowingView view;
    view.SetBlank(blank.get());
    blank->SetForm(&view);
    callA_ = kCallA;
    blank->AttachCall(std::static_pointer_cast<tRMTCall>(host_.registry.CallByHandle(kCallA)));
    EXPECT_EQ(blank->FSourceCode, "495");
    EXPECT_EQ(blank->FSourcePlace, c.place);
    EXPECT_EQ(Messages(), c.told
                              ? std::vector<std::string>{W("Код \"8495\" не найден в базе данных!")}
                              : std::vector<std::string>{});
    blank->SetForm(nullptr);
  }
}

TEST_F(IncomingFlow, PartyBWhilePartyAIsAwayIsRefused) {
  auto blank = OrderWithPartyA();
  stateA_ = 1;
  EXPECT_FALSE(blank->CanConnectCall(CallB()));
  EXPECT_EQ(Messages(), std::vector<std::string>{W("Абонент А недоступен!")});
  EXPECT_TRUE(host_.Sent(PT_QF_OPEN_SERVICE).empty()) << "the service is not touched";
}

TEST_F(IncomingFlow, NotEnoughMoneyForTheTalk) {
  auto blank = OrderWithPartyA();
  ASSERT_TRUE(blank->Execute());
  permitted_ = 0;
  EXPECT_FALSE(blank->CanConnectCall(CallB()));
  EXPECT_EQ(Messages(), std::vector<std::string>{W("Недостаточно денег для разговора!")});
}

TEST_F(IncomingFlow, ReadinessCheck) {
  auto blank = NewOrder();
  EXPECT_FALSE(blank->CanExecute());
  EXPECT_EQ(blank->FLastError, W("Нет вызывающего абонента!"));
  callA_ = kCallA;
  EXPECT_FALSE(blank->CanExecute());
  EXPECT_EQ(blank->FLastError, W("Не введен телефон вызываемого абонента!"));
  blank->SetDestPhones("1234567");
  blank->SetZakDur(180);
  talkCost_ = kNoPrice;
  EXPECT_FALSE(blank->CanExecute());
  EXPECT_EQ(blank->FLastError, W("Номер \"1234567\". Не настроены параметры тарификации!"));
  talkCost_ = 0;
  EXPECT_TRUE(blank->CanExecute());
}

// The refusals and messages are interface texts a language file may replace; a replaced format
// that does not fit its arguments gives way to the default one.
TEST_F(IncomingFlow, RefusalsAreInterfaceTexts) {
  struct Restore {
    ~Restore() { ResetUiTexts(); }
  } restore;
  SetUiText(kUiTextNoPartyA, "No calling party!");
  SetUiText(kUiTextNoTariffFor, "Number %d has no tariff");
  SetUiText(kUiTextPartyAAway, "Party A is away!");
  auto blank = NewOrder();
  EXPECT_FALSE(blank->CanExecute());
  EXPECT_EQ(blank->FLastError, "No calling party!");
  EXPECT_FALSE(blank->Execute());
  callA_ = kCallA;
  blank->SetDestPhones("1234567");
  blank->SetZakDur(180);
  talkCost_ = kNoPrice;
  EXPECT_FALSE(blank->CanExecute());
  EXPECT_EQ(blank->FLastError, W("Номер \"1234567\". Не настроены параметры тарификации!"))
      << "the default format";
  SetUiText(kUiTextNoTariffFor, "Number \"%s\" has no tariff");
  EXPECT_FALSE(blank->CanExecute());
  EXPECT_EQ(blank->FLastError, "Number \"1234567\" has no tariff");
  stateA_ = 1;
  EXPECT_FALSE(blank->CanConnectCall(CallB()));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"No calling party!", "Party A is away!"}));
}

TEST_F(IncomingFlow, AnnulRefusals) {
  struct Case {
    std::string_view reason;
    int32_t talk;
    Money charged;
    std::string notes;
  } cases[] = {
      {"Нельзя аннулировать бланки с разговором!", 1, 0, "N1"},
      {"Нельзя аннулировать бланки с суммой!", 0, 1, "N1"},
      {"Нельзя аннулировать бланки без отметок!", 0, 0, ""},
  };
  for (const Case& c : cases) {
    auto blank = NewOrder();
    blank->FTalkDuration = c.talk;
    blank->FChargedSum = c.charged;
    blank->FServNotes = c.notes;
    talkCost_ = 0;
    std::string reason;
    EXPECT_FALSE(blank->CheckAnnul(reason));
    EXPECT_EQ(reason, W(c.reason));
    EXPECT_FALSE(blank->Annulate(0));
    EXPECT_EQ(blank->FLastError, W(c.reason));
    EXPECT_EQ(blank->FStatus, -1) << "the order stays open";
  }
  // With a note and no money the order is annulled.
  auto blank = NewOrder();
  blank->FServNotes = "N1";
  talkCost_ = 0;
  EXPECT_TRUE(blank->Annulate(0));
  EXPECT_EQ(blank->FStatus, 6);
  EXPECT_EQ(blank->FFinalSum, 0);
  // Without offered notes an order without notes may go too.
  offered_.clear();
  auto plain = NewOrder();
  EXPECT_TRUE(plain->Annulate(0));
}

// Archiving breaks the order's connection unless its parties talk (state 1); annulling breaks it
// unless it has ended (state 0). -1 is what an unanswered state reads. Every closing operation
// of an order with a connection releases party B's call while it holds the line, and the form's
// duplicate command is refused while the parties talk.
TEST_F(IncomingFlow, ClosingFollowsTheConnectionsState) {
  struct Case {
    int32_t state;
    bool archiveBreaks;
    bool annulBreaks;
  } cases[] = {{1, false, true}, {0, true, false}, {-1, true, true}, {3, true, true}};
  enum Operation { kArchive, kAnnul, kPostpone };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    connection_ = kConn;
    connState_ = c.state;
    EXPECT_EQ(NewOrder()->CanDuplicate(), c.state != 1);
    for (Operation operation : {kArchive, kAnnul, kPostpone}) {
      SCOPED_TRACE(operation);
      auto blank = NewOrder();
      blank->FServNotes = "N1";
      talkCost_ = 0;
      callB_ = kCallB;
      stateB_ = 2;
      host_.requests.clear();
      // The break and the release come whatever the host answers at the end.
      static_cast<void>(operation == kArchive ? blank->Archivate(0)
                        : operation == kAnnul ? blank->Annulate(0)
                                              : blank->Postpone());
      const bool breaks = operation == kArchive ? c.archiveBreaks
                          : operation == kAnnul ? c.annulBreaks
                                                : false;
      EXPECT_EQ(host_.With(PT_REQ_CONN_BREAK).size(), breaks ? 1u : 0u);
      EXPECT_EQ(host_.With(PT_REQ_CALL_RELEASE).size(), 1u) << "party B's call let go";
    }
  }
  callB_ = 0;
}

TEST_F(IncomingFlow, Postpone) {
  auto talked = NewOrder();
  talked->FTalkDuration = 5;
  EXPECT_FALSE(talked->Postpone());
  auto charged = NewOrder();
  charged->FChargedSum = 1;
  EXPECT_FALSE(charged->Postpone()) << "0.0001 taken is money taken";
  EXPECT_TRUE(host_.With(PT_REQ_BLANK_POSTPONE).empty());

  auto blank = NewOrder();
  EXPECT_TRUE(blank->Postpone());
  EXPECT_EQ(blank->FStatus, 1);
  EXPECT_EQ(blank->FInWork, 1);
  bool stamped = false;
  for (int32_t i = 0; i < blank->FHistory.Count(); ++i) {
    stamped = stamped || blank->FHistory.Line(i).find(W("Отложен")) != std::string::npos;
  }
  EXPECT_TRUE(stamped);
}

// The host saves the order after its talk and frees the blank: the open service is left to the
// tariff subsystem, named by the saved state. A blank loaded from that state goes on with the
// same service, so the archive closes it once, and the blank records what the close took.
TEST_F(IncomingFlow, AServiceLeftOpenByAFreedBlankIsClosedOnceByTheBlankLoadedAgain) {
  std::string saved;
  {
    auto blank = OrderAfterATalk(30);
    ASSERT_NE(blank->FTarService, nullptr);
    saved = blank->SaveState();
  }
  EXPECT_TRUE(host_.Sent(PT_QF_FINISH_SERVICE).empty()) << "freeing the blank closes nothing";
  callB_ = 0;
  connection_ = 0;
  const size_t opened = host_.Sent(PT_QF_OPEN_SERVICE).size();
  auto loaded = std::make_shared<tIncomingMTF>(kBlankHandle, kSession, MakeDbKey(42, 0));
  loaded->LoadState(saved);
  loaded->AfterCreate(true);
  ASSERT_NE(loaded->FTarService, nullptr);
  EXPECT_EQ(loaded->FTarService->GetServiceId(), 77);
  EXPECT_EQ(loaded->GetCost(), 30 * kPerSecond) << "the talk so far, not yet charged";
  EXPECT_EQ(loaded->FChargedSum, 0);
  ASSERT_TRUE(loaded->Archivate(0));
  EXPECT_EQ(host_.Sent(PT_QF_OPEN_SERVICE).size(), opened) << "no second service for the talk";
  auto finished = host_.Sent(PT_QF_FINISH_SERVICE);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].View().I32(PT_Q_FINISH_SERVICE_SERVICE_ID), 77);
  EXPECT_EQ(finished[0].View().I32(PT_Q_FINISH_SERVICE_DURATION), 30);
  EXPECT_EQ(finished[0].View().I32(PT_Q_FINISH_SERVICE_CLOSE_CODE), 8);
  EXPECT_EQ(loaded->FChargedSum, 30 * kPerSecond);
  EXPECT_EQ(loaded->FFinalSum, 30 * kPerSecond);
  // The archived state names no service: a further load has nothing to close.
  auto again = std::make_shared<tIncomingMTF>(kBlankHandle, kSession, MakeDbKey(42, 0));
  again->LoadState(loaded->SaveState());
  EXPECT_EQ(again->FTarService, nullptr);
  EXPECT_EQ(again->FChargedSum, 30 * kPerSecond);
}

// A close the tariff subsystem refuses (the service was closed already, by another blank loaded
// from the same state) moved no money: the blank records none.
TEST_F(IncomingFlow, AClosingTheTariffSubsystemRefusesChargesNothing) {
  auto blank = OrderAfterATalk(30);
  ASSERT_NE(blank->FTarService, nullptr);
  host_.OnQuery(PT_QF_FINISH_SERVICE, [](fake::QueryBytes& q, uint8_t*) {
    q.SetI64(PT_Q_FINISH_SERVICE_COST, 999);
    q.Answer(1, 6);  // refused: closed already
    return true;
  });
  blank->CloseService(30, blank->GetAllServices(), false);
  EXPECT_EQ(blank->FTarService, nullptr);
  EXPECT_EQ(blank->FChargedSum, 0);
}

// The host cannot answer the close (its database is out of reach): the archive is refused and the
// order keeps its service, so that archiving it again charges the talk, once.
TEST_F(IncomingFlow, AnArchiveWhoseCloseIsNotAnsweredIsRefusedAndCanBeAskedAgain) {
  auto blank = OrderAfterATalk(30);
  ASSERT_NE(blank->FTarService, nullptr);
  host_.OnQuery(PT_QF_FINISH_SERVICE, [](fake::QueryBytes&, uint8_t*) { return false; });
  EXPECT_FALSE(blank->Archivate(0));
  EXPECT_NE(blank->FStatus, 5);
  ASSERT_NE(blank->FTarService, nullptr) << "the service is kept";
  EXPECT_EQ(blank->FChargedSum, 0);
  EXPECT_TRUE(host_.With(PT_REQ_BLANK_ARCHIVATE).empty());
  host_.Answer(PT_QF_FINISH_SERVICE, [](fake::QueryBytes& q) {
    q.SetI64(PT_Q_FINISH_SERVICE_COST, q.I32(PT_Q_FINISH_SERVICE_DURATION) * kPerSecond);
  });
  ASSERT_TRUE(blank->Archivate(0));
  EXPECT_EQ(blank->FStatus, 5);
  EXPECT_EQ(blank->FChargedSum, 30 * kPerSecond);
  EXPECT_EQ(blank->FFinalSum, 30 * kPerSecond);
  EXPECT_EQ(host_.Sent(PT_QF_FINISH_SERVICE).size(), 2u);
  EXPECT_EQ(host_.Sent(PT_QF_OPEN_SERVICE).size(), 1u);
}

// Notes and services are sets, whichever way they come in.
TEST_F(IncomingFlow, NotesAndServicesKeepEachCodeOnce) {
  auto blank = NewOrder();
  blank->SetServices(W("УВЕД,увед,ВЫЗОВ,УВЕД"));
  EXPECT_EQ(blank->FServices, W("УВЕД,ВЫЗОВ"));
  blank->SetServNotes("N1, N2");
  EXPECT_EQ(blank->FServNotes, "N1, N2") << "a list without repeats is kept as written";
  auto loaded = std::make_shared<tIncomingMTF>(kBlankHandle, kSession, MakeDbKey(42, 0));
  loaded->LoadState("1=5\r\n4=0\r\n15=N1,n1\r\n16=S1,S1,S2\r\n");
  EXPECT_EQ(loaded->FServNotes, "N1");
  EXPECT_EQ(loaded->FServices, "S1,S2");
  EXPECT_EQ(loaded->GetAllServices(), "N1,S1,S2");
}

// While the order is being charged for archiving, the host answers the tariff service's start
// by annulling the order first, which closes that very service there and then. The start and
// the archiving go on with the service kept alive, and the service is finished once.
TEST_F(IncomingFlow, AServiceClosedFromInsideItsOwnStartOutlivesIt) {
  auto blank = OrderWithPartyA();
  ASSERT_TRUE(blank->Execute());
  ASSERT_TRUE(blank->CanConnectCall(CallB()));
  ASSERT_NE(blank->FTarService, nullptr);
  blank->FServices = "3";  // a service ordered since: the charge starts the tariff service
  blank->FServNotes = "1";
  talkCost_ = 0;  // nothing to pay yet, so the order may be annulled
  bool archiving = false;
  bool asked = false;
  bool annulled = false;
  host_.Answer(PT_QF_START_SERVICE, [&](fake::QueryBytes& q) {
    if (archiving && !asked) {
      asked = true;
      annulled = blank->Annulate(0);
    }
    q.SetI32(PT_Q_START_SERVICE_PERMITTED, permitted_);
  });
  archiving = true;
  blank->Archivate(0);
  archiving = false;
  EXPECT_TRUE(annulled);
  EXPECT_EQ(blank->FTarService, nullptr);
  EXPECT_EQ(host_.Sent(PT_QF_FINISH_SERVICE).size(), 1u);
}

// The host makes the copy with message 2 from inside the duplicate request.
class DuplicateFlow : public IncomingFlow {
 protected:
  void SetUp() override {
    IncomingFlow::SetUp();
    host_.On(PT_REQ_BLANK_DUPLICATE, [this](uint32_t, uint8_t* r) -> int32_t {
      auto copy = CreateBlank(host_.registry, 200, kSession, 43, 0, nullptr, 0);
      if (copy == nullptr) return 0;
      StoreU32(r + 9, host_.registry.BlankKey(copy.get()));
      return 1;
    });
  }
  int Balance() {
    return static_cast<int>(host_.With(PT_REQ_SESSION_LOCK).size()) -
           static_cast<int>(host_.With(PT_REQ_SESSION_UNLOCK).size());
  }
  std::vector<std::string> questions_;
  ScopedMessageDialogAnswerer answerer_{[this](const MessageDialogRequest& q) {
    questions_.emplace_back(q.text);
    return answer_;
  }};
  int32_t answer_ = kMrYes;
};

TEST_F(DuplicateFlow, KindZeroWithoutMoneyAsksNothing) {
  auto blank = OrderWithPartyA();
  BlankRef copy = blank->Duplicate(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(blank->FStatus, -1) << "this order stays open";
  EXPECT_EQ(Balance(), 0) << "every lock is given back";
  EXPECT_EQ(host_.With(PT_REQ_SESSION_ATTACH_CALL).size(), 1u) << "party A goes to the copy";
}

TEST_F(DuplicateFlow, KindsOneAndTwoCloseThisOrder) {
  for (auto [kind, status] : {std::pair{1, 5}, std::pair{2, 6}}) {
    auto blank = OrderWithPartyA();
    blank->FServNotes = "N1";
    talkCost_ = 0;
    BlankRef copy = blank->Duplicate(kind);
    ASSERT_NE(copy, nullptr) << kind;
    EXPECT_EQ(blank->FStatus, status) << kind;
    EXPECT_EQ(Balance(), 0) << kind;
  }
}

TEST_F(DuplicateFlow, MoneyTakenAsksFirst) {
  auto blank = OrderWithPartyA();
  blank->FChargedSum = 5000;
  blank->FTalkDuration = 30;
  answer_ = kMrNo;
  EXPECT_EQ(blank->Duplicate(1), nullptr);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0],
            W("После дублирования текущий\r\n бланк будет архивирован! \r\n        Продолжить?"));
  EXPECT_TRUE(host_.With(PT_REQ_BLANK_DUPLICATE).empty());
  EXPECT_EQ(Balance(), 0) << "declining gives the session lock back";

  answer_ = kMrYes;
  BlankRef copy = blank->Duplicate(1);
  ASSERT_NE(copy, nullptr);
  auto* incoming = dynamic_cast<tIncomingMTF*>(copy.get());
  ASSERT_NE(incoming, nullptr);
  EXPECT_EQ(incoming->FChargedSum, 0);
  EXPECT_EQ(incoming->FTalkDuration, 0);
  EXPECT_EQ(blank->FStatus, 5);
}

TEST_F(DuplicateFlow, NoCopyFromTheHost) {
  host_.On(PT_REQ_BLANK_DUPLICATE, [](uint32_t, uint8_t*) { return 0; });
  auto blank = OrderWithPartyA();
  EXPECT_EQ(blank->Duplicate(0), nullptr);
  EXPECT_EQ(blank->FLastError, W("Не удается создать дубль бланка!"));
  EXPECT_EQ(Balance(), 0);
}

}  // namespace
}  // namespace pt
