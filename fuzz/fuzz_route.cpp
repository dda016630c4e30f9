// Message records from a well-behaved host: every message code and blank command, with handles
// of live and freed blanks, sessions, calls and connections, records of any size and content,
// blanks created and freed as the input says (fuzz/module_driver.h). The host answers every
// request as a workstation does.
#include <cstddef>
#include <cstdint>

#include "module_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pt::fuzz::Driver driver(/*answersFromInput=*/false);
  driver.Run(data, size);
  return 0;
}
