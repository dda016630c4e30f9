/*
 * Converts between typed dates or times and date-time doubles. Both parsers split the text into
 * numbers with SplitNumbers, check how many there are, and leave the calendar and clock limits to
 * the encoding functions.
 */
#include "support/short_date.h"

#include <vector>

#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/date_time.h"

namespace pt {
namespace {

// The numbers of `text` between `separator`s: each trimmed, digits only, at most 4 digits.
bool SplitNumbers(std::string_view text, char separator, std::vector<int>& numbers) {
  numbers.clear();
  for (;;) {
    const size_t end = text.find(separator);
    const std::string_view piece = TrimView(text.substr(0, end));
    // An empty piece refuses "1..2" as well as a part left blank; the length limit keeps the value
    // below 10000.
    if (piece.empty() || piece.size() > 4) return false;
    int value = 0;
    for (const char c : piece) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    numbers.push_back(value);
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

bool ParseShortDate(std::string_view text, double& date) {
  std::vector<int> n;
  if (!SplitNumbers(text, '.', n) || n.size() != 3) return false;
  int year = n[2];
  const std::string_view yearText = TrimView(text.substr(text.rfind('.') + 1));
  // The typed length decides, not the value: "49" becomes 2049 and "50" becomes 1950, while longer
  // years are taken as they stand.
  if (yearText.size() <= 2) year += year < 50 ? 2000 : 1900;
  return TryEncodeDate(year, n[1], n[0], date);
}

bool ParseShortTime(std::string_view text, double& time) {
  std::vector<int> n;
  if (!SplitNumbers(text, ':', n) || n.size() < 2 || n.size() > 3) return false;
  return TryEncodeTime(n[0], n[1], n.size() == 3 ? n[2] : 0, 0, time);
}

double CombineDateAndTime(double date, double time) {
  const DateTimeParts d = DecodeDateTime(date);
  const DateTimeParts t = DecodeDateTime(time);
  // The result of TryEncodeDateTime is not looked at, so `date` has to be in place beforehand as
  // the fallback.
  double result = date;
  TryEncodeDateTime({d.year, d.month, d.day, t.hour, t.minute, t.second, t.millisecond}, result);
  return result;
}

std::string ShortDateText(double dateTime) {
  return FormatDateTime("DD.MM.YYYY", dateTime);
}

std::string ShortTimeText(double dateTime) {
  return FormatDateTime("HH:NN", dateTime);
}

}  // namespace pt
