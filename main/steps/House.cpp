/*
 * Runs the house page: a ceiling-height grid with one cell per floor, and a rooms grid whose
 * floor, name, height and area cells keep one another filled through the validate callbacks.
 * Choosing a floor copies that floor's ceiling height. Choosing a name copies the room's marks
 * from the room master and, when the floor is empty, takes the floor of the row above. A height or
 * area edit recomputes the volume. onHousePageShown lays the columns out for the plan and rebuilds
 * the room names offered by the name drop-down. onHouseNext checks the rooms, clears later pages,
 * writes the volume totals into the form and opens the next page for the plan.
 */
#include "main/steps/House.h"

#include <QAction>
#include <QMenu>

#include "main/MainWindow.h"
#include "main/steps/TypedNumber.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"
#include "main/Columns.h"
#include "main/MasterColumns.h"

namespace {
// Order matters: FloorHeight maps a floor's index in this list to ceiling column Floor1 + index,
// and the first entry is the default floor of the first room.
const QStringList kFloors = {QStringLiteral("1階"), QStringLiteral("2階"), QStringLiteral("3階")};
// The rooms grid's fixed length; deleteRoomRow pads back to it after each removal, so the grid
// never shrinks.
constexpr int kRows = 60;
}

// The ceiling grid is a header row plus the Heights row; only that row's floor cells are editable.
HouseStep::HouseStep(MainWindow& form) : f(form) {
  TextGrid* h = f.ceilingTable;
  h->setColCount(CeilingCol::Floor3 + 1);
  h->setRowCount(CeilingRow::Heights + 1);
  h->setFixedRows(CeilingRow::Heights);
  h->setFixedCols(CeilingCol::Floor1);
  h->setCell(CeilingCol::Title, CeilingRow::Header, QStringLiteral("各階天井高(m)"));
  for (int i = 0; i < 3; ++i) h->setCell(CeilingCol::Floor1 + i, CeilingRow::Header, kFloors[i]);
  h->setColWidth(CeilingCol::Title, 110);
  // The floor columns.
  for (int c = CeilingCol::Floor1; c <= CeilingCol::Floor3; ++c) h->setColWidth(c, 70);
  h->canEdit = [](int col, int row) { return row == CeilingRow::Heights && col >= CeilingCol::Floor1; };
  h->validate = [this](int col, int row, QString& text) { return ceilingTableValidate(col, row, text); };

  TextGrid* g = f.roomsTable;
  g->setColCount(RoomCol::Count);
  g->setRowCount(kRows);
  g->setFixedRows(RoomRow::FirstData);
  const QStringList headers = {QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("天井高(m)"),
                               QStringLiteral("床面積(m2)"), QStringLiteral("容積(m3)"),
                               QStringLiteral("換気対象範囲\\n(○)"), QStringLiteral("居室\\n(○)"),
                               QStringLiteral("同時給排【DK】\\n熱交換【DKNK】\\n(○)")};
  // One width per RoomCol entry. The headers and widths both follow the RoomCol order, so a new
  // column needs an entry in each.
  const int widths[RoomCol::Count] = {64, 105, 80, 80, 80, 86, 82, 93};
  // Every column, in order.
  for (int c = 0; c < RoomCol::Count; ++c) {
    g->setCell(c, RoomRow::Header, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->setHeaderWordWrap(true);
  g->setRowHeightPx(RoomRow::Header, 50);
  g->setDefaultRowHeight(22);
  g->setStretchCol(RoomCol::Name);
  g->canEdit = [this](int col, int row) { return roomsTableCanEdit(col, row); };
  // Height and area are typed as text and checked as measures in validate. Every other editable
  // column uses an editable drop-down filled by roomsTableEditorItems.
  g->editorKind = [](int col, int) {
    return (col == RoomCol::Height || col == RoomCol::Area) ? TextGrid::Editor::Text : TextGrid::Editor::DropDownEdit;
  };
  g->listItems = [this](int col, int row) { return roomsTableEditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return roomsTableValidate(col, row, text); };

  deleteRowAction = new QAction(QStringLiteral("行を削除する(&D)"), g);
  QObject::connect(deleteRowAction, &QAction::triggered, g, [this] { deleteRoomRow(); });
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  // The right-click first moves the current cell to the clicked cell, so deleteRoomRow removes the
  // row under the pointer and not the one selected before.
  QObject::connect(g, &QWidget::customContextMenuRequested, g, [this, g](const QPoint& p) {
    QModelIndex i = g->indexAt(p);
    if (i.isValid()) g->setCurrentCell(i.column(), i.row());
    QMenu menu(g);
    menu.addAction(deleteRowAction);
    menu.exec(g->viewport()->mapToGlobal(p));
  });

  QObject::connect(f.houseNextButton, &QPushButton::clicked, &f, [this] { onHouseNext(); });
  QObject::connect(f.houseResetButton, &QPushButton::clicked, &f, [this] { resetHouse(); });
  f.roomsFileTable->hide();
  f.stepPages->setShowHandler(1, [this] { onHousePageShown(); });
}

// Under plan 3 the ventilated and DK columns are hidden and the table narrows from 691 to 510 px.
// The reset, save and open buttons follow the table's right edge at 29 px.
void HouseStep::onHousePageShown() {
  TextGrid* g = f.roomsTable;
  g->setFocus();
  const bool plan3 = f.PlanTypeFlag == 3;
  g->setColHidden(RoomCol::Ventilated, plan3);
  g->setColHidden(RoomCol::Dk, plan3);
  const int width = plan3 ? 510 : 691;
  g->resize(width, g->height());
  f.houseNextButton->move(plan3 ? 539 : 609, f.houseNextButton->y());
  f.houseResetButton->move(width + 29, f.houseResetButton->y());
  f.saveRoomsButton->move(width + 29, f.saveRoomsButton->y());
  f.openRoomsButton->move(width + 29, f.openRoomsButton->y());
  f.ReloadRoomMaster();
  f.RoomNameChoices.clear();
  TextGrid* m = f.roomMaster;
  for (int r = MasterRow::FirstData; r < m->rowCount(); ++r) {
    // A blank master name ends the list, so rows after the first blank are never offered. Only
    // rows with a non-empty Offered cell become choices.
    if (m->cell(RoomMasterCol::Name, r).isEmpty()) break;
    if (!m->cell(RoomMasterCol::Offered, r).isEmpty()) f.RoomNameChoices << m->cell(RoomMasterCol::Name, r);
  }
}

// Rooms are entered top-down: a row opens for editing only once the row above has something
// between the floor and the volume. The volume is never editable because RecomputeVolume writes
// it.
bool HouseStep::roomsTableCanEdit(int col, int row) const {
  if (col == RoomCol::Volume || row == RoomRow::Header) return false;
  if (row == RoomRow::FirstData) return true;
  // Every column from the floor to the volume.
  for (int c = RoomCol::Floor; c <= RoomCol::Volume; ++c)
    if (!f.roomsTable->cell(c, row - 1).isEmpty()) return true;
  return false;
}

// Floor cells offer the three floors, and mark cells offer ○ or a blank. A name cell offers its
// current name first, then each offered name that is not already on this row's floor. For example,
// with LDK on a 1階 row, a 2階 row still offers LDK but another 1階 row does not. An empty floor
// falls back to the floor of the row above.
QStringList HouseStep::roomsTableEditorItems(int col, int row) const {
  TextGrid* g = f.roomsTable;
  if (col == RoomCol::Floor) return kFloors;
  if (col >= RoomCol::Ventilated && col <= RoomCol::Dk) return {kCircle, QStringLiteral(" ")};
  if (col != RoomCol::Name) return {};
  QStringList items{g->cell(RoomCol::Name, row)};
  QString floor = g->cell(RoomCol::Floor, row);
  if (floor.isEmpty()) floor = g->cell(RoomCol::Floor, row - 1);
  for (const QString& name : f.RoomNameChoices) {
    bool usedOnFloor = false, foundAnywhere = false;
    for (int r = RoomRow::FirstData; r < g->rowCount(); ++r) {
      if (g->cell(RoomCol::Name, r).compare(name, Qt::CaseInsensitive) == 0) foundAnywhere = true;
      if (g->cell(RoomCol::Floor, r) == floor && g->cell(RoomCol::Name, r) == name) usedOnFloor = true;
    }
    if (!foundAnywhere || !usedOnFloor) items << name;
  }
  return items;
}

// Any text that is not one of the three floors gives an empty height.
QString HouseStep::FloorHeight(const QString& floor) const {
  const int i = kFloors.indexOf(floor);
  return i < 0 ? QString() : f.ceilingTable->cell(CeilingCol::Floor1 + i, CeilingRow::Heights);
}

// An empty height or area clears the volume instead of leaving an old one. For example, 2.4 m ×
// 10.5 m2 gives 25.2, written through RoundToText.
void HouseStep::RecomputeVolume(int row) {
  TextGrid* g = f.roomsTable;
  const QString h = g->cell(RoomCol::Height, row), a = g->cell(RoomCol::Area, row);
  if (h.isEmpty() || a.isEmpty()) {
    g->setCell(RoomCol::Volume, row, QString());
    return;
  }
  // Single precision on purpose: the volumes are those the design has always been sized from.
  const float hf = static_cast<float>(numtext::parse(h));
  const float af = static_cast<float>(numtext::parse(a));
  const float v = hf * af;
  g->setCell(RoomCol::Volume, row, f.RoundToText(0, 2, static_cast<double>(v)));
}

// Returning false rejects the edit; stop shows the error box first. The floor case copies whatever
// height the ceiling grid holds for that floor. If no height was typed for the floor, the height
// is empty and the volume is cleared.
bool HouseStep::roomsTableValidate(int col, int row, QString& text) {
  TextGrid* g = f.roomsTable;
  auto stop = [](const QString& m) {
    msg::box(m, QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return false;
  };
  switch (col) {
    case RoomCol::Floor: {
      if (!kFloors.contains(text))
        return stop(QStringLiteral("入力されたデータは設計できません。\n1階、2階、3階のいずれかを選択してください。"));
      g->setCell(RoomCol::Height, row, FloorHeight(text));
      // The volume follows the new height at once, so the design is never sized from a stale volume.
      RecomputeVolume(row);
      return true;
    }
    case RoomCol::Name: {
      // Clearing a name empties the floor and the mark cells but leaves the height, area and
      // volume. onHouseNext treats such a row as a gap.
      if (text.isEmpty()) {
        for (int c : {RoomCol::Floor, RoomCol::Ventilated, RoomCol::Habitable, RoomCol::Dk})
          g->setCell(c, row, QString());
        return true;
      }
      TextGrid* m = f.roomMaster;
      const int found = FindRow(m, RoomMasterCol::Name, text);
      if (found < 0)
        return stop(QStringLiteral("入力されたデータはマスタに登録されていないため、保存する事ができません。\n"
                                   "マスタのデータを確認してから再度入力を行ってください。"));
      g->setCell(RoomCol::Ventilated, row, m->cell(RoomMasterCol::Ventilated, found));
      g->setCell(RoomCol::Habitable, row, m->cell(RoomMasterCol::Habitable, found));
      if (g->cell(RoomCol::Floor, row).isEmpty()) {
        if (row == RoomRow::FirstData) {
          g->setCell(RoomCol::Floor, row, kFloors[0]);
          g->setCell(RoomCol::Height, row, FloorHeight(kFloors[0]));
        } else {
          const QString above = g->cell(RoomCol::Floor, row - 1);
          g->setCell(RoomCol::Floor, row, above);
          // When the floor above is not one of the three, it is copied as it is and the height
          // stays what it was.
          if (kFloors.contains(above)) g->setCell(RoomCol::Height, row, FloorHeight(above));
        }
        RecomputeVolume(row);
      }
      return true;
    }
    case RoomCol::Height:
    case RoomCol::Area:
      // The cell is written before RecomputeVolume because the volume is computed from the cells,
      // not from text.
      if (!typednumber::Take(text, typednumber::Kind::Measure,
                             col == RoomCol::Height ? QStringLiteral("天井高(m)") : QStringLiteral("床面積(m2)")))
        return false;
      g->setCell(col, row, text);
      RecomputeVolume(row);
      return true;
    default:
      return true;
  }
}

// Only checks the value. Rooms already entered keep their copied heights until their floor is
// chosen again.
bool HouseStep::ceilingTableValidate(int, int, QString& text) {
  return typednumber::Take(text, typednumber::Kind::Measure, QStringLiteral("各階天井高(m)"));
}

void HouseStep::deleteRoomRow() {
  TextGrid* g = f.roomsTable;
  const int row = g->curRow();
  if (row < RoomRow::FirstData) return;
  const QString q = g->cell(RoomCol::Floor, row) + QStringLiteral("-") + g->cell(RoomCol::Name, row) +
                    QStringLiteral("の居室データを削除しますか?");
  if (msg::box(q, QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes) return;
  g->removeRow(row);
  // removeRow shortens the grid by one, so the row count is restored to kRows.
  g->setRowCount(kRows);
}

void HouseStep::resetHouse() {
  if (msg::box(QStringLiteral("現在入力されている住宅情報をクリアしてもよろしいですか?"), QStringLiteral("確認"),
               msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes)
    return;
  TextGrid* g = f.roomsTable;
  g->beginUpdate();
  // Empties every room row but leaves the ceiling heights.
  g->clearRowsFrom(RoomRow::FirstData);
  g->endUpdate();
}

// Only the first named row is checked for completeness; later named rows are summed as they stand.
// The order matters: later pages are confirmed and reset before this page's inputs are taken and
// the history is cut back to this step.
void HouseStep::onHouseNext() {
  if (f.RefuseOutdatedStep(StageHouse)) return;
  TextGrid* g = f.roomsTable;
  // Rows whose name was cleared stay as gaps; the first named row must be complete.
  int first = -1;
  for (int r = RoomRow::FirstData; r < g->rowCount() && first < 0; ++r)
    if (!g->cell(RoomCol::Name, r).isEmpty()) first = r;
  bool complete = first >= 0;
  // Every column from the floor to the volume.
  for (int c = RoomCol::Floor; c <= RoomCol::Volume && complete; ++c)
    if (g->cell(c, first).isEmpty()) complete = false;
  if (!complete) {
    msg::box(QStringLiteral("居室が設計されていません。\n少なくとも1部屋以上は設計を行ってください。"),
             QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return;
  }
  if (!f.ConfirmClearingLaterPages(StageHouse)) return;
  f.ResetStepsAfter(StageHouse);
  f.TakePageInputs(StageHouse);
  f.StartPriceExcludedItems();
  f.TruncateStepHistory(QStringLiteral("住宅情報"));

  // Under plan 3 the habitable mark decides both the non-ventilated and the DK sums. The required
  // sum always uses the ventilated and DK marks. Example: rooms of 20 and 30 m3, both ventilated
  // and only the second DK, give a total of 50, non-ventilated 0, DK 30 and a required volume of
  // Ventilation × 20.
  const bool plan3 = f.PlanTypeFlag == 3;
  const int ventCol = plan3 ? RoomCol::Habitable : RoomCol::Ventilated;
  const int dkCol = plan3 ? RoomCol::Habitable : RoomCol::Dk;
  double total = 0, nonVent = 0, dk = 0, required = 0;
  for (int r = RoomRow::FirstData; r < g->rowCount(); ++r) {
    const double v = numtext::parse(g->cell(RoomCol::Volume, r));
    // A row whose name was cleared is a gap: no total counts it.
    if (!g->cell(RoomCol::Name, r).isEmpty()) {
      total += v;
      if (g->cell(ventCol, r) != kCircle) nonVent += v;
      if (g->cell(dkCol, r) == kCircle) dk += v;
      if (g->cell(RoomCol::Ventilated, r) == kCircle && g->cell(RoomCol::Dk, r) != kCircle &&
          !g->cell(RoomCol::Volume, r).isEmpty())
        required += v;
    }
  }
  f.TotalRoomVolume = total;
  f.NonVentilatedVolume = nonVent;
  f.VentilatedVolume = total - nonVent;
  f.DkRoomVolume = dk;
  f.RequiredVolume = f.Ventilation * required;

  f.HideCurrentPage();
  // Always read from the DK column, under any plan.
  f.HasDkRoom = false;
  for (int r = RoomRow::FirstData; r < g->rowCount(); ++r)
    if (!g->cell(RoomCol::Name, r).isEmpty() && g->cell(RoomCol::Dk, r) == kCircle) f.HasDkRoom = true;
  // Plan 4 goes to the supply-vent page, plan 3 to the DK-fan page, and any other plan to the
  // supply-fan page. The page name is added to StepHistory before that page is shown.
  if (f.PlanTypeFlag == 4) {
    f.StepHistory << QStringLiteral("給気口設計");
    f.ShowSupplyVentStep(true);
  } else if (plan3) {
    f.StepHistory << QStringLiteral("DKファン設計");
    f.ShowDkFanStep(true);
  } else {
    f.StepHistory << QStringLiteral("給気ファン設計");
    f.ShowSupplyFanStep(true);
  }
  f.UpdateStepButtons();
}
