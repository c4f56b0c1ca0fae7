/*
 * Tests the local-parts page, where a 150φ and a 100φ table of seven columns pair an outdoor hood
 * row with the indoor fan row below it. The fixture fills small series, hood, colour and fan
 * masters and a three-item exhaust colour box, then shows the page with a five-step history.
 * Picking a series and leaving its box stores the series code and sets the hood list. Editing a
 * product then fills colour, part number and price from the masters, the colour depending on the
 * hood's colour kind and the plan. History navigation, the estimate button and popup readability
 * are covered too.
 */
#include <QAbstractItemView>
#include <QApplication>

#include "main/steps/LocalParts.h"
#include "tests/main/MainFixture.h"

namespace {
// The mark the masters use for a set flag; every flag cell below holds it or nothing.
const QString kO = "○";
const QStringList kHistory{"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計", "局所換気部材"};
}  // namespace

// The local-parts page over small masters: series, hoods of every colour kind, colours and fans.
class LocalParts : public MainFixture {
 protected:
  // Fresh masters on each call keep loop cases apart; plan and exhaustColour are the inputs the
  // colour rules read.
  MainWindow& ready(int plan = 0, const QString& exhaustColour = "シルバー") {
    MainWindow& f = create();
    script->shown.clear();
    // Series: 5 outdoor 100φ, 6 outdoor 150φ, 7 in use.
    FillCells(f.hoodSeriesMaster, 8, {{{0, "S1"}, {1, "シリーズA"}, {5, kO}, {6, kO}, {7, kO}},
                                     {{0, "S2"}, {1, "Series-B"}, {6, kO}, {7, kO}},
                                     {{0, "S3"}, {1, "シリーズC"}, {5, kO}, {6, kO}},
                                     {{0, "S4"}, {1, "シリーズD"}, {5, kO}, {7, kO}}});
    // Hoods: 1 series, 2 part number, 3 name, 5 price, 6 delivery class, 7 colour kind.
    FillCells(f.hoodMaster, 13,
              {{{0, "H1"}, {1, "S1"}, {2, "PF-1"}, {3, "フード甲"}, {5, "8000"}, {6, "1"}, {7, "3"}},
               {{0, "H2"}, {1, "S1"}, {2, "PF-2"}, {3, "フード乙"}, {5, "5000"}, {6, "2"}, {7, "2"}},
               {{0, "H3"}, {1, "S1"}, {2, "PF-3"}, {3, "フード丙"}, {5, "3000"}, {6, "1"}, {7, "1"}},
               {{0, "H4"}, {1, "S2"}, {2, "PF-4"}, {3, "Hood-D"}, {5, "6000"}, {6, "2"}, {7, "3"}},
               {{0, "H5"}, {1, "S4"}, {2, "PF-5"}, {3, "フード戊"}, {5, "4000"}, {6, "3"}}});
    // Colours: 1 name, 2 suffix, 6 offered for kind 3, 7 delivery counts, 8 kind 2.
    FillCells(f.colourMaster, 9, {{{0, "C1"}, {1, "シルバー"}, {2, "S"}, {6, kO}, {7, kO}},
                                     {{0, "C2"}, {1, "ブラック"}, {2, "K"}, {6, kO}, {8, kO}},
                                     {{0, "C3"}, {1, "ホワイト"}, {2, "W"}, {6, kO}, {7, kO}, {8, kO}},
                                     {{0, "C4"}, {1, "ブラウン"}, {2, "B"}, {8, kO}}});
    // Fans: 1 part number, 2 name, 8 price, 11 offered, 18 local 100φ, 19 local 150φ.
    FillCells(f.fanMaster, 25,
              {{{0, "F1"}, {1, "VF-1"}, {2, "浴室扇"}, {8, "12000"}, {11, kO}, {19, kO}},
               {{0, "F2"}, {1, "VF-2"}, {2, "Range-Fan"}, {8, "20000"}, {11, kO}, {18, kO}, {19, kO}},
               {{0, "F3"}, {1, "VF-3"}, {2, "旧型扇"}, {8, "9000"}, {18, kO}, {19, kO}},
               {{0, "F4"}, {1, "VF-4"}, {2, "トイレ扇"}, {8, "7000"}, {11, kO}, {18, kO}}});
    // グリーン is offered but absent from the colour master, so a case can check an exhaust colour
    // that is no colour.
    f.exhaustColourChoice->setItems({"シルバー", "ブラック", "グリーン"});
    f.exhaustColourChoice->setText(exhaustColour);
    f.PlanTypeFlag = plan;
    f.StepHistory = kHistory;
    f.UpdateStepButtons();
    f.HideCurrentPage();
    f.ShowLocalPartsStep(true);
    return f;
  }
  // Table 1 is the 150φ grid and any other number the 100φ grid; box follows the same rule.
  TextGrid* grid(int table) const { return table == 1 ? form->localParts150Table : form->localParts100Table; }
  ChoiceBox* box(int table) const { return table == 1 ? form->localSeries150Choice : form->localSeries100Choice; }
  // Picks the series by name and leaves the box, as a user does.
  void series(int table, const QString& name) {
    ChoiceBox* b = box(table);
    b->userPick(-1);  // drops the list down
    // Looked up in the list just dropped down, so the name must be one offered for this table's
    // size.
    const int i = static_cast<int>(b->items().indexOf(name));
    ASSERT_GE(i, 0) << name.toStdString();
    b->userPick(i);
    // Leaving the box is what stores the series code; a pick alone does not.
    b->userLeave();
  }
  // Columns 3 to 6: product, colour, part number and price.
  QStringList filled(int table, int row) const { return grid(table)->rowTexts(row).mid(3, 4); }
};

// Row 0 carries the title; each odd hood row merges its number and place cells with the indoor row
// below, and indoor rows show a fixed dash as colour.
TEST_F(LocalParts, PageLayoutAndEditableCells) {
  MainWindow& f = ready();
  EXPECT_EQ(f.stepPages->activePage(), StageLocalParts);
  EXPECT_EQ(f.DesignStage, StageLocalParts);
  struct Table { int table; QString title; QString first; QString last; } tables[] = {
      {1, "150Φ", "局所①", "局所⑤"}, {2, "100Φ", "局所⑥", "局所⑩"}};
  for (const Table& t : tables) {
    SCOPED_TRACE(t.table);
    TextGrid* g = grid(t.table);
    ASSERT_EQ(g->colCount(), 7);
    ASSERT_EQ(g->rowCount(), 11);
    EXPECT_EQ(g->rowTexts(0), QStringList({t.title, "設置場所", "品名", "", "カラー", "品番", "金額"}));
    EXPECT_EQ(g->cell(0, 1), t.first);
    EXPECT_EQ(g->cell(0, 9), t.last);
    for (int r = 1; r <= 10; ++r) {
      EXPECT_EQ(g->cell(2, r), r % 2 ? "屋外側" : "屋内側") << r;
      EXPECT_EQ(g->cell(4, r), r % 2 ? "" : "－") << r;
    }
    EXPECT_TRUE(g->isMergedOrigin(2, 0));
    for (int r : {1, 3, 5, 7, 9}) {
      EXPECT_TRUE(g->isMergedOrigin(0, r)) << r;
      EXPECT_TRUE(g->isMergedOrigin(1, r)) << r;
    }
    // Only place, product and the hood rows' colour take input.
    for (int r = 0; r <= 10; ++r)
      for (int c = 0; c < 7; ++c) {
        // For example (4,1) takes a hood colour while (4,2), an indoor row, does not; row 0 and
        // columns 0, 2, 5 and 6 never take input.
        const bool editable = r >= 1 && (c == 1 || c == 3 || (c == 4 && r % 2 == 1));
        EXPECT_EQ(g->userEdit(c, r, "入力"), editable) << c << "," << r;
      }
  }
}

// 150φ lists S1 and S2, marked in columns 6 and 7; 100φ lists S1 and S4. S3 lacks the in-use mark
// and appears in neither.
TEST_F(LocalParts, SeriesListsAndStoredSeriesCode) {
  MainWindow& f = ready();
  struct Case { int table; QStringList names; QString pick; QString code; QString* stored; } cases[] = {
      {1, {"シリーズA", "Series-B"}, "Series-B", "S2", &f.Hood150SeriesCode},
      {2, {"シリーズA", "シリーズD"}, "シリーズD", "S4", &f.Hood100SeriesCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    ChoiceBox* b = box(c.table);
    b->userPick(-1);
    EXPECT_EQ(b->items(), c.names);
    EXPECT_EQ(b->itemIndex(), -1);
    b->userPick(1);
    EXPECT_EQ(*c.stored, "");  // stored only when the box is left
    b->userLeave();
    EXPECT_EQ(*c.stored, c.code);
    b->userPick(-1);  // dropping down again keeps the choice
    EXPECT_EQ(b->text(), c.pick);
  }
  // The remembered choice is found again ignoring letter case.
  f.hoodSeriesMaster->setCell(1, 2, "SERIES-B");
  // S2 renamed in upper case is still chosen and shown with the master's new text.
  box(1)->userPick(-1);
  EXPECT_EQ(box(1)->text(), "SERIES-B");
}

TEST_F(LocalParts, ProductAndColourLists) {
  MainWindow& f = ready();
  // Without a series the hood row offers nothing.
  EXPECT_EQ(grid(1)->editorItems(3, 1), QStringList());  // no series yet
  series(1, "シリーズA");
  series(2, "シリーズD");
  EXPECT_EQ(grid(1)->editorItems(3, 3), QStringList({"フード甲", "フード乙", "フード丙"}));
  // S4 has only H5, so the 100φ hood list holds one name.
  EXPECT_EQ(grid(2)->editorItems(3, 9), QStringList({"フード戊"}));
  // Indoor parts: offered fans marked for the table's size.
  EXPECT_EQ(grid(1)->editorItems(3, 2), QStringList({"浴室扇", "Range-Fan"}));
  // Row 10 is an indoor row of the 100φ table, so fans marked in column 18 are listed: F2 and F4,
  // not F3, which is not offered.
  EXPECT_EQ(grid(2)->editorItems(3, 10), QStringList({"Range-Fan", "トイレ扇"}));

  // Kind 3 offers colours marked in column 6 and kind 2 those in column 8; H3's kind 1 gets the
  // single " - " and an unknown hood no list.
  struct Case { QString hood; QStringList colours; } cases[] = {
      {"フード甲", {"シルバー", "ブラック", "ホワイト"}},  // kind 3
      {"フード乙", {"ブラック", "ホワイト", "ブラウン"}},  // kind 2
      {"フード丙", {" - "}},
      {"どこにもないフード", {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(grid(1)->userEdit(3, 1, c.hood));
    EXPECT_EQ(grid(1)->editorItems(4, 1), c.colours) << c.hood.toStdString();
  }

  // Another series changes the list, not the rows already filled.
  ASSERT_TRUE(grid(1)->userEdit(3, 3, "フード丙"));
  // Picking S2 without leaving keeps the old list; only leaving switches the list and code, and
  // row 3 keeps フード丙 from S1.
  box(1)->userPick(1);
  EXPECT_EQ(grid(1)->editorItems(3, 5), QStringList({"フード甲", "フード乙", "フード丙"}));
  box(1)->userLeave();
  EXPECT_EQ(grid(1)->editorItems(3, 5), QStringList({"Hood-D"}));
  EXPECT_EQ(filled(1, 3), QStringList({"フード丙", " - ", "PF-3 [受20]", "3000"}));
  EXPECT_EQ(f.Hood150SeriesCode, "S2");
}

// Each case runs on both tables; odd rows first hold フード丙 so anything stale would show. The part
// number takes the colour's suffix for kind 3. Delivery class 2 adds " [納期確認]", class 3 adds
// nothing, and class 1 adds " [受20]" unless a kind-3 colour lacks its column 7 mark: フード甲 with
// シルバー gives PF-1S [受20], with ブラック PF-1K.
TEST_F(LocalParts, PartNumberColourSuffixDeliveryAndPrice) {
  // (plan, exhaust colour, row, product, colour picked afterwards or none) -> colour, part number, price.
  struct Case {
    const char* name; int plan; QString exhaust; int row; QString product; QString pick;
    // Expected colour, part number and price, columns 4 to 6.
    QStringList expected;
  } cases[] = {
      {"kind 3, colour with delivery", 0, "シルバー", 1, "フード甲", "", {"シルバー", "PF-1S [受20]", "8000"}},
      {"kind 3, colour without delivery", 0, "シルバー", 1, "フード甲", "ブラック", {"ブラック", "PF-1K", "8000"}},
      // The colour cell keeps what the row's earlier hood left there (" - "), which is no colour.
      {"kind 3 on plan 3: no colour yet", 3, "シルバー", 1, "フード甲", "", {" - ", "", ""}},
      {"kind 3 on plan 3, colour chosen", 3, "シルバー", 1, "フード甲", "ホワイト", {"ホワイト", "PF-1W [受20]", "8000"}},
      {"kind 3, exhaust colour not a colour", 0, "グリーン", 1, "フード甲", "", {"グリーン", "", ""}},
      {"kind 3, class 2, name in other case", 0, "ブラック", 5, "hood-d", "ホワイト", {"ホワイト", "PF-4W [納期確認]", "6000"}},
      {"kind 2: automatic colour, no suffix", 0, "シルバー", 3, "フード乙", "", {"ホワイト", "PF-2 [納期確認]", "5000"}},
      {"kind 2: a picked colour gives way", 0, "シルバー", 3, "フード乙", "ブラウン", {"ホワイト", "PF-2 [納期確認]", "5000"}},
      {"other kind: no colour", 0, "シルバー", 7, "フード丙", "", {" - ", "PF-3 [受20]", "3000"}},
      {"other kind, class 3: no mark", 0, "シルバー", 9, "フード戊", "", {" - ", "PF-5", "4000"}},
      {"unknown hood", 0, "シルバー", 1, "謎のフード", "", {" - ", "", ""}},
      {"indoor part", 0, "シルバー", 2, "浴室扇", "", {"－", "VF-1", "12000"}},
      {"indoor part by master, not list", 0, "シルバー", 4, "旧型扇", "", {"－", "VF-3", "9000"}},
      {"indoor part, other case", 0, "シルバー", 6, "range-fan", "", {"－", "VF-2", "20000"}},
      {"unknown indoor part", 0, "シルバー", 8, "謎のファン", "", {"－", "", ""}},
      {"hood name on an indoor row", 0, "シルバー", 10, "フード甲", "", {"－", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Plan 0 takes the exhaust colour for a kind-3 hood, plan 3 waits for a pick, and kind 2 sets
    // ホワイト whatever is picked.
    ready(c.plan, c.exhaust);
    for (int table : {1, 2}) {
      TextGrid* g = grid(table);
      // A row filled before: nothing of it may stay.
      if (c.row % 2) {
        ASSERT_TRUE(g->userEdit(3, c.row, "フード丙"));
        ASSERT_EQ(g->cell(5, c.row), "PF-3 [受20]");
      }
      // Names match the masters ignoring letter case, as hood-d and range-fan show.
      ASSERT_TRUE(g->userEdit(3, c.row, c.product));
      if (!c.pick.isEmpty()) {
        // The pick must be offered, so the kind-2 case also shows a valid pick being replaced.
        ASSERT_TRUE(g->editorItems(4, c.row).contains(c.pick));
        g->userEdit(4, c.row, c.pick);
      }
      EXPECT_EQ(g->rowTexts(c.row).mid(4, 3), c.expected) << table;
    }
  }
}

// Prices read as the estimate's sheet shows them ("8,000"); the cells keep the master's text the sheet is
// written from.
TEST_F(LocalParts, PricesShowThousandsSeparated) {
  ready();
  TextGrid* g = grid(1);
  struct Case { int row; QString product, cell, shown; } cases[] = {
      {1, "フード甲", "8000", "8,000"},
      {2, "Range-Fan", "20000", "20,000"},
      {4, "謎のファン", "", ""},
  };
  // The cell keeps the master text; only the display role adds separators, and an empty price
  // stays empty.
  for (const Case& c : cases) {
    ASSERT_TRUE(g->userEdit(3, c.row, c.product));
    EXPECT_EQ(g->cell(6, c.row), c.cell) << c.row;
    EXPECT_EQ(g->model()->index(c.row, 6).data(Qt::DisplayRole).toString(), c.shown) << c.row;
  }
  // The header is no price.
  EXPECT_EQ(g->model()->index(0, 6).data(Qt::DisplayRole).toString(), "金額");
}

// On plan 3 a kind-3 hood fills nothing until a colour is chosen.
TEST_F(LocalParts, ColourEditFillsTheRow) {
  ready(3);
  TextGrid* g = grid(1);
  ASSERT_TRUE(g->userEdit(3, 1, "フード甲"));
  ASSERT_EQ(filled(1, 1), QStringList({"フード甲", "", "", ""}));
  ASSERT_TRUE(g->userEdit(4, 1, "シルバー"));
  EXPECT_EQ(filled(1, 1), QStringList({"フード甲", "シルバー", "PF-1S [受20]", "8000"}));
  // A product changed to one of another kind rewrites the colour and the part number.
  ASSERT_TRUE(g->userEdit(3, 1, "フード丙"));
  EXPECT_EQ(filled(1, 1), QStringList({"フード丙", " - ", "PF-3 [受20]", "3000"}));
}

// Clearing the product empties colour, part number and price but keeps number, place and side.
TEST_F(LocalParts, ClearingAProductEmptiesItsRow) {
  MainWindow& f = ready();
  TextGrid* g = grid(2);
  ASSERT_TRUE(g->userEdit(1, 1, "浴室"));
  ASSERT_TRUE(g->userEdit(3, 1, "フード甲"));
  ASSERT_TRUE(g->userEdit(3, 2, "トイレ扇"));
  ASSERT_TRUE(g->userEdit(3, 1, ""));
  ASSERT_TRUE(g->userEdit(3, 2, ""));
  EXPECT_EQ(g->rowTexts(1), QStringList({"局所⑥", "浴室", "屋外側", "", "", "", ""}));
  EXPECT_EQ(g->rowTexts(2), QStringList({"", "", "屋内側", "", "", "", ""}));
  f.GoToStep("局所換気部材");  // the indoor row's "－" returns with the next showing
  EXPECT_EQ(g->cell(4, 2), "－");
}

// Going back through the history keeps both tables, both boxes and DesignStage.
TEST_F(LocalParts, HistoryKeepsThePartsAndNextEmptiesThem) {
  MainWindow& f = ready();
  series(1, "シリーズA");
  series(2, "シリーズD");
  for (int table : {1, 2}) {
    ASSERT_TRUE(grid(table)->userEdit(1, 3, "台所"));
    ASSERT_TRUE(grid(table)->userEdit(3, 3, "フード丙"));
    ASSERT_TRUE(grid(table)->userEdit(3, 4, "Range-Fan"));
  }
  f.DesignStage = StageExhaustFan;  // a re-design may have moved it: the history leaves it alone
  f.GoToStep("顧客情報");
  f.GoToStep("局所換気部材");
  EXPECT_EQ(f.DesignStage, StageExhaustFan);
  EXPECT_EQ(box(1)->text(), "シリーズA");
  for (int table : {1, 2}) {
    EXPECT_EQ(grid(table)->rowTexts(3), QStringList({table == 1 ? "局所②" : "局所⑦", "台所", "屋外側", "フード丙",
                                                      " - ", "PF-3 [受20]", "3000"}));
    EXPECT_EQ(filled(table, 4), QStringList({"Range-Fan", "－", "VF-2", "20000"}));
  }

  // Reached again forward: both tables and both boxes start empty; the series stay until a box is left.
  f.StepHistory = kHistory.mid(0, 4);
  script->answer(msg::Answer::Yes);
  f.FinishDesign();
  EXPECT_EQ(f.stepPages->activePage(), StageLocalParts);
  EXPECT_EQ(f.DesignStage, StageLocalParts);
  EXPECT_EQ(f.StepHistory, kHistory);
  for (int table : {1, 2}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(box(table)->itemIndex(), -1);
    EXPECT_EQ(grid(table)->rowTexts(3), QStringList({table == 1 ? "局所②" : "局所⑦", "", "屋外側", "", "", "", ""}));
    // Indoor rows keep only their dash after the reset.
    EXPECT_EQ(filled(table, 4), QStringList({"", "－", "", ""}));
  }
  EXPECT_EQ(f.Hood150SeriesCode, "S1");
  EXPECT_EQ(f.Hood100SeriesCode, "S4");
  // Leaving the now-empty 150φ box clears its stored code.
  box(1)->userLeave();
  EXPECT_EQ(f.Hood150SeriesCode, "");
}

// Runs with and without MakeEstimate: the button sets LocalPartsInEstimate before the callback,
// which still sees the local-parts page, then returns to the customer page with history, stage and
// rows unchanged and no message.
TEST_F(LocalParts, EstimateButtonMakesTheEstimateWithTheLocalParts) {
  for (bool installed : {true, false}) {
    SCOPED_TRACE(installed);
    MainWindow& f = ready();
    ASSERT_TRUE(grid(1)->userEdit(3, 1, "フード丙"));
    f.LocalPartsInEstimate = false;
    int estimates = 0;
    bool withParts = false;
    // Stays -2 if the callback never runs.
    int pageDuring = -2;
    if (installed)
      f.MakeEstimate = [&] {
        ++estimates;
        withParts = f.LocalPartsInEstimate;
        pageDuring = f.stepPages->activePage();
      };
    else
      f.MakeEstimate = nullptr;
    f.estimateButton->click();
    EXPECT_EQ(estimates, installed ? 1 : 0);
    if (installed) {
      EXPECT_TRUE(withParts);
      EXPECT_EQ(pageDuring, StageLocalParts);
    }
    EXPECT_TRUE(f.LocalPartsInEstimate);
    EXPECT_EQ(f.stepPages->activePage(), StageCustomer);  // back to the first step of the history
    EXPECT_EQ(f.StepHistory, kHistory);
    EXPECT_EQ(f.DesignStage, StageLocalParts);
    EXPECT_EQ(filled(1, 1), QStringList({"フード丙", " - ", "PF-3 [受20]", "3000"}));
    EXPECT_TRUE(script->shown.empty());
  }
}

// Opens each series popup, makes its first item current and requires
// testsupport::currentItemContrast to report at least 3.0.
TEST_F(LocalParts, OpenedSeriesListsDrawTheirCurrentItemReadably) {
  MainWindow& f = ready();
  f.show();
  for (int table : {1, 2}) {
    ChoiceBox* b = box(table);
    SCOPED_TRACE(table);
    b->showPopup();
    QApplication::processEvents();
    ASSERT_GT(b->count(), 0);
    b->view()->setCurrentIndex(b->model()->index(0, 0));
    QApplication::processEvents();
    EXPECT_GE(testsupport::currentItemContrast(b), 3.0);
    b->hidePopup();
  }
}
