/*
 * Drives the exhaust fan design page of MainWindow through MainFixture. ready() loads small fan,
 * hood, colour and airflow masters, sets the plan and volumes, then re-shows the exhaust step;
 * baseUnits() and largeModelChosen() place units on top of that. Each test then checks the grids,
 * choice lists, flags and the messages recorded in script->shown. The grid calls cell, setCell,
 * editorItems and userEdit take the column first and the row second, while exhaustFanTableCanEdit
 * takes the row first. Loops that need a new page for each case rebuild it through ready(), and
 * several reset form first.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <map>
#include <set>

#include "main/steps/ExhaustFan.h"
#include "main/steps/SupplyFan.h"
#include "main/steps/SupplyVent.h"
#include "tests/main/MainFixture.h"

namespace {
using Row = CellsRow;


// Builds a fan master row with the code in column 0, the name in 2, the switch value in 13 and a
// mark in sizeCol (21 for the 大 names, 22 for 中, 23 for 小). An empty column 11 keeps the row out
// of the medium lists in both switch states, as 中C shows.
Row model(const QString& cd, const QString& name, const QString& sw, int sizeCol, bool offered = true) {
  return {{0, cd}, {2, name}, {9, "○"}, {11, offered ? "○" : ""}, {13, sw}, {sizeCol, "○"}};
}
// Builds a sensor fan row with its kind in column 3. In ModelListsFollowTheBodySwitch the FS2 and
// FS6 rows can be listed, but the FS9 row never is.
Row sensor(const QString& cd, const QString& name, const QString& kind, const QString& sw) {
  return {{0, cd}, {2, name}, {3, kind}, {11, "○"}, {13, sw}, {17, "○"}};
}
}  // namespace

// Builds a ready exhaust page for each test and gives helpers that place base units and a large
// model before the checks run.
class ExhaustPage : public MainFixture {
 protected:
  // Plan 0 with four base units of 400 and the first large model chosen, at 150 m3/h.
  MainWindow& largeModelChosen() {
    MainWindow& f = ready(0, 400);
    baseUnits(4, 400);
    // The list is dropped down so it is filled from the master before index 0 can be picked; with
    // FanSwitch false, that item is 大A.
    f.largeModelChoice->onDropDown();
    f.largeModelChoice->setItemIndex(0);
    f.LargeFanVolume = 150;
    return f;
  }
  MainWindow& ready(int plan = 0, double supply = 400, double required = 380, double ducts = 0) {
    MainWindow& f = create();
    // Messages from creating the form are cleared, so a test sees only those raised after setup.
    script->shown.clear();
    FillCells(f.fanMaster, 25,
         {model("E1", "大A", "0", 21), model("E2", "大B", "1", 21), model("E3", "中A", "2", 22),
          model("E4", "中B＋フィルター", "0", 22), model("E5", "中C", "0", 22, false), model("E6", "小A", "1", 23),
          sensor("S1", "センサーS", "FS2", "0"), sensor("S2", "センサーX", "FS6", "2"),
          sensor("S3", "センサーY", "FS2", "0"), sensor("S4", "センサーZ", "FS2", "0"),
          sensor("S5", "センサーW", "FS9", "0"), sensor("S6", "センサーV", "FS2", "1")});
    FillCells(f.hoodMaster, 13,
         {{{0, "K1"}, {1, "S1"}, {2, "P-1"}, {3, "排気フード1"}, {4, "2"}, {7, "3"}},
          {{0, "K2"}, {1, "S1"}, {2, "P-2"}, {3, "排気フード2"}, {4, "3"}, {7, "2"}},
          {{0, "K3"}, {1, "S1"}, {2, "P-3"}, {3, "給気フード"}, {4, "1"}, {7, "3"}},
          {{0, "K4"}, {1, "S2"}, {2, "P-4"}, {3, "他シリーズ"}, {4, "2"}, {7, "3"}},
          {{0, "K5"}, {1, "S1"}, {2, "P-1+P-2"}, {3, "フードセット"}, {4, "2"}},
          {{0, "K6"}, {1, "S1"}, {2, "P-6"}, {3, "無色フード"}, {4, "2"}, {7, "1"}}});
    FillCells(f.colourMaster, 9, {{{0, "C1"}, {1, "ホワイト"}, {6, "○"}, {8, "○"}},
                                {{0, "C2"}, {1, "ブラック"}, {6, "○"}},
                                {{0, "C3"}, {1, "シルバー"}, {8, "○"}}});
    FillCells(f.airflowMaster, 8, {{{0, "S1"}, {3, "K1"}, {6, "25"}, {7, "25"}},
                                {{0, "S2"}, {3, "K1"}, {6, "100"}, {7, "100"}},
                                {{0, "S3"}, {3, "K1"}, {6, "420"}, {7, "420"}},
                                {{0, "S4"}, {3, "K1"}, {6, "560"}, {7, "560"}}});
    f.PlanTypeFlag = plan;
    f.FanSwitch = false;
    f.FanUpType = 0;
    f.DesignedSupplyVolume = supply;
    f.RequiredVolume = required;
    f.DuctExhaustVolume = ducts;
    f.HoodSeriesCode = "S1";
    f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計"};
    // Hiding the page and showing it again runs the show path with the values set above, which
    // works out the target window and resets the page.
    f.HideCurrentPage();
    f.ShowExhaustFanStep(true);
    return f;
  }
  // Base medium units of 100 in rows 3.., the hood chosen, the total as the count would leave it.
  void baseUnits(int count, double total) {
    MainWindow& f = *form;
    f.exhaustHoodChoice->setItems({"排気フード1"});
    f.exhaustHoodChoice->setItemIndex(0);
    f.MediumFanVolume = 100;
    f.TouchUpFanVolume = 30;
    // Column 6 is the medium 選択 column and column 7 holds its model name, as the header row in
    // HeaderRowsOnShow lists. Data starts at row 3, below the three header rows.
    for (int r = 3; r < 3 + count; ++r) {
      f.exhaustFanTable->setCell(6, r, "○");
      f.exhaustFanTable->setCell(7, r, "中A");
    }
    f.DesignedExhaustVolume = total;
    // The display text is always 400 m3/h, whatever total is passed.
    f.exhaustVolumeTable->setCell(1, 1, "400 m3/h");
  }
  // Uses isHidden rather than isVisible, so the check works before the window itself is shown:
  // only a widget the page hid reads as not shown.
  bool shown(QWidget* w) const { return !w->isHidden(); }
};

// One required volume reads the same on the supply, vent and exhaust pages: rounded half up on its decimal
// text, as the estimate rounds (a "%.2f" of the binary value gives 49.64 for 49.645).
TEST_F(ExhaustPage, RequiredVolumeReadsTheSameOnEveryPage) {
  struct Case { double required; QString text; } cases[] = {
      {49.645, "49.65 m3/h"}, {0.125, "0.13 m3/h"}, {2.675, "2.68 m3/h"}, {262.5, "262.50 m3/h"}};
  for (const Case& c : cases) {
    // Plan 4 shows a single value, the required volume less the ducts. With ducts 0 that is the
    // required volume itself, so each case checks only the rounding.
    MainWindow& f = ready(4, 0, c.required, 0);
    f.HideCurrentPage();
    f.ShowExhaustFanStep(true);
    // The supply fan and vent pages are filled through their handlers, from the same form state,
    // so all three tables can be compared.
    f.SupplyFans->onSupplyFanPageShown();
    f.SupplyVents->onSupplyVentPageShown();
    EXPECT_EQ(f.exhaustVolumeTable->cell(1, 0), c.text);
    EXPECT_EQ(f.supplyFanVolumeTable->cell(1, 0), c.text);
    EXPECT_EQ(f.supplyVentVolumeTable->cell(1, 0), c.text);
  }
}

TEST_F(ExhaustPage, TargetWindowAndDesignability) {
  // The expected strings put the top of the window at supply plus 30 for plans 0 and 2, and at the
  // supply itself for plan 1. For example, plan 0 with supply 400 gives a top of 430 and a bottom
  // of 370. Plan 4 has no window, only required minus ducts: 262.5 − 50 = 212.50.
  struct Case { int plan; double supply, required, ducts; QString text; bool designable; } cases[] = {
      {0, 400, 380, 0, "430.00 m3/h ～ 370.00 m3/h", true},
      {1, 400, 380, 0, "400.00 m3/h ～ 370.00 m3/h", true},
      {2, 300, 290, 0, "330.00 m3/h ～ 290.00 m3/h", true},
      {2, 300, 150, 50, "330.00 m3/h ～ 270.00 m3/h", true},
      {4, 0, 262.5, 50, "212.50 m3/h", true},
      {4, 0, 100, 150, "-50.00 m3/h", false},       // the ducts alone cover the requirement
      {0, -40, 100, 0, "-10.00 m3/h ～ -70.00 m3/h", false},
      {2, 20, 100, 110, "50.00 m3/h ～ -10.00 m3/h", false},
      {1, -40, 100, 0, "-40.00 m3/h ～ -70.00 m3/h", true},
  };
  for (const auto& c : cases) {
    MainWindow& g = ready(c.plan, c.supply, c.required, c.ducts);
    // Left from an earlier pass: nothing of it may be counted after a rebuild.
    g.LargeFanVolume = g.MediumFanVolume = g.SmallFanVolume = 100;
    g.TouchUpFanVolume = 50;
    g.exhaustVolumeTable->setCell(1, 1, "500 m3/h");
    g.exhaustFanTable->setCell(6, 3, "○");
    g.HideCurrentPage();
    // Showing the page again must throw away the stale values set above. The checks below expect a
    // zero volume sum, an empty total cell and an empty select cell in row 3.
    g.ShowExhaustFanStep(true);
    EXPECT_EQ(g.exhaustVolumeTable->cell(1, 0), c.text) << c.plan;
    EXPECT_EQ(g.ExhaustPageReady, c.designable) << c.plan;
    EXPECT_EQ(shown(g.belowMinimumNotice), !c.designable) << c.plan;
    EXPECT_EQ(shown(g.exhaustGuideLabel), !c.designable) << c.plan;
    EXPECT_EQ(shown(g.exhaustShortNotice), c.designable) << c.plan;
    EXPECT_FALSE(shown(g.roomlessExhaustNotice));
    EXPECT_FALSE(shown(g.noAutoCountNotice));
    // The three model choices are enabled exactly when the case is designable, while the hood
    // choice stays enabled in every case.
    for (ChoiceBox* m : {g.largeModelChoice, g.mediumModelChoice, g.smallModelChoice}) EXPECT_EQ(m->isEnabled(), c.designable);
    EXPECT_TRUE(g.exhaustHoodChoice->isEnabled());
    EXPECT_FALSE(g.exhaustNextButton->isEnabled());
    EXPECT_EQ(g.DesignStage, StageExhaustFan);
    EXPECT_EQ(g.exhaustVolumeTable->cell(1, 1), "");
    EXPECT_EQ(g.LargeFanVolume + g.MediumFanVolume + g.SmallFanVolume + g.TouchUpFanVolume, 0);
    EXPECT_EQ(g.exhaustFanTable->cell(6, 3), "");
    // On a case that cannot be designed, choosing the colour "-" is enough to enable Next.
    if (!c.designable) {
      g.exhaustColourChoice->setItems({"-"});
      g.exhaustColourChoice->setItemIndex(0);
      g.ExhaustFans->onExhaustColourChanged();
      EXPECT_TRUE(g.exhaustNextButton->isEnabled()) << c.plan;
    }
    // Resetting the form makes the next ready() start from a new page.
    form.reset();
  }
}

// Both rows of the volume display show whole, with no scroll bar.
TEST_F(ExhaustPage, VolumeDisplayFitsItsCells) {
  MainWindow& f = create();
  TextGrid* g = f.exhaustVolumeTable;
  EXPECT_EQ(g->colWidth(0), 100);
  EXPECT_EQ(g->colWidth(1), 217);
  // The expected size is the column widths and row heights plus the frame on both sides. Any
  // smaller and the grid would need a scroll bar.
  int w = 2 * g->frameWidth(), h = 2 * g->frameWidth();
  for (int c = 0; c < g->colCount(); ++c) w += g->colWidth(c);
  for (int r = 0; r < g->rowCount(); ++r) h += g->rowHeight(r);
  EXPECT_EQ(g->width(), w);
  EXPECT_EQ(g->height(), h);
}

TEST_F(ExhaustPage, HeaderRowsOnShow) {
  MainWindow& f = ready();
  TextGrid* g = f.exhaustFanTable;
  EXPECT_EQ(g->rowCount(), 15);
  EXPECT_EQ(g->cell(0, 0), "機能重視機種");
  EXPECT_EQ(g->cell(2, 0), "コスト重視機種");
  EXPECT_EQ(g->cell(0, 1), "センサー付きファン台数");
  EXPECT_EQ(g->cell(5, 1), "中風量タイプ台数");
  // Columns 0–1 belong to the sensor fan, 2–4 to the large type, 5–7 to the medium type and 8–10
  // to the small type; each group starts with a room column.
  EXPECT_EQ(g->rowTexts(2), QStringList({"室名", "センサー付きファン機種", "室名", "選択", "大風量タイプファン機種",
                                         "室名", "選択", "中風量タイプファン", "室名", "選択", "小風量タイプファン機種"}));
  EXPECT_TRUE(g->isMergedOrigin(2, 0));
  EXPECT_TRUE(g->isMergedOrigin(8, 1));
  // Every header shows all its words; the data rows, two lines high for the model names, scroll under
  // the header rows with half of them in sight.
  f.show();
  // Events are processed first, so layout and row heights are settled before anything is measured.
  QApplication::processEvents();
  // An empty string from CutHeaders means no header was reported as cut.
  EXPECT_EQ(CutHeaders(g).toStdString(), "");
  EXPECT_GE(g->rowHeight(ExhaustRow::FirstData), 2 * QFontMetrics(g->font()).lineSpacing());
  // The viewport must hold at least half of the data rows, each counted at the height of the first
  // data row.
  EXPECT_GE(g->viewport()->height(), (ExhaustRow::Count - ExhaustRow::FirstData) / 2 * g->rowHeight(ExhaustRow::FirstData));
}

TEST_F(ExhaustPage, ModelListsFollowTheBodySwitch) {
  // Rows with switch "0" are listed only when FanSwitch is false, "1" only when it is true, and
  // "2" in both. With false no small model qualifies, so the small list holds only 該当なし.
  struct Case { bool sw; QStringList large, medium, small, sensors; bool smallListed; } cases[] = {
      {false, {"大A"}, {"中A", "中B＋フィルター"}, {"該当なし"}, {"センサーS", "センサーX", "センサーY", "センサーZ"}, false},
      {true, {"大B"}, {"中A"}, {"小A"}, {"センサーX", "センサーV"}, true},
  };
  for (const auto& c : cases) {
    MainWindow& f = ready();
    f.FanSwitch = c.sw;
    f.largeModelChoice->onDropDown();
    f.mediumModelChoice->onDropDown();
    f.smallModelChoice->onDropDown();
    EXPECT_EQ(f.largeModelChoice->items(), c.large);
    EXPECT_EQ(f.mediumModelChoice->items(), c.medium);
    EXPECT_EQ(f.smallModelChoice->items(), c.small);
    EXPECT_EQ(f.SmallFanListed, c.smallListed);
    EXPECT_TRUE(f.LargeFanListed && f.MediumFanListed);
    // When only 該当なし is listed, it is preselected at index 0; otherwise nothing is chosen yet.
    EXPECT_EQ(f.smallModelChoice->itemIndex(), c.smallListed ? -1 : 0);
    // This is the sensor fan list of the first data row. It follows the same switch rule, and the
    // FS9 row is never offered.
    EXPECT_EQ(f.exhaustFanTable->editorItems(1, 3), c.sensors);
    EXPECT_TRUE(f.TouchUpFanListed);
    form.reset();
  }
  // Picking 中B＋フィルター and dropping the list down again rebuilds the list, and the chosen text must
  // still stand.
  MainWindow& f = ready();
  f.mediumModelChoice->onDropDown();
  f.mediumModelChoice->setItemIndex(1);
  f.mediumModelChoice->onDropDown();
  EXPECT_EQ(f.mediumModelChoice->text(), "中B＋フィルター");  // the choice survives the rebuild of its list
}

TEST_F(ExhaustPage, NoSensorFanWritesNoneAndLocksTheColumns) {
  MainWindow& f = ready();
  // Replacing the master with a single medium model leaves no sensor rows at all.
  FillCells(f.fanMaster, 25, {model("E3", "中A", "2", 22)});
  f.TouchUpFanVolume = 30;
  // Reading the list rebuilds it from the new master. With nothing to offer, the cell reads 該当無し,
  // the listed flag drops, and row 4's sensor column locks even with a touch-up volume of 30.
  EXPECT_TRUE(f.exhaustFanTable->editorItems(1, 3).isEmpty());
  EXPECT_EQ(f.exhaustFanTable->cell(1, 3), "該当無し");
  EXPECT_FALSE(f.TouchUpFanListed);
  EXPECT_FALSE(f.ExhaustFans->exhaustFanTableCanEdit(4, 1));
}

TEST_F(ExhaustPage, HoodAndColourLists) {
  MainWindow& f = ready();
  f.exhaustHoodChoice->onDropDown();
  // Only hoods of series S1, the HoodSeriesCode, are offered, so K4 is left out. K3 is missing as
  // well, although it is in S1.
  EXPECT_EQ(f.exhaustHoodChoice->items(), QStringList({"排気フード1", "排気フード2", "フードセット", "無色フード"}));
  // Index -1 means no hood is chosen, which gives an empty colour list. 無色フード has kind 1 in column
  // 7, which gives only "-".
  struct Case { int hood; QStringList colours; } cases[] = {
      {-1, {}},
      {0, {"ホワイト", "ブラック"}},  // colour kind 3
      {1, {"ホワイト"}},              // kind 2: marked in columns 6 and 8
      {2, {"ホワイト", "ブラック"}},  // a set: the kind of the hood before "+"
      {3, {"-"}},
  };
  for (const auto& c : cases) {
    f.exhaustHoodChoice->setItemIndex(c.hood);
    f.exhaustColourChoice->onDropDown();
    EXPECT_EQ(f.exhaustColourChoice->items(), c.colours) << c.hood;
  }
}

TEST_F(ExhaustPage, RoomListLeavesOutHabitableDkAndDuctedRooms) {
  MainWindow& f = ready();
  // Rows with no mark in column 5, rows marked in column 6 or 7, the row with no name, and rooms
  // found in ductRoomsTable are all left out. Each room is named as floor then room.
  const std::vector<QStringList> rooms = {
      {"1階", "トイレ", "", "", "", "○", "", ""},  {"1階", "リビング", "", "", "", "○", "○", ""},
      {"", "", "", "", "", "○", "", ""},            {"1階", "浴室", "", "", "", "○", "", ""},
      {"2階", "浴室", "", "", "", "○", "", ""},     {"2階", "納戸", "", "", "", "", "", ""},
      {"2階", "洗面", "", "", "", "○", "", "○"}};
  for (int r = 0; r < static_cast<int>(rooms.size()); ++r)
    for (int c = 0; c < 8; ++c) f.roomsTable->setCell(c, r + 1, rooms[r][c]);
  // Floor and room are matched together, so 1階浴室 is dropped while 2階浴室 stays.
  f.ductRoomsTable->setCell(0, 1, "1階");
  f.ductRoomsTable->setCell(1, 1, "浴室");
  EXPECT_EQ(f.exhaustFanTable->editorItems(5, 3), QStringList({"1階トイレ", "2階浴室"}));
}

TEST_F(ExhaustPage, EditableCells) {
  // When units are listed, type 0 keeps the medium 選択 column (6) locked and type 1 the large one
  // (3). When nothing is listed, only the room column of the base type stays open: 5 for type 0, 2
  // for type 1. A volume of 0 locks every column.
  struct Case { int upType; bool listed; double volume; std::set<int> editable; } cases[] = {
      {0, true, 100, {0, 1, 2, 3, 5, 8, 9}},
      {1, true, 100, {0, 1, 2, 5, 6, 8, 9}},
      {0, false, 100, {5}},   // the base type needs only its airflow
      {1, false, 100, {2}},
      {0, true, 0, {}},
  };
  for (const auto& c : cases) {
    MainWindow& f = ready();
    f.FanUpType = c.upType;
    f.TouchUpFanListed = f.LargeFanListed = f.MediumFanListed = f.SmallFanListed = c.listed;
    f.TouchUpFanVolume = f.LargeFanVolume = f.MediumFanVolume = f.SmallFanVolume = c.volume;
    // Row 3 gets a sensor fan and a mark in each 選択 column, so every room column there has a unit
    // beside it.
    for (int col : {1, 3, 6, 9}) f.exhaustFanTable->setCell(col, 3, col == 1 ? "センサーX" : "○");
    for (int col = 0; col <= 10; ++col) {
      EXPECT_EQ(f.ExhaustFans->exhaustFanTableCanEdit(3, col), c.editable.count(col) == 1)
          << "type " << c.upType << " listed " << c.listed << " volume " << c.volume << " col " << col;
      EXPECT_FALSE(f.ExhaustFans->exhaustFanTableCanEdit(2, col));  // header row
    }
    // A room cell with no unit beside it has nothing to place.
    for (int col : {0, 2, 5, 8}) EXPECT_FALSE(f.ExhaustFans->exhaustFanTableCanEdit(4, col)) << col;
    form.reset();
  }
}

TEST_F(ExhaustPage, SelectListOffersAUnitOnlyWhereItFits) {
  struct Case { int plan; double large; QStringList items; } cases[] = {
      {0, 150, {"○", ""}},   // base units can make room
      {0, 430, {"○", ""}},   // 400 - 400 + 430 stays at the top of the window
      {0, 500, {""}},
      {1, 430, {""}},        // plan 1 tops out at the supply itself
      {4, 5000, {"○", ""}},  // no upper bound
  };
  MainWindow& f = ready();
  // Four base units of 100 make the 400 total that the existing comments subtract.
  baseUnits(4, 400);
  for (const auto& c : cases) {
    f.PlanTypeFlag = c.plan;
    // The list for column 3 of row 8 is read again after each change of plan and volume. A result
    // of {""} alone means only clearing is offered.
    f.LargeFanVolume = c.large;
    EXPECT_EQ(f.exhaustFanTable->editorItems(3, 8), c.items) << c.plan << " " << c.large;
  }
}

TEST_F(ExhaustPage, SensorFanBeyondTheWindowIsRefused) {
  MainWindow& f = ready(0, 400);
  baseUnits(3, 400);
  f.exhaustFanTable->setCell(1, 3, "センサーX");  // 100 m3/h: three base units + this = 400
  struct Case { QString fan; bool taken; } cases[] = {
      {"センサーZ", false},  // 560 replaces 100: 400 - 300 + 460 passes 430
      {"センサーY", true},   // 420 replaces 100: 400 - 300 + 320 = 420
  };
  const QString refusal = "これ以上排気ファンを増設する事はできません。";
  for (const auto& c : cases) {
    script->shown.clear();
    // The last click was elsewhere: the unit replaced is still the one in the edited cell.
    f.exhaustFanTable->userClick(6, 5);
    // userEdit reports whether the edit was taken. A refusal must also leave the cell, the total
    // and the display as they were.
    EXPECT_EQ(f.exhaustFanTable->userEdit(1, 3, c.fan), c.taken) << c.fan.toStdString();
    EXPECT_EQ(script->texts().contains(refusal), !c.taken) << c.fan.toStdString();
    if (c.taken) continue;
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    EXPECT_EQ(f.exhaustFanTable->cell(1, 3), "センサーX");
    EXPECT_EQ(f.DesignedExhaustVolume, 400);
    EXPECT_EQ(f.exhaustVolumeTable->cell(1, 1), "400 m3/h");
  }
}

TEST_F(ExhaustPage, DeclinedRedesignKeepsTheDesign) {
  // The page is put in the later fan removal stage with a five-step history, so changing the
  // medium model must first ask whether to redesign.
  MainWindow& f = ready();
  f.mediumModelChoice->onDropDown();
  f.mediumModelChoice->setItemIndex(0);
  f.SavedMediumFanIndex = 0;
  f.DesignStage = StageFanRemoval;
  f.StepHistory << "給気ファン削除";
  f.exhaustFanTable->setCell(6, 3, "○");
  f.DesignedExhaustVolume = 425;

  // The next question is answered No: the pick is undone and neither the stage, the history nor
  // the table moves.
  script->answer(msg::Answer::No);
  f.mediumModelChoice->userPick(1);
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_TRUE(script->shown[0].text.startsWith("設計済みのデータを変更する場合、排気ファン設計から再設計"));
  EXPECT_EQ(f.mediumModelChoice->itemIndex(), 0);
  EXPECT_EQ(f.DesignStage, StageFanRemoval);
  EXPECT_EQ(f.StepHistory.size(), 5);
  EXPECT_FALSE(f.exhaustFanTable->lookOf(7, 3).fontSize.has_value());  // the change did not run
  EXPECT_EQ(f.DesignedExhaustVolume, 425);
  EXPECT_EQ(f.exhaustFanTable->cell(6, 3), "○");

  // After Yes, the stage falls back to the exhaust step, the history loses its last entry and the
  // change runs.
  script->answer(msg::Answer::Yes);
  f.mediumModelChoice->userPick(1);
  EXPECT_EQ(f.DesignStage, StageExhaustFan);
  EXPECT_EQ(f.StepHistory.size(), 4);
  EXPECT_EQ(f.exhaustFanTable->lookOf(7, 3).fontSize, 12);  // a set's name that fits is not made smaller
  // Row 14, the last of the 15 rows, gets the same font size as row 3.
  EXPECT_EQ(f.exhaustFanTable->lookOf(7, 14).fontSize, 12);

  script->shown.clear();
  f.mediumModelChoice->userPick(0);
  EXPECT_TRUE(script->shown.empty());  // stage 5: no question
  EXPECT_EQ(f.exhaustFanTable->lookOf(7, 3).fontSize, 12);
}

TEST_F(ExhaustPage, SelectEditPlacesTheModelAndClearingEmptiesTheUnit) {
  MainWindow& f = largeModelChosen();
  TextGrid* g = f.exhaustFanTable;
  ASSERT_FALSE(f.ExhaustFans->exhaustFanTableCanEdit(8, 2));  // no unit yet: no room to give
  // Marking the large 選択 cell in row 8 writes the chosen model, 大A, into column 4.
  ASSERT_TRUE(g->userEdit(3, 8, "○"));
  EXPECT_EQ(g->cell(4, 8), "大A");
  ASSERT_TRUE(g->userEdit(2, 8, "1階トイレ"));
  // Clearing the mark empties the room, the mark and the model together.
  ASSERT_TRUE(g->userEdit(3, 8, ""));
  EXPECT_EQ(g->rowTexts(8).mid(2, 3), QStringList({"", "", ""}));
}

// A sensor fan typed by hand must be one of those offered: another has no airflow and needs no room.
TEST_F(ExhaustPage, TypedSensorFanMustBeOffered) {
  MainWindow& f = ready(0, 400);
  // Three base units with a total of 300, so a refused edit can be checked against that total.
  baseUnits(3, 300);
  struct Case { QString fan; bool taken; } cases[] = {
      {"センサーQ", false},  // in no master
      {"センサーW", false},  // in the master, but of another kind
      {"センサーV", false},  // made for the other body switch
      {"センサーS", true},
      {"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fan.toStdString());
    script->shown.clear();
    // A name is taken only if it is in the list built for the current switch; an empty entry is
    // taken and leaves the cell blank.
    EXPECT_EQ(f.exhaustFanTable->userEdit(1, 3, c.fan), c.taken);
    if (c.taken) {
      EXPECT_EQ(f.exhaustFanTable->cell(1, 3), c.fan);
      continue;
    }
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "センサー付きファン機種は一覧の中から選択してください。");
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    EXPECT_EQ(f.exhaustFanTable->cell(1, 3), "");
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, 300);
  }
}

// A 選択 cell takes the mark or nothing; other text would stand for no unit and empty the row.
TEST_F(ExhaustPage, SelectCellTakesOnlyTheMarkOrEmpty) {
  // Spaces are trimmed: "○ " is kept as the mark and " " as empty, while a look-alike of the mark
  // is refused.
  struct Case { QString text; bool taken; QString kept; } cases[] = {
      {"x", false, "○"}, {"1", false, "○"}, {"〇", false, "○"}, {"○ ", true, "○"}, {" ", true, ""}, {"", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    MainWindow& f = largeModelChosen();
    TextGrid* g = f.exhaustFanTable;
    ASSERT_TRUE(g->userEdit(3, 8, "○"));
    ASSERT_TRUE(g->userEdit(2, 8, "1階トイレ"));
    // The total before the edit is kept, to show that a refused edit leaves it alone.
    const double e = f.DesignedExhaustVolume;
    script->shown.clear();
    EXPECT_EQ(g->userEdit(3, 8, c.text), c.taken);
    EXPECT_EQ(g->cell(3, 8), c.kept);
    if (c.taken) continue;
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "選択は「○」または空欄を選んでください。");
    EXPECT_EQ(script->shown[0].caption, "エラー");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    EXPECT_EQ(g->rowTexts(8).mid(2, 3), QStringList({"1階トイレ", "○", "大A"}));
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, e);
  }
}

// The choices are coloured; their opened lists read like every other list: the item under the mouse and
// the chosen one stand out clearly from their background (a colour list of "-" alone included).
TEST_F(ExhaustPage, OpenedChoiceListsDrawTheirCurrentItemReadably) {
  MainWindow& f = ready();
  f.show();
  // With the hood set to 無色フード, the colour list shown holds only "-".
  f.exhaustHoodChoice->setItems({"無色フード"});
  f.exhaustHoodChoice->setItemIndex(0);
  for (ChoiceBox* box : {f.exhaustHoodChoice, f.exhaustColourChoice, f.largeModelChoice, f.mediumModelChoice, f.smallModelChoice}) {
    SCOPED_TRACE(box->objectName().toStdString());
    box->showPopup();
    QApplication::processEvents();
    ASSERT_GT(box->count(), 0);
    // Setting the view's current index makes row 0 the item whose contrast is measured; the ratio
    // must be at least 3.0.
    box->view()->setCurrentIndex(box->model()->index(0, 0));
    QApplication::processEvents();
    EXPECT_GE(testsupport::currentItemContrast(box), 3.0);
    box->hidePopup();
  }
  EXPECT_EQ(f.exhaustColourChoice->items(), QStringList({"-"}));
}

// Tab from 大風量タイプ goes on through the other choices, into the exhaust table and out of it, round the
// page and back: the read-only volume table takes no Tab, no table keeps it.
TEST_F(ExhaustPage, TabGoesRoundThePageFromTheLargeTypePastTheReadOnlyTable) {
  MainWindow& f = largeModelChosen();
  f.show();
  f.activateWindow();
  f.largeModelChoice->setFocus();
  QApplication::processEvents();
  QStringList seen;
  // The 500 presses are a limit, so a Tab order that never comes back ends the loop instead of
  // hanging, and the assert below then fails.
  for (int i = 0; i < 500; ++i) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    QApplication::processEvents();
    const QString name = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    // Repeats in a row are folded, so Tabs that stay inside one widget count as a single visit.
    if (seen.isEmpty() || seen.last() != name) seen << name;
    if (name == "largeModelChoice") break;
  }
  // value() gives an empty string when nothing was seen, so this assert fails rather than reading
  // out of range.
  ASSERT_EQ(seen.value(seen.size() - 1), "largeModelChoice") << seen.join(' ').toStdString();
  EXPECT_EQ(seen.mid(0, 3), QStringList({"mediumModelChoice", "smallModelChoice", "exhaustFanTable"}));
  // One entry for the table means focus entered it once and left, without coming back.
  EXPECT_EQ(seen.count("exhaustFanTable"), 1);
  EXPECT_FALSE(seen.contains("exhaustVolumeTable")) << seen.join(' ').toStdString();
  EXPECT_TRUE(seen.contains("exhaustHoodChoice"));
}
