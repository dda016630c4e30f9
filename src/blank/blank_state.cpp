#include "blank/blank_state.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "blank/rmt_blank.h"
#include "support/clock.h"
#include "support/date_time.h"

namespace pt {
namespace {

// The base keys, in the order a fresh state text lists them.
constexpr std::string_view kHostTagKey = "0";
constexpr std::string_view kOrderNumberKey = "1";
constexpr std::string_view kOrderTimeKey = "2";
constexpr std::string_view kProcTimeKey = "3";
constexpr std::string_view kExecTimeKey = "50";
constexpr std::string_view kStatusKey = "99.-1";
constexpr std::string_view kFirstOperKey = "99.-10";
constexpr std::string_view kLastOperKey = "99.-11";
constexpr std::string_view kCloseTimeKey = "99.-12";
constexpr std::string_view kZakDurKey = "14";
// Read when the text has no line "50".
constexpr std::string_view kExecTimeFallbackKey = "ExecTime";

// The history index a line name stands for: "H." (either case) followed by the index in decimal
// without leading zeros, below `count`; -1 for any other name.
int32_t HistoryIndexOf(std::string_view name, int32_t count) {
  if (name.size() < 3 || name.size() > 12) return -1;
  if ((name[0] != 'H' && name[0] != 'h') || name[1] != '.') return -1;
  std::string_view digits = name.substr(2);
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value < count ? static_cast<int32_t>(value) : -1;
}

// The values of "H.0" … "H.<count-1>" that the text holds, in index order; the first line of a
// name counts. A missing key would be an empty line, and an empty line adds nothing to the
// history, so only the keys present are collected: the work follows the text, not the count.
std::vector<std::string_view> HistoryLines(const NameValueList& state, int32_t count) {
  struct Found {
    int32_t index;
    std::string_view value;
  };
  std::vector<Found> found;
  for (size_t i = 0; i < state.Count(); ++i) {
    std::string_view line = state.LineView(i);
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    int32_t index = HistoryIndexOf(line.substr(0, eq), count);
    if (index >= 0) found.push_back({index, line.substr(eq + 1)});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.index < b.index; });
  std::vector<std::string_view> lines;
  lines.reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0 && found[i].index == found[i - 1].index) continue;
    lines.push_back(found[i].value);
  }
  return lines;
}

}  // namespace

int32_t ReadStateInt(const NameValueList& state, std::string_view name, int32_t defaultValue) {
  return ParseIntOr(state.Value(name), defaultValue);
}

double ReadStateDateTime(const NameValueList& state, std::string_view name, double defaultValue) {
  return Text14ToDateTime(state.Value(name), defaultValue);
}

Money ReadStateMoney(const NameValueList& state, std::string_view name, Money defaultValue) {
  Money value = defaultValue;
  return TryParseMoney(state.Value(name), value) ? value : defaultValue;
}

void WriteStateInt(NameValueList& state, std::string_view name, int32_t value) {
  state.Set(name, std::to_string(value));
}

void WriteStateDateTime(NameValueList& state, std::string_view name, double value) {
  state.Set(name, DateTimeToText14(value));
}

void WriteStateMoney(NameValueList& state, std::string_view name, Money value) {
  state.Set(name, MoneyToText(value));
}

void WriteStateText(NameValueList& state, std::string_view name, std::string_view value) {
  // A value is one line of the state: a line break inside it (from a host's text) would end it
  // there and start a line of its own, which could even pass for another key.
  if (value.find_first_of("\r\n") == std::string_view::npos) {
    state.Set(name, value);
    return;
  }
  std::string line(value);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  state.Set(name, line);
}

std::string tRMTBlank::SaveState() {
  NameValueList state;
  WriteStateInt(state, kHostTagKey, GetHostTag());
  WriteStateInt(state, kOrderNumberKey, GetOrderNumber());
  WriteStateDateTime(state, kOrderTimeKey, GetOrderTime());
  WriteStateDateTime(state, kProcTimeKey, GetProcTime());
  WriteStateDateTime(state, kExecTimeKey, GetExecTime());
  WriteStateInt(state, kStatusKey, GetStatus());
  WriteStateInt(state, kFirstOperKey, GetFirstOper());
  WriteStateInt(state, kLastOperKey, GetLastOper());
  WriteStateDateTime(state, kCloseTimeKey, GetCloseTime());
  WriteStateInt(state, kZakDurKey, GetZakDur());
  std::string text = state.Text();
  if (FHistory.Count() == 0) return text;
  // The base keys hold no history key and no compact line is empty, so writing "H.Count" and
  // every "H.<i>" into the list appends them in order: append the lines directly.
  const std::vector<std::string> lines = FHistory.SaveToCompact();
  size_t size = text.size() + 24;
  for (const std::string& line : lines) size += line.size() + 16;
  text.reserve(size);
  text.append(kHistoryCountKey).append("=").append(std::to_string(lines.size())).append("\r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    text.append(kHistoryLineKeyPrefix).append(std::to_string(i)).append("=");
    // An entry's text may hold line breaks (from a host's text); the line keeps them as blanks.
    for (char c : lines[i]) text.push_back(c == '\r' || c == '\n' ? ' ' : c);
    text.append("\r\n");
  }
  return text;
}

void tRMTBlank::LoadState(std::string_view text) {
  const NameValueList state(text);
  const double now = Now();
  FHostTag = ReadStateInt(state, kHostTagKey, 0);
  FOrderNumber = ReadStateInt(state, kOrderNumberKey, -1);
  FOrderTime = ReadStateDateTime(state, kOrderTimeKey, now);
  FProcTime = ReadStateDateTime(state, kProcTimeKey, now);
  FExecTime = state.Has(kExecTimeKey) ? ReadStateDateTime(state, kExecTimeKey, 0)
                                      : ReadStateDateTime(state, kExecTimeFallbackKey, 0);
  FStatus = ReadStateInt(state, kStatusKey, kStatusInService);
  FFirstOper = ReadStateInt(state, kFirstOperKey, -1);
  FLastOper = ReadStateInt(state, kLastOperKey, -1);
  FCloseTime = ReadStateDateTime(state, kCloseTimeKey, 0);
  FZakDur = ReadStateInt(state, kZakDurKey, -1);
  FHistory.Clear();
  const int32_t count = ReadStateInt(state, kHistoryCountKey, 0);
  if (count <= 0) return;
  const std::vector<std::string_view> lines = HistoryLines(state, count);
  FHistory.LoadFromCompact(std::span<const std::string_view>(lines));
}

}  // namespace pt
