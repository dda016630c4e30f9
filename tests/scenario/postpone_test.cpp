// Postponing an incoming order: back into the host's queue when nothing was talked or taken.
#include "scenario_fixture.h"

namespace pt::host {
namespace {

using PostponeScenario = ScenarioTest;

TEST_F(PostponeScenario, OrderWithoutTalkGoesToThePostponedQueue) {
  Run(Then(OrderFromMoscow("\"zakdur\": \"180\""), R"([
    {"do": "postpone", "order": "o", "expect": true},
    {"do": "expect", "order": "o", "queue": "postponed", "status": 1,
     "state": {"99.-1": "1", "99.0": "1"}}
  ])"));
}

TEST_F(PostponeScenario, OrderWithTalkStaysWhereItIs) {
  Run(Then(OrderFromMoscow(""), R"([
    {"do": "connect", "order": "o", "channel": 7},
    {"do": "talk", "order": "o", "seconds": 20},
    {"do": "end", "order": "o"},
    {"do": "postpone", "order": "o", "expect": false},
    {"do": "expect", "order": "o", "queue": "open", "state": {"22": "20"}}
  ])"));
  EXPECT_NE(Row("o").status, 1);
}

}  // namespace
}  // namespace pt::host
