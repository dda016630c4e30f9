/*
 * Plays a JSON scenario against a workstation and gathers the result in a RunSummary. Run checks
 * the scenario, sets up the simulated clock and hands the steps one by one to RunStep, which picks
 * the handler and turns exceptions into outcomes. Handlers find orders, calls and sessions by the
 * names earlier steps gave them, so a step that creates something must come before one that uses
 * it. A broken step ends the run, while a failed check is counted and the run goes on. The last
 * yes or no answer and the marks of expected operator messages are shared between steps.
 */
#include "scenario/scenario_runner.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exchange/money_text.h"
#include "link/code_names.h"
#include "link/code_page.h"
#include "link/date_time.h"
#include "link/name_values.h"
#include "scenario/scenario_steps.h"

namespace pt::host {
namespace {

using nlohmann::json;

// Thrown by the helpers and handlers when a step cannot be carried out. RunStep turns it into an
// outcome that is neither ok nor a failed check, which ends the run.
struct StepError {
  std::string message;
};

// Shared by the runners of the process and atomic, so RequestStop may be called from another
// thread. Run clears it at its start, and it is then looked at before a step, before a step of a
// round and in each second of a talk.
std::atomic<bool> gStopRequested{false};

// Money of a saved state ("50.00000") as the operator reads it everywhere ("50.00").
std::string StateMoneyText(const std::string& value) {
  // Text that is empty or does not begin with a number is given back as it stands, so a summary
  // shows an odd value rather than a false zero.
  if (value.empty()) return value;
  char* end = nullptr;
  const double units = std::strtod(value.c_str(), &end);
  // The bound keeps units * 10000 within 1e18, which a 64-bit integer can hold; infinities and NaN
  // would make llround's result meaningless.
  if (end == value.c_str() || !std::isfinite(units) || std::fabs(units) > 1e14) return value;
  // Money is counted in ten-thousandths of a unit: "50.00000" becomes 50.0, then 500000. Rounding
  // instead of truncating absorbs the binary error of the double.
  return MoneyText(std::llround(units * 10000.0));
}

// A record offset of a "send" step: decimal digits only.
size_t Offset(const std::string& key, const char* field) {
  size_t at = 0;
  // Five digits at most keep the value to 99999, so the sum below cannot overflow. Whether the
  // offset lies inside the record is for the caller to check.
  if (key.empty() || key.size() > 5) {
    throw StepError{std::string("field \"") + field + "\": offset \"" + key +
                    "\" is not a decimal number"};
  }
  // Signs, spaces and hexadecimal forms are refused here, so "+9" or "0x9" cannot pass as an
  // offset.
  for (char c : key) {
    if (c < '0' || c > '9') {
      throw StepError{std::string("field \"") + field + "\": offset \"" + key +
                      "\" is not a decimal number"};
    }
    // Builds the number from the left: "188" gives 1, then 18, then 188.
    at = at * 10 + static_cast<size_t>(c - '0');
  }
  return at;
}

// Scenario and database text is UTF-8, while the blank's saved state is in code page 1251. Text
// passes through here before it goes into a state's keys, and through U on its way back to the
// narration.
std::string W(const std::string& utf8) {
  return Utf8ToCp1251(utf8);
}
std::string U(const std::string& cp1251) {
  return Cp1251ToUtf8(cp1251);
}

// A whole number is taken as its decimal text, so "code": 495 and "code": "495" mean the same. A
// key that is present with another type, null included, is an error and does not fall back.
std::string Str(const json& s, const char* key, const std::string& fallback = "") {
  if (!s.contains(key)) return fallback;
  const json& v = s.at(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  throw StepError{std::string("\"") + key + "\" must be a text"};
}

// Booleans count as 1 and 0. A number written with a fraction, even 2.0, is refused, because the
// JSON library keeps it as a floating-point value.
int64_t Int(const json& s, const char* key, int64_t fallback) {
  if (!s.contains(key)) return fallback;
  const json& v = s.at(key);
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  throw StepError{std::string("\"") + key + "\" must be a whole number"};
}

// Stricter than Int: 0 and 1 are not taken for false and true.
bool Bool(const json& s, const char* key, bool fallback) {
  if (!s.contains(key)) return fallback;
  const json& v = s.at(key);
  if (v.is_boolean()) return v.get<bool>();
  throw StepError{std::string("\"") + key + "\" must be true or false"};
}

// Refuses only a missing key; a text that is present but empty passes.
std::string Need(const json& s, const char* key) {
  if (!s.contains(key)) throw StepError{std::string("\"") + key + "\" is missing"};
  return Str(s, key);
}

// The state keys the operator's fields are kept under.
const std::map<std::string, std::string>& FieldKeys() {
  // Built once, on the first call. The map is ordered by field name, so Create and Fill go through
  // the fields alphabetically, whatever their order in the scenario.
  static const std::map<std::string, std::string> keys = {
      {"category", "4"}, {"place", "5"}, {"code", "6"},    {"oper", "7"},   {"norder", "8"},
      {"phones", "10"},  {"name", "11"}, {"zakdur", "14"}, {"notes", "15"}, {"services", "16"}};
  return keys;
}

// A number is taken as it is, without a range check, so a scenario can send codes that have no
// name. A name is found by comparing it with the names of the codes in three ranges: 1 to 6,
// 0x30001 to 0x30042 and 0x50001 to 0x50004.
int32_t MessageCode(const json& v) {
  if (v.is_number_integer()) return v.get<int32_t>();
  if (v.is_string()) {
    const std::string name = v.get<std::string>();
    for (int32_t code = 1; code <= 6; ++code) {
      if (MessageName(code) == name) return code;
    }
    for (int32_t code = 0x30001; code <= 0x30042; ++code) {
      if (MessageName(code) == name) return code;
    }
    for (int32_t code = 0x50001; code <= 0x50004; ++code) {
      if (MessageName(code) == name) return code;
    }
  }
  throw StepError{"\"message\" must be a message code or a name such as MSG_BLANK_SAVE"};
}

}  // namespace

// The hooks capture this, so the runner must stay at its address while they are set. A second
// runner on the same workstation would take the hooks over, so use one at a time.
ScenarioRunner::ScenarioRunner(Workstation& ws, std::ostream& out, bool narrate)
    : ws_(ws), out_(out), narrate_(narrate) {
  ws_.onSent = [this](const char* what, const SendResult& r) { Report(what, r); };
  ws_.onSay = [this](const std::string& line) { Say(line); };
}

// The workstation is held by reference and can outlive the runner; without this its next report
// would call into a destroyed object.
ScenarioRunner::~ScenarioRunner() {
  ws_.onSent = nullptr;
  ws_.onSay = nullptr;
}

// With narration off the line is dropped. Progress lines of long talks and repeats bypass this and
// write to out_ directly.
void ScenarioRunner::Say(const std::string& line) {
  if (narrate_) out_ << line << "\n";
}

// Returns 0 for an unknown name, so 0 must not be used as a valid handle; Create and Load store a
// handle only after testing it against 0.
uint32_t ScenarioRunner::OrderNamed(const std::string& name) const {
  auto it = orders_.find(name);
  return it == orders_.end() ? 0 : it->second;
}

uint32_t ScenarioRunner::CallNamed(const std::string& name) const {
  auto it = calls_.find(name);
  return it == calls_.end() ? 0 : it->second;
}

// Turns a missing or unknown name into a StepError, so the handlers go on with a handle other than
// 0.
uint32_t ScenarioRunner::NeedOrder(const json& s) {
  const std::string name = Need(s, "order");
  const uint32_t order = OrderNamed(name);
  if (order == 0) throw StepError{"no order named \"" + name + "\""};
  return order;
}

uint32_t ScenarioRunner::NeedCall(const json& s, const char* key) {
  const std::string name = Need(s, key);
  const uint32_t call = CallNamed(name);
  if (call == 0) throw StepError{"no call named \"" + name + "\""};
  return call;
}

// The events are taken even when narration is off; otherwise the requests of a silent step would
// be left waiting and show up under a later one.
void ScenarioRunner::ReportRequests() {
  for (const RequestEvent& e : ws_.TakeEvents()) {
    if (!narrate_) continue;
    std::string line = "      module asked " + RequestName(e.code);
    if (e.handle != 0) line += " (" + std::to_string(e.handle) + ")";
    line += e.answered ? ": answered" : ": not answered";
    if (!e.note.empty()) line += ", " + e.note;
    Say(line);
  }
}

// The message has already been sent when this runs, since r is its result. The result is handed
// back so that a caller can wrap the send in the report and still test it.
SendResult ScenarioRunner::Report(const std::string& what, SendResult r) {
  Say("    -> " + what + ": " + (r.ok ? "done" : "refused") + " (" + ResultCodeName(r.rc) + ")");
  ReportRequests();
  return r;
}

// Finds the state that Fill is to change, from the freshest source to the oldest: the module, the
// database row, the text last entered, and at last a few base keys. Only the database copy needs
// W, as the others are in the module's code page already.
std::string ScenarioRunner::CurrentState(uint32_t order) {
  SendResult r;
  // An empty state counts as no state, so the search goes on to the database.
  if (auto state = ws_.SavedState(order, &r); state && !state->empty()) return *state;
  // A blank not loaded: the state the database keeps (what the operator entered before may be
  // older than the money the order took since); a module that keeps no state yet: what the
  // operator entered last, else the base keys.
  const OrderModel* o = ws_.Order(order);
  auto row = o != nullptr ? ws_.Db().OrderById(o->id) : std::nullopt;
  if (row && !row->state.empty()) return W(row->state);
  if (auto it = entered_.find(order); it != entered_.end()) return it->second;
  // For an order that has no state yet, the number and times come from its database row. Key 3 is
  // the order time cut to the whole minute, and -1 in key 4 is the same category default that
  // Create uses. Without a row the list stays empty.
  NameValueList keys;
  if (row) {
    keys.Set("1", std::to_string(row->orderNumber));
    keys.Set("2", DateTimeToText14(row->orderTime));
    keys.Set("3", DateTimeToText14(TruncToMinute(row->orderTime)));
    keys.Set("4", "-1");
  }
  return keys.Text();
}

// Reads a 4-byte field of the order's blank. A failed request also returns 0, so a caller that
// must tell this from a real 0 passes ok, which may be null.
int32_t ScenarioRunner::GetIntField(uint32_t order, int32_t type, bool* ok) {
  // The field record with a 4-byte data area right behind it.
  RecordBuilder r(PT_SIZE_BLANK_FIELD + 4);
  r.I32(PT_M_BLANK_FIELD_TYPE, type).I32(PT_M_BLANK_FIELD_LENGTH, 4);
  // Tells the module where to put the value: the offset equals the size of the fixed part, so the
  // data lands in the 4 extra bytes and is read back from there.
  r.I32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  const SendResult sent = ws_.Send(order, PT_MSG_BLANK_GET_FIELD, r);
  if (ok != nullptr) *ok = sent.ok;
  return sent.ok ? r.GetI32(PT_SIZE_BLANK_FIELD) : 0;
}

// Only sets the flag; a message being handled is not cut short, and the run ends at its next look
// at the flag.
void ScenarioRunner::RequestStop() {
  gStopRequested = true;
}

// Returns an empty text on success and otherwise a message that begins with the path. The parsed
// JSON goes into scenario, which is already filled when the check at the end refuses it.
std::string ScenarioRunner::LoadFile(const std::string& path, json& scenario) {
  std::error_code ec;
  // Tested first because on some platforms a folder can be opened as a stream and fails only when
  // read. The error_code form keeps a failed lookup from throwing, so a missing path goes on to
  // the open below.
  if (std::filesystem::is_directory(path, ec)) return path + ": is a folder, not a scenario file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return path + ": cannot read the scenario file";
  std::string text;
  try {
    std::ostringstream all;
    // An empty file gets through this block with an empty text, and the parser then refuses it as
    // invalid JSON.
    all << in.rdbuf();
    if (in.bad()) return path + ": cannot read the scenario file";
    text = all.str();
  } catch (const std::exception&) {
    return path + ": cannot read the scenario file";
  }
  try {
    scenario = json::parse(text);
  } catch (const json::exception& e) {
    return path + ": not valid JSON (" + e.what() + ")";
  }
  if (std::string error = CheckScenario(scenario); !error.empty()) return path + ": " + error;
  return {};
}

// A file that cannot be loaded gives a broken summary with no step run, so callers handle it like
// a run that broke off.
RunSummary ScenarioRunner::RunFile(const std::string& path) {
  RunSummary summary;
  json scenario;
  if (std::string error = LoadFile(path, scenario); !error.empty()) {
    summary.broken = true;
    summary.error = error;
    return summary;
  }
  return Run(scenario, path);
}

// Notes something the scenario did not expect without failing the step. Outside Run summary_ is
// null, and then the problem is only narrated.
void ScenarioRunner::Problem(const std::string& what) {
  if (summary_ != nullptr) summary_->problems.push_back(source_ + ": " + Where() + ": " + what);
  Say("    PROBLEM: " + what);
}

// Joins the position in the steps with one entry for each level of repeat. The entries begin with
// a space: step 3 holding " round 2 step 5" reads "step 3 round 2 step 5".
std::string ScenarioRunner::Where() const {
  std::string where = "step " + std::to_string(stepIndex_);
  for (const std::string& w : where_) where += w;
  return where;
}

// clock_ is empty when Run found a simulated clock already active; then this moves nothing.
void ScenarioRunner::Advance(int64_t seconds) {
  if (clock_) clock_->Advance(seconds);
}

RunSummary ScenarioRunner::Run(const json& scenario, const std::string& source) {
  RunSummary summary;
  source_ = source;
  // LoadFile checks too, but Run can also be given JSON that did not come from a file. The returns
  // up to the clock's creation leave no summary_ pointer or clock behind.
  if (std::string error = CheckScenario(scenario); !error.empty()) {
    summary.broken = true;
    summary.error = source + ": " + error;
    return summary;
  }
  // The scenario's clock: from its "start" (else now), moved by talks and waits only.
  int64_t start = SimulatedClock::RealEpochSeconds();
  if (scenario.contains("start")) {
    auto parsed = SimulatedClock::ParseLocal(scenario.at("start").get<std::string>());
    if (!parsed) {
      summary.broken = true;
      summary.error = source + ": \"start\" must be a date-time \"DD.MM.YYYY HH:NN:SS\"";
      return summary;
    }
    start = *parsed;
  }
  if (!SimulatedClock::Active()) clock_.emplace(start);
  // Points at a local variable so that the handlers can count into it; it must be cleared again
  // before the return.
  summary_ = &summary;
  // A stop that ended an earlier run must not end this one too.
  gStopRequested = false;
  where_.clear();
  // The workstation may have served earlier runs, so the counts taken here mark where this run's
  // messages and shortfalls begin. Older messages are marked as expected and are not reported
  // again.
  const size_t messagesBefore = ws_.operatorMessages.size();
  expectedMessages_.assign(messagesBefore, true);
  // Must be read before the first step, since the charges listed at the end are those booked after
  // this account move.
  const int64_t firstMove = ws_.Db().LastAccountMove();
  const size_t shortfallsBefore = ws_.Shortfalls().size();
  if (scenario.contains("name") && scenario.at("name").is_string()) {
    Say("Scenario: " + scenario.at("name").get<std::string>());
  }
  const json& steps = scenario.at("steps");
  for (size_t i = 0; i < steps.size(); ++i) {
    stepIndex_ = static_cast<int>(i) + 1;
    // Looked at before the step starts, so an interrupted run does not begin another one.
    if (gStopRequested) {
      summary.broken = true;
      if (summary.error.empty()) summary.error = source + ": interrupted before step " + Where();
      break;
    }
    const StepOutcome o = RunStep(steps[i]);
    ++summary.steps;
    // The database lists are examined before the outcome: a step that lost the connection also
    // comes back as not ok and would otherwise end the run. Clearing the list keeps the next step
    // from being taken for another loss.
    if (!ws_.databaseLost.empty()) {
      // The server rolled the step's transaction back; the next step connects again.
      Problem(ws_.databaseLost.front() + "; what the step wrote was rolled back");
      ws_.databaseLost.clear();
      continue;
    }
    // Other database errors end the run and mark the database as damaged, even if the step itself
    // reported success.
    if (!ws_.databaseErrors.empty()) {
      summary.broken = summary.databaseDamaged = true;
      summary.error = ws_.Db().Path() + ": the exchange database failed (" +
                      ws_.databaseErrors.front() + ") at " + source + " " + Where();
      ws_.databaseErrors.clear();
      break;
    }
    if (o.ok) continue;
    // The step's kind is added only when it can be read, as in step 4 ("fill"), because the step
    // that failed may not be an object at all.
    const std::string what =
        steps[i].is_object() && steps[i].contains("do") && steps[i].at("do").is_string()
            ? " (\"" + steps[i].at("do").get<std::string>() + "\")"
            : "";
    const std::string error =
        source + ": step " + std::to_string(stepIndex_) + what + ": " + o.message;
    // The first error is the one kept; later failed checks are counted without replacing it.
    if (summary.error.empty()) summary.error = error;
    // A failed check lets the following steps run, so one run can bring several to light. Other
    // failures end it, because later steps may need what this one should have produced.
    if (o.checkFailed) {
      ++summary.failedChecks;
      Say("    CHECK FAILED: " + o.message);
      continue;
    }
    summary.broken = true;
    break;
  }
  // What the operator was shown and no step expected, and charges the accounts could not pay.
  expectedMessages_.resize(ws_.operatorMessages.size(), false);
  // expectedMessages_ runs parallel to operatorMessages, index for index. A message still marked
  // false was neither matched by an "expect" step nor covered by an expected refusal.
  for (size_t i = messagesBefore; i < ws_.operatorMessages.size(); ++i) {
    if (!expectedMessages_[i]) {
      summary.problems.push_back(source + ": the operator was shown \"" + ws_.operatorMessages[i] +
                                 "\"");
    }
  }
  // Shortfalls do not break the run; they are listed as problems with the cost and the part that
  // was paid.
  const auto& shortfalls = ws_.Shortfalls();
  for (size_t i = shortfallsBefore; i < shortfalls.size(); ++i) {
    const auto& f = shortfalls[i];
    summary.problems.push_back(source + ": order " + std::to_string(f.orderId) + " cost " +
                               MoneyText(f.cost) + ", the account of calling point " +
                               std::to_string(f.callingPoint) + " paid only " + MoneyText(f.taken));
  }
  try {
    for (const auto& [point, amount] : ws_.Db().ChargedSince(firstMove, ws_.OrderIds())) {
      // The name is looked up for display only; a calling point that is not found is shown by its
      // number, so its amount is not lost.
      const auto p = ws_.Db().CallingPointById(point);
      summary.charged.emplace_back(p ? p->name : "calling point " + std::to_string(point), amount);
    }
  } catch (const DbError& e) {
    // A run that has already broken keeps its own error, which is likely to be nearer the cause
    // than a failure of this closing query.
    if (!summary.broken) {
      summary.broken = summary.databaseDamaged = true;
      summary.error = std::string("the exchange database failed: ") + e.what();
    }
  }
  // The summary is about to leave this function, so no pointer to the local may stay behind.
  summary_ = nullptr;
  clock_.reset();
  return summary;
}

// Runs one step, for Run as well as for the rounds of Repeat. Exceptions of the handlers end here,
// so the callers only need to look at the outcome.
StepOutcome ScenarioRunner::RunStep(const json& s) {
  try {
    if (!s.is_object() || !s.contains("do") || !s.at("do").is_string()) {
      throw StepError{"a step is an object with a \"do\" text"};
    }
    const std::string what = s.at("do").get<std::string>();
    // The empty line sets the heading off from the narration of the step before it.
    if (what == "say") {
      Say("");
      Say("== " + Need(s, "text"));
      return {};
    }
    if (what == "session") return Session(s);
    if (what == "create") return Create(s);
    if (what == "fill") return Fill(s);
    if (what == "show") return Show(s);
    if (what == "call") return AddCall(s);
    if (what == "attach") return Attach(s, true);
    if (what == "detach") return Attach(s, false);
    if (what == "callState") return SetCallState(s);
    if (what == "connect") return Connect(s);
    if (what == "talk") return Talk(s);
    if (what == "end") return End(s);
    // Archive, annul and postpone share one handler, which takes the question to ask the module
    // first and then the command itself.
    if (what == "archive") {
      return Command(s, PT_MSG_BLANK_CAN_ARCHIVATE, PT_MSG_BLANK_ARCHIVATE, "archive");
    }
    if (what == "annul") {
      return Command(s, PT_MSG_BLANK_CAN_ANNULATE, PT_MSG_BLANK_ANNULATE, "annul");
    }
    if (what == "postpone") {
      return Command(s, PT_MSG_BLANK_CAN_POSTPONE, PT_MSG_BLANK_POSTPONE, "postpone");
    }
    if (what == "save") return Save(s);
    if (what == "print") return Print(s);
    if (what == "free") return Free(s);
    if (what == "load") return Load(s);
    if (what == "send") return SendMessage(s);
    if (what == "expect") return Expect(s);
    if (what == "repeat") return Repeat(s);
    if (what == "summary") return Summary(s);
    if (what == "wait") return Wait(s);
    throw StepError{"unknown step \"" + what + "\""};
  } catch (const StepError& e) {
    return {false, false, e.message};
  } catch (const DbConnectionLost& e) {
    ws_.databaseLost.push_back(e.what());
    return {false, false, std::string("database error: ") + e.what()};
  } catch (const DbError& e) {
    ws_.databaseErrors.push_back(e.what());
    return {false, false, std::string("database error: ") + e.what()};
  } catch (const std::exception& e) {
    return {false, false, std::string("host error: ") + e.what()};
  }
}

// Without a name the session is filed as "main". Opening another under the same name replaces the
// handle for later steps.
StepOutcome ScenarioRunner::Session(const json& s) {
  const int32_t oper = static_cast<int32_t>(Int(s, "operator", 1));
  const uint32_t handle = ws_.OpenSession(oper);
  sessions_[Str(s, "session", "main")] = handle;
  Say("  operator " + std::to_string(oper) + " opens session " + std::to_string(handle));
  return {};
}

StepOutcome ScenarioRunner::Create(const json& s) {
  const std::string name = Need(s, "order");
  // The session named in the step wins over the current one; if neither gives a handle, one is
  // opened, for operator 1 unless the step says otherwise.
  uint32_t session = ws_.CurrentSession();
  if (s.contains("session")) {
    auto it = sessions_.find(Str(s, "session"));
    if (it == sessions_.end()) throw StepError{"no session named \"" + Str(s, "session") + "\""};
    session = it->second;
  }
  if (session == 0) session = ws_.OpenSession(static_cast<int32_t>(Int(s, "operator", 1)));
  std::string state;
  bool withFields = false;
  NameValueList keys;
  // With no field given the state stays empty. With only "code": "495" it holds key 6 = 495, key 4
  // = -1 and key 1 = 0.
  for (const auto& [field, key] : FieldKeys()) {
    if (s.contains(field)) {
      keys.Set(key, W(Str(s, field.c_str())));
      withFields = true;
    }
  }
  if (withFields) {
    if (!keys.Has("4")) keys.Set("4", "-1");
    keys.Set("1", "0");  // the workstation puts the order number the database gives in
    state = keys.Text();
  }
  SendResult r;
  const uint32_t order = ws_.CreateOrder(session, state, &r);
  Say("  create order \"" + name + "\" in session " + std::to_string(session) +
      (withFields ? " with the fields given" : ""));
  Report("MSG_CREATE_BLANK", r);
  if (order == 0)
    throw StepError{"the module did not create the blank (" + ResultCodeName(r.rc) + ")"};
  // The name is stored only after success, so a failed create does not replace an order already
  // known under it.
  orders_[name] = order;
  if (summary_ != nullptr) ++summary_->created;
  const OrderModel* o = ws_.Order(order);
  Say("    order " + std::to_string(o->id) + ", host handle " + std::to_string(order) +
      ", module handle 0x" + [&] {
        char t[16];
        std::snprintf(t, sizeof t, "%08X", o->blank);
        return std::string(t);
      }());
  return {};
}

// Changes only the keys the step gives, on top of the order's current state, and then loads the
// blank again with the result. Starting from an empty list would drop what the blank already
// holds.
StepOutcome ScenarioRunner::Fill(const json& s) {
  const uint32_t order = NeedOrder(s);
  OrderModel* o = ws_.Order(order);
  NameValueList keys(CurrentState(order));
  // Tells the requests caused by reading the state now, so that they are not counted with those of
  // the reload below.
  ReportRequests();
  std::vector<std::string> done;
  if (s.contains("code")) {
    const std::string code = Str(s, "code");
    keys.Set("6", W(code));
    // The directory is searched with the access prefix in front, while key 6 keeps the code as the
    // operator typed it.
    auto settlement = ws_.Db().SettlementByCode(ws_.accessPrefix + code);
    if (settlement && !settlement->names.empty()) {
      keys.Set("5", W(settlement->names.front()));
      done.push_back("code " + code + " -> " + settlement->names.front() + " (directory)");
    } else {
      done.push_back("code " + code + " is not in the directory");
    }
    // This lookup uses the bare code and does not depend on the directory hit above. It ties the
    // order in the database to the calling point whose account is shown.
    if (auto point = ws_.Db().CallingPointByCode(code)) {
      ws_.Db().SetOrderCallingPoint(o->id, point->id);
      done.push_back("calling point " + point->name + ", account " + MoneyText(point->balance));
    }
  }
  if (s.contains("surname")) {
    const std::string surname = Str(s, "surname");
    const auto found = ws_.Db().SubscribersByName(surname, 100);
    const Subscriber* chosen = nullptr;
    // The first subscriber with a phone is taken, as the order needs a number to dial. chosen
    // points into found, which must therefore live until the texts have been copied.
    for (const Subscriber& sub : found) {
      if (!sub.phone.empty()) {
        chosen = &sub;
        break;
      }
    }
    if (chosen == nullptr) throw StepError{"no subscriber \"" + surname + "\" with a phone"};
    keys.Set("11", W(chosen->name));
    keys.Set("10", W(chosen->phone));
    done.push_back("surname " + surname + " -> " + chosen->name + ", " + chosen->phone + " (" +
                   std::to_string(found.size()) + " in the directory)");
  }
  // Runs after the lookups so that explicit fields win: "place" replaces the directory's name in
  // key 5, and "name" and "phones" replace what the surname gave. "code" was dealt with above.
  for (const auto& [field, key] : FieldKeys()) {
    if (field == "code" || !s.contains(field)) continue;
    keys.Set(key, W(Str(s, field.c_str())));
    done.push_back(field + " = " + Str(s, field.c_str()));
  }
  // Kept for CurrentState, which falls back on it when neither the module nor the database has a
  // state.
  entered_[order] = keys.Text();
  Say("  the operator fills order \"" + Need(s, "order") + "\":");
  for (const std::string& line : done) Say("    " + line);
  const SendResult r = Report("reload the blank with the entered fields (MSG_CREATE_BLANK)",
                              ws_.ReloadOrder(order, keys.Text()));
  if (!r.ok)
    throw StepError{"the module did not take the filled state (" + ResultCodeName(r.rc) + ")"};
  return {};
}

// The optional "field" goes to the module in the value record, 0 when the step does not give one.
StepOutcome ScenarioRunner::Show(const json& s) {
  const uint32_t order = NeedOrder(s);
  RecordBuilder r(PT_SIZE_BLANK_VALUE);
  r.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(Int(s, "field", 0)));
  Say("  show order \"" + Need(s, "order") + "\" in the module's form");
  Report("MSG_BLANK_SHOW", ws_.Send(order, PT_MSG_BLANK_SHOW, r));
  return {};
}

// Adds a call to the exchange's model only; it belongs to no order until an "attach" step names
// it.
StepOutcome ScenarioRunner::AddCall(const json& s) {
  const std::string name = Need(s, "call");
  CallModel c;
  const std::string party = Str(s, "party", "A");
  // Only the first character counts, and an empty text becomes a space, so party[0] is not taken
  // from an empty string.
  c.party = party.empty() ? ' ' : party[0];
  // Party A starts in state 2, the state Talk demands of a connected called party; other parties
  // start in 0.
  c.state = static_cast<uint8_t>(Int(s, "state", c.party == 'A' ? 2 : 0));
  c.channel = static_cast<int32_t>(Int(s, "channel", -1));
  c.kind = static_cast<int32_t>(Int(s, "kind", 0));
  c.ani = Str(s, "ani");
  // Line data is taken as present when a calling number is given, unless the step says otherwise.
  c.lineData = Bool(s, "lineData", !c.ani.empty());
  c.lineParam = static_cast<int32_t>(Int(s, "lineParam", -1));
  c.category = static_cast<int32_t>(Int(s, "category", -1));
  c.routeText = Str(s, "route");
  c.info = Str(s, "info");
  c.dialledNumber = Str(s, "dialled");
  c.selectFlag = Bool(s, "select", false);
  c.time = ws_.clock ? ws_.clock() : -1.0;
  const uint32_t handle = ws_.AddCall(c);
  calls_[name] = handle;
  // Party A's call becomes the current call of the current session by default; with no session
  // open this is passed over.
  if (Bool(s, "current", c.party == 'A')) {
    if (SessionModel* session = ws_.Session(ws_.CurrentSession())) session->currentCall = handle;
  }
  Say("  the exchange has call \"" + name + "\" (" + std::to_string(handle) + "): party " +
      std::string(1, c.party) + ", channel " + std::to_string(c.channel) +
      (c.ani.empty() ? "" : ", calling number " + c.ani));
  return {};
}

// Serves both "attach" and "detach". Both names are resolved first, so an unknown one stops the
// step before anything changes.
StepOutcome ScenarioRunner::Attach(const json& s, bool attach) {
  const uint32_t order = NeedOrder(s);
  const uint32_t call = NeedCall(s, "call");
  const CallModel* c = ws_.Call(call);
  Say(std::string("  ") + (attach ? "attach" : "detach") + " call \"" + Need(s, "call") +
      "\" (party " + std::string(1, c->party) + ") " + (attach ? "to" : "from") + " order \"" +
      Need(s, "order") + "\"");
  ws_.AttachCall(order, call, attach);
  return {};
}

StepOutcome ScenarioRunner::SetCallState(const json& s) {
  const uint32_t call = NeedCall(s, "call");
  CallModel* c = ws_.Call(call);
  // The model changes before any message goes out, so a module that asks about the call while
  // handling the message meets the new state.
  c->state = static_cast<uint8_t>(Int(s, "state", c->state));
  Say("  call \"" + Need(s, "call") + "\" is now in state " + std::to_string(c->state));
  // Without "order" only the model changes, and this step sends the module nothing.
  if (s.contains("order")) {
    const uint32_t order = NeedOrder(s);
    RecordBuilder r(PT_SIZE_BLANK_VALUE);
    r.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(call));
    Report("MSG_BLANK_CALL_STATE", ws_.Send(order, PT_MSG_BLANK_CALL_STATE, r));
  }
  return {};
}

StepOutcome ScenarioRunner::Connect(const json& s) {
  const uint32_t order = NeedOrder(s);
  const OrderModel* o = ws_.Order(order);
  const std::string name = Str(s, "call", "B");
  const size_t messagesBefore = ws_.operatorMessages.size();
  // A second connect during a talk is a mistake in the scenario rather than a refusal to be
  // counted, so it ends the run.
  if (o->talking) throw StepError{"the order talks already; \"end\" its talk first"};
  Say("  connect and dial the called party of order \"" + Need(s, "order") + "\"");
  const Workstation::Connected c = ws_.ConnectCalledParty(
      order, static_cast<int32_t>(Int(s, "channel", 7)),
      s.contains("number") ? std::optional<std::string>(Str(s, "number")) : std::nullopt);
  // Stored before the result is tested, so later steps can name the call even when the connection
  // was refused.
  calls_[name] = c.call;
  if (!c.connected) {
    // An answered refusal counts as "no"; no answer at all leaves lastAnswer empty, and a later
    // "expect" sees "none".
    lastAnswer = c.answered ? std::optional<bool>(false) : std::nullopt;
    return Refusal(s, c.why + " of order \"" + Need(s, "order") + "\"", messagesBefore);
  }
  lastAnswer = true;
  // Here anything in "expect" other than true stands for an expected refusal, so success becomes a
  // failed check.
  if (s.contains("expect") && !(s.at("expect").is_boolean() && s.at("expect").get<bool>())) {
    return {false, true, "connect: a refusal was expected, the parties were connected"};
  }
  return {};
}

// Judges a refusal by the step's "expect". With "refused" or false the step succeeds; with another
// value it is a failed check; with no "expect" a problem is noted and the run goes on. The refusal
// is counted in all three cases.
StepOutcome ScenarioRunner::Refusal(const json& s, const std::string& what, size_t messagesBefore) {
  if (summary_ != nullptr) ++summary_->refused;
  const bool expected =
      s.contains("expect") && ((s.at("expect").is_string() && Str(s, "expect") == "refused") ||
                               (s.at("expect").is_boolean() && !s.at("expect").get<bool>()));
  // Brings the marks to the length of the message list before they are set. With messagesBefore =
  // 2 and four messages now, entries 2 and 3 are marked below.
  expectedMessages_.resize(ws_.operatorMessages.size(), false);
  if (expected) {
    // The messages the refusal showed are its reasons: expected with it.
    for (size_t i = messagesBefore; i < expectedMessages_.size(); ++i) expectedMessages_[i] = true;
    Say("    refused, as expected");
    return {};
  }
  if (s.contains("expect")) {
    return {false, true, what + "; the step expected it to succeed"};
  }
  Problem(what);
  return {};
}

// Simulates the talk second by second: the clock moves, then the module is told the duration, gets
// its timer tick and is asked to check the limit. The talk ends at the seconds asked for, at the
// money or ordered limit, or when the connection is gone.
StepOutcome ScenarioRunner::Talk(const json& s) {
  const uint32_t order = NeedOrder(s);
  OrderModel* o = ws_.Order(order);
  const int64_t seconds = Int(s, "seconds", 60);
  if (seconds < 1 || seconds > kMaxTalkSeconds)
    throw StepError{"\"seconds\" must lie in 1.." + std::to_string(kMaxTalkSeconds)};
  // At least 1, because it divides t in the loop below.
  const int64_t every = std::max<int64_t>(Int(s, "continueEvery", 30), 1);
  const bool cut = Bool(s, "cut", true);
  const size_t messagesBefore = ws_.operatorMessages.size();
  // Only parties the exchange connected talk.
  const ConnectionModel* connection = ws_.Connection(o->connection);
  const CallModel* b = ws_.Call(o->callB);
  // The order must be marked as talking, its connection must be in state 1 and the called party's
  // call in state 2; otherwise the step counts as a refusal and no second is simulated.
  if (!o->talking || connection == nullptr || connection->state != 1 || b == nullptr ||
      b->state != 2) {
    Say("  no talk: the called party of order \"" + Need(s, "order") + "\" is not connected");
    return Refusal(s, "order \"" + Need(s, "order") + "\" has no connected called party to talk to",
                   messagesBefore);
  }
  bool known = false;
  // A value that is not positive, or the largest int32, is treated as no ordered limit. known
  // keeps a failed request apart from a real 0.
  const int32_t limit = GetIntField(order, PT_FIELD_TALK_LIMIT, &known);
  ReportRequests();
  const auto money = ws_.MoneyLimit(order);
  Say("  talk of up to " + std::to_string(seconds) + " s" +
      (known && limit > 0 && limit < 2147483647 ? ", ordered limit " + std::to_string(limit) + " s"
                                                : std::string(", no ordered limit")) +
      (money ? ", the money pays for " + std::to_string(*money) + " s" : std::string()));
  // Results are counted and told once at the end. A talk of 200 seconds with "continueEvery" 60
  // sends 3 messages a second and 3 more at 60, 120 and 180, which makes 603.
  std::map<int32_t, int> asked;
  std::map<std::string, int> outcomes;
  int64_t talked = 0;
  for (int64_t t = 1; t <= seconds; ++t) {
    // The exchange cuts the talk when the account's money is used up, before the next second.
    if (auto paid = ws_.MoneyLimit(order); paid && t > *paid) {
      Say("    the money on the account pays for " + std::to_string(*paid) +
          " s: the exchange cuts the talk");
      // When 180 seconds are paid for, this is reached at t = 181, before the clock moves, so
      // talked stays 180.
      if (ConnectionModel* c = ws_.Connection(o->connection)) c->state = 0;
      break;
    }
    if (gStopRequested) throw StepError{"interrupted during the talk"};
    // The clock moves before the messages, so the time read while they are handled already
    // includes this second.
    Advance(1);
    talked = t;
    RecordBuilder field(PT_SIZE_BLANK_FIELD + 4);
    field.I32(PT_M_BLANK_FIELD_TYPE, PT_FIELD_TALK_DURATION).I32(PT_M_BLANK_FIELD_LENGTH, 4);
    field.I32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
    // The duration is written into the data area behind the field record, at the offset named in
    // the line above.
    field.I32(PT_SIZE_BLANK_FIELD, static_cast<int32_t>(t));
    const SendResult set = ws_.Send(order, PT_MSG_BLANK_SET_FIELD, field);
    const SendResult tick = ws_.SendBare(order, PT_MSG_BLANK_TIMER);
    RecordBuilder check(PT_SIZE_BLANK_VALUE);
    const SendResult checked = ws_.Send(order, PT_MSG_BLANK_CHECK_TALK_LIMIT, check);
    ++outcomes["set duration " + ResultCodeName(set.rc)];
    ++outcomes["timer " + ResultCodeName(tick.rc)];
    ++outcomes["check limit " + ResultCodeName(checked.rc)];
    if (t % every == 0) {
      RecordBuilder go(PT_SIZE_BLANK_VALUE);
      ++outcomes["talk continue " +
                 ResultCodeName(ws_.Send(order, PT_MSG_BLANK_TALK_CONTINUE, go).rc)];
    }
    for (const RequestEvent& e : ws_.TakeEvents()) ++asked[e.code];
    // Looked up anew each second, because the module can break the connection while it handles the
    // messages.
    const ConnectionModel* c = ws_.Connection(o->connection);
    if (c == nullptr || c->state != 1) {
      Say("    the module broke the connection at " + std::to_string(t) + " s");
      break;
    }
    // Tested after the second's messages, so with a limit of 180 the 180th second is still
    // reported to the module. "cut": false lets the talk run on. The connection's state is left as
    // it is here.
    if (cut && known && limit > 0 && limit < 2147483647 && t >= limit) {
      Say("    the ordered duration is reached at " + std::to_string(t) +
          " s: the exchange cuts the talk");
      break;
    }
    // Written past Say so that a talk of 600 seconds or more shows progress, every 300 seconds,
    // even inside a silent repeat.
    if (seconds >= 600 && t % 300 == 0) out_ << "    ... " << t << " s of talk\n" << std::flush;
  }
  Say("    " + std::to_string(talked) + " s talked, " + std::to_string(talked) + " timer ticks:");
  for (const auto& [what, n] : outcomes) Say("      " + what + " x" + std::to_string(n));
  for (const auto& [code, n] : asked)
    Say("      module asked " + RequestName(code) + " x" + std::to_string(n));
  if (s.contains("expect") && !(s.at("expect").is_boolean() && s.at("expect").get<bool>())) {
    return {false, true, "talk: a refusal was expected, the parties talked"};
  }
  return {};
}

StepOutcome ScenarioRunner::Wait(const json& s) {
  const int64_t seconds = Int(s, "seconds", 0);
  // The upper bound is 366 days of 86400 seconds.
  if (seconds < 0 || seconds > 366 * 86400) throw StepError{"\"seconds\" must lie in 0..31622400"};
  // The time passes in one jump; unlike Talk, this sends the module no timer ticks.
  Advance(seconds);
  Say("  " + std::to_string(seconds) + " s pass");
  return {};
}

StepOutcome ScenarioRunner::End(const json& s) {
  ws_.EndTalk(NeedOrder(s));
  return {};
}

// Asks the exchange's own rule, then the module whether it allows the command, and then sends the
// command. The outcome is weighed against the step's "expect", and an unexpected "no" is left to
// Refusal.
StepOutcome ScenarioRunner::Command(const json& s, int32_t check, int32_t command,
                                    const char* what) {
  const uint32_t order = NeedOrder(s);
  // Taken before anything can be shown, so that Refusal can tell this step's messages from earlier
  // ones.
  const size_t messagesBefore = ws_.operatorMessages.size();
  Say(std::string("  ") + what + " order \"" + Need(s, "order") + "\"");
  // The exchange's rule comes first: a closed order is not closed again.
  const OrderCommand rule = command == PT_MSG_BLANK_ARCHIVATE  ? OrderCommand::kArchive
                            : command == PT_MSG_BLANK_ANNULATE ? OrderCommand::kAnnul
                                                               : OrderCommand::kPostpone;
  if (const std::string refusal = ws_.OrderRefusal(order, rule); !refusal.empty()) {
    // The refusal is put before the operator like a message of the module, so an expected refusal
    // also marks it as expected. The module is not asked in this case.
    ws_.operatorMessages.push_back(refusal);
    Say("    the exchange refuses: " + refusal);
    lastAnswer = false;
    return Refusal(
        s, std::string("the exchange refused to ") + what + " order \"" + Need(s, "order") + "\"",
        messagesBefore);
  }
  // The answer to this question is only narrated; the command is sent even after a "no", and its
  // own answer decides.
  RecordBuilder can(PT_SIZE_BLANK_VALUE);
  const SendResult asked = Report(MessageName(check), ws_.Send(order, check, can));
  if (asked.ok)
    Say(std::string("    the module ") +
        (can.GetI32(PT_M_BLANK_VALUE) != 0 ? "allows it" : "does not allow it"));
  RecordBuilder r(PT_SIZE_BLANK_VALUE);
  const SendResult done = Report(MessageName(command), ws_.Send(order, command, r));
  // Three results are kept apart: yes, no, and no value when the message itself failed and the
  // record holds no answer to read.
  lastAnswer = done.ok ? std::optional<bool>(r.GetI32(PT_M_BLANK_VALUE) != 0) : std::nullopt;
  if (done.ok)
    Say(std::string("    the module answers ") + (r.GetI32(PT_M_BLANK_VALUE) != 0 ? "yes" : "no"));
  // Only a "yes" is counted; a message that went through with the answer "no" changed no total.
  if (lastAnswer && *lastAnswer && summary_ != nullptr) {
    if (command == PT_MSG_BLANK_ARCHIVATE) ++summary_->archived;
    if (command == PT_MSG_BLANK_ANNULATE) ++summary_->annulled;
    if (command == PT_MSG_BLANK_POSTPONE) ++summary_->postponed;
  }
  // The test for a text comes first, because get<bool> throws on a string.
  const bool refusalExpected =
      s.contains("expect") && (s.at("expect").is_string() || !s.at("expect").get<bool>());
  // "expect": true demands a clear yes, so a "no" and a missing answer both fail the check.
  if (s.contains("expect") && s.at("expect").is_boolean() && s.at("expect").get<bool>()) {
    if (!lastAnswer || !*lastAnswer) {
      return {false, true,
              std::string(what) + ": expected the answer yes, got " +
                  (lastAnswer ? "no" : "none (" + ResultCodeName(done.rc) + ")")};
    }
    return {};
  }
  if (lastAnswer && *lastAnswer) {
    if (refusalExpected)
      return {false, true, std::string(what) + ": expected the answer no, got yes"};
    return {};
  }
  return Refusal(s,
                 std::string("the module refused to ") + what + " order \"" + Need(s, "order") +
                     "\"" + (lastAnswer ? "" : " (" + ResultCodeName(done.rc) + ")"),
                 messagesBefore);
}

StepOutcome ScenarioRunner::Save(const json& s) {
  const uint32_t order = NeedOrder(s);
  Say("  save order \"" + Need(s, "order") + "\" into the database");
  const SendResult r = Report("MSG_BLANK_SAVE", ws_.StoreOrder(order));
  if (r.ok) {
    const OrderModel* o = ws_.Order(order);
    // The row is read back, so the size told is that of the state the database really holds.
    const auto row = ws_.Db().OrderById(o->id);
    Say("    " + std::to_string(row ? row->state.size() : 0) + " bytes of state kept with order " +
        std::to_string(o->id));
  }
  return {};
}

StepOutcome ScenarioRunner::Print(const json& s) {
  const uint32_t order = NeedOrder(s);
  Say("  print order \"" + Need(s, "order") + "\" with the template Incoming.fmt");
  const std::string printed = ws_.Print(order);
  std::map<std::string, int> outcome;
  // The requests made while printing are summed by name instead of being listed one by one.
  for (const RequestEvent& e : ws_.TakeEvents()) ++outcome[RequestName(e.code)];
  for (const auto& [what, n] : outcome)
    Say("      module asked " + what + " x" + std::to_string(n));
  Say("    ---- printed order ----");
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    // getline splits at the line feed only, so the carriage return of a CR LF ending is taken off
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Say("    | " + line);
  }
  Say("    -----------------------");
  return {};
}

// The name stays in orders_, so later steps such as "summary" or "load" can still refer to the
// order.
StepOutcome ScenarioRunner::Free(const json& s) {
  const uint32_t order = NeedOrder(s);
  Say("  free the blank of order \"" + Need(s, "order") + "\"");
  Report("MSG_FREE_OBJECT", ws_.FreeOrder(order));
  return {};
}

StepOutcome ScenarioRunner::Load(const json& s) {
  const std::string name = Need(s, "order");
  const uint32_t from = OrderNamed(Need(s, "from"));
  if (from == 0) throw StepError{"no order named \"" + Str(s, "from") + "\""};
  const OrderModel* o = ws_.Order(from);
  // A blank still held is freed first, so the order is not open twice. The model is read again
  // below, so FreeOrder must leave it in place.
  if (o->blank != 0) ws_.FreeOrder(from);
  SendResult r;
  const uint32_t order = ws_.LoadOrder(o->id, &r);
  Say("  load order \"" + Str(s, "from") + "\" from its saved state in the database");
  Report("MSG_CREATE_BLANK", r);
  if (order == 0)
    throw StepError{"the module did not load the saved state (" + ResultCodeName(r.rc) + ")"};
  // The new name may equal "from"; it then leads to the newly loaded order.
  orders_[name] = order;
  return {};
}

// Sends a message of the scenario's own making, with a zero size meaning no record at all. Fields
// are given by their offsets in the record and checked against its size.
StepOutcome ScenarioRunner::SendMessage(const json& s) {
  const uint32_t order = NeedOrder(s);
  const int32_t code = MessageCode(s.at("message"));
  const int64_t size = Int(s, "size", 13);
  if (size < 0 || size > 65536) throw StepError{"\"size\" must lie in 0..65536"};
  SendResult r;
  std::optional<RecordBuilder> record;
  if (size > 0) {
    record.emplace(static_cast<size_t>(size));
    if (s.contains("i32")) {
      for (const auto& [offset, value] : s.at("i32").items()) {
        const size_t at = Offset(offset, "i32");
        // The four bytes must fit: in a record of 13 bytes offset 9 is the last one allowed, since
        // 9 + 4 = 13.
        if (at + 4 > static_cast<size_t>(size))
          throw StepError{"field \"i32\": offset " + offset + " outside the record"};
        if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN ||
            value.get<int64_t>() > INT32_MAX)
          throw StepError{"field \"i32\": offset " + offset + ": not an int32"};
        record->I32(at, static_cast<int32_t>(value.get<int64_t>()));
      }
    }
    // Written after the "i32" values, so a byte given here wins where the two overlap.
    if (s.contains("u8")) {
      for (const auto& [offset, value] : s.at("u8").items()) {
        const size_t at = Offset(offset, "u8");
        if (at >= static_cast<size_t>(size))
          throw StepError{"field \"u8\": offset " + offset + " outside the record"};
        // The length is counted in UTF-8 bytes, so "A" passes while a Cyrillic letter, which takes
        // two, is refused.
        const bool text = value.is_string() && value.get<std::string>().size() == 1;
        if (!text &&
            (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 255))
          throw StepError{"field \"u8\": offset " + offset + ": not a byte"};
        const uint8_t byte = text ? static_cast<uint8_t>(value.get<std::string>()[0])
                                  : static_cast<uint8_t>(value.get<int64_t>());
        record->U8(at, byte);
      }
    }
    r = ws_.Send(order, code, *record);
  } else {
    r = ws_.SendBare(order, code);
  }
  Say("  send " + MessageName(code) + " to order \"" + Need(s, "order") + "\"");
  Report(MessageName(code), r);
  // The answer is read only from a record large enough to hold it; otherwise a later "expect" sees
  // no answer.
  lastAnswer = r.ok && record && size >= PT_SIZE_BLANK_VALUE
                   ? std::optional<bool>(record->GetI32(PT_M_BLANK_VALUE) != 0)
                   : std::nullopt;
  // Without "rc" any result code is accepted, so a scenario can provoke errors without failing.
  if (s.contains("rc") && r.rc != Int(s, "rc", 0)) {
    return {false, true,
            MessageName(code) + ": expected " +
                ResultCodeName(static_cast<int32_t>(Int(s, "rc", 0))) + ", got " +
                ResultCodeName(r.rc)};
  }
  return {};
}

// Tests what the step names and collects the mismatches, so one failed check tells them together.
// Without an "order" there is no row, and the queue, status and printed tests then fail.
StepOutcome ScenarioRunner::Expect(const json& s) {
  std::vector<std::string> failed;
  uint32_t order = 0;
  const OrderModel* o = nullptr;
  std::optional<OrderRow> row;
  if (s.contains("order")) {
    order = NeedOrder(s);
    o = ws_.Order(order);
    row = ws_.Db().OrderById(o->id);
  }
  if (s.contains("queue")) {
    const std::string queue = Str(s, "queue");
    if (!row || QueueName(row->queue) != queue) {
      failed.push_back("queue " + queue + " expected, the order is in " +
                       (row ? std::string(QueueName(row->queue)) : "no queue"));
    }
  }
  if (s.contains("status") && (!row || row->status != Int(s, "status", 0))) {
    failed.push_back("status " + std::to_string(Int(s, "status", 0)) + " expected, got " +
                     (row ? std::to_string(row->status) : "none"));
  }
  if (s.contains("state")) {
    // A mistake in the scenario, not a mismatch, so it ends the run instead of counting as a
    // failed check.
    if (order == 0) throw StepError{"\"state\" needs an \"order\""};
    SendResult r;
    const auto state = ws_.SavedState(order, &r);
    // Drops the requests that this reading of the state caused, so they do not appear under the
    // next step.
    ws_.TakeEvents();
    if (!state) {
      failed.push_back("the module did not save the state (" + ResultCodeName(r.rc) + ")");
    } else {
      NameValueList keys(*state);
      for (const auto& [key, value] : s.at("state").items()) {
        const std::string got = U(keys.Value(W(key)));
        // null asks for the key to be absent altogether; a key that is there with an empty value
        // does not satisfy it.
        if (value.is_null()) {
          if (keys.Has(W(key)))
            failed.push_back("key " + key + " expected absent, got \"" + got + "\"");
        } else if (got != value.get<std::string>()) {
          failed.push_back("key " + key + " = \"" + value.get<std::string>() +
                           "\" expected, got \"" + got + "\"");
        }
      }
    }
  }
  if (s.contains("shown")) {
    const std::string text = Str(s, "shown");
    bool found = false;
    expectedMessages_.resize(ws_.operatorMessages.size(), false);
    // Searches the whole message list for a part of the text and marks each match as expected, so
    // it is not listed as a problem at the end of the run.
    for (size_t i = 0; i < ws_.operatorMessages.size(); ++i) {
      if (ws_.operatorMessages[i].find(text) == std::string::npos) continue;
      found = true;
      expectedMessages_[i] = true;
    }
    if (!found) failed.push_back("the operator was not shown \"" + text + "\"");
  }
  if (s.contains("answer")) {
    const bool expected = Bool(s, "answer", true);
    // Compares with the answer left by the last "connect", command or "send" step; an empty one
    // matches neither yes nor no.
    if (!lastAnswer || *lastAnswer != expected) {
      failed.push_back(std::string("the module's answer ") + (expected ? "yes" : "no") +
                       " expected, got " + (lastAnswer ? (*lastAnswer ? "yes" : "no") : "none"));
    }
  }
  if (s.contains("printed")) {
    const std::string text = Str(s, "printed");
    if (!row || row->printed.find(text) == std::string::npos)
      failed.push_back("the printed order has no \"" + text + "\"");
  }
  Say("  check" + std::string(failed.empty() ? ": as expected" : ""));
  if (failed.empty()) return {};
  std::string message;
  for (const std::string& f : failed) message += (message.empty() ? "" : "; ") + f;
  return {false, true, message};
}

StepOutcome ScenarioRunner::Repeat(const json& s) {
  const int64_t times = Int(s, "times", 1);
  if (!s.contains("steps") || !s.at("steps").is_array())
    throw StepError{"\"steps\" must be an array"};
  const bool narrate = narrate_;
  // Several rounds run silently, or their narration would repeat itself; a single round keeps it.
  if (times > 1) narrate_ = false;
  if (times < 1 || times > kMaxRounds)
    throw StepError{"\"times\" must lie in 1.." + std::to_string(kMaxRounds)};
  // where_ holds one entry for each repeat now running, so its size is the nesting depth. The
  // limit bounds the recursion through RunStep.
  if (where_.size() >= static_cast<size_t>(kMaxRepeatDepth))
    throw StepError{"repeats nested deeper than " + std::to_string(kMaxRepeatDepth) + " levels"};
  // Gives about twenty progress lines: 1000 rounds report after every 50th.
  const int64_t every = std::max<int64_t>(times / 20, 1);
  // Adds this level's entry for Where; the exits below must take it off again, or later positions
  // would carry a stale round.
  where_.emplace_back();
  for (int64_t i = 1; i <= times; ++i) {
    const json& steps = s.at("steps");
    for (size_t j = 0; j < steps.size(); ++j) {
      where_.back() = " round " + std::to_string(i) + " step " + std::to_string(j + 1);
      if (gStopRequested) {
        where_.pop_back();
        narrate_ = narrate;
        throw StepError{"interrupted in round " + std::to_string(i)};
      }
      StepOutcome o = RunStep(steps[j]);
      // A broken step ends the whole repeat. The round and step are put in front of its message,
      // and nested repeats each add their own, the outermost coming first.
      if (!o.ok && !o.checkFailed) {
        where_.pop_back();
        narrate_ = narrate;
        o.message =
            "round " + std::to_string(i) + " step " + std::to_string(j + 1) + ": " + o.message;
        return o;
      }
      if (!o.ok) {
        // A failed check inside a round is counted; the rounds go on.
        if (summary_ != nullptr) {
          // Counted here because the repeat itself returns success, so Run does not see the
          // failure and cannot count it twice.
          ++summary_->failedChecks;
          if (summary_->error.empty())
            summary_->error = source_ + ": " + Where() + ": " + o.message;
        }
        Say("    CHECK FAILED: " + o.message);
      }
    }
    if (times >= 100 && i % every == 0)
      out_ << "    ... " << i << "/" << times << " rounds\n" << std::flush;
  }
  where_.pop_back();
  narrate_ = narrate;
  return {};
}

// Reads only the database row, not the module, so it also works after the order's blank has been
// freed.
StepOutcome ScenarioRunner::Summary(const json& s) {
  const uint32_t order = NeedOrder(s);
  const OrderModel* o = ws_.Order(order);
  const auto row = ws_.Db().OrderById(o->id);
  if (!row) throw StepError{"the order is not in the database"};
  NameValueList keys(W(row->state));
  Say("  order \"" + Need(s, "order") + "\" as the database keeps it:");
  Say("    number " + std::to_string(row->orderNumber) + ", queue " +
      std::string(QueueName(row->queue)) + ", status " + std::to_string(row->status));
  // The array sets the order of the printed lines; the first of each pair is the key in the saved
  // state.
  const std::pair<const char*, const char*> shown[] = {
      {"5", "calling point"},    {"6", "code"},
      {"7", "calling operator"}, {"8", "order there"},
      {"11", "called party"},    {"10", "phones"},
      {"14", "ordered seconds"}, {"16", "services"},
      {"15", "service notes"},   {"22", "talk seconds"},
      {"19", "dialled number"},  {"25", "charged"},
      {"23", "final sum"}};
  for (const auto& [key, label] : shown) {
    std::string v = U(keys.Value(key));
    // Keys 25 and 23 hold money and are brought to the form used elsewhere in the narration; an
    // empty one stays empty and is skipped below.
    if (std::string(key) == "25" || std::string(key) == "23") v = StateMoneyText(v);
    if (!v.empty()) Say(std::string("    ") + label + ": " + v);
  }
  if (row->state.empty()) Say("    (no saved state)");
  // A negative number means that the order has no calling point, and so no account to show.
  if (row->callingPoint >= 0) {
    if (auto point = ws_.Db().CallingPointById(row->callingPoint)) {
      Say("    account of " + point->name + ": " + MoneyText(point->balance));
    }
  }
  return {};
}

}  // namespace pt::host
