/*
 * Tests the customer page through the MainWindow fixture: how the two model tables are built from
 * the fan master, what Next checks and stores, the guard that asks before a confirmed choice is
 * changed once later steps exist, and working the page with the keyboard alone. The script object
 * records every message shown and hands out queued answers. ready() starts each test from a known
 * set of choices.
 */
#include "main/steps/Customer.h"
#include "tests/main/MainFixture.h"

#include <QKeyEvent>
#include <QListWidget>

namespace {
// A key pressed and let go where the focus is; the name of the control holding the focus after it.
QString press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Sends a press and a release to the focused widget and processes events after each. Only Space
  // carries text, and it is given " ". The returned object name lets a test record the Tab order
  // one step at a time.
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent e(type, key, mods, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(QApplication::focusWidget(), &e);
    QApplication::processEvents();
  }
  return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Row 0 holds the header "CD", and each given row goes to row r + 1 with a generated code F0, F1,
// … in column 0; only columns 1, 2, 9, 11 and 13 are filled from the row.
void fanMaster(MainWindow& f, const std::vector<QStringList>& rows) {
  TextGrid* m = f.fanMaster;
  m->setColCount(30);
  m->setRowCount(static_cast<int>(rows.size()) + 1);
  m->setCell(0, 0, "CD");
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    // part, name, exhaust mark (9), offered mark (11), switch (13)
    m->setCell(0, r + 1, QString("F%1").arg(r));
    m->setCell(1, r + 1, rows[r][0]);
    m->setCell(2, r + 1, rows[r][1]);
    m->setCell(9, r + 1, rows[r][2]);
    m->setCell(11, r + 1, rows[r][3]);
    m->setCell(13, r + 1, rows[r][4]);
  }
}
}  // namespace

class Customer : public MainFixture {
 protected:
  // Clears messages left from creation and gives the rate choice two items, so a later test can
  // restore a rate by its text; item 0 is then selected in frequency, rate and plan.
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();
    f.rateChoice->setItems({"0.5", "0.7"});
    f.frequencyChoice->setItemIndex(0);
    f.rateChoice->setItemIndex(0);
    f.planChoice->setItemIndex(0);
    return f;
  }
};

// Switch 0 puts a model in the table without a switch and 1 in the table with one, while 2 puts it
// in both; P-D, which has no offered mark, and P-E, which has no exhaust mark, are in neither.
// Showing the page twice checks that rows are not added twice.
TEST_F(Customer, ModelTablesBySwitchValue) {
  MainWindow& f = create();
  fanMaster(f, {{"P-A", "両方", "○", "○", "2"},
                {"P-B", "無し", "○", "○", "0"},
                {"P-C", "有り", "○", "○", "1"},
                {"P-D", "非掲載", "○", "", "2"},
                {"P-E", "排気外", "", "○", "0"},
                {"P-F", "無し2", "○", "○", "0"},
                {"P-G", "無し3", "○", "○", "0"},
                {"P-H", "無し4", "○", "○", "0"},
                {"P-I", "無し5", "○", "○", "0"}});
  for (int pass = 0; pass < 2; ++pass) f.Customer->onCustomerPageShown();
  EXPECT_EQ(f.withoutSwitchModelsTable->rowCount(), 6);
  EXPECT_EQ(f.withoutSwitchModelsTable->colTexts(0), QStringList({"P-A", "P-B", "P-F", "P-G", "P-H", "P-I"}));
  EXPECT_EQ(f.withSwitchModelsTable->rowCount(), 4);
  // The with-switch table holds P-A and then P-C, and the rows below them are blank.
  EXPECT_EQ(f.withSwitchModelsTable->cell(1, 0), "両方");
  EXPECT_EQ(f.withSwitchModelsTable->cell(0, 1), "P-C");
  EXPECT_EQ(f.withSwitchModelsTable->cell(0, 2), "");
}

TEST_F(Customer, NextNeedsEveryChoice) {
  MainWindow& f = ready();
  f.planChoice->setItemIndex(5);  // the empty sixth plan
  f.Customer->onCustomerNext();
  ASSERT_EQ(script->shown.size(), 1u);
  // Exact text match, trailing space included; the stage stays at customer because Next refuses.
  EXPECT_EQ(script->shown[0].text, "必須項目が入力されていません。\n入力内容を確認してください。 ");
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Warning);
  EXPECT_EQ(f.DesignStage, StageCustomer);
}

TEST_F(Customer, NextStoresChoicesStartsHistoryAndKeepsRooms) {
  MainWindow& f = ready();
  f.roomsTable->setCell(1, 1, "リビング");
  f.frequencyChoice->setItemIndex(1);
  f.rateChoice->setItemIndex(1);
  f.planChoice->setItemIndex(4);
  f.withSwitchRadio->setCheckedSilently(true);
  f.largeUpRadio->setCheckedSilently(true);
  f.Customer->onCustomerNext();
  EXPECT_EQ(f.FrequencyFlag, 1);
  // The rate is read from the text of the chosen item, "0.7".
  EXPECT_EQ(f.Ventilation, 0.7);
  EXPECT_EQ(f.PlanTypeFlag, 4);
  EXPECT_TRUE(f.FanSwitch);
  EXPECT_EQ(f.FanUpType, 1);
  EXPECT_EQ(f.StepHistory, QStringList({"顧客情報", "住宅情報"}));
  EXPECT_EQ(f.DesignStage, StageHouse);
  EXPECT_EQ(f.stepPages->activePage(), 1);
  EXPECT_EQ(f.roomsTable->cell(1, 1), "リビング");
}

TEST_F(Customer, RedesignGuardYesAndNo) {
  MainWindow& f = ready();
  f.Customer->onCustomerNext();
  // Makes it look as though later steps were done, so that changing a choice now triggers the
  // redesign question.
  f.StepHistory << "給気ファン設計";
  f.DesignStage = StageSupplyVent;

  // No: the confirmed plan comes back, stage and history stay.
  f.planChoice->setItemIndex(2);
  script->answer(msg::Answer::No);
  f.Customer->onPlanChosen();
  // No puts back plan 0, the one confirmed by Next, in place of 2.
  EXPECT_EQ(f.planChoice->itemIndex(), 0);
  EXPECT_EQ(f.DesignStage, StageSupplyVent);
  EXPECT_EQ(f.StepHistory.size(), 3);

  // Re-picking the same frequency still asks; No keeps everything.
  script->answer(msg::Answer::No);
  f.Customer->onFrequencyChosen();
  // The second message shows the question was asked again, even though the frequency did not
  // change.
  EXPECT_EQ(script->shown.size(), 2u);

  // Yes: only "顧客情報" remains and the stage is 0.
  f.planChoice->setItemIndex(2);
  script->answer(msg::Answer::Yes);
  f.Customer->onPlanChosen();
  EXPECT_EQ(f.planChoice->itemIndex(), 2);
  EXPECT_EQ(f.DesignStage, StageCustomer);
  EXPECT_EQ(f.StepHistory, QStringList({"顧客情報"}));
  // After Yes only the first step button is visible, matching the one-entry history.
  EXPECT_TRUE(f.firstStepButton->isVisibleTo(&f));
  EXPECT_FALSE(f.secondStepButton->isVisibleTo(&f));
}

TEST_F(Customer, RadioGuardRestoresConfirmedChoice) {
  MainWindow& f = ready();
  f.Customer->onCustomerNext();  // FanSwitch false, FanUpType 0 confirmed
  script->answer(msg::Answer::No);
  f.withSwitchRadio->setCheckedSilently(true);
  // The stage is house after Next, so the guard asks; No rechecks the radio that was confirmed.
  f.Customer->onWithSwitchEntered();
  EXPECT_TRUE(f.withoutSwitchRadio->isChecked());
  script->answer(msg::Answer::Yes);
  f.Customer->onLargeUpEntered();
  EXPECT_TRUE(f.largeUpRadio->isChecked());
  // Yes accepts the new radio and sends the design back to the customer stage.
  EXPECT_EQ(f.DesignStage, StageCustomer);
  // At stage 0 the change is simply made.
  f.Customer->onMediumUpEntered();
  // No new message was added, so at the customer stage the radio changed without asking.
  EXPECT_EQ(script->shown.size(), 2u);
}

// The item is found by text: the confirmed 0.7 selects "0.7" rather than a stored index. The stage
// is set to house so that the guard runs.
TEST_F(Customer, RateRestoredIsTheItemWhoseTextEqualsTheConfirmedRate) {
  MainWindow& f = ready();
  f.rateChoice->setItemIndex(1);
  f.Customer->onCustomerNext();  // Ventilation 0.7
  f.DesignStage = StageHouse;
  f.rateChoice->setItemIndex(0);
  script->answer(msg::Answer::No);
  f.Customer->onRateChosen();
  EXPECT_EQ(f.rateChoice->text(), "0.7");
}

// The page worked with the keyboard alone: Tab goes from control to control and past the two read-only
// model tables (from 大風量タイプ on, and back), an arrow key chooses, Space on 「次へ」 goes on.
TEST_F(Customer, WorkedWithTheKeyboardAlone) {
  MainWindow& f = ready();
  fanMaster(f, {{"P-A", "両方", "○", "○", "2"}, {"P-B", "無し", "○", "○", "0"}, {"P-C", "有り", "○", "○", "1"}});
  f.Customer->onCustomerPageShown();
  // The model table must have rows, so the Tab test below really passes over a filled table.
  ASSERT_GT(f.withoutSwitchModelsTable->cell(0, 0), "");
  f.show();
  f.activateWindow();
  // No frequency is chosen, so the Down key later has to pick item 0.
  f.frequencyChoice->setItemIndex(-1);
  // Tab into a group of radio buttons lands on the checked one.
  f.withSwitchRadio->setCheckedSilently(true);
  f.largeUpRadio->setCheckedSilently(true);
  f.customerNameEdit->setFocus();
  QApplication::processEvents();
  QStringList seen;
  // Eleven Tabs go round once and come back to the name edit. Only the checked radio of each group
  // is in the order, and both model tables are skipped.
  for (int i = 0; i < 11; ++i) seen << press(Qt::Key_Tab);
  EXPECT_EQ(seen, QStringList({"customerAddressEdit", "builderNameEdit", "frequencyChoice", "rateChoice", "planChoice",
                               "withSwitchRadio", "largeUpRadio", "memoList", "energyButton", "customerNextButton",
                               "customerNameEdit"}));
  f.memoList->setFocus();
  // Backtab from the memo list skips the tables in reverse and lands on the checked radio.
  EXPECT_EQ(press(Qt::Key_Backtab, Qt::ShiftModifier), "largeUpRadio");

  f.customerNameEdit->setFocus();
  for (int i = 0; i < 3; ++i) press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), f.frequencyChoice);
  press(Qt::Key_Down);
  EXPECT_EQ(f.frequencyChoice->itemIndex(), 0);
  // Seven Tabs go from frequency to rate, plan, the two checked radios, memo list, energy button
  // and Next.
  for (int i = 0; i < 7; ++i) press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), f.customerNextButton);
  press(Qt::Key_Space);
  // No warning is shown, because every required choice now has a value.
  EXPECT_TRUE(script->shown.empty());
  EXPECT_EQ(f.stepPages->activePage(), 1);
  EXPECT_TRUE(f.FanSwitch);
  EXPECT_EQ(f.FanUpType, 1);
}
