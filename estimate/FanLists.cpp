// The supply and exhaust fan lists the estimate fills, their airflow lists, and the hand-over tables the
// energy workbook builder reads.
#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/FormMain.h"
#include "main/MasterColumns.h"

namespace {
const QStringList kHeaders = {QStringLiteral("No"),      QStringLiteral("ファンCD"),   QStringLiteral("ファン品番"),
                              QStringLiteral("ファン名"),  QStringLiteral("フードCD"),   QStringLiteral("フード品番"),
                              QStringLiteral("フード名"),  QStringLiteral("台数"),       QStringLiteral("運転設定"),
                              QStringLiteral("ファン種別CD"), QStringLiteral("DKタイプ")};

}  // namespace

void InitFanLists(TFormMain& f) {
  for (TextGrid* list : {f.AdvStringGrid40, f.AdvStringGrid41}) {
    list->setColCount(static_cast<int>(kHeaders.size()));
    list->setRowCount(10);
    list->setFixedRows(1);
    for (int c = 0; c < kHeaders.size(); ++c) list->setCell(c, FanListRow::Header, kHeaders[c]);
  }
  const std::pair<TextGrid*, QString> handOver[] = {{f.AdvStringGrid35, QStringLiteral("給気ファン設計")},
                                                    {f.AdvStringGrid38, QStringLiteral("排気ファン設計")}};
  for (const auto& [table, title] : handOver) {
    table->setColCount(5);
    table->setRowCount(10);
    table->setFixedRows(1);
    table->setCell(FanListCol::No, FanListRow::Header, title);
  }
}

void ResetFanLists(TFormMain& f) {
  for (TextGrid* list : {f.AdvStringGrid40, f.AdvStringGrid41}) {
    list->clearRowsFrom(FanListRow::FirstData);
    list->setRowCount(FanListRow::FirstData);
  }
  f.SupplyListAirVolumes.clear();
  f.ExhaustListAirVolumes.clear();
}

void AppendFanListRow(TFormMain& f, int kind, const QString& fanPart, const QString& hoodPart, int count,
                      const QString& airflow) {
  TextGrid* list = kind == 1 ? f.AdvStringGrid40 : f.AdvStringGrid41;
  QStringList& airflows = kind == 1 ? f.SupplyListAirVolumes : f.ExhaustListAirVolumes;
  const TextGrid* fans = f.AdvStringGrid15;
  const TextGrid* types = f.AdvStringGrid16;
  const TextGrid* hoods = f.AdvStringGrid18;

  list->setRowCount(list->rowCount() + 1);
  const int n = list->rowCount() - 1;
  list->clearCells(FanListCol::No, n, list->colCount() - 1, n);
  list->setCell(FanListCol::No, n, QString::number(n));
  list->setCell(FanListCol::FanPart, n, fanPart);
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

void HandOverFanLists(TFormMain& f) {
  f.AdvStringGrid35->copyCells(*f.AdvStringGrid40);
  f.AdvStringGrid38->copyCells(*f.AdvStringGrid41);
}
