#include "blank/blank_history.h"

#include <algorithm>

#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/date_time.h"
#include "support/errors.h"
#include "support/numbers.h"

namespace pt {
namespace {

bool LineLess(const std::string& a, std::string_view b) {
  return CompareText(a, b) < 0;
}

void AppendDigits(std::string& out, int value, int digits) {
  char buf[8];
  for (int i = digits - 1; i >= 0; --i) {
    buf[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(buf, static_cast<size_t>(digits));
}

// Characters [first, first + count) of a line (1-based, as the compact form counts them),
// trimmed and read as an integer; false when missing or not an integer.
bool ReadPiece(std::string_view line, size_t first, size_t count, int32_t& out) {
  if (line.size() < first) return false;
  return TryParseInt(TrimView(line.substr(first - 1, count)), out);
}

// The time of a stored line: the parts of its 14 digits (before the first separator), or of the
// date-time 0 when they are not a valid time, as GetItem reads them. Lines written by Add are
// read straight from their digits; anything else goes the long way through the date-time.
DateTimeParts StampParts(std::string_view line) {
  const size_t bar = line.find(tBlankHistory::kSeparator);
  const std::string_view stamp =
      bar == std::string_view::npos ? std::string_view() : line.substr(0, bar);
  if (stamp.size() == 14 &&
      std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    auto number = [&](size_t at, size_t n) {
      int v = 0;
      for (size_t i = at; i < at + n; ++i) v = v * 10 + (stamp[i] - '0');
      return v;
    };
    DateTimeParts p{
        number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), number(12, 2), 0};
    if (p.year >= 1 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
        p.day <= DaysInMonth(p.year, p.month) && p.hour <= 23 && p.minute <= 59 && p.second <= 59) {
      return p;
    }
  }
  return DecodeDateTime(stamp.empty() ? 0 : Text14ToDateTime(stamp, 0));
}

std::string_view TextOf(std::string_view line) {
  const size_t bar = line.find(tBlankHistory::kSeparator);
  return bar == std::string_view::npos ? line : line.substr(bar + 1);
}

// The date-time `seconds` after the start of day `day` (days since 30 December 1899). The offset
// may run past the day either way. Days before 30 December 1899 count their time of day away from
// zero, as every date-time of the system does, so the time is worked out on a linear scale of
// seconds first: adding the offset to such a date-time directly would move the time backwards.
double Moment(int64_t day, int64_t seconds) {
  constexpr int64_t kDay = 86400;
  const int64_t total = day * kDay + seconds;
  int64_t d = total / kDay;
  if (total % kDay < 0) --d;
  const double fraction = static_cast<double>(total - d * kDay) / kSecondsPerDay;
  return d >= 0 ? static_cast<double>(d) + fraction : static_cast<double>(d) - fraction;
}

}  // namespace

int32_t tBlankHistory::Add(std::string_view text, double dateTime) {
  std::string line = DateTimeToText14(dateTime);
  line.push_back(kSeparator);
  line.append(text);
  return AddLine(std::move(line));
}

int32_t tBlankHistory::AddLine(std::string line, bool afterEqual) {
  // Entries mostly arrive in time order: append without a search when the line sorts last.
  const int order = FLines.empty() ? -1 : CompareText(FLines.back(), line);
  if (order < 0 || (afterEqual && order == 0)) {
    FLines.push_back(std::move(line));
    return Count() - 1;
  }
  auto at = afterEqual
                ? std::upper_bound(FLines.begin(), FLines.end(), std::string_view(line),
                                   [](std::string_view a, const std::string& b) {
                                     return CompareText(a, b) < 0;
                                   })
                : std::lower_bound(FLines.begin(), FLines.end(), std::string_view(line), LineLess);
  at = FLines.insert(at, std::move(line));
  return static_cast<int32_t>(at - FLines.begin());
}

bool tBlankHistory::GetItem(int32_t index, double& dateTime, std::string& text) const {
  dateTime = 0;
  text.clear();
  if (index < 0 || index >= Count()) return false;
  std::string_view line = FLines[static_cast<size_t>(index)];
  size_t bar = line.find(kSeparator);
  if (bar == std::string_view::npos) {
    text.assign(line);
    return true;
  }
  dateTime = Text14ToDateTime(line.substr(0, bar), 0);
  text.assign(line.substr(bar + 1));
  return true;
}

std::vector<std::string> tBlankHistory::SaveToCompact() const {
  std::vector<std::string> out;
  out.reserve(FLines.size() * 2);
  DateTimeParts prev;
  for (size_t i = 0; i < FLines.size(); ++i) {
    // The hour (t * 24 cut to a whole number) is taken from the split time, the same parts the
    // hour line is written from, so a line and its items can never disagree on the hour; it also
    // holds for days before 30 December 1899, where t * 24 would count the wrong way.
    const DateTimeParts p = StampParts(FLines[i]);
    if (i == 0 || p.year != prev.year || p.month != prev.month || p.day != prev.day ||
        p.hour != prev.hour) {
      std::string hour = "H";
      AppendDigits(hour, p.year, 4);
      AppendDigits(hour, p.month, 2);
      AppendDigits(hour, p.day, 2);
      AppendDigits(hour, p.hour, 2);
      out.push_back(std::move(hour));
      prev = p;
    }
    const std::string_view text = TextOf(FLines[i]);
    std::string item = "I";
    item.reserve(5 + text.size());
    AppendDigits(item, p.minute, 2);
    AppendDigits(item, p.second, 2);
    item.append(text);
    out.push_back(std::move(item));
  }
  return out;
}

void tBlankHistory::LoadFromCompact(std::span<const std::string_view> lines) {
  Clear();
  // The current hour: its day and its start in seconds of that day; 30 December 1899 00:00
  // before the first valid hour line.
  int64_t baseDay = 0;
  int64_t baseSeconds = 0;
  // The 14-digit stamp of the hour's first second, to which in-range items add their digits.
  std::string hourStamp = "1899123000";
  std::string line14;
  for (std::string_view line : lines) {
    if (line.empty()) continue;
    if (line[0] == 'I') {
      int32_t minutes = 0;
      int32_t seconds = 0;
      if (!ReadPiece(line, 2, 2, minutes) || !ReadPiece(line, 4, 2, seconds)) continue;
      std::string_view text = line.size() > 5 ? line.substr(5) : std::string_view();
      if (minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59) {
        line14.assign(hourStamp);
        AppendDigits(line14, minutes, 2);
        AppendDigits(line14, seconds, 2);
        line14.push_back(kSeparator);
        line14.append(text);
        AddLine(std::move(line14), true);
      } else {
        std::string moved =
            DateTimeToText14(Moment(baseDay, baseSeconds + int64_t{minutes} * 60 + seconds));
        moved.push_back(kSeparator);
        moved.append(text);
        AddLine(std::move(moved), true);
      }
    } else if (line[0] == 'H') {
      DateTimeParts p;
      if (!ReadPiece(line, 2, 4, p.year) || !ReadPiece(line, 6, 2, p.month) ||
          !ReadPiece(line, 8, 2, p.day) || !ReadPiece(line, 10, 2, p.hour)) {
        continue;
      }
      double day = 0;
      double check = 0;
      if (!TryEncodeDate(p.year, p.month, p.day, day) || !TryEncodeTime(p.hour, 0, 0, 0, check)) {
        throw ConvertError("history: the hour line \"" + std::string(line) +
                           "\" names no valid date and hour");
      }
      baseDay = static_cast<int64_t>(day);
      baseSeconds = int64_t{p.hour} * 3600;
      hourStamp.clear();
      AppendDigits(hourStamp, p.year, 4);
      AppendDigits(hourStamp, p.month, 2);
      AppendDigits(hourStamp, p.day, 2);
      AppendDigits(hourStamp, p.hour, 2);
    }
  }
}

void tBlankHistory::LoadFromCompact(const std::vector<std::string>& lines) {
  std::vector<std::string_view> views(lines.begin(), lines.end());
  LoadFromCompact(std::span<const std::string_view>(views));
}

std::string tBlankHistory::Render() const {
  std::string out;
  DateTimeParts prev;
  double t = 0;
  std::string s;
  for (int32_t i = 0; i < Count(); ++i) {
    GetItem(i, t, s);
    DateTimeParts p = DecodeDateTime(t);
    if (i == 0 || p.year != prev.year || p.month != prev.month || p.day != prev.day) {
      out += FormatDateTime("DD MMMM YYYY", t);
      out += "\r\n";
    }
    prev = p;
    out += FormatDateTime("  HH:NN:SS ", t);
    out += s;
    out += "\r\n";
  }
  return out;
}

}  // namespace pt
