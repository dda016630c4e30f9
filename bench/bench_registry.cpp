// Registry cost as it grows: lookups (of registered handles and of handles
// that name nothing) and create/free at 10, 1,000 and 100,000 registered
// objects. A lookup at 100,000 should cost about what it costs at 10.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "registry/object_manager.h"

namespace pt {
namespace {

// A registry installed as the module's, holding the objects of handles 1..n for one benchmark.
class FilledRegistry {
 public:
  explicit FilledRegistry(int n) {
    ObjectManager = &registry_;
    for (int i = 1; i <= n; ++i) registry_.CallByHandle(static_cast<uint32_t>(i));
  }
  ~FilledRegistry() {
    registry_.Clear();
    ObjectManager = nullptr;
  }
  tObjectManager& operator*() { return registry_; }

 private:
  tObjectManager registry_;
};

void BM_RegistryLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FilledRegistry filled(n);
  tObjectManager& registry = *filled;
  uint32_t key = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(registry.FindItem(key));
    key = key % static_cast<uint32_t>(n) + 1;
  }
}
BENCHMARK(BM_RegistryLookup)->Arg(10)->Arg(1000)->Arg(100000);

// The same with the keys asked in a shuffled order (no help from locality).
void BM_RegistryLookupShuffled(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FilledRegistry filled(n);
  tObjectManager& registry = *filled;
  std::vector<uint32_t> keys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) keys[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(registry.FindItem(keys[next]));
    next = next + 1 == keys.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_RegistryLookupShuffled)->Arg(10)->Arg(1000)->Arg(100000);

// Handles that name no registered object, as a host's own handles do at every request it answers.
void BM_RegistryLookupAbsent(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FilledRegistry filled(n);
  tObjectManager& registry = *filled;
  uint32_t key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(registry.FindItem(0x80000000u + key));
    key = (key + 7) & 0xFFFFF;
  }
}
BENCHMARK(BM_RegistryLookupAbsent)->Arg(10)->Arg(1000)->Arg(100000);

void BM_RegistryCreateFree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FilledRegistry filled(n);
  tObjectManager& registry = *filled;
  uint32_t handle = static_cast<uint32_t>(n) + 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(registry.CallByHandle(handle));
    registry.FreeObject(handle);
  }
}
BENCHMARK(BM_RegistryCreateFree)->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace pt
