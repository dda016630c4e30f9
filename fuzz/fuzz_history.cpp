// The compact history lines of a saved state (one line per "\n" of the input): any lines load,
// or stop at the one documented failure with the entries before it kept, in time order; what a
// history saves it loads back to the same lines, and its readable text is made from whatever it
// holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "blank/blank_history.h"
#include "support/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  pt::tBlankHistory history;
  try {
    history.LoadFromCompact(lines);
  } catch (const pt::ConvertError&) {
    // an hour line of four integers that is no date and hour: the entries before it stay
  }
  auto isStamp = [](std::string_view line) {
    return line.size() >= 14 &&
           line.substr(0, 14).find_first_not_of("0123456789") == std::string_view::npos;
  };
  for (int32_t i = 0; i < history.Count(); ++i) {
    double time = 0;
    std::string item;
    if (!history.GetItem(i, time, item)) __builtin_trap();
    // The lines stay in time order: of two neighbours that both start with 14 digits, the later
    // one's are never smaller.
    if (i > 0 && isStamp(history.Line(i - 1)) && isStamp(history.Line(i)) &&
        history.Line(i - 1).substr(0, 14) > history.Line(i).substr(0, 14)) {
      __builtin_trap();
    }
  }
  (void)history.Render();
  const std::vector<std::string> saved = history.SaveToCompact();
  pt::tBlankHistory copy;
  copy.LoadFromCompact(saved);
  if (copy.Count() != history.Count() || copy.SaveToCompact() != saved) __builtin_trap();
  for (int32_t i = 0; i < history.Count(); ++i) {
    if (copy.Line(i) != history.Line(i)) __builtin_trap();
  }
  return 0;
}
