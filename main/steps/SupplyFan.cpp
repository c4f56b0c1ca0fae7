#include "main/steps/SupplyFan.h"

#include <QAbstractItemView>
#include <algorithm>
#include <cmath>

#include "main/FormMain.h"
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

SupplyFanStep::SupplyFanStep(TFormMain& form) : f(form) {
  TextGrid* v = f.AdvStringGrid4;
  v->setColCount(VolumeCol::Value + 1);
  v->setRowCount(VolumeRow::Designed + 1);
  v->setFixedRows(0);
  v->setColWidth(VolumeCol::Title, 100);
  v->setColWidth(VolumeCol::Value, 200);
  v->setCell(VolumeCol::Title, VolumeRow::Required, QStringLiteral("必要換気量"));
  v->setCell(VolumeCol::Title, VolumeRow::Designed, QStringLiteral("設計換気量"));
  v->canEdit = [](int, int) { return false; };

  TextGrid* g = f.AdvStringGrid5;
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
  g->canEdit = [this](int col, int row) { return AdvStringGrid5CanEditCell(col, row); };
  g->editorKind = [](int col, int) {
    return col >= SupplyCol::Fan && col <= SupplyCol::Weak ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
  };
  g->listItems = [this](int col, int row) { return AdvStringGrid5EditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return AdvStringGrid5CellValidate(col, row, text); };

  f.ComboBox4->onDropDown = [this] { ComboBox4DropDown(); };
  f.ComboBox4->onExit = [this] { ComboBox4Exit(); };
  f.ComboBox4->onClick = [this] { ComboBox4Click(); };
  QObject::connect(f.Button3, &QPushButton::clicked, &f, [this] { Button3Click(); });
  f.Button3->setEnabled(false);
  f.PageControl1->setShowHandler(2, [this] { TabSheet3Show(); });
}

void SupplyFanStep::Show(bool reset) {
  if (!reset) return;
  TextGrid* g = f.AdvStringGrid5;
  f.ComboBox4->setItemIndex(-1);
  f.Button3->setEnabled(false);
  g->clearRowsFrom(kFirstRow);
  f.HoodSeriesCode.clear();
  f.AllRoomsHaveSupplyFan = false;
  // The table starts empty, so does its total: nothing of an earlier design may show or be subtracted from.
  f.DesignedSupplyVolume = 0;
  f.SupplyVolumeBeforeDucts = 0;
  f.AdvStringGrid4->setCell(VolumeCol::Value, VolumeRow::Designed, QString());
  g->setRowCount(kFirstRow + 1);

  QString autoFan;
  if (f.AutoInputFlag) {
    const TextGrid* fans = f.AdvStringGrid15;
    for (int r = MasterRow::FirstData; r < fans->rowCount() && autoFan.isEmpty(); ++r)
      if (fans->cell(FanCol::TypeCode, r) == QStringLiteral("FS1") && fans->cell(FanCol::Offered, r) == kCircle)
        autoFan = fans->cell(FanCol::Name, r);
  }
  const TextGrid* rooms = f.AdvStringGrid3;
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

void SupplyFanStep::TabSheet3Show() {
  TextGrid* g = f.AdvStringGrid5;
  for (int c : {SupplyCol::UnitAirflow, SupplyCol::Designed, SupplyCol::Area}) g->setColHidden(c, true);
  g->setCell(SupplyCol::Continuous, SupplyRow::SubHeader, QStringLiteral("常時換気"));
  g->setCell(SupplyCol::Weak, SupplyRow::SubHeader, QStringLiteral("弱"));
  g->setColWidth(SupplyCol::Continuous, 0);
  g->setColWidth(SupplyCol::Weak, 0);
  f.AdvStringGrid4->setCell(VolumeCol::Value, VolumeRow::Required,
                            f.RoundToText(0, 2, f.RequiredVolume) + QStringLiteral(" m3/h"));
}

void SupplyFanStep::ComboBox4DropDown() { FillSupplySeriesList(f, f.ComboBox4, f.AdvStringGrid5); }

void SupplyFanStep::ComboBox4Exit() {
  const QString hood = TakeSupplySeries(f, f.ComboBox4);
  if (hood.isEmpty()) return;
  TextGrid* g = f.AdvStringGrid5;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    g->setCell(SupplyCol::Hood, r, hood);
    SupplyFanCellChanged(SupplyCol::Hood, r, hood);
  }
}

void SupplyFanStep::ComboBox4Click() {
  if (f.DesignStage == StageSupplyFan) return;
  if (!f.AskRedesign(kStepName)) {
    f.ComboBox4->setItemIndex(f.SavedSupplySeriesIndex);
    return;
  }
  f.ResetStepsAfter(StageSupplyFan);  // gives back a pending supply-fan removal first
  f.DesignStage = StageSupplyFan;
  f.TruncateStepHistory(kStepName);
  f.UpdateStepButtons();
}

bool SupplyFanStep::AdvStringGrid5CanEditCell(int col, int) const {
  return col != SupplyCol::Floor && col != SupplyCol::Room && col != SupplyCol::Volume &&
         col != SupplyCol::Continuous && col != SupplyCol::UnitAirflow;
}

QStringList SupplyFanStep::AdvStringGrid5EditorItems(int col, int row) const {
  QStringList items;
  switch (col) {
    case SupplyCol::Fan: {
      const TextGrid* fans = f.AdvStringGrid15;
      for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
        const QString kind = fans->cell(FanCol::TypeCode, r);
        if ((kind == QStringLiteral("FS1") || kind == QStringLiteral("FS5")) &&
            fans->cell(FanCol::Offered, r) == kCircle)
          items << fans->cell(FanCol::Name, r);
      }
      break;
    }
    case SupplyCol::Hood: {
      const TextGrid* hoods = f.AdvStringGrid18;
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
      const TextGrid* g = f.AdvStringGrid5;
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

bool SupplyFanStep::AdvStringGrid5CellValidate(int col, int row, QString& text) {
  if (col == SupplyCol::Extra) {
    // Extra units are a whole count; anything else would silently count as none or overflow the total.
    if (!typednumber::Take(text, typednumber::Kind::Count, QStringLiteral("追加台数"))) return false;
    f.AdvStringGrid5->setCell(col, row, text);
  }
  SupplyFanCellChanged(col, row, text);
  return true;
}

void SupplyFanStep::SupplyFanCellChanged(int col, int row, const QString& value) {
  TextGrid* g = f.AdvStringGrid5;
  switch (col) {
    case SupplyCol::Fan:
    case SupplyCol::Hood:
      if (value.isEmpty()) {
        const double v = numtext::parse(g->cell(SupplyCol::Designed, row));
        g->setCell(SupplyCol::UnitAirflow, row, QString());
        g->setCell(SupplyCol::Designed, row, QString());
        f.AllRoomsHaveSupplyFan = false;
        f.Label45->show();
        f.Button3->setEnabled(false);
        f.DesignedSupplyVolume -= v;
        f.AdvStringGrid4->setCell(VolumeCol::Value, VolumeRow::Designed,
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
  const TextGrid* g = f.AdvStringGrid5;
  double total = 0;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    if (!g->cell(SupplyCol::UnitAirflow, r).isEmpty()) total += numtext::parse(g->cell(SupplyCol::Designed, r));
  return total;
}

void SupplyFanStep::ShowTotal(double total) {
  f.DesignedSupplyVolume = total;
  f.SupplyVolumeBeforeDucts = total;
  f.AdvStringGrid4->setCell(VolumeCol::Value, VolumeRow::Designed, numtext::general(total) + QStringLiteral(" m3/h"));
}

void SupplyFanStep::RecalcSupplyFanRow(int row) {
  TextGrid* g = f.AdvStringGrid5;
  const int fanRow = f.AdvStringGrid15->findRow(FanCol::Name, g->cell(SupplyCol::Fan, row));
  const int hoodRow = f.AdvStringGrid18->findRow(HoodCol::Name, g->cell(SupplyCol::Hood, row));
  const QString fanCode = fanRow >= 0 ? f.AdvStringGrid15->cell(FanCol::Code, fanRow) : QStringLiteral("0");
  const QString hoodCode = hoodRow >= 0 ? f.AdvStringGrid18->cell(HoodCol::Code, hoodRow) : QStringLiteral("0");

  int airCol = -1;
  if (g->cell(SupplyCol::Continuous, row) == kCircle)
    airCol = f.FrequencyFlag == 0 ? AirflowCol::Airflow50 : AirflowCol::Airflow60;
  else if (g->cell(SupplyCol::Weak, row) == kCircle)
    airCol = f.FrequencyFlag == 0 ? AirflowCol::Weak50 : AirflowCol::Weak60;
  QString airflow;
  const TextGrid* air = f.AdvStringGrid19;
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
  for (int r = RoomRow::FirstData; r < f.AdvStringGrid3->rowCount(); ++r)
    if (IsSuppliedRoom(f, r)) ++rooms;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    if (!g->cell(SupplyCol::UnitAirflow, r).isEmpty()) ++filled;
  f.AllRoomsHaveSupplyFan = rooms == filled;
  f.Label45->setVisible(!f.AllRoomsHaveSupplyFan);
  if (!f.AllRoomsHaveSupplyFan) {
    f.Button3->setEnabled(false);
    return;
  }
  const bool enough = f.RequiredVolume < f.DesignedSupplyVolume;
  f.Button3->setEnabled(enough);
  f.Label43->setVisible(!enough);
  f.Label44->setVisible(!enough);
}

void SupplyFanStep::Button3Click() {
  if (f.RefuseOutdatedStep(StageSupplyFan)) return;
  f.ResetStepsAfter(StageSupplyFan);
  f.TakePageInputs(StageSupplyFan);
  // The exhaust window is centred on the supply of this table, never on one lowered by an earlier duct pass.
  ShowTotal(TableTotal());
  f.SavedSupplySeriesIndex = f.ComboBox4->itemIndex();
  f.SupplyFanRemoved = false;
  f.StartPriceExcludedItems();
  const TextGrid* g = f.AdvStringGrid5;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    f.AddPriceExcludedItem(1, g->cell(SupplyCol::Fan, r));
    f.AddPriceExcludedItem(2, g->cell(SupplyCol::Hood, r));
  }
  f.AskDuctsAndGoOn(kStepName);
}
