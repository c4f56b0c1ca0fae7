#include "main/steps/ExhaustBalance.h"
#include "main/steps/FanRemoval.h"
#include "main/steps/DkFan.h"
#include "tests/main/MainFixture.h"

// Plan 0 after the exhaust page: E = 400 m3/h, ducts of 50 m3/h, supply rows as the supply page leaves them.
class Removal : public MainFixture {
 protected:
  MainWindow& ready(const std::vector<QStringList>& supplyRows, double v, double e = 400, int plan = 0) {
    MainWindow& f = create();
    script->shown.clear();
    f.PlanTypeFlag = plan;
    f.RequiredVolume = 400;
    f.DesignedExhaustVolume = e;
    f.DuctExhaustVolume = 50;
    f.DesignedSupplyVolume = v;
    f.SupplyVolumeBeforeDucts = v + 50;
    FillRows(f.fanMaster, 25, {{"FA", "", "給気ファンA"}, {"FB", "", "給気ファンB"}});
    FillRows(f.hoodMaster, 13, {{"HA", "SR", "", "給気フードA"}});
    FillRows(f.airflowMaster, 10, {{"FA", "", "", "HA", "", "", "130", "130"}, {"FB", "", "", "HA", "", "", "180", "180"}});
    TextGrid* s = f.supplyFanTable;
    s->setColCount(11);
    s->setRowCount(static_cast<int>(supplyRows.size()) + 2);
    s->clearRowsFrom(2);
    for (int r = 0; r < static_cast<int>(supplyRows.size()); ++r)
      for (int c = 0; c < supplyRows[r].size(); ++c) s->setCell(c, r + 2, supplyRows[r][c]);
    f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気ファン設計", "ダクト設計", "排気ファン設計"};
    for (int s = StageHouse; s <= StageExhaustFan; ++s) f.TakePageInputs(s);  // the earlier pages were passed
    f.UpdateStepButtons();
    f.HideCurrentPage();
    f.stepPages->setTabVisible(StageExhaustFan, true);
    estimates = 0;
    f.MakeEstimate = [this] { ++estimates; };
    return f;
  }
  QStringList supplyRow(int row) const { return {form->supplyFanTable->cell(5, row), form->supplyFanTable->cell(9, row)}; }
  int estimates = 0;
  // The removal page shown, one living-room unit ticked and removed ("次へ", local parts: No).
  void RemoveTheLivingRoomUnit(MainWindow& f) {
    f.StepHistory << "給気ファン削除";
    f.ShowFanRemovalStep(true);
    ASSERT_TRUE(f.removalTable->userEdit(6, 1, "○"));
    script->answer(msg::Answer::No);
    f.FanRemoval->onRemovalNext();
    ASSERT_EQ(supplyRow(2), QStringList({"1", "260"}));
  }
  // Living room: two extra units of 130; bedroom: none of 180. Supply 390 + 180 = 570, less 50 of ducts.
  const std::vector<QStringList> house = {
      {"1階", "リビング", "24.00", "給気ファンA", "給気フードA", "2", "○", "", "130", "390", "10"},
      {"2階", "寝室", "12.00", "給気ファンB", "給気フードA", "0", "○", "", "180", "180", "5"},
  };
  const QString removalQuestion = "給気ファンを削除する事ができます。\n給気ファンを削除しますか?";
  const QString localQuestion = "局所換気部材の設計を行いますか?";
};

TEST_F(Removal, RemovalTest) {
  struct Case { const char* name; int plan; double v, e; QString extra, airflow; bool removable; } cases[] = {
      {"390 inside 370..430", 0, 520, 400, "1", "130", true},
      {"440 outside", 0, 520, 400, "1", "80", false},
      {"370: lower edge", 0, 500, 400, "1", "130", true},
      {"369: below the lower edge", 0, 499, 400, "1", "130", false},
      {"430: upper edge", 0, 560, 400, "1", "130", true},
      {"431: above the upper edge", 0, 561, 400, "1", "130", false},
      {"plan 1", 1, 520, 400, "1", "130", false},
      {"plan 4", 4, 520, 400, "1", "130", false},
      {"exhaust below the required volume", 0, 520, 399, "1", "130", false},
      {"no extra unit", 0, 520, 400, "0", "130", false},
      {"extra empty", 0, 520, 400, "", "130", false},
      {"extra not a number", 0, 520, 400, "x", "130", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready({{"1階", "リビング", "", "", "", c.extra, "○", "", c.airflow, "", ""}}, c.v, c.e, c.plan);
    EXPECT_EQ(f.FanRemoval->CanRemoveSupplyFan(), c.removable);
  }
}

TEST_F(Removal, PageListsOnlyRoomsThatCanGiveAUnit) {
  const std::vector<QStringList> rows = {
      {"1階", "リビング", "24.00", "給気ファンA", "給気フードA", "2", "○", "", "130", "390", "10"},
      {"2階", "寝室", "12.00", "給気ファンB", "給気フードA", "1", "○", "", "100", "200", "5"},
      {"2階", "子供室", "12.00", "給気ファンA", "給気フードA", "", "○", "", "130", "130", "5"},
      {"1階", "和室", "12.00", "給気ファンA", "給気フードA", "0", "○", "", "130", "130", "5"},
  };
  struct Case { double e; QStringList rooms; } cases[] = {
      {400, {"リビング", "寝室"}},   // 390 and 420 both inside 370..430
      {370, {"リビング"}},           // 420 is outside 340..400
      {200, {}},                     // nothing listed: one empty data row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e);
    MainWindow& f = ready(rows, 520, c.e);
    f.removalTable->setRowCount(6);
    f.removalTable->setCell(6, 5, "○");  // left over from an earlier pass
    f.HideCurrentPage();
    f.ShowFanRemovalStep(true);
    const TextGrid* g = f.removalTable;
    EXPECT_EQ(g->rowCount(), std::max<int>(c.rooms.size() + 1, 2));
    for (int i = 0; i < c.rooms.size(); ++i) EXPECT_EQ(g->cell(1, i + 1), c.rooms[i]);
    if (c.rooms.isEmpty()) { EXPECT_EQ(g->rowTexts(1), QStringList(7, QString())); }
    EXPECT_EQ(f.DesignStage, StageFanRemoval);
    EXPECT_FALSE(f.removalNextButton->isEnabled());
    EXPECT_EQ(f.stepPages->activePage(), StageFanRemoval);
  }
  MainWindow& f = ready(rows, 520, 400);
  f.ShowFanRemovalStep(true);
  EXPECT_EQ(f.removalTable->rowTexts(0), QStringList({"階", "居室名", "容積(m3)", "使用する給気ファン", "使用するフード", "風量", "選択"}));
  EXPECT_EQ(f.removalTable->rowTexts(1), QStringList({"1階", "リビング", "24.00", "給気ファンA", "給気フードA", "130", ""}));
}

TEST_F(Removal, OneRoomAtMost) {
  MainWindow& f = ready({house[0], {"2階", "寝室", "12.00", "給気ファンA", "給気フードA", "1", "○", "", "130", "260", "5"}}, 520);
  f.ShowFanRemovalStep(true);
  TextGrid* g = f.removalTable;
  ASSERT_EQ(g->rowCount(), 3);
  EXPECT_EQ(g->editorItems(6, 1), QStringList({"○", ""}));
  EXPECT_FALSE(g->userEdit(1, 1, "x"));
  EXPECT_FALSE(g->userEdit(6, 1, "x"));
  ASSERT_TRUE(g->userEdit(6, 1, "○"));
  EXPECT_TRUE(f.removalNextButton->isEnabled());
  ASSERT_TRUE(g->userEdit(6, 2, "○"));
  EXPECT_EQ(g->colTexts(6).mid(1), QStringList({"", "○"}));
  ASSERT_TRUE(g->userEdit(6, 2, ""));
  EXPECT_TRUE(f.removalNextButton->isEnabled());
  EXPECT_TRUE(script->shown.empty());  // no re-design question, whatever the stage

  script->answer(msg::Answer::No);  // no local parts: the estimate
  f.FanRemoval->onRemovalNext();
  EXPECT_EQ(supplyRow(2), QStringList({"2", "390"}));  // nothing chosen, nothing removed
  EXPECT_FALSE(f.SupplyFanRemoved);
  EXPECT_EQ(estimates, 1);
}

TEST_F(Removal, RemoveThenUndoOnTheExhaustPagesNext) {
  MainWindow& f = ready(house, 520);
  script->answer(msg::Answer::Yes);
  f.Balance->onExhaustNext();
  ASSERT_EQ(f.stepPages->activePage(), StageFanRemoval);
  EXPECT_EQ(f.StepHistory.back(), "給気ファン削除");
  ASSERT_TRUE(f.removalTable->userEdit(6, 1, "○"));

  script->answer(msg::Answer::No);
  f.FanRemoval->onRemovalNext();
  EXPECT_EQ(supplyRow(2), QStringList({"1", "260"}));
  EXPECT_TRUE(f.SupplyFanRemoved);
  EXPECT_DOUBLE_EQ(f.SupplyVolumeBeforeDucts, 440);
  EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, 390);  // the ducts stay taken out
  EXPECT_EQ(f.supplyFanVolumeTable->cell(1, 1), "440 m3/h");
  EXPECT_EQ(estimates, 1);
  EXPECT_EQ(f.stepPages->activePage(), StageCustomer);

  // Back to the exhaust page and on again: the unit returns before the test runs again.
  f.GoToStep("排気ファン設計");
  script->answer(msg::Answer::Yes).answer(msg::Answer::No).answer(msg::Answer::Yes);
  f.Balance->onExhaustNext();
  EXPECT_EQ(supplyRow(2), QStringList({"2", "390"}));
  EXPECT_FALSE(f.SupplyFanRemoved);
  EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, 520);  // not raised by the ducts a second time
  EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, 400);
  EXPECT_EQ(f.removalTable->cell(6, 1), "");
  EXPECT_EQ(script->texts().mid(2),
            QStringList({"「次へ」で進むと、排気ファン設計より後のページ(給気ファン削除)に入力したデータが\nすべてクリアされます。\n"
                         "入力したデータを残す場合は、「いいえ」を押して下の履歴ボタンからお進みください。\nよろしいですか?",
                         removalQuestion, localQuestion}));
  EXPECT_EQ(f.StepHistory.mid(4), QStringList({"排気ファン設計", "局所換気部材"}));
}

TEST_F(Removal, ReturnThroughHistoryKeepsTheRemovalAndNextRemovesOnce) {
  MainWindow& f = ready(house, 520);
  RemoveTheLivingRoomUnit(f);
  if (HasFatalFailure()) return;

  f.GoToStep("給気ファン削除");
  EXPECT_EQ(supplyRow(2), QStringList({"1", "260"}));
  EXPECT_TRUE(f.SupplyFanRemoved);
  EXPECT_EQ(f.removalTable->cell(6, 1), "○");

  script->answer(msg::Answer::No);
  f.FanRemoval->onRemovalNext();
  EXPECT_EQ(supplyRow(2), QStringList({"1", "260"}));
  EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, 390);
  EXPECT_EQ(f.StepHistory.back(), "給気ファン削除");
}

// Returning to the removal page only to look keeps the removal; clearing its ○ gives the unit back, and an
// estimate from a later page must then not go out without the removal the page no longer shows.
TEST_F(Removal, LookingKeepsTheRemovalClearingTheChoiceOutdatesThePage) {
  MainWindow& f = ready(house, 520);
  f.HasDkRoom = true;
  f.StepHistory << "給気ファン削除";
  f.ShowFanRemovalStep(true);
  ASSERT_TRUE(f.removalTable->userEdit(6, 1, "○"));
  f.FanRemoval->onRemovalNext();
  ASSERT_EQ(f.StepHistory.back(), "DKファン設計");
  EXPECT_FALSE(f.RefuseOutdatedOutput());

  f.GoToStep("給気ファン削除");
  f.GoToStep("DKファン設計");
  EXPECT_FALSE(f.RefuseOutdatedOutput());
  EXPECT_EQ(supplyRow(2), QStringList({"1", "260"}));

  f.GoToStep("給気ファン削除");
  ASSERT_TRUE(f.removalTable->userEdit(6, 1, ""));
  EXPECT_EQ(supplyRow(2), QStringList({"2", "390"}));
  EXPECT_FALSE(f.SupplyFanRemoved);
  f.GoToStep("DKファン設計");
  script->shown.clear();
  EXPECT_TRUE(f.RefuseOutdatedOutput());
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "給気ファン削除が変更されています。給気ファン削除の「次へ」から設計し直してください。");
}

// The removal page shown from the history only to look, then the DK page's "次へ": no refusal, and the design
// the estimate is made from is that of the straight road.
TEST_F(Removal, LookingFromTheHistoryThenDkNextIsTheStraightRoad) {
  struct Design { QStringList extra, designed; bool removed; double v, beforeDucts; };
  const auto road = [&](bool look) -> Design {
    MainWindow& f = ready(house, 520);
    f.HasDkRoom = true;
    f.StepHistory << "給気ファン削除";
    f.HideCurrentPage();
    f.ShowFanRemovalStep(true);
    EXPECT_TRUE(f.removalTable->userEdit(6, 1, "○"));
    f.FanRemoval->onRemovalNext();
    EXPECT_EQ(f.stepPages->activePage(), StageDkFan);
    if (look) {
      f.GoToStep("給気ファン削除");
      f.GoToStep("DKファン設計");
    }
    script->shown.clear();
    script->answer(msg::Answer::No);
    f.DkFans->onDkNext();
    EXPECT_EQ(script->texts(), QStringList{localQuestion}) << look;
    EXPECT_EQ(estimates, 1) << look;
    const TextGrid* s = f.supplyFanTable;
    return {s->colTexts(5), s->colTexts(9), f.SupplyFanRemoved, f.DesignedSupplyVolume, f.SupplyVolumeBeforeDucts};
  };
  const Design straight = road(false), looked = road(true);
  EXPECT_EQ(looked.extra, straight.extra);
  EXPECT_EQ(looked.designed, straight.designed);
  EXPECT_TRUE(looked.removed);
  EXPECT_TRUE(straight.removed);
  EXPECT_DOUBLE_EQ(looked.v, straight.v);
  EXPECT_DOUBLE_EQ(looked.beforeDucts, straight.beforeDucts);
}

// Moving the ○ to another room after a removal gives the first room its unit back; the next "次へ" takes
// the unit of the room now chosen, and only that one.
TEST_F(Removal, MovingTheChoiceGivesTheFirstRoomItsUnitBack) {
  MainWindow& f = ready({house[0], {"2階", "寝室", "12.00", "給気ファンA", "給気フードA", "1", "○", "", "130", "260", "5"}}, 520);
  RemoveTheLivingRoomUnit(f);
  if (HasFatalFailure()) return;
  f.GoToStep("給気ファン削除");
  ASSERT_TRUE(f.removalTable->userEdit(6, 2, "○"));
  EXPECT_EQ(supplyRow(2), QStringList({"2", "390"}));
  EXPECT_EQ(supplyRow(3), QStringList({"1", "260"}));
  EXPECT_FALSE(f.SupplyFanRemoved);

  script->answer(msg::Answer::No);
  f.FanRemoval->onRemovalNext();
  EXPECT_EQ(supplyRow(2), QStringList({"2", "390"}));
  EXPECT_EQ(supplyRow(3), QStringList({"0", "130"}));
  EXPECT_TRUE(f.SupplyFanRemoved);
}

// A count typed on the supply page after a removal is the user's: passing the exhaust page again gives
// no unit back on top of it.
TEST_F(Removal, TypedCountGetsNoUnitBack) {
  MainWindow& f = ready(house, 520);
  RemoveTheLivingRoomUnit(f);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(f.supplyFanTable->userEdit(5, 2, "3"));
  f.FanRemoval->UndoPendingRemoval();
  EXPECT_EQ(f.supplyFanTable->cell(5, 2), "3");
  EXPECT_FALSE(f.SupplyFanRemoved);
}
