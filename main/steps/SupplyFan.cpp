#include "main/steps/SupplyFan.h"

#include <QAbstractItemView>
#include <cmath>

#include "main/FormMain.h"
#include "main/steps/TypedNumber.h"
#include "main/steps/SupplyPages.h"
#include "main/steps/FanRemoval.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
const QString kStepName = QStringLiteral("給気ファン設計");
constexpr int kFirstRow = 2;  // two header rows

// First row (header included) whose cell in `col` equals `name`, ignoring letter case; -1 when none.
}  // namespace

SupplyFanStep::SupplyFanStep(TFormMain& form) : f(form) {
  TextGrid* v = f.AdvStringGrid4;
  v->setColCount(2);
  v->setRowCount(2);
  v->setFixedRows(0);
  v->setColWidth(0, 100);
  v->setColWidth(1, 200);
  v->setCell(0, 0, QStringLiteral("必要換気量"));
  v->setCell(0, 1, QStringLiteral("設計換気量"));
  v->canEdit = [](int, int) { return false; };

  TextGrid* g = f.AdvStringGrid5;
  g->setColCount(11);
  g->setRowCount(3);
  g->setFixedRows(2);
  const QStringList headers = {QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("容積(m3)"),
                               QStringLiteral("使用する給気ファン"), QStringLiteral("使用するフード"),
                               QStringLiteral("追加"), QStringLiteral("運転設定"), QString(),
                               QStringLiteral("組合給気量"), QStringLiteral("設計給気量"), QString()};
  const int widths[11] = {60, 150, 90, 270, 270, 60, 0, 0, 80, 80, 80};
  for (int c = 0; c < 11; ++c) {
    g->setCell(c, 0, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->canEdit = [this](int col, int row) { return AdvStringGrid5CanEditCell(col, row); };
  g->editorKind = [](int col, int) {
    return col >= 3 && col <= 7 ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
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
  f.AdvStringGrid4->setCell(1, 1, QString());
  g->setRowCount(kFirstRow + 1);

  QString autoFan;
  if (f.AutoInputFlag) {
    const TextGrid* fans = f.AdvStringGrid15;
    for (int r = 1; r < fans->rowCount() && autoFan.isEmpty(); ++r)
      if (fans->cell(3, r) == QStringLiteral("FS1") && fans->cell(11, r) == kCircle) autoFan = fans->cell(2, r);
  }
  const TextGrid* rooms = f.AdvStringGrid3;
  int row = kFirstRow;
  // Rooms whose name was cleared are gaps in the rooms table, not its end.
  for (int r = 1; r < rooms->rowCount(); ++r) {
    if (!IsSuppliedRoom(f, r)) continue;
    g->setCell(0, row, rooms->cell(0, r));
    g->setCell(1, row, rooms->cell(1, r));
    g->setCell(2, row, rooms->cell(4, r));
    g->setCell(10, row, rooms->cell(3, r));
    g->setCell(6, row, kCircle);
    if (!autoFan.isEmpty()) {
      g->setCell(3, row, autoFan);
      SupplyFanCellChanged(3, row, autoFan);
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
  for (int c : {8, 9, 10}) g->setColHidden(c, true);
  g->setCell(6, 1, QStringLiteral("常時換気"));
  g->setCell(7, 1, QStringLiteral("弱"));
  g->setColWidth(6, 0);
  g->setColWidth(7, 0);
  f.AdvStringGrid4->setCell(1, 0, f.RoundToText(0, 2, f.RequiredVolume) + QStringLiteral(" m3/h"));
}

void SupplyFanStep::ComboBox4DropDown() { FillSupplySeriesList(f, f.ComboBox4, f.AdvStringGrid5); }

void SupplyFanStep::ComboBox4Exit() {
  const QString hood = TakeSupplySeries(f, f.ComboBox4);
  if (hood.isEmpty()) return;
  TextGrid* g = f.AdvStringGrid5;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    g->setCell(4, r, hood);
    SupplyFanCellChanged(4, r, hood);
  }
}

void SupplyFanStep::ComboBox4Click() {
  if (f.DesignStage == StageSupplyFan) return;
  if (!f.AskRedesign(kStepName)) {
    f.ComboBox4->setItemIndex(f.SavedSupplySeriesIndex);
    return;
  }
  f.FanRemoval->UndoPendingRemoval();  // no supply unit is lost with the removal table
  f.AdvStringGrid8->clearRowsFrom(1);
  f.AdvStringGrid10->clearRowsFrom(3);
  f.AdvStringGrid11->clearRowsFrom(1);
  f.AdvStringGrid12->clearRowsFrom(1);
  for (TextGrid* t : {f.AdvStringGrid13, f.AdvStringGrid14})
    t->clearCells(1, 1, t->colCount() - 1, t->rowCount() - 1);
  f.DesignStage = StageSupplyFan;
  f.TruncateStepHistory(kStepName);
  f.UpdateStepButtons();
}

bool SupplyFanStep::AdvStringGrid5CanEditCell(int col, int) const {
  return col != 0 && col != 1 && col != 2 && col != 6 && col != 8;
}

QStringList SupplyFanStep::AdvStringGrid5EditorItems(int col, int row) const {
  QStringList items;
  switch (col) {
    case 3: {
      const TextGrid* fans = f.AdvStringGrid15;
      for (int r = 1; r < fans->rowCount(); ++r) {
        const QString kind = fans->cell(3, r);
        if ((kind == QStringLiteral("FS1") || kind == QStringLiteral("FS5")) && fans->cell(11, r) == kCircle)
          items << fans->cell(2, r);
      }
      break;
    }
    case 4: {
      const TextGrid* hoods = f.AdvStringGrid18;
      for (int r = 1; r < hoods->rowCount(); ++r) {
        const QString use = hoods->cell(4, r);
        if (hoods->cell(1, r) == f.HoodSeriesCode && (use == QStringLiteral("1") || use == QStringLiteral("3")))
          items << hoods->cell(3, r);
      }
      break;
    }
    case 5: {
      items << QStringLiteral("0");
      if (!f.AllRoomsHaveSupplyFan) break;
      const TextGrid* g = f.AdvStringGrid5;
      const double a = numtext::parse(g->cell(8, row));
      const double d = numtext::parse(g->cell(9, row));
      // Shortfall of the house without this row's extra units.
      const double s = f.RequiredVolume - (f.DesignedSupplyVolume - (d - a));
      // A unit without airflow can never make up a shortfall.
      if (s <= 0 || a <= 0) break;
      long long n = static_cast<long long>(std::trunc(s / a));
      if (std::fmod(s, a) != 0) ++n;
      for (long long i = 1; i <= n; ++i) items << QString::number(i);
      break;
    }
    case 6:
    case 7:
      items << kCircle << QStringLiteral(" ");
      break;
    default:
      break;
  }
  return items;
}

bool SupplyFanStep::AdvStringGrid5CellValidate(int col, int row, QString& text) {
  if (col == 5) {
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
    case 3:
    case 4:
      if (value.isEmpty()) {
        const double v = numtext::parse(g->cell(9, row));
        g->setCell(8, row, QString());
        g->setCell(9, row, QString());
        f.AllRoomsHaveSupplyFan = false;
        f.Label45->show();
        f.Button3->setEnabled(false);
        f.DesignedSupplyVolume -= v;
        f.AdvStringGrid4->setCell(1, 1, numtext::general(f.DesignedSupplyVolume) + QStringLiteral(" m3/h"));
      } else if (!g->cell(col == 3 ? 4 : 3, row).isEmpty()) {
        RecalcSupplyFanRow(row);
      }
      break;
    case 5:
      RecalcSupplyFanRow(row);
      break;
    case 7:
      g->setCell(6, row, value == kCircle ? QString() : kCircle);
      if (!g->cell(3, row).isEmpty() && !g->cell(4, row).isEmpty()) RecalcSupplyFanRow(row);
      break;
    default:
      break;
  }
}

double SupplyFanStep::TableTotal() const {
  const TextGrid* g = f.AdvStringGrid5;
  double total = 0;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    if (!g->cell(8, r).isEmpty()) total += numtext::parse(g->cell(9, r));
  return total;
}

void SupplyFanStep::ShowTotal(double total) {
  f.DesignedSupplyVolume = total;
  f.SupplyVolumeBeforeDucts = total;
  f.AdvStringGrid4->setCell(1, 1, numtext::general(total) + QStringLiteral(" m3/h"));
}

void SupplyFanStep::RecalcSupplyFanRow(int row) {
  TextGrid* g = f.AdvStringGrid5;
  const int fanRow = f.AdvStringGrid15->findRow(2, g->cell(3, row));
  const int hoodRow = f.AdvStringGrid18->findRow(3, g->cell(4, row));
  const QString fanCode = fanRow >= 0 ? f.AdvStringGrid15->cell(0, fanRow) : QStringLiteral("0");
  const QString hoodCode = hoodRow >= 0 ? f.AdvStringGrid18->cell(0, hoodRow) : QStringLiteral("0");

  int airCol = -1;
  if (g->cell(6, row) == kCircle) airCol = f.FrequencyFlag == 0 ? 6 : 7;
  else if (g->cell(7, row) == kCircle) airCol = f.FrequencyFlag == 0 ? 8 : 9;
  QString airflow;
  const TextGrid* air = f.AdvStringGrid19;
  for (int r = 1; r < air->rowCount(); ++r) {
    if (air->cell(0, r) != fanCode || air->cell(3, r) != hoodCode) continue;
    if (airCol >= 0) airflow = air->cell(airCol, r);
    break;
  }
  g->setCell(8, row, airflow);
  bool ok = false;
  int extra = g->cell(5, row).toInt(&ok);
  if (!ok) extra = 0;
  g->setCell(9, row, numtext::general((extra + 1) * numtext::parse(airflow)));

  ShowTotal(TableTotal());

  int rooms = 0, filled = 0;
  for (int r = 1; r < f.AdvStringGrid3->rowCount(); ++r)
    if (IsSuppliedRoom(f, r)) ++rooms;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    if (!g->cell(8, r).isEmpty()) ++filled;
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
  f.EmptyTablesAfter(StageSupplyFan);
  f.AdvStringGrid34->hide();
  f.Label27->hide();
  f.DuctExhaustVolume = 0;
  f.DesignedExhaustVolume = 0;
  // The exhaust window is centred on the supply of this table, never on one lowered by an earlier duct pass.
  ShowTotal(TableTotal());
  f.SavedSupplySeriesIndex = f.ComboBox4->itemIndex();
  f.SupplyFanRemoved = false;
  f.HasPriceExcludedItems = false;
  f.PriceExcludedItems.clear();
  const TextGrid* g = f.AdvStringGrid5;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    f.AddPriceExcludedItem(1, g->cell(3, r));
    f.AddPriceExcludedItem(2, g->cell(4, r));
  }
  f.AskDuctsAndGoOn(kStepName);
}
