/*
 * Tests how the main window moves between design steps: the history button row, truncating the
 * history, returning to a recorded step, the redesign question, emptying what later steps
 * produced, the window layout, and the refusal of every "次へ" while the house page holds untaken
 * changes. Each test builds a window with create(), sets members such as StepHistory and
 * DesignStage directly, and then calls one method. Grids are addressed (column, row).
 */
#include <QScreen>

#include <functional>

#include "main/Columns.h"
#include "main/steps/Duct.h"
#include "main/steps/DkFan.h"
#include "main/steps/ExhaustBalance.h"
#include "main/steps/FanRemoval.h"
#include "main/steps/LocalParts.h"
#include "main/steps/SupplyFan.h"
#include "main/steps/SupplyVent.h"
#include "platform/ChoiceControls.h"
#include "tests/main/MainFixture.h"

using StepFlow = MainFixture;

TEST_F(StepFlow, HistoryButtonsFollowTheHistory) {
  MainWindow& f = create();
  f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気ファン設計", "ダクト設計", "排気ファン設計"};
  f.UpdateStepButtons();
  // Eight buttons and seven arrows; five steps show buttons 0–4 and arrows 0–3, one arrow between
  // each pair.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.StepButtons[i]->isVisibleTo(&f), i < 5) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.StepArrows[i]->isVisibleTo(&f), i < 4) << i;
  EXPECT_EQ(f.fifthStepButton->text(), "排気ファン設計");

  // A single step shows its button and no arrow.
  f.StepHistory = QStringList{"顧客情報"};
  f.UpdateStepButtons();
  EXPECT_TRUE(f.firstStepButton->isVisibleTo(&f));
  EXPECT_FALSE(f.secondStepButton->isVisibleTo(&f));
  EXPECT_FALSE(f.firstStepArrow->isVisibleTo(&f));

  // An empty history leaves the row as it was.
  f.StepHistory.clear();
  f.UpdateStepButtons();
  EXPECT_TRUE(f.firstStepButton->isVisibleTo(&f));
}

TEST_F(StepFlow, TruncateKeepsUpToTheNamedStepOrEmpties) {
  MainWindow& f = create();
  const QStringList h{"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計"};
  // The history is kept up to and including the named step; a name not in the history, such as the
  // removal step here, empties it.
  struct Case { QString name; QStringList expected; } cases[] = {
      {"住宅情報", {"顧客情報", "住宅情報"}},
      {"排気ファン設計", h},
      {"給気ファン削除", {}},
  };
  for (const auto& c : cases) {
    // Restored on each pass, since TruncateStepHistory changes it in place.
    f.StepHistory = h;
    f.TruncateStepHistory(c.name);
    EXPECT_EQ(f.StepHistory, c.expected) << c.name.toStdString();
  }
}

TEST_F(StepFlow, HistoryButtonShowsRecordedStepWithoutRebuilding) {
  MainWindow& f = create();
  f.StepHistory = QStringList{"顧客情報", "住宅情報"};
  f.DesignStage = StageExhaustFan;
  f.roomsTable->setCell(1, 1, "リビング");
  f.exhaustFanTable->setRowCount(5);
  f.exhaustFanTable->setCell(0, 3, "kept");
  // Only the page changes: the second history entry is page 1, while the stage and the table
  // contents stay.
  f.GoToStep("住宅情報");
  EXPECT_EQ(f.stepPages->activePage(), 1);
  EXPECT_EQ(f.DesignStage, StageExhaustFan);
  EXPECT_EQ(f.roomsTable->cell(1, 1), "リビング");
  EXPECT_EQ(f.exhaustFanTable->cell(0, 3), "kept");
  f.GoToStep("顧客情報");
  EXPECT_EQ(f.stepPages->activePage(), 0);
}

TEST_F(StepFlow, RedesignQuestionText) {
  MainWindow& f = create();
  script->shown.clear();
  // No makes AskRedesign return false; the step name appears in two sentences of the text.
  script->answer(msg::Answer::No);
  EXPECT_FALSE(f.AskRedesign("顧客情報"));
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text,
            "設計済みのデータを変更する場合、顧客情報から再設計する必要があります。\n"
            "再設計を行う場合、顧客情報以降に入力したデータがすべてクリアされます。\n"
            "再設計を行ってもよろしいですか?");
  EXPECT_EQ(script->shown[0].buttons, msg::Buttons::YesNo);
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);
}

TEST_F(StepFlow, EmptyingLaterTablesKeepsEarlierOnesAndHeaders) {
  MainWindow& f = create();
  for (TextGrid* g : {f.supplyFanTable, f.ductTable, f.exhaustFanTable, f.dkTable, f.localParts150Table}) {
    g->setColCount(3);
    g->setRowCount(5);
    // setCell is (column, row), so every cell of the 3 × 5 grid holds "x".
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c) g->setCell(c, r, "x");
  }
  // Resetting after the duct step: the supply and duct tables stay, exhaust rows 0–2 stay as
  // headers, the DK table keeps row 0, and local parts keep column 0.
  f.ResetStepsAfter(StageDuct);
  EXPECT_EQ(f.supplyFanTable->cell(0, 3), "x");   // supply fans: an earlier step
  EXPECT_EQ(f.ductTable->cell(0, 3), "x");   // ducts: the step itself
  EXPECT_EQ(f.exhaustFanTable->cell(0, 2), "x");  // exhaust header rows stay
  EXPECT_EQ(f.exhaustFanTable->cell(0, 3), "");
  EXPECT_EQ(f.dkTable->cell(0, 0), "x");
  EXPECT_EQ(f.dkTable->cell(0, 1), "");
  EXPECT_EQ(f.localParts150Table->cell(0, 1), "x");  // local parts keep column 0
  EXPECT_EQ(f.localParts150Table->cell(1, 1), "");
  // The rows are emptied, not removed.
  EXPECT_EQ(f.exhaustFanTable->rowCount(), 5);
}

TEST_F(StepFlow, MainWindowLayout) {
  MainWindow& f = create();
  const QRect avail = f.screen()->availableGeometry();
  // Centred on the screen, kept on it when the screen is the smaller.
  EXPECT_EQ(f.pos(), QPoint(std::max(avail.left(), avail.center().x() - f.width() / 2),
                            std::max(avail.top(), avail.center().y() - f.height() / 2)));
  // Client area 1012 x 710 under the menu: pages 626, step panel 65, status bar 19.
  EXPECT_EQ(f.width(), 1012);
  // The menu's height is subtracted, so 710 is the client area alone.
  EXPECT_EQ(f.height() - f.mainMenu->sizeHint().height(), 710);
  EXPECT_EQ(f.stepPages->geometry(), QRect(0, 0, 1012, 626));
  EXPECT_EQ(f.stepPanel->geometry(), QRect(0, 626, 1012, 65));
  EXPECT_EQ(f.statusLine->height(), 19);
  // The step buttons as wide as the longest step name needs, each arrow between two of them.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(f.StepButtons[k]->geometry(), QRect(12 + 128 * k, 24, 100, 25)) << k;
  for (int k = 0; k < 7; ++k) EXPECT_EQ(f.StepArrows[k]->x(), 112 + 128 * k) << k;
}

// Designing again from a step discards what every later step set, and nothing of the earlier ones: a
// member left behind reaches the estimate of another design.
TEST_F(StepFlow, ResetDiscardsWhatLaterStepsOwn) {
  struct Member {
    const char* name;
    int owner;  // the step that sets it
    std::function<void(MainWindow&)> set;
    std::function<bool(const MainWindow&)> isSet;
  };
// NUM sets 7 and counts as set when non-zero; FLAG and TEXT work the same way with true and "x".
#define NUM(m, owner) {#m, owner, [](MainWindow& f) { f.m = 7; }, [](const MainWindow& f) { return f.m != 0; }}
#define FLAG(m, owner) {#m, owner, [](MainWindow& f) { f.m = true; }, [](const MainWindow& f) { return f.m; }}
#define TEXT(m, owner) {#m, owner, [](MainWindow& f) { f.m = "x"; }, [](const MainWindow& f) { return !f.m.isEmpty(); }}
// CHOICE selects item 1 of two; a reset must leave index -1 for it to count as cleared.
#define CHOICE(m, owner) \
  {#m, owner, [](MainWindow& f) { f.m->setItems({"a", "b"}); f.m->setItemIndex(1); }, \
   [](const MainWindow& f) { return f.m->itemIndex() >= 0; }}
  const std::vector<Member> members = {
      NUM(TotalRoomVolume, StageHouse), NUM(NonVentilatedVolume, StageHouse), NUM(VentilatedVolume, StageHouse),
      NUM(DkRoomVolume, StageHouse), FLAG(HasDkRoom, StageHouse), NUM(RequiredVolume, StageHouse),
      NUM(DesignedSupplyVolume, StageSupplyFan), NUM(SupplyVolumeBeforeDucts, StageSupplyFan),
      FLAG(AllRoomsHaveSupplyFan, StageSupplyFan), TEXT(HoodSeriesCode, StageSupplyFan), CHOICE(supplyFanSeriesChoice, StageSupplyFan),
      CHOICE(supplyVentSeriesChoice, StageSupplyVent),
      NUM(DuctExhaustVolume, StageDuct), NUM(DuctLength, StageDuct), TEXT(DuctFanCode, StageDuct),
      TEXT(DuctHoodCode, StageDuct), CHOICE(ductHoodChoice, StageDuct),
      NUM(DesignedExhaustVolume, StageExhaustFan), FLAG(ExhaustPageReady, StageExhaustFan),
      FLAG(ExhaustAutoBlocked, StageExhaustFan), FLAG(TouchUpShort, StageExhaustFan),
      NUM(MediumFanVolume, StageExhaustFan), NUM(TouchUpFanVolume, StageExhaustFan),
      TEXT(PreviousExhaustCell, StageExhaustFan), CHOICE(exhaustHoodChoice, StageExhaustFan), CHOICE(exhaustColourChoice, StageExhaustFan),
      CHOICE(mediumModelChoice, StageExhaustFan),
      FLAG(SupplyFanRemovable, StageFanRemoval),
      FLAG(DkGridReady, StageDkFan), NUM(DkBestUnits, StageDkFan),
      TEXT(Hood150SeriesCode, StageLocalParts), TEXT(Hood100SeriesCode, StageLocalParts),
      FLAG(LocalPartsInEstimate, StageLocalParts), CHOICE(localSeries150Choice, StageLocalParts),
  };
#undef NUM
#undef FLAG
#undef TEXT
#undef CHOICE
  MainWindow& f = create();
  // Walks the stages as ints from the customer step to local parts; after each reset exactly the
  // members owned by that stage or an earlier one survive. For example, from the duct step
  // DuctLength stays but DesignedExhaustVolume goes.
  for (int from = StageCustomer; from <= StageLocalParts; ++from) {
    for (const Member& m : members) m.set(f);
    // The designed exhaust cell belongs to the exhaust step, so it is emptied only for resets
    // before that step.
    f.exhaustVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed, "400 m3/h");
    f.ResetStepsAfter(from);
    for (const Member& m : members) EXPECT_EQ(m.isSet(f), m.owner <= from) << m.name << " after a reset from " << from;
    EXPECT_EQ(f.exhaustVolumeTable->cell(VolumeCol::Value, VolumeRow::Designed).isEmpty(), from < StageExhaustFan) << from;
  }
}

// Every "次へ" after the house page, pressed while the house page holds changes its own "次へ" never took:
// the refusal is the only box, and the history, the design stage, the page and the rooms stay as they were.
TEST_F(StepFlow, EveryNextRefusesFirstWhenAnEarlierPageChanged) {
  struct Case { const char* step; std::function<void(MainWindow&)> next; } cases[] = {
      {"給気ファン設計", [](MainWindow& f) { f.SupplyFans->onSupplyFanNext(); }},
      {"給気口設計", [](MainWindow& f) { f.SupplyVents->onSupplyVentNext(); }},
      {"ダクト設計", [](MainWindow& f) { f.Ducts->onDuctNext(); }},
      {"排気ファン設計", [](MainWindow& f) { f.Balance->onExhaustNext(); }},
      {"給気ファン削除", [](MainWindow& f) { f.FanRemoval->onRemovalNext(); }},
      {"DKファン設計", [](MainWindow& f) { f.DkFans->onDkNext(); }},
      {"局所換気部材", [](MainWindow& f) { f.LocalParts->onEstimate(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // A fresh window for each case, so no case inherits another's history or stage.
    MainWindow& f = create();
    int estimates = 0;
    // Counts estimates, so the local-parts handler would be caught producing one.
    f.MakeEstimate = [&] { ++estimates; };
    f.roomsTable->setCell(RoomCol::Name, RoomRow::FirstData, "リビング");
    // The house page's inputs are taken with one named room; the area set after this is the change
    // that "次へ" never took.
    f.TakePageInputs(StageHouse);
    f.StepHistory = QStringList{"顧客情報", "住宅情報", QString::fromUtf8(c.step)};
    f.DesignStage = StageLocalParts;
    f.roomsTable->setCell(RoomCol::Area, RoomRow::FirstData, "20");
    // Shows the step's page without rebuilding it, so the page index and the room row can be
    // compared after the refusal.
    f.GoToStep(QString::fromUtf8(c.step));
    const int page = f.stepPages->activePage();
    const QStringList room = f.roomsTable->rowTexts(RoomRow::FirstData);
    script->shown.clear();
    c.next(f);
    // The refusal is the only box.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "住宅情報が変更されています。住宅情報の「次へ」から設計し直してください。");
    EXPECT_EQ(f.StepHistory.size(), 3);
    EXPECT_EQ(f.DesignStage, StageLocalParts);
    EXPECT_EQ(f.stepPages->activePage(), page);
    EXPECT_EQ(f.roomsTable->rowTexts(RoomRow::FirstData), room);
    EXPECT_EQ(estimates, 0);
  }
}
