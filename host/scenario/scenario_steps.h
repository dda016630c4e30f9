// Every step a scenario may hold, with its fields: the one table the scenario check, `pt-host
// help` and `pt-host help STEP` read. A scenario is checked whole before anything runs: known
// steps and fields, values of the right kind and range, texts that Windows-1251 can hold, repeats
// nested and counted within sane limits.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt::host {

enum class FieldKind {
  kText,     // a text (a whole number is taken as its digits)
  kInt,      // a whole number within [min, max]
  kBool,     // true or false
  kName,     // a name given to an order, a call or a session in the scenario
  kExpect,   // true, false or "refused"
  kChoice,   // one of the texts listed in `choices`
  kMessage,  // a message code or its name (MSG_BLANK_SAVE)
  kSteps,    // an array of steps
  kKeys,     // an object of state keys to texts (null: the key is absent)
  kOffsets,  // an object of record offsets to values
  kDateTime  // "DD.MM.YYYY HH:NN:SS"
};

struct FieldInfo {
  const char* name;
  FieldKind kind;
  bool required;
  int64_t min, max;
  const char* choices;  // kChoice: the texts, separated by "|"
  const char* help;
};

struct StepInfo {
  const char* name;
  const char* help;
  std::vector<FieldInfo> fields;
};

inline constexpr int kMaxRepeatDepth = 8;
inline constexpr int64_t kMaxRounds = 1000000;        // rounds of one repeat
inline constexpr int64_t kMaxTotalRounds = 10000000;  // rounds of nested repeats multiplied
inline constexpr int64_t kMaxTalkSeconds = 86400;

const std::vector<StepInfo>& ScenarioSteps();
const StepInfo* FindStep(std::string_view name);

// Checks a whole scenario ({"name": ..., "start": ..., "steps": [...]}). Answers the first error,
// naming the step ("step 3 (\"talk\")", "step 4 (\"repeat\") step 2 (\"end\")") and the field;
// empty when the scenario may run.
std::string CheckScenario(const nlohmann::json& scenario);
// The same for one step; `depth` and `rounds` are those of the repeats around it.
std::string CheckStep(const nlohmann::json& step, int depth = 0, int64_t rounds = 1);

// What `pt-host help` prints about scenarios, and about one step.
std::string StepsOverview();
std::string StepHelp(const StepInfo& step);

}  // namespace pt::host
