// How the run's own work grows with the kept list: reading the history back
// from the colour bulletin and composing both variants from it. Each
// benchmark is given the number of callers in a full list (callerCount, the
// bulletin holding that many) and reports its cost per entry, which stays
// flat when the work is linear.

#include <benchmark/benchmark.h>

#include <string>

#include "bulletin/bulletin_composer.h"
#include "bulletin/history_reader.h"
#include "sample_list.h"

namespace callroll::bench {
namespace {

struct FullList {
  RunConfig config;
  CallerEntry newCaller;
  std::string colourBulletin;
};

FullList fullList(int callers) {
  FullList list{sampleConfig(callers), {}, {}};
  list.newCaller = sampleEntry(list.config, callers + 1);
  BulletinHistory previous;
  sampleHistory(list.config, callers - 1, previous);
  list.colourBulletin = composeBulletin(BulletinVariant::Colour, list.config, previous,
                                        sampleEntry(list.config, callers),
                                        listCountText(static_cast<std::size_t>(callers)));
  return list;
}

// The history as a run has it: read from a copy of the file's bytes.
void readBack(const FullList& list, BulletinHistory& history) {
  parseHistory(list.colourBulletin, list.config.callerCount, history);
}

// Takes the bytes as a file does, a buffer of 64 KiB at a time, and drops them.
class DiscardingSink final : public ByteSink {
 public:
  DiscardingSink() : ByteSink(buffer_, sizeof buffer_) {}

 private:
  void drain(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  char buffer_[64 * 1024];
};

void composeBoth(const FullList& list, const BulletinHistory& history) {
  const std::string count = listCountText(history.entries.size() + 1);
  for (BulletinVariant variant : {BulletinVariant::Colour, BulletinVariant::Plain}) {
    DiscardingSink sink;
    composeBulletin(variant, list.config, history, list.newCaller, count, sink);
    sink.flush();
    benchmark::ClobberMemory();
  }
}

void reportPerEntry(benchmark::State& state, int callers) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * callers);
  state.counters["seconds_per_entry"] = benchmark::Counter(
      callers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadHistoryAndComposeBoth(benchmark::State& state) {
  const int callers = static_cast<int>(state.range(0));
  const FullList list = fullList(callers);
  for (auto _ : state) {
    BulletinHistory history;
    readBack(list, history);
    composeBoth(list, history);
  }
  reportPerEntry(state, callers);
}

void BM_ReadHistory(benchmark::State& state) {
  const int callers = static_cast<int>(state.range(0));
  const FullList list = fullList(callers);
  for (auto _ : state) {
    BulletinHistory history;
    readBack(list, history);
    benchmark::DoNotOptimize(history.entries.runs().data());
  }
  reportPerEntry(state, callers);
}

void BM_ComposeBoth(benchmark::State& state) {
  const int callers = static_cast<int>(state.range(0));
  const FullList list = fullList(callers);
  BulletinHistory history;
  readBack(list, history);
  for (auto _ : state) composeBoth(list, history);
  reportPerEntry(state, callers);
}

// The copy of the bulletin's bytes that readBack makes, and nothing else:
// the part of the figures above that is copying alone.
void BM_CopyBulletin(benchmark::State& state) {
  const int callers = static_cast<int>(state.range(0));
  const FullList list = fullList(callers);
  for (auto _ : state) {
    std::string copy = list.colourBulletin;
    benchmark::DoNotOptimize(copy.data());
  }
  reportPerEntry(state, callers);
}
BENCHMARK(BM_ReadHistoryAndComposeBoth)->Arg(10)->Arg(25)->Arg(100)->Arg(1000)->Arg(9999);
BENCHMARK(BM_ReadHistory)->Arg(10)->Arg(25)->Arg(100)->Arg(1000)->Arg(9999);
BENCHMARK(BM_ComposeBoth)->Arg(10)->Arg(25)->Arg(100)->Arg(1000)->Arg(9999);
BENCHMARK(BM_CopyBulletin)->Arg(25)->Arg(9999);

}  // namespace
}  // namespace callroll::bench

BENCHMARK_MAIN();
