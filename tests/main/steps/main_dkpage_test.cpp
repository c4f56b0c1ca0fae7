/*
 * Tests the DK fan page through the MainWindow fixture. ready() fills the type, hood series, hood,
 * fan and airflow masters from short Fan and Flow records. rooms() fills the rooms table, and
 * open() shows the DK step as if the house page had been passed. Tests then edit cells of dkTable
 * with userEdit, which runs the page's checks and the combination search. The checks cover which
 * rooms become rows for each plan, the editor lists, what each edit keeps or clears and which
 * message it shows, rooms no combination reaches, zero requirements, and how Next updates the
 * price-excluded item list.
 */
#include "main/steps/DkFan.h"
#include "tests/main/MainFixture.h"

namespace {
// kO marks the fan, hood series and hood masters, while kBig marks the fan type master; the two
// characters differ.
const QString kO = QStringLiteral("\u25CB");   // ○
const QString kBig = QStringLiteral("\u25EF");  // ◯
const QString kType = "DKファン";            // coloured DK type T1
const QString kPlain = "DK単色";             // DK type T2 without colours
const QString kHood = "DKフード丸";          // H1, price excluded
const QString kHood2 = "DKフード角";         // H2
const QString kQuestion = "局所換気部材の設計を行いますか?";

// The defaults give a white, offered fan of type T1 that is not price excluded; ready() writes
// each field to a fixed fan master column.
struct Fan {
  QString code;
  int price;
  QString colour = "";
  QString offered = kO;
  QString type = "T1";
  QString excluded = "";
};
// One airflow master row: fan code, hood code, and airflow at 50 Hz and 60 Hz, as text; at60 is
// "0" unless it is given.
struct Flow {
  QString code, hood;
  QString at50, at60 = "0";
};

// Drops the header row, so the list holds only the data rows.
QStringList column(const TextGrid* g, int col) { return g->colTexts(col).mid(1); }
}  // namespace

class DkPage : public MainFixture {
 protected:
  // Types T1 (coloured), T2 (plain), T3 (not DK), T4 (DK, nothing offered); hood series S1 (DK, in use),
  // S2 (DK, not in use), S3 (not DK); hoods H1, H2 of S1, H3 of S2, H4 of S3.
  MainWindow& ready(const std::vector<Fan>& fans, const std::vector<Flow>& flows) {
    MainWindow& f = create();
    script->shown.clear();
    f.rateChoice->setItems({"0.5"});
    f.rateChoice->setItemIndex(0);
    // Both marks make T1 a coloured DK type and only the first makes T2 a plain one, while T3 has
    // neither; T4 is marked, but the fans tested with it are not offered.
    fill(f.fanTypeMaster, 7, {{"T1", kType, kBig, kBig}, {"T2", kPlain, kBig, ""},
                                {"T3", "普通換気扇", "", ""}, {"T4", "DK未販売", kBig, kBig}});
    fill(f.hoodSeriesMaster, 8, {{"S1", "DK", "", "", kO, "", "", kO}, {"S2", "旧DK", "", "", kO, "", "", ""},
                                {"S3", "給気", kO, "", "", "", "", kO}});
    std::vector<QStringList> hoods = {{"H1", "S1", "P-H1", kHood}, {"H2", "S1", "P-H2", kHood2},
                                      {"H3", "S2", "P-H3", "旧フード"}, {"H4", "S3", "P-H4", "給気フード"}};
    hoods[0] << "" << "" << "" << "" << "" << "" << "" << "" << kO;  // column 12: price excluded
    fill(f.hoodMaster, 13, hoods);
    std::vector<QStringList> fanRows;
    for (const Fan& x : fans) {
      // Twenty-five empty cells; only code, part, name, type, price, offered mark, colour and the
      // price-excluded mark in column 24 are filled. A fan's name is "DKファン" plus its code, which
      // is how names appear in PriceExcludedItems.
      QStringList r(25);
      r[0] = x.code; r[1] = "P-" + x.code; r[2] = "DKファン" + x.code; r[3] = x.type;
      r[8] = QString::number(x.price); r[11] = x.offered; r[12] = x.colour; r[24] = x.excluded;
      fanRows.push_back(r);
    }
    fill(f.fanMaster, 30, fanRows);
    std::vector<QStringList> flowRows;
    // The airflow row holds the fan code in column 0, the hood code in column 3, and the airflows
    // in columns 6 and 7.
    for (const Flow& x : flows) flowRows.push_back({x.code, "", "", x.hood, "", "", x.at50, x.at60});
    fill(f.airflowMaster, 13, flowRows);
    return f;
  }
  // clearRowsFrom(0) wipes any text already in the grid before the header "CD" and the data rows
  // are written.
  static void fill(TextGrid* g, int cols, const std::vector<QStringList>& rows) {
    g->setColCount(cols);
    g->setRowCount(static_cast<int>(rows.size()) + 1);
    g->clearRowsFrom(0);
    g->setCell(0, 0, "CD");
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < rows[r].size(); ++c) g->setCell(c, r + 1, rows[r][c]);
  }
  // Rooms table rows: floor, name, height, area, volume, ventilated, habitable, DK.
  void rooms(const std::vector<QStringList>& rows) {
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < rows[r].size(); ++c) form->roomsTable->setCell(c, r + 1, rows[r][c]);
  }
  // Sets the plan and a history ending at the DK step, takes the house page's inputs and shows the
  // DK step, as if the user had just moved on from the house page.
  void open(int plan = 0) {
    form->PlanTypeFlag = plan;
    form->StepHistory = QStringList{"顧客情報", "住宅情報", "DKファン設計"};
    form->TakePageInputs(StageHouse);  // the house page was passed
    form->HideCurrentPage();
    form->ShowDkFanStep(true);
  }
  // One DK room needing `required` m3/h at the rate 0.5.
  void oneRoom(double required) {
    // The volume is twice the requirement because the rate is 0.5; for example, 100 m3/h gives a
    // volume of "200", and the page then shows 100 in column 6.
    rooms({{"1階", "リビング", "2.4", "10", QString::number(required * 2), kO, kO, kO}});
    open();
  }
  TextGrid* grid() { return form->dkTable; }
};

// Column 7 holds the unit count, column 5 the total airflow and column 12 the breakdown. Editing
// the type fills in ホワイト as the colour, and the search runs only once a hood is chosen.
TEST_F(DkPage, SearchThroughThePage) {
  struct Case {
    const char* name;
    std::vector<Fan> fans;
    std::vector<Flow> flows;
    int frequency;
    QString units, total, breakdown;  // units empty: the airflow warning
  } cases[] = {
      {"fewest units beat two cheaper units", {{"A", 30000}, {"B", 50000}}, {{"A", "H1", "60"}, {"B", "H1", "110"}},
       0, "1", "110", "A:0,B:1,"},
      {"cheaper at equal units", {{"A", 50000}, {"B", 40000}}, {{"A", "H1", "110"}, {"B", "H1", "120"}},
       0, "1", "120", "A:0,B:1,"},
      {"earlier fan at equal price", {{"A", 40000}, {"B", 40000}}, {{"B", "H1", "110"}, {"A", "H1", "120"}},
       0, "1", "120", "A:1,B:0,"},
      {"60 Hz airflows", {{"A", 30000}, {"B", 50000}}, {{"A", "H1", "60", "110"}, {"B", "H1", "110", "110"}},
       1, "1", "110", "A:1,B:0,"},
      {"unoffered, other colour, other type and other hood are no candidates",
       {{"A", 100, "ブラック"}, {"B", 100, "", ""}, {"C", 30000}, {"D", 100, "", kO, "T2"}},
       {{"A", "H1", "500"}, {"B", "H1", "500"}, {"C", "H1", "60"}, {"C", "H2", "500"}, {"D", "H1", "500"}},
       0, "2", "120", "C:2,"},
      {"a fan without airflow row", {{"A", 30000}, {"B", 50000}}, {{"A", "H1", "60"}, {"B", "H2", "110"}},
       0, "", "", ""},
      {"a fan with two airflow rows", {{"A", 30000}, {"B", 50000}},
       {{"A", "H1", "60"}, {"A", "H1", "70"}, {"B", "H2", "110"}}, 0, "", "", ""},
  };
  // Every case builds a new window with its own masters; form.reset() at the end of the loop drops
  // it again.
  for (const Case& c : cases) {
    MainWindow& f = ready(c.fans, c.flows);
    // Frequency 1 makes the search use the 60 Hz column; in the "60 Hz" case A gives 110 and wins,
    // at one unit and the lower price.
    f.FrequencyFlag = c.frequency;
    oneRoom(100);
    ASSERT_TRUE(grid()->userEdit(2, 1, kType)) << c.name;
    EXPECT_EQ(grid()->cell(4, 1), "ホワイト") << c.name;
    ASSERT_TRUE(grid()->userEdit(3, 1, kHood)) << c.name;
    EXPECT_EQ(grid()->cell(7, 1), c.units) << c.name;
    EXPECT_EQ(grid()->cell(5, 1), c.total) << c.name;
    EXPECT_EQ(grid()->cell(12, 1), c.breakdown) << c.name;
    if (c.units.isEmpty()) {
      ASSERT_EQ(script->shown.size(), 1u) << c.name;
      EXPECT_EQ(script->shown[0].text, "[ファン]数と[ファン+フード組合せ]数が一致しません。\n風量マスタデータを確認してください。");
      EXPECT_EQ(script->shown[0].caption, "確認");
      EXPECT_EQ(script->shown[0].buttons, msg::Buttons::Ok);
      EXPECT_EQ(script->shown[0].icon, msg::Icon::Warning);
      // The hood edit is refused and the row stays unsearched, so Next is disabled.
      EXPECT_EQ(grid()->cell(3, 1), "") << c.name;  // the edited hood is taken back
      EXPECT_FALSE(f.dkNextButton->isEnabled()) << c.name;
    } else {
      EXPECT_TRUE(script->shown.empty()) << c.name;
      EXPECT_EQ(grid()->cell(3, 1), kHood) << c.name;
      EXPECT_TRUE(f.dkNextButton->isEnabled()) << c.name;
    }
    form.reset();
  }
}

TEST_F(DkPage, RowsByPlanSkipGapsAndRebuildOnReset) {
  // Plans 0 and 2 list rooms with the DK mark in column 7, habitable or not; plan 3 lists
  // habitable rooms. A row without a name is skipped either way, even when its marks remain.
  struct Case { int plan; QStringList names, required; } cases[] = {
      {0, {"リビング", "トイレ", "書斎"}, {"20", "2.4", "8"}},   // the DK marks, habitable or not
      {2, {"リビング", "トイレ", "書斎"}, {"20", "2.4", "8"}},
      {3, {"リビング", "寝室", "書斎"}, {"20", "15", "8"}},       // every habitable room
  };
  for (const Case& c : cases) {
    MainWindow& f = ready({}, {});
    rooms({{"1階", "リビング", "2.5", "16", "40", kO, kO, kO},
           {"1階", "トイレ", "2.4", "2", "4.8", kO, "", kO},
           {"2階", "寝室", "2.4", "12.5", "30", kO, kO, ""},
           {"", "", "2.4", "10", "24", "", kO, kO},  // a cleared room: marks left over, no name
           {"2階", "書斎", "2.5", "6.4", "16", kO, kO, kO}});
    // The grid starts with eight rows and stale cells, to check that open() rebuilds it to one row
    // per room plus the header.
    grid()->setRowCount(8);
    grid()->setCell(2, 1, "旧ファン");  // left from an earlier design
    grid()->setCell(12, 7, "X:1,");
    open(c.plan);
    EXPECT_EQ(grid()->rowCount(), 4) << c.plan;
    EXPECT_EQ(column(grid(), 1), c.names) << c.plan;
    EXPECT_EQ(column(grid(), 6), c.required) << c.plan;
    // Fourteen columns: floor, name, type, hood and colour, total, required, units, then height,
    // area and volume, then three blanks. The stale "旧ファン" is gone.
    EXPECT_EQ(grid()->rowTexts(1), QStringList({"1階", "リビング", "", "", "", "", "20", "", "2.5", "16", "40",
                                                 "", "", ""}));
    for (int col = 5; col <= 13; ++col) EXPECT_TRUE(grid()->isColHidden(col)) << col;
    EXPECT_EQ(f.DesignStage, StageDkFan);
    EXPECT_FALSE(f.dkNextButton->isEnabled());
    form.reset();
  }
}

TEST_F(DkPage, NoRoomLeavesOneEmptyRowAndNextDisabled) {
  MainWindow& f = ready({}, {});
  rooms({{"1階", "リビング", "2.5", "16", "40", kO, kO, ""}});
  open(0);
  EXPECT_EQ(grid()->rowCount(), 2);
  // No room has the DK mark, so one blank row of 14 cells remains and the grid counts as
  // incomplete.
  EXPECT_EQ(grid()->rowTexts(1), QStringList(14));
  EXPECT_FALSE(f.DkFans->IsDkGridComplete());
  EXPECT_FALSE(f.dkNextButton->isEnabled());
}

TEST_F(DkPage, EditorLists) {
  ready({{"A", 100}, {"B", 100, "ブラック", ""}, {"C", 100, "シルバー"}, {"D", 100}, {"E", 100, "", kO, "T2"},
         {"F", 100, "", kO, "T3"}, {"G", 100, "", "", "T4"}},
        {});
  oneRoom(100);
  // The type list holds only T1 and T2. T3 is not a DK type, and T4 has no offered fan. Hoods come
  // only from S1, the DK series in use.
  EXPECT_EQ(grid()->editorItems(2, 1), QStringList({kType, kPlain}));
  EXPECT_EQ(grid()->editorItems(3, 1), QStringList({kHood, kHood2}));
  const struct { QString type; QStringList colours; } cases[] = {
      {kType, {"ホワイト", "ブラック", "シルバー"}},  // every fan of the type, offered or not, once each
      {"dkファン", {"ホワイト", "ブラック", "シルバー"}},
      {kPlain, {"-"}},
      {"謎ファン", {}},
  };
  for (const auto& c : cases) {
    grid()->setCell(2, 1, c.type);
    EXPECT_EQ(grid()->editorItems(4, 1), c.colours) << c.type.toStdString();
  }
  // Column 0, the floor, has no editor list.
  EXPECT_EQ(grid()->editorItems(0, 1), QStringList());
}

TEST_F(DkPage, EditRulesOnOneRowWhileAnotherIsComplete) {
  MainWindow& f = ready({{"A", 30000}, {"K", 45000, "ブラック"}, {"M", 60000, "", kO, "T2"}},
                       {{"A", "H1", "110"}, {"A", "H2", "130"}, {"K", "H1", "150"}, {"K", "H2", "150"},
                        {"M", "H1", "220"}, {"M", "H2", "240"}});
  // Row 2 is completed first, so that the steps below show Next following row 1 alone.
  rooms({{"1階", "リビング", "2.4", "10", "200", kO, kO, kO}, {"1階", "台所", "2.4", "5", "100", kO, kO, kO}});
  open();
  ASSERT_TRUE(grid()->userEdit(2, 2, kType));
  ASSERT_TRUE(grid()->userEdit(3, 2, kHood));
  ASSERT_EQ(grid()->cell(5, 2), "110");
  EXPECT_FALSE(f.dkNextButton->isEnabled());  // row 1 still open

  const QString noHood = "フードCDの読み込みに失敗しました";
  const QString noType = "ファン種別CDの読み込みに失敗しました";
  const struct Step {
    int col; QString text;
    QString type, hood, colour, total, breakdown, message;
    bool next;
  } steps[] = {
      {2, kType, kType, "", "ホワイト", "", "", "", false},  // no hood yet: no search
      {3, kHood, kType, kHood, "ホワイト", "110", "A:1,", "", true},
      {4, "ブラック", kType, kHood, "ブラック", "150", "K:1,", "", true},
      {2, kPlain, kPlain, kHood, "-", "220", "M:1,", "", true},  // a new type resets the colour
      {3, "謎フード", kPlain, "", "-", "220", "M:1,", noHood, false},
      {3, kHood2, kPlain, kHood2, "-", "240", "M:1,", "", true},
      {2, "謎ファン", "", kHood2, "-", "240", "M:1,", noType, false},
      {2, kType, kType, kHood2, "ホワイト", "130", "A:1,", "", true},
      {1, "居間", kType, kHood2, "ホワイト", "130", "A:1,", "", true},
  };
  for (const Step& s : steps) {
    script->shown.clear();
    const std::string at = s.text.toStdString();
    EXPECT_TRUE(grid()->userEdit(s.col, 1, s.text)) << at;
    EXPECT_EQ(grid()->cell(2, 1), s.type) << at;
    EXPECT_EQ(grid()->cell(3, 1), s.hood) << at;
    EXPECT_EQ(grid()->cell(4, 1), s.colour) << at;
    EXPECT_EQ(grid()->cell(5, 1), s.total) << at;
    EXPECT_EQ(grid()->cell(12, 1), s.breakdown) << at;
    EXPECT_EQ(f.dkNextButton->isEnabled(), s.next) << at;
    // DkGridReady and the Next button change together at every step.
    EXPECT_EQ(f.DkGridReady, s.next) << at;
    if (s.message.isEmpty()) {
      EXPECT_TRUE(script->shown.empty()) << at;
    } else {
      ASSERT_EQ(script->shown.size(), 1u) << at;
      EXPECT_EQ(script->shown[0].kind, msg::Shown::Plain);
      EXPECT_EQ(script->shown[0].text, s.message);
    }
  }
}

// No set of at most five units of each fan reaches the room: the room is not designed, and says so.
TEST_F(DkPage, UnreachableRoomKeepsNextDisabledUntilChanged) {
  // K is black and not offered. At H1, five A and five B reach only 850 of the 1000 needed.
  MainWindow& f = ready({{"A", 30000}, {"B", 50000}, {"K", 10, "ブラック", ""}},
                       {{"A", "H1", "60"}, {"B", "H1", "110"}, {"K", "H1", "9999"}, {"A", "H2", "240"},
                        {"B", "H2", "300"}});
  oneRoom(1000);
  const QString unreachable = "1階リビングの必要換気風量 1000 m3/h を満たすDKファンの組合せがありません。\n"
                              "ファン、フードまたは色を変更してください。";
  const struct Step { int col; QString text; bool reached; QString units, total, breakdown; } steps[] = {
      {2, kType, true, "", "", ""},
      {3, kHood, false, "0", "", ""},           // 5 x 60 + 5 x 110 = 850
      {4, "ブラック", false, "0", "", ""},       // the only black fan is not offered
      {3, kHood2, false, "0", "", ""},
      {4, "ホワイト", true, "4", "1020", "A:3,B:1,"},  // 4 x 240 falls short
  };
  for (const Step& s : steps) {
    script->shown.clear();
    const std::string at = s.text.toStdString();
    EXPECT_TRUE(grid()->userEdit(s.col, 1, s.text)) << at;
    // An unreachable room keeps the user's choice and shows "0" units with a warning, rather than
    // clearing the cell.
    EXPECT_EQ(grid()->cell(s.col, 1), s.text) << at;  // the choice stays
    EXPECT_EQ(grid()->cell(7, 1), s.units) << at;
    EXPECT_EQ(grid()->cell(5, 1), s.total) << at;
    EXPECT_EQ(grid()->cell(12, 1), s.breakdown) << at;
    // The first step, a type without a hood, does not search at all, so units stay empty and Next
    // stays disabled, even though no warning is shown.
    EXPECT_EQ(f.dkNextButton->isEnabled(), s.reached && !s.units.isEmpty()) << at;
    if (s.reached) {
      EXPECT_TRUE(script->shown.empty()) << at;
    } else {
      ASSERT_EQ(script->shown.size(), 1u) << at;
      EXPECT_EQ(script->shown[0].text, unreachable);
      EXPECT_EQ(script->shown[0].icon, msg::Icon::Warning);
    }
  }
}

// A room that needs no airflow is designed by zero units of an offered fan, but not by a type and
// colour that offer no fan at all.
TEST_F(DkPage, NoOfferedFanDesignsNothingEvenForAZeroRequirement) {
  // A is the only offered fan: K is black and not offered, and G's type T4 has no offered fan.
  MainWindow& f = ready({{"A", 30000}, {"K", 10, "ブラック", ""}, {"G", 100, "", "", "T4"}},
                       {{"A", "H1", "60"}, {"K", "H1", "9999"}, {"G", "H1", "500"}});
  oneRoom(0);
  // A requirement of 0 comes from a volume of "0".
  ASSERT_EQ(grid()->cell(6, 1), "0");
  const QString unreachable = "1階リビングの必要換気風量 0 m3/h を満たすDKファンの組合せがありません。\n"
                              "ファン、フードまたは色を変更してください。";
  const struct Step { int col; QString text; bool designed; QString units, total, breakdown; } steps[] = {
      {2, kType, false, "", "", ""},          // no hood yet: no search
      {3, kHood, true, "0", "0", "A:0,"},      // zero units of the offered fan suffice
      {4, "ブラック", false, "0", "", ""},      // the only black fan is not offered
      {4, "ホワイト", true, "0", "0", "A:0,"},
      {2, "DK未販売", false, "0", "", ""},      // typed: a type with no offered fan
  };
  for (const Step& s : steps) {
    script->shown.clear();
    const std::string at = s.text.toStdString();
    EXPECT_TRUE(grid()->userEdit(s.col, 1, s.text)) << at;
    EXPECT_EQ(grid()->cell(s.col, 1), s.text) << at;
    EXPECT_EQ(grid()->cell(7, 1), s.units) << at;
    EXPECT_EQ(grid()->cell(5, 1), s.total) << at;
    EXPECT_EQ(grid()->cell(12, 1), s.breakdown) << at;
    EXPECT_EQ(f.dkNextButton->isEnabled(), s.designed) << at;
    // The unreachable warning is expected only after a search has run, which needs a hood in
    // column 3.
    const bool searched = !grid()->cell(3, 1).isEmpty();
    if (s.designed || !searched) {
      EXPECT_TRUE(script->shown.empty()) << at;
    } else {
      ASSERT_EQ(script->shown.size(), 1u) << at;
      EXPECT_EQ(script->shown[0].text, unreachable);
      EXPECT_EQ(script->shown[0].caption, "確認");
      EXPECT_EQ(script->shown[0].icon, msg::Icon::Warning);
    }
  }
}

TEST_F(DkPage, NextKeepsEarlierPriceExcludedItemsAndReplacesItsOwn) {
  // Both fans carry the price-excluded mark, and so does hood H1 through its column 12 in ready();
  // H2 does not.
  MainWindow& f = ready({{"A", 30000, "", kO, "T1", kO}, {"B", 50000, "", kO, "T1", kO}},
                       {{"A", "H1", "60"}, {"B", "H1", "110"}, {"A", "H2", "60"}, {"B", "H2", "110"}});
  oneRoom(100);
  f.StepHistory << "局所換気部材";  // from an earlier pass
  f.PriceExcludedItems = QStringList{"排気ファンX"};
  f.HasPriceExcludedItems = true;
  // Each table gets at least four columns and three rows, so that row 2 exists; column 3 holds an
  // earlier part that Next must clear, and column 0 holds a heading it must keep.
  for (TextGrid* t : {f.localParts150Table, f.localParts100Table}) {
    t->setColCount(std::max(t->colCount(), 4));
    t->setRowCount(std::max(t->rowCount(), 3));
    t->setCell(0, 2, "見出し");
    t->setCell(3, 2, "旧部材");
  }
  ASSERT_TRUE(grid()->userEdit(2, 1, kType));

  struct Pass { QString hood; QStringList items; } passes[] = {
      {kHood, {"排気ファンX", "DKファンB", kHood}},  // A has no unit: not listed
      {kHood2, {"排気ファンX", "DKファンB"}},       // the hood of the first pass is gone
  };
  for (const Pass& p : passes) {
    // Each pass starts by returning to the DK step, so the second pass also begins with the local
    // parts step already in the history.
    f.GoToStep("DKファン設計");
    ASSERT_TRUE(grid()->userEdit(3, 1, p.hood));
    ASSERT_EQ(grid()->cell(12, 1), "A:0,B:1,");
    script->shown.clear();
    script->answer(msg::Answer::Yes).answer(msg::Answer::Yes);  // the earlier local parts go, then local parts again
    f.dkNextButton->click();
    EXPECT_EQ(f.PriceExcludedItems, p.items);
    EXPECT_TRUE(f.HasPriceExcludedItems);
    EXPECT_TRUE(script->texts().contains(kQuestion)) << p.hood.toStdString();
    // The history ends with the local parts step once, not twice, after each pass.
    EXPECT_EQ(f.StepHistory, QStringList({"顧客情報", "住宅情報", "DKファン設計", "局所換気部材"}));
    for (TextGrid* t : {f.localParts150Table, f.localParts100Table}) {
      EXPECT_EQ(t->cell(3, 2), "");
      EXPECT_EQ(t->cell(0, 2), "見出し");
    }
  }
}
