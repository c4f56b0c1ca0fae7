// The energy-consumption-performance workbook: the hand-over tables get their power, airflow and
// efficiency columns from the masters, then the template's sheets of the system kind are filled.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>
#include <unistd.h>

#include "automation/Automation.h"
#include "energy/EnergyWorkbook.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/MasterColumns.h"
#include "platform/SafeRemove.h"

namespace {
const QString kTemplateName = QStringLiteral("エネルギー消費性能計算表_雛形.xlsx");
const QString kOutputName = QStringLiteral("エネルギー消費性能計算表.xlsx");
const QString kFolderPrefix = QStringLiteral("tolvernaxis-energy-");

// Sheets of the template, by index.
enum SheetIndex { HeatCover = 0, HeatData, Type1Cover, Type1Data, Type3Cover, Type3Data };
const char* const kSheetNames[] = {"熱交換型表紙", "熱交換型データ", "第1種表紙", "第1種データ", "第3種表紙", "第3種データ"};

// The columns appended to a hand-over table, counted from the first of them.
enum Computed { DkRatio = 0, Power, Airflow, Efficiency, Effective, ComputedCount };

constexpr int kFirstFanRow = 28;  // type-1 and type-3 data sheets
constexpr int kFirstDkRow = 10;   // heat-exchange data sheet
constexpr int kExhaustGap = 5;    // from the supply total row to the first exhaust row

QString At(const char* column, int row) { return QLatin1String(column) + QString::number(row); }

QString SheetName(SheetIndex index) { return QString::fromUtf8(kSheetNames[index]); }

// Values taken from the tables are entered as typed, but a text starting with "=" is never made a formula.
void PutValue(automation::Sheet& s, const QString& cell, const QString& text) {
  if (text.startsWith(QLatin1Char('='))) s.range(cell)->setLiteral(text);
  else s.range(cell)->setValue(text);
}

void PutFormula(automation::Sheet& s, const QString& cell, const QString& formula) { s.range(cell)->setValue(formula); }

void PutText(automation::Sheet& s, const QString& cell, const QString& text) { s.range(cell)->setLiteral(text); }

int FirstComputed(const TextGrid* t) { return t->colCount() - ComputedCount; }

void FillComputedColumns(MainWindow& f, TextGrid* t, const QStringList& airflows, bool hz60) {
  const int first = t->colCount();
  t->setColCount(first + ComputedCount);
  const QStringList headers = {QStringLiteral("DK用比消費電力"), QStringLiteral("消費電力"), QStringLiteral("風量"),
                               QStringLiteral("温度交換効率"), QStringLiteral("有効換気量")};
  for (int c = 0; c < ComputedCount; ++c) t->setCell(first + c, 0, headers[c]);

  const TextGrid* fans = f.fanMaster;
  const TextGrid* volumes = f.airflowMaster;
  const bool airflowPerRow = airflows.size() == t->rowCount() - 1;
  const int airflowCol = hz60 ? AirflowCol::Airflow60 : AirflowCol::Airflow50;
  const int effectiveCol = hz60 ? AirflowCol::Effective60 : AirflowCol::Effective50;
  for (int j = FanListRow::FirstData; j < t->rowCount() && !t->cell(FanListCol::No, j).isEmpty(); ++j) {
    const QString fanCode = t->cell(FanListCol::FanCode, j), hoodCode = t->cell(FanListCol::HoodCode, j);
    const int fan = FindRow(fans, FanCol::Code, fanCode);
    if (fan >= 0) {
      t->setCell(first + Power, j, fans->cell(hz60 ? FanCol::Power60 : FanCol::Power50, fan));
      t->setCell(first + Efficiency, j, fans->cell(hz60 ? FanCol::Efficiency60 : FanCol::Efficiency50, fan));
      t->setCell(first + DkRatio, j, fans->cell(hz60 ? FanCol::DkPowerRatio60 : FanCol::DkPowerRatio50, fan));
    }
    int pair = -1;
    for (int r = MasterRow::FirstData; r < volumes->rowCount() && pair < 0 && !fanCode.isEmpty(); ++r)
      if (volumes->cell(AirflowCol::FanCode, r) == fanCode && volumes->cell(AirflowCol::HoodCode, r) == hoodCode)
        pair = r;
    // The airflow of normal operation, whatever the row's operation setting says.
    if (airflowPerRow) t->setCell(first + Airflow, j, airflows[j - 1]);
    else if (pair >= 0) t->setCell(first + Airflow, j, volumes->cell(airflowCol, pair));
    if (pair >= 0) t->setCell(first + Effective, j, volumes->cell(effectiveCol, pair));
  }
}

void WriteFanRow(automation::Sheet& s, const TextGrid* t, int j, int r) {
  FormatEnergySheetRow(s, 1, r);
  const int c = FirstComputed(t);
  PutText(s, At("B", r), t->cell(FanListCol::FanName, j));
  PutText(s, At("G", r), t->cell(FanListCol::FanPart, j));
  PutText(s, At("K", r), t->cell(FanListCol::HoodName, j));
  PutText(s, At("P", r), t->cell(FanListCol::HoodPart, j) + QStringLiteral("■"));
  PutValue(s, At("T", r), t->cell(c + Power, j));
  PutValue(s, At("V", r), t->cell(c + Airflow, j));
  PutValue(s, At("Y", r), t->cell(FanListCol::Units, j));
  PutFormula(s, At("AA", r), QStringLiteral("=T%1*Y%1").arg(r));
  PutFormula(s, At("AD", r), QStringLiteral("=V%1*Y%1").arg(r));
}

void WriteDkFanRow(automation::Sheet& s, const TextGrid* t, int j, int r) {
  FormatEnergySheetRow(s, 5, r);
  const int c = FirstComputed(t);
  PutText(s, At("B", r), t->cell(FanListCol::FanPart, j));
  PutText(s, At("J", r), t->cell(FanListCol::HoodPart, j));
  PutValue(s, At("Q", r), t->cell(FanListCol::Units, j));
  PutValue(s, At("S", r), t->cell(c + Power, j));
  PutValue(s, At("U", r), t->cell(c + Airflow, j));
  PutValue(s, At("X", r), t->cell(c + Efficiency, j));
  PutValue(s, At("AB", r), t->cell(c + Effective, j));
  PutValue(s, At("AE", r), t->cell(c + DkRatio, j));
}

// The total row r under the fan rows first..r-1.
void WriteTotalRow(automation::Sheet& s, int first, int r) {
  FormatEnergySheetRow(s, 2, r);
  PutText(s, At("Y", r), QStringLiteral("合計"));
  if (r > first) {
    PutFormula(s, At("AA", r), QStringLiteral("=SUM(AA%1:AA%2)").arg(first).arg(r - 1));
    PutFormula(s, At("AD", r), QStringLiteral("=SUM(AD%1:AD%2)").arg(first).arg(r - 1));
  } else {
    // No fan above: a range up to the row above would take in the total row itself.
    PutValue(s, At("AA", r), QStringLiteral("0"));
    PutValue(s, At("AD", r), QStringLiteral("0"));
  }
}

// e: the row after the last DK fan.
void WriteHeatCover(automation::Workbook& book, int e) {
  auto cover = book.sheetAt(HeatCover);
  PutFormula(*cover, QStringLiteral("F15"), QStringLiteral("=MAX(熱交換型データ!AE10:AG%1)").arg(e));
  PutFormula(*cover, QStringLiteral("F21"), QStringLiteral("=MIN(熱交換型データ!AB10:AD%1)").arg(e));
  PutFormula(*cover, QStringLiteral("F26"), QStringLiteral("=MIN(熱交換型データ!X10:Z%1)").arg(e));
}

// Exhaust rows from `first` down without inserting rows, then their total; returns the total row.
int WriteExhaustBlock(automation::Sheet& s, const TextGrid* exhaust, int first) {
  int r = first;
  for (int j = FanListRow::FirstData; j < exhaust->rowCount(); ++j) WriteFanRow(s, exhaust, j, r++);
  WriteTotalRow(s, first, r);
  return r;
}

void FillType1(automation::Workbook& book, MainWindow& f, const QString& mark) {
  const TextGrid* supply = f.supplyHandOver;
  std::shared_ptr<automation::Sheet> data, heat;
  int row = kFirstFanRow, dkRow = kFirstDkRow;
  // The cover reads the frequency from here whatever the supply holds (the estimate of a plan without supply
  // fans has no supply row).
  PutText(*book.sheetAt(Type1Data), QStringLiteral("H23"), mark);
  auto isDk = [&](int j) { return supply->cell(FanListCol::DkType, j) == QStringLiteral("DK"); };
  int dkRows = 0, fanRows = 0;
  for (int j = FanListRow::FirstData; j < supply->rowCount(); ++j) ++(isDk(j) ? dkRows : fanRows);
  // Each sheet's rows in one insertion (every row is formatted whole after it): one office round for all.
  if (dkRows > 0) {
    heat = book.sheetAt(HeatData);
    PutText(*heat, QStringLiteral("H5"), mark);
    heat->insertRows(kFirstDkRow, dkRows);
  }
  if (fanRows > 0) {
    data = book.sheetAt(Type1Data);
    data->insertRows(kFirstFanRow, fanRows);
  }
  for (int j = FanListRow::FirstData; j < supply->rowCount(); ++j) {
    if (isDk(j)) WriteDkFanRow(*heat, supply, j, dkRow++);
    else WriteFanRow(*data, supply, j, row++);
  }
  const bool type1 = data != nullptr, dk = heat != nullptr;
  if (type1) WriteTotalRow(*data, kFirstFanRow, row);
  if (dk) {
    FormatEnergySheetRow(*heat, 6, dkRow);
    WriteHeatCover(book, dkRow);
  }
  if (!data) data = book.sheetAt(Type1Data);
  const int exhaustTotal = WriteExhaustBlock(*data, f.exhaustHandOver, row + kExhaustGap);
  if (type1) {
    PutFormula(*data, QStringLiteral("N13"), QStringLiteral("=(AA%1)+(AA%2)").arg(row).arg(exhaustTotal));
    PutFormula(*data, QStringLiteral("N14"), QStringLiteral("=AD%1").arg(row));
  } else {
    // Without a supply fan there is no supply total: the supply side adds nothing.
    PutFormula(*data, QStringLiteral("N13"), QStringLiteral("=AA%1").arg(exhaustTotal));
    PutValue(*data, QStringLiteral("N14"), QStringLiteral("0"));
  }
  book.setActiveSheet(Type1Cover);
  if (!type1 && dk) {
    book.deleteSheet(SheetName(Type1Cover));
    book.deleteSheet(SheetName(Type1Data));
  }
  if (!dk) {
    book.deleteSheet(SheetName(HeatCover));
    book.deleteSheet(SheetName(HeatData));
  }
  book.deleteSheet(SheetName(Type3Cover));
  book.deleteSheet(SheetName(Type3Data));
}

void FillType3(automation::Workbook& book, MainWindow& f, const QString& mark) {
  auto data = book.sheetAt(Type3Data);
  PutText(*data, QStringLiteral("H23"), mark);
  const int total = WriteExhaustBlock(*data, f.exhaustHandOver, kFirstFanRow);
  PutFormula(*data, QStringLiteral("N13"), QStringLiteral("=AA%1").arg(total));
  PutFormula(*data, QStringLiteral("N14"), QStringLiteral("=AD%1").arg(total));
  book.setActiveSheet(Type3Cover);
  for (SheetIndex gone : {HeatCover, HeatData, Type1Cover, Type1Data}) book.deleteSheet(SheetName(gone));
}

void FillDkOnly(automation::Workbook& book, MainWindow& f, const QString& mark) {
  const TextGrid* supply = f.supplyHandOver;
  auto heat = book.sheetAt(HeatData);
  PutText(*heat, QStringLiteral("H5"), mark);
  const int n = supply->rowCount() - 1;
  if (n > 0) heat->insertRows(kFirstDkRow + 1, n);
  for (int j = 1; j <= n; ++j) WriteDkFanRow(*heat, supply, j, kFirstDkRow + j - 1);
  FormatEnergySheetRow(*heat, 6, kFirstDkRow + n);
  WriteHeatCover(book, kFirstDkRow + n);
  for (SheetIndex gone : {Type1Cover, Type1Data, Type3Cover, Type3Data}) book.deleteSheet(SheetName(gone));
  book.setActiveSheet(HeatCover);
}
// The template, or an error that names it for the user.
std::shared_ptr<automation::Workbook> OpenTemplate(const QString& folder) {
  const QString path = EnergyTemplatePath(folder);
  try {
    return automation::openHiddenWorkbook(path);
  } catch (const automation::Error& e) {
    const QString where = QDir::toNativeSeparators(folder);
    if (!QFileInfo(path).isFile())
      throw automation::Error(QStringLiteral("雛形ファイル「%1」が見つかりません(フォルダ: %2)。").arg(kTemplateName, where));
    throw automation::Error(QStringLiteral("雛形ファイル「%1」を開けません(フォルダ: %2)。\n%3").arg(kTemplateName, where, e.message()));
  }
}
}  // namespace

QString EnergyTemplatePath(const QString& folder) { return folder + QLatin1Char('/') + kTemplateName; }

QString BuildEnergyWorkbook(MainWindow& f, int kind, int frequency) {
  // Build folders that killed runs left behind (built, never shown), at the first build of this run.
  static std::once_flag swept;
  std::call_once(swept, [] { saferemove::removeOfEndedRuns(QDir::tempPath(), kFolderPrefix); });
  const bool hz60 = frequency != 0;
  FillComputedColumns(f, f.supplyHandOver, f.SupplyListAirVolumes, hz60);
  FillComputedColumns(f, f.exhaustHandOver, f.ExhaustListAirVolumes, hz60);

  if (kind < 0 || kind > 2) return {};  // no system kind of ours: nothing to build

  auto book = OpenTemplate(f.PrintFileDirectory);
  const QString mark = hz60 ? QStringLiteral("60") : QStringLiteral("50");
  if (kind == 0) FillType1(*book, f, mark);
  else if (kind == 1) FillType3(*book, f, mark);
  else FillDkOnly(*book, f, mark);

  // A folder of its own for every build: the office refuses to store over a workbook it still shows, and
  // the user keeps every earlier one open. The file name stays, as the window title shows it. Named
  // with the run's process number, so that those a killed run left are known for its own.
  QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("%1%2-XXXXXX").arg(kFolderPrefix).arg(getpid())));
  if (!folder.isValid())
    throw automation::Error(QStringLiteral("作業用フォルダを作れません(%1)。").arg(QDir::toNativeSeparators(QDir::tempPath())));
  folder.setAutoRemove(false);  // removed without following links
  const QString path = folder.filePath(kOutputName);
  try {
    book->saveAs(path);
  } catch (...) {
    const QFileInfo made(folder.path());
    saferemove::remove(made.absolutePath(), made.fileName());
    throw;
  }
  return path;
}

void RemoveBuiltWorkbook(const QString& path) {
  const QFileInfo file(path);
  // Only a build folder of our own goes with it; it is left alone while anything else is in it.
  if (file.fileName() == kOutputName && file.dir().dirName().startsWith(kFolderPrefix)) {
    const QFileInfo build(file.absolutePath());
    saferemove::remove(build.absolutePath(), build.fileName() + QLatin1Char('/') + file.fileName());
    QDir().rmdir(build.filePath());  // never follows a link
  } else {
    saferemove::remove(file.absolutePath(), file.fileName());
  }
}
