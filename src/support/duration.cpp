/*
 * Converts between a number of seconds and the operator's minutes-and-seconds text, with -1 as the
 * result for text that does not read. The blank form that DurationText writes for a negative
 * number reads back as 0, not as a negative number.
 */
#include "support/duration.h"

#include <cstdint>

#include "support/cp1251.h"
#include "support/format.h"
#include "support/numbers.h"

namespace pt {
namespace {

// An empty number is 0; one that does not read is -1.
int32_t NumberPart(std::string_view text) {
  const std::string_view number = TrimView(text);
  if (number.empty()) return 0;
  int32_t value = 0;
  return TryParseInt(number, value) ? value : -1;
}

}  // namespace

int32_t ParseDuration(std::string_view text) {
  const std::string_view minutesMark = PT_W1251("м.");
  const std::string_view secondsMark = PT_W1251("с.");
  const size_t m = text.find(minutesMark);
  if (m == std::string_view::npos) return -1;
  const int32_t minutes = NumberPart(text.substr(0, m));
  // The seconds mark is looked for only after the minutes mark, so the reverse order does not
  // read.
  const std::string_view rest = text.substr(m + minutesMark.size());
  const size_t s = rest.find(secondsMark);
  if (s == std::string_view::npos) return -1;
  const int32_t seconds = NumberPart(rest.substr(0, s));
  if (minutes == -1 || seconds == -1) return -1;
  // A duration past the int32 range does not read either.
  const int64_t total = int64_t{minutes} * 60 + seconds;
  // The largest duration that fits is 35791394 minutes and 7 seconds.
  return total <= INT32_MAX ? static_cast<int32_t>(total) : -1;
}

std::string DurationText(int32_t seconds) {
  if (seconds < 0) return Format(PT_W1251("%4sм.%2sс."), {"", ""});
  return Format(PT_W1251("%4dм.%2dс."), {seconds / 60, seconds % 60});
}

}  // namespace pt
