#include "main/steps/Duct.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "main/MainWindow.h"
#include "main/steps/TypedNumber.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"
#include "main/Columns.h"
#include "main/MasterColumns.h"

namespace {
const QString kStepName = QStringLiteral("ダクト設計");

struct Ratio {
  const char* text;
  double coefficient;
};
constexpr Ratio kRatios[] = {{"0.5", 0.71}, {"0.75", 0.33}, {"1.0", 0.22}, {"1.5", 0.15}, {"2.1", 0.13}};

// The figure beside the hood list: a bend of a round duct with its radius r and diameter D.
QPixmap BendFigure() {
  QPixmap pm(230, 96);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(40, 86);  // centre of the bend
  const double r = 52, half = 14;
  QPainterPath duct;
  duct.moveTo(c.x() + r + half, c.y());
  duct.arcTo(QRectF(c.x() - r - half, c.y() - r - half, 2 * (r + half), 2 * (r + half)), 0, 90);
  duct.lineTo(c.x(), c.y() - r + half);
  duct.arcTo(QRectF(c.x() - r + half, c.y() - r + half, 2 * (r - half), 2 * (r - half)), 90, -90);
  duct.closeSubpath();
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(QColor(225, 235, 245));
  p.drawPath(duct);
  p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
  p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 90 * 16);
  p.setPen(QPen(Qt::red, 1.2));
  const QPointF mid(c.x() + r * 0.7071, c.y() - r * 0.7071);
  p.drawLine(c, mid);
  p.drawText(QPointF(c.x() + 12, c.y() - 8), QStringLiteral("r"));
  p.setPen(QPen(Qt::blue, 1.2));
  p.drawLine(QPointF(c.x() + r - half, c.y() - 2), QPointF(c.x() + r + half, c.y() - 2));
  p.drawText(QPointF(c.x() + r - 4, c.y() - 6), QStringLiteral("D"));
  p.setPen(Qt::black);
  p.drawText(QRectF(120, 20, 106, 60), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
             QStringLiteral("曲管の比 r/D\nr: 曲率半径\nD: ダクト径"));
  return pm;
}
}  // namespace

DuctStep::DuctStep(MainWindow& form) : f(form) {
  TextGrid* g = f.ductTable;
  g->setColCount(DuctRowCol::Count);
  g->setRowCount(DuctRow::FirstData + 1);
  g->setFixedRows(DuctRow::FirstData);
  const QStringList headers = {QStringLiteral("設計"),
                               QStringLiteral("階"),
                               QStringLiteral("居室名"),
                               QStringLiteral("ダクト長(m)"),
                               QStringLiteral("エルボ数"),
                               QStringLiteral("排気ファン機種"),
                               QStringLiteral("円管の曲管(r/D)\n(上図を参照ください)"),
                               QStringLiteral("ダクト内壁\n(使用するダクト管を選択してください)"),
                               QStringLiteral("換気量")};
  const int widths[DuctRowCol::Count] = {40, 50, 100, 80, 70, 250, 140, 228, 80};  // the longest fan name whole
  // Every column, in order.
  for (int c = 0; c < DuctRowCol::Count; ++c) {
    g->setCell(c, DuctRow::Header, headers[c]);
    g->setColWidth(c, widths[c]);
  }
  g->setRowHeightPx(DuctRow::Header, 44);
  g->setDefaultRowHeight(22);
  g->canEdit = [this](int col, int row) { return ductTableCanEdit(col, row); };
  g->editorKind = [](int col, int) {
    switch (col) {
      case DuctRowCol::Designed: return TextGrid::Editor::None;  // the tick box is the cell's only input
      case DuctRowCol::Elbows: return TextGrid::Editor::Numeric;
      case DuctRowCol::Fan:
      case DuctRowCol::Bend:
      case DuctRowCol::Wall: return TextGrid::Editor::DropDownEdit;
      default: return TextGrid::Editor::Text;
    }
  };
  g->listItems = [this](int col, int row) { return ductTableEditorItems(col, row); };
  g->validate = [this](int col, int row, QString& text) { return ductTableValidate(col, row, text); };
  g->onCheckClick = [this](int col, int row, bool checked) { ductTableCheckBoxClicked(col, row, checked); };
  g->onClick = [this](int col, int row) { ductTableClicked(row, col); };
  g->onEditorKey = [this](int col, int row, int key) { return ductTableKeyPress(col, row, key); };

  f.ductHoodChoice->onDropDown = [this] { onDuctHoodDropDown(); };
  f.ductHoodChoice->onExit = [this] { onDuctHoodLeft(); };
  f.ductHoodChoice->onClick = [this] { onDuctHoodChosen(); };
  f.ductHoodChoice->onChange = [this] { onDuctHoodChanged(); };
  f.ductDiameterChoice->setItems({QStringLiteral("100φ")});
  f.ductDiameterChoice->hide();
  f.ImageBendRatio->setPixmap(BendFigure());

  QObject::connect(f.pressureLossButton, &QPushButton::clicked, &f, [this] { openPressureLossSheets(); });
  QObject::connect(f.ductNextButton, &QPushButton::clicked, &f, [this] { onDuctNext(); });
  f.pressureLossButton->setEnabled(false);
  f.stepPages->setShowHandler(StageDuct, [this] { onDuctPageShown(); });
}

bool DuctStep::RowComplete(int row) const {
  const TextGrid* g = f.ductTable;
  // Every column from the floor to the inner wall.
  for (int c = DuctRowCol::Floor; c <= DuctRowCol::Wall; ++c)
    if (g->cell(c, row).isEmpty()) return false;
  return true;
}

QStringList DuctStep::HoodNames() const {
  QStringList names;
  const TextGrid* hoods = f.hoodMaster;
  for (int r = MasterRow::FirstData; r < hoods->rowCount(); ++r) {
    const QString use = hoods->cell(HoodCol::Use, r);
    if (hoods->cell(HoodCol::SeriesCode, r) == f.HoodSeriesCode &&
        (use == QStringLiteral("2") || use == QStringLiteral("3")))
      names << hoods->cell(HoodCol::Name, r);
  }
  return names;
}

void DuctStep::Show(bool reset) {
  if (!reset) return;
  TextGrid* g = f.ductTable;
  f.ductHoodChoice->setItemIndex(-1);
  // Fresh rows: the tick boxes of the last design go with their rows.
  g->setRowCount(DuctRow::FirstData);
  g->setRowCount(DuctRow::FirstData + 1);
  const TextGrid* rooms = f.roomsTable;
  int row = DuctRow::FirstData;
  // Rooms whose name was cleared are gaps in the rooms table, not its end.
  for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
    const QString habitable = rooms->cell(RoomCol::Habitable, r);
    if (rooms->cell(RoomCol::Name, r).isEmpty() || rooms->cell(RoomCol::Ventilated, r) != kCircle ||
        !(habitable.isEmpty() || habitable == QStringLiteral(" ")) || rooms->cell(RoomCol::Dk, r) == kCircle)
      continue;
    g->addCheckBox(DuctRowCol::Designed, row, false);
    g->setCell(DuctRowCol::Floor, row, rooms->cell(RoomCol::Floor, r));
    g->setCell(DuctRowCol::Room, row, rooms->cell(RoomCol::Name, r));
    ++row;
    g->setRowCount(row + 1);
  }
  if (row > DuctRow::FirstData) g->setRowCount(row);

  f.ductHoodChoice->setItems(HoodNames());
  f.ductHoodChoice->setItemIndex(0);
  f.ductDiameterChoice->setItemIndex(0);
  f.pressureLossButton->setEnabled(false);  // no row is ticked yet
  f.DesignStage = StageDuct;
}

void DuctStep::onDuctPageShown() { f.ductTable->setColHidden(DuctRowCol::Airflow, true); }

void DuctStep::onDuctHoodDropDown() {
  ChoiceBox* c = f.ductHoodChoice;
  const QString shown = c->text();
  const QStringList names = HoodNames();
  c->setItems(names);
  c->view()->setMinimumWidth(f.ductTable->dropDownListWidth(names));
  c->setItemIndex(static_cast<int>(names.indexOf(shown)));
}

void DuctStep::onDuctHoodLeft() {
  const QString shown = f.ductHoodChoice->text();
  const int r = FindRow(f.hoodMaster, HoodCol::Name, shown);
  f.DuctHoodCode = r >= 0 ? f.hoodMaster->cell(HoodCol::Code, r) : QString();
}

void DuctStep::onDuctHoodChosen() {
  if (f.DesignStage == StageDuct) return;
  if (!f.AskRedesign(kStepName)) {
    f.ductHoodChoice->setItemIndex(f.SavedDuctHoodIndex);
    return;
  }
  // Gives a removed supply unit back before the removal table goes.
  f.ResetStepsAfter(StageDuct);
  f.DesignStage = StageDuct;
  f.TruncateStepHistory(kStepName);
  f.UpdateStepButtons();
}

bool DuctStep::ductTableCanEdit(int col, int row) const {
  return row >= DuctRow::FirstData && col != DuctRowCol::Floor && col != DuctRowCol::Room;
}

QStringList DuctStep::ductTableEditorItems(int col, int) const {
  QStringList items;
  switch (col) {
    case DuctRowCol::Fan: {
      const TextGrid* fans = f.fanMaster;
      for (int r = MasterRow::FirstData; r < fans->rowCount(); ++r) {
        const QString kind = fans->cell(FanCol::TypeCode, r);
        if (fans->cell(FanCol::Offered, r) == kCircle &&
            (kind == QStringLiteral("FS2") || kind == QStringLiteral("FS6")))
          items << fans->cell(FanCol::Name, r);
      }
      break;
    }
    case DuctRowCol::Bend:
      for (const Ratio& r : kRatios) items << QString::fromUtf8(r.text);
      break;
    case DuctRowCol::Wall: {
      const TextGrid* ducts = f.ductMaster;
      for (int r = MasterRow::FirstData; r < ducts->rowCount(); ++r)
        if (ducts->cell(DuctCol::Offered, r) == kCircle) items << ducts->cell(DuctCol::WallName, r);
      break;
    }
    default:
      break;
  }
  return items;
}

bool DuctStep::ductTableValidate(int col, int row, QString& text) {
  TextGrid* g = f.ductTable;
  if (col == DuctRowCol::Length || col == DuctRowCol::Elbows) {
    const bool taken = col == DuctRowCol::Length
                           ? typednumber::Take(text, typednumber::Kind::Measure, QStringLiteral("ダクト長(m)"))
                           : typednumber::Take(text, typednumber::Kind::Count, QStringLiteral("エルボ数"));
    if (!taken) return false;
  }
  // The calculation below reads the row: it must see the text the cell keeps, not the typed one.
  g->setCell(col, row, text);
  // A row no longer complete has no airflow: "次へ" must not count the one it had.
  const bool complete = RowComplete(row);
  const QString airflow = complete ? CalcRowWithBusyWindow(row) : QString();
  g->setCell(DuctRowCol::Airflow, row, airflow);
  if (complete && airflow.isEmpty()) TellNoCurve(row);
  f.pressureLossButton->setEnabled(complete && g->isChecked(DuctRowCol::Designed, row));
  return true;
}

void DuctStep::ductTableCheckBoxClicked(int col, int row, bool checked) {
  if (f.DesignStage != StageDuct) {
    if (f.AskRedesign(kStepName)) {
      f.DesignStage = StageDuct;
      f.TruncateStepHistory(kStepName);
      f.UpdateStepButtons();
    } else {
      f.ductTable->setChecked(col, row, !checked);
    }
  }
  // The tick as it stands after the question: a declined re-design put it back.
  f.pressureLossButton->setEnabled(f.ductTable->isChecked(col, row) && RowComplete(row));
}

void DuctStep::ductTableClicked(int row, int) {
  f.pressureLossButton->setEnabled(row >= DuctRow::FirstData && RowComplete(row) &&
                        f.ductTable->isChecked(DuctRowCol::Designed, row));
}

bool DuctStep::ductTableKeyPress(int col, int row, int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  TextGrid* g = f.ductTable;
  // A choice made in the opened list stays where it was made: the grid takes it there.
  if (!g->isEditing() || g->isEditorListOpen()) return false;
  int next = col + 1;
  while (next < g->colCount() && g->isColHidden(next)) ++next;
  if (next >= g->colCount()) {
    // The row's last input: on to the first input of the next row (the room columns take none).
    g->setCurrentCell(DuctRowCol::Length, row < g->rowCount() - 1 ? row + 1 : int(DuctRow::FirstData));
    return true;
  }
  if (row < g->rowCount() - 1) g->setCurrentCell(col, row + 1);
  else g->setCurrentCell(next, DuctRow::FirstData);
  return true;
}

double DuctStep::BendCoefficient(const QString& ratio) {
  for (const Ratio& r : kRatios)
    if (ratio == QString::fromUtf8(r.text)) return r.coefficient;
  return 0;
}

void DuctStep::PrepareDuctLossInputs(int row) {
  const TextGrid* g = f.ductTable;
  const QString fanName = g->cell(DuctRowCol::Fan, row), wall = g->cell(DuctRowCol::Wall, row);
  const QString hood = f.ductHoodChoice->text();

  const int fan = FindRow(f.fanMaster, FanCol::Name, fanName);
  f.DuctFanCode = fan >= 0 ? f.fanMaster->cell(FanCol::Code, fan) : QString();
  const int h = FindRow(f.hoodMaster, HoodCol::Name, hood);
  f.DuctHoodLoss = h >= 0 ? numtext::parse(f.hoodMaster->cell(HoodCol::LossFactor100, h)) : 0;
  const int d = FindRow(f.ductMaster, DuctCol::WallName, wall);
  f.DuctFriction = d >= 0 ? numtext::parse(f.ductMaster->cell(DuctCol::WallValue, d)) : 0;
  f.DuctLength = numtext::parse(g->cell(DuctRowCol::Length, row));
  f.DuctDiameter = 0.1;
  bool ok = false;
  int elbows = g->cell(DuctRowCol::Elbows, row).trimmed().toInt(&ok);
  if (!ok) elbows = 0;
  f.DuctElbowLoss = elbows * BendCoefficient(g->cell(DuctRowCol::Bend, row));
}

QString DuctStep::RowPlace(int row) const {
  return f.ductTable->cell(DuctRowCol::Floor, row) + f.ductTable->cell(DuctRowCol::Room, row);
}

void DuctStep::TellNoCurve(int row) {
  // Without a hood the calculation has said so already; PrepareDuctLossInputs has set the fan's code.
  if (f.ductHoodChoice->text().isEmpty() || CurveRow() >= 0) return;
  msg::box(QStringLiteral("排気ファン機種「%1」には%2の風量データがありません。\n"
                          "%3のダクトの換気量を求められません。別の排気ファン機種を選択してください。")
               .arg(f.ductTable->cell(DuctRowCol::Fan, row), FrequencyText(), RowPlace(row)),
           QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
}

QString DuctStep::FrequencyText() const {
  return f.FrequencyFlag == 0 ? QStringLiteral("50Hz") : QStringLiteral("60Hz");
}

void DuctStep::onDuctNext() {
  if (f.RefuseOutdatedStep(StageDuct)) return;
  // A designed duct without airflow would count nowhere, and nothing would say so.
  const TextGrid* rows = f.ductTable;
  for (int r = DuctRow::FirstData; r < rows->rowCount(); ++r) {
    if (!rows->isChecked(DuctRowCol::Designed, r) || !RowComplete(r) || !rows->cell(DuctRowCol::Airflow, r).isEmpty())
      continue;
    msg::box(QStringLiteral("%1のダクトは換気量が求められていません(排気ファン機種「%2」、%3)。\n"
                            "排気ファン機種を選び直すか、設計のチェックを外してください。")
                 .arg(RowPlace(r), rows->cell(DuctRowCol::Fan, r), FrequencyText()),
             QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return;
  }
  if (!f.ConfirmClearingLaterPages(StageDuct)) return;
  TextGrid* list = f.ductRoomsTable;
  list->clearRowsFrom(DuctRoomRow::FirstData);
  list->setRowCount(DuctRoomRow::FirstData + 1);
  // Gives a removed supply unit back before the removal table goes.
  f.ResetStepsAfter(StageDuct);
  f.SavedDuctHoodIndex = f.ductHoodChoice->itemIndex();
  f.SavedDuctDiameterIndex = f.ductDiameterChoice->itemIndex();

  const TextGrid* g = f.ductTable;
  double sum = 0;
  int listed = 0;
  for (int r = DuctRow::FirstData; r < g->rowCount(); ++r) {
    if (!g->isChecked(DuctRowCol::Designed, r) || g->cell(DuctRowCol::Airflow, r).isEmpty()) continue;
    sum += numtext::parse(g->cell(DuctRowCol::Airflow, r));
    const int k = ++listed;
    list->setCell(DuctRoomCol::Floor, k, g->cell(DuctRowCol::Floor, r));
    list->setCell(DuctRoomCol::Room, k, g->cell(DuctRowCol::Room, r));
    list->setCell(DuctRoomCol::Airflow, k, g->cell(DuctRowCol::Airflow, r));
    list->setCell(DuctRoomCol::Fan, k, g->cell(DuctRowCol::Fan, r));
    list->setCell(DuctRoomCol::Hood, k, f.ductHoodChoice->text());
    list->setRowCount(k + 2);
    list->show();
    f.ductRoomsLabel->show();
  }
  if (listed > 0) {
    list->setRowCount(listed + 1);
  } else if (msg::box(QStringLiteral("設計にチェックが入っていません。\nチェックが入っていないダクトは設計に反映されません。\n"
                                     "設計を続けますか?"),
                      QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes) {
    return;
  }

  f.TakePageInputs(StageDuct);
  f.DuctExhaustVolume = sum;
  // From the supply page's own total, so the ducts are taken off once however often this runs.
  f.DesignedSupplyVolume = f.PlanTypeFlag == 4 ? 0 : f.SupplyVolumeBeforeDucts - f.DuctExhaustVolume;
  // What the last pass added goes first: a fan no longer ticked or chosen must not stay in the list.
  const qsizetype before = f.TakeBackPriceExcludedItems(addedExcludedItems_);
  for (int r = DuctRow::FirstData; r < g->rowCount(); ++r) {
    if (!g->isChecked(DuctRowCol::Designed, r)) continue;
    f.AddPriceExcludedItem(1, g->cell(DuctRowCol::Fan, r));
    f.AddPriceExcludedItem(2, f.ductHoodChoice->text());
  }
  f.KeepPriceExcludedItems(addedExcludedItems_, before);
  f.TruncateStepHistory(kStepName);
  f.HideCurrentPage();
  f.StepHistory << QStringLiteral("排気ファン設計");
  f.ShowExhaustFanStep(true);
  f.UpdateStepButtons();
}
