// The summary tables: every designed unit unfolded into one row of its product group.
#include "estimate/Estimate.h"
#include "tests/main/MainFixture.h"

namespace {

void Choose(ChoiceBox* box, const QString& text) {
  box->setItems({text});
  box->setItemIndex(0);
}

// Data rows of a summary table, columns from 1 joined by "|". The pair table keeps no trailing empty row.
QStringList Data(TextGrid* g, bool pairs = false) {
  QStringList rows;
  const int last = g->rowCount() - (pairs ? 1 : 2);
  for (int r = 1; r <= last; ++r) {
    QStringList cells;
    for (int c = 1; c < g->colCount(); ++c) cells << g->cell(c, r);
    rows << cells.join(u'|');
  }
  return rows;
}

void SetRow(TextGrid* g, int row, const QStringList& cells) {
  if (g->rowCount() <= row) g->setRowCount(row + 1);
  for (int c = 0; c < cells.size(); ++c) g->setCell(c, row, cells[c]);
}

}  // namespace

class Summaries : public MainFixture {
 protected:
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    // Fans: name 2, part number 1, power 5 / 7.
    FillCells(f.fanMaster, 25,
              {{{0, "F1"}, {1, "SF-1"}, {2, "給気ファンA"}, {5, "4"}, {7, "5"}},
               {{0, "F2"}, {1, "SF-2+FL-2"}, {2, "給気ファンセット"}, {5, "6"}, {7, "7"}},
               {{0, "F8"}, {1, "sf-2"}, {2, "給気ファンB"}, {5, "99"}},
               {{0, "FL"}, {1, "FL-2"}, {2, "フィルター"}},
               {{0, "E1"}, {1, "EF-1"}, {2, "排気ファンA"}},
               {{0, "E2"}, {1, "EF-2+FL-2"}, {2, "排気ファンセット"}},
               {{0, "E4"}, {1, "EF-2"}, {2, "排気ファンB"}},
               {{0, "D1"}, {1, "DF-1"}, {2, "ダクトファン"}},
               {{0, "V1"}, {1, "SV-1"}, {2, "給気口A"}},
               {{0, "K1"}, {1, "DK-1"}, {2, "DKファン1"}},
               {{0, "K2"}, {1, "DK-2"}, {2, "DKファン2"}},
               {{0, "X1"}, {1, "XX+NONE"}, {2, "部品欠けセット"}, {5, "3"}}});
    // Hoods: part number 2, name 3.
    FillCells(f.hoodMaster, 13,
              {{{0, "H1"}, {2, "HA"}, {3, "給気フードA"}},
               {{0, "H2"}, {2, "HB+HC"}, {3, "二部フード"}},
               {{0, "H3"}, {2, "hb"}, {3, "フードB"}},
               {{0, "H4"}, {2, "HC"}, {3, "フードC"}},
               {{0, "H5"}, {2, "HE"}, {3, "排気フードE"}},
               {{0, "H6"}, {2, "HB+NONE"}, {3, "片側欠けフード"}},
               {{0, "DH"}, {2, "DH-1"}, {3, "DKフード"}}});
    FillCells(f.colourMaster, 9,
              {{{0, "C1"}, {1, "ホワイト"}, {8, "○"}}, {{0, "C2"}, {1, "ブラック"}}, {{0, "C3"}, {1, "ベージュ"}, {8, "○"}}});
    // Airflows: fan 0, hood 3, 50 Hz 6, 60 Hz 7; two rows for each pair (exhaust reads the first, DK the last).
    FillCells(f.airflowMaster, 8,
              {{{0, "E1"}, {3, "H5"}, {6, "100"}, {7, "110"}},
               {{0, "E1"}, {3, "H5"}, {6, "90"}, {7, "95"}},
               {{0, "E2"}, {3, "H5"}, {6, "80"}, {7, "85"}},
               {{0, "K1"}, {3, "DH"}, {6, "50"}, {7, "55"}},
               {{0, "K1"}, {3, "DH"}, {6, "60"}, {7, "65"}}});
    Choose(f.exhaustColourChoice, "ブラック");
    ClearSummaryGrids(f);
    return f;
  }
  void build(MainWindow& f) {
    ClearSummaryGrids(f);
    BuildSummaryGrids(f);
  }
};

TEST_F(Summaries, NothingDesignedLeavesOneEmptyRowAndNoPairRow) {
  MainWindow& f = ready();
  build(f);
  for (TextGrid* g : {f.exhaustFanSummary, f.supplyFanSummary, f.hoodSummary, f.dkFanSummary, f.dkHoodSummary,
                      f.supplyVentSummary, f.filterSummary})
    EXPECT_EQ(g->rowCount(), 2) << g->objectName().toStdString();
  EXPECT_EQ(f.fanHoodPairSummary->rowCount(), 1);
  EXPECT_EQ(f.SummaryRowCounts, (std::array<int32_t, 8>{}));
  EXPECT_EQ(f.supplyFanSummary->cell(1, 0), "CD");
  EXPECT_EQ(f.supplyFanSummary->cell(2, 0), "消費電力");
  EXPECT_EQ(f.fanHoodPairSummary->cell(1, 0), "ファン+フードCD");
}

TEST_F(Summaries, SupplyRowsUnfoldUnitByUnit) {
  struct Case {
    const char* name;
    QStringList row;  // supply fan table from column 0
    int frequency;
    QStringList supply, hoods, pairs, filters;
  };
  const std::vector<Case> cases = {
      {"two extra units of a two-part hood", {"1階", "居間", "", "給気ファンA", "二部フード", "2", "", "", "130"}, 0,
       {"F1|4", "F1|4", "F1|4"},
       {"H3|C2", "H4|C2", "H3|C2", "H4|C2", "H3|C2", "H4|C2"},
       {"F1,H2|130|1階居間", "F1,H2|130|1階居間", "F1,H2|130|1階居間"}, {}},
      {"fan and filter set, counted by its fan part", {"2階", "寝室", "", "給気ファンセット", "給気フードA", "", "", "", "60"}, 1,
       {"F8|7"}, {"H1|C2"}, {"F2,H1|60|2階寝室"}, {"FL"}},
      {"set whose parts the master lacks", {"2階", "寝室", "", "部品欠けセット", "給気フードA", "x"}, 0,
       {"|3"}, {"H1|C2"}, {"X1,H1||2階寝室"}, {""}},
      {"a hood set with one part missing", {"1階", "和室", "", "給気ファンA", "片側欠けフード", "0"}, 0,
       {"F1|4"}, {"H3|C2"}, {"F1,H6||1階和室"}, {}},
      {"fan without hood", {"1階", "居間", "", "給気ファンA", ""}, 0, {}, {}, {}, {}},
      {"hood but a fan the master lacks", {"1階", "居間", "", "無いファン", "給気フードA", "1"}, 0,
       {}, {"H1|C2", "H1|C2"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready();
    f.FrequencyFlag = c.frequency;
    SetRow(f.supplyFanTable, 2, c.row);
    build(f);
    EXPECT_EQ(Data(f.supplyFanSummary), c.supply);
    EXPECT_EQ(Data(f.hoodSummary), c.hoods);
    EXPECT_EQ(Data(f.fanHoodPairSummary, true), c.pairs);
    EXPECT_EQ(Data(f.filterSummary), c.filters);
    EXPECT_EQ(f.SummaryRowCounts[1], static_cast<int>(c.supply.size()));
    EXPECT_EQ(f.SummaryRowCounts[6], static_cast<int>(c.pairs.size()));
  }
}

TEST_F(Summaries, ExhaustPlacesDuctsAndVents) {
  MainWindow& f = ready();
  TextGrid* e = f.exhaustFanTable;
  SetRow(e, 3, {"1階トイレ", "排気ファンA", "2階トイレ", "○", "排気ファンA", "1階浴室", "○", "排気ファンセット"});
  SetRow(e, 4, {"", "", "", "", "", "", "", "", "2階納戸", "○", "無いファン"});
  Choose(f.exhaustHoodChoice, "排気フードE");
  TextGrid* d = f.ductTable;
  d->setRowCount(4);
  for (int r : {1, 2, 3}) d->addCheckBox(0, r, r != 2);
  SetRow(d, 1, {"", "1階", "洗面", "", "", "ダクトファン"});
  SetRow(d, 2, {"", "1階", "納戸", "", "", "ダクトファン"});  // not ticked
  SetRow(d, 3, {"", "2階", "洗面", "", "", "無いファン"});    // not counted: no duct hood for it
  Choose(f.ductHoodChoice, "二部フード");
  TextGrid* v = f.supplyVentTable;
  SetRow(v, 1, {"1階", "居間", "", "給気フードA", "給気口A", "2"});
  SetRow(v, 2, {"1階", "和室", "", " - ", "給気口A", "1"});
  SetRow(v, 3, {"2階", "寝室", "", "給気フードA", "給気口A", "x"});
  build(f);
  EXPECT_EQ(Data(f.exhaustFanSummary), QStringList({"D1", "E1", "E1", "E4"}));
  EXPECT_EQ(Data(f.filterSummary), QStringList({"FL"}));
  EXPECT_EQ(Data(f.supplyVentSummary), QStringList({"V1", "V1", "V1"}));
  EXPECT_EQ(Data(f.fanHoodPairSummary, true),
            QStringList({"E1,H5|100|1階トイレ", "E1,H5|100|2階トイレ", "E2,H5|80|1階浴室"}));
  // Vents, the duct hood set per counted duct fan, then one exhaust hood per exhaust fan.
  EXPECT_EQ(Data(f.hoodSummary),
            QStringList({"H1|C2", "H1|C2", "H3|C2", "H4|C2", "H5|C2", "H5|C2", "H5|C2"}));

  f.FrequencyFlag = 1;
  Choose(f.exhaustHoodChoice, "二部フード");  // a two-part exhaust hood: all second parts first
  build(f);
  EXPECT_EQ(Data(f.fanHoodPairSummary, true), QStringList({"E1,H2||1階トイレ", "E1,H2||2階トイレ", "E2,H2||1階浴室"}));
  EXPECT_EQ(Data(f.hoodSummary).mid(4), QStringList({"H4|C2", "H4|C2", "H4|C2", "H3|C2", "H3|C2", "H3|C2"}));

  Choose(f.exhaustHoodChoice, "無いフード");
  build(f);
  EXPECT_EQ(Data(f.fanHoodPairSummary, true).first(), "E1,||1階トイレ");
  EXPECT_EQ(Data(f.hoodSummary).size(), 4);
}

TEST_F(Summaries, DkBreakdownUnfoldedPerCandidate) {
  struct Case {
    const char* name;
    QStringList row;  // DK table from column 0; column 7 units, column 12 the breakdown
    QStringList fans, hoods, pairs;
  };
  const auto row = [](const QString& type, const QString& hood, const QString& units, const QString& breakdown) {
    return QStringList{"1階", "LDK", type, hood, "", "", "", units, "", "", "", "", breakdown};
  };
  const std::vector<Case> cases = {
      {"two candidates of one unit each", row("DK型", "DKフード", "2", "K1:1,K2:1,"), {"K1|1階LDK", "K2|1階LDK"},
       {"DH", "DH"}, {"K1,DH|60|1階LDK", "K2,DH||1階LDK"}},
      {"a candidate with count 0 gives nothing", row("DK型", "DKフード", "2", "K1:0,K2:2,"),
       {"K2|1階LDK", "K2|1階LDK"}, {"DH", "DH"}, {"K2,DH||1階LDK", "K2,DH||1階LDK"}},
      {"a hood the master lacks", row("DK型", "無いフード", "1", "K1:1,"), {"K1|1階LDK"}, {}, {"K1,||1階LDK"}},
      {"a piece without colon and a non-digit count", row("DK型", "DKフード", "1", "K1,K2:x,K1:1,"), {"K1|1階LDK"},
       {"DH"}, {"K1,DH|60|1階LDK"}},
      {"no type chosen", row("", "DKフード", "1", "K1:1,"), {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready();
    SetRow(f.dkTable, 1, c.row);
    build(f);
    EXPECT_EQ(Data(f.dkFanSummary), c.fans);
    EXPECT_EQ(Data(f.dkHoodSummary), c.hoods);
    EXPECT_EQ(Data(f.fanHoodPairSummary, true), c.pairs);
    EXPECT_TRUE(Data(f.hoodSummary).isEmpty());  // DK hoods take no colour row
  }
}

TEST_F(Summaries, PairAirflowFollowsTheFrequency) {
  struct Case {
    int frequency;
    QString exhaust, dk;  // exhaust: first matching airflow row; DK: last matching row
  };
  for (const Case& c : std::vector<Case>{{0, "100", "60"}, {1, "110", "65"}}) {
    SCOPED_TRACE(c.frequency);
    MainWindow& f = ready();
    f.FrequencyFlag = c.frequency;
    Choose(f.exhaustHoodChoice, "排気フードE");
    SetRow(f.exhaustFanTable, 3, {"1階トイレ", "排気ファンA"});
    SetRow(f.dkTable, 1, {"1階", "LDK", "DK型", "DKフード", "", "", "", "1", "", "", "", "", "K1:1,"});
    build(f);
    EXPECT_EQ(Data(f.fanHoodPairSummary, true),
              QStringList({"E1,H5|" + c.exhaust + "|1階トイレ", "K1,DH|" + c.dk + "|1階LDK"}));
  }
}

TEST_F(Summaries, HoodColourFromTheChoiceOrTheDefault) {
  struct Case {
    QString choice;
    bool defaultMarked;
    QString colour;
  };
  for (const Case& c : std::vector<Case>{{"ブラック", true, "C2"}, {"BLACKless", true, "C1"}, {"", false, ""}}) {
    MainWindow& f = ready();
    Choose(f.exhaustColourChoice, c.choice);
    if (!c.defaultMarked)
      for (int r = 1; r < f.colourMaster->rowCount(); ++r) f.colourMaster->setCell(8, r, "");
    SetRow(f.supplyFanTable, 2, {"1階", "居間", "", "給気ファンA", "給気フードA"});
    build(f);
    EXPECT_EQ(Data(f.hoodSummary), QStringList({"H1|" + c.colour})) << c.choice.toStdString();
  }
}

TEST_F(Summaries, ClearEmptiesTablesAndCounters) {
  MainWindow& f = ready();
  SetRow(f.supplyFanTable, 2, {"1階", "居間", "", "給気ファンA", "給気フードA", "1", "", "", "130"});
  build(f);
  ASSERT_EQ(f.SummaryRowCounts[1], 2);
  ClearSummaryGrids(f);
  EXPECT_EQ(f.SummaryRowCounts, (std::array<int32_t, 8>{}));
  for (TextGrid* g : {f.supplyFanSummary, f.hoodSummary, f.fanHoodPairSummary}) {
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->cell(1, 1), "");
  }
  EXPECT_EQ(f.supplyFanSummary->cell(1, 0), "CD");  // the header stays
}
