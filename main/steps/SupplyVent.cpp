#include "main/steps/SupplyVent.h"

#include <QAbstractItemView>
#include <cmath>

#include "main/FormMain.h"
#include "main/steps/SupplyPages.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
const QString kStepName = QStringLiteral("給気口設計");
const QString kVentKind = QStringLiteral("FS9");
constexpr int kFirstRow = 1;
constexpr double kVolumePerVent = 41.6;  // m3 of room volume per vent under rule 2

// First row (header included) whose cell in `col` equals `name`, ignoring letter case; -1 when none.

bool IsOfferedVent(const TextGrid* fans, int r) {
  return fans->cell(3, r) == kVentKind && fans->cell(11, r) == kCircle;
}
}  // namespace

SupplyVentStep::SupplyVentStep(TFormMain& form) : f(form) {
  TextGrid* v = f.AdvStringGrid7;
  v->setColCount(2);
  v->setRowCount(1);
  v->setFixedRows(0);
  v->setColWidth(0, 100);
  v->setColWidth(1, 200);
  v->setCell(0, 0, QStringLiteral("必要換気量"));
  v->canEdit = [](int, int) { return false; };

  TextGrid* g = f.AdvStringGrid6;
  g->setColCount(7);
  g->setRowCount(2);
  g->setFixedRows(1);
  const QStringList headers = {QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("容積(m3)"),
                               QStringLiteral("使用するフード"), QStringLiteral("使用する給気口"),
                               QStringLiteral("設置台数"), QStringLiteral("床面積")};
  const int widths[7] = {60, 150, 90, 320, 320, 80, 80};
  for (int c = 0; c < 7; ++c) {
    g->setCell(c, 0, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->setColHidden(5, true);
  g->setColHidden(6, true);
  g->canEdit = [this](int col, int row) { return AdvStringGrid6CanEditCell(col, row); };
  g->editorKind = [](int col, int) {
    return col == 3 || col == 4 ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
  };
  g->listItems = [this](int col, int row) { return AdvStringGrid6EditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return AdvStringGrid6CellValidate(col, row, text); };

  f.ComboBox5->onDropDown = [this] { ComboBox5DropDown(); };
  f.ComboBox5->onExit = [this] { ComboBox5Exit(); };
  f.ComboBox5->onClick = [this] { ComboBox5Click(); };
  QObject::connect(f.Button4, &QPushButton::clicked, &f, [this] { Button4Click(); });
  f.Button4->setEnabled(false);
  f.PageControl1->setShowHandler(StageSupplyVent, [this] { TabSheet4Show(); });
}

bool SupplyVentStep::NeedsNoHood(int row) const {
  const QString vent = f.AdvStringGrid6->cell(4, row);
  // A row without a vent has no vent to spare it a hood, whatever a nameless master row says.
  if (vent.isEmpty()) return false;
  const int r = f.AdvStringGrid15->findRow(2, vent);
  return r >= 0 && f.AdvStringGrid15->cell(16, r) == kCircle;
}

void SupplyVentStep::Show(bool reset) {
  if (!reset) return;
  TextGrid* g = f.AdvStringGrid6;
  f.ComboBox5->setItemIndex(-1);
  g->clearRowsFrom(kFirstRow);
  f.HoodSeriesCode.clear();
  g->setRowCount(kFirstRow + 1);

  QString autoVent;
  if (f.AutoInputFlag) {
    const TextGrid* fans = f.AdvStringGrid15;
    for (int r = 1; r < fans->rowCount() && autoVent.isEmpty(); ++r)
      if (IsOfferedVent(fans, r)) autoVent = fans->cell(2, r);
  }
  const TextGrid* rooms = f.AdvStringGrid3;
  int row = kFirstRow;
  // Rooms whose name was cleared are gaps in the rooms table, not its end.
  for (int r = 1; r < rooms->rowCount(); ++r) {
    if (!IsSuppliedRoom(f, r)) continue;
    g->setCell(0, row, rooms->cell(0, r));
    g->setCell(1, row, rooms->cell(1, r));
    g->setCell(2, row, rooms->cell(4, r));
    g->setCell(6, row, rooms->cell(3, r));
    if (!autoVent.isEmpty()) {
      g->setCell(4, row, autoVent);
      RecalcSupplyVents();
    }
    ++row;
    g->setRowCount(row + 1);
  }
  // The empty row after the last room goes; without rooms no data row is left to fill or edit.
  g->setRowCount(row);
  g->setColHidden(5, true);
  g->setColHidden(6, true);
  f.DesignStage = StageSupplyVent;
  // A new table has no series and no hoods yet: "次へ" of the last design must not carry it forward.
  RecalcSupplyVents();
}

void SupplyVentStep::TabSheet4Show() {
  f.AdvStringGrid7->setCell(1, 0, f.RoundToText(0, 2, f.RequiredVolume) + QStringLiteral(" m3/h"));
}

void SupplyVentStep::ComboBox5DropDown() { FillSupplySeriesList(f, f.ComboBox5, f.AdvStringGrid6); }

void SupplyVentStep::ComboBox5Exit() {
  const QString hood = TakeSupplySeries(f, f.ComboBox5);
  if (hood.isEmpty()) return;
  TextGrid* g = f.AdvStringGrid6;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    g->setCell(3, r, hood);
    RecalcSupplyVents();
  }
}

void SupplyVentStep::ComboBox5Click() {
  if (f.DesignStage == StageSupplyVent) return;
  if (!f.AskRedesign(kStepName)) {
    f.ComboBox5->setItemIndex(f.SavedVentSeriesIndex);
    return;
  }
  f.EmptyTablesAfter(StageSupplyVent);  // gives back a pending supply-fan removal first
  f.AdvStringGrid5->clearRowsFrom(2);
  f.DesignStage = StageSupplyVent;
  f.TruncateStepHistory(kStepName);
  f.UpdateStepButtons();
}

bool SupplyVentStep::AdvStringGrid6CanEditCell(int col, int) const { return col == 3 || col == 4; }

QStringList SupplyVentStep::AdvStringGrid6EditorItems(int col, int row) const {
  QStringList items;
  if (col == 3) {
    if (NeedsNoHood(row)) return {kSpacedDash};
    const TextGrid* hoods = f.AdvStringGrid18;
    for (int r = 1; r < hoods->rowCount(); ++r) {
      const QString use = hoods->cell(4, r);
      if (hoods->cell(1, r) == f.HoodSeriesCode && (use == QStringLiteral("1") || use == QStringLiteral("3")))
        items << hoods->cell(3, r);
    }
  } else if (col == 4) {
    const TextGrid* fans = f.AdvStringGrid15;
    for (int r = 1; r < fans->rowCount(); ++r)
      if (IsOfferedVent(fans, r)) items << fans->cell(2, r);
  }
  return items;
}

bool SupplyVentStep::AdvStringGrid6CellValidate(int col, int row, QString& text) {
  RecalcSupplyVents();
  // The check may have replaced the hood of a vent that needs none; that is what the cell keeps.
  text = f.AdvStringGrid6->cell(col, row);
  return true;
}

QString SupplyVentStep::VentCount(double volume) {
  // Counted by subtracting 41.6 again and again: its rests make exact multiples such as 166.4 m3 one
  // vent more than a division would, and the counts users already have were made that way. A volume
  // beyond any room is counted by division so that the work stays bounded.
  constexpr double kSubtractUpTo = 100000;
  if (volume > kSubtractUpTo) return QString::number(std::ceil(volume / kVolumePerVent), 'f', 0);
  int n = 1;
  for (double v = volume; v - kVolumePerVent > 0; v -= kVolumePerVent) ++n;
  return QString::number(n);
}

void SupplyVentStep::RecalcSupplyVents() {
  TextGrid* g = f.AdvStringGrid6;
  f.Label46->hide();
  f.Label57->hide();
  bool problem = false;
  if (f.ComboBox5->text().isEmpty()) {
    problem = true;
    f.Label57->show();
  }
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    if (NeedsNoHood(r)) {
      g->setCell(3, r, kSpacedDash);
      continue;
    }
    const QString hood = g->cell(3, r);
    if (hood.isEmpty() || hood == kSpacedDash || g->cell(4, r).isEmpty()) {
      problem = true;
      f.Label46->show();
    }
  }
  if (problem) {
    f.Button4->setEnabled(false);
    return;
  }
  if (f.AirPocketFlag != 1 && f.AirPocketFlag != 2) return;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    const bool perVolume = f.AirPocketFlag == 2 && !NeedsNoHood(r);
    g->setCell(5, r, perVolume ? VentCount(numtext::parse(g->cell(2, r))) : QStringLiteral("1"));
  }
  f.Label46->hide();
  f.Button4->setEnabled(true);
}

void SupplyVentStep::Button4Click() {
  f.EmptyTablesAfter(StageSupplyVent);
  f.AdvStringGrid5->clearRowsFrom(2);
  f.AdvStringGrid34->hide();
  f.Label27->hide();
  f.DuctExhaustVolume = 0;
  f.DesignedExhaustVolume = 0;
  f.SavedVentSeriesIndex = f.ComboBox5->itemIndex();
  f.HasPriceExcludedItems = false;
  f.PriceExcludedItems.clear();
  const TextGrid* g = f.AdvStringGrid6;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    f.AddPriceExcludedItem(1, g->cell(4, r));
    f.AddPriceExcludedItem(2, g->cell(3, r));
  }
  f.AskDuctsAndGoOn(kStepName);
}
