/*
 * Tests of the supply-vent step used under plan 4. The fixture fills the fan, hood-series and hood
 * masters, writes rooms, sets the vent-count rule, the plan and the automatic input, and opens the
 * step as if the house page had been passed. The vent table has one header row, and each data row
 * holds floor, room, volume, hood, vent, vent count and area. Tests pick a series, choose vents
 * and hoods through user edits, and check the counts, the notices, "次へ", the redesign question and
 * the state the next step leaves behind. Looped cases build a fresh window on each pass and drop
 * it with form.reset().
 */
#include "main/steps/SupplyVent.h"
#include "tests/main/MainFixture.h"

class SupplyVent : public MainFixture {
 protected:
  // Rooms: floor, name, height, area, volume, ventilated, habitable, DK.
  MainWindow& ready(const std::vector<QStringList>& rooms, int airPocket = 2, bool autoInput = false) {
    MainWindow& f = create();
    script->shown.clear();
    // The vent list offers only 給気口A and 給気口N. Column 16 marks a vent that needs no hood. 給気口A is
    // the one row with column 24 marked; it is the vent the automatic input writes and the one the
    // price-excluded items collect.
    FillCells(f.fanMaster, 25, {{{0, "V1"}, {2, "給気口A"}, {3, "FS9"}, {11, "○"}, {24, "○"}},
                                      {{0, "V2"}, {2, "給気口N"}, {3, "FS9"}, {11, "○"}, {16, "○"}},
                                      {{0, "V3"}, {2, "給気口旧"}, {3, "FS9"}},
                                      {{0, "V9"}, {3, "FS9"}, {16, "○"}},  // a nameless row marked no-hood
                                      {{0, "F1"}, {2, "給気A"}, {3, "FS1"}, {11, "○"}}});
    FillCells(f.hoodSeriesMaster, 8, {{{0, "S1"}, {1, "シリーズ1"}, {2, "○"}, {7, "○"}},
                                     {{0, "S2"}, {1, "シリーズ2"}, {2, "○"}},
                                     {{0, "S3"}, {1, "シリーズ3"}, {2, "○"}, {7, "○"}}});
    // Hoods with column 4 set to "2" are left out of the hood list. フードX carries the column 12
    // mark and is the hood the price-excluded items collect.
    FillCells(f.hoodMaster, 13, {{{0, "H1"}, {1, "S1"}, {3, "フードX"}, {4, "1"}, {12, "○"}},
                                      {{0, "H2"}, {1, "S1"}, {3, "フードY"}, {4, "3"}},
                                      {{0, "H3"}, {1, "S1"}, {3, "フードZ"}, {4, "2"}},
                                      {{0, "H5"}, {1, "S3"}, {3, "フード排"}, {4, "2"}},
                                      {{0, "H6"}, {1, "S3"}, {3, "フード給"}, {4, "1"}}});
    for (int r = 0; r < static_cast<int>(rooms.size()); ++r)
      for (int c = 0; c < rooms[r].size(); ++c) f.roomsTable->setCell(c, r + 1, rooms[r][c]);
    f.RequiredVolume = 254.4;
    f.AirPocketFlag = airPocket;
    f.AutoInputFlag = autoInput;
    // Under plan 4, the exhaust page that follows shows the required volume alone.
    f.PlanTypeFlag = 4;
    f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気口設計"};
    f.TakePageInputs(StageHouse);  // the house page was passed
    f.HideCurrentPage();
    f.ShowSupplyVentStep(true);
    return f;
  }
  // A room that qualifies (ventilated, habitable, not DK) with the given volume.
  static QStringList room(const QString& name, const QString& volume) {
    return {"1階", name, "2.4", "10", volume, "○", "○", ""};
  }
  // Both picks and leaves the list, as a user would, so whatever the step does on leaving also
  // runs.
  void pickSeries(int index) {
    form->supplyVentSeriesChoice->userPick(index);
    form->supplyVentSeriesChoice->userLeave();
  }
  // The vent is set first. An empty hood leaves the hood cell to the step, which writes the hyphen
  // for a no-hood vent.
  void choose(int row, const QString& vent, const QString& hood) {
    ASSERT_TRUE(form->supplyVentTable->userEdit(4, row, vent));
    if (!hood.isEmpty()) {
      ASSERT_TRUE(form->supplyVentTable->userEdit(3, row, hood));
    }
  }
  // Uses isHidden rather than isVisible, so a notice counts as shown even while its window is not
  // on screen.
  bool shown(QWidget* w) const { return !w->isHidden(); }
};

TEST_F(SupplyVent, BuildTakesVentilatedHabitableRoomsAndSkipsGaps) {
  MainWindow& f = ready({{"1階", "リビング", "2.4", "20", "48.00", "○", "○", ""},
                        {"", "", "2.4", "", "", "○", "○", ""},  // a gap, not the end of the rooms
                        {"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""},
                        {"2階", "客間", "2.4", "8", "19.20", "", "○", ""},
                        {"2階", "DK", "2.4", "12", "28.80", "○", "○", "○"},
                        {"2階", "寝室", "2.5", "10", "25.00", "○", "○", ""}},
                       2, true);
  TextGrid* g = f.supplyVentTable;
  // One header row, then リビング and 寝室; the gap, トイレ, 客間 and DK rows are skipped.
  ASSERT_EQ(g->rowCount(), 3);
  // The automatic input writes the vent but no hood while no series is picked, and the count stays
  // empty.
  EXPECT_EQ(g->rowTexts(1), QStringList({"1階", "リビング", "48.00", "", "給気口A", "", "20"}));
  EXPECT_EQ(g->rowTexts(2), QStringList({"2階", "寝室", "25.00", "", "給気口A", "", "10"}));
  EXPECT_TRUE(g->isColHidden(5));
  EXPECT_TRUE(g->isColHidden(6));
  EXPECT_EQ(f.DesignStage, StageSupplyVent);
  EXPECT_EQ(f.stepPages->activePage(), 3);
  EXPECT_EQ(f.supplyVentVolumeTable->cell(0, 0), "必要換気量");
  EXPECT_EQ(f.supplyVentVolumeTable->cell(1, 0), "254.40 m3/h");
  // With hoods missing and no series picked, "次へ" is off and both notices show, without any
  // dialog.
  EXPECT_FALSE(f.supplyVentNextButton->isEnabled());
  EXPECT_TRUE(shown(f.ventMissingNotice));
  EXPECT_TRUE(shown(f.ventSeriesNotice));
  EXPECT_TRUE(script->shown.empty());
}

// A rebuilt table has neither series nor hoods: "次へ" of the design before must not stay enabled.
TEST_F(SupplyVent, RebuildDisablesNextOfTheLastDesign) {
  MainWindow& f = ready({room("リビング", "48.00")});
  pickSeries(0);
  choose(1, "給気口A", "フードX");
  ASSERT_TRUE(f.supplyVentNextButton->isEnabled());
  f.HideCurrentPage();
  f.ShowSupplyVentStep(true);
  // Rebuilding clears the series pick, its code, and every hood, vent and count.
  EXPECT_EQ(f.supplyVentSeriesChoice->itemIndex(), -1);
  EXPECT_EQ(f.HoodSeriesCode, "");
  EXPECT_EQ(f.supplyVentTable->rowTexts(1).mid(3, 3), QStringList({"", "", ""}));
  EXPECT_FALSE(f.supplyVentNextButton->isEnabled());
  EXPECT_TRUE(shown(f.ventSeriesNotice));
  // Without rooms no data row is left.
  f.roomsTable->setCell(6, 1, "");
  f.HideCurrentPage();
  f.ShowSupplyVentStep(true);
  // Only the header row is left.
  EXPECT_EQ(f.supplyVentTable->rowCount(), 1);
}

TEST_F(SupplyVent, VentCountsByRule) {
  // Under rule 2, one vent is added for each 41.6 of volume: 41.6 gives 1 and 41.61 gives 2.
  // Unreadable or empty volumes give one vent. Under rule 1 every room gets one.
  struct Case { QString volume; QString rule2; } cases[] = {
      {"0", "1"}, {"10", "1"}, {"41.6", "1"}, {"41.61", "2"}, {"83.2", "2"}, {"100", "3"},
      {"124.8", "3"}, {"166.4", "5"}, {"208.0", "6"}, {"abc", "1"}, {"", "1"},
  };
  std::vector<QStringList> rooms;
  // All eleven volumes go into one house, so one window covers each rule.
  for (const auto& c : cases) rooms.push_back(room("洋室", c.volume));
  for (int rule : {2, 1}) {
    MainWindow& f = ready(rooms, rule);
    pickSeries(0);
    // Every row needs a vent and a hood before "次へ" comes on.
    for (int r = 1; r <= static_cast<int>(rooms.size()); ++r) choose(r, "給気口A", "フードX");
    ASSERT_TRUE(f.supplyVentNextButton->isEnabled());
    for (int i = 0; i < static_cast<int>(rooms.size()); ++i)
      EXPECT_EQ(f.supplyVentTable->cell(5, i + 1), rule == 2 ? cases[i].rule2 : "1")
          << "rule " << rule << " volume " << cases[i].volume.toStdString();
    form.reset();
  }
  // The rests of the repeated subtraction decide the counts at multiples of 41.6; volumes beyond any
  // room are counted at once.
  struct Count { double volume; const char* vents; };
  // 100000 / 41.6 is about 2403.8, which gives 2404. For 1e300, the test only requires some text
  // back.
  for (const Count& c : std::vector<Count>{{-5, "1"}, {1664, "41"}, {1664.01, "41"}, {99999.9, "2404"},
                                          {100000, "2404"}, {4.16e9, "100000000"}, {1e300, ""}}) {
    // VentCount is static, so it is called without a window.
    const QString n = SupplyVentStep::VentCount(c.volume);
    if (*c.vents) EXPECT_EQ(n, c.vents) << c.volume;
    else EXPECT_FALSE(n.isEmpty());
  }
}

TEST_F(SupplyVent, NoHoodVentTakesOneVentAndTheHyphen) {
  MainWindow& f = ready({room("リビング", "100"), room("寝室", "100")});
  pickSeries(0);
  choose(1, "給気口A", "フードX");
  choose(2, "給気口A", "フードY");
  // 100 lies between 83.2 and 124.8, which gives 3 for each room.
  ASSERT_EQ(f.supplyVentTable->colTexts(5).mid(1), QStringList({"3", "3"}));
  // The vent that needs no hood replaces the chosen hood, and offers nothing else.
  choose(2, "給気口N", "");
  // The no-hood vent writes " - " in the hood cell and sets the count to 1.
  EXPECT_EQ(f.supplyVentTable->cell(3, 2), " - ");
  EXPECT_EQ(f.supplyVentTable->cell(5, 2), "1");
  EXPECT_EQ(f.supplyVentTable->editorItems(3, 2), QStringList({" - "}));
  // A hood typed over it does not stay.
  ASSERT_TRUE(f.supplyVentTable->userEdit(3, 2, "フードX"));
  EXPECT_EQ(f.supplyVentTable->cell(3, 2), " - ");
  EXPECT_TRUE(f.supplyVentNextButton->isEnabled());
  // Back to a vent that needs a hood: the hyphen is no hood.
  choose(2, "給気口A", "");
  // With a vent that needs a hood, the hyphen left in the hood cell counts as no hood at all.
  EXPECT_FALSE(f.supplyVentNextButton->isEnabled());
  EXPECT_TRUE(shown(f.ventMissingNotice));
  EXPECT_EQ(f.supplyVentTable->cell(5, 2), "1");  // a check with a problem keeps the counts
}

TEST_F(SupplyVent, CheckReportsWhatIsMissing) {
  // Each case sets row 1 and then row 2, vent before hood, skipping empty fields, and gives the
  // expected button and notice states. Typed names outside the masters still pass the check.
  struct Case {
    const char* what;
    bool series;
    QString vent1, hood1, vent2, hood2;
    bool next, ventMissing, ventSeries;
  } cases[] = {
      {"complete", true, "給気口A", "フードX", "給気口N", "", true, false, false},
      {"no series", false, "給気口A", "フードX", "給気口N", "", false, false, true},
      {"hood but no vent after a no-hood vent", true, "給気口N", "", "", "フードX", false, true, false},
      {"vent but no hood", true, "給気口A", "", "給気口N", "", false, true, false},
      {"typed names", true, "手入力の給気口", "手入力のフード", "給気口N", "", true, false, false},
  };
  for (const auto& c : cases) {
    MainWindow& f = ready({room("リビング", "48.00"), room("寝室", "24.00")});
    if (c.series) pickSeries(0);
    TextGrid* g = f.supplyVentTable;
    if (!c.vent1.isEmpty()) {
      ASSERT_TRUE(g->userEdit(4, 1, c.vent1));
    }
    if (!c.hood1.isEmpty()) {
      ASSERT_TRUE(g->userEdit(3, 1, c.hood1));
    }
    if (!c.vent2.isEmpty()) {
      ASSERT_TRUE(g->userEdit(4, 2, c.vent2));
    }
    if (!c.hood2.isEmpty()) {
      ASSERT_TRUE(g->userEdit(3, 2, c.hood2));
    }
    EXPECT_EQ(f.supplyVentNextButton->isEnabled(), c.next) << c.what;
    EXPECT_EQ(shown(f.ventMissingNotice), c.ventMissing) << c.what;
    EXPECT_EQ(shown(f.ventSeriesNotice), c.ventSeries) << c.what;
    // The check reports only through the two notices and never opens a dialog.
    EXPECT_TRUE(script->shown.empty()) << c.what;
    form.reset();
  }
}

// Under rule 0, neither notice shows, yet "次へ" stays off.
TEST_F(SupplyVent, OtherRuleValuesLeaveCountsAndNext) {
  MainWindow& f = ready({room("リビング", "100")}, 0);
  pickSeries(0);
  choose(1, "給気口A", "フードX");
  EXPECT_EQ(f.supplyVentTable->cell(5, 1), "");
  EXPECT_FALSE(f.supplyVentNextButton->isEnabled());
  EXPECT_FALSE(shown(f.ventMissingNotice));
  EXPECT_FALSE(shown(f.ventSeriesNotice));
}

TEST_F(SupplyVent, EditorsAndEditableCells) {
  MainWindow& f = ready({room("リビング", "48.00")});
  TextGrid* g = f.supplyVentTable;
  // Only these two vents are offered; 給気口旧, the nameless V9 row and 給気A are not.
  EXPECT_EQ(g->editorItems(4, 1), QStringList({"給気口A", "給気口N"}));
  EXPECT_EQ(g->editorItems(3, 1), QStringList());  // no series yet
  pickSeries(0);
  EXPECT_EQ(f.HoodSeriesCode, "S1");
  // フードZ, whose column 4 is "2", is left out.
  EXPECT_EQ(g->editorItems(3, 1), QStringList({"フードX", "フードY"}));
  // Floor, room, volume, count and area refuse edits.
  for (int c : {0, 1, 2, 5, 6}) EXPECT_FALSE(g->userEdit(c, 1, "x")) << c;
}

TEST_F(SupplyVent, SeriesListAndAutoHoods) {
  MainWindow& f = ready({room("リビング", "48.00"), room("寝室", "24.00")}, 2, true);
  f.supplyVentSeriesChoice->onDropDown();
  EXPECT_EQ(f.supplyVentSeriesChoice->items(), QStringList({"シリーズ1", "シリーズ3"}));
  // Row 2 is given the no-hood vent before any series is picked.
  ASSERT_TRUE(f.supplyVentTable->userEdit(4, 2, "給気口N"));
  pickSeries(1);
  EXPECT_EQ(f.HoodSeriesCode, "S3");
  // The first hood of the series, even one for exhaust only; the no-hood vent keeps its hyphen.
  EXPECT_EQ(f.supplyVentTable->colTexts(3).mid(1), QStringList({"フード排", " - "}));
  // A volume of 48 needs 2 vents, and the no-hood row keeps its 1.
  EXPECT_EQ(f.supplyVentTable->colTexts(5).mid(1), QStringList({"2", "1"}));
  // Row 1's vent came from the automatic input and its hood from the series, so both rows are
  // complete.
  EXPECT_TRUE(f.supplyVentNextButton->isEnabled());
}

TEST_F(SupplyVent, RedesignQuestionOnSeriesChange) {
  for (auto answer : {msg::Answer::No, msg::Answer::Yes}) {
    MainWindow& f = ready({room("リビング", "48.00")});
    pickSeries(0);
    f.SavedVentSeriesIndex = 0;
    f.DesignStage = StageExhaustFan;
    f.StepHistory << "排気ファン設計";
    f.exhaustFanTable->setCell(3, 3, "○");
    f.ductTable->setCell(1, 1, "1階");
    // The supply-fan and DK tables also get data, so the check below shows that Yes clears them
    // too.
    f.supplyFanTable->setCell(1, 2, "居間");
    f.dkTable->setCell(1, 1, "居間");
    script->shown.clear();
    script->answer(answer);
    f.supplyVentSeriesChoice->userPick(1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text,
              "設計済みのデータを変更する場合、給気口設計から再設計する必要があります。\n"
              "再設計を行う場合、給気口設計以降に入力したデータがすべてクリアされます。\n"
              "再設計を行ってもよろしいですか?");
    EXPECT_EQ(script->shown[0].caption, "確認");
    const bool yes = answer == msg::Answer::Yes;
    EXPECT_EQ(f.supplyVentSeriesChoice->itemIndex(), yes ? 1 : 0);
    EXPECT_EQ(f.DesignStage, yes ? StageSupplyVent : StageExhaustFan);
    EXPECT_EQ(f.StepHistory.size(), yes ? 3 : 4);
    // Each of the four later cells is empty exactly when the answer was Yes.
    for (auto [t, c, r] : {std::tuple{f.exhaustFanTable, 3, 3}, {f.ductTable, 1, 1},
                           {f.supplyFanTable, 1, 2}, {f.dkTable, 1, 1}})
      EXPECT_EQ(t->cell(c, r).isEmpty(), yes) << t->objectName().toStdString();
    // The vent table keeps its rooms either way.
    EXPECT_EQ(f.supplyVentTable->cell(1, 1), "リビング");
    form.reset();
  }
}

TEST_F(SupplyVent, NextAsksForDuctsAndCollectsPriceExcludedItems) {
  for (auto answer : {msg::Answer::No, msg::Answer::Yes}) {
    MainWindow& f = ready({room("リビング", "48.00"), room("寝室", "24.00")});
    pickSeries(0);
    choose(1, "給気口A", "フードX");
    choose(2, "給気口N", "");
    ASSERT_TRUE(f.supplyVentNextButton->isEnabled());
    // Left from an earlier design.
    f.DuctExhaustVolume = 130;
    f.DesignedExhaustVolume = 300;
    f.PriceExcludedItems = QStringList{"古い品"};
    f.ductRoomsTable->show();
    f.exhaustFanTable->setCell(6, 3, "○");
    // A supply unit taken away earlier goes back before the removal table is emptied.
    f.supplyFanTable->setRowCount(3);
    f.supplyFanTable->setCell(0, 2, "1階");
    f.supplyFanTable->setCell(1, 2, "居間");
    f.supplyFanTable->setCell(5, 2, "0");
    f.supplyFanTable->setCell(8, 2, "100");
    f.removalTable->setCell(0, 1, "1階");
    f.removalTable->setCell(1, 1, "居間");
    f.removalTable->setCell(6, 1, "○");
    f.SupplyFanRemoved = true;
    script->shown.clear();
    script->answer(answer);
    f.SupplyVents->onSupplyVentNext();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "ダクトの設計を行いますか?");
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(script->shown[0].buttons, msg::Buttons::YesNo);
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);
    // "次へ" resets the duct and designed exhaust volumes and saves the picked series index.
    EXPECT_EQ(f.DuctExhaustVolume, 0);
    EXPECT_EQ(f.DesignedExhaustVolume, 0);
    EXPECT_EQ(f.SavedVentSeriesIndex, 0);
    // The old list is replaced, not extended.
    EXPECT_EQ(f.PriceExcludedItems, QStringList({"給気口A", "フードX"}));
    EXPECT_TRUE(f.HasPriceExcludedItems);
    // The removed unit is given back: the flag drops, and both the supply-fan row and the removal
    // row are emptied.
    EXPECT_FALSE(f.SupplyFanRemoved);
    EXPECT_EQ(f.supplyFanTable->rowTexts(2).join(""), "");
    EXPECT_EQ(f.removalTable->rowTexts(1).join(""), "");
    EXPECT_EQ(f.exhaustFanTable->cell(6, 3), "");
    EXPECT_TRUE(f.ductRoomsTable->isHidden());
    EXPECT_TRUE(f.ductRoomsLabel->isHidden());
    const bool yes = answer == msg::Answer::Yes;
    EXPECT_EQ(f.StepHistory, QStringList({"顧客情報", "住宅情報", "給気口設計", yes ? "ダクト設計" : "排気ファン設計"}));
    EXPECT_EQ(f.DesignStage, yes ? StageDuct : StageExhaustFan);
    EXPECT_EQ(f.stepPages->activePage(), yes ? 4 : 5);
    if (!yes) {
      EXPECT_EQ(f.exhaustVolumeTable->cell(1, 0), "254.40 m3/h");  // plan 4: the required volume alone
    }
    EXPECT_EQ(f.StepButtons[3]->text(), f.StepHistory.back());
    // With four history entries, the fifth step button is hidden.
    EXPECT_TRUE(f.StepButtons[4]->isHidden());
    form.reset();
  }
}

TEST_F(SupplyVent, HistoryShowsThePageAsItWas) {
  MainWindow& f = ready({room("リビング", "48.00")});
  pickSeries(0);
  choose(1, "給気口A", "フードX");
  // No ducts, so the step moves on to the exhaust page.
  script->answer(msg::Answer::No);
  f.SupplyVents->onSupplyVentNext();
  // The required volume is changed after leaving the step, so the page must redisplay it from the
  // current field.
  f.RequiredVolume = 100;
  // Going back through the history shows the table, series pick and stage as they were left; only
  // the volume display follows the new required volume.
  f.GoToStep("給気口設計");
  EXPECT_EQ(f.stepPages->activePage(), 3);
  EXPECT_EQ(f.supplyVentTable->rowTexts(1).mid(3, 3), QStringList({"フードX", "給気口A", "2"}));
  EXPECT_EQ(f.supplyVentSeriesChoice->itemIndex(), 0);
  EXPECT_EQ(f.DesignStage, StageExhaustFan);
  EXPECT_EQ(f.supplyVentVolumeTable->cell(1, 0), "100.00 m3/h");
}

// A room that would need more vents than any room of a house holds comes from a mistyped size: "次へ"
// refuses it, naming the room, instead of pricing thousands of vents.
TEST_F(SupplyVent, NextRefusesACountNoHouseHas) {
  // 4110 / 41.6 is about 98.8, which gives 99 vents and passes. 4170 / 41.6 is about 100.2, which
  // gives 101 and is refused. The limit is checked on "次へ", even though the button is already on.
  struct Case { QString volume; bool refused; } cases[] = {
      {"4110", false},  // 99 vents
      {"4170", true},   // 101
      {"2400000", true},
      {"1e300", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume.toStdString());
    MainWindow& f = ready({room("寝室", "24.00"), room("リビング", c.volume)});
    pickSeries(0);
    for (int r = 1; r <= 2; ++r) choose(r, "給気口A", "フードX");
    ASSERT_TRUE(f.supplyVentNextButton->isEnabled());
    script->shown.clear();
    // Only a passing case reaches the duct question.
    if (!c.refused) script->answer(msg::Answer::No);  // no ducts
    f.SupplyVents->onSupplyVentNext();
    // activePage is compared with stage values: a refusal stays on this step's page, and a pass
    // reaches the exhaust page.
    EXPECT_EQ(f.stepPages->activePage(), c.refused ? StageSupplyVent : StageExhaustFan);
    if (!c.refused) continue;
    ASSERT_EQ(script->shown.size(), 1u);
    // The message names the floor and the room together.
    EXPECT_EQ(script->shown[0].text, "1階リビングの給気口が99台を超えるため設計できません。\n住宅情報の天井高と床面積を確認してください。");
    EXPECT_EQ(script->shown[0].caption, "エラー");
    // A refusal leaves the history on this step.
    EXPECT_EQ(f.StepHistory.back(), "給気口設計");
  }
}
