#include "blank/blank_history.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/date_time.h"
#include "support/errors.h"
#include "support/numbers.h"

namespace pt {
namespace {

// The last `digits` decimal digits of the value.
void PutDigits(char* out, int value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters [first, first + count) of a line (1-based, as the compact form counts them),
// trimmed and read as an integer; false when missing or not an integer.
bool ReadPiece(std::string_view line, size_t first, size_t count, int32_t& out) {
  if (line.size() < first) return false;
  return TryParseInt(TrimView(line.substr(first - 1, count)), out);
}

// The minutes and seconds of an item line "I" + "NNSS" + text. Four plain digits, as the module
// writes them, are read straight; anything else as ReadPiece reads it.
bool ReadItemTime(std::string_view line, int32_t& minutes, int32_t& seconds) {
  if (line.size() >= 5 && IsDigit(line[1]) && IsDigit(line[2]) && IsDigit(line[3]) &&
      IsDigit(line[4])) {
    minutes = (line[1] - '0') * 10 + (line[2] - '0');
    seconds = (line[3] - '0') * 10 + (line[4] - '0');
    return true;
  }
  return ReadPiece(line, 2, 2, minutes) && ReadPiece(line, 4, 2, seconds);
}

// The parts of a line's time stamp (its text before the first separator) when it is 14 digits
// that make a valid time, as lines written by Add are; false otherwise.
bool StampDigits(std::string_view stamp, DateTimeParts& p) {
  if (stamp.size() != 14 || !std::all_of(stamp.begin(), stamp.end(), IsDigit)) return false;
  auto number = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (stamp[i] - '0');
    return v;
  };
  p = {number(0, 4), number(4, 2), number(6, 2), number(8, 2), number(10, 2), number(12, 2), 0};
  return p.year >= 1 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= DaysInMonth(p.year, p.month) && p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

// The 14 digits of a stamp as one number: numbers order as the digits do.
uint64_t StampNumber(int64_t hour, int minute, int second) {
  return static_cast<uint64_t>(hour * 10000 + minute * 100 + second);
}
int64_t HourNumber(const DateTimeParts& p) {
  return ((int64_t{p.year} * 100 + p.month) * 100 + p.day) * 100 + p.hour;
}

// The number of the line's time stamp when it starts with one (14 digits of a valid time, then the
// separator); 0 otherwise.
uint64_t StampOf(std::string_view line) {
  DateTimeParts p;
  if (line.size() <= 14 || line[14] != tBlankHistory::kSeparator ||
      !StampDigits(line.substr(0, 14), p)) {
    return 0;
  }
  return StampNumber(HourNumber(p), p.minute, p.second);
}

// CompareText of two stored lines. Lines start with their 14 time digits: where two lines first
// differ in two digits there, those digits decide, whatever the letter case of the rest.
int CompareLines(std::string_view a, std::string_view b) {
  const size_t n = std::min({a.size(), b.size(), size_t{14}});
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time: the lowest differing byte of the words is the first one.
    for (; i + 8 <= n; i += 8) {
      uint64_t x = 0;
      uint64_t y = 0;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x != y) {
        i += static_cast<size_t>(std::countr_zero(x ^ y) / 8);
        break;
      }
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  if (i < n && IsDigit(a[i]) && IsDigit(b[i])) return a[i] < b[i] ? -1 : 1;
  return CompareText(a, b);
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
  const size_t start = FText.size();
  FText.append(DateTimeToText14(dateTime));
  FText.push_back(kSeparator);
  FText.append(text);
  return PlaceLast(start, StampOf(std::string_view(FText).substr(start)));
}

int tBlankHistory::Compare(const Span& a, const Span& b) const {
  return CompareStamped(a, b.stamp, Line(b));
}

int tBlankHistory::CompareStamped(const Span& a, uint64_t bStamp, std::string_view b) const {
  // Two different stamps decide by themselves: their first differing digits are where the lines
  // first differ. Anything else compares the lines.
  if (a.stamp != bStamp && a.stamp != 0 && bStamp != 0) return a.stamp < bStamp ? -1 : 1;
  return CompareLines(Line(a), b);
}

int32_t tBlankHistory::PlaceLast(size_t start, uint64_t stamp, bool afterEqual) {
  if (FText.size() > std::numeric_limits<uint32_t>::max()) {
    FText.resize(start);
    throw std::length_error("history too long");
  }
  const auto offset = static_cast<uint32_t>(start);
  const auto length = static_cast<uint32_t>(FText.size() - start);
  // Entries mostly arrive in time order: append without a search when the line sorts last.
  const int order = FLines.empty() ? -1
                                   : CompareStamped(FLines.back(), stamp,
                                                    std::string_view(FText.data() + start, length));
  if (order < 0 || (afterEqual && order == 0)) {
    FLines.push_back({offset, length, stamp});
    return Count() - 1;
  }
  const Span span{offset, length, stamp};
  auto before = [this](const Span& a, const Span& b) { return Compare(a, b) < 0; };
  auto at = afterEqual ? std::upper_bound(FLines.begin(), FLines.end(), span, before)
                       : std::lower_bound(FLines.begin(), FLines.end(), span, before);
  at = FLines.insert(at, span);
  return static_cast<int32_t>(at - FLines.begin());
}

bool tBlankHistory::GetItem(int32_t index, double& dateTime, std::string& text) const {
  dateTime = 0;
  text.clear();
  if (index < 0 || index >= Count()) return false;
  std::string_view line = Line(index);
  size_t bar = line.find(kSeparator);
  if (bar == std::string_view::npos) {
    text.assign(line);
    return true;
  }
  dateTime = Text14ToDateTime(line.substr(0, bar), 0);
  text.assign(line.substr(bar + 1));
  return true;
}

tBlankHistory::CompactItem tBlankHistory::CompactLine(const Span& span) const {
  const std::string_view line = Line(span);
  CompactItem item;
  item.hour[0] = 'H';
  item.head[0] = 'I';
  // A valid stamp's digits are the compact lines' digits.
  if (span.stamp != 0) {
    std::memcpy(item.hour + 1, line.data(), 10);
    std::memcpy(item.head + 1, line.data() + 10, 4);
    item.hourNumber = static_cast<int64_t>(span.stamp / 10000);
    item.text = line.substr(15);
    return item;
  }
  const size_t bar = line.find(kSeparator);
  const std::string_view stamp =
      bar == std::string_view::npos ? std::string_view() : line.substr(0, bar);
  item.text = bar == std::string_view::npos ? line : line.substr(bar + 1);
  DateTimeParts p;
  // Anything else goes the long way through the date-time, 0 when it is not a valid time, as
  // GetItem reads it. The hour (t * 24 cut to a whole number) is taken from the split time, the
  // same parts the hour line is written from, so a line and its items can never disagree on the
  // hour; it also holds for days before 30 December 1899, where t * 24 would count the wrong way.
  p = DecodeDateTime(stamp.empty() ? 0 : Text14ToDateTime(stamp, 0));
  PutDigits(item.hour + 1, p.year, 4);
  PutDigits(item.hour + 5, p.month, 2);
  PutDigits(item.hour + 7, p.day, 2);
  PutDigits(item.hour + 9, p.hour, 2);
  item.hourNumber = HourNumber(p);
  PutDigits(item.head + 1, p.minute, 2);
  PutDigits(item.head + 3, p.second, 2);
  return item;
}

std::vector<std::string> tBlankHistory::SaveToCompact() const {
  std::vector<std::string> out;
  out.reserve(FLines.size() * 2);
  ForEachCompactLine([&out](std::string_view head, std::string_view tail) {
    std::string& line = out.emplace_back(head);
    line.append(tail);
  });
  return out;
}

void tBlankHistory::LoadFromCompact(std::span<const std::string_view> lines) {
  Clear();
  size_t room = 0;
  for (std::string_view line : lines) room += line.size() + 10;
  FText.reserve(room);
  FLines.reserve(lines.size());
  // The current hour: its day and its start in seconds of that day; 30 December 1899 00:00
  // before the first valid hour line.
  int64_t baseDay = 0;
  int64_t baseSeconds = 0;
  // The 14-digit stamp of the hour's first second, to which in-range items add their digits.
  char hourStamp[10] = {'1', '8', '9', '9', '1', '2', '3', '0', '0', '0'};
  int64_t hourNumber = HourNumber({1899, 12, 30, 0, 0, 0, 0});
  for (std::string_view line : lines) {
    if (line.empty()) continue;
    if (line[0] == 'I') {
      int32_t minutes = 0;
      int32_t seconds = 0;
      if (!ReadItemTime(line, minutes, seconds)) continue;
      std::string_view text = line.size() > 5 ? line.substr(5) : std::string_view();
      const size_t start = FText.size();
      if (minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59) {
        char stamp[15];
        std::memcpy(stamp, hourStamp, sizeof hourStamp);
        PutDigits(stamp + 10, minutes, 2);
        PutDigits(stamp + 12, seconds, 2);
        stamp[14] = kSeparator;
        FText.append(stamp, sizeof stamp);
        FText.append(text);
        // The hour line was checked, the minutes and seconds are in range.
        PlaceLast(start, StampNumber(hourNumber, minutes, seconds), true);
      } else {
        FText.append(
            DateTimeToText14(Moment(baseDay, baseSeconds + int64_t{minutes} * 60 + seconds)));
        FText.push_back(kSeparator);
        FText.append(text);
        PlaceLast(start, StampOf(std::string_view(FText).substr(start)), true);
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
      hourNumber = HourNumber(p);
      PutDigits(hourStamp, p.year, 4);
      PutDigits(hourStamp + 4, p.month, 2);
      PutDigits(hourStamp + 6, p.day, 2);
      PutDigits(hourStamp + 8, p.hour, 2);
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
