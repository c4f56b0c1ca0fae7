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
  TFormMain& f = create();
  f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気ファン設計", "ダクト設計", "排気ファン設計"};
  f.UpdateStepButtons();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.StepButtons[i]->isVisibleTo(&f), i < 5) << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f.StepArrows[i]->isVisibleTo(&f), i < 4) << i;
  EXPECT_EQ(f.Button14->text(), "排気ファン設計");

  f.StepHistory = QStringList{"顧客情報"};
  f.UpdateStepButtons();
  EXPECT_TRUE(f.Button10->isVisibleTo(&f));
  EXPECT_FALSE(f.Button11->isVisibleTo(&f));
  EXPECT_FALSE(f.Label30->isVisibleTo(&f));

  // An empty history leaves the row as it was.
  f.StepHistory.clear();
  f.UpdateStepButtons();
  EXPECT_TRUE(f.Button10->isVisibleTo(&f));
}

TEST_F(StepFlow, TruncateKeepsUpToTheNamedStepOrEmpties) {
  TFormMain& f = create();
  const QStringList h{"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計"};
  struct Case { QString name; QStringList expected; } cases[] = {
      {"住宅情報", {"顧客情報", "住宅情報"}},
      {"排気ファン設計", h},
      {"給気ファン削除", {}},
  };
  for (const auto& c : cases) {
    f.StepHistory = h;
    f.TruncateStepHistory(c.name);
    EXPECT_EQ(f.StepHistory, c.expected) << c.name.toStdString();
  }
}

TEST_F(StepFlow, HistoryButtonShowsRecordedStepWithoutRebuilding) {
  TFormMain& f = create();
  f.StepHistory = QStringList{"顧客情報", "住宅情報"};
  f.DesignStage = StageExhaustFan;
  f.AdvStringGrid3->setCell(1, 1, "リビング");
  f.AdvStringGrid10->setRowCount(5);
  f.AdvStringGrid10->setCell(0, 3, "kept");
  f.GoToStep("住宅情報");
  EXPECT_EQ(f.PageControl1->activePage(), 1);
  EXPECT_EQ(f.DesignStage, StageExhaustFan);
  EXPECT_EQ(f.AdvStringGrid3->cell(1, 1), "リビング");
  EXPECT_EQ(f.AdvStringGrid10->cell(0, 3), "kept");
  f.GoToStep("顧客情報");
  EXPECT_EQ(f.PageControl1->activePage(), 0);
}

TEST_F(StepFlow, RedesignQuestionText) {
  TFormMain& f = create();
  script->shown.clear();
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
  TFormMain& f = create();
  for (TextGrid* g : {f.AdvStringGrid5, f.AdvStringGrid8, f.AdvStringGrid10, f.AdvStringGrid12, f.AdvStringGrid13}) {
    g->setColCount(3);
    g->setRowCount(5);
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c) g->setCell(c, r, "x");
  }
  f.ResetStepsAfter(StageDuct);
  EXPECT_EQ(f.AdvStringGrid5->cell(0, 3), "x");   // supply fans: an earlier step
  EXPECT_EQ(f.AdvStringGrid8->cell(0, 3), "x");   // ducts: the step itself
  EXPECT_EQ(f.AdvStringGrid10->cell(0, 2), "x");  // exhaust header rows stay
  EXPECT_EQ(f.AdvStringGrid10->cell(0, 3), "");
  EXPECT_EQ(f.AdvStringGrid12->cell(0, 0), "x");
  EXPECT_EQ(f.AdvStringGrid12->cell(0, 1), "");
  EXPECT_EQ(f.AdvStringGrid13->cell(0, 1), "x");  // local parts keep column 0
  EXPECT_EQ(f.AdvStringGrid13->cell(1, 1), "");
  EXPECT_EQ(f.AdvStringGrid10->rowCount(), 5);
}

TEST_F(StepFlow, MainWindowLayout) {
  TFormMain& f = create();
  const QRect avail = f.screen()->availableGeometry();
  // Centred on the screen, kept on it when the screen is the smaller.
  EXPECT_EQ(f.pos(), QPoint(std::max(avail.left(), avail.center().x() - f.width() / 2),
                            std::max(avail.top(), avail.center().y() - f.height() / 2)));
  // Client area 1012 x 710 under the menu: pages 626, step panel 65, status bar 19.
  EXPECT_EQ(f.width(), 1012);
  EXPECT_EQ(f.height() - f.MainMenu1->sizeHint().height(), 710);
  EXPECT_EQ(f.PageControl1->geometry(), QRect(0, 0, 1012, 626));
  EXPECT_EQ(f.Panel1->geometry(), QRect(0, 626, 1012, 65));
  EXPECT_EQ(f.StatusBar1->height(), 19);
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
    std::function<void(TFormMain&)> set;
    std::function<bool(const TFormMain&)> isSet;
  };
#define NUM(m, owner) {#m, owner, [](TFormMain& f) { f.m = 7; }, [](const TFormMain& f) { return f.m != 0; }}
#define FLAG(m, owner) {#m, owner, [](TFormMain& f) { f.m = true; }, [](const TFormMain& f) { return f.m; }}
#define TEXT(m, owner) {#m, owner, [](TFormMain& f) { f.m = "x"; }, [](const TFormMain& f) { return !f.m.isEmpty(); }}
#define CHOICE(m, owner) \
  {#m, owner, [](TFormMain& f) { f.m->setItems({"a", "b"}); f.m->setItemIndex(1); }, \
   [](const TFormMain& f) { return f.m->itemIndex() >= 0; }}
  const std::vector<Member> members = {
      NUM(TotalRoomVolume, StageHouse), NUM(NonVentilatedVolume, StageHouse), NUM(VentilatedVolume, StageHouse),
      NUM(DkRoomVolume, StageHouse), FLAG(HasDkRoom, StageHouse), NUM(RequiredVolume, StageHouse),
      NUM(DesignedSupplyVolume, StageSupplyFan), NUM(SupplyVolumeBeforeDucts, StageSupplyFan),
      FLAG(AllRoomsHaveSupplyFan, StageSupplyFan), TEXT(HoodSeriesCode, StageSupplyFan), CHOICE(ComboBox4, StageSupplyFan),
      CHOICE(ComboBox5, StageSupplyVent),
      NUM(DuctExhaustVolume, StageDuct), NUM(DuctLength, StageDuct), TEXT(DuctFanCode, StageDuct),
      TEXT(DuctHoodCode, StageDuct), CHOICE(ComboBox6, StageDuct),
      NUM(DesignedExhaustVolume, StageExhaustFan), FLAG(ExhaustPageReady, StageExhaustFan),
      FLAG(ExhaustAutoBlocked, StageExhaustFan), FLAG(TouchUpShort, StageExhaustFan),
      NUM(MediumFanVolume, StageExhaustFan), NUM(TouchUpFanVolume, StageExhaustFan),
      TEXT(PreviousExhaustCell, StageExhaustFan), CHOICE(ComboBox7, StageExhaustFan), CHOICE(ComboBox8, StageExhaustFan),
      CHOICE(ComboBox10, StageExhaustFan),
      FLAG(SupplyFanRemovable, StageFanRemoval),
      FLAG(DkGridReady, StageDkFan), NUM(DkBestUnits, StageDkFan),
      TEXT(Hood150SeriesCode, StageLocalParts), TEXT(Hood100SeriesCode, StageLocalParts),
      FLAG(LocalPartsInEstimate, StageLocalParts), CHOICE(ComboBox11, StageLocalParts),
  };
#undef NUM
#undef FLAG
#undef TEXT
#undef CHOICE
  TFormMain& f = create();
  for (int from = StageCustomer; from <= StageLocalParts; ++from) {
    for (const Member& m : members) m.set(f);
    f.AdvStringGrid9->setCell(VolumeCol::Value, VolumeRow::Designed, "400 m3/h");
    f.ResetStepsAfter(from);
    for (const Member& m : members) EXPECT_EQ(m.isSet(f), m.owner <= from) << m.name << " after a reset from " << from;
    EXPECT_EQ(f.AdvStringGrid9->cell(VolumeCol::Value, VolumeRow::Designed).isEmpty(), from < StageExhaustFan) << from;
  }
}

// Every "次へ" after the house page, pressed while the house page holds changes its own "次へ" never took:
// the refusal is the only box, and the history, the design stage, the page and the rooms stay as they were.
TEST_F(StepFlow, EveryNextRefusesFirstWhenAnEarlierPageChanged) {
  struct Case { const char* step; std::function<void(TFormMain&)> next; } cases[] = {
      {"給気ファン設計", [](TFormMain& f) { f.SupplyFans->Button3Click(); }},
      {"給気口設計", [](TFormMain& f) { f.SupplyVents->Button4Click(); }},
      {"ダクト設計", [](TFormMain& f) { f.Ducts->Button6Click(); }},
      {"排気ファン設計", [](TFormMain& f) { f.Balance->Button7Click(); }},
      {"給気ファン削除", [](TFormMain& f) { f.FanRemoval->Button8Click(); }},
      {"DKファン設計", [](TFormMain& f) { f.DkFans->Button9Click(); }},
      {"局所換気部材", [](TFormMain& f) { f.LocalParts->Button17Click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TFormMain& f = create();
    int estimates = 0;
    f.MakeEstimate = [&] { ++estimates; };
    f.AdvStringGrid3->setCell(RoomCol::Name, RoomRow::FirstData, "リビング");
    f.TakePageInputs(StageHouse);
    f.StepHistory = QStringList{"顧客情報", "住宅情報", QString::fromUtf8(c.step)};
    f.DesignStage = StageLocalParts;
    f.AdvStringGrid3->setCell(RoomCol::Area, RoomRow::FirstData, "20");
    f.GoToStep(QString::fromUtf8(c.step));
    const int page = f.PageControl1->activePage();
    const QStringList room = f.AdvStringGrid3->rowTexts(RoomRow::FirstData);
    script->shown.clear();
    c.next(f);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "住宅情報が変更されています。住宅情報の「次へ」から設計し直してください。");
    EXPECT_EQ(f.StepHistory.size(), 3);
    EXPECT_EQ(f.DesignStage, StageLocalParts);
    EXPECT_EQ(f.PageControl1->activePage(), page);
    EXPECT_EQ(f.AdvStringGrid3->rowTexts(RoomRow::FirstData), room);
    EXPECT_EQ(estimates, 0);
  }
}
