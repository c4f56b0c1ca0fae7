// The summary tables of a design with very many units: building them must grow linearly with the units.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/BenchApp.h"
#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "platform/Messages.h"

namespace {

// Answers every box (the missing master of the bench's own folder) without showing it.
class Silent : public msg::Service {
 public:
  // Answering Ok lets every message box raised while the window starts over the empty temporary
  // folder go through without anyone pressing a button.
  msg::Answer box(const QString&, const QString&, msg::Buttons, msg::Icon) override { return msg::Answer::Ok; }
  void plain(const QString&) override {}
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

void BM_SummariesOfManyVents(benchmark::State& state) {
  ensureApp();
  Silent silent;
  // The service in place before is kept so it can be put back once the window's block has closed
  // and the window is destroyed.
  msg::Service* previous = msg::install(&silent);
  QTemporaryDir dir;
  {
    MainWindow f(dir.path());
    f.onCreate();
    TextGrid* fans = f.fanMaster;
    fans->setColCount(30);
    fans->setRowCount(2);
    fans->setCell(0, 1, "V1");
    // The fan and hood rows hold the names 給気口A and フードA that the single supply vent row below
    // refers to.
    fans->setCell(2, 1, "給気口A");
    TextGrid* hoods = f.hoodMaster;
    hoods->setColCount(13);
    hoods->setRowCount(2);
    hoods->setCell(0, 1, "H1");
    hoods->setCell(2, 1, "HA");
    hoods->setCell(3, 1, "フードA");
    TextGrid* vents = f.supplyVentTable;
    vents->setRowCount(VentRow::FirstData + 1);
    vents->setCell(VentCol::Hood, VentRow::FirstData, "フードA");
    vents->setCell(VentCol::Vent, VentRow::FirstData, "給気口A");
    // The benchmark argument is the unit count of the one vent row, so all the growth comes from
    // the units and none from extra input rows.
    vents->setCell(VentCol::Units, VentRow::FirstData, QString::number(state.range(0)));
    for (auto _ : state) {
      // Clearing first means every iteration builds from the same empty summaries.
      ClearSummaryGrids(f);
      BuildSummaryGrids(f);
    }
    // The row count left by the last build is reported next to the timings.
    state.counters["vent rows"] = f.supplyVentSummary->rowCount();
    state.SetComplexityN(state.range(0));
  }
  msg::install(previous);
}
// Complexity() fits the timings at 2000, 8000 and 32000 units against the N set from range(0).
BENCHMARK(BM_SummariesOfManyVents)->Arg(2000)->Arg(8000)->Arg(32000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
