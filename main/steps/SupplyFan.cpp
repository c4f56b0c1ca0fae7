#include "main/steps/SupplyFan.h"

#include <QAbstractItemView>
#include <algorithm>
#include <cmath>

#include "main/MainWindow.h"
#include "main/steps/TypedNumber.h"
#include "main/steps/SupplyPages.h"
#include "main/steps/FanRemoval.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"
#include "main/Columns.h"
#include "main/MasterColumns.h"

namespace {
const QString kStepName = QStringLiteral("給気ファン設計");
constexpr int kFirstRow = SupplyRow::FirstData;  // two header rows
}  // namespace

SupplyFanStep::SupplyFanStep(MainWindow& form) : f(form) {
  TextGrid* v = f.supplyFanVolumeTable;
  v->setColCount(VolumeCol::Value + 1);
  v->setRowCount(VolumeRow::Designed + 1);
  v->setFixedRows(0);
  v->setColWidth(VolumeCol::Title, 100);
  v->setColWidth(VolumeCol::Value, 200);
  v->setCell(VolumeCol::Title, VolumeRow::Required, QStringLiteral("必要換気量"));
  v->setCell(VolumeCol::Title, VolumeRow::Designed, QStringLiteral("設計換気量"));
  v->canEdit = [](int, int) { return false; };

  TextGrid* g = f.supplyFanTable;
  g->setColCount(SupplyCol::Count);
  g->setRowCount(SupplyRow::FirstData + 1);
  g->setFixedRows(SupplyRow::FirstData);
  const QStringList headers = {QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("容積(m3)"),
                               QStringLiteral("使用する給気ファン"), QStringLiteral("使用するフード"),
                               QStringLiteral("追加"), QStringLiteral("運転設定"), QString(),
                               QStringLiteral("組合給気量"), QStringLiteral("設計給気量"), QString()};
  const int widths[SupplyCol::Count] = {60, 150, 90, 270, 270, 60, 0, 0, 80, 80, 80};
  // Every column, in order.
  for (int c = 0; c < SupplyCol::Count; ++c) {
    g->setCell(c, SupplyRow::Header, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->canEdit = [this](int col, int row) { return supplyFanTableCanEdit(col, row); };
  g->editorKind = [](int col, int) {
    return col >= SupplyCol::Fan && col <= SupplyCol::Weak ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
  };
  g->listItems = [this](int col, int row) { return supplyFanTableEditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return supplyFanTableValidate(col, row, text); };

  f.supplyFanSeriesChoice->onDropDown = [this] { onSupplyFanSeriesDropDown(); };
  f.supplyFanSeriesChoice->onExit = [this] { onSupplyFanSeriesLeft(); };
  f.supplyFanSeriesChoice->onClick = [this] { onSupplyFanSeriesChosen(); };
  QObject::connect(f.supplyFanNextButton, &QPushButton::clicked, &f, [this] { onSupplyFanNext(); });
  f.supplyFanNextButton->setEnabled(false);
  f.stepPages->setShowHandler(2, [this] { onSupplyFanPageShown(); });
}

void SupplyFanStep::Show(bool reset) {
  if (!reset) return;
  TextGrid* g = f.supplyFanTable;
  f.supplyFanSeriesChoice->setItemIndex(-1);
  f.supplyFanNextButton->setEnabled(false);
  g->clearRowsFrom(kFirstRow);
  f.HoodSeriesCode.clear();
  f.AllRoomsHaveSupplyFan = false;
  // The table starts empty, so does its total: nothing of an earlier design may show or be subtracted from.
  f.DesignedSupplyVolume = 0;
  f.SupplyVolumeBeforeDucts = 0;
  f.supplyFanVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed, QString());
  g->setRowCount(kFirstRow + 1);

  QString autoFan;
  if (f.AutoInputFlag) {
    const TextGrid* fans = f.fanMaster;
    for (int r = MasterRow::FirstData; r < fans->rowCount() && autoFan.isEmpty(); ++r)
      if (fans->cell(FanCol::TypeCode, r) == QStringLiteral("FS1") && fans->cell(FanCol::Offered, r) == kCircle)
        autoFan = fans->cell(FanCol::Name, r);
  }
  const TextGrid* rooms = f.roomsTable;
  int row = kFirstRow;
  // Rooms whose name was cleared are gaps in the rooms table, not its end.
  for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
    if (!IsSuppliedRoom(f, r)) continue;
    g->setCell(SupplyCol::Floor, row, rooms->cell(RoomCol::Floor, r));
    g->setCell(SupplyCol::Room, row, rooms->cell(RoomCol::Name, r));
    g->setCell(SupplyCol::Volume, row, rooms->cell(RoomCol::Volume, r));
    g->setCell(SupplyCol::Area, row, rooms->cell(RoomCol::Area, r));
    g->setCell(SupplyCol::Continuous, row, kCircle);
    if (!autoFan.isEmpty()) {
      g->setCell(SupplyCol::Fan, row, autoFan);
      SupplyFanCellChanged(SupplyCol::Fan, row, autoFan);
    }
    ++row;
    g->setRowCount(row + 1);
  }
  // The empty row after the last room goes; without rooms no data row is left to fill or edit.
  g->setRowCount(row);
  f.DesignStage = StageSupplyFan;
}

void SupplyFanStep::onSupplyFanPageShown() {
  TextGrid* g = f.supplyFanTable;
  for (int c : {SupplyCol::UnitAirflow, SupplyCol::Designed, SupplyCol::Area}) g->setColHidden(c, true);
  g->setCell(SupplyCol::Continuous, SupplyRow::SubHeader, QStringLiteral("常時換気"));
  g->setCell(SupplyCol::Weak, SupplyRow::SubHeader, QStringLiteral("弱"));
  g->setColWidth(SupplyCol::Continuous, 0);
  g->setColWidth(SupplyCol::Weak, 0);
  f.supplyFanVolumeTable->setCell(VolumeCol::Value, VolumeRow::Required,
                            f.RoundToText(0, 2, f.RequiredVolume) + QStringLiteral(" m3/h"));
}

void SupplyFanStep::onSupplyFanSeriesDropDown() { FillSupplySeriesList(f, f.supplyFanSeriesChoice, f.supplyFanTable); }

void SupplyFanStep::onSupplyFanSeriesLeft() {
  const QString hood = TakeSupplySeries(f, f.supplyFanSeriesChoice);
  if (hood.isEmpty()) return;
  TextGrid* g = f.supplyFanTable;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    g->setCell(SupplyCol::Hood, r, hood);
    SupplyFanCellChanged(SupplyCol::Hood, r, hood);
  }
}

void SupplyFanStep::onSupplyFanSeriesChosen() {
  if (f.DesignStage == StageSupplyFan) return;
  if (!f.AskRedesign(kStepName)) {
    f.supplyFanSeriesChoice->setItemIndex(f.SavedSupplySeriesIndex);
    return;
  }
  f.ResetStepsAfter(StageSupplyFan);  // gives back a pending supply-fan removal first
  f.DesignStage = StageSupplyFan;
  f.TruncateStepHistory(kStepName);
  f.UpdateStepButtons();
}

bool SupplyFanStep::supplyFanTableCanEdit(int col, int) const {
  return col != SupplyCol::Floor && col != SupplyCol::Room && col != SupplyCol::Volume &&
         col != SupplyCol::Continuous && col != SupplyCol::UnitAirflow;
}

QStringList SupplyFanStep::supplyFanTableEditorItems(int col, int row) const {
  QStringList items;
  switch (col) {
    case SupplyCol::Fan: {
      const TextGrid* fans = f.fanMaster;
      for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
        const QString kind = fans->cell(FanCol::TypeCode, r);
        if ((kind == QStringLiteral("FS1") || kind == QStringLiteral("FS5")) &&
            fans->cell(FanCol::Offered, r) == kCircle)
          items << fans->cell(FanCol::Name, r);
      }
      break;
    }
    case SupplyCol::Hood: {
      const TextGrid* hoods = f.hoodMaster;
      for (int r = MasterRow::FirstData; r < hoods->rowCount(); ++r) {
        const QString use = hoods->cell(HoodCol::Use, r);
        if (hoods->cell(HoodCol::SeriesCode, r) == f.HoodSeriesCode &&
            (use == QStringLiteral("1") || use == QStringLiteral("3")))
          items << hoods->cell(HoodCol::Name, r);
      }
      break;
    }
    case SupplyCol::Extra: {
      items << QStringLiteral("0");
      if (!f.AllRoomsHaveSupplyFan) break;
      const TextGrid* g = f.supplyFanTable;
      const double a = numtext::parse(g->cell(SupplyCol::UnitAirflow, row));
      const double d = numtext::parse(g->cell(SupplyCol::Designed, row));
      // Shortfall of the house without this row's extra units.
      const double s = f.RequiredVolume - (f.DesignedSupplyVolume - (d - a));
      // A unit without airflow can never make up a shortfall.
      if (s <= 0 || a <= 0) break;
      long long n = static_cast<long long>(std::min(std::trunc(s / a), double(typednumber::kMaxCount)));
      if (n < typednumber::kMaxCount && std::fmod(s, a) != 0) ++n;
      for (long long i = 1; i <= n; ++i) items << QString::number(i);
      break;
    }
    case SupplyCol::Continuous:
    case SupplyCol::Weak:
      items << kCircle << QStringLiteral(" ");
      break;
    default:
      break;
  }
  return items;
}

bool SupplyFanStep::supplyFanTableValidate(int col, int row, QString& text) {
  if (col == SupplyCol::Extra) {
    // Extra units are a whole count; anything else would silently count as none or overflow the total.
    if (!typednumber::Take(text, typednumber::Kind::Count, QStringLiteral("追加台数"))) return false;
    f.supplyFanTable->setCell(col, row, text);
  }
  SupplyFanCellChanged(col, row, text);
  return true;
}

void SupplyFanStep::SupplyFanCellChanged(int col, int row, const QString& value) {
  TextGrid* g = f.supplyFanTable;
  switch (col) {
    case SupplyCol::Fan:
    case SupplyCol::Hood:
      if (value.isEmpty()) {
        const double v = numtext::parse(g->cell(SupplyCol::Designed, row));
        g->setCell(SupplyCol::UnitAirflow, row, QString());
        g->setCell(SupplyCol::Designed, row, QString());
        f.AllRoomsHaveSupplyFan = false;
        f.roomWithoutFanNotice->show();
        f.supplyFanNextButton->setEnabled(false);
        f.DesignedSupplyVolume -= v;
        f.supplyFanVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed,
                                  numtext::general(f.DesignedSupplyVolume) + QStringLiteral(" m3/h"));
      } else if (!g->cell(col == SupplyCol::Fan ? SupplyCol::Hood : SupplyCol::Fan, row).isEmpty()) {
        RecalcSupplyFanRow(row);
      }
      break;
    case SupplyCol::Extra:
      RecalcSupplyFanRow(row);
      break;
    case SupplyCol::Weak:
      g->setCell(SupplyCol::Continuous, row, value == kCircle ? QString() : kCircle);
      if (!g->cell(SupplyCol::Fan, row).isEmpty() && !g->cell(SupplyCol::Hood, row).isEmpty()) RecalcSupplyFanRow(row);
      break;
    default:
      break;
  }
}

double SupplyFanStep::TableTotal() const {
  const TextGrid* g = f.supplyFanTable;
  double total = 0;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    if (!g->cell(SupplyCol::UnitAirflow, r).isEmpty()) total += numtext::parse(g->cell(SupplyCol::Designed, r));
  return total;
}

void SupplyFanStep::ShowTotal(double total) {
  f.DesignedSupplyVolume = total;
  f.SupplyVolumeBeforeDucts = total;
  f.supplyFanVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed, numtext::general(total) + QStringLiteral(" m3/h"));
}

void SupplyFanStep::RecalcSupplyFanRow(int row) {
  TextGrid* g = f.supplyFanTable;
  const int fanRow = f.fanMaster->findRow(FanCol::Name, g->cell(SupplyCol::Fan, row));
  const int hoodRow = f.hoodMaster->findRow(HoodCol::Name, g->cell(SupplyCol::Hood, row));
  const QString fanCode = fanRow >= 0 ? f.fanMaster->cell(FanCol::Code, fanRow) : QStringLiteral("0");
  const QString hoodCode = hoodRow >= 0 ? f.hoodMaster->cell(HoodCol::Code, hoodRow) : QStringLiteral("0");

  int airCol = -1;
  if (g->cell(SupplyCol::Continuous, row) == kCircle)
    airCol = f.FrequencyFlag == 0 ? AirflowCol::Airflow50 : AirflowCol::Airflow60;
  else if (g->cell(SupplyCol::Weak, row) == kCircle)
    airCol = f.FrequencyFlag == 0 ? AirflowCol::Weak50 : AirflowCol::Weak60;
  QString airflow;
  const TextGrid* air = f.airflowMaster;
  for (int r = MasterRow::FirstData; r < air->rowCount(); ++r) {
    if (air->cell(AirflowCol::FanCode, r) != fanCode || air->cell(AirflowCol::HoodCode, r) != hoodCode) continue;
    if (airCol >= 0) airflow = air->cell(airCol, r);
    break;
  }
  g->setCell(SupplyCol::UnitAirflow, row, airflow);
  bool ok = false;
  int extra = g->cell(SupplyCol::Extra, row).toInt(&ok);
  if (!ok) extra = 0;
  g->setCell(SupplyCol::Designed, row, numtext::general((extra + 1) * numtext::parse(airflow)));

  ShowTotal(TableTotal());

  int rooms = 0, filled = 0;
  for (int r = RoomRow::FirstData; r < f.roomsTable->rowCount(); ++r)
    if (IsSuppliedRoom(f, r)) ++rooms;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    if (!g->cell(SupplyCol::UnitAirflow, r).isEmpty()) ++filled;
  f.AllRoomsHaveSupplyFan = rooms == filled;
  f.roomWithoutFanNotice->setVisible(!f.AllRoomsHaveSupplyFan);
  if (!f.AllRoomsHaveSupplyFan) {
    f.supplyFanNextButton->setEnabled(false);
    return;
  }
  const bool enough = f.RequiredVolume < f.DesignedSupplyVolume;
  f.supplyFanNextButton->setEnabled(enough);
  f.supplyShortNotice->setVisible(!enough);
  f.supplyAdjustNotice->setVisible(!enough);
}

void SupplyFanStep::onSupplyFanNext() {
  if (f.RefuseOutdatedStep(StageSupplyFan)) return;
  if (!f.ConfirmClearingLaterPages(StageSupplyFan)) return;
  f.ResetStepsAfter(StageSupplyFan);
  f.TakePageInputs(StageSupplyFan);
  // The exhaust window is centred on the supply of this table, never on one lowered by an earlier duct pass.
  ShowTotal(TableTotal());
  f.SavedSupplySeriesIndex = f.supplyFanSeriesChoice->itemIndex();
  f.SupplyFanRemoved = false;
  f.StartPriceExcludedItems();
  const TextGrid* g = f.supplyFanTable;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    f.AddPriceExcludedItem(1, g->cell(SupplyCol::Fan, r));
    f.AddPriceExcludedItem(2, g->cell(SupplyCol::Hood, r));
  }
  f.AskDuctsAndGoOn(kStepName);
}
