// The cost of a blank command through the exported PT_ProcessMessage (record
// checks, registry lookup, routing) against a direct call of the operation.
#include <benchmark/benchmark.h>

#include <memory>

#include "incoming/incoming_mtf.h"
#include "link/harness.h"

namespace {

void BM_RouteStateCode(benchmark::State& state) {
  pt::host::Harness host;
  host.Initialize();
  uint32_t blank = host.CreateBlank(100, 0);
  pt::host::RecordBuilder record(13);
  for (auto _ : state) {
    host.Send(blank, PT_MSG_BLANK_GET_STATE_CODE, record);
    benchmark::DoNotOptimize(record.data());
  }
  if (record.GetI32(9) != -2) state.SkipWithError("unexpected answer");
  host.FreeObject(blank);
  host.Finalize();
}
BENCHMARK(BM_RouteStateCode);

void BM_DirectStateCode(benchmark::State& state) {
  auto blank = std::make_shared<pt::tIncomingMTF>(0, 0, -1);
  pt::tRMTBlank* base = blank.get();
  benchmark::DoNotOptimize(base);
  for (auto _ : state) {
    benchmark::DoNotOptimize(base->GetStateCode());
  }
}
BENCHMARK(BM_DirectStateCode);

}  // namespace
