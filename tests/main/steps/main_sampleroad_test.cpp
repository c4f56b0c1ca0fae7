// A house designed through the pages on the bundled sample master, the way a user clicks through it.
#include "main/Columns.h"
#include "main/steps/ExhaustBalance.h"
#include "tests/main/steps/SampleRoad.h"

TEST_F(SampleRoad, Plan0HouseReachesTheExhaustPageAndCountsItsUnits) {
  MainWindow& f = start(0);
  rooms({{"1階", "リビング", "20"}, {"1階", "キッチン", "8"}, {"1階", "トイレ", "2"},
         {"1階", "洗面所", "3"}, {"2階", "主寝室", "13"}, {"2階", "子供室", "10"}, {"2階", "トイレ", "2"}});
  snapshot("1-house");
  f.House->onHouseNext();
  ASSERT_EQ(f.stepPages->activePage(), 2);
  EXPECT_GT(f.RequiredVolume, 0);

  supplyFans(f);
  snapshot("2-supply");
  ASSERT_TRUE(f.supplyFanNextButton->isEnabled()) << f.DesignedSupplyVolume << " / " << f.RequiredVolume;
  script->answer(msg::Answer::No);  // no ducts
  f.SupplyFans->onSupplyFanNext();
  ASSERT_EQ(f.stepPages->activePage(), 5);

  // Exhaust: hood, colour and base model; the medium units are counted into the window.
  exhaustChoices(f);
  snapshot("3-exhaust");
  EXPECT_GT(f.MediumFanVolume, 0);
  EXPECT_NEAR(f.DesignedExhaustVolume, f.DesignedSupplyVolume, 30.0 + 1e-9);
  EXPECT_FALSE(f.exhaustVolumeTable->cell(1, 1).isEmpty());
}

TEST_F(SampleRoad, Plan3HouseGetsDkFanSets) {
  MainWindow& f = start(3);
  rooms({{"1階", "リビング", "20"}, {"2階", "主寝室", "13"}});
  f.House->onHouseNext();
  ASSERT_EQ(f.stepPages->activePage(), 7);
  TextGrid* g = f.dkTable;
  for (int r = 1; r <= 2; ++r) pickFirst(g, r, {2, 3, 4});
  snapshot("4-dk");
  EXPECT_TRUE(f.dkNextButton->isEnabled()) << g->rowTexts(1).join('|').toStdString();
  script->answer(msg::Answer::Yes);
  f.DkFans->onDkNext();
  EXPECT_EQ(script->shown.back().text, "局所換気部材の設計を行いますか?");
  EXPECT_EQ(f.stepPages->activePage(), 8);
}

TEST_F(SampleRoad, Plan4HouseGetsVentsAndCountsExhaustUnitsToTheRequiredVolume) {
  MainWindow& f = start(4);
  f.AirPocketFlag = 2;  // one vent more for every 41.6 m3
  rooms({{"1階", "リビング", "40"}, {"1階", "キッチン", "8"}, {"1階", "トイレ", "2"},
         {"1階", "洗面所", "3"}, {"2階", "主寝室", "30"}, {"2階", "子供室", "20"}});
  f.House->onHouseNext();
  ASSERT_EQ(f.stepPages->activePage(), 3);
  EXPECT_NEAR(f.RequiredVolume, 0.5 * 2.4 * 103, 1e-9);

  // Vents: the first offered vent is entered by auto-input; leaving the series list fills the hoods.
  TextGrid* g = f.supplyVentTable;
  ASSERT_EQ(g->rowCount(), 5);  // the four habitable rooms
  EXPECT_FALSE(f.supplyVentNextButton->isEnabled());
  f.supplyVentSeriesChoice->userPick(0);
  f.supplyVentSeriesChoice->userLeave();
  // The kitchen gets the vent that needs no hood.
  const QStringList vents = g->editorItems(4, 2);
  int noHood = -1;
  for (int i = 0; i < vents.size(); ++i)
    if (vents[i].contains("フード不要")) noHood = i;
  ASSERT_GE(noHood, 0);
  ASSERT_TRUE(g->userEdit(4, 2, vents[noHood]));
  snapshot("5-vents");
  ASSERT_TRUE(f.supplyVentNextButton->isEnabled()) << g->rowTexts(1).join('|').toStdString();
  EXPECT_EQ(g->colTexts(1).mid(1), QStringList({"リビング", "キッチン", "主寝室", "子供室"}));
  EXPECT_EQ(g->cell(3, 2), " - ");
  EXPECT_FALSE(g->cell(3, 1).isEmpty());
  EXPECT_NE(g->cell(3, 1), " - ");
  EXPECT_EQ(g->colTexts(5).mid(1), QStringList({"3", "1", "2", "2"}));  // 96, 19.2, 72 and 48 m3
  script->answer(msg::Answer::No);  // no ducts
  f.SupplyVents->onSupplyVentNext();
  ASSERT_EQ(f.stepPages->activePage(), 5);
  EXPECT_EQ(f.StepHistory.back(), "排気ファン設計");

  // Exhaust: hoods of the vents' series; medium units are counted until they reach the required volume.
  exhaustChoices(f);
  snapshot("6-exhaust-plan4");
  const double u = f.MediumFanVolume;
  ASSERT_GT(u, 0);
  const double d = f.RequiredVolume - f.DuctExhaustVolume;
  int units = 0;
  for (int r = 3; r <= 14; ++r)
    if (f.exhaustFanTable->cell(6, r) == "○") ++units;
  EXPECT_GE(units, 2);
  EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, units * u);
  EXPECT_GE(f.DesignedExhaustVolume, d);
  EXPECT_LT(f.DesignedExhaustVolume - u, d);
  EXPECT_EQ(f.exhaustVolumeTable->cell(1, 0), MainWindow::RoundToText(0, 2, d) + " m3/h");
}

namespace {
// Every exhaust unit without a room gets the first room offered.
void GiveExhaustRooms(MainWindow& f) {
  TextGrid* g = f.exhaustFanTable;
  for (int r = ExhaustRow::FirstData; r <= ExhaustRow::LastData; ++r)
    for (int mark : {ExhaustCol::LargeMark, ExhaustCol::MediumMark, ExhaustCol::SmallMark})
      if (g->cell(mark, r) == "○" && g->cell(mark - 1, r).isEmpty()) {
        const QStringList rooms = g->editorItems(mark - 1, r);
        ASSERT_FALSE(rooms.isEmpty());
        ASSERT_TRUE(g->userEdit(mark - 1, r, rooms.front()));
      }
}

int Units(const MainWindow& f, int mark) {
  int n = 0;
  for (int r = ExhaustRow::FirstData; r <= ExhaustRow::LastData; ++r) n += f.exhaustFanTable->cell(mark, r) == "○";
  return n;
}
}  // namespace

// 第1種(給排気ともに必要換気量を超える) on a house that needs 66.3 m3/h, supplied by four SF100: the count goes on
// past the required volume into the window the supply sets. The large units have no multiple inside it: the
// count keeps two and says so, and one medium unit by hand balances the page.
TEST_F(SampleRoad, Plan2CountsIntoTheWindowOfTheSupply) {
  const QString medium = "パイプファン EP100M(中風量)", mediumSwitch = "パイプファン EP100MS(中風量・スイッチ付)",
                largeSwitch = "パイプファン EP100LS(大風量・スイッチ付)";
  struct Case {
    const char* name;
    int hz;
    bool withSwitch, large;
    QString model;
    int units;        // base units the count places
    double counted;   // and their total
    QString byHand;   // a medium unit added where the count falls short
    double designed;  // the total once every unit has its room
  } cases[] = {
      {"50 Hz medium", 0, false, false, medium, 4, 400, "", 400},
      {"60 Hz medium", 1, false, false, medium, 4, 440, "", 440},
      {"60 Hz medium with switch", 1, true, false, mediumSwitch, 4, 440, "", 440},
      {"50 Hz large with switch", 0, true, true, largeSwitch, 2, 300, mediumSwitch, 400},
      {"60 Hz large with switch", 1, true, true, largeSwitch, 2, 330, mediumSwitch, 440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script->shown.clear();
    onCustomerPage = [&c](MainWindow& f) {
      f.frequencyChoice->userPick(c.hz);
      (c.withSwitch ? f.withSwitchRadio : f.withoutSwitchRadio)->setCheckedSilently(true);
      (c.large ? f.largeUpRadio : f.mediumUpRadio)->setCheckedSilently(true);
    };
    MainWindow& f = start(2);
    rooms({{"1階", "リビング", "27.25"}, {"2階", "主寝室", "13"}, {"2階", "子供室", "10"}, {"1階", "トイレ", "2"},
           {"1階", "洗面所", "3"}});
    f.House->onHouseNext();
    EXPECT_NEAR(f.RequiredVolume, 66.3, 1e-9);
    f.supplyFanSeriesChoice->userPick(0);
    f.supplyFanSeriesChoice->userLeave();
    ASSERT_TRUE(f.supplyFanTable->userEdit(SupplyCol::Extra, SupplyRow::FirstData, "1"));
    EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, c.hz == 0 ? 400 : 440);
    script->shown.clear();
    script->answer(msg::Answer::No);  // no ducts
    f.SupplyFans->onSupplyFanNext();
    ASSERT_EQ(f.stepPages->activePage(), StageExhaustFan);

    f.exhaustHoodChoice->userPick(0);
    f.exhaustColourChoice->userPick(0);
    ChoiceBox* base = c.large ? f.largeModelChoice : f.mediumModelChoice;
    base->userPick(0);
    ASSERT_EQ(base->text(), c.model);
    EXPECT_EQ(Units(f, c.large ? ExhaustCol::LargeMark : ExhaustCol::MediumMark), c.units);
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.counted);
    EXPECT_EQ(script->texts().filter("タッチアップファンだけでは規定風量を満たす事ができません。").size(),
              c.byHand.isEmpty() ? 0 : 1);
    if (!c.byHand.isEmpty()) {
      EXPECT_FALSE(f.exhaustShortNotice->isHidden());
      f.mediumModelChoice->userPick(-1);  // drops the list down
      f.mediumModelChoice->userPick(static_cast<int>(f.mediumModelChoice->items().indexOf(c.byHand)));
      ASSERT_EQ(f.mediumModelChoice->text(), c.byHand);
      ASSERT_TRUE(f.exhaustFanTable->userEdit(ExhaustCol::MediumMark, ExhaustRow::FirstData, "○"));
    }
    ASSERT_NO_FATAL_FAILURE(GiveExhaustRooms(f));
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.designed);
    EXPECT_EQ(f.exhaustVolumeTable->cell(VolumeCol::Value, VolumeRow::Designed), QString::number(c.designed) + " m3/h");
    EXPECT_TRUE(f.exhaustShortNotice->isHidden());
    EXPECT_TRUE(f.exhaustNextButton->isEnabled());
  }
}

// The sample design the README names for the supply-fan removal: 主寝室 and キッチン with two small supply fans
// each; the medium exhaust units land so that one small unit can go.
TEST_F(SampleRoad, SmallSupplyFansOfferTheRemovalPage) {
  struct Case { int hz; double supply, exhaust; } cases[] = {{0, 208, 200}, {1, 230, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    script->shown.clear();
    onCustomerPage = [&c](MainWindow& f) { f.frequencyChoice->userPick(c.hz); };
    MainWindow& f = start(0);
    rooms({{"1階", "リビング", "20"}, {"1階", "トイレ", "2"}, {"2階", "主寝室", "13"}, {"1階", "キッチン", "8"},
           {"1階", "洗面所", "3"}});
    f.House->onHouseNext();
    f.supplyFanSeriesChoice->userPick(0);
    f.supplyFanSeriesChoice->userLeave();
    TextGrid* s = f.supplyFanTable;
    for (int r = SupplyRow::FirstData; r < s->rowCount(); ++r) {
      if (s->cell(SupplyCol::Room, r) != "主寝室" && s->cell(SupplyCol::Room, r) != "キッチン") continue;
      ASSERT_TRUE(s->userEdit(SupplyCol::Fan, r, "小型給気ファン SF030"));
      ASSERT_TRUE(s->userEdit(SupplyCol::Extra, r, "1"));
    }
    EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, c.supply);
    ASSERT_TRUE(f.supplyFanNextButton->isEnabled());
    script->answer(msg::Answer::No);  // no ducts
    f.SupplyFans->onSupplyFanNext();
    exhaustChoices(f);
    ASSERT_NO_FATAL_FAILURE(GiveExhaustRooms(f));
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.exhaust);
    ASSERT_TRUE(f.exhaustNextButton->isEnabled());
    script->shown.clear();
    // 洗面所 has no exhaust unit: kept in the target, no second design; then the removal.
    script->answer(msg::Answer::No).answer(msg::Answer::No).answer(msg::Answer::Yes);
    f.Balance->onExhaustNext();
    ASSERT_EQ(f.stepPages->activePage(), StageFanRemoval) << script->texts().join("\n").toStdString();
    EXPECT_EQ(f.removalTable->colTexts(RemovalCol::Room).mid(RemovalRow::FirstData), QStringList({"主寝室", "キッチン"}));
    form.reset();
  }
}
