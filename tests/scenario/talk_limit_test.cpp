// A talk held to the ordered duration: the exchange cuts it when the limit is reached, and a talk
// reported longer than ordered is counted and charged as the ordered duration.
#include "scenario_fixture.h"

namespace pt::host {
namespace {

using TalkLimitScenario = ScenarioTest;

TEST_F(TalkLimitScenario, TalkIsCutAtTheOrderedDuration) {
  struct Case {
    const char* what;
    int ordered, offered;
    bool cutByExchange;
  };
  const Case cases[] = {
      {"the exchange cuts at the limit", 120, 150, true},
      {"the talk ends late and is counted to the limit", 120, 125, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const int64_t before = Balance(kMoscow);
    Run(Then(OrderFromMoscow("\"zakdur\": \"" + std::to_string(c.ordered) + "\""),
             R"([
      {"do": "connect", "order": "o", "channel": 7},
      {"do": "talk", "order": "o", "seconds": )" +
                 std::to_string(c.offered) + R"(, "cut": )" + (c.cutByExchange ? "true" : "false") +
                 R"(},
      {"do": "end", "order": "o"},
      {"do": "expect", "order": "o", "state": {"22": ")" +
                 std::to_string(c.ordered) + R"("}},
      {"do": "archive", "order": "o", "expect": true}
    ])"));
    const int64_t cost = (c.ordered + 59) / 60 * PerMinute(kMoscow, kIvanovPhone);
    EXPECT_EQ(Balance(kMoscow), before - cost);
  }
}

TEST_F(TalkLimitScenario, CallingPointWithoutMoneyCannotConnectTheCalledParty) {
  // Tver's account holds less than a minute of talk to the city.
  Run(R"([
    {"do": "session", "operator": 17},
    {"do": "create", "order": "o"},
    {"do": "show", "order": "o"},
    {"do": "fill", "order": "o", "code": "4822", "surname": "ПЕТРОВ"},
    {"do": "show", "order": "o"},
    {"do": "call", "call": "A", "party": "A", "ani": "4822123456", "channel": 5, "state": 2},
    {"do": "attach", "order": "o", "call": "A"},
    {"do": "connect", "order": "o", "channel": 7, "expect": "refused"},
    {"do": "expect", "answer": false, "shown": "Недостаточно денег для разговора!"}
  ])");
}

}  // namespace
}  // namespace pt::host
