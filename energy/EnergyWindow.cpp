#include "energy/EnergyWindow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <map>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "energy/EnergyWorkbook.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/LongOperation.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"
#include "main/TextHelpers.h"
#include "platform/EventGuard.h"
#include "platform/Messages.h"
#include "platform/XlsReader.h"

EnergyPlanWindow* energyPlanWindow = nullptr;

namespace {
const QString kDk = QStringLiteral("DK");
constexpr int kDesignWidth = 428;  // the layout's client size
constexpr int kDesignHeight = 602;

template <class F>
void guarded(F&& f) {
  eventguard::run(std::forward<F>(f));
}

// A click on the text of a choice opens its list, as a click on its arrow does. The list opens at the
// release: opened at the press, the release that follows would close it again.
class OpenOnClick : public QObject {
 public:
  explicit OpenOnClick(ChoiceBox* box) : QObject(box), box_(box) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick &&
        e->type() != QEvent::MouseButtonRelease)
      return false;
    const auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() != Qt::LeftButton) return false;
    if (e->type() != QEvent::MouseButtonRelease) {
      pressed_ = true;
      return true;
    }
    const bool click = pressed_ && static_cast<QWidget*>(watched)->rect().contains(m->position().toPoint());
    pressed_ = false;
    if (click) box_->showPopup();
    return true;
  }

 private:
  ChoiceBox* box_;
  bool pressed_ = false;
};

// A unit count as the workbook takes it: a whole number from 0 up in half-width digits; "" when the text
// is no such number.
QString UnitCount(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
  const QString t = ToHalfWidth(text).trimmed();
  bool ok = false;
  const int n = digits.match(t).hasMatch() ? t.toInt(&ok) : 0;
  return ok ? QString::number(n) : QString();
}

// A choice box refilled with signals blocked keeps the text it showed, which need not be one of its items.
void refill(ChoiceBox* box, const QStringList& items) {
  const QString shown = box->text();
  box->setItems(items);
  box->setText(shown);
}
}  // namespace

EnergyPlanWindow::EnergyPlanWindow(MainWindow& form) : QDialog(&form), f(form), programDir_(form.ProgramDir) {
  setupUi(this);
  setFont(form.font());
  // The system menu and its close box only: no minimise, maximise or help buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  fanMaster->hide();
  fanMaster->horizontalHeader()->setDefaultSectionSize(64);
  supplyMissingLabel->hide();
  exhaustMissingLabel->hide();
  // The choices show the kept names, which need not be in their lists; the user picks, never types.
  for (ChoiceBox* box : {supplyFanChoice, supplyHoodChoice, exhaustFanChoice, exhaustHoodChoice}) {
    box->setEditable(true);
    box->lineEdit()->setReadOnly(true);
    box->lineEdit()->installEventFilter(new OpenOnClick(box));
    box->setInsertPolicy(QComboBox::NoInsert);
  }

  supply_ = Side{true, supplyTable, supplyFanChoice, supplyHoodChoice,
                 &SupplyTypeCDs, &SupplyTypeNames, &SupplyTypeDkMarks, &SupplyHoodCDs, &SupplyHoodNums,
                 &SupplyHoodNames, &SupplyFanCDs, &SupplyFanNums, &SupplyFanNames,
                 &EnergyInputFanCD, &EnergyInputFanNum, &EnergyInputFanName, &EnergyInputFoodCD,
                 &EnergyInputFoodNum, &EnergyInputFoodName, &EnergyInputFanTypeCD, &EnergyInputFanType,
                 &EnergyInputFanDKType, &EnergyInputFoodType, &InputColWidthList,
                 QStringLiteral("EnergyInputData.dat")};
  exhaust_ = Side{false, exhaustTable, exhaustFanChoice, exhaustHoodChoice,
                  &ExhaustTypeCDs, &ExhaustTypeNames, &ExhaustTypeDkMarks, &ExhaustHoodCDs, &ExhaustHoodNums,
                  &ExhaustHoodNames, &ExhaustFanCDs, &ExhaustFanNums, &ExhaustFanNames,
                  &EnergyOutputFanCD, &EnergyOutputFanNum, &EnergyOutputFanName, &EnergyOutputFoodCD,
                  &EnergyOutputFoodNum, &EnergyOutputFoodName, &EnergyOutputFanTypeCD, &EnergyOutputFanType,
                  &EnergyOutputFanDKType, &EnergyOutputFoodType, &OutputColWidthList,
                  QStringLiteral("EnergyOutputData.dat")};

  typeThreeRadio->onClick = [this] { chooseTypeThree(); };
  typeOneRadio->onClick = [this] { chooseTypeOne(); };
  typeOneDkRadio->onClick = [this] { chooseTypeOneDk(); };
  fiftyHzRadio->onClick = [this] { chooseFiftyHz(); };
  sixtyHzRadio->onClick = [this] { chooseSixtyHz(); };
  supplyFanChoice->onDropDown = [this] { onSupplyFanDropDown(); };
  supplyFanChoice->onClick = [this] { onSupplyFanChosen(); };
  supplyHoodChoice->onDropDown = [this] { onSupplyHoodDropDown(); };
  supplyHoodChoice->onClick = [this] { onSupplyHoodChosen(); };
  exhaustFanChoice->onDropDown = [this] { onExhaustFanDropDown(); };
  exhaustFanChoice->onClick = [this] { onExhaustFanChosen(); };
  exhaustHoodChoice->onDropDown = [this] { onExhaustHoodDropDown(); };
  exhaustHoodChoice->onClick = [this] { onExhaustHoodChosen(); };
  const std::pair<QPushButton*, void (EnergyPlanWindow::*)()> buttons[] = {
      {addSupplyButton, &EnergyPlanWindow::addSupplyRow}, {deleteSupplyButton, &EnergyPlanWindow::deleteSupplyRows},
      {applySupplyFanButton, &EnergyPlanWindow::applySupplyFan}, {applySupplyHoodButton, &EnergyPlanWindow::applySupplyHood},
      {addExhaustButton, &EnergyPlanWindow::addExhaustRow}, {deleteExhaustButton, &EnergyPlanWindow::deleteExhaustRows},
      {applyExhaustFanButton, &EnergyPlanWindow::applyExhaustFan}, {applyExhaustHoodButton, &EnergyPlanWindow::applyExhaustHood},
      {outputButton, &EnergyPlanWindow::onOutput}, {finishButton, &EnergyPlanWindow::onFinish}};
  for (const auto& [button, handler] : buttons) {
    // No button answers the Enter key: Enter in the tables or on a choice must not add a row or output.
    button->setAutoDefault(false);
    button->setDefault(false);
    connect(button, &QPushButton::clicked, this, [this, h = handler] { guarded([&] { (this->*h)(); }); });
  }

  // Tables and choices take the spare room when the window is made larger; the bottom row stays at the bottom.
  const auto follow = [this](QWidget* w, bool growW, bool growH, bool right, bool down) {
    followers_.push_back({w, w->geometry(), growW, growH, right, down});
  };
  follow(sideTabs, true, true, false, false);
  for (QWidget* w : {static_cast<QWidget*>(supplyFanChoice), static_cast<QWidget*>(supplyHoodChoice),
                     static_cast<QWidget*>(exhaustFanChoice), static_cast<QWidget*>(exhaustHoodChoice)})
    follow(w, true, false, false, false);
  for (QWidget* w : {applySupplyFanButton, applySupplyHoodButton, applyExhaustFanButton, applyExhaustHoodButton}) follow(w, false, false, true, false);
  follow(supplyTable, true, true, false, false);
  follow(exhaustTable, true, true, false, false);
  follow(supplyMissingLabel, false, false, false, true);
  follow(exhaustMissingLabel, false, false, false, true);
  follow(outputButton, false, false, true, true);
  follow(finishButton, false, false, true, true);

  stateTimer = new QTimer(this);
  stateTimer->setInterval(100);
  connect(stateTimer, &QTimer::timeout, this, [this] { guarded([this] { refreshStates(); }); });

  // Whatever goes wrong while reading is shown here; the main window's creation goes on.
  guarded([this] { onCreate(); });
  // Counts kept by earlier versions may be full-width: taken as typed now.
  for (Side* s : {&supply_, &exhaust_})
    for (int r = FanListRow::FirstData; r < s->grid->rowCount(); ++r) {
      const QString kept = ToHalfWidth(s->grid->cell(FanListCol::Units, r));
      const QString count = UnitCount(kept);
      s->grid->setCell(FanListCol::Units, r, count.isEmpty() ? kept : count);
    }
  stateTimer->start();
}

EnergyPlanWindow::~EnergyPlanWindow() {
  // Nothing may escape a destructor: each failure is shown and the rest is still saved.
  guarded([this] { onDestroy(); });
  if (::energyPlanWindow == this) ::energyPlanWindow = nullptr;
}

// ---- tables ----

void EnergyPlanWindow::SetUpTable(Side& s) {
  static const char* const headers[FanListCol::Count] = {"No",       "ファンCD", "ファン品番", "ファン名",
                                                        "フードCD", "フード品番", "フード名", "台数",
                                                        "運転設定", "ファン種別CD", "DKタイプ"};
  TextGrid* g = s.grid;
  g->setColCount(FanListCol::Count);
  g->setRowCount(1);
  g->setFixedRows(1);
  g->setFixedCols(1);
  for (int c = 0; c < FanListCol::Count; ++c) g->setCell(c, FanListRow::Header, QString::fromUtf8(headers[c]));
  g->setDefaultRowHeight(25);
  g->setWordWrap(false);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ApplyWidths(g, *s.colWidths);
  g->setColWidth(FanListCol::No, 50);
  for (int c : {FanListCol::FanCode, FanListCol::FanPart, FanListCol::HoodCode, FanListCol::HoodPart,
                FanListCol::Operation, FanListCol::FanTypeCode, FanListCol::DkType})
    g->setColWidth(c, 0);
  for (int c : {FanListCol::FanName, FanListCol::HoodName, FanListCol::Units}) g->setColSizable(c, true);
  connect(g->model(), &QAbstractItemModel::dataChanged, g, [g] { FitNameColumns(g); });
  g->listOnClick = true;
  // A name picked again brings its codes back, whatever the row's codes were.
  g->takeRepick = true;

  g->editorKind = [](int col, int) {
    switch (col) {
      case FanListCol::FanName:
      case FanListCol::HoodName:
        return TextGrid::Editor::DropDownList;
      case FanListCol::Units:
        return TextGrid::Editor::Numeric;
      case FanListCol::Operation:
        return TextGrid::Editor::DropDownEdit;
      default:
        return TextGrid::Editor::Text;
    }
  };
  // The lists last built: at creation or by the last drop-down of the side's choices.
  g->listItems = [&s](int col, int) {
    if (col == FanListCol::FanName) return *s.fanNames;
    if (col == FanListCol::HoodName) return *s.hoodNames;
    if (col == FanListCol::Operation) return QStringList{QStringLiteral("強"), QStringLiteral("弱")};
    return QStringList();
  };
  g->validate = [](int col, int, QString& text) { return col != FanListCol::Units || TakeCount(text); };
  g->onCellChanged = [this, &s](int col, int row) { CellChosen(s, col, row); };
}

bool EnergyPlanWindow::TakeCount(QString& text) {
  const QString count = UnitCount(text);
  if (count.isEmpty()) {
    msg::box(QStringLiteral("台数「%1」は入力できません。\n台数には0以上の整数を入力してください。").arg(text),
             QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    return false;
  }
  text = count;
  return true;
}

int EnergyPlanWindow::DataRows(const TextGrid* grid) { return std::max(grid->rowCount() - 1, 0); }

bool EnergyPlanWindow::AnyChecked(const TextGrid* grid) {
  for (int r = FanListRow::FirstData; r < grid->rowCount(); ++r)
    if (grid->isChecked(FanListCol::No, r)) return true;
  return false;
}

void EnergyPlanWindow::Renumber(TextGrid* grid) {
  for (int r = FanListRow::FirstData; r < grid->rowCount(); ++r) grid->setCell(FanListCol::No, r, QString::number(r));
}

// ---- system kind ----

void EnergyPlanWindow::ShowTabsFor(int kind) {
  switch (kind) {
    case 0:
      sideTabs->setTabVisible(0, true);
      sideTabs->setTabVisible(1, true);
      break;
    case 1:
      sideTabs->setTabVisible(1, true);
      sideTabs->setCurrentIndex(1);
      sideTabs->setTabVisible(0, false);
      break;
    case 2:
      sideTabs->setTabVisible(0, true);
      sideTabs->setCurrentIndex(0);
      sideTabs->setTabVisible(1, false);
      break;
    default:
      break;
  }
}

void EnergyPlanWindow::SetDesignType(int kind) {
  if (kind == DesignType) return;
  DesignType = kind;
  ShowTabsFor(kind);
  BuildFanTypeLists();
  // The names go; the codes and part numbers of the main fan and hood stay.
  for (Side* s : {&supply_, &exhaust_}) {
    s->hoodChoice->setText(QString());
    s->fanChoice->setText(QString());
    *s->hoodType = 0;
    s->hoodName->clear();
    s->fanName->clear();
    s->fanType->clear();
  }
}

void EnergyPlanWindow::chooseTypeThree() { SetDesignType(1); }
void EnergyPlanWindow::chooseTypeOne() { SetDesignType(0); }
void EnergyPlanWindow::chooseTypeOneDk() { SetDesignType(2); }
void EnergyPlanWindow::chooseFiftyHz() { EnergyWave = 0; }
void EnergyPlanWindow::chooseSixtyHz() { EnergyWave = 1; }

// ---- lists ----

void EnergyPlanWindow::BuildFanTypeLists() {
  for (QStringList* l : {&SupplyTypeCDs, &SupplyTypeNames, &SupplyTypeDkMarks, &ExhaustTypeCDs, &ExhaustTypeNames,
                         &ExhaustTypeDkMarks})
    l->clear();
  const XlsSheet* sheet = masterWorkbook ? masterWorkbook->findSheet(QStringLiteral("ファン種別マスタ")) : nullptr;
  if (!sheet) return;
  for (int r = MasterRow::FirstData; sheet->exists(r, FanTypeCol::Code); ++r) {
    const auto at = [&](int c) { return sheet->text(r, c); };
    const QString mark = at(FanTypeCol::DkType).isEmpty() ? QString() : kDk;
    const bool energy = !at(FanTypeCol::Energy).isEmpty();
    if (energy && !at(FanTypeCol::SupplyType).isEmpty() && (DesignType == 2) == (mark == kDk)) {
      SupplyTypeCDs << at(FanTypeCol::Code);
      SupplyTypeNames << at(FanTypeCol::Name);
      SupplyTypeDkMarks << mark;
    }
    if (energy && !at(FanTypeCol::ExhaustType).isEmpty()) {
      ExhaustTypeCDs << at(FanTypeCol::Code);
      ExhaustTypeNames << at(FanTypeCol::Name);
      ExhaustTypeDkMarks << mark;
    }
  }
}

void EnergyPlanWindow::BuildFanList(Side& s) {
  s.fanCDs->clear();
  s.fanNums->clear();
  s.fanNames->clear();
  const XlsSheet* sheet = masterWorkbook ? masterWorkbook->findSheet(QStringLiteral("ファンマスタ")) : nullptr;
  if (sheet) {
    int cols = 1;
    while (sheet->exists(0, cols)) ++cols;
    int rows = 1;
    while (sheet->exists(rows, FanCol::Code)) ++rows;
    TextGrid* g = fanMaster;
    g->beginUpdate();
    g->setColCount(cols);
    g->setRowCount(rows);
    g->clearRowsFrom(0);
    g->setCell(FanCol::Code, MasterRow::Header, QStringLiteral("ファンCD"));
    // Whole rows copied: column ranges.
    for (int c = 1; c < cols; ++c) g->setCell(c, MasterRow::Header, sheet->text(MasterRow::Header, c));
    for (int r = MasterRow::FirstData; r < rows; ++r)
      for (int c = 0; c < cols; ++c) g->setCell(c, r, sheet->text(r, c));
    g->endUpdate();
    for (int r = MasterRow::FirstData; r < rows; ++r) {
      if (IndexOfText(*s.typeCDs, g->cell(FanCol::TypeCode, r)) < 0 || g->cell(FanCol::Offered, r) != kCircle) continue;
      *s.fanCDs << g->cell(FanCol::Code, r);
      *s.fanNums << g->cell(FanCol::PartNumber, r);
      *s.fanNames << g->cell(FanCol::Name, r);
    }
  }
  refill(s.fanChoice, *s.fanNames);
}

void EnergyPlanWindow::BuildHoodList(Side& s) {
  if (*s.hoodType < 0 || *s.hoodType > (s.supply ? 3 : 2)) return;
  s.hoodCDs->clear();
  s.hoodNums->clear();
  s.hoodNames->clear();
  QStringList uses;
  if (!s.supply) uses = {QStringLiteral("2"), QStringLiteral("3")};
  else if (DesignType == 0) uses = {QStringLiteral("1"), QStringLiteral("3")};
  else if (DesignType == 2) uses = {QStringLiteral("4")};
  const XlsSheet* seriesSheet =
      masterWorkbook ? masterWorkbook->findSheet(QStringLiteral("フードシリーズマスタ")) : nullptr;
  const XlsSheet* hoods = masterWorkbook ? masterWorkbook->findSheet(QStringLiteral("フードマスタ")) : nullptr;
  if (seriesSheet && hoods && !uses.isEmpty()) {
    QStringList series;
    for (int r = MasterRow::FirstData; seriesSheet->exists(r, HoodSeriesCol::Code); ++r)
      if (seriesSheet->text(r, HoodSeriesCol::InUse) == kCircle) series << seriesSheet->text(r, HoodSeriesCol::Code);
    for (int r = MasterRow::FirstData; hoods->exists(r, HoodCol::Code); ++r) {
      if (IndexOfText(series, hoods->text(r, HoodCol::SeriesCode)) < 0 || !uses.contains(hoods->text(r, HoodCol::Use)))
        continue;
      *s.hoodCDs << hoods->text(r, HoodCol::Code);
      *s.hoodNums << hoods->text(r, HoodCol::PartNumber);
      *s.hoodNames << hoods->text(r, HoodCol::Name);
    }
  }
  refill(s.hoodChoice, *s.hoodNames);
}

void EnergyPlanWindow::BuildSupplyFanList() { BuildFanList(supply_); }
void EnergyPlanWindow::BuildExhaustFanList() { BuildFanList(exhaust_); }
void EnergyPlanWindow::BuildSupplyHoodList() { BuildHoodList(supply_); }
void EnergyPlanWindow::BuildExhaustHoodList() { BuildHoodList(exhaust_); }

// ---- main selections ----

void EnergyPlanWindow::PickFan(Side& s) {
  const int i = s.fanChoice->itemIndex();
  if (i < 0 || i >= s.fanCDs->size()) return;
  *s.fanCD = s.fanCDs->at(i);
  *s.fanNum = s.fanNums->at(i);
  *s.fanName = s.fanNames->at(i);
}

void EnergyPlanWindow::PickHood(Side& s) {
  const int i = s.hoodChoice->itemIndex();
  if (i < 0 || i >= s.hoodCDs->size()) return;
  *s.hoodCD = s.hoodCDs->at(i);
  *s.hoodNum = s.hoodNums->at(i);
  *s.hoodName = s.hoodNames->at(i);
}

void EnergyPlanWindow::onSupplyFanDropDown() { BuildFanList(supply_); }
void EnergyPlanWindow::onSupplyFanChosen() { PickFan(supply_); }
void EnergyPlanWindow::onSupplyHoodDropDown() { BuildHoodList(supply_); }
void EnergyPlanWindow::onSupplyHoodChosen() { PickHood(supply_); }
void EnergyPlanWindow::onExhaustFanDropDown() { BuildFanList(exhaust_); }
void EnergyPlanWindow::onExhaustFanChosen() { PickFan(exhaust_); }
void EnergyPlanWindow::onExhaustHoodDropDown() { BuildHoodList(exhaust_); }
void EnergyPlanWindow::onExhaustHoodChosen() { PickHood(exhaust_); }

// ---- rows ----

void EnergyPlanWindow::AddRow(Side& s) {
  TextGrid* g = s.grid;
  const int r = g->rowCount();
  g->setRowCount(r + 1);
  Renumber(g);
  const QString cells[10] = {*s.fanCD,  *s.fanNum,   *s.fanName,       *s.hoodCD,    *s.hoodNum,
                             *s.hoodName, QStringLiteral("1"), QStringLiteral("強"), *s.fanTypeCD, *s.fanDkType};
  // Every column after the row number, in order.
  for (int c = FanListCol::FanCode; c <= FanListCol::DkType; ++c) g->setCell(c, r, cells[c - FanListCol::FanCode]);
  g->addCheckBox(FanListCol::No, r, false);
}

void EnergyPlanWindow::DeleteCheckedRows(Side& s) {
  if (msg::box(QStringLiteral("選択されているデータを削除しますか?"), QStringLiteral("確認"), msg::Buttons::YesNo,
               msg::Icon::Question) != msg::Answer::Yes)
    return;
  TextGrid* g = s.grid;
  for (int r = g->rowCount() - 1; r >= FanListRow::FirstData; --r)
    if (g->isChecked(FanListCol::No, r)) g->removeRow(r);
  Renumber(g);
}

void EnergyPlanWindow::ApplyMainFan(Side& s) {
  if (msg::box(QStringLiteral("現在の設計にメインファンを上書きしますか?\n(すべてのファンがメインファンに上書きされます)"),
               QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes)
    return;
  TextGrid* g = s.grid;
  for (int r = FanListRow::FirstData; r < g->rowCount(); ++r) {
    g->setCell(FanListCol::FanCode, r, *s.fanCD);
    g->setCell(FanListCol::FanPart, r, *s.fanNum);
    g->setCell(FanListCol::FanName, r, *s.fanName);
    g->setCell(FanListCol::FanTypeCode, r, *s.fanTypeCD);
    g->setCell(FanListCol::DkType, r, *s.fanDkType);
  }
}

void EnergyPlanWindow::ApplyMainHood(Side& s) {
  if (msg::box(QStringLiteral("現在の設計にメインフードを上書きしますか?\n(すべてのフードがメインフードに上書きされます)"),
               QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes)
    return;
  TextGrid* g = s.grid;
  for (int r = FanListRow::FirstData; r < g->rowCount(); ++r) {
    g->setCell(FanListCol::HoodCode, r, *s.hoodCD);
    g->setCell(FanListCol::HoodPart, r, *s.hoodNum);
    g->setCell(FanListCol::HoodName, r, *s.hoodName);
  }
}

void EnergyPlanWindow::CellChosen(Side& s, int col, int row) {
  TextGrid* g = s.grid;
  // The editor hands over the picked name: its entry is the first of that name in the list offered.
  if (col == FanListCol::FanName) {
    const int i = s.fanNames->indexOf(g->cell(FanListCol::FanName, row));
    if (i < 0) return;
    g->setCell(FanListCol::FanCode, row, s.fanCDs->at(i));
    g->setCell(FanListCol::FanPart, row, s.fanNums->at(i));
    g->setCell(FanListCol::FanTypeCode, row, *s.fanTypeCD);
    g->setCell(FanListCol::DkType, row, *s.fanDkType);
  } else if (col == FanListCol::HoodName) {
    const int i = s.hoodNames->indexOf(g->cell(FanListCol::HoodName, row));
    if (i < 0) return;
    g->setCell(FanListCol::HoodCode, row, s.hoodCDs->at(i));
    g->setCell(FanListCol::HoodPart, row, s.hoodNums->at(i));
  }
}

void EnergyPlanWindow::addSupplyRow() { AddRow(supply_); }
void EnergyPlanWindow::deleteSupplyRows() { DeleteCheckedRows(supply_); }
void EnergyPlanWindow::applySupplyFan() { ApplyMainFan(supply_); }
void EnergyPlanWindow::applySupplyHood() { ApplyMainHood(supply_); }
void EnergyPlanWindow::addExhaustRow() { AddRow(exhaust_); }
void EnergyPlanWindow::deleteExhaustRows() { DeleteCheckedRows(exhaust_); }
void EnergyPlanWindow::applyExhaustFan() { ApplyMainFan(exhaust_); }
void EnergyPlanWindow::applyExhaustHood() { ApplyMainHood(exhaust_); }

// ---- output ----

void EnergyPlanWindow::HandOver() {
  f.SupplyListAirVolumes.clear();
  f.supplyHandOver->copyCells(*supplyTable);
  f.ExhaustListAirVolumes.clear();
  f.exhaustHandOver->copyCells(*exhaustTable);
  // The workbook multiplies by the count: a count that is no number would spoil every total with it.
  for (TextGrid* t : {f.supplyHandOver, f.exhaustHandOver})
    for (int r = FanListRow::FirstData; r < t->rowCount(); ++r) {
      const QString count = UnitCount(t->cell(FanListCol::Units, r));
      t->setCell(FanListCol::Units, r, count.isEmpty() ? QStringLiteral("0") : count);
    }
}

void EnergyPlanWindow::onOutput() {
  const LongOperation busy;
  HandOver();
  ShowEnergyWorkbook(f, DesignType, EnergyWave);
}

void EnergyPlanWindow::onFinish() {
  SavePattern();
  close();
}

// ---- timer ----

void EnergyPlanWindow::refreshStates() {
  stateTimer->stop();
  deleteSupplyButton->setEnabled(AnyChecked(supplyTable));
  deleteExhaustButton->setEnabled(AnyChecked(exhaustTable));
  const bool supplyRows = DataRows(supplyTable) > 0;
  const bool exhaustRows = DataRows(exhaustTable) > 0;
  if (typeThreeRadio->isChecked()) {
    supplyMissingLabel->setVisible(false);
    exhaustMissingLabel->setVisible(!exhaustRows);
    outputButton->setEnabled(exhaustRows);
  } else if (typeOneRadio->isChecked()) {
    supplyMissingLabel->setVisible(!supplyRows);
    exhaustMissingLabel->setVisible(!exhaustRows);
    outputButton->setEnabled(supplyRows && exhaustRows);
  } else if (typeOneDkRadio->isChecked()) {
    exhaustMissingLabel->setVisible(false);
    supplyMissingLabel->setVisible(!supplyRows);
    outputButton->setEnabled(supplyRows);
  }
  stateTimer->start();
}

// ---- size ----

void EnergyPlanWindow::FitNameColumns(TextGrid* g) {
  constexpr int kCellMargins = 8;  // beside the text, and the grid line
  const QFontMetrics fm(g->font());
  std::map<int, int> need;  // the name columns' widths for their texts, header included
  for (int col : {FanListCol::FanName, FanListCol::HoodName}) {
    int longest = 0;
    for (int r = FanListRow::Header; r < g->rowCount(); ++r)
      longest = std::max(longest, fm.horizontalAdvance(g->cell(col, r)) + kCellMargins);
    need[col] = longest;
    if (g->colWidth(col) < longest) g->setColWidth(col, longest);
  }
  if (!g->window()->isVisible()) return;  // the table's width is not known yet
  int used = 0;
  for (int c = 0; c < g->colCount(); ++c) used += g->isColHidden(c) ? 0 : g->colWidth(c);
  const int room = g->width() - 2 * g->frameWidth() - g->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (const int spare = room - used; spare > 1) {
    g->setColWidth(FanListCol::FanName, g->colWidth(FanListCol::FanName) + spare / 2);
    g->setColWidth(FanListCol::HoodName, g->colWidth(FanListCol::HoodName) + spare - spare / 2);
    return;
  }
  // Too wide for the table: the names first give back what they hold beyond their texts, so that the
  // count column comes into sight.
  for (int col : {FanListCol::FanName, FanListCol::HoodName}) {
    const int back = std::min(used - room, g->colWidth(col) - need[col]);
    if (back <= 0) continue;
    g->setColWidth(col, g->colWidth(col) - back);
    used -= back;
  }
  // Names longer than the table is wide: the window widens, as far as the screen allows.
  QWidget* window = g->window();
  const QScreen* sc = window->screen();
  const int missing = used - room;
  if (missing <= 0 || !sc) return;
  const QRect avail = sc->availableGeometry();
  const int grow = std::min(missing, avail.width() - window->frameGeometry().width());
  if (grow <= 0) return;
  window->resize(window->width() + grow, window->height());
  const QRect frame = window->frameGeometry();
  if (frame.right() > avail.right()) window->move(std::max(avail.left(), avail.right() + 1 - frame.width()), frame.top());
}

void EnergyPlanWindow::onShown() {
  resize(std::max(FormWidth, 440), std::max(FormHeight, 640));
  if (const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect avail = sc->availableGeometry();
    move(std::max(avail.left(), avail.center().x() - width() / 2),
         std::max(avail.top(), avail.center().y() - height() / 2));
  }
}

void EnergyPlanWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) onShown();  // a window brought back from the task bar keeps its size
}

// The window has no Cancel: Esc must not close it past "終了", which writes the condition list.
void EnergyPlanWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void EnergyPlanWindow::done(int result) {
  onClose();
  QDialog::done(result);
}

void EnergyPlanWindow::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const int dx = width() - kDesignWidth, dy = height() - kDesignHeight;
  for (const Follower& w : followers_) {
    QRect g = w.base;
    if (w.moveRight) g.moveLeft(g.left() + dx);
    if (w.moveDown) g.moveTop(g.top() + dy);
    if (w.growWidth) g.setWidth(std::max(g.width() + dx, 40));
    if (w.growHeight) g.setHeight(std::max(g.height() + dy, 40));
    w.widget->setGeometry(g);
  }
  for (TextGrid* g : {supplyTable, exhaustTable}) FitNameColumns(g);
}
