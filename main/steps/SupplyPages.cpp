#include "main/steps/SupplyPages.h"

#include <QAbstractItemView>

#include "main/FormMain.h"
#include "main/Marks.h"

bool IsSuppliedRoom(const TFormMain& f, int r) {
  const TextGrid* rooms = f.AdvStringGrid3;
  return !rooms->cell(1, r).isEmpty() && rooms->cell(5, r) == kCircle && rooms->cell(6, r) == kCircle &&
         rooms->cell(7, r) != kCircle;
}

void FillSupplySeriesList(TFormMain& f, ChoiceBox* c, const TextGrid* widthOf) {
  const QString shown = c->text();
  const TextGrid* series = f.AdvStringGrid17;
  QStringList names;
  for (int r = 1; r < series->rowCount(); ++r)
    if (series->cell(2, r) == kCircle && series->cell(7, r) == kCircle)
      names << series->cell(1, r);
  c->setItems(names);
  c->view()->setMinimumWidth(widthOf->dropDownListWidth(names));
  c->setItemIndex(static_cast<int>(names.indexOf(shown)));
}

QString TakeSupplySeries(TFormMain& f, const ChoiceBox* c) {
  const int s = f.AdvStringGrid17->findRow(1, c->text());
  if (s >= 0) f.HoodSeriesCode = f.AdvStringGrid17->cell(0, s);
  if (!f.AutoInputFlag || f.HoodSeriesCode.isEmpty()) return {};
  const int h = f.AdvStringGrid18->findRow(1, f.HoodSeriesCode);
  return h < 0 ? QString() : f.AdvStringGrid18->cell(3, h);
}
