/*
 * Tests what follows the exhaust-fan page and the supply-fan removal page, and when the estimate
 * callback runs. The Finish fixture builds a window at the exhaust stage with a required volume of
 * 400, a designed supply of 520 and one supply row, then swaps MakeEstimate for a counter. Each
 * case queues message-box answers on the script and triggers a next handler or FinishDesign. It
 * then checks the texts shown in order, the active page, the step history and its buttons, and the
 * estimate count.
 */
#include "main/steps/ExhaustBalance.h"
#include "main/steps/FanRemoval.h"
#include "tests/main/MainFixture.h"

namespace {
// Compared to the shown texts exactly, so it must match the window's wording character for
// character.
const QString kRemoval = "給気ファンを削除する事ができます。\n給気ファンを削除しますか?";
const QString kLocal = "局所換気部材の設計を行いますか?";
// History as if four pages had been passed; a flow ending in an estimate leaves it at this length.
const QStringList kHistory{"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計"};
}  // namespace

// The end of the design: which page follows the exhaust and removal pages, and the estimate.
class Finish : public MainFixture {
 protected:
  // Plan, designed exhaust volume e and the DK flag vary per case; the message log is cleared
  // first so only the handler's questions are counted.
  MainWindow& ready(int plan, double e, bool dk) {
    MainWindow& f = create();
    script->shown.clear();
    f.PlanTypeFlag = plan;
    f.RequiredVolume = 400;
    f.DesignedExhaustVolume = e;
    f.DesignedSupplyVolume = 520;
    f.HasDkRoom = dk;
    // One supply row that can give one unit of 130 (520 - 130 = 390, inside 370..430).
    TextGrid* s = f.supplyFanTable;
    s->setColCount(11);
    s->setRowCount(3);
    // Column 8 holds the unit's 130 and column 9 the 390 left after it, on grid row 2.
    const QStringList row{"1階", "リビング", "24.00", "給気ファンA", "給気フードA", "2", "○", "", "130", "390", "10"};
    for (int c = 0; c < row.size(); ++c) s->setCell(c, 2, row[c]);
    f.StepHistory = kHistory;
    for (int s = StageHouse; s <= StageExhaustFan; ++s) f.TakePageInputs(s);  // the earlier pages were passed
    f.UpdateStepButtons();
    f.stepPages->setTabVisible(StageCustomer, false);
    f.stepPages->setTabVisible(StageExhaustFan, true);
    // Reset per call because cases share the fixture in a loop; a test models no estimate module
    // by setting MakeEstimate to nullptr afterwards.
    estimates = 0;
    f.MakeEstimate = [this] { ++estimates; };
    return f;
  }
  int estimates = 0;
};

// With plan 0 and exhaust 400, not below the required 400, the removal question comes first; 399
// skips it. Plan 1 asks nothing and goes to the DK page. Two No answers make the estimate and
// return to the customer page.
TEST_F(Finish, ExhaustNextRoutesByPlanDkAndAnswers) {
  using A = msg::Answer;
  struct Case {
    const char* name; int plan; double e; bool dk; std::vector<A> answers;
    QStringList texts; int page; QString last; int estimates;
  } cases[] = {
      {"removal accepted", 0, 400, false, {A::Yes}, {kRemoval}, StageFanRemoval, "給気ファン削除", 0},
      {"removal declined, DK room", 0, 400, true, {A::No}, {kRemoval}, StageDkFan, "DKファン設計", 0},
      {"removal declined, estimate", 0, 400, false, {A::No, A::No}, {kRemoval, kLocal}, StageCustomer, "排気ファン設計", 1},
      {"exhaust below required: no removal", 0, 399, false, {A::Yes}, {kLocal}, StageLocalParts, "局所換気部材", 0},
      {"plan 1 never removes", 1, 400, true, {}, {}, StageDkFan, "DKファン設計", 0},
      {"plan 4 estimate", 4, 400, false, {A::No}, {kLocal}, StageCustomer, "排気ファン設計", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(c.plan, c.e, c.dk);
    f.LocalPartsInEstimate = true;
    for (A a : c.answers) script->answer(a);
    f.Balance->onExhaustNext();
    EXPECT_EQ(script->texts(), c.texts);
    EXPECT_EQ(f.stepPages->activePage(), c.page);
    EXPECT_EQ(f.StepHistory.back(), c.last);
    // The history grows by one step unless the flow ended in an estimate.
    EXPECT_EQ(f.StepHistory.size(), kHistory.size() + (c.last == "排気ファン設計" ? 0 : 1));
    EXPECT_EQ(estimates, c.estimates);
    if (c.estimates) { EXPECT_FALSE(f.LocalPartsInEstimate); }
    // The removable flag follows whether the removal question was asked, so plan 1 and exhaust 399
    // leave it false.
    EXPECT_EQ(f.SupplyFanRemovable, c.texts.contains(kRemoval));
    EXPECT_EQ(f.StepButtons[f.StepHistory.size() - 1]->text(), c.last);  // the history row is redrawn
    // After an estimate the active page is the customer page, so the stage is not compared then.
    if (c.page != StageCustomer) { EXPECT_EQ(f.DesignStage, c.page); }
  }
}

TEST_F(Finish, RemovalNextGoesToTheDkPageWithoutAsking) {
  MainWindow& f = ready(0, 400, true);
  // mid(4) then checks that moving on kept these two steps without appending them again.
  f.StepHistory << "給気ファン削除" << "DKファン設計";
  f.HideCurrentPage();
  f.ShowFanRemovalStep(true);
  ASSERT_TRUE(f.removalTable->userEdit(6, 1, "○"));
  f.FanRemoval->onRemovalNext();
  EXPECT_TRUE(script->shown.empty());
  EXPECT_EQ(f.stepPages->activePage(), StageDkFan);
  EXPECT_EQ(f.StepHistory.mid(4), QStringList({"給気ファン削除", "DKファン設計"}));
  EXPECT_TRUE(f.SupplyFanRemoved);
}

TEST_F(Finish, LocalPartsQuestion) {
  struct Case { msg::Answer answer; bool recorder; int page; int estimates; QString last; } cases[] = {
      {msg::Answer::Yes, true, StageLocalParts, 0, "局所換気部材"},
      {msg::Answer::No, true, StageCustomer, 1, "排気ファン設計"},
      {msg::Answer::No, false, StageCustomer, 0, "排気ファン設計"},  // no estimate module installed
  };
  for (const auto& c : cases) {
    // The trace key is page times 10 plus the recorder flag, so the two No cases differ by 1.
    SCOPED_TRACE(c.page * 10 + c.recorder);
    MainWindow& f = ready(4, 400, false);
    if (!c.recorder) f.MakeEstimate = nullptr;
    f.LocalPartsInEstimate = true;
    script->answer(c.answer);
    f.FinishDesign();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, kLocal);
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(script->shown[0].buttons, msg::Buttons::YesNo);
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);
    EXPECT_EQ(f.stepPages->activePage(), c.page);
    EXPECT_EQ(estimates, c.estimates);
    EXPECT_EQ(f.StepHistory.back(), c.last);
    EXPECT_EQ(f.LocalPartsInEstimate, c.answer == msg::Answer::Yes);
    EXPECT_FALSE(f.stepPages->isTabVisible(StageExhaustFan));
  }
}
