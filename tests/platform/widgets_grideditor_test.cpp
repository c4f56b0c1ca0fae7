// The grid's real editors: they must take the same road as userEdit.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QValidator>

#include "platform/TextGrid.h"
#include "tests/support/TestSupport.h"

namespace {
// Sends only a key press, no release, straight to the widget; the tests follow it with
// processEvents so that work the press queues, such as a commit, has run before they check.
void key(QWidget* w, int k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

// The cell's visual rect is in viewport coordinates, so the event goes to the viewport; a release
// carries no buttons held, a press carries the left button, matching what Qt reports for a real
// click.
void mouse(TextGrid& g, QEvent::Type type, int col, int row) {
  const QPoint p = g.visualRect(g.model()->index(row, col)).center();
  QMouseEvent e(type, p, g.viewport()->mapToGlobal(p), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(g.viewport(), &e);
}

// Runs a modal dialog's event loop the way a message box does, closing it soon.
void modalLoop() {
  // exec() spins a nested event loop until the timer accepts the box 30 ms later, so any timer
  // queued before the call runs inside that loop; the timer is parented to the box and is dropped
  // with it.
  QDialog box;
  QTimer::singleShot(30, &box, &QDialog::accept);
  box.exec();
}
}  // namespace

// The application must exist before the grid member is built.
struct GridEditorApp {
  // A base is built before the members of the class that derives from it, so listing this struct
  // as a base of the fixture creates the application before the grid member, which as a widget
  // needs one.
  GridEditorApp() { testsupport::ensureApp(); }
};

class GridEditor : public ::testing::Test, GridEditorApp {
 protected:
  // A 3 by 4 grid whose column 0 opens a fixed drop-down list, column 2 an editable one and column
  // 1 a text editor; every callback appends to log, so a test can check which ones fired and in
  // what order.
  void SetUp() override {
    g.setColCount(3);
    g.setRowCount(4);
    for (int c = 0; c < 3; ++c) g.setColWidth(c, 90);
    g.setCell(1, 1, "old");
    g.editorKind = [](int col, int) {
      return col == 0 ? TextGrid::Editor::DropDownList
                      : col == 2 ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
    };
    // Each call bumps builds and puts its count in the first item, so a test can tell one build
    // from the next; the first build for cell (0,2) gives "x1", "y", "0,2".
    g.listItems = [this](int col, int row) {
      ++builds;
      return QStringList{"x" + QString::number(builds), "y", QString("%1,%2").arg(col).arg(row)};
    };
    g.onCellChanged = [this](int col, int row) { log << QString("changed %1,%2").arg(col).arg(row); };
    g.onEditDone = [this](int col, int row) { log << QString("done %1,%2").arg(col).arg(row); };
    g.onClick = [this](int col, int row) { log << QString("click %1,%2").arg(col).arg(row); };
    g.resize(400, 300);
    // The window is shown and activated so that an opened editor can take focus, which open()
    // depends on.
    g.show();
    g.activateWindow();
    QApplication::processEvents();
  }
  // Moves the cursor to the cell, asks the view to edit it and lets events run; while an editor is
  // open the focus widget is taken as that editor, and nullptr means the grid opened none.
  QWidget* open(int col, int row) {
    g.setCurrentCell(col, row);
    g.edit(g.model()->index(row, col));
    QApplication::processEvents();
    return g.isEditing() ? QApplication::focusWidget() : nullptr;
  }
  TextGrid g;
  int builds = 0;
  QStringList log;
};

TEST_F(GridEditor, EnterCommitsThroughValidateOnce) {
  int calls = 0;
  // The text comes by reference, so validate can rewrite it; upper-casing shows that what is
  // stored is validate's result, not the typed text.
  g.validate = [&](int, int, QString& text) {
    ++calls;
    text = text.toUpper();
    return true;
  };
  auto* line = qobject_cast<QLineEdit*>(open(1, 1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "old");
  line->setText("new");
  key(line, Qt::Key_Return);
  QApplication::processEvents();
  // Enter commits, and the editor then closes; one call here means that closing did not commit a
  // second time.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(g.cell(1, 1), "NEW");
  EXPECT_EQ(log, QStringList({"changed 1,1", "done 1,1"}));
  EXPECT_FALSE(g.isEditing());
}

TEST_F(GridEditor, ModalLoopInValidateDoesNotReenterTheCommit) {
  int calls = 0;
  QWidget* editor = nullptr;
  // While validate runs, the cell already holds the candidate text; returning false puts the old
  // text back, as the later check on "old" shows.
  g.validate = [&](int col, int row, QString&) {
    ++calls;
    EXPECT_EQ(g.cell(col, row), "typed");
    // While the box is up the editor is asked to commit once more, holding another text.
    QTimer::singleShot(0, &g, [&, col, row] {
      auto* line = qobject_cast<QLineEdit*>(editor);
      // editor is captured by reference and is set by open() below, before Enter is pressed.
      if (!line) return;
      line->setText("second");
      g.itemDelegate()->setModelData(line, g.model(), g.model()->index(row, col));
    });
    modalLoop();
    return false;
  };
  editor = open(1, 1);
  auto* line = qobject_cast<QLineEdit*>(editor);
  ASSERT_NE(line, nullptr);
  line->setText("typed");
  key(line, Qt::Key_Return);
  QApplication::processEvents();
  // A second round drains whatever the nested loop left queued.
  QApplication::processEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(g.cell(1, 1), "old");
  // A refused edit reports only the end of the edit, no change.
  EXPECT_EQ(log, QStringList({"done 1,1"}));
  // The grid still takes edits afterwards.
  g.validate = nullptr;
  // userEdit returns true, so the grid is not left stuck in its first commit.
  EXPECT_TRUE(g.userEdit(1, 1, "later"));
}

TEST_F(GridEditor, DropDownsBuildTheirItemsEachTimeTheyOpen) {
  // Column 0 gives a non-editable combo, and this first open is the first build, so its items are
  // "x1", "y", "0,2".
  auto* combo = qobject_cast<QComboBox*>(open(0, 2));
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "x1");
  EXPECT_EQ(combo->itemText(2), "0,2");
  EXPECT_EQ(combo->width(), g.visualRect(g.model()->index(2, 0)).width());  // the cell, grid line aside
  // The popup's minimum width is at least the width the grid computes for these items.
  EXPECT_GE(combo->view()->minimumWidth(), g.dropDownListWidth({"x1", "y", "0,2"}));
  combo->setCurrentIndex(1);
  key(combo, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(g.cell(0, 2), "y");

  // Opening again builds the items anew, so the first is now "x2", while the shown text comes from
  // the cell.
  auto* again = qobject_cast<QComboBox*>(open(0, 2));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->itemText(0), "x2");
  EXPECT_EQ(again->currentText(), "y");  // shows the cell's text
  // editorItems also calls listItems: two opens and this call make three builds.
  EXPECT_EQ(g.editorItems(0, 2).first(), "x3");
  EXPECT_EQ(builds, 3);
}

TEST_F(GridEditor, EditableDropDownTakesTypedText) {
  auto* combo = qobject_cast<QComboBox*>(open(2, 1));
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(combo->isEditable());
  combo->setEditText("typed");
  key(combo, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(g.cell(2, 1), "typed");
}

TEST_F(GridEditor, EnterInTheDroppedListPicksThenAsksTheKeyCallback) {
  QStringList keys;
  // The record has k == Return as 1 or 0 and the list's open state; moving the cursor commits the
  // open editor, and returning true marks the key as handled.
  g.onEditorKey = [&](int col, int row, int k) {
    keys << QString("%1,%2 %3 open=%4").arg(col).arg(row).arg(k == Qt::Key_Return).arg(g.isEditorListOpen());
    g.setCurrentCell(col, row + 1);  // moving on commits the editor
    return true;
  };
  auto* combo = qobject_cast<QComboBox*>(open(2, 1));
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QApplication::processEvents();
  ASSERT_TRUE(g.isEditorListOpen());
  combo->view()->setCurrentIndex(combo->model()->index(1, 0));
  // Return goes to the popup's view, not the combo, as a user pressing Enter in the opened list
  // does.
  key(combo->view(), Qt::Key_Return);
  QApplication::processEvents();
  // The callback ran once, while the list still reported open, and the pick "y" was stored.
  EXPECT_EQ(keys, QStringList({"2,1 1 open=1"}));  // the key came from the opened list
  EXPECT_EQ(g.cell(2, 1), "y");
  EXPECT_EQ(g.curRow(), 2);
  EXPECT_EQ(log, QStringList({"changed 2,1", "done 2,1"}));
}

TEST_F(GridEditor, NumericEditorLetsOnlyNumbersThrough) {
  g.editorKind = [](int, int) { return TextGrid::Editor::Numeric; };
  auto* line = qobject_cast<QLineEdit*>(open(1, 2));
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->validator(), nullptr);
  struct Case { QString text; bool ok; };
  // Anything the validator calls Intermediate or Acceptable passes; full-width digits and point
  // are let through, letters and a second point are not.
  for (const Case& c : std::vector<Case>{{"12.5", true}, {"-3", true}, {"１２．５", true}, {"abc", false}, {"1.2.3", false}}) {
    QString t = c.text;
    int pos = 0;
    EXPECT_EQ(line->validator()->validate(t, pos) != QValidator::Invalid, c.ok) << c.text.toStdString();
  }
}

TEST_F(GridEditor, NoEditorOpensWhereTheCellCannotBeEdited) {
  // canEdit refuses all of column 1, so neither open finds an editor.
  g.canEdit = [](int col, int) { return col != 1; };
  EXPECT_EQ(open(1, 1), nullptr);
  EXPECT_EQ(open(1, 0), nullptr);  // header row
}

TEST_F(GridEditor, ClickComesAfterTheOpenEditCommitted) {
  g.validate = [&](int col, int row, QString&) {
    log << QString("validate %1,%2").arg(col).arg(row);
    return true;
  };
  auto* line = qobject_cast<QLineEdit*>(open(1, 1));
  ASSERT_NE(line, nullptr);
  line->setText("typed");
  mouse(g, QEvent::MouseButtonPress, 1, 2);
  mouse(g, QEvent::MouseButtonRelease, 1, 2);
  QApplication::processEvents();
  // Clicking another cell first ends the open edit in full (validate, change, done) and only then
  // reports the click.
  EXPECT_EQ(log, QStringList({"validate 1,1", "changed 1,1", "done 1,1", "click 1,2"}));
  EXPECT_EQ(g.cell(1, 1), "typed");

  // A drop-down cell opens its editor on the first click.
  mouse(g, QEvent::MouseButtonPress, 0, 3);
  mouse(g, QEvent::MouseButtonRelease, 0, 3);
  QApplication::processEvents();
  // Column 0 is a drop-down cell, so one click both moves the cursor and opens its editor.
  EXPECT_TRUE(g.isEditing());
  EXPECT_NE(qobject_cast<QComboBox*>(QApplication::focusWidget()), nullptr);
}

TEST_F(GridEditor, EnterMovedOnByTheKeyCallbackCommitsOnce) {
  // Both passes must end with one commit whether or not the key callback consumes Enter.
  for (const bool consume : {true, false}) {
    log.clear();
    // Each pass starts from the same cell text and an empty log.
    g.setCell(1, 1, "old");
    g.onEditorKey = [&](int col, int row, int k) {
      if (k != Qt::Key_Return) return false;
      g.setCurrentCell(col, row + 1);
      return consume;  // not consumed: the editor's own commit still comes, for an editor already closed
    };
    auto* line = qobject_cast<QLineEdit*>(open(1, 1));
    ASSERT_NE(line, nullptr);
    line->setText("typed");
    key(line, Qt::Key_Return);
    QApplication::processEvents();
    // The second round lets the editor's own deferred commit arrive in the unconsumed pass.
    QApplication::processEvents();
    EXPECT_EQ(g.cell(1, 1), "typed") << consume;
    EXPECT_EQ(g.curRow(), 2) << consume;
    EXPECT_EQ(log, QStringList({"changed 1,1", "done 1,1"})) << consume;
  }
}

TEST_F(GridEditor, SpaceTicksACheckBoxCellInsteadOfEditingIt) {
  // Space on the focused grid, with no editor open, toggles the check box and reports its new
  // state, true, instead of opening an editor.
  g.addCheckBox(1, 2);
  QStringList ticks;
  g.onCheckClick = [&](int col, int row, bool on) { ticks << QString("%1,%2 %3").arg(col).arg(row).arg(on); };
  g.setCurrentCell(1, 2);
  g.setFocus();
  key(&g, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(ticks, QStringList({"1,2 1"}));
  EXPECT_TRUE(g.isChecked(1, 2));
  EXPECT_FALSE(g.isEditing());
}

TEST_F(GridEditor, AClickCanDropTheListDownAtOnce) {
  for (const bool listOnClick : {false, true}) {
    // With listOnClick off the click only opens the editor; with it on the list drops down too.
    g.listOnClick = listOnClick;
    g.setCurrentCell(1, 1);
    mouse(g, QEvent::MouseButtonPress, 0, 3);
    mouse(g, QEvent::MouseButtonRelease, 0, 3);
    QApplication::processEvents();
    EXPECT_TRUE(g.isEditing()) << listOnClick;
    EXPECT_EQ(g.isEditorListOpen(), listOnClick);
    g.setCurrentCell(1, 1);  // closes the editor
    QApplication::processEvents();
  }
}

// The same item picked again from the list, as the user does it: the list and Enter in it (which takes the
// pick at once), or Enter in the editor without a pick.
TEST_F(GridEditor, ARepickIsAnEditWhereTheGridTakesIt) {
  struct Case {
    bool takeRepick;
    bool pick;  // false: the editor opened and closed without a pick
    QStringList log;
  };
  // Without takeRepick a repick only ends the edit; with it a repick is reported as a change;
  // Enter without a pick is never a change.
  const Case cases[] = {{false, true, {"done 0,2"}}, {true, true, {"changed 0,2", "done 0,2"}}, {true, false, {"done 0,2"}}};
  for (const Case& c : cases) {
    g.takeRepick = c.takeRepick;
    // "y" is item 1 of every build, so picking index 1 picks the cell's own text again.
    g.setCell(0, 2, "y");
    log.clear();
    auto* combo = qobject_cast<QComboBox*>(open(0, 2));
    ASSERT_NE(combo, nullptr);
    if (c.pick) {
      combo->showPopup();
      QApplication::processEvents();
      combo->view()->setCurrentIndex(combo->model()->index(1, 0));
      key(combo->view(), Qt::Key_Return);
      QApplication::processEvents();
      ASSERT_FALSE(g.isEditorListOpen());
    } else {
      key(combo, Qt::Key_Return);
      QApplication::processEvents();
    }
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cell(0, 2), "y");
    EXPECT_EQ(log, c.log) << c.takeRepick << c.pick;
  }
  // The road for tests and code: only an item of the list is a pick.
  g.takeRepick = true;
  log.clear();
  // userPick accepts only listed items: the listed "y" logs change and done, the unlisted text
  // logs nothing and returns false.
  EXPECT_TRUE(g.userPick(0, 2, "y"));
  EXPECT_FALSE(g.userPick(0, 2, "not listed"));
  EXPECT_EQ(log, QStringList({"changed 0,2", "done 0,2"}));
}

// Every item of an opened list is drawn whole, long names and lists that scroll alike.
TEST_F(GridEditor, DropDownListsShowTheirItemsWhole) {
  // A fixed CJK font at a set pixel size gives the long Japanese names a known width to fit.
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(12);
  g.setFont(font);
  const QStringList names = {"センサーファン SE1…S(湿度・スイッチ付)", "ウォークインクローゼット", "中"};
  QStringList many = names;
  // Fourteen more items make seventeen, enough for the list to scroll.
  for (int i = 0; i < 14; ++i) many << QStringLiteral("納戸%1").arg(i);
  for (const QStringList& items : {names, many}) {
    // items is taken by reference; it lives for the whole pass that opens the combo.
    g.listItems = [&](int, int) { return items; };
    auto* combo = qobject_cast<QComboBox*>(open(0, 1));
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(testsupport::cutListItems(combo), "") << items.size();
    combo->hidePopup();
    // Escape ends the edit without a commit, so the next pass opens on the same cell afresh.
    key(combo, Qt::Key_Escape);
    QApplication::processEvents();
  }
}

// With no key callback set, Enter in the list stores the pick, closes the editor and leaves the
// cursor at (0,2).
TEST_F(GridEditor, EnterInTheDroppedListTakesThePickAndStaysOnTheCell) {
  auto* combo = qobject_cast<QComboBox*>(open(0, 2));
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QApplication::processEvents();
  combo->view()->setCurrentIndex(combo->model()->index(1, 0));
  key(combo->view(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(g.cell(0, 2), "y");
  EXPECT_FALSE(g.isEditing());
  EXPECT_EQ(g.curCol(), 0);
  EXPECT_EQ(g.curRow(), 2);
  EXPECT_EQ(log, QStringList({"changed 0,2", "done 0,2"}));
}

// Delete and BackSpace on a cell without an open editor empty it the way its editor could: a list cell
// only with a blank item of its own; validate still has the last word.
TEST_F(GridEditor, DeleteAndBackSpaceEmptyACellAsItsEditorCould) {
  struct Case {
    const char* name;
    TextGrid::Editor kind;
    QStringList items;
    bool refuse;
    QString after;
  };
  // An editable list writes "" only when its items hold "", and a fixed list writes its own blank
  // item " "; a refusing validate or a cell with no editor keeps "old".
  const Case cases[] = {
      {"text", TextGrid::Editor::Text, {}, false, ""},
      {"number", TextGrid::Editor::Numeric, {}, false, ""},
      {"typed list without a blank", TextGrid::Editor::DropDownEdit, {"old", "y"}, false, "old"},
      {"typed list with a blank", TextGrid::Editor::DropDownEdit, {"", "old"}, false, ""},
      {"list without a blank", TextGrid::Editor::DropDownList, {"old", "y"}, false, "old"},
      {"list with a blank", TextGrid::Editor::DropDownList, {"old", " "}, false, " "},
      {"refused", TextGrid::Editor::Text, {}, true, "old"},
      {"read-only", TextGrid::Editor::None, {}, false, "old"},
  };
  // The grid holds focus with no editor open, so the keys reach the grid itself.
  g.setFocus();
  for (const Case& c : cases)
    for (const int k : {Qt::Key_Delete, Qt::Key_Backspace}) {
      SCOPED_TRACE(c.name);
      // The callbacks capture the case by reference and are replaced for each case and key.
      g.editorKind = [&](int, int) { return c.kind; };
      g.listItems = [&](int, int) { return c.items; };
      g.validate = [&](int, int, QString&) { return !c.refuse; };
      g.setCell(1, 1, "old");
      g.setCurrentCell(1, 1);
      key(&g, k);
      QApplication::processEvents();
      EXPECT_EQ(g.cell(1, 1), c.after);
      EXPECT_FALSE(g.isEditing());
    }
}

// Tab goes through the cells that take input (check boxes too; hidden columns and read-only cells
// passed over) and then on to the next control; Shift+Tab back alike. A grid without any input is passed
// over, and Ctrl+Tab leaves from anywhere.
TEST(GridTab, GoesThroughTheInputsAndOnToTheNextControl) {
  testsupport::ensureApp();
  QWidget window;
  auto* before = new QLineEdit(&window);
  // Created in this order, the three widgets sit in the focus chain as before, grid, after.
  auto* grid = new TextGrid(&window);
  auto* after = new QLineEdit(&window);
  grid->setGeometry(0, 30, 400, 200);
  after->move(0, 240);
  grid->setColCount(4);
  grid->setRowCount(3);
  grid->setColHidden(3, true);
  grid->addCheckBox(0, 2);
  // Column 0 has no editor, but (0,2) has a check box, which counts as an input; canEdit allows
  // column 2, hidden column 3 and cell (1,2).
  grid->editorKind = [](int col, int) { return col == 0 ? TextGrid::Editor::None : TextGrid::Editor::Text; };
  grid->canEdit = [](int col, int row) { return col == 2 || col == 3 || (col == 1 && row == 2); };
  window.show();
  window.activateWindow();
  QApplication::processEvents();
  const auto at = [&] {
    QWidget* w = QApplication::focusWidget();
    if (w == before) return QString("before");
    if (w == after) return QString("after");
    if (w == grid) return QString("%1,%2").arg(grid->curCol()).arg(grid->curRow());
    return QString("elsewhere");
  };
  // Each press goes to whichever widget has focus at that step, so the walk follows focus as it
  // leaves or enters the grid.
  const auto walk = [&](QWidget* from, int key, Qt::KeyboardModifiers mods, int steps) {
    from->setFocus();
    QStringList seen;
    for (int i = 0; i < steps; ++i) {
      QKeyEvent press(QEvent::KeyPress, key, mods);
      QApplication::sendEvent(QApplication::focusWidget(), &press);
      QApplication::processEvents();
      seen << at();
    }
    return seen;
  };
  // Row 0 is not visited and hidden column 3 is skipped; after (2,2), the last input, Tab leaves
  // for the next control.
  EXPECT_EQ(walk(before, Qt::Key_Tab, Qt::NoModifier, 5), QStringList({"2,1", "0,2", "1,2", "2,2", "after"}));
  EXPECT_EQ(walk(after, Qt::Key_Backtab, Qt::ShiftModifier, 5), QStringList({"2,2", "1,2", "0,2", "2,1", "before"}));

  // Tab in the editor of the last input takes the text and leaves.
  grid->setFocus();
  grid->setCurrentCell(2, 2);
  grid->edit(grid->model()->index(2, 2));
  QApplication::processEvents();
  auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(line, nullptr);
  line->setText("typed");
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(line, &tab);
  QApplication::processEvents();
  EXPECT_EQ(grid->cell(2, 2), "typed");
  EXPECT_EQ(at(), "after");

  grid->setCurrentCell(2, 1);
  // Ctrl+Tab leaves the grid from a cell that is not the last input.
  EXPECT_EQ(walk(grid, Qt::Key_Tab, Qt::ControlModifier, 1), QStringList({"after"}));

  grid->canEdit = [](int, int) { return false; };
  grid->removeCheckBox(0, 2);
  // With no editable cells and no check box, the grid takes no stop in either direction.
  EXPECT_EQ(walk(before, Qt::Key_Tab, Qt::NoModifier, 1), QStringList({"after"}));
  EXPECT_EQ(walk(after, Qt::Key_Backtab, Qt::ShiftModifier, 1), QStringList({"before"}));
}

// The arrow and page keys keep the cursor among the data cells: the header rows and columns are no place
// for it (the header would show as selected and take the next key).
TEST(GridArrows, KeepTheCursorOutOfTheHeaders) {
  testsupport::ensureApp();
  TextGrid g;
  g.setColCount(4);
  g.setRowCount(6);
  // Two fixed rows and one fixed column leave columns 1 to 3 and rows 2 to 5 as data cells.
  g.setFixedRows(2);
  g.setFixedCols(1);
  g.resize(400, 300);
  g.show();
  g.setFocus();
  QApplication::processEvents();
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    int col, row, toCol, toRow;
  } cases[] = {
      {"up from the first data row", Qt::Key_Up, Qt::NoModifier, 2, 2, 2, 2},
      {"left from the first data column", Qt::Key_Left, Qt::NoModifier, 1, 3, 1, 3},
      {"page up", Qt::Key_PageUp, Qt::NoModifier, 2, 5, 2, 2},
      {"home", Qt::Key_Home, Qt::NoModifier, 3, 4, 1, 4},
      {"ctrl+home", Qt::Key_Home, Qt::ControlModifier, 3, 4, 1, 2},
      {"up within the data", Qt::Key_Up, Qt::NoModifier, 2, 4, 2, 3},
      {"down", Qt::Key_Down, Qt::NoModifier, 2, 2, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.setCurrentCell(c.col, c.row);
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
    QApplication::sendEvent(&g, &press);
    QApplication::processEvents();
    EXPECT_EQ(QString("%1,%2").arg(g.curCol()).arg(g.curRow()), QString("%1,%2").arg(c.toCol).arg(c.toRow));
  }
}

// An editor in a cell too narrow for the cell's text reaches to the right until the text is whole, never
// past the table's edge; a short text keeps the cell's width.
TEST_F(GridEditor, AnEditorShowsItsTextWhole) {
  // The same fixed CJK font gives the Japanese texts known widths in 50 px columns.
  QFont font(QStringLiteral("Noto Sans CJK JP"));
  font.setPixelSize(12);
  g.setFont(font);
  g.setColWidth(1, 50);
  g.setColWidth(2, 50);
  struct Case {
    int col;
    QString text;
  };
  // A text editor and an editable combo each get a long text; "y" is short, and sixty repeats of
  // one character are too wide to fit anywhere.
  for (const Case& c : {Case{1, "1階浴室の換気"}, Case{2, "1階浴室の換気"}, Case{2, "y"}, Case{2, QString(60, QChar(0x3042))}}) {
    g.setCell(c.col, 1, c.text);
    QWidget* editor = open(c.col, 1);
    ASSERT_NE(editor, nullptr);
    const QRect cell = g.visualRect(g.model()->index(1, c.col));
    EXPECT_EQ(editor->x(), cell.x()) << c.text.toStdString();
    EXPECT_GE(editor->width(), cell.width());
    // However long the text, the editor stops at the viewport's right edge.
    EXPECT_LE(editor->geometry().right(), g.viewport()->width() - 1);
    QString shown;
    int room = 0;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      shown = line->text();
      // The room subtracted here is the allowance this test makes for the editor's own margins.
      room = line->width() - 6;
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      shown = combo->currentText();
      room = combo->lineEdit()->width() - 4;
    }
    // Only texts under 20 characters are checked for fitting whole, since the longest is capped at
    // the edge.
    if (c.text.size() < 20) {
      EXPECT_LE(editor->fontMetrics().horizontalAdvance(shown), room) << c.text.toStdString();
    }
    if (c.text == "y") {
      EXPECT_EQ(editor->width(), cell.width());
    }
    // Escape closes the editor without a commit before the next case.
    key(editor, Qt::Key_Escape);
    QApplication::processEvents();
  }
}
