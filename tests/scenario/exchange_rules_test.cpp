// The exchange's rules for an order's life, whatever sequence of commands the operator, a
// scenario or the module's form sends: an archived or annulled order is closed (not archived,
// annulled or postponed again), a postponed order stays postponed until it is taken again, the
// form letting an order go moves only an order in service, and the talk is paid once.
#include <algorithm>

#include "exchange/order_life.h"
#include "fixtures/history_lines.h"
#include "scenario_fixture.h"

namespace pt::host {
namespace {

TEST(OrderLife, EveryCommandFromEveryStatus) {
  struct Case {
    int32_t status;
    OrderCommand command;
    bool moves;
    Queue queue;
    int32_t next;
    bool refused;
  };
  using C = OrderCommand;
  const Case cases[] = {
      {kStatusNew, C::kTake, true, Queue::kOpen, kStatusInService, false},
      {kStatusNew, C::kArchive, true, Queue::kArchived, kStatusArchived, false},
      {kStatusNew, C::kAnnul, true, Queue::kAnnulled, kStatusAnnulled, false},
      {kStatusNew, C::kPostpone, true, Queue::kPostponed, kStatusPostponed, false},
      {kStatusNew, C::kBackToOpen, true, Queue::kOpen, kStatusInService, false},
      {kStatusInService, C::kArchive, true, Queue::kArchived, kStatusArchived, false},
      {kStatusInService, C::kBackToOpen, true, Queue::kOpen, kStatusInService, false},
      {kStatusPostponed, C::kTake, true, Queue::kOpen, kStatusInService, false},
      {kStatusPostponed, C::kBackToOpen, false, Queue::kOpen, 0, false},
      {kStatusPostponed, C::kArchive, true, Queue::kArchived, kStatusArchived, false},
      {kStatusArchived, C::kArchive, false, Queue::kOpen, 0, true},
      {kStatusArchived, C::kAnnul, false, Queue::kOpen, 0, true},
      {kStatusArchived, C::kPostpone, false, Queue::kOpen, 0, true},
      {kStatusArchived, C::kBackToOpen, false, Queue::kOpen, 0, false},
      {kStatusArchived, C::kTake, false, Queue::kOpen, 0, false},
      {kStatusAnnulled, C::kArchive, false, Queue::kOpen, 0, true},
      {kStatusAnnulled, C::kPostpone, false, Queue::kOpen, 0, true},
      {kStatusAnnulled, C::kBackToOpen, false, Queue::kOpen, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(OrderStatusName(c.status) + " / " + std::string(OrderCommandName(c.command)));
    const OrderMove m = NextOrderMove(c.status, c.command);
    EXPECT_EQ(m.moves, c.moves);
    EXPECT_EQ(!m.refusal.empty(), c.refused) << m.refusal;
    if (c.moves) {
      EXPECT_EQ(m.queue, c.queue);
      EXPECT_EQ(m.status, c.next);
    }
  }
  EXPECT_EQ(NextOrderMove(kStatusArchived, OrderCommand::kAnnul).refusal,
            "the order is archived: a closed order is not annulled");
  EXPECT_EQ(NextOrderMove(kStatusArchived, OrderCommand::kPostpone).refusal,
            "the order is archived: a closed order is not postponed");
  EXPECT_EQ(NextOrderMove(kStatusArchived, OrderCommand::kArchive).refusal,
            "the order is archived already: it is not archived again");
}

// What is done to the order after it was made: through the workstation's commands (the
// exchange's rule first), the form's own archive (what its menu and its End shortcut run once
// confirmed: the module archives and asks the exchange; the keys themselves are typed in the
// window tests), Esc (the form lets the order go and asks for the open queue), the operator taking
// the order from its queue again, a new call attached as party A (the waiting call, or the calling
// point called back), a 20-second talk, or the closed order looked at in the form (shown from its
// saved state, then saved as any order leaving the form).
enum class Act { kArchive, kAnnul, kPostpone, kFormArchive, kEsc, kTake, kCallA, kTalk, kView };

struct RulesCase {
  const char* name;
  bool talk;  // a 20-second talk before the acts
  std::vector<Act> acts;
  Queue queue;
  int32_t status;
  int charges;  // how many times the talk's minute is paid
};

class ExchangeRules : public ScenarioTest, public ::testing::WithParamInterface<RulesCase> {
 protected:
  void Do(Act act) {
    const uint32_t order = runner_->OrderNamed("o");
    switch (act) {
      case Act::kArchive:
        ws_->Command(order, OrderCommand::kArchive);
        break;
      case Act::kAnnul:
        ws_->Command(order, OrderCommand::kAnnul);
        break;
      case Act::kPostpone:
        ws_->Command(order, OrderCommand::kPostpone);
        break;
      case Act::kFormArchive: {
        RecordBuilder run(PT_SIZE_BLANK_VALUE);
        ws_->Send(order, PT_MSG_BLANK_ARCHIVATE, run);
        break;
      }
      case Act::kCallA:
        Run(R"([
          {"do": "call", "call": "A2", "party": "A", "ani": "4957654321", "channel": 8, "state": 2},
          {"do": "attach", "order": "o", "call": "A2"}
        ])");
        break;
      case Act::kTalk:
        Run(R"([
          {"do": "connect", "order": "o", "channel": 7},
          {"do": "talk", "order": "o", "seconds": 20},
          {"do": "end", "order": "o"}
        ])");
        break;
      case Act::kView: {
        const std::string before = Row("o").state;
        const std::string state = Utf8ToCp1251(before);
        RecordBuilder view(PT_SIZE_VIEW_BLANK_DATA + state.size());
        view.I32(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, static_cast<int32_t>(state.size()));
        view.I32(PT_M_VIEW_BLANK_DATA_DATA_OFFSET, PT_SIZE_VIEW_BLANK_DATA);
        view.Bytes(PT_SIZE_VIEW_BLANK_DATA, state.data(), state.size());
        ASSERT_EQ(ws_->Host().Send(0, PT_MSG_VIEW_BLANK_DATA, view), 1);
        ws_->Host().Send(0, PT_MSG_HIDE_FORM, nullptr);
        // The order's blank, loaded again as a take loads it, is saved: the closed order keeps
        // the state it was closed with.
        SendResult taken;
        ASSERT_NE(ws_->TakeOrder(Row("o").id, ws_->CurrentSession(), &taken), 0u);
        ws_->StoreOrder(order);
        EXPECT_EQ(Row("o").state, before) << "a closed order looked at is not written";
        break;
      }
      case Act::kEsc:
        ws_->StoreOrder(order);
        ws_->Answer(PT_REQ_SESSION_TO_OPEN_QUEUE, ws_->CurrentSession(), nullptr);
        break;
      case Act::kTake: {
        SendResult taken;
        ASSERT_NE(ws_->TakeOrder(Row("o").id, ws_->CurrentSession(), &taken), 0u);
        ASSERT_EQ(runner_->OrderNamed("o"), order);
        break;
      }
    }
    ws_->StoreOrder(order);
    ws_->TakeEvents();
  }
};

TEST_P(ExchangeRules, QueueStatusAndMoney) {
  const RulesCase& c = GetParam();
  std::vector<std::string> heard;
  ws_->onOrderMoved = [&](uint32_t, const std::string& line, bool) { heard.push_back(line); };
  const int64_t before = Balance(kMoscow);
  std::string steps = OrderFromMoscow("\"zakdur\": \"180\"");
  if (c.talk) {
    steps = Then(steps, R"([
      {"do": "connect", "order": "o", "channel": 7},
      {"do": "talk", "order": "o", "seconds": 20},
      {"do": "end", "order": "o"}
    ])");
  }
  Run(steps);
  for (Act act : c.acts) Do(act);
  const OrderRow row = Row("o");
  EXPECT_EQ(QueueName(row.queue), QueueName(c.queue));
  EXPECT_EQ(OrderStatusName(row.status), OrderStatusName(c.status));
  EXPECT_EQ(before - Balance(kMoscow), c.charges * PerMinute(kMoscow, kIvanovPhone));
  if (c.charges > 0) {
    const NameValueList state(Utf8ToCp1251(row.state));
    EXPECT_EQ(state.Value("25"), StateMoney(PerMinute(kMoscow, kIvanovPhone)));
  }
  // However often the order was closed or looked at, its history says so once, and whoever
  // keeps the views heard of the move.
  EXPECT_LE(HistoryLines(row.state, "Архивирован"), 1u) << row.state;
  EXPECT_LE(HistoryLines(row.state, "Аннулирован"), 1u) << row.state;
  if (c.queue != Queue::kOpen) {
    const std::string moved = " is " + OrderStatusName(c.status);
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const std::string& l) {
      return l.find(moved) != std::string::npos;
    })) << moved;
  }
}

using A = Act;
INSTANTIATE_TEST_SUITE_P(
    Sequences, ExchangeRules,
    ::testing::Values(
        RulesCase{"ArchiveOnce", true, {A::kArchive}, Queue::kArchived, kStatusArchived, 1},
        RulesCase{
            "ArchiveTwice", true, {A::kArchive, A::kArchive}, Queue::kArchived, kStatusArchived, 1},
        RulesCase{"ArchiveEscArchive",
                  true,
                  {A::kArchive, A::kEsc, A::kArchive},
                  Queue::kArchived,
                  kStatusArchived,
                  1},
        RulesCase{"ArchiveEscTakeConfirmedEnd",
                  true,
                  {A::kArchive, A::kEsc, A::kTake, A::kFormArchive},
                  Queue::kArchived,
                  kStatusArchived,
                  1},
        RulesCase{"ConfirmedEndTwice",
                  true,
                  {A::kFormArchive, A::kFormArchive},
                  Queue::kArchived,
                  kStatusArchived,
                  1},
        RulesCase{"AnnulAfterArchive",
                  true,
                  {A::kArchive, A::kAnnul},
                  Queue::kArchived,
                  kStatusArchived,
                  1},
        RulesCase{"PostponeAfterArchive",
                  true,
                  {A::kArchive, A::kPostpone},
                  Queue::kArchived,
                  kStatusArchived,
                  1},
        RulesCase{"EscOfAnOrderInService", false, {A::kEsc}, Queue::kOpen, kStatusInService, 0},
        RulesCase{"EscAfterPostpone",
                  false,
                  {A::kPostpone, A::kEsc},
                  Queue::kPostponed,
                  kStatusPostponed,
                  0},
        RulesCase{"PostponedTakenAgain",
                  false,
                  {A::kPostpone, A::kEsc, A::kTake},
                  Queue::kOpen,
                  kStatusInService,
                  0},
        RulesCase{"PostponedTakenAgainAndArchived",
                  false,
                  {A::kPostpone, A::kTake, A::kArchive, A::kEsc},
                  Queue::kArchived,
                  kStatusArchived,
                  0},
        RulesCase{"PostponedTakenBackWithANewCallTalksAndIsArchived",
                  false,
                  {A::kPostpone, A::kEsc, A::kTake, A::kCallA, A::kTalk, A::kArchive},
                  Queue::kArchived,
                  kStatusArchived,
                  1},
        RulesCase{"ArchivedOrderViewedWritesNothing",
                  true,
                  {A::kArchive, A::kEsc, A::kView, A::kFormArchive},
                  Queue::kArchived,
                  kStatusArchived,
                  1}),
    [](const ::testing::TestParamInfo<RulesCase>& info) { return std::string(info.param.name); });

// The exchange takes no channel for an order without a number to dial: the connect is refused
// with that reason, and no call of party B is made.
class ConnectRules : public ScenarioTest {};

TEST_F(ConnectRules, NoChannelIsTakenWithoutANumberToDial) {
  Run(R"([
    {"do": "session", "operator": 17},
    {"do": "create", "order": "o"},
    {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2},
    {"do": "attach", "order": "o", "call": "A"},
    {"do": "connect", "order": "o", "channel": 7, "expect": "refused"}
  ])");
  EXPECT_EQ(runner_->CallNamed("B"), 0u);
  EXPECT_EQ(ws_->Order(runner_->OrderNamed("o"))->callB, 0u);
  EXPECT_NE(narration_.str().find("the order has no number to dial: no channel is taken"),
            std::string::npos)
      << narration_.str();
}

}  // namespace
}  // namespace pt::host
