// The supply and exhaust fan lists the estimate fills, their airflow lists, and the hand-over tables the
// energy workbook builder reads.
#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/MasterColumns.h"

namespace {
// Header text for each column index of the two fan lists; the lists' column count is taken from
// the size of this list.
const QStringList kHeaders = {QStringLiteral("No"),      QStringLiteral("ファンCD"),   QStringLiteral("ファン品番"),
                              QStringLiteral("ファン名"),  QStringLiteral("フードCD"),   QStringLiteral("フード品番"),
                              QStringLiteral("フード名"),  QStringLiteral("台数"),       QStringLiteral("運転設定"),
                              QStringLiteral("ファン種別CD"), QStringLiteral("DKタイプ")};

}  // namespace

// Sets both fan lists to these header columns with ten rows, one fixed, and gives each hand-over
// table five columns with its title in the header row.
void InitFanLists(MainWindow& f) {
  for (TextGrid* list : {f.supplyFanList, f.exhaustFanList}) {
    list->setColCount(static_cast<int>(kHeaders.size()));
    list->setRowCount(10);
    list->setFixedRows(1);
    for (int c = 0; c < kHeaders.size(); ++c) list->setCell(c, FanListRow::Header, kHeaders[c]);
  }
  const std::pair<TextGrid*, QString> handOver[] = {{f.supplyHandOver, QStringLiteral("給気ファン設計")},
                                                    {f.exhaustHandOver, QStringLiteral("排気ファン設計")}};
  for (const auto& [table, title] : handOver) {
    table->setColCount(5);
    table->setRowCount(10);
    table->setFixedRows(1);
    table->setCell(FanListCol::No, FanListRow::Header, title);
  }
}

// Cuts both lists back to their header rows and empties both airflow lists, so each airflow entry
// lines up again with the row appended with it. AppendFanListRow grows a list from its current row
// count, so without this reset new rows would follow the ten rows that InitFanLists sets.
void ResetFanLists(MainWindow& f) {
  for (TextGrid* list : {f.supplyFanList, f.exhaustFanList}) {
    list->clearRowsFrom(FanListRow::FirstData);
    list->setRowCount(FanListRow::FirstData);
  }
  f.SupplyListAirVolumes.clear();
  f.ExhaustListAirVolumes.clear();
}

void AppendFanListRow(MainWindow& f, int kind, const QString& fanPart, const QString& hoodPart, int count,
                      const QString& airflow) {
  // Kind 1 selects the supply side; any other value selects the exhaust side.
  TextGrid* list = kind == 1 ? f.supplyFanList : f.exhaustFanList;
  QStringList& airflows = kind == 1 ? f.SupplyListAirVolumes : f.ExhaustListAirVolumes;
  const TextGrid* fans = f.fanMaster;
  const TextGrid* types = f.fanTypeMaster;
  const TextGrid* hoods = f.hoodMaster;

  // Example: a list of 3 rows grows to 4, so the new row has index 3 and its No cell reads "3".
  list->setRowCount(list->rowCount() + 1);
  const int n = list->rowCount() - 1;
  // The whole new row is cleared first, so any column that a failed master lookup skips stays
  // empty.
  list->clearCells(FanListCol::No, n, list->colCount() - 1, n);
  list->setCell(FanListCol::No, n, QString::number(n));
  list->setCell(FanListCol::FanPart, n, fanPart);
  // A fan part number missing from the fan master leaves its code, name, type and DK cells empty.
  // The part number and the unit count are still written.
  if (const int fan = FindRow(fans, FanCol::PartNumber, fanPart); fan >= 0) {
    list->setCell(FanListCol::FanCode, n, fans->cell(FanCol::Code, fan));
    list->setCell(FanListCol::FanName, n, fans->cell(FanCol::Name, fan));
    list->setCell(FanListCol::FanTypeCode, n, fans->cell(FanCol::TypeCode, fan));
    const int type = FindRow(types, FanTypeCol::Code, fans->cell(FanCol::TypeCode, fan));
    if (type >= 0 && !types->cell(FanTypeCol::DkType, type).isEmpty())
      list->setCell(FanListCol::DkType, n, QStringLiteral("DK"));
  }
  list->setCell(FanListCol::HoodPart, n, hoodPart);
  if (const int hood = FindRow(hoods, HoodCol::PartNumber, hoodPart); hood >= 0) {
    list->setCell(FanListCol::HoodCode, n, hoods->cell(HoodCol::Code, hood));
    list->setCell(FanListCol::HoodName, n, hoods->cell(HoodCol::Name, hood));
  }
  list->setCell(FanListCol::Units, n, QString::number(count));
  airflows << airflow;
}

// Called by the estimate export just before the energy workbook is built.
void HandOverFanLists(MainWindow& f) {
  f.supplyHandOver->copyCells(*f.supplyFanList);
  f.exhaustHandOver->copyCells(*f.exhaustFanList);
}
