// Start-up cost of the master data: reading the sample master workbook and copying its ten sheets.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <memory>

#include "automation/MasterSave.h"
#include "main/MasterTables.h"
#include "platform/TextGrid.h"
#include "platform/XlsReader.h"

namespace {

const QString kMasterPath = QStringLiteral(TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls");


struct Tables {
  std::array<std::unique_ptr<TextGrid>, kMasterTableCount> owned;
  std::array<TextGrid*, kMasterTableCount> grids{};
  Tables() {
    for (size_t i = 0; i < owned.size(); ++i) {
      owned[i] = std::make_unique<TextGrid>();
      grids[i] = owned[i].get();
    }
  }
};

// What the main window does once at creation: read the file, fill the ten tables.
void BM_ReadMasterIntoTables(benchmark::State& state) {
  ensureApp();
  Tables t;
  for (auto _ : state) {
    const XlsWorkbook book = XlsWorkbook::load(kMasterPath);
    LoadMasterTables(book, t.grids);
  }
}
BENCHMARK(BM_ReadMasterIntoTables)->Unit(benchmark::kMillisecond);

void BM_ReadMasterFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(XlsWorkbook::load(kMasterPath).sheetCount());
}
BENCHMARK(BM_ReadMasterFile)->Unit(benchmark::kMillisecond);

#ifdef TV_BENCH_DIR
// A master ten times the sample's size, read and copied as at start (goal: under 20 ms).
void BM_ReadTenfoldMasterIntoTables(benchmark::State& state) {
  ensureApp();
  Tables t;
  for (auto _ : state) {
    const XlsWorkbook book = XlsWorkbook::load(QStringLiteral(TV_BENCH_DIR "/Master10.xls"));
    LoadMasterTables(book, t.grids);
  }
}
BENCHMARK(BM_ReadTenfoldMasterIntoTables)->Unit(benchmark::kMillisecond);
#endif

// Copying from the kept workbook, as the room master reload does each time the house page shows.
void BM_LoadTablesFromKeptWorkbook(benchmark::State& state) {
  ensureApp();
  Tables t;
  const XlsWorkbook book = XlsWorkbook::load(kMasterPath);
  for (auto _ : state) LoadMasterTables(book, t.grids);
}
BENCHMARK(BM_LoadTablesFromKeptWorkbook)->Unit(benchmark::kMillisecond);

void BM_ReloadRoomMaster(benchmark::State& state) {
  ensureApp();
  TextGrid grid;
  const XlsWorkbook book = XlsWorkbook::load(kMasterPath);
  const QString rooms = masterSheetName(MasterTable::Room);
  for (auto _ : state) LoadSheetToGrid(book, rooms, grid);
}
BENCHMARK(BM_ReloadRoomMaster)->Unit(benchmark::kMicrosecond);

// The room master editor's save of the sample master, a room added: read, written by the program,
// read back and compared, put in place (goal: under 50 ms; an office load and store before).
void BM_SaveRoomMaster(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Tolvernaxis_Master.xls");
  QFile::copy(kMasterPath, path);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  const QString rooms = masterSheetName(MasterTable::Room);
  const XlsWorkbook book = XlsWorkbook::load(path);
  const XlsSheet& sheet = *book.findSheet(rooms);
  QList<QStringList> rows;
  for (int r = 0; r < sheet.rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < sheet.colCount(); ++c) row << sheet.text(r, c);
    rows << row;
  }
  rows << QStringList{QStringLiteral("趣味室"), QStringLiteral("○")};
  for (auto _ : state) automation::writeMasterSheet(path, rooms, rows);
}
BENCHMARK(BM_SaveRoomMaster)->Unit(benchmark::kMillisecond);

}  // namespace
