// The main window created over the sample program folder, master tables filled, and shown.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>

#include "main/MainWindow.h"

namespace {

void BM_ShowMainWindowWithMasterTables(benchmark::State& state) {
  ensureApp();
  for (auto _ : state) {
    MainWindow form(QStringLiteral(TV_PROGRAM_DIR));
    form.onCreate();
    form.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(form.fanMaster->rowCount());
    if (form.fanMaster->rowCount() < 2) state.SkipWithError("master tables are empty");
  }
}
BENCHMARK(BM_ShowMainWindowWithMasterTables)->Unit(benchmark::kMillisecond);
}  // namespace
