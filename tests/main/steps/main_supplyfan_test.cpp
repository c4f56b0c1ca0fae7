/*
 * Tests of the main window's supply-fan step. The fixture fills the fan, hood-series, hood and
 * airflow masters with a few rows, writes rooms into the rooms table, sets the design flags and
 * opens the step as if the house page had just been passed. Each test then edits the supply-fan
 * table as a user would and checks the airflow cells, the totals, the notices, the "次へ" button and
 * the dialogs recorded by the script. Tests that loop over cases build a fresh window on each pass
 * and drop it with form.reset(), so no state carries from one case to the next.
 */
#include <map>

#include "main/steps/SupplyFan.h"
#include "tests/main/MainFixture.h"

namespace {
using Row = CellsRow;

}  // namespace

class SupplyFan : public MainFixture {
 protected:
  // Rooms: floor, name, height, area, volume, ventilated, habitable, DK.
  MainWindow& ready(const std::vector<QStringList>& rooms, double required = 150, bool autoInput = false) {
    MainWindow& f = create();
    // Messages left over from create() are dropped, so each test counts only its own dialogs.
    script->shown.clear();
    // Fan master, 25 columns a row. The table's fan list offers only 給気A and 給気B. 給気A is the one
    // row with column 24 marked; it is the fan the automatic input writes and the one that lands
    // among the price-excluded items.
    FillCells(f.fanMaster, 25, {{{0, "F1"}, {2, "給気A"}, {3, "FS1"}, {11, "○"}, {24, "○"}},
                                 {{0, "F2"}, {2, "給気B"}, {3, "FS5"}, {11, "○"}},
                                 {{0, "F3"}, {2, "給気C"}, {3, "FS1"}},
                                 {{0, "F4"}, {2, "排気D"}, {3, "FS2"}, {11, "○"}}});
    // Only シリーズ1 and シリーズ3, the rows with column 7 marked, reach the series list.
    FillCells(f.hoodSeriesMaster, 8, {{{0, "S1"}, {1, "シリーズ1"}, {2, "○"}, {7, "○"}},
                                {{0, "S2"}, {1, "シリーズ2"}, {2, "○"}},
                                {{0, "S3"}, {1, "シリーズ3"}, {2, "○"}, {7, "○"}}});
    // Hoods belong to a series through column 1. Hoods with column 4 set to "2" are left out of
    // the hood list, yet the automatic input still takes フード排 as the first hood of シリーズ3. フードX
    // carries the column 12 mark and is the hood the price-excluded items collect.
    FillCells(f.hoodMaster, 13, {{{0, "H1"}, {1, "S1"}, {3, "フードX"}, {4, "1"}, {12, "○"}},
                                 {{0, "H2"}, {1, "S1"}, {3, "フードY"}, {4, "3"}},
                                 {{0, "H3"}, {1, "S1"}, {3, "フードZ"}, {4, "2"}},
                                 {{0, "H5"}, {1, "S3"}, {3, "フード排"}, {4, "2"}},
                                 {{0, "H6"}, {1, "S3"}, {3, "フード給"}, {4, "1"}}});
    // One row per fan and hood pair, read the way AirflowByOperationAndFrequency does: columns 6
    // and 7 hold the normal airflow at frequency 0 and 1, and columns 8 and 9 the weak airflow. F2
    // with H2 gives zeros, and F2 with H3 has no row at all.
    FillCells(f.airflowMaster, 10, {{{0, "F1"}, {3, "H1"}, {6, "100"}, {7, "110"}, {8, "60"}, {9, "70"}},
                                 {{0, "F2"}, {3, "H1"}, {6, "150"}, {7, "160"}, {8, "90"}, {9, "95"}},
                                 {{0, "F1"}, {3, "H5"}, {6, "80"}, {7, "85"}, {8, "40"}, {9, "45"}},
                                 {{0, "F2"}, {3, "H2"}, {6, "0"}, {7, "0"}}});
    // Row 0 of the rooms table is left untouched; the rooms start at row 1.
    for (int r = 0; r < static_cast<int>(rooms.size()); ++r)
      for (int c = 0; c < rooms[r].size(); ++c) f.roomsTable->setCell(c, r + 1, rooms[r][c]);
    f.RequiredVolume = required;
    f.AutoInputFlag = autoInput;
    // Frequency 0 reads columns 6 and 8. Tests that need columns 7 and 9 change this flag after
    // ready().
    f.FrequencyFlag = 0;
    f.PlanTypeFlag = 0;
    // The history ends at this step, so "次へ" adds a fourth entry and a redesign trims it back to
    // three.
    f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気ファン設計"};
    // The room data is taken in before ShowSupplyFanStep(true) rebuilds the table from it.
    f.TakePageInputs(StageHouse);  // the house page was passed
    f.HideCurrentPage();
    f.ShowSupplyFanStep(true);
    return f;
  }
  // Two qualifying rooms, which become data rows 2 and 3.
  static std::vector<QStringList> twoRooms() {
    return {{"1階", "リビング", "2.4", "20", "48.00", "○", "○", ""},
            {"2階", "寝室", "2.4", "10", "24.00", "○", "○", ""}};
  }
  // Column 3 holds the fan and column 4 the hood; each edit must be accepted.
  void choose(int row, const QString& fan, const QString& hood) {
    ASSERT_TRUE(form->supplyFanTable->userEdit(3, row, fan));
    ASSERT_TRUE(form->supplyFanTable->userEdit(4, row, hood));
  }
  // Uses isHidden rather than isVisible, so a notice counts as shown even while its window is not
  // on screen.
  bool shown(QWidget* w) const { return !w->isHidden(); }
};

// A room gets a row only if it is ventilated (column 5), habitable (column 6) and not marked DK
// (column 7). Of these six rows, the gap, トイレ (not habitable), 客間 (not ventilated) and DK are
// skipped.
TEST_F(SupplyFan, BuildTakesVentilatedHabitableRoomsAndSkipsGaps) {
  MainWindow& f = ready({{"1階", "リビング", "2.4", "20", "48.00", "○", "○", ""},
                        {"", "", "2.4", "", "", "○", "○", ""},  // a gap, not the end of the rooms
                        {"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""},
                        {"2階", "客間", "2.4", "8", "19.20", "", "○", ""},
                        {"2階", "DK", "2.4", "12", "28.80", "○", "○", "○"},
                        {"2階", "寝室", "2.5", "10", "25.00", "○", "○", ""}},
                       254.4, true);
  TextGrid* g = f.supplyFanTable;
  // Two header rows, then リビング and 寝室.
  ASSERT_EQ(g->rowCount(), 4);
  // Row layout: floor, room, volume, fan, hood, extra units, normal mark, weak mark, unit airflow,
  // design airflow, area. With no series picked, the automatic input writes only the fan.
  EXPECT_EQ(g->rowTexts(2), QStringList({"1階", "リビング", "48.00", "給気A", "", "", "○", "", "", "", "20"}));
  EXPECT_EQ(g->rowTexts(3).mid(0, 4), QStringList({"2階", "寝室", "25.00", "給気A"}));
  EXPECT_EQ(f.DesignStage, StageSupplyFan);
  EXPECT_EQ(f.stepPages->activePage(), 2);
  // The required volume shows with two decimals: 254.4 becomes "254.40 m3/h".
  EXPECT_EQ(f.supplyFanVolumeTable->cell(1, 0), "254.40 m3/h");
  // Row 1 is the second header row and names the two operation columns.
  EXPECT_EQ(g->cell(6, 1), "常時換気");
  EXPECT_EQ(g->cell(7, 1), "弱");
  for (int c : {8, 9, 10}) EXPECT_TRUE(g->isColHidden(c)) << c;
  EXPECT_FALSE(f.supplyFanNextButton->isEnabled());
}

TEST_F(SupplyFan, RebuildWithoutRoomsLeavesNothingOfTheLastDesign) {
  MainWindow& f = ready(twoRooms());
  choose(2, "給気A", "フードX");
  choose(3, "給気A", "フードX");
  ASSERT_TRUE(f.supplyFanNextButton->isEnabled());
  // Column 6 of the rooms table is the habitable mark. Clearing it for both rooms leaves no room
  // to take.
  f.roomsTable->setCell(6, 1, "");
  f.roomsTable->setCell(6, 2, "");
  f.HideCurrentPage();
  f.ShowSupplyFanStep(true);
  EXPECT_EQ(f.DesignedSupplyVolume, 0);
  EXPECT_EQ(f.supplyFanVolumeTable->cell(1, 1), "");
  EXPECT_EQ(f.supplyFanTable->rowCount(), 2);  // no data row at all
  EXPECT_FALSE(f.supplyFanNextButton->isEnabled());
  // The automatic hoods have no row to go to.
  f.AutoInputFlag = true;
  // Picking a series and leaving the list runs the automatic hood input. With no data row, it must
  // neither add a row nor write below the headers.
  f.supplyFanSeriesChoice->userPick(0);
  f.supplyFanSeriesChoice->userLeave();
  EXPECT_EQ(f.supplyFanTable->rowCount(), 2);
  EXPECT_EQ(f.supplyFanTable->rowTexts(2).join(""), "");
}

TEST_F(SupplyFan, AirflowByOperationAndFrequency) {
  // Each case gives the frequency, fan, hood, weak mark and typed extra units, then the expected
  // unit and design airflow. The design airflow is the unit airflow times one plus the extra
  // units: 70 × (1 + 2) = 210 and 150 × (1 + 1) = 300.
  struct Case { int freq; QString fan, hood, weak, extra; QString unit, design; } cases[] = {
      {0, "給気A", "フードX", "", "", "100", "100"},
      {1, "給気A", "フードX", "", "", "110", "110"},
      {0, "給気A", "フードX", "○", "", "60", "60"},
      {1, "給気A", "フードX", "○", "2", "70", "210"},
      {0, "給気B", "フードX", "", "1", "150", "300"},
      {0, "給気B", "フードZ", "", "", "", "0"},     // pair not in the airflow master
      {0, "手入力", "フードX", "", "", "", "0"},    // typed name: code "0"
  };
  for (const auto& c : cases) {
    MainWindow& f = ready({twoRooms()[0]});
    f.FrequencyFlag = c.freq;
    TextGrid* g = f.supplyFanTable;
    // Marking weak in column 7 clears the normal mark in column 6.
    if (!c.weak.isEmpty()) {
      ASSERT_TRUE(g->userEdit(7, 2, c.weak));
    }
    EXPECT_EQ(g->cell(6, 2), c.weak.isEmpty() ? "○" : "");
    // The extra units are typed before the fan and hood are chosen, and the design airflow still
    // takes them into account.
    if (!c.extra.isEmpty()) {
      ASSERT_TRUE(g->userEdit(5, 2, c.extra));
    }
    choose(2, c.fan, c.hood);
    EXPECT_EQ(g->cell(8, 2), c.unit) << c.fan.toStdString() << c.freq << c.weak.toStdString();
    EXPECT_EQ(g->cell(9, 2), c.design) << c.fan.toStdString() << c.freq << c.weak.toStdString();
    // An empty unit airflow still shows a total of "0 m3/h".
    EXPECT_EQ(f.supplyFanVolumeTable->cell(1, 1), (c.unit.isEmpty() ? QString("0") : c.design) + " m3/h");
    form.reset();
  }
}

TEST_F(SupplyFan, NextOnlyWhenEveryRoomHasAirflowAndTotalExceedsRequired) {
  // In the third case, one room has no fan, so "次へ" stays off even though its 100 exceeds the
  // required 50. In these cases both volume notices show whenever the button is off.
  struct Case { double required; bool secondRoom; bool enabled, volumeNotices, roomNotice; } cases[] = {
      {200, true, false, true, false},   // 200 is not above 200
      {199.5, true, true, false, false},
      {50, false, false, true, true},    // a room without a fan, whatever the total
  };
  for (const auto& c : cases) {
    MainWindow& f = ready(twoRooms(), c.required);
    choose(2, "給気A", "フードX");
    if (c.secondRoom) choose(3, "給気A", "フードX");
    EXPECT_EQ(f.supplyFanNextButton->isEnabled(), c.enabled) << c.required;
    EXPECT_EQ(shown(f.supplyShortNotice), c.volumeNotices) << c.required;
    EXPECT_EQ(shown(f.supplyAdjustNotice), c.volumeNotices) << c.required;
    EXPECT_EQ(shown(f.roomWithoutFanNotice), c.roomNotice) << c.required;
    // The total is the sum of each row's design airflow: 100, or 100 + 100.
    EXPECT_EQ(f.DesignedSupplyVolume, c.secondRoom ? 200 : 100);
    // Before any duct design, the volume before ducts equals the designed total.
    EXPECT_EQ(f.SupplyVolumeBeforeDucts, f.DesignedSupplyVolume);
    form.reset();
  }
}

TEST_F(SupplyFan, ClearingAFanLowersTheTotal) {
  MainWindow& f = ready(twoRooms(), 150);
  choose(2, "給気A", "フードX");
  // 給気B with フードX gives 150, so the total of 250 exceeds the required 150.
  choose(3, "給気B", "フードX");
  ASSERT_TRUE(f.supplyFanNextButton->isEnabled());
  // Clearing the fan also clears that row's airflow and leaves only the other row's 100.
  ASSERT_TRUE(f.supplyFanTable->userEdit(3, 3, ""));
  EXPECT_EQ(f.DesignedSupplyVolume, 100);
  EXPECT_EQ(f.supplyFanVolumeTable->cell(1, 1), "100 m3/h");
  EXPECT_EQ(f.supplyFanTable->cell(8, 3), "");
  EXPECT_EQ(f.supplyFanTable->cell(9, 3), "");
  EXPECT_FALSE(f.AllRoomsHaveSupplyFan);
  EXPECT_TRUE(shown(f.roomWithoutFanNotice));
  EXPECT_FALSE(f.supplyFanNextButton->isEnabled());
}

TEST_F(SupplyFan, ExtraUnitList) {
  const auto upTo = [](int n) {
    QStringList items;
    for (int i = 0; i <= n; ++i) items << QString::number(i);
    return items;
  };
  // The list runs from 0 up to the units needed to cover S, capped at 99. S is the required volume
  // minus the total, where the total leaves out this row's own extra units; S is divided by the
  // unit airflow and rounded up. Example: 300 − 250 = 50, and 50 / 100 rounds up to 1. With design
  // 200, the row's extra 100 is first taken off the 350 total, which leaves the same S of 50.
  struct Case { double required, total; QString unit, design; bool allRooms; QStringList items; } cases[] = {
      {10150, 250, "100", "100", true, upTo(99)},        // S = 9900: 99 units, the most a cell takes
      {12000, 250, "100", "100", true, upTo(99)},        // a larger shortfall offers no count the cell refuses
      {1e300, 250, "100", "100", true, upTo(99)},
      {300, 250, "100", "100", true, {"0", "1"}},        // S = 50: one more unit
      {450, 250, "100", "100", true, {"0", "1", "2"}},   // S = 200: no remainder
      {300, 350, "100", "200", true, {"0", "1"}},        // this row's extra unit is not counted
      {200, 250, "100", "100", true, {"0"}},             // S <= 0
      {300, 250, "0", "0", true, {"0"}},                 // no airflow: no division by zero
      {300, 250, "abc", "0", true, {"0"}},
      {300, 250, "100", "100", false, {"0"}},
  };
  // One window serves every case; the list is read afresh from the fields and cells each time its
  // items are asked for.
  MainWindow& f = ready({twoRooms()[0]});
  for (const auto& c : cases) {
    f.RequiredVolume = c.required;
    f.DesignedSupplyVolume = c.total;
    f.AllRoomsHaveSupplyFan = c.allRooms;
    // The unit and design cells are written directly.
    f.supplyFanTable->setCell(8, 2, c.unit);
    f.supplyFanTable->setCell(9, 2, c.design);
    EXPECT_EQ(f.supplyFanTable->editorItems(5, 2), c.items) << c.required << " " << c.unit.toStdString();
  }
  // The weak column offers the mark or a blank.
  EXPECT_EQ(f.supplyFanTable->editorItems(7, 2), QStringList({"○", " "}));
  // 給気C and 排気D never appear in the fan list.
  EXPECT_EQ(f.supplyFanTable->editorItems(3, 2), QStringList({"給気A", "給気B"}));
}

TEST_F(SupplyFan, TypedExtraUnitsMustBeAWholeCount) {
  MainWindow& f = ready({twoRooms()[0]});
  // The unit airflow is 100, so the design airflow is 100 × (1 + count).
  choose(2, "給気A", "フードX");
  // A rejected text keeps the previous count and design. After "２" is stored as "2", the rejected
  // "100" and "2147483647" both leave "2" and 300. A full-width digit is taken as a number, and an
  // empty entry clears the count, returning the design to 100.
  struct Case { QString text; bool taken; QString stored, design; } cases[] = {
      {"-1", false, "", "100"}, {"1.5", false, "", "100"}, {"abc", false, "", "100"},
      {"２", true, "2", "300"}, {"100", false, "2", "300"}, {"2147483647", false, "2", "300"},
      {"99", true, "99", "10000"}, {"", true, "", "100"},
  };
  for (const auto& c : cases) {
    script->shown.clear();
    EXPECT_EQ(f.supplyFanTable->userEdit(5, 2, c.text), c.taken) << c.text.toStdString();
    EXPECT_EQ(f.supplyFanTable->cell(5, 2), c.stored) << c.text.toStdString();
    EXPECT_EQ(f.supplyFanTable->cell(9, 2), c.design) << c.text.toStdString();
    if (c.taken) {
      EXPECT_TRUE(script->shown.empty()) << c.text.toStdString();
      continue;
    }
    // Each rejection shows exactly one error box with the stop icon.
    ASSERT_EQ(script->shown.size(), 1u) << c.text.toStdString();
    EXPECT_EQ(script->shown[0].text, "追加台数には0から99までの整数を入力してください。");
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
  }
}

TEST_F(SupplyFan, SeriesListAndAutoHoods) {
  MainWindow& f = ready(twoRooms(), 100, true);
  // The list is filled on drop-down.
  f.supplyFanSeriesChoice->onDropDown();
  EXPECT_EQ(f.supplyFanSeriesChoice->items(), QStringList({"シリーズ1", "シリーズ3"}));
  f.supplyFanSeriesChoice->userPick(1);
  f.supplyFanSeriesChoice->userLeave();
  // The chosen series is stored by its code.
  EXPECT_EQ(f.HoodSeriesCode, "S3");
  // The first hood of the series, even one for exhaust only, fills every row.
  EXPECT_EQ(f.supplyFanTable->colTexts(4).mid(2), QStringList({"フード排", "フード排"}));
  // F1 with H5 gives 80 per room, so the two rooms total 160.
  EXPECT_EQ(f.supplyFanTable->cell(8, 3), "80");
  EXPECT_EQ(f.DesignedSupplyVolume, 160);
  // The hood editor offers only フード給 of シリーズ3; the フード排 placed automatically is not among its
  // items.
  EXPECT_EQ(f.supplyFanTable->editorItems(4, 2), QStringList({"フード給"}));
  // Leaving the list again, with the same series, puts the first hood back over one chosen by hand.
  ASSERT_TRUE(f.supplyFanTable->userEdit(4, 2, "フード給"));
  f.supplyFanSeriesChoice->userLeave();
  EXPECT_EQ(f.supplyFanTable->cell(4, 2), "フード排");
  EXPECT_EQ(f.supplyFanTable->cell(8, 2), "80");
}

// Both rows of the volume display show whole, with no scroll bar.
TEST_F(SupplyFan, VolumeDisplayFitsItsCells) {
  MainWindow& f = create();
  TextGrid* g = f.supplyFanVolumeTable;
  // The frame counts on both sides.
  int w = 2 * g->frameWidth(), h = 2 * g->frameWidth();
  for (int c = 0; c < g->colCount(); ++c) w += g->colWidth(c);
  for (int r = 0; r < g->rowCount(); ++r) h += g->rowHeight(r);
  EXPECT_EQ(g->width(), w);
  EXPECT_EQ(g->height(), h);
}

TEST_F(SupplyFan, RedesignQuestionOnSeriesChange) {
  for (auto answer : {msg::Answer::No, msg::Answer::Yes}) {
    MainWindow& f = ready(twoRooms());
    // Series 0 is picked and saved, the stage is set past this step, and later tables get data, as
    // if the design had gone on to the exhaust fans.
    f.supplyFanSeriesChoice->userPick(0);
    f.SavedSupplySeriesIndex = 0;
    f.DesignStage = StageExhaustFan;
    f.StepHistory << "排気ファン設計";
    f.exhaustFanTable->setCell(3, 3, "○");
    f.ductTable->setCell(1, 1, "1階");
    script->shown.clear();
    // The next dialog returns this answer.
    script->answer(answer);
    // Changing a saved series while the stage is further on asks first.
    f.supplyFanSeriesChoice->userPick(1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              "設計済みのデータを変更する場合、給気ファン設計から再設計する必要があります。\n"
              "再設計を行う場合、給気ファン設計以降に入力したデータがすべてクリアされます。\n"
              "再設計を行ってもよろしいですか?");
    const bool yes = answer == msg::Answer::Yes;
    // No restores the saved series and keeps every later datum. Yes keeps the new series, returns
    // the stage to this step, trims the history to three entries and clears the exhaust and duct
    // cells.
    EXPECT_EQ(f.supplyFanSeriesChoice->itemIndex(), yes ? 1 : 0);
    EXPECT_EQ(f.DesignStage, yes ? StageSupplyFan : StageExhaustFan);
    EXPECT_EQ(f.StepHistory.size(), yes ? 3 : 4);
    EXPECT_EQ(f.exhaustFanTable->cell(3, 3), yes ? "" : "○");
    EXPECT_EQ(f.ductTable->cell(1, 1), yes ? "" : "1階");
    form.reset();
  }
}

TEST_F(SupplyFan, NextAsksForDuctsAndCarriesTheTableTotal) {
  for (auto answer : {msg::Answer::No, msg::Answer::Yes}) {
    MainWindow& f = ready(twoRooms(), 150);
    choose(2, "給気A", "フードX");
    choose(3, "給気B", "フードX");
    // Left from an earlier duct pass: the supply lowered by ducted exhaust.
    f.DesignedSupplyVolume = 120;
    f.DuctExhaustVolume = 130;
    // The duct rooms table is shown here, so the check below proves that "次へ" hides it.
    f.ductRoomsTable->show();
    script->shown.clear();
    script->answer(answer);
    f.SupplyFans->onSupplyFanNext();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "ダクトの設計を行いますか?");
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(f.DesignedSupplyVolume, 250);
    EXPECT_EQ(f.DuctExhaustVolume, 0);
    // Only the fan with column 24 marked and the hood with column 12 marked are listed; 給気B is
    // not.
    EXPECT_EQ(f.PriceExcludedItems, QStringList({"給気A", "フードX"}));
    EXPECT_TRUE(f.HasPriceExcludedItems);
    EXPECT_TRUE(f.ductRoomsTable->isHidden());
    const bool yes = answer == msg::Answer::Yes;
    EXPECT_EQ(f.StepHistory.back(), yes ? "ダクト設計" : "排気ファン設計");
    EXPECT_EQ(f.StepHistory.size(), 4);
    EXPECT_EQ(f.DesignStage, yes ? StageDuct : StageExhaustFan);
    // Page 4 is the duct step and page 5 the exhaust step.
    EXPECT_EQ(f.stepPages->activePage(), yes ? 4 : 5);
    if (!yes) {
      // 280 and 220 lie 30 above and below the 250 total.
      EXPECT_EQ(f.exhaustVolumeTable->cell(1, 0), "280.00 m3/h ～ 220.00 m3/h");
    }
    // The fourth step button takes the name of the step just entered.
    EXPECT_EQ(f.StepButtons[3]->text(), f.StepHistory.back());
    form.reset();
  }
}
