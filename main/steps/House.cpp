#include "main/steps/House.h"

#include <QAction>
#include <QMenu>

#include "main/FormMain.h"
#include "main/steps/TypedNumber.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
const QStringList kFloors = {QStringLiteral("1階"), QStringLiteral("2階"), QStringLiteral("3階")};
constexpr int kRows = 60;
}

HouseStep::HouseStep(TFormMain& form) : f(form) {
  TextGrid* h = f.AdvStringGrid2;
  h->setColCount(4);
  h->setRowCount(2);
  h->setFixedRows(1);
  h->setFixedCols(1);
  h->setCell(0, 0, QStringLiteral("各階天井高(m)"));
  for (int i = 0; i < 3; ++i) h->setCell(i + 1, 0, kFloors[i]);
  h->setColWidth(0, 110);
  for (int c = 1; c < 4; ++c) h->setColWidth(c, 70);
  h->canEdit = [](int col, int row) { return row == 1 && col >= 1; };
  h->validate = [this](int col, int row, QString& text) { return AdvStringGrid2CellValidate(col, row, text); };

  TextGrid* g = f.AdvStringGrid3;
  g->setColCount(8);
  g->setRowCount(kRows);
  g->setFixedRows(1);
  const QStringList headers = {QStringLiteral("階"), QStringLiteral("居室名"), QStringLiteral("天井高(m)"),
                               QStringLiteral("床面積(m2)"), QStringLiteral("容積(m3)"),
                               QStringLiteral("換気対象範囲\\n(○)"), QStringLiteral("居室\\n(○)"),
                               QStringLiteral("同時給排【DK】\\n熱交換【DKNK】\\n(○)")};
  const int widths[8] = {64, 105, 80, 80, 80, 86, 82, 93};
  for (int c = 0; c < 8; ++c) {
    g->setCell(c, 0, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->setHeaderWordWrap(true);
  g->setRowHeightPx(0, 50);
  g->setDefaultRowHeight(22);
  g->setStretchCol(1);
  g->canEdit = [this](int col, int row) { return AdvStringGrid3CanEditCell(col, row); };
  g->editorKind = [](int col, int) {
    return (col == 2 || col == 3) ? TextGrid::Editor::Text : TextGrid::Editor::DropDownEdit;
  };
  g->listItems = [this](int col, int row) { return AdvStringGrid3EditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return AdvStringGrid3CellValidate(col, row, text); };
  g->onEditorKey = [this](int col, int row, int key) { return AdvStringGrid3KeyPress(col, row, key); };

  D1 = new QAction(QStringLiteral("行を削除する(&D)"), g);
  QObject::connect(D1, &QAction::triggered, g, [this] { D1Click(); });
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(g, &QWidget::customContextMenuRequested, g, [this, g](const QPoint& p) {
    QModelIndex i = g->indexAt(p);
    if (i.isValid()) g->setCurrentCell(i.column(), i.row());
    QMenu menu(g);
    menu.addAction(D1);
    menu.exec(g->viewport()->mapToGlobal(p));
  });

  QObject::connect(f.Button2, &QPushButton::clicked, &f, [this] { Button2Click(); });
  QObject::connect(f.Button21, &QPushButton::clicked, &f, [this] { Button21Click(); });
  f.AdvStringGrid24->hide();
  f.PageControl1->setShowHandler(1, [this] { TabSheet2Show(); });
}

void HouseStep::TabSheet2Show() {
  TextGrid* g = f.AdvStringGrid3;
  g->setFocus();
  const bool plan3 = f.PlanTypeFlag == 3;
  g->setColHidden(5, plan3);
  g->setColHidden(7, plan3);
  const int width = plan3 ? 510 : 691;
  g->resize(width, g->height());
  f.Button2->move(plan3 ? 539 : 609, f.Button2->y());
  f.Button21->move(width + 29, f.Button21->y());
  f.Button19->move(width + 29, f.Button19->y());
  f.Button20->move(width + 29, f.Button20->y());
  f.ReloadRoomMaster();
  f.RoomNameChoices.clear();
  TextGrid* m = f.AdvStringGrid20;
  for (int r = 1; r < m->rowCount(); ++r) {
    if (m->cell(0, r).isEmpty()) break;
    if (!m->cell(4, r).isEmpty()) f.RoomNameChoices << m->cell(0, r);
  }
}

bool HouseStep::AdvStringGrid3CanEditCell(int col, int row) const {
  if (col == 4 || row == 0) return false;
  if (row == 1) return true;
  for (int c = 0; c <= 4; ++c)
    if (!f.AdvStringGrid3->cell(c, row - 1).isEmpty()) return true;
  return false;
}

QStringList HouseStep::AdvStringGrid3EditorItems(int col, int row) const {
  TextGrid* g = f.AdvStringGrid3;
  if (col == 0) return kFloors;
  if (col >= 5 && col <= 7) return {kCircle, QStringLiteral(" ")};
  if (col != 1) return {};
  QStringList items{g->cell(1, row)};
  QString floor = g->cell(0, row);
  if (floor.isEmpty()) floor = g->cell(0, row - 1);
  for (const QString& name : f.RoomNameChoices) {
    bool usedOnFloor = false, foundAnywhere = false;
    for (int r = 1; r < g->rowCount(); ++r) {
      if (g->cell(1, r).compare(name, Qt::CaseInsensitive) == 0) foundAnywhere = true;
      if (g->cell(0, r) == floor && g->cell(1, r) == name) usedOnFloor = true;
    }
    if (!foundAnywhere || !usedOnFloor) items << name;
  }
  return items;
}

QString HouseStep::FloorHeight(const QString& floor) const {
  const int i = kFloors.indexOf(floor);
  return i < 0 ? QString() : f.AdvStringGrid2->cell(i + 1, 1);
}

void HouseStep::RecomputeVolume(int row) {
  TextGrid* g = f.AdvStringGrid3;
  const QString h = g->cell(2, row), a = g->cell(3, row);
  if (h.isEmpty() || a.isEmpty()) {
    g->setCell(4, row, QString());
    return;
  }
  // Single precision on purpose: the volumes are those the design has always been sized from.
  const float hf = static_cast<float>(numtext::parse(h));
  const float af = static_cast<float>(numtext::parse(a));
  const float v = hf * af;
  g->setCell(4, row, f.RoundToText(0, 2, static_cast<double>(v)));
}

bool HouseStep::AdvStringGrid3CellValidate(int col, int row, QString& text) {
  TextGrid* g = f.AdvStringGrid3;
  auto stop = [](const QString& m) {
    msg::box(m, QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return false;
  };
  switch (col) {
    case 0: {
      if (!kFloors.contains(text))
        return stop(QStringLiteral("入力されたデータは設計できません。\n1階、2階、3階のいずれかを選択してください。"));
      g->setCell(2, row, FloorHeight(text));
      // The volume follows the new height at once, so the design is never sized from a stale volume.
      RecomputeVolume(row);
      return true;
    }
    case 1: {
      if (text.isEmpty()) {
        for (int c : {0, 5, 6, 7}) g->setCell(c, row, QString());
        return true;
      }
      TextGrid* m = f.AdvStringGrid20;
      int found = -1;
      for (int r = 0; r < m->rowCount() && found < 0; ++r)
        if (m->cell(0, r).compare(text, Qt::CaseInsensitive) == 0) found = r;
      if (found < 0)
        return stop(QStringLiteral("入力されたデータはマスタに登録されていないため、保存する事ができません。\n"
                                   "マスタのデータを確認してから再度入力を行ってください。"));
      g->setCell(5, row, m->cell(2, found));
      g->setCell(6, row, m->cell(1, found));
      if (g->cell(0, row).isEmpty()) {
        if (row == 1) {
          g->setCell(0, row, kFloors[0]);
          g->setCell(2, row, FloorHeight(kFloors[0]));
        } else {
          const QString above = g->cell(0, row - 1);
          g->setCell(0, row, above);
          if (kFloors.contains(above)) g->setCell(2, row, FloorHeight(above));
        }
        RecomputeVolume(row);
      }
      return true;
    }
    case 2:
    case 3:
      if (!typednumber::Take(text, typednumber::Kind::Measure,
                             col == 2 ? QStringLiteral("天井高(m)") : QStringLiteral("床面積(m2)")))
        return false;
      g->setCell(col, row, text);
      RecomputeVolume(row);
      return true;
    default:
      return true;
  }
}

bool HouseStep::AdvStringGrid3KeyPress(int col, int row, int key) {
  if (f.DesignStage != StageHouse || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
  TextGrid* g = f.AdvStringGrid3;
  const auto kind = g->editorKind ? g->editorKind(col, row) : TextGrid::Editor::Text;
  if (kind != TextGrid::Editor::DropDownEdit && kind != TextGrid::Editor::DropDownList) return false;
  if (!g->isEditorListOpen()) return false;
  if (row < g->rowCount() - 1) g->setCurrentCell(col, row + 1);
  else g->setCurrentCell(col + 1 < g->colCount() ? col + 1 : 1, 1);
  return true;
}

bool HouseStep::AdvStringGrid2CellValidate(int, int, QString& text) {
  return typednumber::Take(text, typednumber::Kind::Measure, QStringLiteral("各階天井高(m)"));
}

void HouseStep::D1Click() {
  TextGrid* g = f.AdvStringGrid3;
  const int row = g->curRow();
  if (row < 1) return;
  const QString q = g->cell(0, row) + QStringLiteral("-") + g->cell(1, row) + QStringLiteral("の居室データを削除しますか?");
  if (msg::box(q, QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes) return;
  g->removeRow(row);
  g->setRowCount(kRows);
}

void HouseStep::Button21Click() {
  if (msg::box(QStringLiteral("現在入力されている住宅情報をクリアしてもよろしいですか?"), QStringLiteral("確認"),
               msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes)
    return;
  TextGrid* g = f.AdvStringGrid3;
  g->beginUpdate();
  g->clearRowsFrom(1);
  g->endUpdate();
}

void HouseStep::Button2Click() {
  TextGrid* g = f.AdvStringGrid3;
  // Rows whose name was cleared stay as gaps; the first named row must be complete.
  int first = -1;
  for (int r = 1; r < g->rowCount() && first < 0; ++r)
    if (!g->cell(1, r).isEmpty()) first = r;
  bool complete = first >= 0;
  for (int c = 0; c <= 4 && complete; ++c)
    if (g->cell(c, first).isEmpty()) complete = false;
  if (!complete) {
    msg::box(QStringLiteral("居室が設計されていません。\n少なくとも1部屋以上は設計を行ってください。"),
             QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return;
  }
  f.EmptyTablesAfter(StageHouse);
  f.RequiredVolume = 0;
  f.HasPriceExcludedItems = false;
  f.PriceExcludedItems.clear();
  f.TruncateStepHistory(QStringLiteral("住宅情報"));

  const bool plan3 = f.PlanTypeFlag == 3;
  const int ventCol = plan3 ? 6 : 5, dkCol = plan3 ? 6 : 7;
  double total = 0, nonVent = 0, dk = 0, required = 0;
  for (int r = 1; r < g->rowCount(); ++r) {
    const double v = numtext::parse(g->cell(4, r));
    // A row whose name was cleared is a gap: no total counts it.
    if (!g->cell(1, r).isEmpty()) {
      total += v;
      if (g->cell(ventCol, r) != kCircle) nonVent += v;
      if (g->cell(dkCol, r) == kCircle) dk += v;
      if (g->cell(5, r) == kCircle && g->cell(7, r) != kCircle && !g->cell(4, r).isEmpty()) required += v;
    }
  }
  f.TotalRoomVolume = total;
  f.NonVentilatedVolume = nonVent;
  f.VentilatedVolume = total - nonVent;
  f.DkRoomVolume = dk;
  f.RequiredVolume = f.Ventilation * required;

  f.HideCurrentPage();
  f.HasDkRoom = false;
  for (int r = 1; r < g->rowCount(); ++r)
    if (!g->cell(1, r).isEmpty() && g->cell(7, r) == kCircle) f.HasDkRoom = true;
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
