// Saving and loading the state of a blank whose history holds n entries (BM_SaveState,
// BM_LoadState), beside a plain copy of the same state bytes (BM_CopyState).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "blank/blank_class.h"
#include "blank/rmt_blank.h"
#include "support/cp1251.h"
#include "support/date_time.h"

namespace pt {
namespace {

class BenchClass : public tBlankClass {
 public:
  std::shared_ptr<tRMTBlank> Create(uint32_t hostHandle, uint32_t sessionHandle,
                                    int64_t dbKey) const override {
    return std::make_shared<tRMTBlank>(*this, hostHandle, sessionHandle, dbKey);
  }
  int32_t GetTypeId() const override { return 3; }
  const char* GetTypeName() const override { return PT_W1251("Входящий").data(); }
  std::string DescribeState(const char*, int32_t) const override { return {}; }
};

const BenchClass kClass;

// A detached blank (it asks the host nothing) with `entries` history lines, 37 seconds apart,
// of the texts a working blank collects.
std::shared_ptr<tRMTBlank> BlankWithHistory(int entries) {
  auto blank = kClass.Create(0, 0, -1);
  double start = 0;
  TryEncodeDateTime({2005, 8, 10, 8, 0, 0, 0}, start);
  const std::string attach(PT_W1251("Присоединен вызов [Канал=5,АОН=4951234567]"));
  const std::string taken(PT_W1251("Взят оператором 7"));
  for (int i = 0; i < entries; ++i) {
    blank->FHistory.Add(i % 2 == 0 ? attach : taken, start + i * 37.0 / kSecondsPerDay);
  }
  return blank;
}

void BM_SaveState(benchmark::State& state) {
  auto blank = BlankWithHistory(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = blank->SaveState();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_LoadState(benchmark::State& state) {
  const std::string text = BlankWithHistory(static_cast<int>(state.range(0)))->SaveState();
  auto blank = BlankWithHistory(0);
  for (auto _ : state) {
    blank->LoadState(text);
    benchmark::DoNotOptimize(blank->FHistory.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_CopyState(benchmark::State& state) {
  const std::string text = BlankWithHistory(static_cast<int>(state.range(0)))->SaveState();
  for (auto _ : state) {
    std::string copy(text);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_SaveState)->Arg(100)->Arg(1000);
BENCHMARK(BM_LoadState)->Arg(100)->Arg(1000);
BENCHMARK(BM_CopyState)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace pt
