// The scenario's clock: it starts where the scenario says and moves only with talks and waits,
// and the module, the history, the saved state and the printout all see it.
#include "scenario/sim_clock.h"
#include "scenario_fixture.h"
#include "support/date_format.h"

namespace pt::host {
namespace {

using ScenarioClock = ScenarioTest;

// The times follow from the steps: start 10:00:00, a 90-second wait puts the talk at 10:01:30, the
// talk ends at 10:04:30 and another 60 seconds put the archiving at 10:05:30. The talk step asks
// for 300 seconds, but the order is for 180 ("zakdur"), and the expected length and end time are
// those of 180.
TEST_F(ScenarioClock, ThreeMinuteTalkStartsAndEndsThreeMinutesApart) {
  const auto scenario = nlohmann::json::parse(R"({"start": "15.12.2026 10:00:00", "steps": [
    {"do": "session", "operator": 17},
    {"do": "create", "order": "o"},
    {"do": "fill", "order": "o", "code": "495", "oper": "12", "norder": "345",
     "surname": "ИВАНОВ ИВАН", "zakdur": "180"},
    {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2},
    {"do": "attach", "order": "o", "call": "A"},
    {"do": "wait", "seconds": 90},
    {"do": "connect", "order": "o", "channel": 7},
    {"do": "talk", "order": "o", "seconds": 300},
    {"do": "end", "order": "o"},
    {"do": "wait", "seconds": 60},
    {"do": "archive", "order": "o", "expect": true},
    {"do": "expect", "order": "o", "state": {"2": "20261215100000", "20": "20261215100130",
                                             "21": "20261215100430", "22": "180"}},
    {"do": "print", "order": "o"}
  ]})");
  const RunSummary summary = runner_->Run(scenario, "clock");
  // A broken run did not get through its steps, so the row below would mean nothing and the test
  // stops. Failed checks only count wrong results, and the test goes on.
  ASSERT_FALSE(summary.broken) << summary.error << narration_.str();
  EXPECT_EQ(summary.failedChecks, 0) << summary.error << narration_.str();
  const OrderRow row = Row("o");
  EXPECT_EQ(FormatDateTime("DD.MM.YYYY HH:NN:SS", row.orderTime), "15.12.2026 10:00:00");
  const std::string& printed = row.printed;
  // The printout shows some times to the minute and the history lines to the second, so 10:01:30
  // appears as 10:01 in the talk line.
  const std::string expected[] = {
      "Заказ № " + std::to_string(row.orderNumber),
      "от 15.12.2026 10:00",
      "Разговор    3:00с. 15.12.2026 10:01",
      "закрыт 15.12.2026 10:05",
      "10:00:00 Создан оператором 17",
      "10:01:30 Присоединен вызов [Канал=7",
      "10:05:30 Архивирован",
  };
  for (const std::string& text : expected)
    EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
  // After the run the process's clock is the real one again.
  EXPECT_FALSE(SimulatedClock::Active());
}

// The three starts fail in different ways: a day that February lacks, another order of the date's
// parts, and an hour past 23. Run reports them through the summary with one message.
TEST_F(ScenarioClock, StartMustBeADateTime) {
  for (const char* start : {"31.02.2026 10:00:00", "2026-12-15 10:00", "15.12.2026 25:00"}) {
    const auto scenario = nlohmann::json::parse(std::string(R"({"start": ")") + start +
                                                R"(", "steps": [{"do": "wait", "seconds": 1}]})");
    const RunSummary summary = runner_->Run(scenario, "clock");
    EXPECT_TRUE(summary.broken) << start;
    EXPECT_EQ(summary.error, "clock: \"start\" must be a date-time \"DD.MM.YYYY HH:NN:SS\"");
  }
}

// Seconds may be left out and then count as zero, so 10:03 lies 180 seconds after 10:00:00. Text
// after the time is refused, and so is 29 February 2027, which is not a leap year.
TEST(SimulatedClockParse, LocalDateTimes) {
  const auto a = SimulatedClock::ParseLocal("15.12.2026 10:00:00");
  const auto b = SimulatedClock::ParseLocal("15.12.2026 10:03");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*b - *a, 180);
  EXPECT_FALSE(SimulatedClock::ParseLocal("15.12.2026 10:00:00x"));
  EXPECT_FALSE(SimulatedClock::ParseLocal("29.02.2027 10:00"));
}

}  // namespace
}  // namespace pt::host
