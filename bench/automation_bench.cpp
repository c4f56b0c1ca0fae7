// The spreadsheet layer over LibreOffice: the office's start, and a workbook written and stored.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "automation/LibreOffice.h"
#include "tests/automation/WorkbookFiles.h"

namespace {

using namespace automation;

QString templatePath() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.filePath("雛形.xls");
    testing::makeWorkbook(p, {{"見積シート", {{"a"}}}, {"機材選定表", {{"b"}}}});
    return p;
  }();
  return path;
}

void BM_OfficeStart(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    shutdownOffice();
    state.ResumeTiming();
    auto app = newApplication();
    benchmark::DoNotOptimize(app.get());
  }
}
BENCHMARK(BM_OfficeStart)->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000 cells and 200 formatting calls into a template opened as a copy, then stored as .xls.
// Block: the cells lie in one rectangle. Rows: six scattered cells and a border per row, as the
// estimate's item list writes them.
void writeFormatStore(benchmark::State& state, bool block) {
  const QString path = templatePath();
  QTemporaryDir out;
  for (auto _ : state) {
    auto app = newApplication();
    auto book = app->workbooks().open(path);
    auto sheet = book->sheet("見積シート");
    int formats = 0;
    if (block) {
      for (int r = 1; r <= 50; ++r)
        for (int c = 1; c <= 20; ++c)
          sheet->cells(r, c)->setValue(c % 2 ? QString::number(r * c) : "品番" + QString::number(r));
    } else {
      for (int r = 17; r < 17 + 167; ++r) {
        for (const char* col : {"E", "W", "AC", "AH", "AL", "AR"})
          sheet->range(col + QString::number(r))->setValue(QString::number(r));
        sheet->range("E" + QString::number(r), "AU" + QString::number(r))->setBorderLineStyle(4, 1);
        ++formats;
      }
    }
    for (int i = 0; formats < 200; ++i, ++formats) {
      auto range = sheet->range("A" + QString::number(200 + i), "C" + QString::number(200 + i));
      switch (i % 5) {
        case 0: range->setBorderLineStyle(1 + i % 4, i % 2 ? 1 : 9); break;
        case 1: range->setMergeCells(true); break;
        case 2: range->setFontColor(255); break;
        case 3: range->setInteriorColor(10092543); break;
        case 4: range->setNumberFormatLocal("\\#,##,0"); break;
      }
    }
    book->saveAs(out.filePath("見積.xls"));
    app->quit();
  }
}

// 1,000 cells, each with its own font colour, alternating between two: no two neighbours share a call.
void BM_WriteAlternatingColoursStore(benchmark::State& state) {
  const QString path = templatePath();
  QTemporaryDir out;
  for (auto _ : state) {
    auto app = newApplication();
    auto book = app->workbooks().open(path);
    auto sheet = book->sheet("見積シート");
    for (int r = 1; r <= 50; ++r)
      for (int c = 1; c <= 20; ++c) {
        auto cell = sheet->cells(r, c);
        cell->setValue(QString::number(r * c));
        cell->setFontColor((r + c) % 2 ? 255 : 16711680);
      }
    book->saveAs(out.filePath("色.xls"));
    app->quit();
  }
}
BENCHMARK(BM_WriteAlternatingColoursStore)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WriteFormatStoreBlock(benchmark::State& state) { writeFormatStore(state, true); }
void BM_WriteFormatStoreRows(benchmark::State& state) { writeFormatStore(state, false); }
BENCHMARK(BM_WriteFormatStoreBlock)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WriteFormatStoreRows)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
