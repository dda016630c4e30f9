#include "blank/blank_state.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "blank/rmt_blank.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "support/line_break.h"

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

// A line "H.<index>=value" of a state text.
struct HistoryKey {
  int32_t index;
  std::string_view value;
};

// The values of "H.0" … "H.<count-1>" among the keys found, in index order; the first line of a
// name counts. A missing key would be an empty line, and an empty line adds nothing to the
// history, so only the keys present are collected: the work follows the text, not the count.
std::vector<std::string_view> HistoryLines(std::vector<HistoryKey>& found, int32_t count) {
  auto byIndex = [](const HistoryKey& a, const HistoryKey& b) { return a.index < b.index; };
  // Saved in index order as a rule: sorted only when they are not.
  if (!std::is_sorted(found.begin(), found.end(), byIndex)) {
    std::stable_sort(found.begin(), found.end(), byIndex);
  }
  std::vector<std::string_view> lines;
  lines.reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    if (found[i].index >= count) break;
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
  // every "H.<i>" into the list appends them in order: the lines go straight into the text,
  // and the count, known at the end, goes in before them.
  const size_t countAt = text.size();
  text.reserve(countAt + static_cast<size_t>(FHistory.Count()) * 80 + 32);
  int32_t count = 0;
  FHistory.ForEachCompactLine([&text, &count](std::string_view head, std::string_view tail) {
    char start[32] = {'H', '.'};
    char* end = std::to_chars(start + 2, start + 16, count++).ptr;
    *end++ = '=';
    end = std::copy(head.begin(), head.begin() + std::min<size_t>(head.size(), 15), end);
    text.append(start, static_cast<size_t>(end - start));
    const size_t at = text.size();
    text.append(tail);
    // An entry's text may hold line breaks (from a host's text); the line keeps them as blanks.
    // The search reads the entry, not the bytes just written, which the processor may not have
    // stored yet.
    for (size_t i = FindLineBreak(tail, 0); i < tail.size(); i = FindLineBreak(tail, i + 1)) {
      text[at + i] = ' ';
    }
    text.append("\r\n");
  });
  std::string countLine(kHistoryCountKey);
  countLine.append("=").append(std::to_string(count)).append("\r\n");
  text.insert(countAt, countLine);
  return text;
}

void tRMTBlank::LoadState(std::string_view text) {
  // One pass over the text: the first line of every base key and the history lines.
  enum Key {
    kHostTag,
    kOrderNumber,
    kOrderTime,
    kProcTime,
    kExecTime,
    kStatus,
    kFirstOper,
    kLastOper,
    kCloseTime,
    kZakDur,
    kExecTimeFallback,
    kHistoryCount,
    kKeyCount
  };
  static constexpr std::string_view kNames[kKeyCount] = {
      kHostTagKey,   kOrderNumberKey, kOrderTimeKey,        kProcTimeKey,
      kExecTimeKey,  kStatusKey,      kFirstOperKey,        kLastOperKey,
      kCloseTimeKey, kZakDurKey,      kExecTimeFallbackKey, kHistoryCountKey};
  std::string_view values[kKeyCount];
  bool found[kKeyCount] = {};
  std::vector<HistoryKey> history;
  history.reserve(text.size() / 48 + 4);
  NameValueReader reader(text);
  std::string_view line;
  size_t nameLength = 0;
  while (reader.Next(line, nameLength)) {
    if (nameLength == NameValueReader::kNoName) continue;
    const std::string_view name = line.substr(0, nameLength);
    const std::string_view value = line.substr(nameLength + 1);
    if (const int32_t index = HistoryIndexOf(name, std::numeric_limits<int32_t>::max());
        index >= 0) {
      history.push_back({index, value});
      continue;
    }
    for (int k = 0; k < kKeyCount; ++k) {
      if (!found[k] && kNames[k].size() == name.size() && SameText(kNames[k], name)) {
        found[k] = true;
        values[k] = value;
        break;
      }
    }
  }
  const double now = Now();
  FHostTag = ParseIntOr(values[kHostTag], 0);
  FOrderNumber = ParseIntOr(values[kOrderNumber], -1);
  FOrderTime = Text14ToDateTime(values[kOrderTime], now);
  FProcTime = Text14ToDateTime(values[kProcTime], now);
  FExecTime = Text14ToDateTime(found[kExecTime] ? values[kExecTime] : values[kExecTimeFallback], 0);
  FStatus = ParseIntOr(values[kStatus], kStatusInService);
  FFirstOper = ParseIntOr(values[kFirstOper], -1);
  FLastOper = ParseIntOr(values[kLastOper], -1);
  FCloseTime = Text14ToDateTime(values[kCloseTime], 0);
  FZakDur = ParseIntOr(values[kZakDur], -1);
  FHistory.Clear();
  const int32_t count = ParseIntOr(values[kHistoryCount], 0);
  if (count <= 0) return;
  const std::vector<std::string_view> lines = HistoryLines(history, count);
  FHistory.LoadFromCompact(std::span<const std::string_view>(lines));
}

}  // namespace pt
