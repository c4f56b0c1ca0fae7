#include <QApplication>
#include <QKeyEvent>

#include "automation/FakeOffice.h"
#include "main/steps/Duct.h"
#include "main/steps/FanRemoval.h"
#include "tests/main/MainFixture.h"

namespace {
const QString kRedesign =
    "設計済みのデータを変更する場合、ダクト設計から再設計する必要があります。\n"
    "再設計を行う場合、ダクト設計以降に入力したデータがすべてクリアされます。\n"
    "再設計を行ってもよろしいですか?";
const QString kNoTick =
    "設計にチェックが入っていません。\nチェックが入っていないダクトは設計に反映されません。\n設計を続けますか?";
}  // namespace

class Duct : public MainFixture {
 protected:
  // Rooms: floor, name, height, area, volume, ventilated, habitable, DK.
  MainWindow& ready(const std::vector<QStringList>& rooms) {
    MainWindow& f = create();
    script->shown.clear();
    FillCells(f.fanMaster, 25, {{{0, "D1"}, {2, "ダクトファンA"}, {3, "FS2"}, {11, "○"}, {24, "○"}},
                                      {{0, "D2"}, {2, "ダクトファンB"}, {3, "FS6"}, {11, "○"}},
                                      {{0, "D3"}, {2, "ダクトファンC"}, {3, "FS2"}},
                                      {{0, "F1"}, {2, "給気A"}, {3, "FS1"}, {11, "○"}}});
    FillCells(f.hoodMaster, 13,
              {{{0, "H1"}, {1, "S1"}, {2, "TV-E100-"}, {3, "排気フードE"}, {4, "2"}, {8, "1.4"}, {9, "4.5"}, {12, "○"}},
               {{0, "H2"}, {1, "S1"}, {2, "TV-W100-W"}, {3, "給排気フードW"}, {4, "3"}, {8, "1.5"}, {9, "5"}},
               {{0, "H3"}, {1, "S1"}, {3, "給気フードS"}, {4, "1"}},
               {{0, "H4"}, {1, "S2"}, {3, "他系列フード"}, {4, "2"}}});
    FillCells(f.ductMaster, 4, {{{0, "DU1"}, {1, "塩ビ管"}, {2, "0.02"}, {3, "○"}},
                                     {{0, "DU2"}, {1, "旧フレキ"}, {2, "0.05"}},
                                     {{0, "DU3"}, {1, "アルミ管"}, {2, "0.04"}, {3, "○"}}});
    // Both duct fans have a curve at 50 Hz; a fan without one is never calculated.
    FillCells(f.fanCurve50Master, 24, {{{0, "1"}, {1, "D1"}, {2, "120"}}, {{0, "2"}, {1, "D2"}, {2, "200"}}});
    for (int r = 0; r < static_cast<int>(rooms.size()); ++r)
      for (int c = 0; c < rooms[r].size(); ++c) f.roomsTable->setCell(c, r + 1, rooms[r][c]);
    f.PrintFileDirectory = dir.path("templates");
    office.addFile(f.PrintFileDirectory + "/圧力損失計算表.xls", {"圧力損失計算表", "圧力損失実計算"});
    // The workbook's answer: the coarse hit at M, the fine hit at AH, so the airflow is AG26.
    office.readHook = [this](const QString& sheet, const QString& cell) -> std::optional<QString> {
      if (sheet != "圧力損失実計算") return std::nullopt;
      if (cell == "M28" || cell == "AH28") return QString("TRUE");
      if (cell == "AG26") return airflow;
      return std::nullopt;
    };
    f.HoodSeriesCode = "S1";
    f.PlanTypeFlag = 0;
    f.SupplyVolumeBeforeDucts = 500;
    f.DesignedSupplyVolume = 500;
    f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気ファン設計", "ダクト設計"};
    for (int s = StageHouse; s < StageDuct; ++s) f.TakePageInputs(s);  // the earlier pages were passed
    f.HideCurrentPage();
    f.ShowDuctStep(true);
    return f;
  }
  static std::vector<QStringList> twoRooms() {
    return {{"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""}, {"2階", "納戸", "2.4", "3", "7.20", "○", " ", ""}};
  }
  // Fills a row up to its last input, which completes it.
  void complete(int row, const QString& length = "3", const QString& elbows = "2") {
    TextGrid* g = form->ductTable;
    ASSERT_TRUE(g->userEdit(3, row, length));
    ASSERT_TRUE(g->userEdit(4, row, elbows));
    ASSERT_TRUE(g->userEdit(5, row, "ダクトファンA"));
    ASSERT_TRUE(g->userEdit(6, row, "0.75"));
    ASSERT_TRUE(g->userEdit(7, row, "塩ビ管"));
  }
  // The design has gone on to the exhaust page.
  void goneOn(MainWindow& f) {
    f.DesignStage = StageExhaustFan;
    f.StepHistory << "排気ファン設計";
  }
  automation::FakeOffice office;
  automation::ScopedBackend use{office};
  QString airflow = "115";
};

TEST_F(Duct, BuildTakesVentilatedRoomsThatAreNotHabitable) {
  MainWindow& f = ready({{"1階", "リビング", "2.4", "20", "48.00", "○", "○", ""},
                        {"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""},
                        {"", "", "2.4", "", "", "○", "", ""},  // a gap, not the end of the rooms
                        {"1階", "物置", "2.4", "2", "4.80", "", "", ""},
                        {"2階", "DK", "2.4", "12", "28.80", "○", "", "○"},
                        {"2階", "納戸", "2.4", "3", "7.20", "○", " ", ""},
                        {"2階", "書斎", "2.4", "6", "14.40", "○", "x", ""}});
  TextGrid* g = f.ductTable;
  ASSERT_EQ(g->rowCount(), 3);
  EXPECT_EQ(g->rowTexts(1), QStringList({"", "1階", "トイレ", "", "", "", "", "", ""}));
  EXPECT_EQ(g->rowTexts(2), QStringList({"", "2階", "納戸", "", "", "", "", "", ""}));
  for (int r : {1, 2}) {
    EXPECT_TRUE(g->hasCheckBox(0, r));
    EXPECT_FALSE(g->isChecked(0, r));
  }
  EXPECT_EQ(g->cell(6, 0), "円管の曲管(r/D)\n(上図を参照ください)");
  EXPECT_EQ(g->cell(7, 0), "ダクト内壁\n(使用するダクト管を選択してください)");
  EXPECT_TRUE(g->isColHidden(8));
  EXPECT_EQ(f.ductHoodChoice->items(), QStringList({"排気フードE", "給排気フードW"}));
  EXPECT_EQ(f.ductHoodChoice->text(), "排気フードE");
  EXPECT_EQ(f.ductDiameterChoice->text(), "100φ");
  EXPECT_TRUE(f.DuctHoodCode.isEmpty());
  EXPECT_EQ(f.DesignStage, StageDuct);
  EXPECT_EQ(f.stepPages->activePage(), StageDuct);
  EXPECT_FALSE(f.pressureLossButton->isEnabled());
  EXPECT_TRUE(f.ductNextButton->isEnabled());
}

TEST_F(Duct, RebuildDropsTheLastDesignAndItsTickBoxes) {
  MainWindow& f = ready(twoRooms());
  TextGrid* g = f.ductTable;
  complete(1);
  g->userToggle(0, 1);
  ASSERT_EQ(g->cell(8, 1), "115");
  for (int r = 1; r <= 2; ++r) f.roomsTable->setCell(5, r, "");
  f.HideCurrentPage();
  f.ShowDuctStep(true);
  // No room: one empty row without a tick box, and nothing to print.
  EXPECT_FALSE(f.pressureLossButton->isEnabled());
  ASSERT_EQ(g->rowCount(), 2);
  EXPECT_EQ(g->rowTexts(1).join(""), "");
  EXPECT_FALSE(g->hasCheckBox(0, 1));
  // Coming back through the history keeps the page as it is.
  f.HideCurrentPage();
  f.GoToStep("ダクト設計");
  EXPECT_EQ(f.stepPages->activePage(), StageDuct);
  EXPECT_EQ(g->rowCount(), 2);
}

TEST_F(Duct, EditorsOfTheTable) {
  MainWindow& f = ready(twoRooms());
  TextGrid* g = f.ductTable;
  struct Case {
    int col;
    bool editable;
    TextGrid::Editor kind;
    QStringList items;
  };
  const std::vector<Case> cases = {
      {0, true, TextGrid::Editor::None, {}},
      {1, false, TextGrid::Editor::Text, {}},
      {2, false, TextGrid::Editor::Text, {}},
      {3, true, TextGrid::Editor::Text, {}},
      {4, true, TextGrid::Editor::Numeric, {}},
      {5, true, TextGrid::Editor::DropDownEdit, {"ダクトファンA", "ダクトファンB"}},
      {6, true, TextGrid::Editor::DropDownEdit, {"0.5", "0.75", "1.0", "1.5", "2.1"}},
      {7, true, TextGrid::Editor::DropDownEdit, {"塩ビ管", "アルミ管"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.Ducts->ductTableCanEdit(c.col, 1), c.editable) << c.col;
    EXPECT_EQ(g->editorKind(c.col, 1), c.kind) << c.col;
    EXPECT_EQ(g->editorItems(c.col, 1), c.items) << c.col;
  }
  EXPECT_FALSE(g->userEdit(2, 1, "居間"));
  // A name typed by hand is taken as it stands.
  EXPECT_TRUE(g->userEdit(5, 1, "手入力ファン"));
  EXPECT_EQ(g->cell(5, 1), "手入力ファン");
}

TEST_F(Duct, FullWidthLengthAndElbowsAreStoredAndCalculatedInHalfWidth) {
  MainWindow& f = ready(twoRooms());
  TextGrid* g = f.ductTable;
  complete(1, "２．５", "３");
  EXPECT_EQ(g->cell(3, 1), "2.5");
  EXPECT_EQ(g->cell(4, 1), "3");
  // The one calculation of the completing edit already saw the converted texts.
  EXPECT_DOUBLE_EQ(f.DuctLength, 2.5);
  EXPECT_NEAR(f.DuctElbowLoss, 0.99, 1e-12);
  EXPECT_TRUE(office.log().contains(R"(圧力損失計算表!Range("F5").Value = "2.5")"));
  EXPECT_TRUE(office.log().contains(R"(圧力損失計算表!Range("B17").Value = "2.5")"));
  // A later edit converts too.
  ASSERT_TRUE(g->userEdit(3, 1, "１０"));
  EXPECT_EQ(g->cell(3, 1), "10");
  EXPECT_DOUBLE_EQ(f.DuctLength, 10);
}

// A length or elbow count that is no number (or, for elbows, no whole count up to 99) is refused; the
// row keeps its text and its airflow.
TEST_F(Duct, TypedLengthAndElbowsMustBeNumbers) {
  MainWindow& f = ready(twoRooms());
  TextGrid* g = f.ductTable;
  complete(1);
  const QString length = "ダクト長(m)には0以上の数値を入力してください。";
  const QString elbows = "エルボ数には0から99までの整数を入力してください。";
  struct Case { int col; QString text; QString kept; QString message; } cases[] = {
      {3, "abc", "3", length}, {3, "-1", "3", length}, {3, "－０．５", "3", length},
      {4, "-3", "2", elbows},  {4, "1.5", "2", elbows}, {4, "100", "2", elbows},
      {4, "2147483647", "2", elbows}, {4, "x", "2", elbows},
      {3, "４．５", "4.5", ""}, {4, "９９", "99", ""}, {4, "0", "0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    script->shown.clear();
    const int before = office.instanceCount();
    EXPECT_EQ(g->userEdit(c.col, 1, c.text), c.message.isEmpty());
    EXPECT_EQ(g->cell(c.col, 1), c.kept);
    EXPECT_EQ(g->cell(8, 1), "115");
    if (c.message.isEmpty()) {
      EXPECT_TRUE(script->shown.empty());
      continue;
    }
    EXPECT_EQ(office.instanceCount(), before);  // nothing calculated from a refused text
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, c.message);
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
  }
}

TEST_F(Duct, CalculationInputsOfARow) {
  MainWindow& f = ready(twoRooms());
  TextGrid* g = f.ductTable;
  struct Case {
    QString length, elbows, ratio, fan, wall, hood;
    QString code;
    double hoodLoss, friction, len, elbowLoss;
  };
  const std::vector<Case> cases = {
      {"3", "3", "0.75", "ダクトファンA", "塩ビ管", "排気フードE", "D1", 1.4, 0.02, 3, 0.99},
      {"2.5", "0", "0.5", "ダクトファンb", "アルミ管", "給排気フードW", "D2", 1.5, 0.04, 2.5, 0},  // letter case
      {"4", "2", "0.5", "ダクトファンA", "塩ビ管", "排気フードE", "D1", 1.4, 0.02, 4, 1.42},
      {"4", "2", "1.0", "ダクトファンA", "塩ビ管", "排気フードE", "D1", 1.4, 0.02, 4, 0.44},
      {"4", "1", "1.5", "ダクトファンA", "塩ビ管", "排気フードE", "D1", 1.4, 0.02, 4, 0.15},
      {"4", "5", "2.1", "ダクトファンA", "塩ビ管", "排気フードE", "D1", 1.4, 0.02, 4, 0.65},
      {"4", "2.5", "0.5", "ダクトファンA", "塩ビ管", "排気フードE", "D1", 1.4, 0.02, 4, 0},  // not a whole count
      {"4", "2", "1", "ダクトファンA", "塩ビ管", "排気フードE", "D1", 1.4, 0.02, 4, 0},      // no such ratio
      {"abc", "x", "0.5", "手入力ファン", "手入力管", "", "", 0, 0, 0, 0},  // names in no master
  };
  for (const Case& c : cases) {
    g->setCell(3, 1, c.length);
    g->setCell(4, 1, c.elbows);
    g->setCell(5, 1, c.fan);
    g->setCell(6, 1, c.ratio);
    g->setCell(7, 1, c.wall);
    f.ductHoodChoice->setText(c.hood);
    f.Ducts->PrepareDuctLossInputs(1);
    const std::string at = (c.length + "/" + c.elbows + "/" + c.ratio).toStdString();
    EXPECT_EQ(f.DuctFanCode, c.code) << at;
    EXPECT_DOUBLE_EQ(f.DuctHoodLoss, c.hoodLoss) << at;
    EXPECT_DOUBLE_EQ(f.DuctFriction, c.friction) << at;
    EXPECT_DOUBLE_EQ(f.DuctLength, c.len) << at;
    EXPECT_DOUBLE_EQ(f.DuctDiameter, 0.1) << at;
    EXPECT_NEAR(f.DuctElbowLoss, c.elbowLoss, 1e-12) << at;
  }
}

TEST_F(Duct, ARowIsCalculatedWhenCompleteAndWhenEditedWhileComplete) {
  MainWindow& f = ready(twoRooms());
  TextGrid* g = f.ductTable;
  ASSERT_TRUE(g->userEdit(3, 1, "3"));
  ASSERT_TRUE(g->userEdit(4, 1, "2"));
  ASSERT_TRUE(g->userEdit(5, 1, "ダクトファンA"));
  ASSERT_TRUE(g->userEdit(6, 1, "0.75"));
  EXPECT_EQ(office.instanceCount(), 0);
  ASSERT_TRUE(g->userEdit(7, 1, "塩ビ管"));
  EXPECT_EQ(office.instanceCount(), 1);
  EXPECT_EQ(g->cell(8, 1), "115");
  EXPECT_FALSE(f.pressureLossButton->isEnabled());  // not ticked

  g->userToggle(0, 1);
  EXPECT_TRUE(f.pressureLossButton->isEnabled());
  airflow = "98";
  ASSERT_TRUE(g->userEdit(3, 1, "6"));
  EXPECT_EQ(office.instanceCount(), 2);
  EXPECT_EQ(g->cell(8, 1), "98");
  // Emptied again: the row is incomplete and has no airflow any more.
  ASSERT_TRUE(g->userEdit(4, 1, ""));
  EXPECT_EQ(office.instanceCount(), 2);
  EXPECT_EQ(g->cell(8, 1), "");
  EXPECT_FALSE(f.pressureLossButton->isEnabled());
  EXPECT_TRUE(script->shown.empty());
}

// A ticked row made incomplete must not take its old airflow into the design.
TEST_F(Duct, RowMadeIncompleteIsNotCountedByNext) {
  for (int col : {3, 4, 5, 6, 7}) {
    SCOPED_TRACE(col);
    MainWindow& f = ready(twoRooms());
    TextGrid* g = f.ductTable;
    complete(1);
    g->userToggle(0, 1);
    ASSERT_EQ(g->cell(8, 1), "115");
    ASSERT_TRUE(g->userEdit(col, 1, ""));
    EXPECT_EQ(g->cell(8, 1), "");
    script->answer(msg::Answer::Yes);  // go on without a counted duct
    f.Ducts->onDuctNext();
    EXPECT_DOUBLE_EQ(f.DuctExhaustVolume, 0);
    EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, 500);
    EXPECT_EQ(f.ductRoomsTable->cell(1, 1), "");
    form.reset();
    script->shown.clear();
  }
}

TEST_F(Duct, TickBoxAndClicksDriveTheOutputButton) {
  MainWindow& f = ready(twoRooms());
  TextGrid* g = f.ductTable;
  complete(1);
  g->userToggle(0, 2);  // incomplete
  EXPECT_FALSE(f.pressureLossButton->isEnabled());
  g->userToggle(0, 1);
  EXPECT_TRUE(f.pressureLossButton->isEnabled());
  g->userToggle(0, 1);
  EXPECT_FALSE(f.pressureLossButton->isEnabled());
  g->userToggle(0, 1);
  struct Click {
    int col, row;
    bool enabled;
  };
  for (const Click& c : std::vector<Click>{{0, 0, false}, {3, 1, true}, {5, 2, false}, {2, 1, true}}) {
    g->userClick(c.col, c.row);
    EXPECT_EQ(f.pressureLossButton->isEnabled(), c.enabled) << c.col << "," << c.row;
  }
  EXPECT_TRUE(script->shown.empty());  // no question while the duct step is being designed
}

TEST_F(Duct, TickAfterGoingOnAsksToRedesign) {
  for (auto answer : {msg::Answer::No, msg::Answer::Yes}) {
    MainWindow& f = ready(twoRooms());
    TextGrid* g = f.ductTable;
    complete(1);
    goneOn(f);
    f.exhaustFanTable->setCell(0, 3, "1階トイレ");
    script->shown.clear();
    script->answer(answer);
    g->userToggle(0, 1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, kRedesign);
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);
    const bool yes = answer == msg::Answer::Yes;
    EXPECT_EQ(g->isChecked(0, 1), yes);
    EXPECT_EQ(f.DesignStage, yes ? StageDuct : StageExhaustFan);
    EXPECT_EQ(f.StepHistory.back(), yes ? "ダクト設計" : "排気ファン設計");
    EXPECT_EQ(f.exhaustFanTable->cell(0, 3), "1階トイレ");  // a tick empties no table
    // The output button follows the tick as it stands after the question.
    EXPECT_EQ(f.pressureLossButton->isEnabled(), yes);
    form.reset();
  }
}

// Without a ticked complete row the output opens nothing: a workbook of hidden sheets only is no output.
TEST_F(Duct, OutputWithoutATickedCompleteRowDoesNothing) {
  struct Case { const char* name; bool tickComplete, tickIncomplete; bool opened; } cases[] = {
      {"nothing ticked", false, false, false},
      {"only an incomplete row ticked", false, true, false},
      {"a complete row ticked", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(twoRooms());
    TextGrid* g = f.ductTable;
    complete(1);
    g->setChecked(0, 1, c.tickComplete);
    g->setChecked(0, 2, c.tickIncomplete);
    const int before = office.instanceCount();
    f.Ducts->openPressureLossSheets();
    EXPECT_EQ(office.instanceCount(), before + (c.opened ? 1 : 0));
    EXPECT_TRUE(script->shown.empty());
    form.reset();
  }
}

TEST_F(Duct, HoodChangeAfterGoingOnAsksToRedesign) {
  for (auto answer : {msg::Answer::No, msg::Answer::Yes}) {
    MainWindow& f = ready(twoRooms());
    complete(1);
    complete(2);
    f.ductTable->setCell(4, 2, "");  // row 2 incomplete again
    f.ductTable->setCell(8, 2, "77");
    goneOn(f);
    f.SavedDuctHoodIndex = 0;
    // A supply unit taken away on the removal page, and the later tables filled.
    f.supplyFanTable->setRowCount(3);
    f.supplyFanTable->setCell(0, 2, "1階");
    f.supplyFanTable->setCell(1, 2, "リビング");
    f.supplyFanTable->setCell(5, 2, "0");
    f.removalTable->setCell(0, 1, "1階");
    f.removalTable->setCell(1, 1, "リビング");
    f.removalTable->setCell(6, 1, "○");
    f.SupplyFanRemoved = true;
    f.exhaustFanTable->setCell(0, 3, "1階トイレ");
    f.dkTable->setCell(0, 1, "1階");
    f.localParts150Table->setCell(1, 1, "部材");
    const int before = office.instanceCount();
    office.clearLog();
    script->shown.clear();
    script->answer(answer);
    f.ductHoodChoice->userPick(1);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, kRedesign);
    const bool yes = answer == msg::Answer::Yes;
    EXPECT_EQ(f.ductHoodChoice->itemIndex(), yes ? 1 : 0);
    EXPECT_EQ(f.DesignStage, yes ? StageDuct : StageExhaustFan);
    EXPECT_EQ(f.StepHistory.back(), yes ? "ダクト設計" : "排気ファン設計");
    for (const QString& cell : {f.exhaustFanTable->cell(0, 3), f.removalTable->cell(0, 1),
                                f.dkTable->cell(0, 1), f.localParts150Table->cell(1, 1)})
      EXPECT_EQ(cell.isEmpty(), yes);
    // The removed unit went back to its row before the removal table was emptied.
    EXPECT_EQ(f.supplyFanTable->cell(5, 2), yes ? "1" : "0");
    EXPECT_EQ(f.SupplyFanRemoved, !yes);
    // Either way the complete row is recalculated with the hood now shown; the incomplete one is not.
    EXPECT_EQ(office.instanceCount(), before + 1);
    EXPECT_TRUE(office.log().contains(QString(R"(圧力損失計算表!Range("K4").Literal = "%1")")
                                          .arg(yes ? "給排気フードW" : "排気フードE")));
    EXPECT_EQ(f.ductTable->cell(8, 2), "77");
    form.reset();
  }
}

TEST_F(Duct, HoodListLeftSetsTheHoodCode) {
  MainWindow& f = ready(twoRooms());
  f.ductHoodChoice->userLeave();
  EXPECT_EQ(f.DuctHoodCode, "H1");
  f.ductHoodChoice->userPick(1);
  f.ductHoodChoice->userLeave();
  EXPECT_EQ(f.DuctHoodCode, "H2");
  // The series changed meanwhile: the list is rebuilt and the name is no longer there.
  f.HoodSeriesCode = "S2";
  f.ductHoodChoice->onDropDown();
  EXPECT_EQ(f.ductHoodChoice->items(), QStringList({"他系列フード"}));
  EXPECT_EQ(f.ductHoodChoice->itemIndex(), -1);
  f.ductHoodChoice->userLeave();
  EXPECT_EQ(f.DuctHoodCode, "");
}

TEST_F(Duct, NextTotalsTheTickedAirflowsOnceAndListsTheDuctRooms) {
  MainWindow& f = ready({{"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""},
                        {"1階", "洗面所", "2.4", "3", "7.20", "○", "", ""},
                        {"2階", "納戸", "2.4", "3", "7.20", "○", "", ""},
                        {"2階", "物入", "2.4", "1", "2.40", "○", "", ""}});
  TextGrid* g = f.ductTable;
  struct Row {
    bool ticked;
    QString fan, airflow;
  };
  const Row rows[4] = {{true, "ダクトファンA", "120"},
                       {true, "ダクトファンB", ""},  // calculation gave nothing: not counted, still priced
                       {false, "ダクトファンA", "60"},
                       {true, "ダクトファンB", "80.5"}};
  for (int r = 1; r <= 4; ++r) {
    g->setChecked(0, r, rows[r - 1].ticked);
    g->setCell(5, r, rows[r - 1].fan);
    g->setCell(8, r, rows[r - 1].airflow);
  }
  f.ductHoodChoice->setItemIndex(1);
  f.exhaustFanTable->setCell(0, 3, "x");
  f.dkTable->setCell(0, 1, "x");
  for (int pass = 0; pass < 2; ++pass) {  // a second pass through the page subtracts nothing more
    f.HideCurrentPage();
    f.ShowDuctStep(false);
    f.Ducts->onDuctNext();
    EXPECT_TRUE(script->shown.empty());
    EXPECT_DOUBLE_EQ(f.DuctExhaustVolume, 200.5);
    EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, 299.5);
    const TextGrid* list = f.ductRoomsTable;
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->rowTexts(1), QStringList({"1階", "トイレ", "120", "ダクトファンA", "給排気フードW"}));
    EXPECT_EQ(list->rowTexts(2), QStringList({"2階", "物入", "80.5", "ダクトファンB", "給排気フードW"}));
    EXPECT_FALSE(list->isHidden());
    EXPECT_FALSE(f.ductRoomsLabel->isHidden());
    EXPECT_EQ(f.SavedDuctHoodIndex, 1);
    EXPECT_EQ(f.SavedDuctDiameterIndex, 0);
    EXPECT_EQ(f.StepHistory, QStringList({"顧客情報", "住宅情報", "給気ファン設計", "ダクト設計", "排気ファン設計"}));
    EXPECT_EQ(f.DesignStage, StageExhaustFan);
    EXPECT_EQ(f.stepPages->activePage(), StageExhaustFan);
    EXPECT_EQ(f.StepButtons[4]->text(), "排気ファン設計");
    EXPECT_EQ(f.dkTable->cell(0, 1), "");
  }
  // Only the marked fan; the hood of this page is not marked.
  EXPECT_EQ(f.PriceExcludedItems, QStringList({"ダクトファンA"}));
  f.ductHoodChoice->setItemIndex(0);
  f.HideCurrentPage();
  f.ShowDuctStep(false);
  f.Ducts->onDuctNext();
  EXPECT_EQ(f.PriceExcludedItems, QStringList({"ダクトファンA", "排気フードE"}));
}

TEST_F(Duct, NextUnderSupplyVentsLeavesNoSupplyVolume) {
  MainWindow& f = ready(twoRooms());
  f.PlanTypeFlag = 4;
  f.ductTable->setChecked(0, 1, true);
  f.ductTable->setCell(8, 1, "90");
  f.Ducts->onDuctNext();
  EXPECT_DOUBLE_EQ(f.DuctExhaustVolume, 90);
  EXPECT_DOUBLE_EQ(f.DesignedSupplyVolume, 0);
}

TEST_F(Duct, NextWithoutTickedAirflowAsks) {
  struct Case {
    std::vector<QStringList> rooms;
    bool tickWithoutAirflow;
    msg::Answer answer;
  };
  const std::vector<Case> cases = {
      {{}, false, msg::Answer::No},            // no room at all: one empty row
      {twoRooms(), true, msg::Answer::No},     // ticked, but no airflow
      {twoRooms(), false, msg::Answer::Yes},
  };
  for (const Case& c : cases) {
    MainWindow& f = ready(c.rooms);
    if (c.tickWithoutAirflow) f.ductTable->setChecked(0, 1, true);
    f.exhaustFanTable->setCell(0, 3, "x");
    f.removalTable->setCell(0, 1, "x");
    f.dkTable->setCell(0, 1, "x");
    f.localParts100Table->setCell(1, 2, "x");
    f.DuctExhaustVolume = 33;
    script->answer(c.answer);
    f.Ducts->onDuctNext();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, kNoTick);
    EXPECT_EQ(script->shown[0].buttons, msg::Buttons::YesNo);
    // The later tables are emptied whatever the answer.
    for (const QString& cell : {f.exhaustFanTable->cell(0, 3), f.removalTable->cell(0, 1),
                                f.dkTable->cell(0, 1), f.localParts100Table->cell(1, 2)})
      EXPECT_EQ(cell, "");
    EXPECT_EQ(f.ductRoomsTable->rowCount(), 2);
    const bool yes = c.answer == msg::Answer::Yes;
    EXPECT_DOUBLE_EQ(f.DuctExhaustVolume, yes ? 0 : 33);
    EXPECT_EQ(f.stepPages->activePage(), yes ? StageExhaustFan : StageDuct);
    EXPECT_EQ(f.DesignStage, yes ? StageExhaustFan : StageDuct);
    form.reset();
    script->shown.clear();
  }
}

// A fan without a curve at the mains frequency gets no airflow: the user is told at the row, and "次へ"
// takes no ticked complete row without one, at either frequency.
TEST_F(Duct, FanWithoutACurveAtTheMainsFrequencyIsToldAndStopsNext) {
  struct Case {
    int frequency;
    const char* hertz;
  };
  for (const Case& c : {Case{1, "60Hz"}, Case{0, "50Hz"}}) {
    SCOPED_TRACE(c.hertz);
    MainWindow& f = ready(twoRooms());
    f.FrequencyFlag = c.frequency;
    // At 60 Hz only fan A has a curve; at 50 Hz fan B loses its curve.
    FillCells(f.fanCurve60Master, 24, {{{0, "1"}, {1, "D1"}, {2, "110"}}});
    if (c.frequency == 0) f.fanCurve50Master->setCell(1, 2, "");
    f.ductHoodChoice->setItemIndex(0);
    TextGrid* g = f.ductTable;
    g->userToggle(0, 1);
    ASSERT_TRUE(g->userEdit(3, 1, "3"));
    ASSERT_TRUE(g->userEdit(4, 1, "2"));
    const int instances = office.instanceCount();
    ASSERT_TRUE(g->userEdit(5, 1, "ダクトファンB"));
    ASSERT_TRUE(g->userEdit(6, 1, "0.75"));
    ASSERT_TRUE(g->userEdit(7, 1, "塩ビ管"));
    EXPECT_EQ(g->cell(8, 1), "");
    EXPECT_EQ(office.instanceCount(), instances);  // nothing to calculate with
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QString("排気ファン機種「ダクトファンB」には%1の風量データがありません。\n"
                                             "1階トイレのダクトの換気量を求められません。別の排気ファン機種を選択してください。")
                                         .arg(c.hertz));
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);

    script->shown.clear();
    f.exhaustFanTable->setCell(0, 3, "x");
    f.Ducts->onDuctNext();
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, QString("1階トイレのダクトは換気量が求められていません(排気ファン機種「ダクトファンB」、%1)。\n"
                                             "排気ファン機種を選び直すか、設計のチェックを外してください。")
                                         .arg(c.hertz));
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    EXPECT_EQ(f.stepPages->activePage(), StageDuct);
    EXPECT_EQ(f.exhaustFanTable->cell(0, 3), "x");  // nothing emptied
    EXPECT_TRUE(f.PriceExcludedItems.isEmpty());

    // Another fan gives the row its airflow and the page goes on.
    script->shown.clear();
    ASSERT_TRUE(g->userEdit(5, 1, "ダクトファンA"));
    EXPECT_EQ(g->cell(8, 1), "115");
    f.Ducts->onDuctNext();
    EXPECT_TRUE(script->shown.empty()) << script->texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(f.DuctExhaustVolume, 115);
    EXPECT_EQ(f.stepPages->activePage(), StageExhaustFan);
    form.reset();
    script->shown.clear();
  }
}

// Enter moves down a column and on to the next column's first row; from a row's last input (ダクト内壁,
// column 8 is hidden) it goes to the next row's first input, never to the room columns that take none.
TEST_F(Duct, EnterInAnOpenEditorMovesDownThenToTheNextColumn) {
  MainWindow& f = ready(twoRooms());
  f.show();
  TextGrid* g = f.ductTable;
  struct Case {
    int col, row, toCol, toRow;
  };
  const std::vector<Case> cases = {{3, 1, 3, 2}, {3, 2, 4, 1}, {6, 2, 7, 1}, {7, 1, 3, 2}, {7, 2, 3, 1}};
  for (const Case& c : cases) {
    g->setCurrentCell(c.col, c.row);
    g->edit(g->model()->index(c.row, c.col));
    QApplication::processEvents();
    ASSERT_TRUE(g->isEditing()) << c.col << "," << c.row;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QApplication::processEvents();
    EXPECT_EQ(g->curCol(), c.toCol) << c.col << "," << c.row;
    EXPECT_EQ(g->curRow(), c.toRow) << c.col << "," << c.row;
  }
  // Without an open editor Enter is the table's.
  EXPECT_FALSE(f.Ducts->ductTableKeyPress(3, 1, Qt::Key_Return));

  // Enter in an opened list takes the choice where it was made.
  g->setCurrentCell(6, 1);
  g->edit(g->model()->index(1, 6));
  QApplication::processEvents();
  auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QApplication::processEvents();
  combo->view()->setCurrentIndex(combo->model()->index(0, 0));
  const QString chosen = combo->itemText(0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(combo->view(), &enter);
  QApplication::processEvents();
  EXPECT_FALSE(g->isEditing());
  EXPECT_EQ(g->curCol(), 6);
  EXPECT_EQ(g->curRow(), 1);
  EXPECT_EQ(g->cell(6, 1), chosen);
}

// Passing the page again takes back the fans its last pass listed as price-excluded: a fan no longer
// chosen must not be named in the estimate's note. What the supply page listed stays.
TEST_F(Duct, NextAgainTakesBackTheFansItListedBefore) {
  MainWindow& f = ready(twoRooms());
  f.StartPriceExcludedItems();
  f.PriceExcludedItems << "給気ファンZ";
  TextGrid* g = f.ductTable;
  g->setChecked(0, 1, true);
  g->setCell(5, 1, "ダクトファンA");
  g->setCell(8, 1, "120");
  f.Ducts->onDuctNext();
  EXPECT_EQ(f.PriceExcludedItems, QStringList({"給気ファンZ", "ダクトファンA", "排気フードE"}));
  f.GoToStep("ダクト設計");
  g->setCell(5, 1, "ダクトファンB");
  f.Ducts->onDuctNext();
  EXPECT_EQ(f.PriceExcludedItems, QStringList({"給気ファンZ", "排気フードE"}));
}
