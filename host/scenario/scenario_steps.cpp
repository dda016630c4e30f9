/*
 * Holds the table of scenario steps and their fields, checks a JSON scenario against it and prints
 * the help from it. CheckScenario hands the steps to CheckSteps, which calls CheckStep for each
 * one; CheckStep finds the step in the table and passes its values to CheckValue, which returns to
 * CheckSteps for the body of a repeat. Nesting depth and multiplied rounds travel down this
 * recursion. The first error travels back up as a text, an empty text meaning none, and callers
 * look at its first word to decide how to join their own part.
 */
#include "scenario/scenario_steps.h"

#include <climits>

#include "link/code_names.h"
#include "link/code_page.h"
#include "scenario/sim_clock.h"

namespace pt::host {
namespace {

using nlohmann::json;
using K = FieldKind;

// Kept as int64_t so that a JSON number is compared with the limits at full width before anything
// narrows it to 32 bits.
constexpr int64_t kI32Min = INT32_MIN, kI32Max = INT32_MAX;

// These helpers fill FieldInfo by position, so a change in the order of its members must be
// repeated in each of them and in the entries spelled out in BuildSteps. Kinds without a range
// leave min and max at 0, which CheckValue does not read for them.
FieldInfo Text(const char* name, const char* help, bool required = false) {
  return {name, K::kText, required, 0, 0, nullptr, help};
}
// Fields made here are optional. A required number is written out in the table instead, as `wait`
// does for its seconds.
FieldInfo Int(const char* name, int64_t min, int64_t max, const char* help) {
  return {name, K::kInt, false, min, max, nullptr, help};
}
FieldInfo Bool(const char* name, const char* help) {
  return {name, K::kBool, false, 0, 0, nullptr, help};
}
// Required unless told otherwise, the reverse of Text, because most steps cannot work without the
// name of their order or call.
FieldInfo Name(const char* name, const char* help, bool required = true) {
  return {name, K::kName, required, 0, 0, nullptr, help};
}
FieldInfo Order() {
  return Name("order", "the order's name in the scenario");
}

// The operator's fields of an order, as `create` and `fill` take them.
std::vector<FieldInfo> OrderFields(std::vector<FieldInfo> fields) {
  const FieldInfo more[] = {
      Text("category", "the order's category"),
      Text("place", "the calling settlement"),
      Text("code", "the calling settlement's code (fill: looked up in the directory)"),
      Text("oper", "the calling exchange's operator"),
      Text("norder", "the order's number at the calling exchange"),
      Text("phones", "the called party's phones, comma-separated"),
      Text("name", "the called party"),
      Text("zakdur", "the ordered duration in seconds"),
      Text("notes", "service notes, comma-separated codes"),
      Text("services", "services, comma-separated codes"),
  };
  // The shared fields go after the step's own ones, so StepHelp lists the order's name first and
  // CheckStep checks it first.
  fields.insert(fields.end(), std::begin(more), std::end(more));
  return fields;
}

std::vector<StepInfo> BuildSteps() {
  // Shared by archive, annul and postpone; connect and talk write their own entry because their
  // help text differs.
  const FieldInfo expectCommand{
      "expect",
      K::kExpect,
      false,
      0,
      0,
      nullptr,
      "true or false: the module's answer expected; \"refused\": a refusal is expected"};
  // The order here is the order StepsOverview prints. A value in parentheses in a help text, such
  // as "the channel (7)", is a default told to the reader only: FieldInfo has no place for it, so
  // the text must be kept by hand in agreement with the code that carries out the step.
  return {
      {"say", "a line of narration", {Text("text", "the line", true)}},
      {"session",
       "an operator opens a session at the workstation; it becomes the current one",
       {Int("operator", 0, kI32Max, "the operator's id (1)"),
        Name("session", "the session's name (\"main\")", false)}},
      {"create", "a new order: a database row with the next order number and a blank of the module",
       OrderFields({Order(), Name("session", "the session's name (the current one)", false),
                    Int("operator", 0, kI32Max, "the operator when no session is open yet (1)")})},
      {"fill", "the operator fills fields of the order; the blank is loaded again with them",
       OrderFields({Order(), Text("surname", "the called party looked up in the directory")})},
      {"show",
       "shows the order in the module's form",
       {Order(), Int("field", kI32Min, kI32Max, "the field to focus (0)")}},
      {"call",
       "the exchange has a call on a channel",
       {Name("call", "the call's name in the scenario"),
        {"party", K::kChoice, false, 0, 0, "A|B", "the party (A)"},
        Int("state", 0, 255, "the call's state; 2: connected (A: 2, B: 0)"),
        Int("channel", -1, kI32Max, "the channel (-1)"),
        Int("kind", kI32Min, kI32Max, "kind"),
        Text("ani", "the calling number"),
        Bool("lineData", "the call carries line data (when there is a calling number)"),
        Int("lineParam", kI32Min, kI32Max, "line parameter"),
        Int("category", kI32Min, kI32Max, "the calling party's category"),
        Text("route", "route text"),
        Text("info", "call information text"),
        Text("dialled", "the dialled number"),
        Bool("select", "the select flag"),
        Bool("current", "the session's current call (party A: true)")}},
      {"attach", "attaches a call to the order", {Order(), Name("call", "the call's name")}},
      {"detach", "detaches a call from the order", {Order(), Name("call", "the call's name")}},
      {"callState",
       "a call's state changes (and the order is told when given)",
       {Name("call", "the call's name"), Int("state", 0, 255, "the new state"),
        Name("order", "the order to tell", false)}},
      {"connect",
       "the exchange connects the called party (party B) and dials: the module must allow the "
       "connection and the talk; a refused connection is released and detached",
       {Order(),
        Name("call", "the name for party B's call (\"B\")", false),
        Int("channel", -1, kI32Max, "the channel (7)"),
        Text("number", "the number to dial (the blank's dial list)"),
        {"expect", K::kExpect, false, 0, 0, nullptr,
         "\"refused\" (or false): the module is expected to refuse the connection"}}},
      {"talk",
       "the parties talk, one timer tick a second on the scenario's clock; the exchange cuts "
       "the talk at the ordered duration and at the duration the money permits; only a "
       "connected order talks",
       {Order(),
        Int("seconds", 1, kMaxTalkSeconds, "the seconds the parties would talk (60)"),
        Int("continueEvery", 1, kMaxTalkSeconds, "seconds between talk-continue messages (30)"),
        Bool("cut", "the exchange cuts at the ordered duration (true)"),
        {"expect", K::kExpect, false, 0, 0, nullptr,
         "\"refused\": the order is expected not to be able to talk"}}},
      {"wait",
       "time passes on the scenario's clock",
       {{"seconds", K::kInt, true, 0, 366 * 86400, nullptr, "the seconds that pass"}}},
      {"end", "the parties hang up; the talk ends", {Order()}},
      {"archive", "the operator archives the order", {Order(), expectCommand}},
      {"annul", "the operator annuls the order", {Order(), expectCommand}},
      {"postpone", "the operator postpones the order", {Order(), expectCommand}},
      {"save", "the blank's state is saved into the order's database row", {Order()}},
      {"print", "the order is printed with the template Incoming.fmt", {Order()}},
      {"free", "the blank is freed; the order stays in the database", {Order()}},
      {"load",
       "a blank loaded from an order's saved state",
       {Name("order", "the name of the loaded order"), Name("from", "the order to load")}},
      {"send",
       "sends any message to the order's blank",
       {Order(),
        {"message", K::kMessage, true, 0, 0, nullptr, "the message: its code or name"},
        Int("size", 0, 65536, "the record's size; 0: no record (13)"),
        {"i32", K::kOffsets, false, 0, 0, nullptr, "int32 values by offset: {\"9\": 5}"},
        {"u8", K::kOffsets, false, 0, 0, nullptr, "bytes by offset: {\"9\": 65} or {\"9\": \"A\"}"},
        Int("rc", kI32Min, kI32Max, "the result code expected")}},
      {"expect",
       "checks what the module and the database hold; a failed check is counted and the run "
       "goes on",
       {Name("order", "the order checked", false),
        {"queue", K::kChoice, false, 0, 0, "open|postponed|archived|annulled", "its queue"},
        Int("status", kI32Min, kI32Max, "its status"),
        {"state", K::kKeys, false, 0, 0, nullptr, "saved-state keys: {\"22\": \"180\"}"},
        Text("shown", "a text the module showed the operator (it is then expected)"),
        Bool("answer", "the module's last Boolean answer"),
        Text("printed", "a text of the order's printout")}},
      {"repeat",
       "runs its steps several times",
       {{"times", K::kInt, false, 1, kMaxRounds, nullptr, "the rounds (1)"},
        {"steps", K::kSteps, true, 0, 0, nullptr, "the steps of a round"}}},
      {"summary", "the order as the database keeps it", {Order()}},
  };
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool Windows1251Holds(const std::string& utf8) {
  // The text passes only when converting it there and back gives the same bytes, so one that the
  // conversion would alter is refused before a run starts.
  return Cp1251ToUtf8(Utf8ToCp1251(utf8)) == utf8;
}

std::string CheckText(const std::string& text) {
  if (!Windows1251Holds(text))
    return Quoted(text) + " has characters that Windows-1251 cannot hold";
  return {};
}

// Tries the codes of three ranges and compares names exactly, case included. A message outside
// these ranges needs a range of its own here; until then its name is refused, although its number
// is still accepted by CheckValue.
bool IsMessageName(const std::string& name) {
  for (int32_t code = 1; code <= 6; ++code)
    if (MessageName(code) == name) return true;
  for (int32_t code = 0x30001; code <= 0x30042; ++code)
    if (MessageName(code) == name) return true;
  for (int32_t code = 0x50001; code <= 0x50004; ++code)
    if (MessageName(code) == name) return true;
  return false;
}

// The offset of an "i32" or "u8" entry: decimal digits only.
bool IsOffset(const std::string& key) {
  // Five digits keep the offset at 99999 or less, so it fits an int. Signs, spaces and an empty
  // key are refused; leading zeros are not.
  if (key.empty() || key.size() > 5) return false;
  for (char c : key)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string CheckValue(const FieldInfo& f, const json& v, int depth, int64_t rounds);

// Stops at the first bad step and counts steps from 1 in the message. An empty array is no error.
std::string CheckSteps(const json& steps, int depth, int64_t rounds, const std::string& where) {
  if (!steps.is_array()) return "must be an array of steps";
  for (size_t i = 0; i < steps.size(); ++i) {
    std::string error = CheckStep(steps[i], depth, rounds);
    if (error.empty()) continue;
    const json& s = steps[i];
    // The name is added only when "do" really is a text, so a malformed step can still be reported
    // by its number alone.
    const std::string name = s.is_object() && s.contains("do") && s.at("do").is_string()
                                 ? " (" + Quoted(s.at("do").get<std::string>()) + ")"
                                 : "";
    // An error that already starts with "step " comes from a repeat's body and is joined without a
    // colon, giving `step 4 ("repeat") step 2 ("end"): ...`. No other error text may therefore
    // begin with that word.
    const bool inner = error.rfind("step ", 0) == 0;
    return where + "step " + std::to_string(i + 1) + name + (inner ? " " : ": ") + error;
  }
  return {};
}

// Answers what is wrong without naming the field, since CheckStep adds that. A text starting with
// "must " is written to follow the field's name directly. `depth` and `rounds` matter only to
// kSteps, where `rounds` already includes the repeat being checked.
std::string CheckValue(const FieldInfo& f, const json& v, int depth, int64_t rounds) {
  switch (f.kind) {
    case K::kText:
      // A number such as 180 for "zakdur" passes without the code page test, since its digits are
      // plain ASCII.
      if (v.is_number_integer()) return {};
      if (!v.is_string()) return "must be a text";
      return CheckText(v.get<std::string>());
    case K::kName:
      if (!v.is_string() || v.get<std::string>().empty()) return "must be a name (a text)";
      return CheckText(v.get<std::string>());
    case K::kInt: {
      if (!v.is_number_integer() && !v.is_boolean()) return "must be a whole number";
      // true and false pass without the range test, so code that reads a number field has to
      // expect a Boolean as well.
      if (v.is_boolean()) return {};
      // Values above INT64_MAX must be caught before the signed read below. Otherwise
      // 18446744073709551615 would turn into -1 and pass as a "channel", whose range starts at -1.
      if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        return "is out of range " + std::to_string(f.min) + ".." + std::to_string(f.max);
      }
      const int64_t n = v.get<int64_t>();
      if (n < f.min || n > f.max) {
        return std::to_string(n) + " is out of range " + std::to_string(f.min) + ".." +
               std::to_string(f.max);
      }
      return {};
    }
    case K::kBool:
      return v.is_boolean() ? std::string() : "must be true or false";
    case K::kExpect:
      if (v.is_boolean() || (v.is_string() && v.get<std::string>() == "refused")) return {};
      return "must be true, false or \"refused\"";
    case K::kChoice: {
      const std::string choices = f.choices;
      if (v.is_string()) {
        const std::string s = v.get<std::string>();
        size_t start = 0;
        // Compares whole choices between the bars. For "A|B" the first pass takes 0..1, "A"; the
        // second finds no further bar, uses the end of the text and takes "B"; start then becomes
        // 4, past the length 3, and the loop ends.
        while (start <= choices.size()) {
          size_t bar = choices.find('|', start);
          if (bar == std::string::npos) bar = choices.size();
          if (choices.compare(start, bar - start, s) == 0 && !s.empty()) return {};
          start = bar + 1;
        }
      }
      std::string list;
      for (char c : choices) list += c == '|' ? std::string(", ") : std::string(1, c);
      return "must be one of " + list;
    }
    case K::kMessage:
      // Any whole number is let through, so a scenario can also send a code that has no name.
      if (v.is_number_integer()) return {};
      if (v.is_string() && IsMessageName(v.get<std::string>())) return {};
      return "must be a message code or a name such as MSG_BLANK_SAVE";
    case K::kSteps: {
      // Top-level steps have depth 0, so eight repeats may stand inside one another and the ninth
      // is refused. This also bounds the recursion of the check itself.
      if (depth + 1 > kMaxRepeatDepth) {
        return "repeats nested deeper than " + std::to_string(kMaxRepeatDepth) + " levels";
      }
      return CheckSteps(v, depth + 1, rounds, "");
    }
    case K::kKeys:
      if (!v.is_object()) return "must be an object of keys to texts";
      for (const auto& [key, value] : v.items()) {
        if (std::string e = CheckText(key); !e.empty()) return "key " + e;
        // null is a legal value here: it states that the key is absent, so there is no text to
        // check.
        if (value.is_null()) continue;
        if (!value.is_string()) return "key " + Quoted(key) + " must be a text or null";
        if (std::string e = CheckText(value.get<std::string>()); !e.empty()) return e;
      }
      return {};
    case K::kOffsets:
      if (!v.is_object()) return "must be an object of offsets to values";
      for (const auto& [key, value] : v.items()) {
        if (!IsOffset(key)) return "offset " + Quoted(key) + " is not a decimal number";
        // Both offset fields share one kind, and only the name tells bytes from int32 values; a
        // new field of this kind is checked as int32 unless it is called "u8". The std::string
        // makes this a comparison of texts, not of pointers.
        if (f.name == std::string("u8")) {
          // size() counts UTF-8 bytes, so the text form takes a single ASCII character; a Cyrillic
          // letter is two bytes long and has to be given as its byte value.
          if (value.is_string() && value.get<std::string>().size() == 1) continue;
          if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
              value.get<int64_t>() > 255) {
            return "offset " + key + ": a byte is 0..255 or a text of one character";
          }
        } else if (!value.is_number_integer() || value.get<int64_t>() < kI32Min ||
                   value.get<int64_t>() > kI32Max) {
          return "offset " + key + ": an int32 is a whole number in " + std::to_string(kI32Min) +
                 ".." + std::to_string(kI32Max);
        }
      }
      return {};
    case K::kDateTime:
      return v.is_string() ? std::string() : "must be a date-time text";
  }
  // Reached only by a kind outside the enumeration. The switch has no default, which lets a
  // compiler warn when a new FieldKind is not handled.
  return {};
}

}  // namespace

// Built on the first call and kept until the process ends, so references to it and the pointers
// FindStep returns stay valid.
const std::vector<StepInfo>& ScenarioSteps() {
  static const std::vector<StepInfo> steps = BuildSteps();
  return steps;
}

// The match is exact, case included; nullptr means there is no such step.
const StepInfo* FindStep(std::string_view name) {
  for (const StepInfo& s : ScenarioSteps())
    if (name == s.name) return &s;
  return nullptr;
}

// Looks for unknown fields before it looks at values, so a misspelt name is reported as such and
// not as a missing required field. Values are then checked in the table's order, whatever their
// order in the JSON.
std::string CheckStep(const json& step, int depth, int64_t rounds) {
  if (!step.is_object() || !step.contains("do") || !step.at("do").is_string()) {
    return "a step is an object with a \"do\" text";
  }
  const std::string what = step.at("do").get<std::string>();
  const StepInfo* info = FindStep(what);
  if (info == nullptr) return "unknown step " + Quoted(what) + " (pt-host help lists the steps)";
  for (const auto& [key, value] : step.items()) {
    // "do" belongs to every step and is not in the table, so it would otherwise count as unknown.
    if (key == "do") continue;
    const FieldInfo* field = nullptr;
    for (const FieldInfo& f : info->fields)
      if (key == f.name) field = &f;
    if (field == nullptr) {
      return "unknown field " + Quoted(key) + " (pt-host help " + what + " lists its fields)";
    }
  }
  // Read ahead because the body of the repeat needs the count. Without "times", or when it is no
  // whole number, one round is assumed. Its range is tested in the loop below, before the body,
  // because the table lists "times" ahead of "steps".
  int64_t times = 1;
  if (what == "repeat" && step.contains("times") && step.at("times").is_number_integer()) {
    times = step.at("times").get<int64_t>();
  }
  for (const FieldInfo& f : info->fields) {
    if (!step.contains(f.name)) {
      if (f.required) return "field " + Quoted(f.name) + " is missing";
      continue;
    }
    int64_t inner = rounds;
    if (f.kind == K::kSteps) {
      // Divides instead of multiplying, so the product cannot overflow. Inside 1000000 outer
      // rounds, 10 more give a limit of 10000000 / 10 = 1000000 and pass, while 11 give 909090 and
      // are refused. Only nested repeats multiply; repeats standing side by side are not added up.
      // The test of `times` also keeps zero out of the division.
      if (times >= 1 && times <= kMaxRounds && rounds > kMaxTotalRounds / times) {
        return "nested repeats run more than " + std::to_string(kMaxTotalRounds) + " rounds in all";
      }
      inner = rounds * std::max<int64_t>(times, 1);
      std::string error = CheckValue(f, step.at(f.name), depth, inner);
      if (!error.empty()) {
        // The inner step names itself; the field is its container.
        return error.rfind("step ", 0) == 0 ? error : "field " + Quoted(f.name) + ": " + error;
      }
      continue;
    }
    std::string error = CheckValue(f, step.at(f.name), depth, inner);
    // Gives `"text" must be a text`; any other error is set after the field's name and a colon.
    if (error.rfind("must ", 0) == 0) return Quoted(f.name) + " " + error;
    if (!error.empty()) return "field " + Quoted(f.name) + ": " + error;
  }
  return {};
}

// Unknown keys at the top level are refused like unknown fields of a step. "name" and "start" may
// be left out, but "steps" may not.
std::string CheckScenario(const json& scenario) {
  if (!scenario.is_object() || !scenario.contains("steps") || !scenario.at("steps").is_array()) {
    return "a scenario is an object with a \"steps\" array";
  }
  for (const auto& [key, value] : scenario.items()) {
    if (key == "steps") continue;
    if (key == "name") {
      if (!value.is_string()) return "\"name\" must be a text";
      if (std::string e = CheckText(value.get<std::string>()); !e.empty()) return "\"name\": " + e;
    } else if (key == "start") {
      // ParseLocal decides, so a text without seconds passes too, and a day that does not exist,
      // such as 31 February, is refused.
      if (!value.is_string() || !SimulatedClock::ParseLocal(value.get<std::string>()))
        return "\"start\" must be a date-time \"DD.MM.YYYY HH:NN:SS\"";
    } else {
      return "unknown field " + Quoted(key) + " of the scenario (it has name, start and steps)";
    }
  }
  // Outside any repeat the depth is 0 and the rounds are 1, the neutral value for the
  // multiplication in CheckStep.
  return CheckSteps(scenario.at("steps"), 0, 1, "");
}

std::string StepsOverview() {
  std::string out =
      "A scenario is a JSON file: {\"name\": TEXT, \"start\": \"DD.MM.YYYY HH:NN:SS\", "
      "\"steps\": [STEP, ...]}.\n"
      "\"start\" sets the scenario's clock (default: now); the clock moves only with talks and "
      "waits.\nEach step is {\"do\": NAME, FIELD: VALUE, ...}. The steps:\n";
  for (const StepInfo& s : ScenarioSteps()) {
    std::string name = s.name;
    // resize would cut a longer name, hence the maximum: short names are padded to 10 columns and
    // longer ones stay whole.
    name.resize(std::max<size_t>(name.size(), 10), ' ');
    out += "  " + name + " " + s.help + "\n";
  }
  out += "pt-host help STEP lists a step's fields.\n";
  return out;
}

// Describes the fields from the same entries the check uses, so a range or choice changed in the
// table changes the help with it.
std::string StepHelp(const StepInfo& step) {
  std::string out = std::string("{\"do\": \"") + step.name + "\"}: " + step.help + "\nFields:\n";
  if (step.fields.empty()) out += "  (none)\n";
  for (const FieldInfo& f : step.fields) {
    std::string kind;
    switch (f.kind) {
      case K::kText:
        kind = "text";
        break;
      case K::kInt:
        // For a call's "state" this gives "number 0..255".
        kind = "number " + std::to_string(f.min) + ".." + std::to_string(f.max);
        break;
      case K::kBool:
        kind = "true|false";
        break;
      case K::kName:
        kind = "name";
        break;
      case K::kExpect:
        kind = "true|false|\"refused\"";
        break;
      case K::kChoice:
        // The choices are shown as stored, with their bars, unlike the comma-separated list in
        // CheckValue's error.
        kind = f.choices;
        break;
      case K::kMessage:
        kind = "message";
        break;
      case K::kSteps:
        kind = "[steps]";
        break;
      case K::kKeys:
      case K::kOffsets:
        kind = "{object}";
        break;
      case K::kDateTime:
        kind = "date-time";
        break;
    }
    std::string name = f.name;
    name.resize(std::max<size_t>(name.size(), 14), ' ');
    out += "  " + name + " " + kind + (f.required ? ", required" : "") + ": " + f.help + "\n";
  }
  return out;
}

}  // namespace pt::host
