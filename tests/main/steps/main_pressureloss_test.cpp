/*
 * Tests the duct step's pressure-loss calculation and its printed output, first against a scripted
 * FakeOffice and then against LibreOffice with the built sample template. The PressureLoss fixture
 * fills the hood, fan, duct and fan-curve masters and two duct rows, and answers reads of the
 * calculation sheet from sheetValues. Tests then check the recorded writes (WritesTo keeps one
 * sheet's Set calls in order) and the call log. Tests call PrepareDuctLossInputs before
 * CalcDuctAirVolume, or go through userEdit, onDuctNext or openPressureLossSheets.
 * PressureLossOffice uses HandOverOffice to save the handed-over workbook, then reads sheets back
 * with readSheet and At.
 */
#include <QDir>
#include <QFile>
#include <cmath>
#include <numbers>

#include "automation/FakeOffice.h"
#include "automation/LibreOffice.h"
#include "main/steps/Duct.h"
#include "platform/NumText.h"
#include "tests/automation/WorkbookFiles.h"
#include "tests/main/MainFixture.h"
#include "tests/support/PassThroughOffice.h"

namespace {
// The template's two sheets: the form, which stays hidden after output beside one copy per ticked
// row, and the calculation sheet whose cells the airflow searches read.
const QString kForm = "圧力損失計算表";
const QString kCalc = "圧力損失実計算";
const QString kNoHood = "使用するフードが選択されていません。\nフードの種類を選択してください。";

// Static pressure (Pa) of a duct fan at 0, 10, ..., 210 m3/h.
const QStringList kCurve = {"120", "119.5", "118.1", "115.8", "112.5", "108.3", "103.1", "97", "90", "82", "73.1",
                            "63.3", "52.5",  "40.8",  "28.1",  "14.5",  "0",     "0",     "0",  "0",  "0",  "0"};

// The master tables and the duct rows the calculation reads.
void FillMasters(MainWindow& f) {
  // Fans D1 and D2 are linked to the curve rows below by their code; the 50 Hz curve row for D1 is
  // keyed "d1", so the expected first value "120" relies on that match ignoring letter case.
  FillCells(f.fanMaster, 25, {{{0, "D1"}, {2, "ダクトファンA"}, {3, "FS2"}, {11, "○"}},
                                    {{0, "D2"}, {2, "ダクトファンB"}, {3, "FS6"}, {11, "○"}}});
  // Both hoods belong to series S1, the HoodSeriesCode set below; columns 8 and 9 are the values
  // the form later receives in B10 and in O65/P65.
  FillCells(f.hoodMaster, 13,
            {{{0, "H1"}, {1, "S1"}, {2, "TV-E100-"}, {3, "排気フードE"}, {4, "2"}, {8, "1.4"}, {9, "4.5"}},
             {{0, "H2"}, {1, "S1"}, {2, "TV-W100-W"}, {3, "給排気フードW"}, {4, "3"}, {8, "1.5"}, {9, "5"}}});
  FillCells(f.ductMaster, 4, {{{0, "DU1"}, {1, "塩ビ管"}, {2, "0.02"}, {3, "○"}}});
  // Curve values start at column 2, one per 10 m3/h from 0 to 210, which gives 22 columns.
  std::map<int, QString> d1{{0, "1"}, {1, "d1"}}, d2{{0, "2"}, {1, "D2"}}, d2at60{{0, "1"}, {1, "D2"}};
  for (int c = 0; c < kCurve.size(); ++c) {
    d1[c + 2] = kCurve[c];
    // D2's 50 Hz curve starts at 200 and its 60 Hz curve at 210, so the first value written (200
    // or 210) shows which table was read.
    d2[c + 2] = QString::number(200 - 10 * c);
    d2at60[c + 2] = QString::number(210 - 10 * c);
  }
  FillCells(f.fanCurve50Master, 24, {d1, d2});
  FillCells(f.fanCurve60Master, 24, {d2at60});  // D1 has a 50 Hz curve only
  // The step is hidden and shown again after the masters are filled; PartNumbersAndNamesStayTexts
  // repeats this after editing a hood, so the step takes its lists from the masters at that point.
  f.HoodSeriesCode = "S1";
  f.HideCurrentPage();
  f.ShowDuctStep(true);
}

// A duct row without its calculation (the cells set directly).
void SetRow(MainWindow& f, int row, const QStringList& cells) {
  // Column 0 holds the tick box, so the cells start at column 1; setCell runs no calculation,
  // unlike userEdit.
  for (int c = 0; c < cells.size(); ++c) f.ductTable->setCell(c + 1, row, cells[c]);
}

// Only Set calls whose object starts with the sheet name and "!" are kept, in call order, so reads
// and writes to the other sheet drop out.
QStringList WritesTo(const automation::FakeOffice& office, const QString& sheet) {
  QStringList lines;
  for (const automation::Call& c : office.calls())
    if (c.kind == automation::Call::Set && c.object.startsWith(sheet + "!")) lines << c.text();
  return lines;
}
}  // namespace

// The fake office is the automation backend for the whole life of each test through the
// ScopedBackend member.
class PressureLoss : public MainFixture {
 protected:
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.PrintFileDirectory = dir.path("templates");
    // Registers the template with its two sheets in the fake office, at the path the step builds
    // from PrintFileDirectory.
    office.addFile(templatePath(), {kForm, kCalc});
    FillMasters(f);
    // Three rows: rows 1 and 2 are ducts with tick boxes, left unticked until a test ticks them.
    f.ductTable->setRowCount(3);
    for (int r : {1, 2}) f.ductTable->addCheckBox(0, r);
    SetRow(f, 1, {"1階", "トイレ", "3", "2", "ダクトファンA", "0.75", "塩ビ管"});
    SetRow(f, 2, {"2階", "納戸", "4.5", "1", "ダクトファンB", "1.0", "塩ビ管"});
    // The hook looks sheetValues up at read time, so a test may replace the map after ready();
    // cells it lacks read as "", as the log lines in the first test show.
    office.readHook = [this](const QString& sheet, const QString& cell) -> std::optional<QString> {
      if (sheet != kCalc) return std::nullopt;
      const auto it = sheetValues.find(cell);
      return it == sheetValues.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    return f;
  }
  QString templatePath() const { return dir.path("templates") + "/圧力損失計算表.xls"; }
  // What the template's formulas give: coarse hit at M (L on its left), fine hit at AH.
  std::map<QString, QString> sheetValues = {{"M28", "TRUE"}, {"M27", "-2.2"}, {"L27", "15.9"}, {"L26", "110"},
                                            {"AH28", "TRUE"}, {"AG26", "117"}, {"C28", "FALSE"}};
  // Declared before use, so the backend switch is built after the fake and destroyed before it.
  automation::FakeOffice office;
  automation::ScopedBackend use{office};
};

// Row 1 traced: length 3 goes to F5 and B17, bend count 2 to F4, and B19 is 2 × 0.33; the chosen
// hood (index 1, H2) gives K4 and B10, while DuctHoodCode "h1" picks H1 for the K65 block despite
// its case.
TEST_F(PressureLoss, OneRowFillsTheTemplateAndReadsTheAirflowBack) {
  MainWindow& f = ready();
  f.ductHoodChoice->setItemIndex(1);
  f.DuctHoodCode = "h1";  // the hood the list showed when it was last left
  f.Ducts->PrepareDuctLossInputs(1);
  // The airflow is AG26, the column left of the fine hit at AH28.
  EXPECT_EQ(f.Ducts->CalcDuctAirVolume(1), "117");
  EXPECT_TRUE(script->shown.empty());
  QStringList expected = {
      R"(圧力損失計算表!Range("F3").Literal = "塩ビ管")",
      R"(圧力損失計算表!Range("F4").Value = "2")",
      R"(圧力損失計算表!Range("F5").Value = "3")",
      R"(圧力損失計算表!Range("E6").Literal = "1階 トイレ")",
      R"(圧力損失計算表!Range("K4").Literal = "給排気フードW")",
      R"(圧力損失計算表!Range("K5").Literal = "ダクトファンA")",
      R"(圧力損失計算表!Range("B10").Value = "1.5")",
      R"(圧力損失計算表!Range("K6").Value = "0.02")",
      R"(圧力損失計算表!Range("B17").Value = "3")",
      R"(圧力損失計算表!Range("B18").Value = "0.1")",
      R"(圧力損失計算表!Range("B19").Value = "0.66")",
      R"(圧力損失計算表!Range("K65").Literal = "TV-E100")",
      R"(圧力損失計算表!Range("K66").Literal = "排気フードE")",
      R"(圧力損失計算表!Range("O65").Value = "1.4")",
      R"(圧力損失計算表!Range("P65").Value = "4.5")",
      R"(圧力損失計算表!Range("A27").Literal = "ダクトファンA")",
  };
  // The fan's 22 curve values go to row 27, columns 2 to 23.
  for (int c = 0; c < kCurve.size(); ++c)
    expected << QString(R"(圧力損失計算表!Cells(27,%1).Value = "%2")").arg(c + 2).arg(kCurve[c]);
  expected << R"(圧力損失計算表!Range("B35").Value = "117")";
  EXPECT_EQ(WritesTo(office, kForm), expected);
  // AA9 and AA27 are L26 and L27, the left of the coarse hit at M; AA29 is (15.9 − (−2.2)) / 10 =
  // 1.81, the change per m3/h across that 10 m3/h step.
  EXPECT_EQ(WritesTo(office, kCalc), QStringList({R"(圧力損失実計算!Range("AA9").Value = "110")",
                                                  R"(圧力損失実計算!Range("AA27").Value = "15.9")",
                                                  R"(圧力損失実計算!Range("AA29").Value = "1.81")"}));
  const QStringList log = office.log();
  // The office is started and the template opened before any write, and the instance quits hidden
  // with alerts off.
  EXPECT_EQ(log.first(), R"(CreateObject("Excel.Application"))");
  EXPECT_EQ(log[1], QString(R"(Workbooks.Open("%1"))").arg(templatePath()));
  // The searches stop at their first hit.
  EXPECT_TRUE(log.contains(R"(圧力損失実計算!Range("L28").Value -> "")"));
  EXPECT_FALSE(log.contains(R"(圧力損失実計算!Range("N28").Value -> "")"));
  EXPECT_TRUE(log.contains(R"(圧力損失実計算!Range("AB28").Value -> "")"));
  EXPECT_FALSE(log.contains(R"(圧力損失実計算!Range("AI28").Value -> "")"));
  EXPECT_EQ(log.mid(log.size() - 2), QStringList({"Application.DisplayAlerts = false", "Application.Quit"}));
  EXPECT_FALSE(office.instance(1).visible);
}

// FrequencyFlag 0 reads the 50 Hz table and 1 the 60 Hz table; D1 (ダクトファンA) has no 60 Hz row, so
// that case writes no curve.
TEST_F(PressureLoss, FanCurveByMainsFrequency) {
  struct Case {
    int frequency;
    QString fan, first;  // "" when no curve is written
  };
  const std::vector<Case> cases = {
      {0, "ダクトファンA", "120"}, {0, "ダクトファンB", "200"}, {1, "ダクトファンB", "210"}, {1, "ダクトファンA", ""}};
  for (const Case& c : cases) {
    MainWindow& f = ready();
    f.FrequencyFlag = c.frequency;
    // Column 5 is the fan name; it is set directly so the row keeps its other cells.
    f.ductTable->setCell(5, 1, c.fan);
    f.Ducts->PrepareDuctLossInputs(1);
    f.Ducts->CalcDuctAirVolume(1);
    // Only the curve writes in row 27 are kept.
    const QStringList curve = WritesTo(office, kForm).filter("Cells(27,");
    if (c.first.isEmpty()) {
      EXPECT_TRUE(curve.isEmpty()) << c.frequency << c.fan.toStdString();
    } else {
      ASSERT_EQ(curve.size(), 22) << c.frequency << c.fan.toStdString();
      EXPECT_EQ(curve[0], QString(R"(圧力損失計算表!Cells(27,2).Value = "%1")").arg(c.first));
    }
    // The log is cleared too, so the next case's WritesTo sees only its own calls.
    form.reset();
    office.clearLog();
  }
}

// Without a fine hit no airflow is returned and B35 stays unwritten, yet a coarse hit still writes
// AA9, AA27 and AA29; here AA29 is (18 − (−2)) / 10 = 2.
TEST_F(PressureLoss, SearchesWithoutAHit) {
  struct Case {
    std::map<QString, QString> values;
    QString aa9, aa27, aa29;
  };
  const std::vector<Case> cases = {
      {{{"M28", "TRUE"}, {"M27", "-2"}, {"L27", "18"}, {"L26", "110"}}, "110", "18", "2"},  // no fine hit
      // No coarse hit ("true" is not "TRUE"): no operating point, so no fine search either.
      {{{"AH28", "TRUE"}, {"AG26", "5"}, {"X28", "true"}}, "", "", ""},
  };
  for (const Case& c : cases) {
    MainWindow& f = ready();
    sheetValues = c.values;
    f.Ducts->PrepareDuctLossInputs(1);
    EXPECT_EQ(f.Ducts->CalcDuctAirVolume(1), "");
    EXPECT_TRUE(WritesTo(office, kForm).filter("B35").isEmpty());
    if (c.aa9.isEmpty()) {
      EXPECT_TRUE(WritesTo(office, kCalc).isEmpty());
      // AB28, the first fine cell, is never read once the coarse search finds nothing.
      EXPECT_FALSE(office.log().contains(R"(圧力損失実計算!Range("AB28").Value -> "")"));
    } else {
      EXPECT_EQ(WritesTo(office, kCalc),
                QStringList({QString(R"(圧力損失実計算!Range("AA9").Value = "%1")").arg(c.aa9),
                             QString(R"(圧力損失実計算!Range("AA27").Value = "%1")").arg(c.aa27),
                             QString(R"(圧力損失実計算!Range("AA29").Value = "%1")").arg(c.aa29)}));
    }
    // The instance quits whether or not a hit was found.
    EXPECT_TRUE(office.instance(1).quit);
    form.reset();
    office.clearLog();
  }
}

// Removing AH28 leaves the fine search without a hit, so editing the length (column 3) recomputes
// and clears the airflow in column 8.
TEST_F(PressureLoss, RowWithoutAirflowIsNotCountedByNext) {
  MainWindow& f = ready();
  sheetValues.erase("AH28");
  f.ductTable->setChecked(0, 1, true);
  ASSERT_TRUE(f.ductTable->userEdit(3, 1, "3.5"));
  EXPECT_EQ(f.ductTable->cell(8, 1), "");
  EXPECT_TRUE(f.pressureLossButton->isEnabled());
  // A ticked complete row without airflow would count nowhere: "次へ" stops at it.
  f.Ducts->onDuctNext();
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_TRUE(script->shown[0].text.startsWith("1階トイレのダクトは換気量が求められていません")) << script->shown[0].text.toStdString();
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
  EXPECT_EQ(f.stepPages->activePage(), StageDuct);
}

TEST_F(PressureLoss, FailureInsideTheWorkbookIsReportedAndTheInstanceQuit) {
  struct Case {
    const char* failOn;  // nullptr: the template file is missing
  };
  // A missing template and failures at three different steps (opening a sheet, writing B19,
  // reading AH28) must end the same way.
  for (const Case& c : std::vector<Case>{{nullptr}, {"Sheets.Item"}, {R"(Range("B19"))"}, {R"(Range("AH28"))"}}) {
    MainWindow& f = ready();
    if (c.failOn) office.failOn(c.failOn);
    else f.PrintFileDirectory = dir.path("nowhere");
    // A stale airflow shows that the failed recalculation clears the cell rather than keeping the
    // old value.
    f.ductTable->setCell(8, 1, "99");
    ASSERT_TRUE(f.ductTable->userEdit(3, 1, "3.5"));
    EXPECT_EQ(f.ductTable->cell(8, 1), "") << (c.failOn ? c.failOn : "missing");
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "風量計算エラー");
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    const QStringList log = office.log();
    // Even for the missing template an instance was started, and it is quit with alerts off as in
    // a successful run.
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"Application.DisplayAlerts = false", "Application.Quit"}));
    EXPECT_TRUE(office.instance(office.instanceCount()).quit);
    form.reset();
    script->shown.clear();
    office.clearLog();
  }
}

// A failure to start the office is not caught: automation::Error leaves userEdit, no message is
// shown, and the old airflow "99" stays.
TEST_F(PressureLoss, FailureToStartTheApplicationReachesTheCaller) {
  MainWindow& f = ready();
  office.failAt(1);
  f.ductTable->setCell(8, 1, "99");
  EXPECT_THROW(f.ductTable->userEdit(3, 1, "3.5"), automation::Error);
  EXPECT_TRUE(script->shown.empty());
  EXPECT_EQ(f.ductTable->cell(8, 1), "99");
}

// With no hood chosen, the edit still clears the airflow and shows kNoHood, and the output shows
// it again; neither call starts an office instance.
TEST_F(PressureLoss, NoHoodChosenStartsNothing) {
  MainWindow& f = ready();
  f.ductHoodChoice->setItemIndex(-1);
  f.ductTable->setChecked(0, 1, true);
  f.ductTable->setCell(8, 1, "99");
  ASSERT_TRUE(f.ductTable->userEdit(3, 1, "3.5"));
  EXPECT_EQ(f.ductTable->cell(8, 1), "");
  f.Ducts->openPressureLossSheets();
  ASSERT_EQ(script->shown.size(), 2u);
  for (const msg::Shown& s : script->shown) {
    EXPECT_EQ(s.text, kNoHood);
    EXPECT_EQ(s.caption, "エラー");
    EXPECT_EQ(s.icon, msg::Icon::Stop);
  }
  EXPECT_EQ(office.instanceCount(), 0);
}

// Rows 1 and 3 are ticked and row 2 is not, so two row sheets are made; the instance is left
// visible and open for the user, with the form and calculation sheets hidden after them.
TEST_F(PressureLoss, OutputLeavesOneSheetPerTickedRowOpen) {
  MainWindow& f = ready();
  f.ductTable->setRowCount(4);
  f.ductTable->addCheckBox(0, 3);
  SetRow(f, 3, {"2階", "物入"});  // ticked but incomplete: written all the same
  for (int r : {1, 3}) f.ductTable->setChecked(0, r, true);
  f.DuctHoodCode = "H1";
  f.ductHoodChoice->setItemIndex(1);
  f.Ducts->openPressureLossSheets();
  EXPECT_TRUE(script->shown.empty());
  ASSERT_EQ(office.instanceCount(), 1);
  const automation::FakeInstance& app = office.instance(1);
  EXPECT_TRUE(app.visible);
  EXPECT_FALSE(app.displayAlerts);
  EXPECT_FALSE(app.quit);
  ASSERT_EQ(app.books.size(), 1);
  const automation::FakeBook& book = *app.books[0];
  QStringList names;
  for (const automation::FakeSheet& s : book.sheets) names << s.name;
  EXPECT_EQ(names, QStringList({"1階トイレ_圧力損失計算表", "2階物入_圧力損失計算表", kForm, kCalc}));
  EXPECT_FALSE(book.sheets[2].visible);
  EXPECT_FALSE(book.sheets[3].visible);

  const automation::FakeSheet& first = book.sheets[0];
  struct Cell {
    const char* address;
    QString text;
  };
  // The hood block ends with the shown hood H2, its code shortened from "TV-W100-W" to "TV-W100".
  for (const Cell& c : std::vector<Cell>{{"E3", "塩ビ管"}, {"F3", ""}, {"K3", "100φ"}, {"E6", "1階 トイレ"},
                                         {"B35", "117"}, {"K65", "TV-W100"}, {"K66", "給排気フードW"},
                                         {"O65", "1.5"}, {"B19", "0.66"}, {"B27", "120"}})
    EXPECT_EQ(first.cell(c.address), c.text) << c.address;
  const automation::FakeSheet& second = book.sheets[1];
  // The incomplete row still gets its floor and room, a length of "0" and no fan name.
  EXPECT_EQ(second.cell("E6"), "2階 物入");
  EXPECT_EQ(second.cell("B17"), "0");
  EXPECT_EQ(second.cell("A27"), "");
  // Each row starts from the template's cell, then the hood block is written twice: the listed hood's
  // code, then the hood shown.
  const QStringList k65 = WritesTo(office, kForm).filter("K65");
  EXPECT_EQ(k65, QStringList({R"(圧力損失計算表!Range("K65").Value = "")",
                              R"(圧力損失計算表!Range("K65").Literal = "TV-E100")",
                              R"(圧力損失計算表!Range("K65").Literal = "TV-W100")",
                              R"(圧力損失計算表!Range("K65").Value = "")",
                              R"(圧力損失計算表!Range("K65").Literal = "TV-E100")",
                              R"(圧力損失計算表!Range("K65").Literal = "TV-W100")"}));
}

// A fan without a curve at the mains frequency has no operating point: the template's own row 27 would
// give it one. The user is told so at the row.
TEST_F(PressureLoss, FanWithoutCurveAtTheFrequencyGetsNoAirflow) {
  // At 50 Hz the row gets 117 from one office instance; at 60 Hz no instance is started and the
  // message names the fan.
  struct Case { int frequency; QString airflow; int instances; const char* message; } cases[] = {
      {0, "117", 1, ""},
      {1, "", 0, "排気ファン機種「ダクトファンA」には60Hzの風量データがありません。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    MainWindow& f = ready();
    f.FrequencyFlag = c.frequency;  // row 1's fan has a 50 Hz curve only
    const int before = office.instanceCount();
    ASSERT_TRUE(f.ductTable->userEdit(3, 1, "3.5"));
    EXPECT_EQ(f.ductTable->cell(8, 1), c.airflow);
    EXPECT_EQ(office.instanceCount() - before, c.instances);
    if (*c.message) {
      ASSERT_EQ(script->shown.size(), 1u);
      EXPECT_TRUE(script->shown[0].text.startsWith(c.message)) << script->shown[0].text.toStdString();
    } else {
      EXPECT_TRUE(script->shown.empty());
    }
    script->shown.clear();
    form.reset();
  }
}

// Each printed sheet starts from the template: a row without a curve or an airflow of its own shows
// none, not the row before it.
TEST_F(PressureLoss, OutputRowsDoNotInheritThePreviousRow) {
  // Row 1 (D2) has a 60 Hz curve starting at 210; row 2 (D1) has none, so its sheet keeps the fan
  // name but no curve and no airflow.
  MainWindow& f = ready();
  f.FrequencyFlag = 1;
  SetRow(f, 1, {"1階", "トイレ", "3", "2", "ダクトファンB", "0.75", "塩ビ管"});  // a 60 Hz curve
  SetRow(f, 2, {"2階", "納戸", "4.5", "1", "ダクトファンA", "1.0", "塩ビ管"});    // none at 60 Hz
  for (int r : {1, 2}) f.ductTable->setChecked(0, r, true);
  f.DuctHoodCode = "H1";
  f.Ducts->openPressureLossSheets();
  ASSERT_TRUE(script->shown.empty());
  const automation::FakeBook& book = *office.instance(1).books[0];
  ASSERT_EQ(book.sheets.size(), 4);
  const automation::FakeSheet& first = book.sheets[0];
  const automation::FakeSheet& second = book.sheets[1];
  EXPECT_EQ(first.cell("B27"), "210");
  EXPECT_EQ(first.cell("B35"), "117");
  EXPECT_EQ(second.cell("A27"), "ダクトファンA");
  for (const char* cell : {"B27", "M27", "W27", "B35"}) EXPECT_EQ(second.cell(cell), "") << cell;
  // AA9 is cleared before each row; only row 1's search writes a result, and row 2 leaves it
  // cleared.
  EXPECT_EQ(WritesTo(office, kCalc).filter("AA9"), QStringList({R"(圧力損失実計算!Range("AA9").Value = "")",
                                                                R"(圧力損失実計算!Range("AA9").Value = "110")",
                                                                R"(圧力損失実計算!Range("AA9").Value = "")"}));
}

// Forbidden characters and a leading apostrophe become "_", a name too long for 31 UTF-16 units is
// cut, and a taken name gets "(2)", "(3)", compared without letter case.
TEST(PressureLossSheetName, ValidAndUniqueFromFloorAndRoom) {
  const QString end = "_圧力損失計算表";
  const QString a22(22, QChar(u'あ')), a23(23, QChar(u'あ')), a20(20, QChar(u'あ'));
  // With 22 あ the prefix has room for 23 units, but this character needs 2, so it is dropped
  // whole.
  const QString wide = QString::fromUtf16(u"\U00020BB7");  // one character, two UTF-16 units
  struct Case { QString room; QStringList taken; QString name; } cases[] = {
      {"1階トイレ", {}, "1階トイレ" + end},
      {"1階書斎/納戸", {}, "1階書斎_納戸" + end},
      {"1階[a]*?:\\b", {}, "1階_a_____b" + end},
      {"'1階", {}, "_1階" + end},
      {"1階" + a23, {}, "1階" + a22.left(21) + end},            // 23 + 8 = 31 characters
      {a22 + wide, {}, a22 + end},                               // never half a character
      {"1階トイレ", {"1階トイレ" + end}, "1階トイレ(2)" + end},
      {"1階wc", {"1階WC" + end}, "1階wc(2)" + end},             // sheet names ignore letter case
      {"1階トイレ", {"1階トイレ" + end, "1階トイレ(2)" + end}, "1階トイレ(3)" + end},
      {"1階" + a23, {"1階" + a22.left(21) + end}, "1階" + a20.left(18) + "(2)" + end},
  };
  for (const Case& c : cases) {
    const QString name = DuctStep::OutputSheetName(c.room, c.taken);
    EXPECT_EQ(name, c.name) << c.room.toStdString();
    // QString::size counts UTF-16 units, the limit the names must keep.
    EXPECT_LE(name.size(), 31) << c.room.toStdString();
  }
}

// "/" and ":" both become "_", so the second row's name collides and gets "(2)".
TEST_F(PressureLoss, OutputNamesEverySheetValidlyAndOnce) {
  MainWindow& f = ready();
  SetRow(f, 1, {"1階", "書斎/納戸"});
  SetRow(f, 2, {"1階", "書斎:納戸"});
  for (int r : {1, 2}) f.ductTable->setChecked(0, r, true);
  f.Ducts->openPressureLossSheets();
  ASSERT_TRUE(script->shown.empty());
  QStringList names;
  for (const automation::FakeSheet& s : office.instance(1).books[0]->sheets) names << s.name;
  EXPECT_EQ(names, QStringList({"1階書斎_納戸_圧力損失計算表", "1階書斎_納戸(2)_圧力損失計算表", kForm, kCalc}));
}

// With H1 shown, K65 is only cleared and then given the whole code, since "TV-E100-" ends in "-"
// rather than a "-" and one character.
TEST_F(PressureLoss, SecondHoodBlockShortensOnlyAColourSuffix) {
  MainWindow& f = ready();
  f.ductTable->setChecked(0, 1, true);
  f.ductHoodChoice->setItemIndex(0);  // "TV-E100-": its second-to-last character is no "-"
  f.Ducts->openPressureLossSheets();
  const QStringList k65 = WritesTo(office, kForm).filter("K65");
  EXPECT_EQ(k65, QStringList({R"(圧力損失計算表!Range("K65").Value = "")",
                              R"(圧力損失計算表!Range("K65").Literal = "TV-E100-")"}));
}

// An output failure shows its own message; unlike a failed calculation, the log has no alerts-off
// call before Quit, and the instance was never shown.
TEST_F(PressureLoss, OutputFailureIsReportedAndTheInstanceQuit) {
  MainWindow& f = ready();
  f.ductTable->setChecked(0, 1, true);
  office.failOn(R"(Range("B19"))");
  f.Ducts->openPressureLossSheets();
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "Excel転送エラー");
  EXPECT_EQ(script->shown[0].caption, "確認");
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
  EXPECT_EQ(office.log().last(), "Application.Quit");
  EXPECT_FALSE(office.log().contains("Application.DisplayAlerts = false"));
  EXPECT_FALSE(office.instance(1).visible);
}

// A fan name that starts with "=" is written as a literal into both K5 and A27, so the office does
// not treat it as a formula.
TEST_F(PressureLoss, TypedNameStartingWithEqualsStaysText) {
  MainWindow& f = ready();
  f.ductTable->setCell(5, 1, "=A1");
  f.ductTable->setChecked(0, 1, true);
  f.Ducts->openPressureLossSheets();
  EXPECT_TRUE(office.log().contains(R"(圧力損失計算表!Range("K5").Literal = "=A1")"));
  EXPECT_TRUE(office.log().contains(R"(圧力損失計算表!Range("A27").Literal = "=A1")"));
}

// LibreOffice behind a thin wrapper: the output's hand-over to the user (making the office visible)
// stores the workbook where the test reads it back; the instance stays hidden and closes with the test.
class HandOverOffice : public testsupport::PassThroughOffice {
 public:
  explicit HandOverOffice(QString target) : target_(std::move(target)) {}
  // Counts starts, so a test can check that no office was started.
  std::unique_ptr<automation::Application> newApplication() override {
    ++started;
    return PassThroughOffice::newApplication();
  }
  int started = 0;
  bool handedOver = false;

 private:
  void setVisible(Instance& app, bool visible) override {
    // Only a call to show an instance with an open book is handled; hiding does nothing, and the
    // base class is never called.
    if (!visible || !app.book()) return;
    app.book()->saveAs(target_);
    handedOver = true;
  }
  QString target_;
};

// A cell of a sheet read back, by its address.
QString At(const QList<QStringList>& rows, const QString& address) {
  // At takes zero-based indices, so "B27" is row 26, column 1; QList::value gives an empty string
  // beyond the rows or columns read.
  const automation::CellRect at = automation::parseAddress(address);
  return rows.value(at.row0).value(at.col0);
}

// The sample template in the office itself: its formulas give the run an airflow where the fan's
// static pressure meets the run's loss.
class PressureLossOffice : public MainFixture {
 protected:
  // The real office is shut down once, after every test in the suite.
  static void TearDownTestSuite() { automation::shutdownOffice(); }
  MainWindow& sampleTemplate() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.PrintFileDirectory = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル";
    // EXPECT rather than ASSERT: the window is still returned, and the tests then fail where the
    // missing template is used.
    EXPECT_TRUE(QFile::exists(f.PrintFileDirectory + "/圧力損失計算表.xls")) << "build the target pressure_loss_xls";
    return f;
  }
};

// Printed sheets read back: each row starts from the template, a fan without a curve at the mains
// frequency gets no airflow, sheet names are made valid, and without a ticked complete row nothing opens.
TEST_F(PressureLossOffice, PrintedSheetsStartFromTheTemplate) {
  // At 60 Hz D2 has a curve (first value 210) and D1 none; row 3 lacks fan, length and duct type.
  MainWindow& f = sampleTemplate();
  FillMasters(f);
  f.FrequencyFlag = 1;  // ダクトファンB has a 60 Hz curve, ダクトファンA none
  f.ductHoodChoice->setItemIndex(0);
  f.DuctHoodCode = "H1";
  TextGrid* g = f.ductTable;
  g->setRowCount(4);
  for (int r : {1, 2, 3}) g->addCheckBox(0, r);
  SetRow(f, 1, {"1階", "トイレ", "5", "3", "ダクトファンB", "0.75", "塩ビ管"});
  SetRow(f, 2, {"1階", "書斎/納戸", "5", "3", "ダクトファンA", "0.75", "塩ビ管"});
  SetRow(f, 3, {"2階", "物入"});  // incomplete
  HandOverOffice office(dir.path("printed.ods"));
  automation::ScopedBackend use{office};

  // Only the incomplete row is ticked, so the output starts no office.
  g->setChecked(0, 3, true);
  f.Ducts->openPressureLossSheets();
  EXPECT_EQ(office.started, 0);

  // Row 2's D1 has no 60 Hz curve, so it gets no airflow; row 1 must give a number.
  f.Ducts->PrepareDuctLossInputs(2);
  EXPECT_EQ(f.Ducts->CalcDuctAirVolume(2), "");
  f.Ducts->PrepareDuctLossInputs(1);
  const QString airflow = f.Ducts->CalcDuctAirVolume(1);
  double value = 0;
  ASSERT_TRUE(numtext::tryParse(airflow, value)) << airflow.toStdString();

  for (int r : {1, 2}) g->setChecked(0, r, true);
  f.Ducts->openPressureLossSheets();
  ASSERT_TRUE(script->shown.empty()) << script->texts().join("|").toStdString();
  ASSERT_TRUE(office.handedOver);
  const QString out = dir.path("printed.ods");
  const QList<QStringList> first = automation::libreOffice().readSheet(out, "1階トイレ_圧力損失計算表");
  EXPECT_EQ(At(first, "B27"), "210");
  EXPECT_EQ(At(first, "B35"), airflow);
  // The sheets of D1 and of the incomplete row keep the template's empty curve and airflow cells,
  // not row 1's.
  for (const QString& name : {QString("1階書斎_納戸_圧力損失計算表"), QString("2階物入_圧力損失計算表")}) {
    SCOPED_TRACE(name.toStdString());
    const QList<QStringList> sheet = automation::libreOffice().readSheet(out, name);
    for (const char* cell : {"B27", "K27", "W27", "B35"}) EXPECT_EQ(At(sheet, cell), "") << cell;
  }
  // The sheet name replaces "/", but E6 keeps the room name as typed.
  EXPECT_EQ(At(automation::libreOffice().readSheet(out, "1階書斎_納戸_圧力損失計算表"), "E6"), "1階 書斎/納戸");
  const QList<QStringList> calc = automation::libreOffice().readSheet(out, kCalc);
  // After the last rows, which have no curve or are incomplete, the calculation sheet's result
  // cells are left empty.
  for (const char* cell : {"AA9", "AA27", "AA29"}) EXPECT_EQ(At(calc, cell), "") << cell;
}

// Each printed sheet's loss row comes from its own duct: a later duct, filled into the same form and
// computation sheet, leaves an earlier copy as it was. Each row is worked out here from the sheet's own
// inputs: loss = (hood + friction * length / diameter + bends) * 1.2 / 2 * (airflow / 3600 / area)^2.
TEST_F(PressureLossOffice, EachPrintedSheetShowsItsOwnDuctsLoss) {
  // Both rows use D1 at the default frequency; they differ in length, bend count and the value
  // that sets the bend factor.
  MainWindow& f = sampleTemplate();
  FillMasters(f);
  f.ductHoodChoice->setItemIndex(0);  // hood loss 1.4
  f.DuctHoodCode = "H1";
  TextGrid* g = f.ductTable;
  g->setRowCount(3);
  for (int r : {1, 2}) g->addCheckBox(0, r);
  SetRow(f, 1, {"1階", "トイレ", "4", "2", "ダクトファンA", "0.5", "塩ビ管"});
  SetRow(f, 2, {"2階", "浴室", "5", "3", "ダクトファンA", "0.75", "塩ビ管"});
  for (int r : {1, 2}) g->setChecked(0, r, true);
  HandOverOffice office(dir.path("printed.ods"));
  automation::ScopedBackend use{office};
  f.Ducts->openPressureLossSheets();
  ASSERT_TRUE(script->shown.empty()) << script->texts().join("|").toStdString();
  ASSERT_TRUE(office.handedOver);

  const struct {
    QString sheet;
    double zeta;               // 1.4 + 0.02 * length / 0.1 + bends
    const char *at60, *at210;  // the loss row at 60 and 210 m3/h, as printed
  } cases[] = {{"1階トイレ_圧力損失計算表", 1.4 + 0.8 + 2 * 0.71, "9.8", "119.8"},
               {"2階浴室_圧力損失計算表", 1.4 + 1.0 + 3 * 0.33, "9.2", "112.2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet.toStdString());
    const QList<QStringList> sheet = automation::libreOffice().readSheet(dir.path("printed.ods"), c.sheet);
    const auto number = [&](const QString& cell) { return numtext::parse(At(sheet, cell)); };
    const double diameter = number("B18");
    ASSERT_GT(diameter, 0);
    const double zeta = number("B10") + number("K6") * number("B17") / diameter + number("B19");
    EXPECT_NEAR(zeta, c.zeta, 1e-9);
    EXPECT_NEAR(number("B20"), zeta, 1e-9);
    const double area = std::numbers::pi * diameter * diameter / 4;
    // Columns B to W hold 0 to 210 m3/h in row 26 and the loss in row 28, so H is 60 and W is 210.
    for (char col = 'B'; col <= 'W'; ++col) {
      const QString at = QString(QLatin1Char(col));
      const double v = number(at + "26") / 3600 / area;
      EXPECT_NEAR(number(at + "28"), zeta * 0.6 * v * v, 1e-9) << col << "28";
    }
    EXPECT_EQ(QString::number(number("H28"), 'f', 1), c.at60);
    EXPECT_EQ(QString::number(number("W28"), 'f', 1), c.at210);
  }
}

// Part numbers and names that an office would take for numbers or dates read back as they stand.
TEST_F(PressureLossOffice, PartNumbersAndNamesStayTexts) {
  MainWindow& f = sampleTemplate();
  FillMasters(f);
  // With the list re-shown, the second hood gets the code "0012-" and the name "1/2", which an
  // office could read as a number or a date.
  f.hoodMaster->setCell(2, 2, "0012-");  // the second hood: "-" last, no colour suffix to shorten
  f.hoodMaster->setCell(3, 2, "1/2");
  f.HideCurrentPage();
  f.ShowDuctStep(true);
  f.ductHoodChoice->setItemIndex(1);
  f.DuctHoodCode = "H2";
  TextGrid* g = f.ductTable;
  g->setRowCount(2);
  g->addCheckBox(0, 1);
  SetRow(f, 1, {"1階", "12:30", "5", "3", "ダクトファンA", "0.75", "塩ビ管"});
  g->setChecked(0, 1, true);
  HandOverOffice office(dir.path("printed.ods"));
  automation::ScopedBackend use{office};
  f.Ducts->openPressureLossSheets();
  ASSERT_TRUE(script->shown.empty()) << script->texts().join("|").toStdString();
  ASSERT_TRUE(office.handedOver);
  // The ":" in the room becomes "_" in the sheet name, while E6 keeps "12:30".
  const QList<QStringList> sheet = automation::libreOffice().readSheet(dir.path("printed.ods"), "1階12_30_圧力損失計算表");
  const struct {
    const char* cell;
    QString text;
  } cases[] = {{"K65", "0012-"}, {"K66", "1/2"}, {"K4", "1/2"}, {"E6", "1階 12:30"}, {"F5", "5"}};
  for (const auto& c : cases) EXPECT_EQ(At(sheet, c.cell), c.text) << c.cell;
}

// No coarse hit: no fine search either, even where the workbook's fine columns would give an airflow.
TEST_F(PressureLossOffice, NoCoarseHitGivesNoAirflow) {
  // A hand-made template takes the place of the sample one: row 28 is FALSE from B to X, and the
  // fine columns AB to AL are TRUE with AA26 at 999.
  MainWindow& f = create();
  script->shown.clear();
  QDir().mkpath(dir.path("templates"));
  f.PrintFileDirectory = dir.path("templates");
  QList<QStringList> calc(28);
  for (QStringList& row : calc) row = QStringList(38, QString());
  // Row 28 is index 27, and column index 1 is B and 23 is X.
  for (int c = 1; c <= 23; ++c) calc[27][c] = "FALSE";  // row 28, B..X: the fan never meets the loss
  calc[25][26] = "999";                                 // AA26
  for (int c = 27; c <= 37; ++c) calc[27][c] = "TRUE";  // row 28, AB..AL
  automation::testing::makeWorkbook(f.PrintFileDirectory + "/圧力損失計算表.xls",
                                    {{kForm, {{"圧力損失計算表"}}}, {kCalc, calc}});
  FillMasters(f);
  f.ductHoodChoice->setItemIndex(0);
  f.ductTable->setRowCount(2);
  SetRow(f, 1, {"1階", "トイレ", "3", "2", "ダクトファンA", "0.75", "塩ビ管"});
  // No coarse hit means no airflow and no message, and the fine columns' TRUE and AA26 are never
  // used.
  f.Ducts->PrepareDuctLossInputs(1);
  EXPECT_EQ(f.Ducts->CalcDuctAirVolume(1), "");
  EXPECT_TRUE(script->shown.empty()) << script->texts().join("|").toStdString();
}

TEST_F(PressureLossOffice, SampleTemplateGivesTheOperatingAirflow) {
  MainWindow& f = sampleTemplate();
  // A room row is filled first; column 7 of the duct row, the duct type, is then entered by
  // userEdit, which runs the calculation.
  const QStringList room = {"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""};
  for (int c = 0; c < room.size(); ++c) f.roomsTable->setCell(c, 1, room[c]);
  FillMasters(f);
  f.ductHoodChoice->setItemIndex(0);  // hood loss 1.4
  f.ductTable->userToggle(0, 1);
  SetRow(f, 1, {"1階", "トイレ", "5", "3", "ダクトファンA", "0.75"});
  ASSERT_TRUE(f.ductTable->userEdit(7, 1, "塩ビ管"));
  EXPECT_TRUE(script->shown.empty());
  double airflow = -1;
  ASSERT_TRUE(numtext::tryParse(f.ductTable->cell(8, 1), airflow)) << f.ductTable->cell(8, 1).toStdString();

  // The same run worked out here: loss = (1.4 + 0.02 * 5 / 0.1 + 3 * 0.33) * 1.2 / 2 * v^2 against the
  // fan curve between its points.
  const double area = std::numbers::pi * 0.1 * 0.1 / 4, zeta = 1.4 + 1.0 + 0.99;
  double expected = 0;
  // Steps of 0.01 m3/h; expected is the last airflow at which the fan still exceeds the loss.
  for (double q = 0; q <= 210; q += 0.01) {
    const int i = static_cast<int>(q / 10);
    // Linear between the 10 m3/h points: at 125, i = 12 and the fan gives 52.5 + 0.5 × (40.8 −
    // 52.5) = 46.65; past the last point value() gives "0".
    const double fan = kCurve[i].toDouble() + (q / 10 - i) * (kCurve.value(i + 1, "0").toDouble() - kCurve[i].toDouble());
    const double v = q / 3600 / area;
    if (fan - zeta * 0.6 * v * v <= 0) break;
    expected = q;
  }
  EXPECT_GT(expected, 100);
  // Within 1.5 m3/h of the finely stepped result, as the workbook gives whole m3/h.
  EXPECT_NEAR(airflow, expected, 1.5);
  EXPECT_EQ(std::round(airflow), airflow);  // the workbook steps by 1 m3/h
}
