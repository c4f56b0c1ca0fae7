#include "main/steps/SupplyVent.h"

#include <QAbstractItemView>
#include <cmath>

#include "main/MainWindow.h"
#include "main/steps/SupplyPages.h"
#include "main/steps/TypedNumber.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"
#include "main/Columns.h"
#include "main/MasterColumns.h"

namespace {
const QString kStepName = QStringLiteral("給気口設計");
const QString kVentKind = QStringLiteral("FS9");
constexpr int kFirstRow = VentRow::FirstData;
constexpr double kVolumePerVent = 41.6;  // m3 of room volume per vent under rule 2

bool IsOfferedVent(const TextGrid* fans, int r) {
  return fans->cell(FanCol::TypeCode, r) == kVentKind && fans->cell(FanCol::Offered, r) == kCircle;
}
}  // namespace

SupplyVentStep::SupplyVentStep(MainWindow& form) : f(form) {
  TextGrid* v = f.supplyVentVolumeTable;
  v->setColCount(VolumeCol::Value + 1);
  v->setRowCount(VolumeRow::Required + 1);  // the required volume only
  v->setFixedRows(0);
  v->setColWidth(VolumeCol::Title, 100);
  v->setColWidth(VolumeCol::Value, 200);
  v->setCell(VolumeCol::Title, VolumeRow::Required, QStringLiteral("必要換気量"));
  v->canEdit = [](int, int) { return false; };

  TextGrid* g = f.supplyVentTable;
  g->setColCount(VentCol::Count);
  g->setRowCount(VentRow::FirstData + 1);
  g->setFixedRows(VentRow::FirstData);
  const QStringList headers = {QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("容積(m3)"),
                               QStringLiteral("使用するフード"), QStringLiteral("使用する給気口"),
                               QStringLiteral("設置台数"), QStringLiteral("床面積")};
  const int widths[VentCol::Count] = {60, 150, 90, 320, 320, 80, 80};
  // Every column, in order.
  for (int c = 0; c < VentCol::Count; ++c) {
    g->setCell(c, VentRow::Header, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->setColHidden(VentCol::Units, true);
  g->setColHidden(VentCol::Area, true);
  g->canEdit = [this](int col, int row) { return supplyVentTableCanEdit(col, row); };
  g->editorKind = [](int col, int) {
    return col == VentCol::Hood || col == VentCol::Vent ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
  };
  g->listItems = [this](int col, int row) { return supplyVentTableEditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return supplyVentTableValidate(col, row, text); };

  f.supplyVentSeriesChoice->onDropDown = [this] { onSupplyVentSeriesDropDown(); };
  f.supplyVentSeriesChoice->onExit = [this] { onSupplyVentSeriesLeft(); };
  f.supplyVentSeriesChoice->onClick = [this] { onSupplyVentSeriesChosen(); };
  QObject::connect(f.supplyVentNextButton, &QPushButton::clicked, &f, [this] { onSupplyVentNext(); });
  f.supplyVentNextButton->setEnabled(false);
  f.stepPages->setShowHandler(StageSupplyVent, [this] { onSupplyVentPageShown(); });
}

bool SupplyVentStep::NeedsNoHood(int row) const {
  // A row without a vent has no vent to spare it a hood, whatever a nameless master row says.
  const int r = FindRow(f.fanMaster, FanCol::Name, f.supplyVentTable->cell(VentCol::Vent, row));
  return r >= 0 && f.fanMaster->cell(FanCol::NoHoodVent, r) == kCircle;
}

void SupplyVentStep::Show(bool reset) {
  if (!reset) return;
  TextGrid* g = f.supplyVentTable;
  f.supplyVentSeriesChoice->setItemIndex(-1);
  g->clearRowsFrom(kFirstRow);
  f.HoodSeriesCode.clear();
  g->setRowCount(kFirstRow + 1);

  QString autoVent;
  if (f.AutoInputFlag) {
    const TextGrid* fans = f.fanMaster;
    for (int r = MasterRow::FirstData; r < fans->rowCount() && autoVent.isEmpty(); ++r)
      if (IsOfferedVent(fans, r)) autoVent = fans->cell(FanCol::Name, r);
  }
  const TextGrid* rooms = f.roomsTable;
  int row = kFirstRow;
  // Rooms whose name was cleared are gaps in the rooms table, not its end.
  for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
    if (!IsSuppliedRoom(f, r)) continue;
    g->setCell(VentCol::Floor, row, rooms->cell(RoomCol::Floor, r));
    g->setCell(VentCol::Room, row, rooms->cell(RoomCol::Name, r));
    g->setCell(VentCol::Volume, row, rooms->cell(RoomCol::Volume, r));
    g->setCell(VentCol::Area, row, rooms->cell(RoomCol::Area, r));
    if (!autoVent.isEmpty()) {
      g->setCell(VentCol::Vent, row, autoVent);
      RecalcSupplyVents();
    }
    ++row;
    g->setRowCount(row + 1);
  }
  // The empty row after the last room goes; without rooms no data row is left to fill or edit.
  g->setRowCount(row);
  g->setColHidden(VentCol::Units, true);
  g->setColHidden(VentCol::Area, true);
  f.DesignStage = StageSupplyVent;
  // A new table has no series and no hoods yet: "次へ" of the last design must not carry it forward.
  RecalcSupplyVents();
}

void SupplyVentStep::onSupplyVentPageShown() {
  f.supplyVentVolumeTable->setCell(VolumeCol::Value, VolumeRow::Required,
                            f.RoundToText(0, 2, f.RequiredVolume) + QStringLiteral(" m3/h"));
}

void SupplyVentStep::onSupplyVentSeriesDropDown() { FillSupplySeriesList(f, f.supplyVentSeriesChoice, f.supplyVentTable); }

void SupplyVentStep::onSupplyVentSeriesLeft() {
  const QString hood = TakeSupplySeries(f, f.supplyVentSeriesChoice);
  if (hood.isEmpty()) return;
  TextGrid* g = f.supplyVentTable;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    g->setCell(VentCol::Hood, r, hood);
    RecalcSupplyVents();
  }
}

void SupplyVentStep::onSupplyVentSeriesChosen() {
  if (f.DesignStage == StageSupplyVent) return;
  if (!f.AskRedesign(kStepName)) {
    f.supplyVentSeriesChoice->setItemIndex(f.SavedVentSeriesIndex);
    return;
  }
  f.ResetStepsAfter(StageSupplyVent);  // gives back a pending supply-fan removal first
  f.supplyFanTable->clearRowsFrom(SupplyRow::FirstData);
  f.DesignStage = StageSupplyVent;
  f.TruncateStepHistory(kStepName);
  f.UpdateStepButtons();
}

bool SupplyVentStep::supplyVentTableCanEdit(int col, int) const {
  return col == VentCol::Hood || col == VentCol::Vent;
}

QStringList SupplyVentStep::supplyVentTableEditorItems(int col, int row) const {
  QStringList items;
  if (col == VentCol::Hood) {
    if (NeedsNoHood(row)) return {kSpacedDash};
    const TextGrid* hoods = f.hoodMaster;
    for (int r = MasterRow::FirstData; r < hoods->rowCount(); ++r) {
      const QString use = hoods->cell(HoodCol::Use, r);
      if (hoods->cell(HoodCol::SeriesCode, r) == f.HoodSeriesCode &&
          (use == QStringLiteral("1") || use == QStringLiteral("3")))
        items << hoods->cell(HoodCol::Name, r);
    }
  } else if (col == VentCol::Vent) {
    const TextGrid* fans = f.fanMaster;
    for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r)
      if (IsOfferedVent(fans, r)) items << fans->cell(FanCol::Name, r);
  }
  return items;
}

bool SupplyVentStep::supplyVentTableValidate(int col, int row, QString& text) {
  RecalcSupplyVents();
  // The check may have replaced the hood of a vent that needs none; that is what the cell keeps.
  text = f.supplyVentTable->cell(col, row);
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
  TextGrid* g = f.supplyVentTable;
  f.ventMissingNotice->hide();
  f.ventSeriesNotice->hide();
  bool problem = false;
  if (f.supplyVentSeriesChoice->text().isEmpty()) {
    problem = true;
    f.ventSeriesNotice->show();
  }
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    if (NeedsNoHood(r)) {
      g->setCell(VentCol::Hood, r, kSpacedDash);
      continue;
    }
    const QString hood = g->cell(VentCol::Hood, r);
    if (hood.isEmpty() || hood == kSpacedDash || g->cell(VentCol::Vent, r).isEmpty()) {
      problem = true;
      f.ventMissingNotice->show();
    }
  }
  if (problem) {
    f.supplyVentNextButton->setEnabled(false);
    return;
  }
  if (f.AirPocketFlag != 1 && f.AirPocketFlag != 2) return;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    const bool perVolume = f.AirPocketFlag == 2 && !NeedsNoHood(r);
    g->setCell(VentCol::Units, r,
               perVolume ? VentCount(numtext::parse(g->cell(VentCol::Volume, r))) : QStringLiteral("1"));
  }
  f.ventMissingNotice->hide();
  f.supplyVentNextButton->setEnabled(true);
}

void SupplyVentStep::onSupplyVentNext() {
  if (f.RefuseOutdatedStep(StageSupplyVent)) return;
  // A count no room of a house needs comes from a mistyped size: designing it would price thousands of vents.
  const TextGrid* vents = f.supplyVentTable;
  for (int r = kFirstRow; r < vents->rowCount(); ++r) {
    if (vents->cell(VentCol::Units, r).toDouble() <= typednumber::kMaxCount) continue;
    msg::box(vents->cell(VentCol::Floor, r) + vents->cell(VentCol::Room, r) +
                 QStringLiteral("の給気口が%1台を超えるため設計できません。\n住宅情報の天井高と床面積を確認してください。")
                     .arg(typednumber::kMaxCount),
             QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return;
  }
  if (!f.ConfirmClearingLaterPages(StageSupplyVent)) return;
  f.ResetStepsAfter(StageSupplyVent);
  f.supplyFanTable->clearRowsFrom(SupplyRow::FirstData);
  f.TakePageInputs(StageSupplyVent);
  f.SavedVentSeriesIndex = f.supplyVentSeriesChoice->itemIndex();
  f.StartPriceExcludedItems();
  const TextGrid* g = f.supplyVentTable;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    f.AddPriceExcludedItem(1, g->cell(VentCol::Vent, r));
    f.AddPriceExcludedItem(2, g->cell(VentCol::Hood, r));
  }
  f.AskDuctsAndGoOn(kStepName);
}
