#include "main/steps/SupplyPages.h"

#include <QAbstractItemView>

#include "main/MainWindow.h"
#include "main/Marks.h"
#include "main/Columns.h"
#include "main/MasterColumns.h"

bool IsSuppliedRoom(const MainWindow& f, int r) {
  const TextGrid* rooms = f.roomsTable;
  return !rooms->cell(RoomCol::Name, r).isEmpty() && rooms->cell(RoomCol::Ventilated, r) == kCircle &&
         rooms->cell(RoomCol::Habitable, r) == kCircle && rooms->cell(RoomCol::Dk, r) != kCircle;
}

void FillSupplySeriesList(MainWindow& f, ChoiceBox* c, const TextGrid* widthOf) {
  const QString shown = c->text();
  const TextGrid* series = f.hoodSeriesMaster;
  QStringList names;
  for (int r = MasterRow::FirstData; r < series->rowCount(); ++r)
    if (series->cell(HoodSeriesCol::Supply, r) == kCircle && series->cell(HoodSeriesCol::InUse, r) == kCircle)
      names << series->cell(HoodSeriesCol::Name, r);
  c->setItems(names);
  c->view()->setMinimumWidth(widthOf->dropDownListWidth(names));
  c->setItemIndex(static_cast<int>(names.indexOf(shown)));
}

QString TakeSupplySeries(MainWindow& f, const ChoiceBox* c) {
  const int s = f.hoodSeriesMaster->findRow(HoodSeriesCol::Name, c->text());
  if (s >= 0) f.HoodSeriesCode = f.hoodSeriesMaster->cell(HoodSeriesCol::Code, s);
  if (!f.AutoInputFlag || f.HoodSeriesCode.isEmpty()) return {};
  const int h = f.hoodMaster->findRow(HoodCol::SeriesCode, f.HoodSeriesCode);
  return h < 0 ? QString() : f.hoodMaster->cell(HoodCol::Name, h);
}
