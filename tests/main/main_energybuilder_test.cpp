#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mount.h>

#include "automation/FakeOffice.h"
#include "automation/LibreOffice.h"
#include "energy/EnergyWorkbook.h"
#include "tests/automation/WorkbookFiles.h"
#include "tests/main/MainFixture.h"
#include "tests/support/Leftovers.h"

namespace {
const QStringList kSheets = {"熱交換型表紙", "熱交換型データ", "第1種表紙", "第1種データ", "第3種表紙", "第3種データ"};
const QStringList kHandOverHeader = {"No",     "ファンCD", "ファン品番", "ファン名",     "フードCD", "フード品番",
                                     "フード名", "台数",     "運転設定",   "ファン種別CD", "DKタイプ"};
const QStringList kComputedHeader = {"DK用比消費電力", "消費電力", "風量", "温度交換効率", "有効換気量"};

using Rows = std::vector<QStringList>;
const QStringList kFanA = {"1", "F1", "TV-SF1", "給気ファンA", "H1", "TV-HS1", "給気フード", "2", "", "FS1", ""};
const QStringList kFanB = {"2", "F2", "TV-SF2", "給気ファンB", "H1", "TV-HS1", "給気フード", "1", "", "FS1", ""};
const QStringList kDkFan = {"3", "D1", "TV-DK1", "DKファン", "H9", "TV-DH1", "DKフード", "1", "", "FS7", "DK"};
const Rows kSupply = {kFanA, kFanB, kDkFan};
const Rows kExhaust = {{"1", "E1", "TV-EF1", "排気ファン", "H2", "TV-HE1", "排気フード", "3", "強", "FS3", ""},
                       {"2", "E1", "TV-EF1", "排気ファン", "H2", "TV-HE1", "排気フード", "1", "弱", "FS3", ""}};

// Fan master: power 50/60 Hz in columns 5/7, temperature exchange efficiency 26/27, DK ratio 28/29.
// Airflow master: fan and hood codes in 0 and 3, airflow 6/7, effective airflow 11/12.
void FillMasters(MainWindow& f) {
  FillCells(f.fanMaster, 30,
            {{{0, "F1"}, {2, "給気ファンA"}, {5, "4.2"}, {7, "5.1"}},
             {{0, "F2"}, {2, "給気ファンB"}, {5, "6.8"}, {7, "8.2"}},
             {{0, "D1"}, {2, "DKファン"}, {5, "20.5"}, {7, "24"}, {26, "80"}, {27, "78"}, {28, "0.3"}, {29, "0.35"}},
             {{0, "E1"}, {2, "排気ファン"}, {5, "3.5"}, {7, "4.1"}}});
  FillCells(f.airflowMaster, 13,
            {{{0, "F1"}, {3, "H1"}, {6, "100"}, {7, "110"}, {8, "60"}, {11, "95"}, {12, "105"}},
             {{0, "F2"}, {3, "H1"}, {6, "130"}, {7, "150"}, {11, "125"}, {12, "140"}},
             {{0, "D1"}, {3, "H9"}, {6, "150"}, {7, "165"}, {11, "140"}, {12, "155"}},
             {{0, "E1"}, {3, "H2"}, {6, "90"}, {7, "100"}, {8, "45"}, {11, "90"}, {12, "100"}}});
}

// A hand-over table as the estimate or the energy window leaves it.
void HandOver(TextGrid* t, const Rows& rows) {
  t->setColCount(kHandOverHeader.size());
  t->setRowCount(static_cast<int>(rows.size()) + 1);
  t->clearRowsFrom(0);
  for (int c = 0; c < kHandOverHeader.size(); ++c) t->setCell(c, 0, kHandOverHeader[c]);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size(); ++c) t->setCell(c, r + 1, rows[r][c]);
}

QStringList ComputedOf(const TextGrid* t, int row) {
  QStringList cells;
  for (int c = 11; c < 16; ++c) cells << t->cell(c, row);
  return cells;
}

QStringList SheetNames(const automation::FakeBook& book) {
  QStringList names;
  for (const automation::FakeSheet& s : book.sheets) names << s.name;
  return names;
}

struct Cell {
  QString sheet, address, text;
};
}  // namespace

class EnergyBuilder : public MainFixture {
 protected:
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.PrintFileDirectory = dir.path("templates");
    automation::FakeBook& book = office.addFile(templatePath(), kSheets);
    // Template texts that show where the inserted rows push the rest of a sheet.
    book.sheet("第1種データ")->setCell("B32", "排気見出し");
    book.sheet("熱交換型データ")->setCell("B11", "DK表の下");
    FillMasters(f);
    HandOver(f.supplyHandOver, kSupply);
    HandOver(f.exhaustHandOver, kExhaust);
    return f;
  }
  void TearDown() override {
    for (const QString& path : built) RemoveBuiltWorkbook(path);
    MainFixture::TearDown();
  }
  QString templatePath() const { return dir.path("templates") + "/エネルギー消費性能計算表_雛形.xlsx"; }
  // Builds and remembers where the workbook went.
  QString build(MainWindow& f, int kind, int frequency) {
    const QString path = BuildEnergyWorkbook(f, kind, frequency);
    if (!path.isEmpty()) built << path;
    return path;
  }
  QString outputPath() const { return built.isEmpty() ? QString() : built.last(); }
  const automation::FakeBook* saved() { return office.file(outputPath()); }
  QStringList built;
  void expectCells(const std::vector<Cell>& cells) {
    const automation::FakeBook* book = saved();
    ASSERT_NE(book, nullptr);
    for (const Cell& c : cells) {
      const automation::FakeSheet* sheet = book->sheet(c.sheet);
      ASSERT_NE(sheet, nullptr) << c.sheet.toStdString();
      EXPECT_EQ(sheet->cell(c.address), c.text) << (c.sheet + "!" + c.address).toStdString();
    }
  }
  automation::FakeOffice office;
  automation::ScopedBackend use{office};
};

TEST_F(EnergyBuilder, TypeOneWithSupplyDkAndExhaustFans) {
  MainWindow& f = ready();
  f.SupplyListAirVolumes = {"120", "140", "160"};  // after an estimate: one airflow per row
  EXPECT_EQ(QFileInfo(build(f, 0, 0)).fileName(), "エネルギー消費性能計算表.xlsx");
  expectCells({
      {"第1種データ", "H23", "50"},
      {"第1種データ", "B28", "給気ファンA"},
      {"第1種データ", "G28", "TV-SF1"},
      {"第1種データ", "K28", "給気フード"},
      {"第1種データ", "P28", "TV-HS1■"},
      {"第1種データ", "T28", "4.2"},
      {"第1種データ", "V28", "120"},
      {"第1種データ", "Y28", "2"},
      {"第1種データ", "AA28", "=T28*Y28"},
      {"第1種データ", "AD28", "=V28*Y28"},
      {"第1種データ", "B29", "給気ファンB"},
      {"第1種データ", "T29", "6.8"},
      {"第1種データ", "V29", "140"},
      {"第1種データ", "Y30", "合計"},
      {"第1種データ", "AA30", "=SUM(AA28:AA29)"},
      {"第1種データ", "AD30", "=SUM(AD28:AD29)"},
      {"第1種データ", "B34", "排気見出し"},  // the template's exhaust block, moved down with the supply fans
      {"第1種データ", "B35", "排気ファン"},
      {"第1種データ", "T35", "3.5"},
      {"第1種データ", "V35", "90"},
      {"第1種データ", "Y35", "3"},
      {"第1種データ", "AA35", "=T35*Y35"},
      {"第1種データ", "V36", "90"},  // "弱" still takes the airflow of normal operation
      {"第1種データ", "AD36", "=V36*Y36"},
      {"第1種データ", "Y37", "合計"},
      {"第1種データ", "AA37", "=SUM(AA35:AA36)"},
      {"第1種データ", "AD37", "=SUM(AD35:AD36)"},
      {"第1種データ", "N13", "=(AA30)+(AA37)"},
      {"第1種データ", "N14", "=AD30"},
      {"熱交換型データ", "H5", "50"},
      {"熱交換型データ", "B10", "TV-DK1"},
      {"熱交換型データ", "J10", "TV-DH1"},
      {"熱交換型データ", "Q10", "1"},
      {"熱交換型データ", "S10", "20.5"},
      {"熱交換型データ", "U10", "160"},
      {"熱交換型データ", "X10", "80"},
      {"熱交換型データ", "AA10", ""},
      {"熱交換型データ", "AB10", "140"},
      {"熱交換型データ", "AE10", "0.3"},
      {"熱交換型データ", "B12", "DK表の下"},
      {"熱交換型表紙", "F15", "=MAX(熱交換型データ!AE10:AG11)"},
      {"熱交換型表紙", "F21", "=MIN(熱交換型データ!AB10:AD11)"},
      {"熱交換型表紙", "F26", "=MIN(熱交換型データ!X10:Z11)"},
  });
  EXPECT_EQ(SheetNames(*saved()), QStringList({"熱交換型表紙", "熱交換型データ", "第1種表紙", "第1種データ"}));

  const QStringList log = office.log();
  EXPECT_EQ(log.first(), QString(R"(OpenHidden("%1"))").arg(templatePath()));
  EXPECT_EQ(log.last(), QString(R"(Workbook.SaveAs("%1"))").arg(outputPath()));
  // Each sheet's rows in one insertion.
  EXPECT_EQ(log.filter("Rows.Insert"), QStringList({"熱交換型データ.Rows.Insert(10, 1)", "第1種データ.Rows.Insert(28, 2)"}));
  // The texts are written as texts; the frequency mark too.
  for (const char* line : {R"(第1種データ!Range("H23").Literal = "50")", R"(第1種データ!Range("B28").Literal = "給気ファンA")",
                           R"(第1種データ!Range("Y30").Literal = "合計")", R"(熱交換型データ!Range("B10").Literal = "TV-DK1")",
                           R"(第1種データ!Range("Y28").Value = "2")"})
    EXPECT_TRUE(log.contains(line)) << line;
  // The closing line under the DK fans, on the template's row that followed them.
  EXPECT_TRUE(log.contains(R"(熱交換型データ!Range("B11","AG11").Borders(3).Line = "thin")"));
  EXPECT_TRUE(log.contains(R"(第1種データ!Range("B28","F28").MergeCells = true)"));  // fan rows: layout 1
  EXPECT_TRUE(log.contains(R"(第1種データ!Range("AD30","AG30").MergeCells = true)"));  // total row: layout 2
  EXPECT_TRUE(log.contains(R"(熱交換型データ!Range("B10","I10").MergeCells = true)"));  // DK row: layout 5
  const int active = log.indexOf("Workbook.ActiveSheet = 2");
  EXPECT_GT(active, log.indexOf(R"(第1種データ!Range("N14").Value = "=AD30")"));
  EXPECT_LT(active, log.indexOf(R"(Sheets.Delete("第3種表紙"))"));
}

TEST_F(EnergyBuilder, ComputedColumnsByFrequencyAndAirflowList) {
  struct Case {
    const char* name;
    int frequency;
    QStringList supplyAirflows;
    QStringList fanA, dkFan;  // DK ratio, power, airflow, efficiency, effective airflow
  };
  const std::vector<Case> cases = {
      {"50 Hz from the masters", 0, {}, {"", "4.2", "100", "", "95"}, {"0.3", "20.5", "150", "80", "140"}},
      {"60 Hz from the masters", 1, {}, {"", "5.1", "110", "", "105"}, {"0.35", "24", "165", "78", "155"}},
      {"one airflow per row", 0, {"121", "", "161"}, {"", "4.2", "121", "", "95"}, {"0.3", "20.5", "161", "80", "140"}},
      {"an airflow list of another length is not used", 1, {"121", "141"},
       {"", "5.1", "110", "", "105"}, {"0.35", "24", "165", "78", "155"}},
  };
  MainWindow& f = ready();
  for (const Case& c : cases) {
    HandOver(f.supplyHandOver, kSupply);
    HandOver(f.exhaustHandOver, kExhaust);
    f.SupplyListAirVolumes = c.supplyAirflows;
    f.ExhaustListAirVolumes.clear();
    build(f, 0, c.frequency);
    const TextGrid* t = f.supplyHandOver;
    ASSERT_EQ(t->colCount(), 16) << c.name;
    EXPECT_EQ(t->rowTexts(0).mid(11), kComputedHeader) << c.name;
    EXPECT_EQ(ComputedOf(t, 1), c.fanA) << c.name;
    EXPECT_EQ(ComputedOf(t, 3), c.dkFan) << c.name;
    EXPECT_EQ(f.exhaustHandOver->rowTexts(0).mid(11), kComputedHeader) << c.name;
    // The "弱" row still gets the airflow of normal operation.
    EXPECT_EQ(ComputedOf(f.exhaustHandOver, 2)[2], c.frequency == 0 ? "90" : "100") << c.name;
    const QString mark = c.frequency == 0 ? "50" : "60";
    EXPECT_EQ(saved()->sheet("第1種データ")->cell("H23"), mark) << c.name;
    EXPECT_EQ(saved()->sheet("熱交換型データ")->cell("H5"), mark) << c.name;
  }
}

TEST_F(EnergyBuilder, CodeInOtherCaseAndRowWithoutNumber) {
  MainWindow& f = ready();
  Rows supply = kSupply;
  supply[0][1] = "f1";  // found in the fan master, not in the airflow master (compared exactly)
  supply[1][0] = "";    // no "No": the computed columns stop here
  HandOver(f.supplyHandOver, supply);
  build(f, 0, 0);
  const TextGrid* t = f.supplyHandOver;
  EXPECT_EQ(ComputedOf(t, 1), QStringList({"", "4.2", "", "", ""}));
  EXPECT_EQ(ComputedOf(t, 2), QStringList({"", "", "", "", ""}));
  EXPECT_EQ(ComputedOf(t, 3), QStringList({"", "", "", "", ""}));
  // The rows below are written all the same, with empty computed values.
  expectCells({{"第1種データ", "B29", "給気ファンB"},
               {"第1種データ", "T29", ""},
               {"第1種データ", "Y29", "1"},
               {"熱交換型データ", "B10", "TV-DK1"},
               {"熱交換型データ", "S10", ""}});
  EXPECT_TRUE(office.log().contains(R"(第1種データ!Range("T29").Value = "")"));
}

TEST_F(EnergyBuilder, TypeOneSheetsKeptByWhatTheSupplyHolds) {
  struct Case {
    const char* name;
    Rows supply;
    QStringList sheets;
    QString exhaustRow, n13, n14;
  };
  const std::vector<Case> cases = {
      {"DK fans only", {kDkFan}, {"熱交換型表紙", "熱交換型データ"}, "B33", "=AA35", "0"},
      {"no DK fan", {kFanA, kFanB}, {"第1種表紙", "第1種データ"}, "B35", "=(AA30)+(AA37)", "=AD30"},
      {"no supply row", {}, {"第1種表紙", "第1種データ"}, "B33", "=AA35", "0"},
  };
  MainWindow& f = ready();
  for (const Case& c : cases) {
    office.clearLog();
    HandOver(f.supplyHandOver, c.supply);
    HandOver(f.exhaustHandOver, kExhaust);
    EXPECT_FALSE(build(f, 0, 0).isEmpty()) << c.name;
    EXPECT_EQ(SheetNames(*saved()), c.sheets) << c.name;
    const QStringList log = office.log();
    // The cover's frequency, also without any supply row.
    EXPECT_TRUE(log.contains(R"(第1種データ!Range("H23").Literal = "50")")) << c.name;
    // The exhaust block is written on "第1種データ" even when that sheet goes.
    EXPECT_TRUE(log.contains(QString(R"(第1種データ!Range("%1").Literal = "排気ファン")").arg(c.exhaustRow))) << c.name;
    EXPECT_TRUE(log.contains(QString(R"(第1種データ!Range("N13").Value = "%1")").arg(c.n13))) << c.name;
    EXPECT_TRUE(log.contains(QString(R"(第1種データ!Range("N14").Value = "%1")").arg(c.n14))) << c.name;
    const bool dk = c.sheets.contains("熱交換型データ");
    EXPECT_EQ(log.filter("熱交換型表紙!").isEmpty(), !dk) << c.name;
    EXPECT_EQ(log.filter(R"(熱交換型データ!Range("H5"))").isEmpty(), !dk) << c.name;
    EXPECT_TRUE(log.contains("Workbook.ActiveSheet = 2")) << c.name;
  }
}

TEST_F(EnergyBuilder, TypeThreeWritesTheExhaustFans) {
  MainWindow& f = ready();
  EXPECT_FALSE(build(f, 1, 1).isEmpty());
  expectCells({{"第3種データ", "H23", "60"},
               {"第3種データ", "B28", "排気ファン"},
               {"第3種データ", "P28", "TV-HE1■"},
               {"第3種データ", "T28", "4.1"},
               {"第3種データ", "V28", "100"},
               {"第3種データ", "AA29", "=T29*Y29"},
               {"第3種データ", "Y30", "合計"},
               {"第3種データ", "AA30", "=SUM(AA28:AA29)"},
               {"第3種データ", "AD30", "=SUM(AD28:AD29)"},
               {"第3種データ", "N13", "=AA30"},
               {"第3種データ", "N14", "=AD30"}});
  EXPECT_EQ(SheetNames(*saved()), QStringList({"第3種表紙", "第3種データ"}));
  const QStringList log = office.log();
  EXPECT_TRUE(log.filter("Rows.Insert").isEmpty());
  EXPECT_TRUE(log.filter("給気ファン").isEmpty());  // the supply table is not written
  EXPECT_TRUE(log.contains("Workbook.ActiveSheet = 4"));
}

TEST_F(EnergyBuilder, DkOnlyWritesEverySupplyRowAsDkFan) {
  MainWindow& f = ready();
  EXPECT_FALSE(build(f, 2, 0).isEmpty());
  expectCells({{"熱交換型データ", "H5", "50"},
               {"熱交換型データ", "B10", "TV-SF1"},  // "DKタイプ" is not consulted
               {"熱交換型データ", "Q10", "2"},
               {"熱交換型データ", "U10", "100"},
               {"熱交換型データ", "B11", "TV-SF2"},
               {"熱交換型データ", "B12", "TV-DK1"},
               {"熱交換型データ", "AE12", "0.3"},
               {"熱交換型データ", "B14", "DK表の下"},
               {"熱交換型表紙", "F15", "=MAX(熱交換型データ!AE10:AG13)"},
               {"熱交換型表紙", "F21", "=MIN(熱交換型データ!AB10:AD13)"},
               {"熱交換型表紙", "F26", "=MIN(熱交換型データ!X10:Z13)"}});
  EXPECT_EQ(SheetNames(*saved()), QStringList({"熱交換型表紙", "熱交換型データ"}));
  const QStringList log = office.log();
  EXPECT_EQ(log.filter("Rows.Insert"), QStringList({"熱交換型データ.Rows.Insert(11, 3)"}));
  EXPECT_TRUE(log.contains(R"(熱交換型データ!Range("B13","AG13").Borders(3).Line = "thin")"));
  EXPECT_TRUE(log.filter("排気ファン").isEmpty());  // the exhaust table is not written
  EXPECT_TRUE(log.contains("Workbook.ActiveSheet = 0"));
}

TEST_F(EnergyBuilder, TotalOfABlockWithoutFansIsZero) {
  struct Case {
    int kind;
    const char* sheet;
    int totalRow;
  };
  MainWindow& f = ready();
  for (const Case& c : std::vector<Case>{{1, "第3種データ", 28}, {0, "第1種データ", 35}}) {
    HandOver(f.supplyHandOver, {kFanA, kFanB});
    HandOver(f.exhaustHandOver, {});
    build(f, c.kind, 0);
    // A sum up to the row above would take in the total row itself.
    const QString row = QString::number(c.totalRow);
    expectCells({{c.sheet, "Y" + row, "合計"}, {c.sheet, "AA" + row, "0"}, {c.sheet, "AD" + row, "0"}});
  }
}

TEST_F(EnergyBuilder, TableTextsNeverBecomeFormulas) {
  MainWindow& f = ready();
  Rows exhaust = kExhaust;
  exhaust[0][7] = "=1+1";
  exhaust[0][3] = "=名前";
  HandOver(f.exhaustHandOver, exhaust);
  build(f, 1, 0);
  const QStringList log = office.log();
  EXPECT_TRUE(log.contains(R"(第3種データ!Range("Y28").Literal = "=1+1")"));
  EXPECT_TRUE(log.contains(R"(第3種データ!Range("B28").Literal = "=名前")"));
}

TEST_F(EnergyBuilder, FailuresReachTheCallerAndNothingIsSaved) {
  struct Case {
    const char* name;
    const char* failOn;  // nullptr: the template is missing
  };
  for (const Case& c : std::vector<Case>{{"missing template", nullptr}, {"sheet not deleted", "Sheets.Delete"},
                                         {"save", "SaveAs"}}) {
    MainWindow& f = ready();
    if (c.failOn) office.failOn(c.failOn);
    else f.PrintFileDirectory = dir.path("nowhere");
    EXPECT_THROW(BuildEnergyWorkbook(f, 0, 0), automation::Error) << c.name;
    EXPECT_EQ(saved(), nullptr) << c.name;
    EXPECT_EQ(f.supplyHandOver->colCount(), 16) << c.name;  // the computed columns stay
    form.reset();
    office.clearLog();
  }
}

TEST_F(EnergyBuilder, UnknownKindBuildsNothing) {
  MainWindow& f = ready();
  EXPECT_EQ(BuildEnergyWorkbook(f, 3, 0), "");
  EXPECT_TRUE(office.log().isEmpty());
}

// The row layouts, cell by cell.
TEST_F(EnergyBuilder, RowLayouts) {
  // Lines "<member> = <value>: <cells>", a cell "B:F" being a range of the row. A right border at the end of
  // a merged area is drawn on the whole area.
  struct Case {
    int layout;
    QStringList lines;
  };
  const std::vector<Case> cases = {
      {1,
       {"MergeCells = true: B:F G:J K:O P:S T:U V:X Y:Z AA:AC AD:AG", "ShrinkToFit = true: B G K P T V Y AA AD",
        "HorizontalAlignment = 2: B G", "HorizontalAlignment = 3: K P T V Y AA AD", R"(NumberFormatLocal = "0.0": V AD)",
        R"(Borders(1).Line = "thin": B)", R"(Borders(1).Line = "hair": G K P T V AD)",
        R"(Borders(1).Line = "double": Y AA)", R"(Borders(2).Line = "thin": AD:AG)", R"(Borders(4).Line = "hair": B:AG)",
        "Interior.Color = 16510410: B Y"}},
      {2,
       {"MergeCells = true: Y:Z AA:AC AD:AG", "HorizontalAlignment = 3: Y AA AD", R"(NumberFormatLocal = "0.0": AD)",
        R"(Borders(3).Line = "thin": B:AG)", R"(Borders(1).Line = "medium": Y)", R"(Borders(1).Line = "double": AA)",
        R"(Borders(1).Line = "hair": AD)", R"(Borders(2).Line = "medium": AD:AG)", R"(Borders(3).Line = "medium": Y:AG)",
        R"(Borders(4).Line = "medium": Y:AG)"}},
      {5,
       {"MergeCells = true: B:I J:P Q:R S:T U:W X:Z AB:AD AE:AG", "ShrinkToFit = true: B J Q S U X AB AE",
        "HorizontalAlignment = 2: B J", "HorizontalAlignment = 3: Q S U X AB AE", R"(NumberFormatLocal = "0.0": S U)",
        R"(NumberFormatLocal = "0.00": AB AE)", R"(Borders(1).Line = "thin": B AB)",
        R"(Borders(1).Line = "hair": J Q S U X AE)", R"(Borders(2).Line = "thin": X:Z AE:AG)",
        R"(Borders(4).Line = "hair": B:AG)"}},
      {6, {R"(Borders(3).Line = "thin": B:AG)"}},
      {3, {}},
  };
  ready();
  auto book = automation::openHiddenWorkbook(templatePath());
  auto sheet = book->sheetAt(3);
  for (const Case& c : cases) {
    QStringList expected;
    for (const QString& line : c.lines) {
      const QString member = line.section(": ", 0, 0);
      for (const QString& cell : line.section(": ", 1).split(' ')) {
        const QString range = cell.contains(':')
                                  ? R"(Range(")" + cell.section(':', 0, 0) + R"(40",")" + cell.section(':', 1) + R"(40"))"
                                  : R"(Range(")" + cell + R"(40"))";
        expected << "第1種データ!" + range + "." + member;
      }
    }
    office.clearLog();
    FormatEnergySheetRow(*sheet, c.layout, 40);
    QStringList log = office.log();
    if (c.layout == 2) {  // the totals' top line is thickened after the row's thin line
      EXPECT_LT(log.indexOf(R"(第1種データ!Range("B40","AG40").Borders(3).Line = "thin")"),
                log.indexOf(R"(第1種データ!Range("Y40","AG40").Borders(3).Line = "medium")"));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, expected) << "layout " << c.layout;
  }
}

// The sample template in the office itself: the saved workbook read back.
class EnergyBuilderOffice : public MainFixture {
 protected:
  static void TearDownTestSuite() { automation::shutdownOffice(); }
};

TEST_F(EnergyBuilderOffice, SampleTemplateGivesTheFigures) {
  MainWindow& f = create();
  script->shown.clear();  // the missing master workbook
  f.PrintFileDirectory = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル";
  ASSERT_TRUE(QFile::exists(f.PrintFileDirectory + "/エネルギー消費性能計算表_雛形.xlsx"))
      << "build the target energy_template_xlsx";
  FillMasters(f);
  HandOver(f.supplyHandOver, kSupply);
  HandOver(f.exhaustHandOver, kExhaust);
  const QString path = BuildEnergyWorkbook(f, 0, 0);
  ASSERT_TRUE(QFile::exists(path));
  struct Remove {
    QString path;
    ~Remove() { RemoveBuiltWorkbook(path); }
  } remove{path};

  std::map<QString, QList<QStringList>> read;
  auto at = [&](const QString& sheet, int row, int column) {
    if (!read.count(sheet)) read[sheet] = automation::readSheet(path, sheet);
    return read[sheet].value(row - 1).value(column - 1);
  };
  struct Case {
    const char* sheet;
    int row, column;
    QString text;
  };
  const std::vector<Case> cases = {
      {"第1種データ", 23, 8, "50"},
      {"第1種データ", 28, 27, "8.4"},     // AA28: 4.2 W × 2
      {"第1種データ", 30, 27, "15.2"},    // AA30: the supply total
      {"第1種データ", 30, 30, "330"},     // AD30: 100 × 2 + 130 m3/h
      {"第1種データ", 34, 2, "機器名"},   // the exhaust header moved down with the supply fans
      {"第1種データ", 37, 27, "14"},      // AA37: 3.5 W × (3 + 1)
      {"第1種データ", 13, 14, "29.2"},    // N13: both sides
      {"第1種表紙", 7, 6, "29.2"},        // the cover reads the data sheet
      {"第1種表紙", 8, 6, "330"},
      {"熱交換型データ", 10, 2, "TV-DK1"},
      {"熱交換型表紙", 15, 6, "0.3"},     // F15: the largest DK ratio
      {"熱交換型表紙", 21, 6, "140"},     // F21: the smallest effective airflow
      {"熱交換型表紙", 26, 6, "80"},      // F26: the smallest temperature exchange efficiency
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.sheet, c.row, c.column), c.text) << c.sheet << " " << c.row << "," << c.column;
  EXPECT_THROW(automation::readSheet(path, "第3種データ"), automation::Error);

  // The formats as stored, read from a flat copy.
  const QString flat = dir.path("check.fods");
  automation::openHiddenWorkbook(path)->saveAs(flat);
  const QString xml = QString::fromUtf8(automation::testing::fileBytes(flat));
  struct Look {
    const char *sheet, *cell, *attribute;
    QString value;
  };
  const QString thin = "0.74pt solid #000000", medium = "1.76pt solid #000000";
  for (const Look& l : std::vector<Look>{{"第1種データ", "B28", "fo:background-color", "#caedfb"},
                                         {"第1種データ", "B28", "table:number-columns-spanned", "5"},
                                         {"第1種データ", "AD28", "fo:border-right", thin},  // the row's right edge
                                         {"第1種データ", "V28", "number:decimal-places", "1"},
                                         {"第1種データ", "Y30", "fo:border-left", medium},
                                         {"第1種データ", "AD30", "fo:border-right", medium},
                                         {"熱交換型データ", "X10", "fo:border-right", thin},
                                         {"熱交換型データ", "AB10", "number:decimal-places", "2"},
                                         {"熱交換型データ", "B11", "fo:border-top", thin}})
    EXPECT_EQ(automation::testing::cellLook(xml, l.sheet, l.cell).value(l.attribute), l.value)
        << l.sheet << "!" << l.cell << " " << l.attribute;
}

// Kind 0 in the office, with another workbook shown meanwhile as the estimate is: the stored workbook
// opens on "第1種表紙", and the cover's frequency is there even without any supply row.
TEST_F(EnergyBuilderOffice, OpeningSheetAndFrequencyHoldInTheStoredWorkbook) {
  MainWindow& f = create();
  script->shown.clear();  // the missing master workbook
  f.PrintFileDirectory = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル";
  FillMasters(f);
  auto shown = automation::newApplication();
  shown->workbooks().open(f.PrintFileDirectory + "/エネルギー消費性能計算表_雛形.xlsx");
  shown->setVisible(true);
  struct Case {
    const char* name;
    Rows supply;
    QString opening;
  };
  for (const Case& c : std::vector<Case>{{"type-1 and DK fans", kSupply, "第1種表紙"},
                                         {"no supply row", {}, "第1種表紙"}}) {
    HandOver(f.supplyHandOver, c.supply);
    HandOver(f.exhaustHandOver, kExhaust);
    const QString path = BuildEnergyWorkbook(f, 0, 1);
    auto book = automation::openHiddenWorkbook(path);
    EXPECT_EQ(book->sheetAt(book->activeSheet())->name(), c.opening) << c.name;
    EXPECT_EQ(automation::readSheet(path, "第1種データ").value(22).value(7), "60") << c.name;  // H23
    EXPECT_EQ(automation::readSheet(path, "第1種表紙").value(4).value(5), "60Hz") << c.name;   // F5 reads it
    book.reset();
    RemoveBuiltWorkbook(path);
  }
  shown->quit();
}

// The temporary folder's disk full when the workbook is stored: the user reads which disk lacks room,
// and the build leaves nothing behind.
TEST_F(EnergyBuilderOffice, FullTemporaryDiskIsSaidAndLeavesNothing) {
  const QString small = dir.path("tmp");
  ASSERT_TRUE(QDir().mkpath(small));
  const QByteArray where = QFile::encodeName(small);
  if (mount("tmpfs", where.constData(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "a small disk cannot be mounted here (needs root): " << std::strerror(errno);
  struct Restore {
    QByteArray where, tmpdir = qgetenv("TMPDIR");
    ~Restore() {
      if (tmpdir.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", tmpdir);
      umount2(where.constData(), MNT_DETACH);
    }
  } restore{where};
  MainWindow& f = create();
  script->shown.clear();  // the missing master workbook
  f.PrintFileDirectory = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル";
  FillMasters(f);
  HandOver(f.supplyHandOver, kSupply);
  qputenv("TMPDIR", where);
  try {
    BuildEnergyWorkbook(f, 0, 0);
    ADD_FAILURE() << "built on a full disk";
  } catch (const automation::Error& e) {
    EXPECT_TRUE(e.message().contains("保存先のディスク(" + small + "/tolvernaxis-energy-")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(")に空きがありません。")) << e.message().toStdString();
  }
  // the office's own working folder aside
  EXPECT_EQ(QDir(small).entryList({"tolvernaxis-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// Run only as the child of the leftovers test (kept out of the test list): a run of the program that
// builds one workbook in the temporary folder the test gave it.
class ChildProgramEnergy : public EnergyBuilder {};
TEST_F(ChildProgramEnergy, ThatBuildsAWorkbook) {
  if (!qEnvironmentVariableIsSet("TV_ENERGY_CHILD")) GTEST_SKIP() << "run by the EnergyBuilder leftovers test";
  std::printf("built: %s\n", qPrintable(build(ready(), 0, 0)));
}

// Build folders a killed run left (built, never shown) go at the next run's first build: only the user's
// own, of ended runs, and a link is removed without what it leads to.
TEST(EnergyLeftovers, ThoseOfEndedRunsGoAtTheFirstBuild) {
  using namespace leftovers;
  Victim victim;
  testsupport::TempDir tmp;
  const qint64 dead = endedProcess();
  const QString left = tmp.path(QStringLiteral("tolvernaxis-energy-%1-Xy12Zw").arg(dead));
  const QString planted = tmp.path(QStringLiteral("tolvernaxis-energy-%1-abc").arg(dead));
  const QString running = tmp.path(QStringLiteral("tolvernaxis-energy-%1-Ab34Cd").arg(getpid()));
  const QString theirs = tmp.path(QStringLiteral("tolvernaxis-energy-%1-Qw56Er").arg(dead));
  plantFile(left + "/エネルギー消費性能計算表.xlsx");
  plantLink(victim.dir.path("sub"), left + "/inner");
  plantLink(victim.dir.path(), planted);
  plantFile(running + "/エネルギー消費性能計算表.xlsx");
  const bool asRoot = geteuid() == 0;  // another user's entries can only be made by root
  if (asRoot) {
    plantFile(theirs + "/エネルギー消費性能計算表.xlsx");
    giveAway(theirs);
  }

  qint64 pid = 0;
  const QString out = runChild("ChildProgramEnergy.ThatBuildsAWorkbook", "TV_ENERGY_CHILD", tmp.path(), pid);
  EXPECT_TRUE(out.contains(QStringLiteral("built: %1/tolvernaxis-energy-%2-").arg(tmp.path()).arg(pid))) << out.toStdString();

  EXPECT_FALSE(present(left)) << "a killed run's folder stays";
  EXPECT_FALSE(present(planted)) << "a planted link stays";
  victim.expectWhole();
  EXPECT_TRUE(present(running + "/エネルギー消費性能計算表.xlsx")) << "removed under a running program";
  if (asRoot) {
    EXPECT_TRUE(present(theirs + "/エネルギー消費性能計算表.xlsx")) << "another user's folder was removed";
  }
}
