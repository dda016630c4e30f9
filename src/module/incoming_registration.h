// Registers the incoming blank kind in the module descriptor. Runs by itself
// when the library loads; programs that link the module's code statically
// (fuzzers, benchmarks) call it themselves.
#pragma once

namespace pt {

void RegisterIncomingBlankType();

}  // namespace pt
