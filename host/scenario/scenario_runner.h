// Runs scenarios: orders worked through the module step by step, given as data (JSON). Each step
// is one thing the operator or the exchange does (open a session, create or fill an order,
// attach a call, connect and dial, talk, end, archive, save, print, free) or a check of what the
// module and the database now hold. Errors name the scenario and the step; nothing throws out.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/workstation.h"
#include "scenario/sim_clock.h"

namespace pt::host {

struct StepOutcome {
  bool ok = true;            // false: the step could not be carried out or a check failed
  bool checkFailed = false;  // a check failed; the run goes on
  std::string message;       // why, in UTF-8
};

struct RunSummary {
  int steps = 0;
  int failedChecks = 0;
  bool broken = false;           // a step could not be carried out: the run stopped there
  std::string error;             // the first failure, naming the scenario and the step
  bool databaseDamaged = false;  // the run stopped on the database, not on the scenario
  // What the scenario did not expect: refusals of the module or the exchange, messages shown to
  // the operator, charges an account could not pay. Each names the step.
  std::vector<std::string> problems;
  // What the run did: orders created, archived, annulled, postponed; refusals (expected or not);
  // the money taken from each account (its name, UTF-8) by the orders of the run.
  int created = 0, archived = 0, annulled = 0, postponed = 0, refused = 0;
  std::vector<std::pair<std::string, int64_t>> charged;
};

class ScenarioRunner {
 public:
  // `out` receives the narration when `narrate` is set, and the progress of long runs.
  ScenarioRunner(Workstation& ws, std::ostream& out, bool narrate);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // Runs a whole scenario ({"name": ..., "start": ..., "steps": [...]}), checked whole first;
  // `source` names it in errors. The scenario's clock runs while it runs (scenario_steps.h).
  RunSummary Run(const nlohmann::json& scenario, const std::string& source);
  // Reads and runs a scenario file.
  RunSummary RunFile(const std::string& path);
  // Reads and checks a scenario file without running it; answers the error naming the file (and
  // the step and field), empty when it may run.
  static std::string LoadFile(const std::string& path, nlohmann::json& scenario);
  // Asks a run under way to stop after the current tick (from a signal handler).
  static void RequestStop();
  // One step; errors are reported in the outcome.
  StepOutcome RunStep(const nlohmann::json& step);

  // The host handle of an order or call named in the scenario (0 when unknown).
  uint32_t OrderNamed(const std::string& name) const;
  uint32_t CallNamed(const std::string& name) const;
  // The module's last Boolean answer at +9 of a command record (archive, annul, postpone...).
  std::optional<bool> lastAnswer;

 private:
  StepOutcome Session(const nlohmann::json& s);
  StepOutcome Create(const nlohmann::json& s);
  StepOutcome Fill(const nlohmann::json& s);
  StepOutcome Show(const nlohmann::json& s);
  StepOutcome AddCall(const nlohmann::json& s);
  StepOutcome Attach(const nlohmann::json& s, bool attach);
  StepOutcome SetCallState(const nlohmann::json& s);
  StepOutcome Connect(const nlohmann::json& s);
  StepOutcome Talk(const nlohmann::json& s);
  StepOutcome End(const nlohmann::json& s);
  StepOutcome Command(const nlohmann::json& s, int32_t check, int32_t command, const char* what);
  StepOutcome Save(const nlohmann::json& s);
  StepOutcome Print(const nlohmann::json& s);
  StepOutcome Free(const nlohmann::json& s);
  StepOutcome Load(const nlohmann::json& s);
  StepOutcome SendMessage(const nlohmann::json& s);
  StepOutcome Expect(const nlohmann::json& s);
  StepOutcome Repeat(const nlohmann::json& s);
  StepOutcome Summary(const nlohmann::json& s);
  StepOutcome Wait(const nlohmann::json& s);

  // A refusal of the module or the exchange: expected when the step says "expect": "refused"
  // (or false), a problem of the run otherwise. Messages shown meanwhile are its reasons.
  StepOutcome Refusal(const nlohmann::json& s, const std::string& what, size_t messagesBefore);
  // The exchange releases party B of an order that could not talk.
  void Problem(const std::string& what);
  void Advance(int64_t seconds);
  std::string Where() const;

  uint32_t NeedOrder(const nlohmann::json& s);
  uint32_t NeedCall(const nlohmann::json& s, const char* key);
  // Narrates one message and the requests it caused; answers whether the module did it.
  SendResult Report(const std::string& what, SendResult r);
  void ReportRequests();
  // The order's state text: the module's saved state, else the base keys from the database.
  std::string CurrentState(uint32_t order);
  int32_t GetIntField(uint32_t order, int32_t type, bool* ok);
  void Say(const std::string& line);

  Workstation& ws_;
  std::ostream& out_;
  bool narrate_;
  std::map<std::string, uint32_t> orders_, calls_, sessions_;
  std::map<uint32_t, std::string> entered_;  // the state text the operator entered last, by order
  std::string source_;
  int stepIndex_ = 0;
  std::vector<std::string> where_;      // the repeats under way: " round 3 step 2"
  std::vector<bool> expectedMessages_;  // by index of the workstation's operator messages
  RunSummary* summary_ = nullptr;
  std::optional<SimulatedClock> clock_;
};

}  // namespace pt::host
