// The long run of the saved-state property (tests/incoming/state_roundtrip_property_test.cpp):
// BM_StateRoundTrip builds Arg random incoming blanks and checks that each saves, loads and
// saves again to the same text; a difference stops the run with the seed that made it.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/fixtures/fake_host.h"
#include "../tests/fixtures/random_blank.h"
#include "incoming/incoming_mtf.h"
#include "support/clock.h"

namespace {

void BM_StateRoundTrip(benchmark::State& state) {
  pt::fake::FakeHost host;
  pt::ScopedFakeClock clock(45352.4375);
  const auto blanks = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    for (uint32_t seed = 1; seed <= blanks; ++seed) {
      pt::tIncomingMTF blank(0, 0, -1);
      pt::test::RandomBlankMaker(seed).Fill(blank);
      const std::string saved = blank.SaveState();
      pt::tIncomingMTF loaded(0, 0, -1);
      loaded.LoadState(saved);
      if (loaded.SaveState() != saved) {
        state.SkipWithError(
            ("the state changed after a load, seed " + std::to_string(seed)).c_str());
        return;
      }
    }
  }
  state.counters["blanks/s"] = benchmark::Counter(static_cast<double>(blanks) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StateRoundTrip)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
