// The scenario runner's errors: the scenario and the step are named, and nothing throws out.
#include <fstream>

#include "scenario_fixture.h"

namespace pt::host {
namespace {

using ScenarioRunnerErrors = ScenarioTest;

// One runner takes the cases in turn, so a broken scenario must leave it able to run the next.
TEST_F(ScenarioRunnerErrors, BrokenScenariosNameTheFileAndTheStep) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string file = (dir_ / "s.json").string();
  // Steps count from 1: in the third case "session" passes as step 1 and the error names step 2. A
  // step without "do" has no name to quote, only its number.
  const Case cases[] = {
      {"{\"steps\": [", file + ": not valid JSON"},
      {"[1, 2]", file + ": a scenario is an object with a \"steps\" array"},
      {R"({"steps": [{"do": "session"}, {"do": "fly"}]})",
       file + ": step 2 (\"fly\"): unknown step \"fly\""},
      {R"({"steps": [{"do": "attach", "order": "x", "call": "y"}]})",
       file + ": step 1 (\"attach\"): no order named \"x\""},
      {R"({"steps": [{"do": "session", "operator": "seventeen"}]})",
       file + ": step 1 (\"session\"): \"operator\" must be a whole number"},
      {R"({"steps": [{"nothing": 1}]})", file + ": step 1: a step is an object with a \"do\" text"},
  };
  for (const Case& c : cases) {
    // The temporary stream truncates the file and closes at the end of the statement, so RunFile
    // reads exactly this case.
    std::ofstream(file) << c.text;
    const RunSummary summary = runner_->RunFile(file);
    EXPECT_TRUE(summary.broken) << c.text;
    // Only the beginning is compared, so a message may add details after it.
    EXPECT_EQ(summary.error.substr(0, c.error.size()), c.error) << summary.error;
  }
  const RunSummary missing = runner_->RunFile((dir_ / "none.json").string());
  EXPECT_EQ(missing.error, (dir_ / "none.json").string() + ": cannot read the scenario file");
}

TEST_F(ScenarioRunnerErrors, FailedChecksAreCountedAndTheRunGoesOn) {
  const auto scenario = nlohmann::json::parse(R"({"steps": [
    {"do": "session", "operator": 3},
    {"do": "create", "order": "o"},
    {"do": "expect", "order": "o", "queue": "archived"},
    {"do": "expect", "order": "o", "queue": "open"},
    {"do": "expect", "order": "o", "queue": "annulled"}
  ]})");
  const RunSummary summary = runner_->Run(scenario, "inline");
  EXPECT_FALSE(summary.broken);
  // The order is open after "create", so steps 3 and 5 fail and step 4 passes. The error keeps the
  // first failure, not the last.
  EXPECT_EQ(summary.steps, 5);
  EXPECT_EQ(summary.failedChecks, 2);
  EXPECT_EQ(summary.error,
            "inline: step 3 (\"expect\"): queue archived expected, the order is in open");
}

}  // namespace
}  // namespace pt::host
