// Host answers: the message records of fuzz_route, with a host that takes each request's answer
// from the input: its Boolean and result code, bytes laid over the request record or the query
// record (counts, offsets and lengths that lie included), and objects freed, blanks created and
// messages sent from inside the request (fuzz/module_driver.h).
#include <cstddef>
#include <cstdint>

#include "module_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pt::fuzz::Driver driver(/*answersFromInput=*/true);
  driver.Run(data, size);
  return 0;
}
