// A house designed through the pages on the bundled sample master, the way a user clicks through it.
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
