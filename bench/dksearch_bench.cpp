#include <benchmark/benchmark.h>

#include "main/steps/DkSearch.h"

// Eight offered fans of one type and colour: 6^8 = 1,679,616 combinations. Must stay under 50 ms.
namespace {

QList<DkCandidate> EightFans() {
  QList<DkCandidate> fans;
  const double airflows[] = {60, 75, 90, 110, 125, 140, 160, 180};
  for (int i = 0; i < 8; ++i)
    fans.append({QString("DK%1").arg(i + 1), 30000 + 4000 * i, {airflows[i]}});
  return fans;
}

// Nothing reaches the requirement, so nothing is pruned: the worst case.
void BM_DkSearchUnreachable(benchmark::State& state) {
  const QList<DkCandidate> fans = EightFans();
  for (auto _ : state) benchmark::DoNotOptimize(SearchDkFanCombinations(fans, 1e9));
}
BENCHMARK(BM_DkSearchUnreachable)->Unit(benchmark::kMillisecond);

void BM_DkSearchTypicalRoom(benchmark::State& state) {
  const QList<DkCandidate> fans = EightFans();
  for (auto _ : state) benchmark::DoNotOptimize(SearchDkFanCombinations(fans, 430));
}
BENCHMARK(BM_DkSearchTypicalRoom)->Unit(benchmark::kMillisecond);

void BM_DkSearchExhaustive(benchmark::State& state) {
  const QList<DkCandidate> fans = EightFans();
  for (auto _ : state) benchmark::DoNotOptimize(SearchDkFanCombinationsExhaustive(fans, 430));
}
BENCHMARK(BM_DkSearchExhaustive)->Unit(benchmark::kMillisecond);

}  // namespace
