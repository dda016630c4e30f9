// Costs of the text helpers on the sizes the module meets: a saved state of about 200 name=value
// lines and a comma list of 100 items, each beside a plain memchr scan over the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/name_value_list.h"

namespace pt {
namespace {

// A saved incoming blank: the base keys, the blank's own keys, then history lines up to the
// requested line count.
std::string StateText(int lines) {
  // Keys are distinct, so each Set here adds one line, and the count taken after the fixed keys
  // gives the room left for history.
  NameValueList list;
  const char* base[][2] = {
      {"0", "17"},
      {"1", "123456"},
      {"2", "20050810123045"},
      {"3", "20050810124500"},
      {"50", "20050810130000"},
      {"99.-1", "2"},
      {"99.-10", "12"},
      {"99.-11", "14"},
      {"99.-12", "20050810131500"},
      {"14", "600"},
  };
  for (const auto& kv : base) list.Set(kv[0], kv[1]);
  // The literals here are UTF-8 and are converted so the list holds the single-byte CP1251 text.
  // The value itself is a comma list with a quoted item inside one name=value line.
  list.Set("10", Utf8ToCp1251("4951234567,4957654321,\"8 800 2000600\""));
  list.Set("11", Utf8ToCp1251("Иванов Иван Петрович"));
  list.Set("12", Utf8ToCp1251("МОСКВА"));
  list.Set("13", "495");
  list.Set("15", Utf8ToCp1251("Срочно,\"Уведомить о вручении\""));
  list.Set("16", Utf8ToCp1251("Вызов по паролю,Справка"));
  list.Set("23", "125.50000");
  int written = static_cast<int>(list.Count());
  // One line is reserved for H.Count itself. For 200 lines, 17 are already written, so 200 - 17 -
  // 1 = 182 history entries follow. With fewer than 18 lines requested, the count is 0 and the
  // text comes out longer than asked.
  const int history = lines - written - 1;
  list.Set("H.Count", std::to_string(history > 0 ? history : 0));
  for (int i = 0; i < history; ++i) {
    const std::string line = i % 8 == 0
                                 ? "H20050810" + std::to_string(10 + i / 8 % 14)
                                 : "I" + std::to_string(10 + i % 50) + std::to_string(10 + i % 49) +
                                       Utf8ToCp1251("Присоединен вызов [Канал=12,АОН=4951234567]");
    list.Set("H." + std::to_string(i), line);
  }
  return list.Text();
}

// Cycles through four kinds of item: a plain number, one word, two words with a space, and a text
// that contains quotes. With 100 items there are 25 of each.
std::vector<std::string> CommaItems(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) {
    switch (i % 4) {
      case 0:
        items.push_back("495" + std::to_string(1000000 + i));
        break;
      case 1:
        items.push_back(Utf8ToCp1251("Москва"));
        break;
      case 2:
        items.push_back(Utf8ToCp1251("Нижний Новгород"));
        break;
      default:
        items.push_back("8 800 \"" + std::to_string(i) + "\"");
        break;
    }
  }
  return items;
}

// Counts the occurrences of c by restarting memchr one byte past each hit. A hit on the last byte
// leaves p equal to end, which stops the loop, and an empty text gives 0.
std::size_t MemchrCount(const std::string& text, char c) {
  std::size_t count = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    if (hit == nullptr) break;
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return count;
}

// The list is built and destroyed inside the loop, so the time covers both.
void BM_StateTextParse(benchmark::State& state) {
  const std::string text = StateText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    NameValueList list(text);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StateTextParse)->Arg(200);

void BM_StateTextWrite(benchmark::State& state) {
  const NameValueList list(StateText(static_cast<int>(state.range(0))));
  // Kept outside the loop because the text is gone after each pass; the list never changes, so the
  // last size holds for all passes.
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = list.Text();
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_StateTextWrite)->Arg(200);

// What loading a blank does: parse, read the known keys and every history line.
void BM_StateTextLoad(benchmark::State& state) {
  const std::string text = StateText(static_cast<int>(state.range(0)));
  // ExecTime is not among the keys StateText writes, so this set also times one lookup that finds
  // nothing.
  const char* keys[] = {"0",      "1",  "2",  "3",  "50", "ExecTime", "99.-1", "99.-10", "99.-11",
                        "99.-12", "14", "10", "11", "12", "13",       "15",    "16",     "23"};
  // Built before timing so that composing the key strings is not measured. There are always more
  // keys than history entries (200 against 182), which keeps the indexing below in bounds.
  std::vector<std::string> historyKeys;
  for (int i = 0; i < state.range(0); ++i) historyKeys.push_back("H." + std::to_string(i));
  for (auto _ : state) {
    NameValueList list(text);
    std::size_t total = 0;
    for (const char* key : keys) total += list.Value(key).size();
    // The key is stored as H.Count, so this relies on Value ignoring case; std::stoi throws on a
    // text without a number.
    const int count = std::stoi(list.Value("h.count"));
    for (int i = 0; i < count; ++i) total += list.Value(historyKeys[i]).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_StateTextLoad)->Arg(200);

void BM_MemchrScanStateText(benchmark::State& state) {
  const std::string text = StateText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(MemchrCount(text, '\n'));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrScanStateText)->Arg(200);

void BM_CommaListSplit(benchmark::State& state) {
  const std::string text = JoinCommaList(CommaItems(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::vector<std::string> items = SplitCommaList(text);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CommaListSplit)->Arg(100);

void BM_CommaListJoin(benchmark::State& state) {
  const std::vector<std::string> items = CommaItems(static_cast<int>(state.range(0)));
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = JoinCommaList(items);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CommaListJoin)->Arg(100);

// Joins the same items as the split benchmark, so the two rates are over identical bytes.
void BM_MemchrScanCommaList(benchmark::State& state) {
  const std::string text = JoinCommaList(CommaItems(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    benchmark::DoNotOptimize(MemchrCount(text, ','));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrScanCommaList)->Arg(100);

}  // namespace
}  // namespace pt
