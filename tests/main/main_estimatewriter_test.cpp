// The estimate writer against the recording fake: the frame (template, header, note, summary cells,
// ending, failure) and the item list of the estimate sheet; then once into the sample template in LibreOffice.
#include <QFile>
#include <QMouseEvent>
#include <QWindow>
#include <QRegularExpression>
#include <functional>

#include "automation/FakeOffice.h"
#include "automation/LibreOffice.h"
#include "estimate/Estimate.h"
#include "main/steps/LocalParts.h"
#include "tests/main/MainFixture.h"
#include "tests/support/PassThroughOffice.h"

namespace {
const QString kEstimate = "見積シート";
const QString kEquipment = "機材選定表";
const QString kLocalParts = "局所換気部材";
const QString kNotIncluded = "の価格は合計金額に含まれません。";

// Grows the grid only when it is too short and never shrinks it, then writes each row's cells at
// column c and row firstRow + i. For example, firstRow 2 with three rows needs at least 5 rows.
void SetRows(TextGrid* g, int firstRow, const std::vector<QStringList>& rows) {
  if (g->rowCount() < firstRow + static_cast<int>(rows.size()))
    g->setRowCount(firstRow + static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < rows[i].size(); ++c) g->setCell(c, firstRow + static_cast<int>(i), rows[i][c]);
}

// A summary table as the build leaves it: its rows from 1 and one empty row after them.
void Summary(TextGrid* g, const std::vector<QStringList>& rows) {
  // Sets the row count outright, so it can also shrink a grid: n rows give n + 2, with row 0 left
  // for the header and row n + 1 empty. Each given cell moves one column right, so column 0 stays
  // empty. For example, {{"F1", "4"}} puts F1 at (1, 1) and 4 at (2, 1) in a 3-row grid.
  g->setRowCount(static_cast<int>(rows.size()) + 2);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < rows[i].size(); ++c) g->setCell(c + 1, static_cast<int>(i) + 1, rows[i][c]);
}

// Returns the first log line that contains part as a substring, or -1. The tests use it both to
// check that a call is absent and to check the order of calls.
int IndexOf(const QStringList& log, const QString& part) {
  for (int i = 0; i < log.size(); ++i)
    if (log[i].contains(part)) return i;
  return -1;
}
}  // namespace

// The office member is declared before the ScopedBackend member, so the backend is bound to an
// already constructed fake and is released before the fake is destroyed. Est holds the fake
// instance number that the estimate's application got.
class EstimateWriter : public MainFixture {
 protected:
  // Builds a fresh form and registers the estimate template with its three sheets. It also
  // registers the energy template with its six sheets. It then fills the fan, hood and colour
  // masters that every item line looks up. Each test calls form.reset() before calling this again.
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.PrintFileDirectory = dir.path("templates");
    // The "missing sheet" failure case registers this path again with only two sheets.
    office.addFile(templatePath(), {kEstimate, kEquipment, kLocalParts});
    office.addFile(f.PrintFileDirectory + "/エネルギー消費性能計算表_雛形.xlsx",
                   {"熱交換型表紙", "熱交換型データ", "第1種表紙", "第1種データ", "第3種表紙", "第3種データ"});
    // Fans: part number 1, name 2, power 5 / 7, price 8, delivery 20 (fans) and 22 (vents, filters).
    FillCells(f.fanMaster, 30,
              {{{0, "F1"}, {1, "SF-1"}, {2, "給気ファンA"}, {5, "4"}, {7, "5"}, {8, "12000"}, {20, "1"}},
               {{0, "F2"}, {1, "SF-2"}, {2, "給気ファンB"}, {8, "8000"}, {20, "3"}},
               {{0, "V1"}, {1, "SV-1"}, {2, "給気口A"}, {8, "1,500"}, {20, "1"}, {22, "2"}},
               {{0, "E1"}, {1, "EF-1"}, {2, "排気ファンA"}, {5, "5.5"}, {7, "6"}, {8, "9000"}, {20, "2"}},
               {{0, "FL"}, {1, "FL-2"}, {2, "フィルター"}, {8, "500"}, {22, "1"}},
               {{0, "K1"}, {1, "DK-1"}, {2, "DKファン1"}, {5, "20"}, {7, "22"}, {8, "50000"}, {20, "1"}}});
    // Hoods: part number 2, name 3, price 5, delivery 6, colour kind 7.
    FillCells(f.hoodMaster, 13,
              {{{0, "H1"}, {2, "HA"}, {3, "給気フードA"}, {5, "2000"}, {6, "1"}, {7, "3"}},
               {{0, "H2"}, {2, "HB"}, {3, "自動色フード"}, {5, "1500"}, {6, "2"}, {7, "2"}},
               {{0, "H3"}, {2, "HC"}, {3, "フードC"}, {5, "1000"}, {6, "1"}, {7, "3"}},
               {{0, "H4"}, {2, "HD"}, {3, "フードD"}, {5, "700"}, {6, "3"}, {7, "3"}},
               {{0, "DH"}, {2, "DH-1"}, {3, "DKフード"}, {5, "3000"}, {6, "2"}}});
    // Colours: suffix 2, delivery counts 7.
    FillCells(f.colourMaster, 9, {{{0, "C1"}, {1, "ホワイト"}, {2, "-W"}, {7, "○"}, {8, "○"}},
                                     {{0, "C2"}, {1, "ブラック"}, {2, "-K"}}});
    // Empties every summary grid, so each case starts with no items and adds only its own tables
    // through Summary.
    ClearSummaryGrids(f);
    return f;
  }
  QString templatePath() const { return dir.path("templates") + "/トルヴェルナ見積シート.xls"; }
  // The estimate, remembering which instance of the fake it starts.
  void run(MainWindow& f) {
    // The writer's first new application becomes the next instance of the fake. Recording the
    // number here lets sheet() and instance(est) find it even after earlier cases have created
    // instances. For example, a fresh fake gives est 1, and the energy workbook then takes
    // instance 2.
    est = office.instanceCount() + 1;
    ExportEstimateWorkbook(f);
  }
  // Instance 0 means the estimate's own instance. The sheet is taken from the first workbook that
  // was opened in that instance.
  const automation::FakeSheet& sheet(const QString& name, int instance = 0) {
    return *office.instance(instance ? instance : est).books.first()->sheet(name);
  }
  // The item line of a row: A, E, W, AC, AH, AL, AR.
  QString line(const automation::FakeSheet& s, int row) {
    QStringList cells;
    for (const char* col : {"A", "E", "W", "AC", "AH", "AL", "AR"}) cells << s.cell(col + QString::number(row));
    // The seven cells are joined with '|', so an item row with nothing written reads as six bars.
    return cells.join(u'|');
  }
  automation::FakeOffice office;
  automation::ScopedBackend use{office};
  int est = 1;
};

// Each case opens the template itself and calls WriteEstimateItems directly, without the rest of
// the export. The cells appear in line() order: label, name, part number, price, quantity, amount
// and delivery.
TEST_F(EstimateWriter, ItemLinesByCategory) {
  struct Case {
    const char* name;
    int plan, frequency;
    std::function<void(MainWindow&)> fill;
    QStringList lines;  // from row 17
    QString total;  // the total row's text; AS10 holds the same as a plain number
    // Expected TotalFanPower after writing. The cases expect supply fans to add nothing, while
    // exhaust and DK fans add their 50 Hz or 60 Hz power per unit. For example, three E1 units
    // give 3 × 5.5 = 16.5, and two K1 units give 2 × 20 = 40.
    double power;
  };
  // In the first case, F1 appears twice and becomes one line with quantity 2 and amount 24000, and
  // the total is 24000 + 8000 = 32000. The master delivery values map as 1 to 受20, 2 to 納期確認 and 3
  // to "-". Only the first line of a category carries its label.
  const std::vector<Case> cases = {
      {"equal codes counted into one line", 0, 0,
       [](MainWindow& f) { Summary(f.supplyFanSummary, {{"F1", "4"}, {"F2", ""}, {"F1", "4"}}); },
       {"給気|給気ファンA|SF-1|12000|2|24000|受20", "|給気ファンB|SF-2|8000|1|8000|-"}, "￥32,000", 0},
      {"plan 3 lists only DK fans and DK hoods", 3, 0,
       [](MainWindow& f) {
         Summary(f.supplyFanSummary, {{"F1", "4"}});
         Summary(f.dkFanSummary, {{"K1", "1階LDK"}, {"K1", "1階LDK"}});
         Summary(f.dkHoodSummary, {{"DH"}});
       },
       {"DKファン|DKファン1|DK-1|50000|2|100000|受20", "DKフード|DKフード|DH-1|3000|1|3000|納期確認"}, "￥103,000", 40},
      {"an empty vent table leaves no gap; exhaust power per unit", 4, 0,
       [](MainWindow& f) { Summary(f.exhaustFanSummary, {{"E1"}, {"E1"}, {"E1"}}); },
       {"排気|排気ファンA|EF-1|9000|3|27000|納期確認"}, "￥27,000", 16.5},
      {"60 Hz power", 0, 1, [](MainWindow& f) { Summary(f.exhaustFanSummary, {{"E1"}, {"E1"}}); },
       {"排気|排気ファンA|EF-1|9000|2|18000|納期確認"}, "￥18,000", 12},
      {"a unit without code in row 1 does not hide the later units", 0, 0,
       [](MainWindow& f) { Summary(f.exhaustFanSummary, {{""}, {"E1"}}); },
       {"排気||||||", "|排気ファンA|EF-1|9000|1|9000|納期確認"}, "￥9,000", 5.5},
      {"a code the master lacks leaves an empty line", 0, 0,
       [](MainWindow& f) { Summary(f.filterSummary, {{"ZZ"}, {"FL"}}); },
       {"フィルター||||||", "|フィルター|FL-2|500|1|500|受20"}, "￥500", 0},
      {"a price with a thousands separator counts 0", 4, 0, [](MainWindow& f) { Summary(f.supplyVentSummary, {{"V1"}}); },
       {"給気口|給気口A|SV-1|0|1|0|納期確認"}, "￥", 0},
      {"hoods by colour", 0, 0,
       [](MainWindow& f) {
         // H1 with C1 twice becomes HA-W with quantity 2. H2, of colour kind 2, gets no suffix. H3
         // with a colour the master lacks keeps the plain part number. The six amounts 4000 + 2000
         // + 1500 + 1000 + 1000 + 700 give 10200.
         Summary(f.hoodSummary,
                 {{"H1", "C1"}, {"H1", "C2"}, {"H1", "C1"}, {"H2", "C1"}, {"H3", "C9"}, {"H3", "C2"}, {"H4", "C1"}});
       },
       {"フード|給気フードA|HA-W|2000|2|4000|受20", "|給気フードA|HA-K|2000|1|2000|-",
        "|自動色フード|HB|1500|1|1500|納期確認", "|フードC|HC|1000|1|1000|受20", "|フードC|HC-K|1000|1|1000|-",
        "|フードD|HD-W|700|1|700|-"},  // colour kind "3" with a class other than 1 or 2: no mark, suffix kept
       "￥10,200", 0},
      {"all categories in their order", 0, 0,
       [](MainWindow& f) {
         Summary(f.supplyFanSummary, {{"F1", "4"}});
         Summary(f.supplyVentSummary, {{"V1"}});
         Summary(f.exhaustFanSummary, {{"E1"}});
         Summary(f.filterSummary, {{"FL"}});
         Summary(f.hoodSummary, {{"H1", "C1"}});
         Summary(f.dkFanSummary, {{"K1", "1階LDK"}});
         Summary(f.dkHoodSummary, {{"DH"}});
       },
       {"給気|給気ファンA|SF-1|12000|1|12000|受20", "給気口|給気口A|SV-1|0|1|0|納期確認",
        "排気|排気ファンA|EF-1|9000|1|9000|納期確認", "フィルター|フィルター|FL-2|500|1|500|受20",
        "フード|給気フードA|HA-W|2000|1|2000|受20", "DKファン|DKファン1|DK-1|50000|1|50000|受20",
        "DKフード|DKフード|DH-1|3000|1|3000|納期確認"},
       "￥76,500", 25.5},
  };
  // Each case builds its own form through ready() and resets it at the end, so no table, flag or
  // power value carries over to the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready();
    f.PlanTypeFlag = c.plan;
    f.FrequencyFlag = c.frequency;
    c.fill(f);
    // The log is cleared before the application is made, so only this case's calls are recorded.
    office.clearLog();
    auto app = office.newApplication();
    auto book = app->workbooks().open(templatePath());
    WriteEstimateItems(f, *book->sheet(kEstimate));
    // The application from newApplication above is the newest instance, so the sheet is read from
    // instanceCount() rather than from est, which only run() updates.
    const automation::FakeSheet& s = sheet(kEstimate, office.instanceCount());
    for (int i = 0; i < c.lines.size(); ++i) EXPECT_EQ(line(s, 17 + i), c.lines[i]) << 17 + i;
    // For example, two lines fill rows 17 and 18, row 19 stays empty and row 20 is the total row.
    const int first = 17 + static_cast<int>(c.lines.size());  // the row after the last item stays empty
    EXPECT_EQ(line(s, first), "||||||");
    EXPECT_EQ(s.cell("A" + QString::number(first + 1)), "合計");
    EXPECT_EQ(s.cell("AC" + QString::number(first + 1)), "(税別)");
    EXPECT_EQ(s.cell("AH" + QString::number(first + 1)), c.total);
    // AS10 is derived from the total text by dropping the yen sign and the commas, so ￥32,000
    // becomes 32000. A total of only ￥ becomes an empty string, which the cell must show as 0.
    const QString plain = QString(c.total).remove("￥").remove(",");
    EXPECT_EQ(s.cell("AS10"), plain.isEmpty() ? "0" : plain);
    EXPECT_DOUBLE_EQ(f.TotalFanPower, c.power);
    form.reset();
  }
}

TEST_F(EstimateWriter, CategoryLabelsFramesAndTotalRow) {
  MainWindow& f = ready();
  // ZZ is missing from the master, so the three supply fans take rows 17 to 19 with row 18 left
  // empty. The exhaust fan takes row 20, row 21 stays empty and row 22 is the total row.
  Summary(f.supplyFanSummary, {{"F1"}, {"ZZ"}, {"F2"}});
  Summary(f.exhaustFanSummary, {{"E1"}});
  auto app = office.newApplication();
  auto book = app->workbooks().open(templatePath());
  office.clearLog();
  WriteEstimateItems(f, *book->sheet(kEstimate));
  QStringList formats;
  // Only formatting calls on a sheet remain: lines with a sheet prefix that are not value or
  // literal writes. The part up to and including '!' is cut off.
  for (const QString& l : office.log())
    if (l.contains('!') && !l.contains(".Value") && !l.contains(".Literal")) formats << l.mid(l.indexOf('!') + 1);
  const QStringList expected = {
      R"(Range("E17","AU17").Borders(4).LineStyle = 1)", R"(Range("E19","AU19").Borders(4).LineStyle = 1)",
      R"(Range("A17","D19").MergeCells = true)", R"(Range("A17","AU19").Borders(4).LineStyle = 1)",
      R"(Range("E20","AU20").Borders(4).LineStyle = 1)", R"(Range("A20","D20").MergeCells = true)",
      R"(Range("A20","AU20").Borders(4).LineStyle = 1)",
      R"(Range("E17","E20").Borders(1).LineStyle = 1)", R"(Range("W17","W20").Borders(1).LineStyle = 1)",
      R"(Range("AC17","AC20").Borders(1).LineStyle = 1)", R"(Range("AH17","AH20").Borders(1).LineStyle = 1)",
      R"(Range("AL17","AL20").Borders(1).LineStyle = 1)", R"(Range("AR17","AR20").Borders(1).LineStyle = 9)",
      R"(Range("A17","A20").Borders(1).LineStyle = 9)", R"(Range("AR17","AU20").Borders(2).LineStyle = 9)",
      R"(Range("A21","AU21").Borders(3).LineStyle = 9)", R"(Range("AC22").HorizontalAlignment = 4)",
      R"(Range("AH22","AL22").MergeCells = true)", R"(Range("AH22","AL22").NumberFormatLocal = "\#,##,0")",
      R"(Range("AH22","AL22").HorizontalAlignment = 2)", R"(Range("A22").Borders(1).LineStyle = 9)",
      R"(Range("AU22").Borders(2).LineStyle = 9)", R"(Range("A21","AU22").Borders(3).LineStyle = 9)",
      R"(Range("A21","AU22").Borders(4).LineStyle = 9)"};
  // The whole list is compared, so both the set of formatting calls and their order are fixed.
  // That order is per-category line borders, the label merge and the group border, then the column
  // edges, and last the total row.
  EXPECT_EQ(formats, expected);
  const automation::FakeSheet& s = sheet(kEstimate);
  EXPECT_EQ(line(s, 18), "||||||");  // the code the master lacks, under the merged label
  EXPECT_EQ(s.cell("A17"), "給気");
  EXPECT_EQ(s.cell("A20"), "排気");
}

// The item area's rows that no item took stay out of the print, and only those: the total row, the rows above
// it and the version stamp's row print.
TEST_F(EstimateWriter, EmptyItemRowsHiddenButNeverTheTotalOrTheStamp) {
  // Items is how many unknown codes go into the supply fan summary, and hidden is the exact list
  // of Hidden calls expected in the log.
  const struct {
    int items;
    QStringList hidden;
  } cases[] = {
      {0, {R"(見積シート.Rows("19:38").Hidden = true)", R"(見積シート.Rows("40:42").Hidden = true)"}},
      {3, {R"(見積シート.Rows("22:38").Hidden = true)", R"(見積シート.Rows("40:42").Hidden = true)"}},
      {20, {R"(見積シート.Rows("40:42").Hidden = true)"}},
      {21, {R"(見積シート.Rows("40:42").Hidden = true)"}},
      {24, {}},
      {30, {}},  // the list grew: no empty row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    MainWindow& f = ready();
    std::vector<QStringList> codes;
    // None of the codes X1 to Xn is in the master. Each one still takes an item row, as the
    // missing-code case in ItemLinesByCategory shows.
    for (int i = 1; i <= c.items; ++i) codes.push_back({QString("X%1").arg(i)});
    Summary(f.supplyFanSummary, codes);
    auto app = office.newApplication();
    auto book = app->workbooks().open(templatePath());
    office.clearLog();
    const EstimateItemRows rows = WriteEstimateItems(f, *book->sheet(kEstimate));
    EXPECT_EQ(office.log().filter("Hidden"), c.hidden);
    // The items fill rows 17 onward, one empty row follows, then the total row. For example, 3
    // items put the total on row 21, so rows 22 to 38 are hidden, and row 39 with the stamp is
    // skipped. With 21 items the total falls on row 39 itself, and with 24 items it reaches row
    // 42, leaving nothing to hide.
    const int total = 18 + c.items;
    EXPECT_EQ(rows.totalRow, total);
    const automation::FakeSheet& s = *office.instance(office.instanceCount()).books.first()->sheet(kEstimate);
    EXPECT_EQ(s.cell("A" + QString::number(total)), "合計");
    // The fake's hiddenRows holds zero-based indices, so sheet row r is checked as r - 1.
    for (int row = 17; row <= total; ++row) EXPECT_FALSE(s.hiddenRows.contains(row - 1)) << row;
    EXPECT_FALSE(s.hiddenRows.contains(39 - 1)) << "the stamp's row";
  }
}

TEST_F(EstimateWriter, NoItemsStillDrawsTheFrameAndAnEmptyTotal) {
  MainWindow& f = ready();
  auto app = office.newApplication();
  auto book = app->workbooks().open(templatePath());
  WriteEstimateItems(f, *book->sheet(kEstimate));
  const QStringList log = office.log();
  // With an empty list the total goes to row 18. These are the exact border calls the writer
  // issues for a list with no items.
  EXPECT_TRUE(log.contains(R"(見積シート!Range("E17","E16").Borders(1).LineStyle = 1)"));
  EXPECT_TRUE(log.contains(R"(見積シート!Range("A17","AU17").Borders(3).LineStyle = 9)"));
  // The total cell of an empty list holds only the yen sign, and AS10 still gets 0.
  EXPECT_TRUE(log.contains(R"(見積シート!Range("AH18").Value = "￥")"));
  EXPECT_TRUE(log.contains(R"(見積シート!Range("AS10").Value = "0")"));
  // The first merge in the log is the total's AH18:AL18 merge, so no label merge is made when
  // there are no items.
  EXPECT_EQ(IndexOf(log, "MergeCells = true"), IndexOf(log, R"(Range("AH18","AL18").MergeCells)"));
}

TEST_F(EstimateWriter, HeaderCellsAreTheTypedTextsAsTheyStand) {
  MainWindow& f = ready();
  // A name that looks like a formula must reach AB4 as the typed text, written as a literal and
  // stored unchanged rather than evaluated.
  f.customerNameEdit->setText("=HYPERLINK(\"http://x\")");
  f.customerAddressEdit->setText("1-2-3");
  f.builderNameEdit->setText("田中工務店");
  run(f);
  EXPECT_TRUE(script->shown.empty());
  const QStringList log = office.log();
  // AB3 takes the builder name, AB4 the customer name and AB6 the address.
  EXPECT_TRUE(log.contains(R"(見積シート!Range("AB3").Literal = "田中工務店")"));
  EXPECT_TRUE(log.contains(R"~(見積シート!Range("AB4").Literal = "=HYPERLINK("http://x")")~"));
  EXPECT_TRUE(log.contains(R"(見積シート!Range("AB6").Literal = "1-2-3")"));
  EXPECT_EQ(sheet(kEstimate).cell("AB4"), "=HYPERLINK(\"http://x\")");
}

TEST_F(EstimateWriter, SummaryCellsByPlan) {
  struct Case {
    int plan;
    bool requiredAndRate;  // I53 and I56 written
    QString planned;       // I55, a number
    QString heading;
  };
  const QString fans = "【全室換気タイプ】各居室に取り付ける給気ファンの数量とその部屋で使うフードの種類";
  const QString vents = "【全室換気タイプ】各居室に取り付ける給気口の数量とその部屋で使うフードの種類";
  // Plans 0 and 2 write the required volume and the rate formula. Plan 3 writes neither and has a
  // planned supply of 0. Plan 4 also plans 0 and uses the heading for supply vents instead of
  // supply fans.
  for (const Case& c : std::vector<Case>{{0, true, "390.5", fans}, {2, true, "390.5", fans}, {3, false, "0", fans},
                                         {4, true, "0", vents}}) {
    SCOPED_TRACE(c.plan);
    MainWindow& f = ready();
    f.PlanTypeFlag = c.plan;
    f.TotalRoomVolume = 200.25;
    f.NonVentilatedVolume = 10;
    // The sum 0.1 + 0.2 is not exactly 0.3 as a double, yet M47 must read 0.3.
    f.DkRoomVolume = 0.1 + 0.2;
    f.RequiredVolume = 95.5;
    f.DesignedExhaustVolume = 300;
    f.DuctExhaustVolume = 0.5;
    f.rateChoice->setItems({"0.5"});
    f.rateChoice->setItemIndex(0);
    f.TotalFanPower = 99;
    // Column 9 holds each room's supply volume. The numeric values add up to 130 + 260.5 = 390.5
    // for I55, and the text 未定 adds nothing.
    SetRows(f.supplyFanTable, 2, {{"1階", "居間", "", "", "", "", "", "", "", "130"},
                                  {"2階", "寝室", "", "", "", "", "", "", "", "260.5"},
                                  {"2階", "子供室", "", "", "", "", "", "", "", "未定"}});
    run(f);
    EXPECT_TRUE(script->shown.empty());
    const automation::FakeSheet& s = sheet(kEstimate);
    EXPECT_EQ(s.cell("M45"), "200.25");
    EXPECT_EQ(s.cell("M46"), "10");
    EXPECT_EQ(s.cell("M47"), "0.3");
    EXPECT_EQ(s.cell("M48"), "0.5");
    // The written version stamp is the form's VersionStamp followed by a dash.
    EXPECT_EQ(s.cell("AW39"), "tolvernaxis2.08-");
    EXPECT_EQ(f.VersionStamp, "tolvernaxis2.08");
    // I54 is the designed exhaust volume plus the duct exhaust volume: 300 + 0.5 = 300.5.
    EXPECT_EQ(s.cell("I54"), "300.5");
    EXPECT_EQ(s.cell("I55"), c.planned);
    EXPECT_EQ(f.PlannedSupplyVolume, c.planned.toDouble());
    EXPECT_EQ(s.cell("I53"), c.requiredAndRate ? "95.5" : "");
    EXPECT_EQ(s.cell("I56"), c.requiredAndRate ? "=機材選定表!H64" : "");
    EXPECT_EQ(s.cell("AD43"), c.heading);
    // I55 is written as a bare number, not as quoted text.
    EXPECT_TRUE(office.log().contains(QString(R"(見積シート!Range("I55").Value = %1)").arg(c.planned)));
    // No summary has items, so a power total that restarted from 0 stays 0, which differs from the
    // 99 preset above.
    EXPECT_NE(f.TotalFanPower, 99);  // restarted from 0
    form.reset();
  }
}

TEST_F(EstimateWriter, PriceExcludedNoteOnAllThreeSheets) {
  MainWindow& f = ready();
  // HasPriceExcludedItems, not the list, decides whether the note is written, as the second half
  // of this test shows.
  f.PriceExcludedItems = {"給気ファンA", "給気フードA", "DKファン1"};
  f.HasPriceExcludedItems = true;
  run(f);
  // The note is ※ followed by the item names joined with commas.
  const QString note = "※給気ファンA,給気フードA,DKファン1";
  EXPECT_EQ(sheet(kEstimate).cell("E14"), note);
  EXPECT_EQ(sheet(kEstimate).cell("E15"), kNotIncluded);
  EXPECT_EQ(sheet(kLocalParts).cell("D9"), note);
  EXPECT_EQ(sheet(kLocalParts).cell("D10"), kNotIncluded);
  // The equipment sheet gets the note and the sentence together in one cell, with no font calls.
  EXPECT_EQ(sheet(kEquipment).cell("B60"), note + kNotIncluded);
  const QStringList log = office.log();
  for (const QString& cell : QStringList{R"(見積シート!Range("E14"))", R"(見積シート!Range("E15"))",
                                         R"(局所換気部材!Range("D9"))", R"(局所換気部材!Range("D10"))"}) {
    // The value write of each note cell is found by regex, and the two log lines right after it
    // must set that cell's font size and colour.
    const int at = log.indexOf(QRegularExpression(QRegularExpression::escape(cell) + R"(\.Value = .*)"));
    ASSERT_GE(at, 0) << cell.toStdString();
    EXPECT_EQ(log.mid(at + 1, 2), QStringList({cell + R"(.Font.Size = "11")", cell + ".Font.Color = 255"}));
  }
  EXPECT_EQ(IndexOf(log, R"(機材選定表!Range("B60").Font)"), -1);

  // Without price-excluded items none of the note cells is touched.
  form.reset();
  office.clearLog();
  MainWindow& g = ready();
  // The list is not empty, but with the flag false no note cell may appear in the log at all.
  g.PriceExcludedItems = {"給気ファンA"};  // the flag decides
  run(g);
  for (const char* cell : {R"(Range("E14"))", R"(Range("E15"))", R"(Range("D9"))", R"(Range("D10"))", R"(Range("B60"))"})
    EXPECT_EQ(IndexOf(office.log(), cell), -1) << cell;
}

TEST_F(EstimateWriter, LocalPartsSheetHiddenUnlessMadeFromItsPage) {
  for (bool fromLocalParts : {false, true}) {
    MainWindow& f = ready();
    // The local parts sheet stays visible only when the estimate is made from the local parts
    // page. Otherwise it is hidden by a Visible = false call.
    f.LocalPartsInEstimate = fromLocalParts;
    run(f);
    EXPECT_TRUE(script->shown.empty());
    EXPECT_EQ(sheet(kLocalParts).visible, fromLocalParts);
    EXPECT_EQ(office.log().contains("局所換気部材.Visible = false"), !fromLocalParts);
    form.reset();
    office.clearLog();
  }
}

TEST_F(EstimateWriter, StagesInTheirOrder) {
  MainWindow& f = ready();
  f.HasPriceExcludedItems = true;
  f.PriceExcludedItems = {"給気ファンA"};
  Summary(f.supplyFanSummary, {{"F1", "4"}});
  run(f);
  EXPECT_TRUE(script->shown.empty());
  const QStringList log = office.log();
  // Template and sheets, header, note, item list, summary cells, then showing the estimate.
  const QStringList marks = {
      "Workbooks.Open(\"" + templatePath() + "\")",
      R"(Sheets.Item("見積シート"))",
      R"(Sheets.Item("機材選定表"))",
      R"(Sheets.Item("局所換気部材"))",
      "局所換気部材.Visible = false",
      R"(見積シート!Range("AB3"))",
      R"(見積シート!Range("AB6"))",
      R"(見積シート!Range("E14"))",
      R"(機材選定表!Range("B60"))",
      R"(見積シート!Range("E17").Literal = "給気ファンA")",
      R"(見積シート!Range("AH19").Value = "￥12,000")",
      R"(見積シート!Range("AS10").Value = "12000")",
      R"(見積シート!Range("AD43"))",
      R"(見積シート!Range("J71"))",    // room, DK and airflow tables, power and running cost
      R"(局所換気部材!Range("AU6"))",  // the local ventilation parts sheet
      R"(機材選定表!Range("A1"))",     // the equipment-selection sheet
      "Application.Visible = true",
      "OpenHidden(",                   // the energy workbook after the hand-over
      R"(CreateObject("Excel.Application"))",
  };
  // Previous is an absolute log index, while IndexOf on the tail returns an index relative to
  // previous + 1. For example, a match 3 lines in from -1 gives 3, and the next search starts at
  // 4. A mark that is missing leaves previous unchanged, so the later marks are still checked.
  int previous = -1;
  for (const QString& m : marks) {
    const int at = IndexOf(log.mid(previous + 1), m);
    EXPECT_GE(at, 0) << m.toStdString();
    if (at >= 0) previous += at + 1;
  }
  // The first line of the whole log is starting the estimate's application. The last mark, which
  // comes after OpenHidden, is the second instance, made for the energy workbook.
  EXPECT_EQ(IndexOf(log, R"(CreateObject("Excel.Application"))"), 0);
  EXPECT_EQ(office.instanceCount(), 2);  // the estimate's and the energy workbook's
  // The energy workbook step is expected to have filled the supply hand-over table, with a header
  // cell of No.
  EXPECT_EQ(f.supplyHandOver->cell(0, 0), "No");  // the fan lists were handed over
  // Nothing of the estimate is saved, and the instance stays open for the user.
  const automation::FakeInstance& estimate = office.instance(est);
  EXPECT_TRUE(estimate.visible);
  EXPECT_FALSE(estimate.quit);
  // No SaveAs into the template directory is allowed, so the template file stays as it was.
  EXPECT_EQ(IndexOf(log, "SaveAs(\"" + dir.path("templates")), -1);
}

TEST_F(EstimateWriter, SaveAsDialogOnlyWithTheSetting) {
  for (bool ask : {false, true}) {
    MainWindow& f = ready();
    f.AutoPrintSaveFlag = ask;
    run(f);
    EXPECT_TRUE(script->shown.empty());
    // The Save-As dialog is shown once when AutoPrintSaveFlag is set, and never otherwise.
    EXPECT_EQ(office.instance(est).saveAsDialogs, ask ? 1 : 0);
    if (ask) {
      // Shown after the estimate became visible, before anything of the energy workbook.
      int visible = -1, dialog = -1;
      // The loop keeps the last matching index of each call, so the dialog must follow the last
      // Visible call on the estimate's application.
      for (int i = 0; i < office.calls().size(); ++i) {
        const automation::Call& c = office.calls()[i];
        if (c.instance == est && c.member == "Visible" && c.object == "Application") visible = i;
        if (c.instance == est && c.member == "Dialogs(5).Show") dialog = i;
      }
      EXPECT_GT(dialog, visible);
      // After the dialog, every recorded call must belong to another instance, namely the energy
      // workbook's.
      for (int i = dialog + 1; i < office.calls().size(); ++i) EXPECT_NE(office.calls()[i].instance, est) << i;
    }
    form.reset();
    office.clearLog();
  }
}

TEST_F(EstimateWriter, FailureInsideTheBlockIsReportedAndTheInstanceQuit) {
  struct Case {
    const char* name;
    std::function<void(MainWindow&)> arrange;
  };
  // Each case makes a different stage fail: opening the template, finding a sheet, the header, an
  // item line, the summary cells and making the estimate visible. Every failure must end in the
  // same way.
  const std::vector<Case> cases = {
      {"missing template", [this](MainWindow& f) { f.PrintFileDirectory = dir.path("nowhere"); }},
      {"missing sheet", [this](MainWindow&) { office.addFile(templatePath(), {kEstimate, kEquipment}); }},
      {"header cell", [this](MainWindow&) { office.failOn(R"(Range("AB4"))"); }},
      {"item line", [this](MainWindow& f) {
         Summary(f.supplyFanSummary, {{"F1", "4"}});
         // AH is the quantity column, so the failure hits the first item line.
         office.failOn(R"(Range("AH17"))");
       }},
      {"summary cell", [this](MainWindow&) { office.failOn(R"(Range("I55"))"); }},
      {"showing the estimate", [this](MainWindow&) { office.failOn("Application.Visible"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready();
    c.arrange(f);
    run(f);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "Excel転送エラー");
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    const QStringList log = office.log();
    // The last two log lines must turn off alerts and then quit the application, so no prompt is
    // left waiting and no instance stays open.
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"Application.DisplayAlerts = false", "Application.Quit"}));
    EXPECT_TRUE(office.instance(est).quit);
    // No instance beyond the estimate's may exist, so the energy workbook step never started.
    EXPECT_EQ(office.instanceCount(), est);  // no energy workbook opened
    EXPECT_EQ(IndexOf(log, "OpenHidden"), -1);
    form.reset();
    script->shown.clear();
    office.clearLog();
  }
}

TEST_F(EstimateWriter, EnergyWorkbookFailureIsReportedAndTheEstimateStaysOpen) {
  struct Case {
    // The first case fails at opening the energy template. The second fails at a call whose logged
    // text contains that fragment.
    QString failOn, named;  // the failing call, and what the message names
  };
  for (const Case& c : std::vector<Case>{{"OpenHidden(", "雛形ファイル「エネルギー消費性能計算表_雛形.xlsx」が見つかりません"},
                                         {", 0, true)", "エネルギー消費性能計算表"}}) {
    SCOPED_TRACE(c.failOn.toStdString());
    MainWindow& f = ready();
    office.failOn(c.failOn);
    run(f);
    ASSERT_EQ(script->shown.size(), 1u);
    // The message must begin with the fixed sentence saying the estimate was made, followed by a
    // line break and then the detail named in the case.
    EXPECT_TRUE(script->shown[0].text.startsWith("見積は作成しましたが、エネルギー消費性能計算表を作成できませんでした。\n"))
        << script->shown[0].text.toStdString();
    EXPECT_TRUE(script->shown[0].text.contains(c.named)) << script->shown[0].text.toStdString();
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    // The finished estimate is the user's: shown, not quit.
    const automation::FakeInstance& estimate = office.instance(est);
    EXPECT_TRUE(estimate.visible);
    EXPECT_FALSE(estimate.quit);
    EXPECT_FALSE(office.log().contains("Application.Quit"));
    // The hand-over happened before the failure, so its table is still filled.
    EXPECT_EQ(f.supplyHandOver->cell(0, 0), "No");  // the fan lists were handed over
    form.reset();
    script->shown.clear();
    office.clearLog();
  }
}

TEST_F(EstimateWriter, FailureToStartTheApplicationReachesTheCaller) {
  MainWindow& f = ready();
  // The very first call on the fake fails, which is starting the application.
  office.failAt(1);
  // That failure is not caught and reported like the others. It reaches the caller as an
  // automation::Error, no message is shown and no instance is counted.
  EXPECT_THROW(ExportEstimateWorkbook(f), automation::Error);
  EXPECT_TRUE(script->shown.empty());
  EXPECT_EQ(office.instanceCount(), 0);
}

TEST_F(EstimateWriter, MissingTemplateFromTheLocalPartsPageReturnsToTheFirstStep) {
  MainWindow& f = ready();
  f.PrintFileDirectory = dir.path("nowhere");
  // The history ends at the local parts step, so the estimate is started from that page.
  f.StepHistory = {"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計", "局所換気部材"};
  f.UpdateStepButtons();
  f.HideCurrentPage();
  f.ShowLocalPartsStep(true);
  f.LocalParts->onEstimate();
  EXPECT_EQ(script->texts(), QStringList({"Excel転送エラー"}));
  EXPECT_TRUE(office.instance(1).quit);
  // After the error the window is back on the customer page. LocalPartsInEstimate remains true
  // because it was set before the failure.
  EXPECT_EQ(f.stepPages->activePage(), StageCustomer);
  EXPECT_TRUE(f.LocalPartsInEstimate);
}

namespace {
// LibreOffice behind a thin wrapper: the estimate's Save-As dialog is answered by storing its workbook
// where the test reads it back, as a user saving it would.
class SavingOffice : public testsupport::PassThroughOffice {
 public:
  explicit SavingOffice(QString target) : target_(std::move(target)) {}
  bool saved = false;

 private:
  // The first Save-As with an open book stores it at the target and sets saved. Any later dialog,
  // or one without a book, goes to the wrapped office unchanged.
  void showSaveAsDialog(Instance& app) override {
    if (saved || !app.book()) return app.inner().showSaveAsDialog();
    app.book()->saveAs(target_);
    saved = true;
  }
  QString target_;
};

// Turns an address such as AB3 into indices of the rows that were read back. The column letters
// count in base 26 with A = 1, so AB gives 1 × 26 + 2 = 28, which is index 27, and row 3 is index
// 2. Cells past the data, and addresses that do not match, give an empty string through value().
QString At(const QList<QStringList>& rows, const QString& address) {
  const QRegularExpressionMatch m = QRegularExpression("^([A-Z]+)([0-9]+)$").match(address);
  int col = 0;
  for (QChar ch : m.captured(1)) col = col * 26 + (ch.unicode() - 'A' + 1);
  return rows.value(m.captured(2).toInt() - 1).value(col - 1);
}
}  // namespace

// The sample template in the office itself: a small plan-0 design written, saved by the user and read back.
class EstimateOffice : public MainFixture {
 protected:
  // Shuts the office down once, after all tests of this suite have run.
  static void TearDownTestSuite() { automation::shutdownOffice(); }
};

TEST_F(EstimateOffice, SmallDesignIntoTheSampleTemplate) {
  MainWindow& f = create();
  script->shown.clear();  // the missing master workbook
  // The real sample template from the program directory is used. The assertion below stops the
  // test with a hint when that file has not been built.
  f.PrintFileDirectory = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル";
  ASSERT_TRUE(QFile::exists(f.PrintFileDirectory + "/トルヴェルナ見積シート.xls")) << "build the target estimate_xls";
  FillCells(f.fanMaster, 30,
            {{{0, "F1"}, {1, "SF-1"}, {2, "給気ファンA"}, {3, "FS1"}, {5, "4"}, {7, "5"}, {8, "12000"}, {20, "1"}},
             {{0, "E1"}, {1, "EF-1"}, {2, "排気ファンA"}, {3, "FS3"}, {5, "5.5"}, {7, "6"}, {8, "9000"}}});
  FillCells(f.hoodMaster, 13, {{{0, "H1"}, {2, "HA"}, {3, "給気フードA"}, {4, "1"}, {5, "2000"}},
                                    {{0, "H5"}, {2, "HE"}, {3, "排気フードE"}, {4, "2"}, {5, "1500"}}});
  FillCells(f.colourMaster, 9, {{{0, "C1"}, {1, "ホワイト"}, {7, "○"}, {8, "○"}}});
  FillCells(f.airflowMaster, 13, {{{0, "F1"}, {3, "H1"}, {6, "130"}, {7, "140"}, {11, "120"}, {12, "130"}},
                                    {{0, "E1"}, {3, "H5"}, {6, "100"}, {7, "110"}, {11, "90"}, {12, "100"}}});
  f.PlanTypeFlag = 0;
  // AutoPrintSaveFlag makes the export show the Save-As dialog, which SavingOffice answers by
  // storing the workbook at out.
  f.AutoPrintSaveFlag = true;
  f.customerNameEdit->setText("=山田");
  f.customerAddressEdit->setText("東京都");
  f.builderNameEdit->setText("田中工務店");
  f.rateChoice->setItems({"0.5"});
  f.rateChoice->setItemIndex(0);
  f.exhaustHoodChoice->setItems({"排気フードE"});
  f.exhaustHoodChoice->setItemIndex(0);
  f.exhaustColourChoice->setItems({"ホワイト"});
  f.exhaustColourChoice->setItemIndex(0);
  f.StepHistory = {"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計"};
  f.TotalRoomVolume = 57.6;
  f.RequiredVolume = 28.8;
  f.DesignedExhaustVolume = 200;
  SetRows(f.roomsTable, 1, {{"1階", "居間", "2.4", "20", "48", "○", "○", ""},
                                {"1階", "トイレ", "2.4", "2", "4.8", "○", "", ""},
                                {"2階", "トイレ", "2.4", "2", "4.8", "○", "", ""}});
  SetRows(f.supplyFanTable, 2, {{"1階", "居間", "48", "給気ファンA", "給気フードA", "1", "", "", "260", "260", "20"}});
  SetRows(f.exhaustFanTable, 3, {{"", "", "", "", "", "1階トイレ", "○", "排気ファンA"},
                                 {"", "", "", "", "", "2階トイレ", "○", "排気ファンA"}});
  ClearSummaryGrids(f);
  // The summary grids are built from the rooms, supply fan and exhaust fan tables set above, as
  // the program would build them.
  BuildSummaryGrids(f);

  testsupport::TempDir out;
  SavingOffice office(out.path("見積.xls"));
  {
    automation::ScopedBackend use(office);
    ExportEstimateWorkbook(f);
  }
  EXPECT_TRUE(script->shown.empty()) << script->texts().join(" / ").toStdString();
  ASSERT_TRUE(office.saved);
  const QList<QStringList> rows = automation::libreOffice().readSheet(out.path("見積.xls"), "見積シート");
  EXPECT_EQ(At(rows, "AB3"), "田中工務店");
  EXPECT_EQ(At(rows, "AB4"), "=山田");
  EXPECT_EQ(At(rows, "W4"), "名称");  // the template's own label
  struct Line {
    const char* row;
    QString label, name, price, quantity, amount;
  };
  // Rows 17 to 20 hold four lines, row 21 stays empty and row 22 holds the total 24000 + 18000 +
  // 4000 + 3000 = 49000.
  for (const Line& l : std::vector<Line>{{"17", "給気", "給気ファンA", "12000", "2", "24000"},
                                         {"18", "排気", "排気ファンA", "9000", "2", "18000"},
                                         {"19", "フード", "給気フードA", "2000", "2", "4000"},
                                         {"20", "", "排気フードE", "1500", "2", "3000"}}) {
    EXPECT_EQ(At(rows, QString("A") + l.row), l.label) << l.row;
    EXPECT_EQ(At(rows, QString("E") + l.row), l.name) << l.row;
    EXPECT_EQ(At(rows, QString("AC") + l.row), l.price) << l.row;
    EXPECT_EQ(At(rows, QString("AH") + l.row), l.quantity) << l.row;
    EXPECT_EQ(At(rows, QString("AL") + l.row), l.amount) << l.row;
  }
  EXPECT_EQ(At(rows, "A22"), "合計");
  EXPECT_EQ(At(rows, "AH22"), "￥49,000");
  EXPECT_EQ(At(rows, "AS10"), "49000");
  // I55 is the 260 in column 9 of the single supply fan row.
  EXPECT_EQ(At(rows, "I55"), "260");
  EXPECT_EQ(At(rows, "AW39"), "tolvernaxis2.08-");
}

namespace {
// The fake office, with a second click on the main window queued while the estimate is being written: the
// impatient user's click that the window system hands over only once the program listens again.
class ClickDuringTheEstimate : public automation::Backend {
 public:
  // At is a point in the window's coordinates. It is mapped to global coordinates when the events
  // are built.
  ClickDuringTheEstimate(automation::FakeOffice& office, QWidget& window, QPoint at)
      : office_(office), window_(window), at_(at) {}
  // Only the first application request queues a press and a release at that point. Posting does
  // not deliver them, so they wait until the event loop runs again.
  std::unique_ptr<automation::Application> newApplication() override {
    if (!clicked_) {
      clicked_ = true;
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(window_.windowHandle(),
                                    new QMouseEvent(type, at_, window_.mapToGlobal(at_), Qt::LeftButton,
                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                    Qt::NoModifier));
    }
    return office_.newApplication();
  }
  // The remaining members hand every call to the fake unchanged, so only the queued click differs
  // from the plain fake.
  std::shared_ptr<automation::Workbook> openHidden(const QString& path) override { return office_.openHidden(path); }
  QList<QStringList> readSheet(const QString& path, const QString& sheet) override {
    return office_.readSheet(path, sheet);
  }
  void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) override {
    office_.replaceSheet(path, sheet, rows);
  }

 private:
  automation::FakeOffice& office_;
  QWidget& window_;
  QPoint at_;
  bool clicked_ = false;
};
}  // namespace

// A double-click on "見積作成": the second click, queued while the office works, would land on the
// customer page's "次へ" that the window shows afterwards in the same place and empty the later tables.
TEST_F(EstimateWriter, ClickQueuedDuringTheEstimateIsDropped) {
  MainWindow& f = ready();
  f.frequencyChoice->setItems({"50Hz", "60Hz"});
  f.rateChoice->setItems({"0.5"});
  f.planChoice->setItems({"第1種(圧力設定なし)"});
  const QStringList history = {"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計", "局所換気部材"};
  f.StepHistory = history;
  f.UpdateStepButtons();
  f.HideCurrentPage();
  f.ShowLocalPartsStep(true);
  // A row on the supply fan page that the test later checks was not cleared by a stray Next on the
  // customer page.
  SetRows(f.supplyFanTable, 2, {{"1階", "居間", "", "給気ファンA", "給気フードA", "", "", "", "130", "130"}});
  f.TakePageInputs(StageSupplyFan);  // as its "次へ" took it
  f.show();
  f.onActivate();  // the customer page's choices, so that its "次へ" would go on
  // The centre of the Make Estimate button in window coordinates is where the second click is
  // queued.
  const QPoint at = f.estimateButton->mapTo(&f, f.estimateButton->rect().center());

  // Clicks replaces the fixture's backend only for the rest of this test, and wraps the same fake.
  ClickDuringTheEstimate clicks(office, f, at);
  automation::ScopedBackend use(clicks);
  f.LocalParts->onEstimate();
  QCoreApplication::processEvents();  // the event loop runs again: nothing may be left to act on

  EXPECT_TRUE(script->shown.empty()) << script->texts().join(" / ").toStdString();
  // The window must still be on the customer page with the history unchanged, so the queued click
  // did not move on.
  EXPECT_EQ(f.stepPages->activePage(), StageCustomer);
  EXPECT_EQ(f.StepHistory, history);
  EXPECT_EQ(f.supplyFanTable->cell(3, 2), "給気ファンA");
  // Only the vertical span is checked: the click's height lies within the customer page's Next
  // button.
  EXPECT_EQ(f.customerNextButton->mapTo(&f, QPoint()).y() < at.y() && at.y() < f.customerNextButton->mapTo(&f, QPoint(0, f.customerNextButton->height())).y(),
            true);  // the click's place is the customer page's "次へ"
}
