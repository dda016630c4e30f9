// Archiving an incoming order after its talk: the host's archive queue, the module's final sum
// and the money taken from the calling point's account.
#include "scenario_fixture.h"

namespace pt::host {
namespace {

using ArchiveScenario = ScenarioTest;

// The expected sum is worked out here from the talk length, the tariff and the service price, then
// compared with the module's state and with the balance taken.
TEST_F(ArchiveScenario, TalkedOrderIsArchivedWithItsFinalSum) {
  struct Case {
    int talk;
    std::string services;
  };
  // 130 seconds runs past two full minutes and 59 stays under one, so both round up; the second
  // case also adds the price of a service.
  const Case cases[] = {{130, ""}, {59, "УВЕД"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.talk);
    // The pair gives each case a fresh fixture, so order "o" can be made again. It stays balanced
    // with the SetUp before the test and the TearDown after it.
    TearDown();
    SetUp();
    // Read after SetUp, since the case's own database holds the balance to compare with.
    const int64_t before = Balance(kMoscow);
    Run(Then(OrderFromMoscow(c.services.empty() ? "" : "\"services\": \"" + c.services + "\""),
             R"([
      {"do": "connect", "order": "o", "channel": 7},
      {"do": "talk", "order": "o", "seconds": )" +
                 std::to_string(c.talk) + R"(},
      {"do": "end", "order": "o"},
      {"do": "archive", "order": "o", "expect": true},
      {"do": "save", "order": "o"}
    ])"));
    int64_t services = 0;
    if (!c.services.empty()) services = db_->TariffItemByCode(c.services)->price;
    // Started minutes are paid in full. The integer division comes before the multiplication: (130
    // + 59) / 60 = 3 minutes, (59 + 59) / 60 = 1.
    const int64_t cost = (c.talk + 59) / 60 * PerMinute(kMoscow, kIvanovPhone) + services;
    const OrderRow row = Row("o");
    EXPECT_EQ(row.queue, Queue::kArchived);
    EXPECT_EQ(row.status, 5);
    NameValueList state(row.state);
    EXPECT_EQ(state.Value("99.-1"), "5");
    EXPECT_EQ(state.Value("22"), std::to_string(c.talk));
    EXPECT_EQ(state.Value("23"), StateMoney(cost));
    EXPECT_EQ(state.Value("25"), StateMoney(cost));
    EXPECT_EQ(Balance(kMoscow), before - cost);
  }
}

TEST_F(ArchiveScenario, SavedStateLoadsBackIntoAnEqualBlank) {
  Run(Then(OrderFromMoscow("\"zakdur\": \"300\", \"notes\": \"НО\""), R"([
    {"do": "connect", "order": "o", "channel": 7},
    {"do": "talk", "order": "o", "seconds": 75},
    {"do": "end", "order": "o"},
    {"do": "archive", "order": "o", "expect": true},
    {"do": "save", "order": "o"},
    {"do": "load", "order": "copy", "from": "o"}
  ])"));
  SendResult saved;
  const auto again = ws_->SavedState(runner_->OrderNamed("copy"), &saved);
  ASSERT_TRUE(again.has_value()) << ResultCodeName(saved.rc);
  // The row keeps its state in UTF-8 while the module gives Windows-1251, so the row is converted
  // before values are compared.
  NameValueList first(Utf8ToCp1251(Row("o").state));
  NameValueList second(*again);
  // An empty state would let the loop below pass without comparing anything.
  ASSERT_GT(first.Count(), 0u);
  // Every key but the history (loading adds its own line) comes back with its value.
  for (size_t i = 0; i < first.Count(); ++i) {
    const std::string line = first.Line(i);
    const std::string name = line.substr(0, line.find('='));
    if (name.rfind("H.", 0) == 0) continue;
    EXPECT_EQ(second.Value(name), first.Value(name)) << name;
  }
}

}  // namespace
}  // namespace pt::host
