// The duct page's use of the pressure-loss workbook: the template is filled with a run's data and its
// fan's curve, the workbook's formulas give the run's operating airflow, and that airflow is read back.
#include <vector>

#include "automation/Automation.h"
#include "dialogs/CalculationNow.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/MasterColumns.h"
#include "main/LongOperation.h"
#include "main/steps/Duct.h"
#include "platform/Messages.h"
#include "platform/NumText.h"

namespace {
const QString kTrue = QStringLiteral("TRUE");

void Put(automation::Sheet& s, const QString& cell, const QString& text) { s.range(cell)->setValue(text); }

// Names and part numbers from the master or the user: the text itself, never a number, date or formula
// ("0012-" stays "0012-", "1/2" stays "1/2").
void PutText(automation::Sheet& s, const QString& cell, const QString& text) { s.range(cell)->setLiteral(text); }

void PutNumber(automation::Sheet& s, const QString& cell, double value) {
  s.range(cell)->setValue(numtext::general(value));
}

// A count, length or coefficient: a number when it reads as one, else the text as it stands.
void PutNumberOrText(automation::Sheet& s, const QString& cell, const QString& text) {
  double value = 0;
  if (numtext::tryParse(text, value)) PutNumber(s, cell, value);
  else PutText(s, cell, text);
}

// The cells an output row may write besides its always-written inputs, as the template holds them.
struct RowCell {
  bool onCalc;
  QString address;
  QString content;  // formula, or value when the cell holds none
};
using TemplateCells = std::vector<RowCell>;

TemplateCells ReadRowCells(automation::Sheet& form, automation::Sheet& calc) {
  QStringList formCells = {QStringLiteral("B35"), QStringLiteral("K65"), QStringLiteral("K66"), QStringLiteral("O65"),
                           QStringLiteral("P65")};
  for (char c = 'B'; c <= 'W'; ++c) formCells << QString(QLatin1Char(c)) + QStringLiteral("27");
  TemplateCells cells;
  for (const QString& a : formCells) cells.push_back({false, a, form.range(a)->formula()});
  for (const QString& a : {QStringLiteral("AA9"), QStringLiteral("AA27"), QStringLiteral("AA29")})
    cells.push_back({true, a, calc.range(a)->formula()});
  return cells;
}

void RestoreRowCells(automation::Sheet& form, automation::Sheet& calc, const TemplateCells& cells) {
  for (const RowCell& c : cells) (c.onCalc ? calc : form).range(c.address)->setValue(c.content);
}

void ShowNoHood() {
  msg::box(QStringLiteral("使用するフードが選択されていません。\nフードの種類を選択してください。"), QStringLiteral("エラー"),
           msg::Buttons::Ok, msg::Icon::Stop);
}

}  // namespace

const QString& DuctStep::FormSheetName() {
  static const QString s = QStringLiteral("圧力損失計算表");
  return s;
}

const QString& DuctStep::CalcSheetName() {
  static const QString s = QStringLiteral("圧力損失実計算");
  return s;
}

QString DuctStep::TemplatePath() const { return f.PrintFileDirectory + QStringLiteral("/圧力損失計算表.xls"); }

void DuctStep::WriteHoodBlock(automation::Sheet& form, int hoodRow, const QString& shownName, bool secondBlock) {
  const TextGrid* hoods = f.hoodMaster;
  QString part = hoods->cell(HoodCol::PartNumber, hoodRow);
  if (!secondBlock && part.endsWith(QLatin1Char('-'))) part.chop(1);
  if (secondBlock && part.size() >= 2 && part[part.size() - 2] == QLatin1Char('-')) part.chop(2);
  PutText(form, QStringLiteral("K65"), part);
  PutText(form, QStringLiteral("K66"), secondBlock ? shownName : hoods->cell(HoodCol::Name, hoodRow));
  PutNumberOrText(form, QStringLiteral("O65"), hoods->cell(HoodCol::LossFactor100, hoodRow));
  PutNumberOrText(form, QStringLiteral("P65"), hoods->cell(HoodCol::LossConst100, hoodRow));
}

void DuctStep::WriteRowInputs(automation::Sheet& form, int row, bool output) {
  const TextGrid* g = f.ductTable;
  PutText(form, output ? QStringLiteral("E3") : QStringLiteral("F3"), g->cell(DuctRowCol::Wall, row));
  PutNumberOrText(form, QStringLiteral("F4"), g->cell(DuctRowCol::Elbows, row));
  PutNumberOrText(form, QStringLiteral("F5"), g->cell(DuctRowCol::Length, row));
  PutText(form, QStringLiteral("E6"),
          g->cell(DuctRowCol::Floor, row) + QStringLiteral(" ") + g->cell(DuctRowCol::Room, row));
  if (output) PutText(form, QStringLiteral("K3"), QStringLiteral("100φ"));
  PutText(form, QStringLiteral("K4"), f.ductHoodChoice->text());
  PutText(form, QStringLiteral("K5"), g->cell(DuctRowCol::Fan, row));
  PutNumber(form, QStringLiteral("B10"), f.DuctHoodLoss);
  PutNumber(form, QStringLiteral("K6"), f.DuctFriction);
  PutNumber(form, QStringLiteral("B17"), f.DuctLength);
  PutNumber(form, QStringLiteral("B18"), f.DuctDiameter);
  PutNumber(form, QStringLiteral("B19"), f.DuctElbowLoss);
  const int hood = FindRow(f.hoodMaster, HoodCol::Code, f.DuctHoodCode);
  if (hood >= 0) WriteHoodBlock(form, hood, QString(), false);
  PutText(form, QStringLiteral("A27"), g->cell(DuctRowCol::Fan, row));
  const int curve = CurveRow();
  if (curve < 0) return;  // the template's own row 27 stays
  const TextGrid* curves = CurveTable();
  // Every point of the curve, into the same columns of the sheet's row 27.
  for (int c = DuctCurveCol::FirstPoint; c <= DuctCurveCol::LastPoint; ++c)
    form.cells(27, c)->setValue(curves->cell(c, curve));
}

const TextGrid* DuctStep::CurveTable() const { return f.FrequencyFlag == 0 ? f.fanCurve50Master : f.fanCurve60Master; }

int DuctStep::CurveRow() const { return FindRow(CurveTable(), DuctCurveCol::FanCode, f.DuctFanCode); }

QString DuctStep::SearchAirflow(automation::Sheet& form, automation::Sheet& calc) {
  const QStringList& letters = f.ExcelColumnLetters;
  auto read = [&](int position, int row) {
    return calc.range(letters.value(position) + QString::number(row))->value();
  };
  // Coarse: the first column where the run's loss has caught up with the fan.
  QString t;
  double a = 0, b = 0;
  bool hit = false;
  for (int p = 2; p <= 24 && !hit; ++p) {
    if (read(p, 28) != kTrue) continue;
    a = numtext::parse(read(p, 27));
    b = numtext::parse(read(p - 1, 27));
    t = read(p - 1, 26);
    hit = true;
  }
  // Without a coarse hit there is no operating point: a fine search would start from an empty airflow.
  if (!hit) return {};
  Put(calc, QStringLiteral("AA9"), t);
  PutNumber(calc, QStringLiteral("AA27"), b);
  PutNumber(calc, QStringLiteral("AA29"), (b - a) / 10);
  // Fine: the same between the coarse column and the one before it.
  for (int p = 27; p <= 37; ++p) {
    if (read(p, 28) != kTrue) continue;
    const QString r = read(p - 1, 26);
    Put(form, QStringLiteral("B35"), r);
    return r;
  }
  return {};
}

QString DuctStep::CalcDuctAirVolume(int row) {
  if (f.ductHoodChoice->text().isEmpty()) {
    ShowNoHood();
    return {};
  }
  // A fan without a curve at the mains frequency has no operating point; the template's own row 27
  // would give it one.
  if (CurveRow() < 0) return {};
  // A failure to start the application is not this calculation's to report.
  const std::unique_ptr<automation::Application> app = automation::newApplication();
  automation::Workbooks& books = app->workbooks();
  try {
    auto book = books.open(TemplatePath());
    auto form = book->sheet(FormSheetName());
    auto calc = book->sheet(CalcSheetName());
    WriteRowInputs(*form, row, false);
    const QString result = SearchAirflow(*form, *calc);
    app->setDisplayAlerts(false);
    app->quit();
    return result;
  } catch (const std::exception&) {
    msg::box(QStringLiteral("風量計算エラー"), QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Stop);
    automation::quitAfterFailure(*app, true);
    return {};
  }
}

QString DuctStep::CalcRowWithBusyWindow(int row) {
  const LongOperation operation;
  const BusyWindowScope busy;
  PrepareDuctLossInputs(row);
  return CalcDuctAirVolume(row);
}

void DuctStep::onDuctHoodChanged() {
  TextGrid* g = f.ductTable;
  for (int r = DuctRow::FirstData; r < g->rowCount(); ++r)
    if (RowComplete(r)) g->setCell(DuctRowCol::Airflow, r, CalcRowWithBusyWindow(r));
}

bool DuctStep::HasTickedCompleteRow() const {
  const TextGrid* g = f.ductTable;
  for (int r = DuctRow::FirstData; r < g->rowCount(); ++r)
    if (g->isChecked(DuctRowCol::Designed, r) && RowComplete(r)) return true;
  return false;
}

QString DuctStep::OutputSheetName(const QString& floorAndRoom, const QStringList& taken) {
  static const QString kEnding = QStringLiteral("_") + FormSheetName();
  constexpr int kMaxLength = 31;
  QString base = floorAndRoom;
  for (QChar& c : base)
    if (QStringLiteral("[]*?:/\\").contains(c)) c = QLatin1Char('_');
  if (base.startsWith(QLatin1Char('\''))) base[0] = QLatin1Char('_');
  // Cut without splitting a character that takes two UTF-16 units.
  auto cut = [](const QString& text, int length) {
    QString t = text.left(length);
    if (!t.isEmpty() && t.back().isHighSurrogate()) t.chop(1);
    return t;
  };
  auto isTaken = [&taken](const QString& name) {
    for (const QString& t : taken)
      if (t.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  QString name = cut(base, kMaxLength - static_cast<int>(kEnding.size())) + kEnding;
  for (int n = 2; isTaken(name); ++n) {
    const QString number = QStringLiteral("(%1)").arg(n);
    name = cut(base, kMaxLength - static_cast<int>(kEnding.size() + number.size())) + number + kEnding;
  }
  return name;
}

void DuctStep::openPressureLossSheets() {
  if (f.ductHoodChoice->text().isEmpty()) {
    ShowNoHood();
    return;
  }
  // Without a ticked complete row every sheet would end up hidden.
  if (!HasTickedCompleteRow()) {
    f.pressureLossButton->setEnabled(false);
    return;
  }
  const LongOperation operation;
  const std::unique_ptr<automation::Application> app = automation::newApplication();
  automation::Workbooks& books = app->workbooks();
  try {
    auto book = books.open(TemplatePath());
    auto form = book->sheet(FormSheetName());
    auto calc = book->sheet(CalcSheetName());
    // Each row starts from the template: a row that writes no curve, airflow or hood block must not
    // print the previous row's.
    const TemplateCells blank = ReadRowCells(*form, *calc);
    QStringList names = {FormSheetName(), CalcSheetName()};
    const TextGrid* g = f.ductTable;
    for (int r = DuctRow::FirstData; r < g->rowCount(); ++r) {
      if (!g->isChecked(DuctRowCol::Designed, r)) continue;
      PrepareDuctLossInputs(r);
      const QString sheetName = OutputSheetName(g->cell(DuctRowCol::Floor, r) + g->cell(DuctRowCol::Room, r), names);
      names << sheetName;
      RestoreRowCells(*form, *calc, blank);
      WriteRowInputs(*form, r, true);
      if (CurveRow() >= 0) SearchAirflow(*form, *calc);
      const int shown = FindRow(f.hoodMaster, HoodCol::Name, f.ductHoodChoice->text());
      if (shown >= 0) WriteHoodBlock(*form, shown, f.ductHoodChoice->text(), true);
      form->copy();
      book->sheet(FormSheetName() + QStringLiteral(" (2)"))->setName(sheetName);
    }
    form->setVisible(false);
    calc->setVisible(false);
    app->setDisplayAlerts(false);
    app->setVisible(true);
  } catch (const std::exception&) {
    msg::box(QStringLiteral("Excel転送エラー"), QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Stop);
    automation::quitAfterFailure(*app, false);
  }
}
