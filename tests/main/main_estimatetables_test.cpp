// The estimate sheet's tables below the item list, written into the recording fake.
#include <QRegularExpression>
#include <cmath>

#include "automation/FakeOffice.h"
#include "estimate/Estimate.h"
#include "tests/main/MainFixture.h"

namespace {
const QString kSheet = "見積シート";
const QString kDkStep = "DKファン設計";
const QString kTitle = "【居室換気タイプ】　同時給排型・熱交換換気扇設置室に取り付けるファンとフードの種類";

QString V(const QString& cell, const QString& text) {
  return QString(R"(見積シート!Range("%1").Value = "%2")").arg(cell, text);
}
// A name written as the text itself.
QString L(const QString& cell, const QString& text) {
  return QString(R"(見積シート!Range("%1").Literal = "%2")").arg(cell, text);
}
QString Range2(const QString& a, const QString& b, const QString& what) {
  return QString(R"(見積シート!Range("%1","%2").%3)").arg(a, b, what);
}
QString B(const QString& a, const QString& b, int side, int style) {
  return Range2(a, b, QString("Borders(%1).LineStyle = %2").arg(side).arg(style));
}
QString M(const QString& a, const QString& b) { return Range2(a, b, "MergeCells = true"); }
QString C(const QString& a, const QString& b) { return Range2(a, b, "HorizontalAlignment = 3"); }
QString R(const char* col, int row) { return QString(col) + QString::number(row); }


// A summary table as the build leaves it: columns from 1, and one empty row after the data unless
// it is the pair table.
void Summary(TextGrid* t, const std::vector<QStringList>& rows, bool trailing = true) {
  t->setColCount(4);
  t->setRowCount(static_cast<int>(rows.size()) + (trailing ? 2 : 1));
  t->clearRowsFrom(0);
  for (int c = 1; c < 4; ++c) t->setCell(c, 0, QString("h%1").arg(c));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size(); ++c) t->setCell(c + 1, r + 1, rows[r][c]);
}

// The ten writes of one breakdown line and the merged area and room over a DK room's lines.
QStringList Line(int row, const QString& fan, const QString& hood, const QString& count) {
  return {M(R("A", row), R("C", row)),   M(R("D", row), R("L", row)),  M(R("M", row), R("AF", row)),
          L(R("M", row), fan),           M(R("AG", row), R("AW", row)), L(R("AG", row), hood),
          M(R("AX", row), R("BA", row)), V(R("AX", row), count),        C(R("AX", row), R("BA", row)),
          B(R("A", row), R("BA", row), 4, 1)};
}
QStringList Area(int first, int last, const QString& n, const QString& room) {
  return {M(R("A", first), R("A", last)), C(R("A", first), R("A", last)), V(R("A", first), n),
          M(R("D", first), R("D", last)), C(R("D", first), R("D", last)), Range2(R("D", first), R("D", last), "WrapText = true"),
          L(R("D", first), room)};
}
}  // namespace

class EstimateTables : public MainFixture {
 protected:
  // An empty design of the plan over small masters, and the estimate sheet open in the fake.
  MainWindow& ready(int plan) {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.PlanTypeFlag = plan;
    f.FrequencyFlag = 0;
    f.ElectricPrice = 27;
    f.StepHistory = {"顧客情報", "住宅情報"};
    // Fans: 1 part number, 2 name. Hoods: 2 part number, 3 name.
    FillCells(f.fanMaster, 3, {{{0, "F1"}, {1, "SF-1"}, {2, "給気ファン"}},
                                     {{0, "E1"}, {1, "EF-1"}, {2, "排気ファン"}},
                                     {{0, "D1"}, {1, "DK-1+FL"}, {2, "DKファンA"}},
                                     {{0, "D2"}, {1, "DK-2"}, {2, "DKファンB"}}});
    FillCells(f.hoodMaster, 4, {{{0, "H1"}, {2, "SH-1"}, {3, "給気フード"}},
                                     {{0, "H2"}, {2, "EH-2"}, {3, "排気フード"}},
                                     {{0, "K1"}, {2, "DH-1"}, {3, "DKフード"}}});
    SetRowCells(f.supplyFanTable, 2, {});
    SetRowCells(f.supplyVentTable, 1, {});
    SetRowCells(f.dkTable, 1, {});
    Summary(f.supplyFanSummary, {});
    Summary(f.dkFanSummary, {});
    Summary(f.fanHoodPairSummary, {}, false);
    office.addFile("/t/トルヴェルナ見積シート.xls", {kSheet});
    app = automation::newApplication();
    sheet = app->workbooks().open("/t/トルヴェルナ見積シート.xls")->sheet(kSheet);
    return f;
  }
  QStringList run() {
    office.clearLog();
    WriteEstimateTables(*form, *sheet);
    return office.log();
  }
  // The sheet of the latest ready().
  automation::FakeSheet& stored() {
    return *office.instanceState(office.instanceCount()).books[0]->sheet(kSheet);
  }
  QString cell(const QString& address) { return stored().cell(address); }
  void setCell(const QString& address, const QString& text) { stored().setCell(address, text); }
  // The first row whose column A holds the text; 0 when none.
  int RowOf(const QString& text) {
    for (int row = 1; row < 1000; ++row)
      if (cell(R("A", row)) == text) return row;
    return 0;
  }

  automation::FakeOffice office;
  automation::ScopedBackend use{office};
  std::unique_ptr<automation::Application> app;
  std::shared_ptr<automation::Sheet> sheet;
};

// Plan 0 without DK fans: rooms by floor with 1 + "追加" units, power and cost, two distinct pairs.
TEST_F(EstimateTables, SmallSupplyFanDesign) {
  MainWindow& f = ready(0);
  SetRowCells(f.supplyFanTable, 2, {{{0, "1階"}, {1, "LDK"}, {4, "給気フード"}, {5, "1"}, {10, "20.5"}},
                                {{0, "2階"}, {1, "寝室"}, {4, "給気フード"}, {5, ""}, {10, "13"}},
                                {{0, "1階"}, {1, "和室"}, {4, "給気フード"}, {5, "0"}, {10, "9.5"}}});
  Summary(f.supplyFanSummary, {{"F1", "2.5"}, {"F1", "2.5"}, {"F1", "2.5"}, {"F1", "2.5"}});
  Summary(f.fanHoodPairSummary, {{"F1,H1", "40", "1階LDK"}, {"F1,H1", "40", "1階LDK"}, {"E1,H2", "100", "1階トイレ"},
                              {"F1,H1", "40", "2階寝室"}, {"E1,H2", "100", "2階トイレ"}},
          false);
  f.TotalFanPower = 40;  // exhaust fans counted by the item list

  const QStringList expected = {
      L("AG45", "LDK"), V("AK45", "20.5"), V("AO45", "2"), L("AR45", "給気フード"), B("AD45", "BC45", 4, 1),
      L("AG46", "和室"), V("AK46", "9.5"), V("AO46", "1"), L("AR46", "給気フード"), B("AD46", "BC46", 4, 1),
      B("AD46", "BC46", 4, 9), M("AD45", "AF46"), B("AD45", "AF46", 4, 9), V("AD45", "1階"),
      L("AG47", "寝室"), V("AK47", "13"), V("AO47", "1"), L("AR47", "給気フード"), B("AD47", "BC47", 4, 1),
      B("AD47", "BC47", 4, 9), M("AD47", "AF47"), B("AD47", "AF47", 4, 9), V("AD47", "2階"),
      B("AG45", "AG47", 1, 1), B("AK45", "AK47", 1, 9), B("AO45", "AO47", 1, 1), B("AR45", "AR47", 1, 1),
      B("AD45", "AD47", 1, 9), B("BC45", "BC47", 2, 9), B("AD47", "BC47", 4, 9),
      V("J71", "50"), V("J73", "972"), V("A74", "※電気代目安単価27円/kWh(税込)"),
      V("E77", "50"),
      L("A78", "給気ファン"), L("A79", "給気フード"), L("L79", "40 m3/h"),
      B("A78", "Q78", 4, 1), B("A78", "Q78", 3, 9), B("A78", "A79", 1, 9), B("Q78", "Q79", 2, 9), B("A79", "Q79", 4, 9),
      L("R78", "排気ファン"), L("R79", "排気フード"), L("AC79", "100 m3/h"),
      B("R78", "AH78", 4, 1), B("R78", "AH78", 3, 9), B("R78", "R79", 1, 9), B("AH78", "AH79", 2, 9),
      B("R79", "AH79", 4, 9),
      // the empty rows of the lists left out of the print, the DK rooms' title and header with them; the design
      // after the estimate's page
      R"(見積シート.Rows("57:68").Hidden = true)", R"(見積シート.Rows("80:93").Hidden = true)",
      "見積シート.HPageBreaks.Add(43)"};
  EXPECT_EQ(run(), expected);
  EXPECT_EQ(f.TotalFanPower, 50);
  EXPECT_EQ(f.ListedCodes, QStringList({"F1,H1", "E1,H2"}));
  EXPECT_EQ(cell("AO45"), "2");
  EXPECT_EQ(cell("J73"), "972");
}

// Plans 0 to 2 count 1 + "追加" units per room (no integer counts 0); floor areas typed as formulas stay texts.
TEST_F(EstimateTables, SupplyFanUnitsForPlans0To2) {
  for (int plan : {0, 1, 2}) {
    SCOPED_TRACE(plan);
    MainWindow& f = ready(plan);
    SetRowCells(f.supplyFanTable, 2, {{{0, "1階"}, {1, "A"}, {5, "1"}, {10, "=SUM(A1)"}},
                                  {{0, "1階"}, {1, "B"}, {5, ""}},
                                  {{0, "1階"}, {1, "C"}, {5, "x"}},
                                  {{0, "1階"}, {1, "D"}, {5, "1.5"}},
                                  {{0, "1階"}, {1, "E"}, {5, "2"}}});
    const QStringList log = run();
    const QStringList units = {cell("AO45"), cell("AO46"), cell("AO47"), cell("AO48"), cell("AO49")};
    EXPECT_EQ(units, QStringList({"2", "1", "1", "1", "3"}));
    EXPECT_TRUE(log.contains(R"~(見積シート!Range("AK45").Literal = "=SUM(A1)")~"));
    EXPECT_EQ(cell("AK45"), "=SUM(A1)");
  }
}

// Plan 4 lists the vent table's rooms with their vent count; one floor of three rooms from row 45.
TEST_F(EstimateTables, SupplyVentRoomsOnOneFloor) {
  MainWindow& f = ready(4);
  SetRowCells(f.supplyVentTable, 1, {{{0, "2階"}, {1, "洋室1"}, {3, "給気口フード"}, {5, "2"}, {6, "12"}},
                                {{0, "2階"}, {1, "洋室2"}, {3, "給気口フード"}, {5, "1"}, {6, "9"}},
                                {{0, "2階"}, {1, "洋室3"}, {3, "給気口フード"}, {5, "1.5"}, {6, "7"}}});
  const QStringList log = run();
  EXPECT_EQ(log.filter(QRegularExpression(R"(MergeCells|Value = "\d階")")),
            QStringList({M("AD45", "AF47"), V("AD45", "2階")}));
  EXPECT_EQ(log.filter(QRegularExpression(R"(Range\("AD4\d","BC4\d"\).Borders\(4\))")),
            QStringList({B("AD45", "BC45", 4, 1), B("AD46", "BC46", 4, 1), B("AD47", "BC47", 4, 1),
                         B("AD47", "BC47", 4, 9), B("AD47", "BC47", 4, 9)}));
  const QStringList third = {cell("AG47"), cell("AK47"), cell("AO47"), cell("AR47")};
  EXPECT_EQ(third, QStringList({"洋室3", "7", "1.5", "給気口フード"}));
  EXPECT_TRUE(log.contains(B("AG45", "AG47", 1, 1)));
}

// Plan 3: no room lines and no closing borders of that list; the DK rooms and their fans numbered from 1.
TEST_F(EstimateTables, DkOnlyPlanWritesDkRoomsAndBreakdown) {
  MainWindow& f = ready(3);
  f.StepHistory << kDkStep;
  SetRowCells(f.roomsTable, 1, {{{0, "1階"}, {1, "LDK"}, {4, "60.5"}},
                                {{0, "2階"}, {1, "子供室"}, {4, "30"}},
                                {{0, "2階"}, {1, "寝室"}, {4, "40"}}});
  f.roomsTable->setRowCount(60);
  SetRowCells(f.dkTable, 1, {{{0, "1階"}, {1, "LDK"}, {3, "DKフード"}, {5, "150"}, {6, "145.2"}},
                                 {{0, "2階"}, {1, "子供室"}, {3, "DKフード"}, {5, "0"}, {6, "60"}},
                                 {{0, "2階"}, {1, "寝室"}, {3, "dkフード"}, {5, "200"}, {6, "80"}}});
  // No set was found for the children's room; one fan CD in two rooms is counted per room.
  Summary(f.dkFanSummary, {{"D1", "1階LDK"}, {"D1", "1階LDK"}, {"D1", "2階寝室"}, {"D2", "2階寝室"}});

  QStringList expected = {
      // no rooms to list: the list's heading is hidden, its column titles blanked
      R"(見積シート.Rows("43:43").Hidden = true)", V("AD44", ""), V("AG44", ""), V("AK44", ""), V("AO44", ""),
      V("AR44", ""), Range2("AD44", "BC44", "Interior.Color = 16777215"), B("AD44", "BC44", 1, -4142),
      B("AD44", "BC44", 2, -4142), B("AD44", "BC44", 3, -4142), B("AD44", "BC44", 4, -4142),
      V("A60", "1"), L("D60", "1階 LDK"), V("K60", "145.2"), V("Q60", "150"), V("W60", "2.47933884297521"),
      B("A60", "AB60", 4, 1),
      V("A61", "2"), L("D61", "2階 子供室"), V("K61", "60"), V("Q61", "0"), V("W61", "0"), B("A61", "AB61", 4, 1),
      V("A62", "3"), L("D62", "2階 寝室"), V("K62", "80"), V("Q62", "200"), V("W62", "5"), B("A62", "AB62", 4, 1),
      B("D60", "D62", 1, 1), B("K60", "K62", 1, 1), B("Q60", "Q62", 1, 1), B("W60", "W62", 1, 1),
      B("A60", "A62", 1, 9), B("AB60", "AB62", 2, 9), B("A62", "AB62", 4, 9),
      V("J71", "0"), V("J73", "0"), V("A74", "※電気代目安単価27円/kWh(税込)"), V("E77", "50"),
      V("A95", kTitle)};
  const struct { const char *from, *to, *text; } headers[] = {
      {"A96", "C96", "エリア"}, {"D96", "L96", "室名"}, {"M96", "AF96", "ファンの種類"},
      {"AG96", "AW96", "フードの種類"}, {"AX96", "BA96", "数量"}};
  for (const auto& h : headers)
    expected << M(h.from, h.to) << V(QString(h.from), h.text) << Range2(h.from, h.to, R"(Font.FontStyle = "太字")")
             << C(h.from, h.to) << Range2(h.from, h.to, "ShrinkToFit = false");
  expected << B("A96", "BA96", 3, 9) << Range2("A96", "BA96", "Interior.Color = 10092543") << B("A96", "BA96", 4, 9)
           << R"(見積シート!Range("A96").Borders(1).LineStyle = 9)" << R"(見積シート!Range("A96").Borders(2).LineStyle = 9)";
  expected << Line(97, "DKファンA DK-1+FL", "DKフード DH-1", "2") << Area(97, 97, "1", "1階 LDK");
  expected << Line(98, "DKファンA DK-1+FL", "dkフード DH-1", "1") << Line(99, "DKファンB DK-2", "dkフード DH-1", "1")
           << Area(98, 99, "3", "2階 寝室");
  expected << B("D96", "D99", 1, 1) << B("M96", "M99", 1, 1) << B("AG96", "AG99", 1, 1) << B("AX96", "AX99", 1, 1)
           << B("A96", "A99", 1, 9) << B("AX96", "BA99", 2, 9) << B("A99", "BA99", 4, 9);
  // The empty rows of the lists left out of the print; the design after the estimate's page.
  expected << R"(見積シート.Rows("63:68").Hidden = true)" << R"(見積シート.Rows("78:93").Hidden = true)"
           << "見積シート.HPageBreaks.Add(43)";
  EXPECT_EQ(run(), expected);
  EXPECT_EQ(f.ListedCodes, QStringList({"D1,1階LDK", "D1,2階寝室", "D2,2階寝室"}));
}

// The DK blocks follow the step history; the other plans number the DK rooms from 2; empty lists still
// get their closing borders over the row above their first.
TEST_F(EstimateTables, DkBlocksFollowTheStepHistory) {
  {
    SCOPED_TRACE("no DK step");
    MainWindow& f = ready(0);
    SetRowCells(f.dkTable, 1, {{{0, "1階"}, {1, "LDK"}, {5, "150"}}});
    Summary(f.dkFanSummary, {{"D1", "1階LDK"}});
    setCell("A60", "テンプレート");
    setCell("A95", "テンプレート");
    const QStringList log = run();
    EXPECT_EQ(log.filter(QRegularExpression(R"~(Range\("[A-Z]+(6\d|70|9[5-9])")~")), QStringList());
    EXPECT_EQ(cell("A60"), "テンプレート");
    EXPECT_EQ(cell("A95"), "テンプレート");
    EXPECT_TRUE(log.contains(B("AG45", "AG44", 1, 1)));
    EXPECT_TRUE(log.contains(B("AD44", "BC44", 4, 9)));
    for (const char* c : {"J71", "J73", "A74", "E77"}) EXPECT_FALSE(cell(c).isEmpty()) << c;
  }
  {
    SCOPED_TRACE("plan 0 with DK rooms");
    MainWindow& f = ready(0);
    f.StepHistory << kDkStep;
    SetRowCells(f.dkTable, 1, {{{0, "1階"}, {1, "LDK"}, {3, "DKフード"}, {5, "150"}}});
    Summary(f.dkFanSummary, {{"D1", "1階LDK"}});
    run();
    EXPECT_EQ(cell("A60"), "2");
    EXPECT_EQ(cell("A97"), "2");
    EXPECT_EQ(cell("W60"), "");  // the room is not in the rooms table
  }
  {
    SCOPED_TRACE("DK step with an empty DK table");
    MainWindow& f = ready(1);
    f.StepHistory << kDkStep;
    f.dkTable->setRowCount(1);
    const QStringList log = run();
    EXPECT_TRUE(log.contains(B("D60", "D59", 1, 1)));
    EXPECT_TRUE(log.contains(B("A59", "AB59", 4, 9)));
    EXPECT_TRUE(log.contains(B("D96", "D96", 1, 1)));
    EXPECT_TRUE(log.contains(B("A96", "A96", 1, 9)));
    EXPECT_EQ(cell("A60"), "");
  }
}

// Supply fans' power is added in extended precision; the cost is rounded up after an extended evaluation.
TEST_F(EstimateTables, PowerAndRunningCost) {
  ASSERT_EQ(std::ceil(50.0 / 1000 * 24 * 30 * 27), 973);  // what plain doubles would give
  struct Case {
    double before;
    std::vector<QStringList> supply;
    int price;
    double power;
    QString j71, j73, a74;
  } cases[] = {
      {40, {{"F1", "2.5"}, {"F1", "2.5"}, {"F2", "5"}}, 27, 50, "50", "972", "※電気代目安単価27円/kWh(税込)"},
      {1234.5, {}, 27, 1234.5, "1234.5", "23999", "※電気代目安単価27円/kWh(税込)"},
      {50, {}, 0, 50, "50", "0", "※電気代目安単価0円/kWh(税込)"},
      {0, {{"F1", "abc"}, {"F1", ""}, {"F1", "1,000"}, {"F1", " 3 "}}, 10, 3, "3", "22", "※電気代目安単価10円/kWh(税込)"},
      {0.1, {{"F1", "0.2"}}, 31, 0.3, "0.3", "7", "※電気代目安単価31円/kWh(税込)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.j71.toStdString());
    MainWindow& f = ready(0);
    f.ElectricPrice = c.price;
    f.TotalFanPower = c.before;
    Summary(f.supplyFanSummary, c.supply);
    run();
    EXPECT_EQ(f.TotalFanPower, c.power);  // 0.1 + 0.2 in doubles would be 0.30000000000000004
    EXPECT_EQ(cell("J71"), c.j71);
    EXPECT_EQ(cell("J73"), c.j73);
    EXPECT_EQ(cell("A74"), c.a74);
  }
}

// Each distinct pair once (letter case ignored), three blocks side by side, then the next two rows.
TEST_F(EstimateTables, AirflowPairsAndFrequency) {
  MainWindow& f = ready(0);
  Summary(f.fanHoodPairSummary, {{"F1,H1", "40"}, {"E1,H2", "100"}, {"f1,h1", "40"}, {"X9,H1", "55"}, {"F1,", "30"},
                              {"E1,H2", "100"}},
          false);
  const QStringList log = run();
  const QStringList cells = {cell("A78"), cell("A79"), cell("L79"),  cell("R78"), cell("R79"), cell("AC79"),
                             cell("AI78"), cell("AI79"), cell("AT79"), cell("A80"), cell("A81"), cell("L81")};
  EXPECT_EQ(cells, QStringList({"給気ファン", "給気フード", "40 m3/h", "排気ファン", "排気フード", "100 m3/h", "",
                                "給気フード", "55 m3/h", "給気ファン", "", "30 m3/h"}));
  EXPECT_EQ(log.filter("m3/h").size(), 4);
  EXPECT_EQ(f.ListedCodes, QStringList({"F1,H1", "E1,H2", "X9,H1", "F1,"}));
  for (const QString& line : {B("AI78", "AY78", 4, 1), B("AI78", "AY78", 3, 9), B("AI78", "AI79", 1, 9),
                              B("AY78", "AY79", 2, 9), B("AI79", "AY79", 4, 9), B("A80", "Q80", 4, 1),
                              B("A81", "Q81", 4, 9)})
    EXPECT_TRUE(log.contains(line)) << line.toStdString();

  struct Case { int flag; QString e77; } frequencies[] = {{0, "50"}, {1, "60"}, {2, ""}};
  for (const Case& c : frequencies) {
    ready(0).FrequencyFlag = c.flag;
    const QStringList again = run();
    EXPECT_EQ(cell("E77"), c.e77) << c.flag;
    EXPECT_EQ(again.filter(R"(Range("E77"))").size(), c.e77.isEmpty() ? 0 : 1) << c.flag;
  }
}

// A block longer than its zone gets rows inserted before the next block, which moves down with the
// template's own cells instead of being written over.
TEST_F(EstimateTables, LongBlocksPushTheFollowingBlocksDown) {
  struct Case {
    const char* name;
    int plan;
    int dkRooms, supplyRooms, pairs;
    QStringList inserts;
    int power, title;
  } cases[] = {
      {"9 DK rooms fit", 3, 9, 0, 0, {}, 71, 95},
      // the DK rooms keep an empty row above the power block's title
      {"10 DK rooms", 3, 10, 0, 0, {"見積シート.Rows.InsertLikeAbove(70, 1)"}, 72, 96},
      {"11 DK rooms", 3, 11, 0, 0, {"見積シート.Rows.InsertLikeAbove(70, 2)"}, 73, 97},
      {"25 supply rooms fit", 0, 1, 25, 0, {}, 71, 95},
      {"26 supply rooms", 0, 1, 26, 0, {"見積シート.Rows.InsertLikeAbove(70, 1)"}, 72, 96},
      {"24 pairs fit", 0, 1, 1, 24, {}, 71, 95},
      {"25 pairs and 13 DK rooms", 0, 13, 1, 25,
       {"見積シート.Rows.InsertLikeAbove(95, 1)", "見積シート.Rows.InsertLikeAbove(70, 4)"}, 75, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(c.plan);
    f.StepHistory << kDkStep;
    std::vector<CellsRow> dk, supply;
    std::vector<QStringList> pairs;
    for (int i = 1; i <= c.dkRooms; ++i) dk.push_back({{0, "1階"}, {1, QString("DK%1").arg(i)}, {5, "100"}});
    for (int i = 1; i <= c.supplyRooms; ++i) supply.push_back({{0, "2階"}, {1, QString("R%1").arg(i)}});
    for (int i = 1; i <= c.pairs; ++i) pairs.push_back({QString("F%1,H1").arg(i), "40"});
    SetRowCells(f.dkTable, 1, dk);
    SetRowCells(f.supplyFanTable, 2, supply);
    Summary(f.fanHoodPairSummary, pairs, false);
    setCell("A70", "【消費電力と電気代】");
    setCell("A71", "消費電力合計");
    const QStringList log = run();
    EXPECT_EQ(log.filter("Rows.Insert"), c.inserts);
    if (!c.inserts.isEmpty()) {
      EXPECT_EQ(log.first(), c.inserts.first());
    }
    EXPECT_EQ(cell(R("A", c.power - 1)), "【消費電力と電気代】");
    EXPECT_EQ(cell(R("A", c.power - 2)), "") << "an empty row above the title";
    EXPECT_EQ(cell(R("D", c.power - 2)), "");
    EXPECT_FALSE(stored().hiddenRows.contains(c.power - 3));
    EXPECT_EQ(cell(R("A", c.power)), "消費電力合計");
    EXPECT_EQ(cell(R("J", c.power + 2)), "0");
    EXPECT_EQ(cell(R("E", c.power + 6)), "50");
    EXPECT_EQ(cell(R("A", c.title)), kTitle);
    EXPECT_EQ(cell(R("A", 59 + c.dkRooms)), QString::number(c.plan == 3 ? c.dkRooms : c.dkRooms + 1));
    if (c.supplyRooms) {
      EXPECT_EQ(cell(R("AG", 44 + c.supplyRooms)), QString("R%1").arg(c.supplyRooms));
    }
    if (c.pairs) {
      const int rows = 2 * ((c.pairs + 2) / 3);
      EXPECT_EQ(cell(R("L", c.power + 6 + rows)), "40 m3/h");  // the last row of pairs, above the title
      EXPECT_LT(c.power + 6 + rows, c.title);
    }
  }
}

// Names as long as the room master allows wrap in taller rows (two lines of 10 points: 30 points) in the rooms
// list, the DK rooms and the DK fans; a DK room is named with its floor, so that two トイレ differ.
TEST_F(EstimateTables, LongNamesWrapInTallerRows) {
  const QString longName = "リビングダイニングキッチン(吹抜け付き)";
  MainWindow& f = ready(0);
  f.StepHistory << kDkStep;
  SetRowCells(f.supplyFanTable, 2, {{{0, "1階"}, {1, longName}, {4, "給気フード"}, {10, "20"}}});
  SetRowCells(f.dkTable, 1, {{{0, "3階"}, {1, longName}, {3, "DKフード"}, {5, "60"}, {6, "12"}},
                             {{0, "2階"}, {1, "トイレ"}, {3, "DKフード"}, {5, "60"}, {6, "3.6"}},
                             {{0, "3階"}, {1, "トイレ"}, {3, "DKフード"}, {5, "60"}, {6, "3.6"}}});
  Summary(f.dkFanSummary, {{"D1", "3階" + longName}, {"D2", "2階トイレ"}, {"D2", "3階トイレ"}});
  const QStringList log = run();
  EXPECT_EQ(log.filter("RowHeight"), QStringList({R"(見積シート.Rows("45:45").RowHeight = 30)",
                                                  R"(見積シート.Rows("60:60").RowHeight = 30)",
                                                  R"(見積シート.Rows("97:97").RowHeight = 30)"}));
  EXPECT_EQ(cell("AG45"), longName);
  EXPECT_EQ(cell("D60"), "3階 " + longName);
  EXPECT_EQ(cell("D61"), "2階 トイレ");
  EXPECT_EQ(cell("D62"), "3階 トイレ");
  EXPECT_EQ(cell("D97"), "3階 " + longName);
  EXPECT_EQ(cell("D99"), "3階 トイレ");
  EXPECT_TRUE(log.contains(Range2("D97", "D97", "WrapText = true")));
}

// A page counts its taller rows: 49 rooms fill the design's page exactly, two of them with the master's longest
// names push the last rooms onto the next page, under the list's header.
TEST_F(EstimateTables, TallerRowsTakeTheirRoomOnThePage) {
  for (int longNames : {0, 2}) {
    SCOPED_TRACE(longNames);
    MainWindow& f = ready(0);
    std::vector<CellsRow> supply;
    for (int i = 1; i <= 49; ++i)
      supply.push_back({{0, "1階"}, {1, i <= longNames ? "リビングダイニングキッチン(吹抜け付き)" : QString("R%1").arg(i)},
                        {4, "給気フード"}, {10, "10"}});
    SetRowCells(f.supplyFanTable, 2, supply);
    const QStringList log = run();
    EXPECT_EQ(log.filter("CopyRange"),
              longNames ? QStringList{R"(見積シート.CopyRange("AD44:BC44", "AD91"))"} : QStringList());
    EXPECT_EQ(log.filter("RowHeight").size(), longNames);
  }
}

// A DK room whose floor and name were cleared still gets its own units, and the summary's trailing empty
// row is no unit of it.
TEST_F(EstimateTables, BreakdownTakesNoEmptySummaryRow) {
  MainWindow& f = ready(3);
  f.StepHistory << kDkStep;
  SetRowCells(f.dkTable, 1, {{{3, "DKフード"}, {5, "150"}}});
  Summary(f.dkFanSummary, {{"D2", ""}});
  const QStringList log = run();
  EXPECT_EQ(log.filter(R"(Range("AX)").filter("Value"), QStringList({V("AX96", "数量"), V("AX97", "1")}));
  EXPECT_EQ(cell("M97"), "DKファンB DK-2");
  EXPECT_EQ(f.ListedCodes, QStringList({"D2,"}));
}

// Page 1 holds the priced estimate; the design follows it there when both fit on the page, else it starts
// page 2.
TEST_F(EstimateTables, DesignFollowsTheEstimateOnPageOneWhenItFits) {
  const struct {
    int totalRow;
    bool ownPage;
  } cases[] = {{20, false}, {38, true}, {42, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.totalRow);
    MainWindow& f = ready(0);
    SetRowCells(f.supplyFanTable, 2, {{{0, "1階"}, {1, "LDK"}, {4, "給気フード"}, {10, "20.5"}},
                                  {{0, "2階"}, {1, "寝室"}, {4, "給気フード"}, {10, "13"}}});
    office.clearLog();
    WriteEstimateTables(f, *sheet, {0, c.totalRow});
    EXPECT_EQ(office.log().contains("見積シート.HPageBreaks.Add(43)"), c.ownPage);
  }
}

// Lists longer than a page continue on the next with their header rows: each page the program starts inside a
// list opens with the header, the lines pass over it in their order, a floor or DK room continuing there is
// named again, and the blocks below keep their figures.
TEST_F(EstimateTables, LongListsRepeatTheirHeaderOnEachNewPage) {
  struct Case {
    const char* name;
    int plan;
    int supplyRooms, dkRooms, fansPerDk;
    QStringList copies;  // header rows copied from the template
    QList<int> breaks;
  } cases[] = {
      // the power block starts the next page rather than run over the foot of this one
      {"49 supply rooms end on the page", 0, 49, 0, 0, {}, {43, 94}},
      {"50 supply rooms", 0, 50, 0, 0, {R"(見積シート.CopyRange("AD44:BC44", "AD94"))"}, {43, 94}},
      {"120 supply rooms", 0, 120, 0, 0,
       {R"(見積シート.CopyRange("AD44:BC44", "AD94"))", R"(見積シート.CopyRange("AD44:BC44", "AD145"))"},
       {43, 94, 145}},
      {"40 DK rooms beside 45 supply rooms", 0, 45, 40, 1, {R"(見積シート.CopyRange("A59:AB59", "A94"))"},
       {43, 94, 127}},
      {"36 DK rooms alone", 3, 0, 36, 1, {R"(見積シート.CopyRange("A59:AB59", "A95"))"}, {43, 95}},
      {"100 DK fans in 20 rooms", 3, 0, 20, 5, {}, {43, 106, 157, 208}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(c.plan);
    f.StepHistory << kDkStep;
    std::vector<CellsRow> supply, dk, house;
    std::vector<QStringList> units;
    for (int i = 1; i <= c.supplyRooms; ++i)
      supply.push_back({{0, i <= c.supplyRooms / 2 ? "1階" : "2階"}, {1, QString("R%1").arg(i)}, {4, "給気フード"},
                        {5, "1"}, {10, QString::number(10 + i / 10.0)}});
    for (int i = 1; i <= c.dkRooms; ++i) {
      const QString room = QString("DK%1").arg(i);
      dk.push_back({{0, "1階"}, {1, room}, {3, "DKフード"}, {5, "150"}, {6, "120"}});
      house.push_back({{0, "1階"}, {1, room}, {4, "30"}});
      for (int k = 1; k <= c.fansPerDk; ++k) units.push_back({QString("D%1").arg(k), "1階" + room});
    }
    SetRowCells(f.supplyFanTable, 2, supply);
    SetRowCells(f.dkTable, 1, dk);
    SetRowCells(f.roomsTable, 1, house);
    f.roomsTable->setRowCount(std::max(60, c.dkRooms + 2));
    FillCells(f.fanMaster, 3, {{{0, "D1"}, {1, "DK-1"}, {2, "DKファンA"}}, {{0, "D2"}, {1, "DK-2"}, {2, "DKファンB"}},
                                     {{0, "D3"}, {1, "DK-3"}, {2, "DKファンC"}}, {{0, "D4"}, {1, "DK-4"}, {2, "DKファンD"}},
                                     {{0, "D5"}, {1, "DK-5"}, {2, "DKファンE"}}});
    Summary(f.dkFanSummary, units);
    Summary(f.supplyFanSummary, {{"F1", "2.5"}});
    setCell("AD44", "階");
    setCell("AG44", "室名");
    setCell("A59", "エリア");
    setCell("D59", "室名");
    setCell("A70", "【消費電力と電気代】");
    const QStringList log = run();

    EXPECT_EQ(log.filter("CopyRange"), c.copies);
    QList<int> breaks;
    for (const QString& line : log.filter("HPageBreaks.Add"))
      breaks << QRegularExpression(R"(\((\d+)\))").match(line).captured(1).toInt();
    EXPECT_EQ(breaks, c.breaks);
    // Every page holds at most the rows a page prints.
    for (int i = 1; i < breaks.size(); ++i) {
      int shown = 0;
      for (int row = breaks[i - 1]; row < breaks[i]; ++row) shown += stored().hiddenRows.contains(row - 1) ? 0 : 1;
      EXPECT_LE(shown, 51) << breaks[i];
    }

    // The lines in their order, the header rows passed over; a floor that goes on is named again.
    QStringList rooms, areas, floors;
    QList<int> copiedRows;
    for (const QString& copy : c.copies) copiedRows << QRegularExpression(R"~((\d+)"\)$)~").match(copy).captured(1).toInt();
    for (int i = 0; i < copiedRows.size(); ++i)
      EXPECT_EQ(cell(R(c.copies[i].contains("AD44") ? "AG" : "D", copiedRows[i])), "室名") << copiedRows[i];
    for (int row = 45, n = 0; n < c.supplyRooms; ++row) {
      if (copiedRows.contains(row)) continue;
      ++n;
      rooms << cell(R("AG", row));
      areas << cell(R("AK", row));
      if (!cell(R("AD", row)).isEmpty()) floors << cell(R("AD", row));
    }
    QStringList expectedRooms, expectedAreas;
    for (int i = 1; i <= c.supplyRooms; ++i) {
      expectedRooms << QString("R%1").arg(i);
      expectedAreas << QString::number(10 + i / 10.0);
    }
    EXPECT_EQ(rooms, expectedRooms);
    EXPECT_EQ(areas, expectedAreas);
    if (c.supplyRooms > 0) {
      EXPECT_EQ(floors.first(), "1階");
      EXPECT_EQ(floors.last(), "2階");
      EXPECT_EQ(floors.size(), 2 + c.copies.filter("AD44").size());
    }
    QStringList dkRooms, expectedDk;
    for (int row = 60, n = 0; n < c.dkRooms; ++row) {
      if (copiedRows.contains(row)) continue;
      dkRooms << cell(R("D", row));
      expectedDk << QString("1階 DK%1").arg(++n);
    }
    EXPECT_EQ(dkRooms, expectedDk);
    // The block after the lists keeps its title above its figures.
    const int power = 70 + std::max({0, 45 + c.supplyRooms - 70, 60 + c.dkRooms + 1 - 70}) +
                      static_cast<int>(copiedRows.size());
    EXPECT_EQ(cell(R("A", power)), "【消費電力と電気代】");
    EXPECT_EQ(cell(R("J", power + 1)), "2.5");

    // The DK fans: each page inside the list opens with its header, and the room goes on named there.
    int fans = 0;
    const int title = RowOf(kTitle);
    for (int row = title + 2; !cell(R("AX", row)).isEmpty(); ++row) {
      if (cell(R("AX", row)) == "数量") {
        EXPECT_TRUE(breaks.contains(row)) << row;
        EXPECT_FALSE(cell(R("D", row + 1)).isEmpty()) << row;
        continue;
      }
      ++fans;
    }
    EXPECT_EQ(fans, c.dkRooms * c.fansPerDk);
  }
}
