#include <cmath>

#include "main/steps/ExhaustBalance.h"
#include "main/steps/ExhaustFan.h"
#include "tests/main/MainFixture.h"

namespace {
const QString kO = QStringLiteral("○");

}  // namespace

// The exhaust page with small masters: hood A pairs with every fan, hood B with none.
class Exhaust : public MainFixture {
 protected:
  MainWindow& ready(int plan, double v, double required, int upType = 0, double duct = 0) {
    MainWindow& f = create();
    script->shown.clear();
    f.PlanTypeFlag = plan;
    f.FanUpType = upType;
    f.DesignedSupplyVolume = v;
    f.RequiredVolume = required;
    f.DuctExhaustVolume = duct;
    TextGrid* g = f.exhaustFanTable;
    g->setColCount(11);
    g->setRowCount(15);
    g->clearRowsFrom(3);
    FillRows(f.fanMaster, 25, {{"F1", "", "大ファン"}, {"F2", "", "中ファン"}, {"F3", "", "小ファン"},
                                 {"S1", "", "センサーファン"}});
    FillRows(f.hoodMaster, 13, {{"H1", "SR", "", "フードA"}, {"H2", "SR", "", "フードB"}});
    FillRows(f.airflowMaster, 8, {{"F1", "", "", "H1", "", "", "150", "160"}, {"F2", "", "", "H1", "", "", "100", "110"},
                                {"F3", "", "", "H1", "", "", "60", "70"}, {"S1", "", "", "H1", "", "", "25", "30"}});
    pick(f.exhaustHoodChoice, "フードA");
    pick(f.largeModelChoice, "大ファン");
    pick(f.mediumModelChoice, "中ファン");
    pick(f.smallModelChoice, "小ファン");
    f.exhaustShortNotice->show();
    f.noAutoCountNotice->hide();
    f.exhaustNextButton->setEnabled(false);
    return f;
  }
  static void pick(ChoiceBox* c, const QString& text) {
    c->setItems({text});
    c->setItemIndex(0);
  }
  // A unit as the page places it: "○" and the model for the size columns, the fan name for column 1.
  void put(int col, int row) {
    MainWindow& f = *form;
    TextGrid* g = f.exhaustFanTable;
    if (col == 1) { g->setCell(1, row, "センサーファン"); return; }
    g->setCell(col, row, kO);
    g->setCell(col + 1, row, (col == 3 ? f.largeModelChoice : col == 6 ? f.mediumModelChoice : f.smallModelChoice)->text());
  }
  // Data rows holding a unit in that column.
  QList<int> units(int col) const {
    QList<int> rows;
    for (int r = 3; r < 15; ++r)
      if (!form->exhaustFanTable->cell(col, r).isEmpty()) rows << r;
    return rows;
  }
  static QList<int> span(int from, int to) {
    QList<int> r;
    for (int i = from; i <= to; ++i) r << i;
    return r;
  }
};

TEST_F(Exhaust, AutomaticCountByPlan) {
  enum Msg { None, TooLarge, Short };
  struct Case {
    const char* name; int plan, upType; double v, required, duct, u;
    int units; double e, touchUp; Msg message; QString text;
  } cases[] = {
      {"plan 0 first multiple above V-30", 0, 0, 400, 400, 0, 100, 4, 400, 30, None, "400 m3/h"},
      {"plan 0 cannot land in window", 0, 0, 400, 400, 0, 150, 2, 300, 130, Short, "300 m3/h"},
      {"plan 1 upper bound is V", 1, 0, 400, 400, 0, 150, 2, 300, 130, Short, "300 m3/h"},
      {"plan 0 one unit above U", 0, 0, 400, 400, 0, 500, 0, 0, 0, TooLarge, ""},
      {"plan 1 large base above V", 1, 1, 400, 400, 0, 401, 0, 0, 0, TooLarge, ""},
      {"plan 4 D 250", 4, 0, 0, 250, 0, 100, 3, 300, 9999, None, "300 m3/h"},
      {"plan 4 D 300 through ducts", 4, 0, 0, 330, 30, 100, 3, 300, 9999, None, "300 m3/h"},
      {"plan 2 lower bound D", 2, 0, 300, 310, 20, 100, 3, 300, 30, None, "300 m3/h"},
      // Above the required volume is not enough: the count goes on into the plan's own window.
      {"plan 2 goes past the required volume into its window", 2, 0, 500, 300, 0, 100, 5, 500, 30, None, "500 m3/h"},
      {"plan 2 window out of reach", 2, 0, 400, 66.3, 0, 150, 2, 300, 130, Short, "300 m3/h"},
      // Reaching the required volume (less the ducts' share) exactly is enough when above V-30.
      {"plan 2 one unit at the required volume", 2, 0, 127, 100, 0, 100, 1, 100, 57, None, "100 m3/h"},
      {"plan 2 units at the required volume less the ducts", 2, 0, 220, 220, 20, 100, 2, 200, 50, None, "200 m3/h"},
      {"plan 0 large base", 0, 1, 400, 400, 0, 200, 2, 400, 30, None, "400 m3/h"},
      // The table is full before the window is reached: short, as when one more unit would overshoot.
      {"plan 4 stops at the last row", 4, 0, 0, 2000, 0, 100, 12, 1200, 9999, Short, "1200 m3/h"},
      {"plan 0 stops at the last row", 0, 0, 2000, 2000, 0, 100, 12, 1200, 830, Short, "1200 m3/h"},
      {"plan 2 stops at the last row", 2, 1, 2000, 2000, 0, 150, 12, 1800, 230, Short, "1800 m3/h"},
      {"plan 0 window reached on the last row", 0, 0, 1200, 1200, 0, 100, 12, 1200, 30, None, "1200 m3/h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(c.plan, c.v, c.required, c.upType, c.duct);
    const int col = c.upType == 0 ? 6 : 3;
    (c.upType == 0 ? f.MediumFanVolume : f.LargeFanVolume) = c.u;
    // The opposite of what the count should leave, where it decides the page's state.
    f.exhaustShortNotice->setVisible(c.message == TooLarge);
    f.exhaustNextButton->setEnabled(c.message != TooLarge);
    f.Balance->AutoCountBaseFan(c.upType == 0 ? 2 : 1);

    EXPECT_EQ(units(col), span(3, c.units + 2));
    for (int r : units(col)) EXPECT_EQ(f.exhaustFanTable->cell(col + 1, r), c.upType == 0 ? "中ファン" : "大ファン");
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.e);
    EXPECT_DOUBLE_EQ(f.TouchUpFanVolume, c.touchUp);
    EXPECT_EQ(f.exhaustVolumeTable->cell(1, 1), c.text);
    EXPECT_EQ(f.ExhaustAutoBlocked, c.message == TooLarge);
    EXPECT_EQ(f.TouchUpShort, c.message == Short);
    if (c.message == None) { EXPECT_TRUE(script->shown.empty()); continue; }
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].caption, "警告");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Information);
    if (c.message == TooLarge) {
      EXPECT_EQ(script->shown[0].text,
                "既定の風量を超えてしまうため排気ファンを自動設計することができません。\n手動で設定を行うか、顧客情報の"
                "「排気ファン風量アップタイプの種類」を\n変更して再設計を行ってください。");
      EXPECT_TRUE(f.exhaustShortNotice->isHidden());
      EXPECT_TRUE(f.exhaustNextButton->isEnabled());
    } else {
      EXPECT_EQ(script->shown[0].text, "タッチアップファンだけでは規定風量を満たす事ができません。\n"
                                       "タッチアップファン以外を追加設計してください。");
      // Only plan 0 flags the page itself.
      EXPECT_EQ(!f.exhaustShortNotice->isHidden(), c.plan == 0);
      EXPECT_EQ(f.exhaustNextButton->isEnabled(), c.plan != 0);
    }
  }
}

TEST_F(Exhaust, LookupStartsTheCountOnlyForTheBaseType) {
  struct Case { int source, upType; int units; } cases[] = {
      {7, 0, 3}, {10, 0, 3}, {9, 0, 0}, {14, 0, 0},  // medium base: 3 x 100
      {7, 1, 2}, {9, 1, 2}, {10, 1, 0},              // large base: 2 x 150
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << " up type " << c.upType);
    MainWindow& f = ready(0, 300, 300, c.upType);
    f.FrequencyFlag = 0;
    f.Balance->LookupBaseFanVolumes(c.source);
    EXPECT_DOUBLE_EQ(f.LargeFanVolume, 150);
    EXPECT_DOUBLE_EQ(f.MediumFanVolume, 100);
    EXPECT_DOUBLE_EQ(f.SmallFanVolume, 60);
    EXPECT_EQ(units(c.upType == 0 ? 6 : 3).size(), c.units);
    EXPECT_EQ(units(c.upType == 0 ? 3 : 6).size(), 0);
    EXPECT_TRUE(script->shown.empty());
  }
}

TEST_F(Exhaust, LookupReadsTheFrequencyAndZeroesMissingPairs) {
  MainWindow& f = ready(0, 400, 400);
  f.FrequencyFlag = 1;
  f.Balance->LookupBaseFanVolumes(14);
  EXPECT_DOUBLE_EQ(f.LargeFanVolume, 160);
  EXPECT_DOUBLE_EQ(f.SmallFanVolume, 70);

  pick(f.exhaustHoodChoice, "フードB");  // pairs with nothing
  f.Balance->LookupBaseFanVolumes(7);
  EXPECT_EQ(script->texts(),
            QStringList({"風量マスタにフードと大風量ファンの組み合わせが登録されていません。\n他の組み合わせを設定してください。",
                         "風量マスタにフードと中風量ファンの組み合わせが登録されていません。\n他の組み合わせを設定してください。"}));
  EXPECT_EQ(script->shown[0].kind, msg::Shown::Plain);
  // An airflow kept from hood A would count units against the wrong hood.
  EXPECT_DOUBLE_EQ(f.LargeFanVolume, 0);
  EXPECT_DOUBLE_EQ(f.MediumFanVolume, 0);
  EXPECT_DOUBLE_EQ(f.SmallFanVolume, 0);
  EXPECT_TRUE(units(6).isEmpty());

  script->shown.clear();
  f.exhaustHoodChoice->setItemIndex(-1);  // no hood: nothing to look up, nothing to say
  f.Balance->LookupBaseFanVolumes(7);
  EXPECT_TRUE(script->shown.empty());
}

TEST_F(Exhaust, ZeroOrNegativeUnitAirflowEndsTheCountAtOnce) {
  for (const QString airflow : {"0", "-20", "abc"}) {
    SCOPED_TRACE(airflow.toStdString());
    MainWindow& f = ready(4, 0, 250);
    f.airflowMaster->setCell(6, 2, airflow);  // medium fan with hood A
    f.Balance->LookupBaseFanVolumes(10);
    EXPECT_TRUE(units(6).isEmpty());
    EXPECT_FALSE(f.noAutoCountNotice->isHidden());
    EXPECT_TRUE(script->shown.empty());

    f.airflowMaster->setCell(6, 2, "100");  // a model that can be counted: the note goes
    f.Balance->LookupBaseFanVolumes(10);
    EXPECT_EQ(units(6), span(3, 5));
    EXPECT_TRUE(f.noAutoCountNotice->isHidden());
  }
}

// After a good count, a hood that gives the base model no airflow (no pair row, or 0) leaves nothing
// counted: the base units go, E is what the table holds, and the page cannot go on.
TEST_F(Exhaust, HoodWithoutBaseAirflowAfterACountClearsIt) {
  struct Case { const char* name; const char* hood; const char* airflow; } cases[] = {
      {"no pair row", "フードB", nullptr}, {"airflow 0", "フードA", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(0, 400, 400);
    f.ExhaustPageReady = true;
    f.ExhaustFans->onExhaustHoodChanged();
    ASSERT_EQ(units(6), span(3, 6));
    for (int r = 3; r <= 6; ++r) f.exhaustFanTable->setCell(5, r, "1階トイレ");
    put(9, 12);  // a small unit placed by hand stays: 60 with hood A
    f.exhaustFanTable->setCell(8, 12, "1階洗面");
    f.Balance->CheckExhaustDesign();
    ASSERT_TRUE(f.exhaustNextButton->isEnabled());
    ASSERT_DOUBLE_EQ(f.DesignedExhaustVolume, 400);

    if (c.airflow) f.airflowMaster->setCell(6, 2, c.airflow);
    pick(f.exhaustHoodChoice, c.hood);
    script->shown.clear();
    f.ExhaustFans->onExhaustHoodChanged();
    EXPECT_TRUE(units(6).isEmpty());
    EXPECT_TRUE(units(5).isEmpty());
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.airflow ? 60 : 0);  // the small unit with the new hood
    EXPECT_EQ(f.exhaustVolumeTable->cell(1, 1), c.airflow ? "60 m3/h" : "0 m3/h");
    EXPECT_FALSE(f.noAutoCountNotice->isHidden());
    EXPECT_FALSE(f.exhaustNextButton->isEnabled());
  }
}

TEST_F(Exhaust, CountTotalsHandUnitsWithTheNewHoodsAirflow) {
  // A hand-placed unit of another size stays through a hood change; E must use that size's new airflow,
  // also when that size is looked up after the base type.
  struct Case { int upType, handCol, airRow; double e; } cases[] = {
      {0, 9, 3, 480},  // medium base 4 x 100, small 60 -> 80
      {1, 6, 2, 580},  // large base 2 x 150, medium 100 -> 280
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upType);
    MainWindow& f = ready(0, 400, 400, c.upType);
    f.Balance->LookupBaseFanVolumes(7);
    put(c.handCol, 12);
    f.airflowMaster->setCell(6, c.airRow, c.handCol == 9 ? "80" : "280");  // what the new hood gives
    f.Balance->LookupBaseFanVolumes(7);
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.e);
    EXPECT_EQ(f.exhaustVolumeTable->cell(1, 1), QString::number(c.e) + " m3/h");
    EXPECT_DOUBLE_EQ(f.TouchUpFanVolume, 430 - c.e);
  }
}

TEST_F(Exhaust, RecountReplacesTheEarlierUnits) {
  MainWindow& f = ready(0, 400, 400);
  f.Balance->LookupBaseFanVolumes(10);
  ASSERT_EQ(units(6), span(3, 6));
  for (int r = 3; r <= 6; ++r) f.exhaustFanTable->setCell(5, r, "1階トイレ");
  f.airflowMaster->setCell(6, 2, "200");  // the new hood gives the medium fan 200
  f.Balance->LookupBaseFanVolumes(7);
  EXPECT_EQ(units(6), span(3, 4));
  EXPECT_EQ(units(7), span(3, 4));
  EXPECT_EQ(units(5), span(3, 4));  // rooms stay with the units that stay
  EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, 400);
}

TEST_F(Exhaust, RebalanceAfterHandEdits) {
  struct Case {
    const char* name; int plan, upType; double v, required, large, medium, small;
    bool touchUpShort;
    std::vector<std::pair<int, int>> before;  // units in the table before the edit
    int col, row; bool cleared;               // the edit: a unit added, or emptied
    QList<int> sensor, largeRows, mediumRows, smallRows;
    double e; bool noAutoCount; QString text, message;
  };
  const std::vector<std::pair<int, int>> fourMedium{{6, 3}, {6, 4}, {6, 5}, {6, 6}};
  auto with = [](std::vector<std::pair<int, int>> v, std::vector<std::pair<int, int>> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const Case cases[] = {
      {"large unit pushes out two base units, one more large fills", 0, 0, 400, 0, 150, 100, 60, false, fourMedium,
       3, 3, false, {}, {3, 4}, {3}, {}, 400, false, "400 m3/h", ""},
      {"a third sensor fan fills the gap", 0, 0, 400, 0, 150, 100, 60, false, with(fourMedium, {{1, 3}}),
       1, 4, false, {3, 4, 5}, {}, {3, 4, 5}, {}, 375, false, "375 m3/h", ""},
      {"plan 1 runs out of base units", 1, 1, 400, 0, 200, 150, 60, false, {{3, 3}, {3, 4}},
       6, 3, false, {}, {}, {3, 4}, {}, 300, true, "300 m3/h", ""},
      {"plan 0 runs out of base units: rounded text", 0, 1, 400, 0, 200, 150, 60, false, {{3, 3}, {3, 4}},
       6, 3, false, {}, {}, {3, 4}, {}, 300, true, "300.00 m3/h", ""},
      {"plan 4 keeps the total above D", 4, 0, 0, 250, 150, 100, 60, false, {{6, 3}, {6, 4}, {6, 5}},
       9, 3, false, {}, {}, {3, 4}, {3}, 260, false, "260 m3/h", ""},
      {"an added base unit overshoots: small trimmed before large", 0, 0, 400, 0, 90, 100, 60, false,
       {{6, 3}, {6, 4}, {9, 4}}, 3, 3, false, {}, {3}, {3, 4, 5}, {}, 390, false, "390 m3/h", ""},
      {"short base type: the added base unit is taken back", 0, 0, 400, 0, 150, 150, 60, true, {{6, 3}, {6, 4}},
       9, 3, false, {}, {}, {3, 4}, {3}, 360, true, "360 m3/h", ""},
      {"an edited type of airflow 0 stops at the last row", 0, 0, 400, 0, 50, 100, 0, false,
       with(fourMedium, {{3, 3}}), 9, 3, false, {}, {}, {3, 4, 5, 6}, {}, 400, false, "400 m3/h", ""},
      {"a base type of airflow 0 adds no base units", 0, 0, 400, 0, 150, 0, 60, false, {},
       9, 3, false, {}, {}, {}, {3}, 60, false, "60 m3/h", ""},
      {"nothing left to trim", 0, 0, 400, 0, 150, 110, 60, false, {{6, 3}, {6, 4}, {6, 5}, {9, 3}},
       9, 3, true, {}, {}, {3, 4, 5, 6}, {}, 440, false, "440 m3/h",
       "風量自動計算エラー。\n手動で排気ファンを設計して下さい。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(c.plan, c.v, c.required, c.upType);
    f.LargeFanVolume = c.large;
    f.MediumFanVolume = c.medium;
    f.SmallFanVolume = c.small;
    f.TouchUpShort = c.touchUpShort;
    f.DesignedExhaustVolume = 999;
    f.exhaustVolumeTable->setCell(1, 1, "999 m3/h");
    for (auto [col, row] : c.before) put(col, row);
    if (c.cleared) f.exhaustFanTable->clearCells(c.col, c.row, c.col + 1, c.row);
    else put(c.col, c.row);
    f.Balance->RebalanceExhaustFans(c.col, c.row);

    EXPECT_EQ(units(1), c.sensor);
    EXPECT_EQ(units(3), c.largeRows);
    EXPECT_EQ(units(6), c.mediumRows);
    EXPECT_EQ(units(9), c.smallRows);
    EXPECT_EQ(units(4), c.largeRows);  // every unit keeps its model beside it
    EXPECT_EQ(units(7), c.mediumRows);
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.e);
    EXPECT_EQ(f.exhaustVolumeTable->cell(1, 1), c.text);
    EXPECT_EQ(!f.noAutoCountNotice->isHidden(), c.noAutoCount);
    if (c.message.isEmpty()) EXPECT_TRUE(script->shown.empty());
    else {
      ASSERT_EQ(script->shown.size(), 1u);
      EXPECT_EQ(script->shown[0].text, c.message);
      EXPECT_EQ(script->shown[0].caption, "警告");
      EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    }
  }
}

TEST_F(Exhaust, BalanceCheckLabelsAndNext) {
  struct Case {
    const char* name; int plan; double v, required, e; bool sensor; bool room; bool exhaustShort, roomlessExhaust, next;
  } cases[] = {
      {"in window, rooms", 0, 400, 400, 400, false, true, false, false, true},
      {"below window", 0, 400, 400, 369, false, true, true, false, false},
      {"in window, a unit without room", 0, 400, 400, 430, false, false, false, true, false},
      {"out of window, no room", 0, 400, 400, 431, false, false, true, true, false},
      {"plan 1 above V", 1, 400, 400, 401, false, true, true, false, false},
      {"plan 2 below D", 2, 400, 380, 375, false, true, true, false, false},
      {"plan 2 at D", 2, 400, 380, 380, false, true, false, false, true},
      // plan 4 sums the table (one medium unit of 100 plus, here, a sensor fan of 25) against D = 100
      {"plan 4 sum equal to D", 4, 0, 100, 999, false, true, true, false, false},
      {"plan 4 sum above D", 4, 0, 100, 0, true, true, false, false, true},
      {"sensor fan without room", 4, 0, 100, 0, true, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow& f = ready(c.plan, c.v, c.required);
    f.MediumFanVolume = 100;
    f.DesignedExhaustVolume = c.e;
    put(6, 3);
    f.exhaustFanTable->setCell(5, 3, "1階トイレ");
    if (c.sensor) {
      put(1, 4);
      f.exhaustFanTable->setCell(0, 4, c.room ? "1階洗面" : "");
    } else if (!c.room) {
      f.exhaustFanTable->setCell(5, 3, "");
    }
    f.Balance->CheckExhaustDesign();
    EXPECT_EQ(!f.exhaustShortNotice->isHidden(), c.exhaustShort);
    EXPECT_EQ(!f.roomlessExhaustNotice->isHidden(), c.roomlessExhaust);
    EXPECT_EQ(f.exhaustNextButton->isEnabled(), c.next);
    EXPECT_DOUBLE_EQ(f.DesignedExhaustVolume, c.e);  // the check never changes E
  }
}

// Rooms: two ventilated non-habitable rooms without exhaust, and rooms the question must leave alone.
class ExhaustRooms : public Exhaust {
 protected:
  MainWindow& rooms() {
    MainWindow& f = ready(1, 400, 100);
    roomMaster({{"リビング", "○", "○", "", "1"}, {"トイレ", "", "○", "○", "1"}, {"洗面", "", "○", "○", "1"},
                {"廊下", "", "○", "", "1"}, {"納戸", "", "○", "○", "1"}});
    const std::vector<QStringList> rows = {
        {"1階", "リビング", "2.4", "10", "24.00", "○", "○", ""},
        {"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""},
        {"", "", "2.4", "3", "", "", "", ""},                     // a gap: the rooms go on below
        {"2階", "洗面", "2.4", "2.5", "6.00", "○", "", ""},
        {"2階", "廊下", "2.4", "4", "9.60", "○", "", ""},        // not marked as needing a fan
        {"2階", "トイレ", "2.4", "2", "4.80", "○", "", "○"},    // DK: never in the required volume
        {"2階", "納戸", "2.4", "5", "12.00", "○", "", ""},       // has a ducted exhaust
        {"1階", "納戸", "2.4", "5", "12.00", "○", "", ""},       // has an exhaust unit
    };
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < 8; ++c) f.roomsTable->setCell(c, r + 1, rows[r][c]);
    f.ductTable->setColCount(9);
    f.ductTable->setRowCount(2);
    f.ductTable->setCell(1, 1, "2階");
    f.ductTable->setCell(2, 1, "納戸");
    f.ductTable->addCheckBox(0, 1, true);
    f.ductTable->setCell(8, 1, "50");
    put(6, 3);
    f.exhaustFanTable->setCell(5, 3, "1階納戸");
    f.rateChoice->setItems({"0.5"});
    f.rateChoice->setItemIndex(0);
    f.VentilatedVolume = 73.2;
    f.NonVentilatedVolume = 0;
    f.StepHistory = QStringList{"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計"};
    for (int s = StageHouse; s < StageExhaustFan; ++s) f.TakePageInputs(s);  // the earlier pages were passed
    f.UpdateStepButtons();
    return f;
  }
  const QString question = "1階トイレ,2階洗面に排気ファンが設計されていません。\n1階トイレ,2階洗面を換気対象から除外しますか?";
};

TEST_F(ExhaustRooms, QuestionAnswersAndVolumes) {
  struct Case {
    std::vector<msg::Answer> answers; bool goOn; bool excluded;
  } cases[] = {
      {{msg::Answer::Yes}, true, true},
      {{msg::Answer::No, msg::Answer::No}, true, false},
      {{msg::Answer::No, msg::Answer::Yes}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers.size() * 10 + (c.answers.back() == msg::Answer::Yes));
    MainWindow& f = rooms();
    for (auto a : c.answers) script->answer(a);
    if (c.goOn) script->answer(msg::Answer::Yes);  // local parts
    f.Balance->onExhaustNext();
    ASSERT_EQ(script->shown.size(), c.answers.size() + (c.goOn ? 1 : 0));  // then the local-parts question
    EXPECT_EQ(script->shown[0].text, question);
    EXPECT_EQ(script->shown[0].caption, "確認");
    EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);
    if (c.answers.size() == 2) { EXPECT_EQ(script->shown[1].text, "もう一度排気ファンの設計をおこないますか?"); }
    EXPECT_EQ(f.ExhaustRoomList, QStringList({"1階トイレ", "2階洗面"}));

    const QString mark = c.excluded ? "" : "○";
    EXPECT_EQ(f.roomsTable->cell(5, 2), mark);
    EXPECT_EQ(f.roomsTable->cell(5, 4), mark);
    EXPECT_EQ(f.roomsTable->cell(5, 6), "○");  // the DK room keeps its mark
    EXPECT_NEAR(f.RequiredVolume, c.excluded ? 100 - 0.5 * (4.8 + 6) : 100, 1e-9);
    EXPECT_NEAR(f.VentilatedVolume, c.excluded ? 73.2 - 10.8 : 73.2, 1e-9);
    EXPECT_NEAR(f.NonVentilatedVolume, c.excluded ? 10.8 : 0, 1e-9);
    if (c.goOn) EXPECT_EQ(script->shown.back().text, "局所換気部材の設計を行いますか?");
    else EXPECT_EQ(f.StepHistory.back(), "排気ファン設計");
  }
}

// A ticked duct without airflow (its fan has no curve, or the run no operating point) exhausts nothing.
TEST_F(ExhaustRooms, TickedDuctWithoutAirflowLeavesItsRoomAsked) {
  MainWindow& f = rooms();
  f.ductTable->setCell(8, 1, "");
  script->answer(msg::Answer::No);
  script->answer(msg::Answer::Yes);  // design the exhaust again
  f.Balance->onExhaustNext();
  ASSERT_FALSE(script->shown.empty());
  EXPECT_EQ(script->shown[0].text, "1階トイレ,2階洗面,2階納戸に排気ファンが設計されていません。\n"
                                   "1階トイレ,2階洗面,2階納戸を換気対象から除外しますか?");
}

TEST_F(ExhaustRooms, NoQuestionWhenEveryRoomHasExhaust) {
  MainWindow& f = rooms();
  f.exhaustFanTable->setCell(2, 4, "1階トイレ");
  f.exhaustFanTable->setCell(8, 5, "2階洗面");
  script->answer(msg::Answer::Yes);  // local parts
  f.Balance->onExhaustNext();
  EXPECT_EQ(script->texts(), QStringList({"局所換気部材の設計を行いますか?"}));
  EXPECT_EQ(f.stepPages->activePage(), StageLocalParts);
}

// Passing the page again with another hood replaces the hood it listed, and keeps what earlier pages listed.
TEST_F(ExhaustRooms, NextReplacesItsOwnPriceExcludedItems) {
  MainWindow& f = rooms();
  f.exhaustFanTable->setCell(2, 4, "1階トイレ");
  f.exhaustFanTable->setCell(8, 5, "2階洗面");
  for (int r : {1, 2}) f.hoodMaster->setCell(12, r, kO);
  f.PriceExcludedItems = QStringList{"ダクトファンA", "フードB"};  // from the duct page
  f.HasPriceExcludedItems = true;
  struct Pass { QString hood; QStringList items; } passes[] = {
      {"フードA", {"ダクトファンA", "フードB", "フードA"}},
      {"フードB", {"ダクトファンA", "フードB"}},
      {"フードA", {"ダクトファンA", "フードB", "フードA"}},
  };
  for (const Pass& p : passes) {
    pick(f.exhaustHoodChoice, p.hood);
    script->shown.clear();
    script->answer(msg::Answer::Yes);  // local parts
    f.Balance->onExhaustNext();
    EXPECT_EQ(f.PriceExcludedItems, p.items) << p.hood.toStdString();
    EXPECT_TRUE(f.HasPriceExcludedItems);
  }

  // The supply page begins the list anew and lists フードA itself: the next pass must not take it back.
  f.StartPriceExcludedItems();
  f.AddPriceExcludedItem(2, "フードA");
  pick(f.exhaustHoodChoice, "フードB");
  script->answer(msg::Answer::Yes);
  f.Balance->onExhaustNext();
  EXPECT_EQ(f.PriceExcludedItems, (QStringList{"フードA", "フードB"}));
}

TEST_F(Exhaust, PageDesignsItselfThroughTheUsersRoad) {
  MainWindow& f = ready(0, 400, 400);
  f.HoodSeriesCode = "SR";
  FillRows(f.hoodMaster, 13, {{"H1", "SR", "", "フードA", "2"}});
  f.fanMaster->setCell(9, 2, kO);  // the medium fan: exhaust model, offered, with or without switch
  f.fanMaster->setCell(11, 2, kO);
  f.fanMaster->setCell(13, 2, "2");
  f.fanMaster->setCell(22, 2, kO);
  const QStringList toilet{"1階", "トイレ", "2.4", "2", "4.80", "○", "", ""};
  for (int c = 0; c < 8; ++c) f.roomsTable->setCell(c, 1, toilet[c]);
  f.ShowExhaustFanStep(true);
  f.exhaustHoodChoice->userPick(0);
  f.mediumModelChoice->userPick(0);
  ASSERT_EQ(f.mediumModelChoice->text(), "中ファン");

  EXPECT_EQ(units(6), span(3, 6));
  EXPECT_EQ(f.exhaustVolumeTable->cell(1, 1), "400 m3/h");
  EXPECT_TRUE(f.exhaustShortNotice->isHidden());
  EXPECT_FALSE(f.roomlessExhaustNotice->isHidden());  // the units have no room yet
  EXPECT_FALSE(f.exhaustNextButton->isEnabled());
  for (int r = 3; r <= 6; ++r) ASSERT_TRUE(f.exhaustFanTable->userEdit(5, r, "1階トイレ")) << r;
  EXPECT_TRUE(f.roomlessExhaustNotice->isHidden());
  EXPECT_TRUE(f.exhaustNextButton->isEnabled());
  EXPECT_TRUE(script->shown.empty());
}
