// Runs scenarios: orders worked through the module step by step, given as data (JSON). Each step
// is one thing the operator or the exchange does (open a session, create or fill an order,
// attach a call, connect and dial, talk, end, archive, save, print, free) or a check of what the
// module and the database now hold. Errors name the scenario and the step; nothing throws out.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "workstation.h"

namespace pt::host {

struct StepOutcome {
  bool ok = true;            // false: the step could not be carried out or a check failed
  bool checkFailed = false;  // a check failed; the run goes on
  std::string message;       // why, in UTF-8
};

struct RunSummary {
  int steps = 0;
  int failedChecks = 0;
  bool broken = false;  // a step could not be carried out: the run stopped there
  std::string error;    // the first failure, naming the scenario and the step
};

class ScenarioRunner {
 public:
  // `out` receives the narration when `narrate` is set, and the progress of long runs.
  ScenarioRunner(Workstation& ws, std::ostream& out, bool narrate);

  // Runs a whole scenario ({"name": ..., "steps": [...]}); `source` names it in errors.
  RunSummary Run(const nlohmann::json& scenario, const std::string& source);
  // Reads and runs a scenario file.
  RunSummary RunFile(const std::string& path);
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
};

}  // namespace pt::host
