// Annulling an incoming order: refused with a talk, with a sum, or without service notes while
// the tariff subsystem offers some; allowed with a note and no money taken.
#include "scenario_fixture.h"

namespace pt::host {
namespace {

using AnnulScenario = ScenarioTest;

TEST_F(AnnulScenario, RefusalsNameTheirReasonAndLeaveTheOrderOpen) {
  struct Case {
    const char* what;
    std::string fields;
    int talk;  // seconds of talk before the annulment, 0 for none
    std::string reason;
  };
  const Case cases[] = {
      {"with talk", "\"notes\": \"НО\"", 30, "Нельзя аннулировать бланки с разговором!"},
      {"with sum", "\"services\": \"УВЕД\", \"notes\": \"НО\"", 0,
       "Нельзя аннулировать бланки с суммой!"},
      {"without notes", "", 0, "Нельзя аннулировать бланки без отметок!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::string steps = OrderFromMoscow(c.fields);
    if (c.talk > 0) {
      steps = Then(steps, R"([
        {"do": "connect", "order": "o", "channel": 7},
        {"do": "talk", "order": "o", "seconds": )" +
                              std::to_string(c.talk) + R"(},
        {"do": "end", "order": "o"}
      ])");
    }
    Run(Then(steps, R"([
      {"do": "annul", "order": "o", "expect": false},
      {"do": "expect", "order": "o", "queue": "open", "shown": ")" +
                        c.reason + R"("}
    ])"));
    EXPECT_NE(Row("o").status, 6);
  }
}

TEST_F(AnnulScenario, OrderWithANoteAndNoMoneyIsAnnulled) {
  const int64_t before = Balance(kMoscow);
  Run(Then(OrderFromMoscow("\"notes\": \"НО\""), R"([
    {"do": "annul", "order": "o", "expect": true},
    {"do": "expect", "order": "o", "queue": "annulled", "status": 6,
     "state": {"99.-1": "6", "15": "НО", "23": null}}
  ])"));
  EXPECT_EQ(Balance(kMoscow), before);
}

}  // namespace
}  // namespace pt::host
