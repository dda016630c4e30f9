// Loads arbitrary bytes as the saved state of an incoming blank, saves it
// again and loads that back: any text loads to defaults or to the one
// documented failure, and what a blank saves it can load.
#include <cstdint>
#include <string>
#include <string_view>

#include "incoming/incoming_mtf.h"
#include "support/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pt::tIncomingMTF blank(0, 0, -1);
  try {
    blank.LoadState(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const pt::ConvertError&) {
    return 0;  // a missing or malformed "1" or "4", or a broken history hour line
  }
  std::string saved = blank.SaveState();
  pt::tIncomingMTF copy(0, 0, -1);
  copy.LoadState(saved);
  if (copy.SaveState() != saved) __builtin_trap();
  return 0;
}
