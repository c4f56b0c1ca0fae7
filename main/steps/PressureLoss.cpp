// The duct page's use of the pressure-loss workbook: the template is filled with a run's data and its
// fan's curve, the workbook's formulas give the run's operating airflow, and that airflow is read back.
#include "automation/Automation.h"
#include "dialogs/CalculationNow.h"
#include "main/FormMain.h"
#include "main/LongOperation.h"
#include "main/steps/Duct.h"
#include "platform/Messages.h"
#include "platform/NumText.h"

namespace {
const QString kTrue = QStringLiteral("TRUE");

// First row (header included) whose cell in `col` equals `text`, ignoring letter case; -1 for an empty
// text or none.
// An empty name never matches a master row (it would pick up another product's data).
int FindRow(const TextGrid* t, int col, const QString& text) { return text.isEmpty() ? -1 : t->findRow(col, text); }

void Put(automation::Sheet& s, const QString& cell, const QString& text) { s.range(cell)->setValue(text); }

// Texts the user may have typed: one starting with "=" stays a text instead of becoming a formula.
void PutTyped(automation::Sheet& s, const QString& cell, const QString& text) {
  if (text.startsWith(QLatin1Char('='))) s.range(cell)->setLiteral(text);
  else s.range(cell)->setValue(text);
}

void PutNumber(automation::Sheet& s, const QString& cell, double value) {
  s.range(cell)->setValue(numtext::general(value));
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
  const TextGrid* hoods = f.AdvStringGrid18;
  QString part = hoods->cell(2, hoodRow);
  if (!secondBlock && part.endsWith(QLatin1Char('-'))) part.chop(1);
  if (secondBlock && part.size() >= 2 && part[part.size() - 2] == QLatin1Char('-')) part.chop(2);
  PutTyped(form, QStringLiteral("K65"), part);
  PutTyped(form, QStringLiteral("K66"), secondBlock ? shownName : hoods->cell(3, hoodRow));
  Put(form, QStringLiteral("O65"), hoods->cell(8, hoodRow));
  Put(form, QStringLiteral("P65"), hoods->cell(9, hoodRow));
}

void DuctStep::WriteRowInputs(automation::Sheet& form, int row, bool output) {
  const TextGrid* g = f.AdvStringGrid8;
  PutTyped(form, output ? QStringLiteral("E3") : QStringLiteral("F3"), g->cell(7, row));
  PutTyped(form, QStringLiteral("F4"), g->cell(4, row));
  PutTyped(form, QStringLiteral("F5"), g->cell(3, row));
  PutTyped(form, QStringLiteral("E6"), g->cell(1, row) + QStringLiteral(" ") + g->cell(2, row));
  if (output) Put(form, QStringLiteral("K3"), QStringLiteral("100φ"));
  PutTyped(form, QStringLiteral("K4"), f.ComboBox6->text());
  PutTyped(form, QStringLiteral("K5"), g->cell(5, row));
  PutNumber(form, QStringLiteral("B10"), f.DuctHoodLoss);
  PutNumber(form, QStringLiteral("K6"), f.DuctFriction);
  PutNumber(form, QStringLiteral("B17"), f.DuctLength);
  PutNumber(form, QStringLiteral("B18"), f.DuctDiameter);
  PutNumber(form, QStringLiteral("B19"), f.DuctElbowLoss);
  const int hood = FindRow(f.AdvStringGrid18, 0, f.DuctHoodCode);
  if (hood >= 0) WriteHoodBlock(form, hood, QString(), false);
  PutTyped(form, QStringLiteral("A27"), g->cell(5, row));
  const TextGrid* curves = f.FrequencyFlag == 0 ? f.AdvStringGrid25 : f.AdvStringGrid26;
  const int curve = FindRow(curves, 1, f.DuctFanCode);
  if (curve < 0) return;  // the template's own row 27 stays
  for (int c = 2; c <= 23; ++c) form.cells(27, c)->setValue(curves->cell(c, curve));
}

QString DuctStep::SearchAirflow(automation::Sheet& form, automation::Sheet& calc) {
  const QStringList& letters = f.ExcelColumnLetters;
  auto read = [&](int position, int row) {
    return calc.range(letters.value(position) + QString::number(row))->value();
  };
  // Coarse: the first column where the run's loss has caught up with the fan.
  QString t;
  double a = 0, b = 0;
  for (int p = 2; p <= 24; ++p) {
    if (read(p, 28) != kTrue) continue;
    a = numtext::parse(read(p, 27));
    b = numtext::parse(read(p - 1, 27));
    t = read(p - 1, 26);
    break;
  }
  // Without a coarse hit a and b stay 0: the fine search then starts from an empty airflow.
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
  if (f.ComboBox6->text().isEmpty()) {
    ShowNoHood();
    return {};
  }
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

void DuctStep::ComboBox6Change() {
  TextGrid* g = f.AdvStringGrid8;
  for (int r = 1; r < g->rowCount(); ++r)
    if (RowComplete(r)) g->setCell(8, r, CalcRowWithBusyWindow(r));
}

void DuctStep::Button5Click() {
  if (f.ComboBox6->text().isEmpty()) {
    ShowNoHood();
    return;
  }
  const LongOperation operation;
  const std::unique_ptr<automation::Application> app = automation::newApplication();
  automation::Workbooks& books = app->workbooks();
  try {
    auto book = books.open(TemplatePath());
    auto form = book->sheet(FormSheetName());
    auto calc = book->sheet(CalcSheetName());
    const TextGrid* g = f.AdvStringGrid8;
    for (int r = 1; r < g->rowCount(); ++r) {
      if (!g->isChecked(0, r)) continue;
      PrepareDuctLossInputs(r);
      const QString sheetName = g->cell(1, r) + g->cell(2, r);
      WriteRowInputs(*form, r, true);
      SearchAirflow(*form, *calc);
      const int shown = FindRow(f.AdvStringGrid18, 3, f.ComboBox6->text());
      if (shown >= 0) WriteHoodBlock(*form, shown, f.ComboBox6->text(), true);
      form->copy();
      book->sheet(FormSheetName() + QStringLiteral(" (2)"))->setName(sheetName + QStringLiteral("_") + FormSheetName());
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
