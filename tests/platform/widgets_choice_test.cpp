/*
 * Checks that ChoiceBox, RadioChoice and TickBox call their onClick, onChange, onDropDown, onEnter
 * and onExit callbacks for user actions but stay silent for changes made by code. The Choices
 * fixture shows an active window holding the controls plus a QLineEdit that focus can move to.
 * Each callback appends a line to a log, and the log is cleared once setup ends. Each test acts,
 * processes events, then compares take() with the expected lines. Table cases share one box and
 * run in order, so each starts from the state the previous one left.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/ChoiceControls.h"
#include "tests/support/TestSupport.h"

namespace {
// Only a key press is sent, with no release, and sendEvent delivers it at once to w whatever has
// the focus.
void key(QWidget* w, int k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// As a base listed before the members, it runs before window is built, so a QApplication exists
// when the first QWidget is made.
struct AppFirst {
  AppFirst() { testsupport::ensureApp(); }
};

// A shown window holding the controls, so focus moves as it does for a user.
class Choices : public ::testing::Test, AppFirst {
 protected:
  Choices() {
    auto* lay = new QVBoxLayout(&window);
    box = new ChoiceBox;
    other = new QLineEdit;
    radio1 = new RadioChoice("one");
    radio2 = new RadioChoice("two");
    tick = new TickBox;
    for (QWidget* w : std::initializer_list<QWidget*>{box, other, radio1, radio2, tick}) lay->addWidget(w);
    box->setItems({"a", "b", "c"});
    // The text is read when the callback runs, so the log shows the value the box holds at that
    // moment.
    box->onClick = [this] { log << "Click " + box->text(); };
    box->onChange = [this] { log << "Change " + box->text(); };
    box->onDropDown = [this] { log << "DropDown"; };
    box->onExit = [this] { log << "Exit"; };
    box->onEnter = [this] { log << "Enter"; };
    radio1->onClick = [this] { log << "Click one"; };
    radio1->onEnter = [this] { log << "Enter one"; };
    tick->onClick = [this] { log << QString("Tick %1").arg(tick->isChecked()); };
    window.show();
    QApplication::setActiveWindow(&window);
    // The focus starts in the line edit so the box can later be entered and left. processEvents
    // delivers the pending focus events, and the clear below drops whatever they logged.
    other->setFocus();
    QApplication::processEvents();
    log.clear();
  }
  // Returns the lines logged so far and empties the log, so each case sees only its own events.
  QStringList take() {
    QStringList out = log;
    log.clear();
    return out;
  }
  QWidget window;
  ChoiceBox* box;
  QLineEdit* other;
  RadioChoice *radio1, *radio2;
  TickBox* tick;
  QStringList log;
};
}  // namespace

TEST_F(Choices, ChoiceBoxEvents) {
  struct Case {
    const char* name;
    std::function<void()> act;
    QStringList events;
    QString textAfter;
  };
  // The state carries over between cases: "code refills" starts from "c" and must end empty. "user
  // moves the closed list with a key" starts from "b", left by the case before it, so Key_Down
  // moves it to "c".
  const std::vector<Case> cases = {
      {"code selects", [&] { box->setItemIndex(1); }, {}, "b"},
      {"code sets the text", [&] { box->setText("c"); }, {}, "c"},
      {"code refills", [&] { box->setItems({"a", "b", "c"}); }, {}, ""},
      {"code index out of range clears", [&] { box->setItemIndex(1); box->setItemIndex(7); }, {}, ""},
      {"user pick", [&] { box->userPick(1); }, {"DropDown", "Click b", "Change b"}, "b"},
      {"user re-picks the same item from the list", [&] {
         box->showPopup();
         // Row 1 is already the selected "b", so Return picks the same item again, and Click and
         // Change are still expected.
         box->view()->setCurrentIndex(box->model()->index(1, 0));
         key(box->view(), Qt::Key_Return);
       }, {"DropDown", "Click b", "Change b"}, "b"},
      {"user moves the closed list with a key", [&] { key(box, Qt::Key_Down); }, {"Click c", "Change c"}, "c"},
  };
  for (const auto& c : cases) {
    c.act();
    QApplication::processEvents();
    EXPECT_EQ(take(), c.events) << c.name;
    EXPECT_EQ(box->text(), c.textAfter) << c.name;
  }
}

TEST_F(Choices, DropDownMayRebuildTheItems) {
  box->setItemIndex(1);
  // This handler replaces the logging one, so DropDown itself is not logged. "b" stays at index 1
  // of the new list, so keeping the text keeps index 1.
  box->onDropDown = [this] {
    const QString keep = box->text();
    box->setItems({"x", "b", "y"});
    box->setText(keep);
  };
  box->showPopup();
  QApplication::processEvents();
  EXPECT_EQ(box->items(), QStringList({"x", "b", "y"}));
  EXPECT_EQ(box->itemIndex(), 1);
  box->hidePopup();
  EXPECT_TRUE(take().isEmpty());  // refilling by code reported nothing
}

TEST_F(Choices, ExitOnlyWhenFocusLeavesTheBox) {
  // TabFocusReason counts as the user entering the box, so onEnter fires.
  box->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(box->hasFocus());
  EXPECT_EQ(take(), QStringList({"Enter"}));

  box->showPopup();  // the list takes the focus: no leaving
  QApplication::processEvents();
  box->hidePopup();
  QApplication::processEvents();
  EXPECT_EQ(take(), QStringList({"DropDown"}));

  other->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(take(), QStringList({"Exit"}));

  box->setFocus(Qt::OtherFocusReason);  // code giving it the focus is no entering
  QApplication::processEvents();
  EXPECT_EQ(take(), QStringList());
}

TEST_F(Choices, RadioAndTickReportOnlyTheUser) {
  struct Case {
    const char* name;
    std::function<void()> act;
    QStringList events;
    bool oneChecked;
  };
  // Clicking the checked radio again logs nothing. radio2 has no onClick, so clicking it logs
  // nothing and unchecks radio1. The tick cases leave radio1 checked, and the user's click turns
  // the already-checked tick off, giving "Tick 0".
  const std::vector<Case> cases = {
      {"code checks", [&] { radio1->setCheckedSilently(true); }, {}, true},
      {"code unchecks an exclusive radio", [&] { radio1->setCheckedSilently(false); }, {}, false},
      {"user clicks", [&] { radio1->click(); }, {"Click one"}, true},
      {"user clicks it again", [&] { radio1->click(); }, {}, true},
      {"user clicks the other one", [&] { radio2->click(); }, {}, false},
      {"test road", [&] { radio1->userClick(); }, {"Click one"}, true},
      {"user tabs onto it", [&] { radio1->setFocus(Qt::TabFocusReason); }, {"Enter one"}, true},
      {"window gets the focus back", [&] {
         // The focus leaves radio1 first so that it really gains focus again, by window
         // activation, which must not count as entering.
         other->setFocus();
         radio1->setFocus(Qt::ActiveWindowFocusReason);
       }, {}, true},
      {"tick by code", [&] { tick->setCheckedSilently(true); }, {}, true},
      {"tick by user", [&] { tick->click(); }, {"Tick 0"}, true},
  };
  for (const auto& c : cases) {
    c.act();
    QApplication::processEvents();
    EXPECT_EQ(take(), c.events) << c.name;
    EXPECT_EQ(radio1->isChecked(), c.oneChecked) << c.name;
  }
}

TEST_F(Choices, OpenedListShowsItsItemsWhole) {
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(12);
  window.setFont(font);
  const QStringList names = {"センサーファン SE1…S(湿度・スイッチ付)", "大風量タイプファン機種"};
  QStringList many = names;
  // Two names plus fourteen more gives sixteen items, so one list is short and the other long.
  for (int i = 0; i < 14; ++i) many << QStringLiteral("フード%1").arg(i);
  for (const QStringList& items : {names, many}) {
    // items is captured by reference, which holds because the popup opens and the callback runs
    // within the same loop pass.
    box->onDropDown = [&] { box->setItems(items); };
    box->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(testsupport::cutListItems(box), "") << items.size();
    box->hidePopup();
  }
}
