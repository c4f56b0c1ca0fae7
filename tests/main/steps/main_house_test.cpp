#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "main/steps/House.h"
#include "tests/main/MainFixture.h"

class House : public MainFixture {
 protected:
  MainWindow& ready(int plan = 0, double rate = 0.5) {
    MainWindow& f = create();
    script->shown.clear();
    roomMaster({{"リビング", "○", "○", "", "1"},
                {"寝室", "○", "○", "○", "1"},
                {"トイレ", "", "○", "○", "1"},
                {"納戸", "", "", "", "1"},
                {"旧室", "○", "○", "", ""}});
    f.PlanTypeFlag = plan;
    f.Ventilation = rate;
    f.ceilingTable->setCell(1, 1, "2.4");
    f.ceilingTable->setCell(2, 1, "2.5");
    f.ceilingTable->setCell(3, 1, "2.2");
    f.StepHistory = QStringList{"顧客情報", "住宅情報"};
    f.HideCurrentPage();
    f.ShowHouseStep(true);
    return f;
  }
  // Enters a room the way a user does: name first, then floor, area.
  void room(int row, const QString& floor, const QString& name, const QString& area) {
    TextGrid* g = form->roomsTable;
    ASSERT_TRUE(g->userEdit(1, row, name)) << name.toStdString();
    ASSERT_TRUE(g->userEdit(0, row, floor));
    ASSERT_TRUE(g->userEdit(3, row, area));
  }
};

TEST_F(House, PageShowListsOfferedRoomsAndLaysOutByPlan) {
  MainWindow& f = ready(3);
  TextGrid* g = f.roomsTable;
  EXPECT_EQ(f.RoomNameChoices, QStringList({"リビング", "寝室", "トイレ", "納戸"}));
  EXPECT_EQ(g->rowHeight(0), 50);  // the DK header is hidden: the others fit the set height
  EXPECT_EQ(g->rowHeight(1), 22);
  // The same page shown again after the plan changed back lays itself out anew.
  struct Case { int plan; bool hidden; int width, nextX; } cases[] = {{3, true, 510, 539}, {0, false, 691, 609}};
  for (const auto& c : cases) {
    f.PlanTypeFlag = c.plan;
    f.GoToStep("顧客情報");
    f.GoToStep("住宅情報");
    EXPECT_EQ(g->isColHidden(5), c.hidden) << c.plan;
    EXPECT_EQ(g->isColHidden(7), c.hidden) << c.plan;
    EXPECT_FALSE(g->isColHidden(6));
    EXPECT_EQ(g->width(), c.width) << c.plan;
    EXPECT_EQ(f.houseNextButton->x(), c.nextX) << c.plan;
    EXPECT_EQ(f.houseResetButton->x(), c.width + 29) << c.plan;
    EXPECT_EQ(g->colWidth(7), 93) << c.plan;
    // Every header shows all its words: the DK header takes more lines than the set height holds.
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(CutHeaders(g).toStdString(), "") << c.plan;
    EXPECT_EQ(g->rowHeight(0) > 50, !c.hidden) << c.plan;
  }
}

TEST_F(House, ValidationTable) {
  MainWindow& f = ready();
  TextGrid* g = f.roomsTable;
  struct Case { int col, row; QString text; bool taken; QString message; } cases[] = {
      {1, 1, "リビング", true, ""},
      {0, 1, "4階", false, "入力されたデータは設計できません。\n1階、2階、3階のいずれかを選択してください。"},
      {1, 2, "書斎", false, "入力されたデータはマスタに登録されていないため、保存する事ができません。\nマスタのデータを確認してから再度入力を行ってください。"},
      {1, 2, "寝室", true, ""},
      {3, 1, "１６．５", true, ""},
      {4, 1, "99", false, ""},  // the volume is never typed
      {1, 4, "トイレ", false, ""},  // no room above: not editable yet
  };
  for (const auto& c : cases) {
    script->shown.clear();
    EXPECT_EQ(g->userEdit(c.col, c.row, c.text), c.taken) << c.text.toStdString();
    if (c.message.isEmpty()) EXPECT_TRUE(script->shown.empty()) << c.text.toStdString();
    else { ASSERT_EQ(script->shown.size(), 1u); EXPECT_EQ(script->shown[0].text, c.message); }
  }
  EXPECT_EQ(g->rowTexts(1), QStringList({"1階", "リビング", "2.4", "16.5", "39.60", "○", "○", ""}));
  EXPECT_EQ(g->cell(0, 2), "1階");  // floor copied from the row above
  EXPECT_EQ(g->cell(2, 2), "2.4");
}

TEST_F(House, VolumeInSinglePrecisionAndFollowsFloorChange) {
  MainWindow& f = ready();
  TextGrid* g = f.roomsTable;
  room(1, "2階", "リビング", "1.41");
  EXPECT_EQ(g->cell(2, 1), "2.5");
  EXPECT_EQ(g->cell(4, 1), "3.52");  // 2.5 x 1.41 in double would give 3.53
  ASSERT_TRUE(g->userEdit(0, 1, "1階"));
  EXPECT_EQ(g->cell(2, 1), "2.4");
  EXPECT_EQ(g->cell(4, 1), "3.38");
  ASSERT_TRUE(g->userEdit(2, 1, ""));
  EXPECT_EQ(g->cell(4, 1), "");
}

TEST_F(House, RoomNameListOmitsNamesUsedOnTheSameFloor) {
  MainWindow& f = ready();
  room(1, "1階", "寝室", "10");
  room(2, "2階", "リビング", "10");
  ASSERT_TRUE(f.roomsTable->userEdit(0, 3, "2階"));
  const QStringList items = f.roomsTable->editorItems(1, 3);
  EXPECT_EQ(items, QStringList({"", "寝室", "トイレ", "納戸"}));
}

TEST_F(House, NextOverPlansWithAGapRow) {
  struct Case { int plan; int page; QString step; double total, nonVent, dk, required; } cases[] = {
      {0, 2, "給気ファン設計", 24 + 12 + 6 + 10, 10, 6, 0.5 * (24 + 12)},
      {3, 7, "DKファン設計", 24 + 12 + 6 + 10, 6 + 10, 24 + 12, 0.5 * (24 + 12)},
      {4, 3, "給気口設計", 24 + 12 + 6 + 10, 10, 6, 0.5 * (24 + 12)},
  };
  for (const auto& c : cases) {
    MainWindow& f = ready(c.plan);
    TextGrid* g = f.roomsTable;
    room(1, "1階", "リビング", "10");   // 24 m3, ventilated
    room(2, "1階", "寝室", "5");       // 12 m3
    room(3, "1階", "トイレ", "2.5");    // 6 m3, marked DK below
    room(4, "1階", "納戸", "4.1667");  // 10 m3, not ventilated
    room(5, "1階", "旧室", "1");
    ASSERT_TRUE(g->userEdit(7, 3, "○"));
    ASSERT_TRUE(g->userEdit(1, 5, ""));  // a gap: name cleared, height and area stay
    room(6, "1階", "旧室", "0");
    ASSERT_TRUE(g->userEdit(3, 6, ""));
    ASSERT_TRUE(g->userEdit(1, 6, ""));
    f.House->onHouseNext();
    EXPECT_NEAR(f.TotalRoomVolume, c.total, 0.01) << c.plan;
    EXPECT_NEAR(f.NonVentilatedVolume, c.nonVent, 0.01) << c.plan;
    EXPECT_NEAR(f.VentilatedVolume, c.total - c.nonVent, 0.01) << c.plan;
    EXPECT_NEAR(f.DkRoomVolume, c.dk, 0.01) << c.plan;
    EXPECT_NEAR(f.RequiredVolume, c.required, 0.01) << c.plan;
    EXPECT_TRUE(f.HasDkRoom);
    EXPECT_EQ(f.stepPages->activePage(), c.page) << c.plan;
    EXPECT_EQ(f.StepHistory, QStringList({"顧客情報", "住宅情報", c.step})) << c.plan;
    form.reset();
  }
}

// A row whose name was cleared is a gap, whatever its marks say afterwards.
TEST_F(House, NamelessRowCountsInNoTotal) {
  struct Case { int markCol; double required; bool dk; } cases[] = {{5, 0.5 * 24, false}, {7, 0.5 * 24, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markCol);
    MainWindow& f = ready();
    TextGrid* g = f.roomsTable;
    room(1, "1階", "リビング", "10");  // 24 m3, ventilated
    room(2, "1階", "トイレ", "2.5");   // 6 m3
    ASSERT_TRUE(g->userEdit(1, 2, ""));
    ASSERT_TRUE(g->userEdit(c.markCol, 2, "○"));
    f.House->onHouseNext();
    EXPECT_NEAR(f.TotalRoomVolume, 24, 0.01);
    EXPECT_NEAR(f.RequiredVolume, c.required, 0.01);
    EXPECT_EQ(f.HasDkRoom, c.dk);
    form.reset();
  }
}

// Numbers typed by hand: a text that is no number of 0 or more is refused and the cell keeps its text.
TEST_F(House, TypedHeightsAndAreasMustBeNumbers) {
  MainWindow& f = ready();
  room(1, "1階", "リビング", "10");
  struct Case { TextGrid* grid; int col; QString text; QString kept; QString what; } cases[] = {
      {f.ceilingTable, 1, "玄関", "2.4", "各階天井高(m)"},
      {f.ceilingTable, 2, "-2.5", "2.5", "各階天井高(m)"},
      {f.ceilingTable, 3, "２．６", "2.6", ""},
      {f.ceilingTable, 3, "", "", ""},
      {f.roomsTable, 3, "abc", "10", "床面積(m2)"},
      {f.roomsTable, 3, "－５", "10", "床面積(m2)"},
      {f.roomsTable, 3, "1e", "10", "床面積(m2)"},
      {f.roomsTable, 2, "高い", "2.4", "天井高(m)"},
      {f.roomsTable, 3, "１２．５", "12.5", ""},
      {f.roomsTable, 2, "0", "0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    script->shown.clear();
    const int row = 1;
    EXPECT_EQ(c.grid->userEdit(c.col, row, c.text), c.what.isEmpty());
    EXPECT_EQ(c.grid->cell(c.col, row), c.kept);
    if (c.what.isEmpty()) {
      EXPECT_TRUE(script->shown.empty());
      continue;
    }
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, c.what + "には0以上の数値を入力してください。");
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
  }
  EXPECT_EQ(f.roomsTable->cell(4, 1), "0.00");  // 0 x 12.5: never a volume from a refused text
}

TEST_F(House, NextNeedsACompleteFirstRoom) {
  MainWindow& f = ready();
  ASSERT_TRUE(f.roomsTable->userEdit(1, 1, "リビング"));
  f.House->onHouseNext();
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "居室が設計されていません。\n少なくとも1部屋以上は設計を行ってください。");
  EXPECT_EQ(f.DesignStage, StageHouse);
}

TEST_F(House, DeleteRowKeepsSixtyRowsAndClearAsks) {
  MainWindow& f = ready();
  TextGrid* g = f.roomsTable;
  const QStringList names{"リビング", "寝室", "トイレ", "納戸", "旧室"};
  for (int i = 0; i < 5; ++i) room(i + 1, "1階", names[i], "1");
  g->setCurrentCell(1, 3);
  script->answer(msg::Answer::Yes);
  f.House->deleteRoomRow();
  EXPECT_EQ(script->shown.back().text, "1階-トイレの居室データを削除しますか?");
  EXPECT_EQ(g->colTexts(1).mid(1, 5), QStringList({"リビング", "寝室", "納戸", "旧室", ""}));
  EXPECT_EQ(g->rowCount(), 60);

  script->answer(msg::Answer::No);
  f.House->resetHouse();
  EXPECT_EQ(g->cell(1, 1), "リビング");
  script->answer(msg::Answer::Yes);
  f.House->resetHouse();
  EXPECT_EQ(g->cell(1, 1), "");
  EXPECT_EQ(g->cell(0, 0), "階");
  EXPECT_EQ(f.ceilingTable->cell(1, 1), "2.4");
}

// A floor chosen from the list with Enter is taken where it was chosen: the next key typed belongs to the
// same row, not to the one below.
TEST_F(House, EnterInAnOpenFloorListTakesTheChoiceAndStaysOnTheRow) {
  MainWindow& f = ready();
  f.show();
  TextGrid* g = f.roomsTable;
  g->setFocus();
  g->setCurrentCell(0, 1);
  g->edit(g->model()->index(1, 0));
  QApplication::processEvents();
  auto* combo = g->viewport()->findChild<QComboBox*>();
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QApplication::processEvents();
  combo->view()->setCurrentIndex(combo->model()->index(1, 0));  // "2階"
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(combo->view(), &press);
  QApplication::processEvents();
  EXPECT_EQ(g->cell(0, 1), "2階");
  EXPECT_FALSE(g->isEditing());
  EXPECT_EQ(g->curRow(), 1);
  EXPECT_EQ(g->curCol(), 0);
  // The next key typed starts a fresh edit of the cell, as on any selected cell.
  QWidget* typedInto = QApplication::focusWidget();
  ASSERT_NE(typedInto, nullptr);
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(typedInto, &x);
  QApplication::processEvents();
  ASSERT_TRUE(g->isEditing());
  auto* editor = g->viewport()->findChild<QComboBox*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->currentText(), "x");
}

// Delete and BackSpace on a room's cells: the area empties and so does the volume; the floor list offers no
// empty choice and stays; a mark goes to the list's own blank.
TEST_F(House, DeleteEmptiesWhatTheCellAllows) {
  MainWindow& f = ready();
  f.show();
  TextGrid* g = f.roomsTable;
  ASSERT_TRUE(g->userEdit(1, 1, "トイレ"));
  ASSERT_TRUE(g->userEdit(3, 1, "2"));
  ASSERT_NE(g->cell(4, 1), "");
  g->setFocus();
  for (const auto& [col, key, after] : {std::tuple{3, Qt::Key_Delete, ""}, std::tuple{0, Qt::Key_Backspace, "1階"},
                                        std::tuple{5, Qt::Key_Delete, " "}}) {
    g->setCurrentCell(col, 1);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(g, &press);
    QApplication::processEvents();
    EXPECT_EQ(g->cell(col, 1), after) << col;
  }
  EXPECT_EQ(g->cell(4, 1), "");  // the volume follows the area
  EXPECT_TRUE(script->shown.empty());
}
