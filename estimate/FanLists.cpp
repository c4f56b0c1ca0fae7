// The supply and exhaust fan lists the estimate fills, their airflow lists, and the hand-over tables the
// energy workbook builder reads.
#include "estimate/Estimate.h"
#include "main/FormMain.h"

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
    for (int c = 0; c < kHeaders.size(); ++c) list->setCell(c, 0, kHeaders[c]);
  }
  const std::pair<TextGrid*, QString> handOver[] = {{f.AdvStringGrid35, QStringLiteral("給気ファン設計")},
                                                    {f.AdvStringGrid38, QStringLiteral("排気ファン設計")}};
  for (const auto& [table, title] : handOver) {
    table->setColCount(5);
    table->setRowCount(10);
    table->setFixedRows(1);
    table->setCell(0, 0, title);
  }
}

void ResetFanLists(TFormMain& f) {
  for (TextGrid* list : {f.AdvStringGrid40, f.AdvStringGrid41}) {
    list->clearRowsFrom(1);
    list->setRowCount(1);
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
  list->clearCells(0, n, list->colCount() - 1, n);
  list->setCell(0, n, QString::number(n));
  list->setCell(2, n, fanPart);
  if (const int fan = FindRow(fans, 1, fanPart); fan >= 0) {
    list->setCell(1, n, fans->cell(0, fan));
    list->setCell(3, n, fans->cell(2, fan));
    list->setCell(9, n, fans->cell(3, fan));
    const int type = FindRow(types, 0, fans->cell(3, fan));
    if (type >= 0 && !types->cell(2, type).isEmpty()) list->setCell(10, n, QStringLiteral("DK"));
  }
  list->setCell(5, n, hoodPart);
  if (const int hood = FindRow(hoods, 2, hoodPart); hood >= 0) {
    list->setCell(4, n, hoods->cell(0, hood));
    list->setCell(6, n, hoods->cell(3, hood));
  }
  list->setCell(7, n, QString::number(count));
  airflows << airflow;
}

void HandOverFanLists(TFormMain& f) {
  f.AdvStringGrid35->copyCells(*f.AdvStringGrid40);
  f.AdvStringGrid38->copyCells(*f.AdvStringGrid41);
}
