#include <QDate>

#include "automation/FakeOffice.h"
#include "estimate/Estimate.h"
#include "tests/main/MainFixture.h"

namespace {
const QString kO = "○";
const QString kBook = "/t/トルヴェルナ見積シート.xls";
const QString kSheet = "機材選定表";

struct CellCase {
  QString address, value;
};
}  // namespace

// The equipment-selection sheet against the recording office, over small masters:
// fans (sets "A+B" among them), hoods of colour kinds 3, 2 and none, two colours.
class EquipmentSheet : public MainFixture {
 protected:
  void SetUp() override {
    MainFixture::SetUp();
    office.addFile(kBook, {"見積シート", kSheet, "局所換気部材"});
  }
  void TearDown() override {
    app.reset();
    MainFixture::TearDown();
  }

  MainWindow& ready(int plan) {
    MainWindow& f = create();
    // Fans: 0 CD, 1 part number, 2 name, 3 type, 8 price.
    FillCells(f.fanMaster, 9,
              {{{0, "F1"}, {1, "TV-SF100"}, {2, "給気ファン100"}, {3, "FS1"}, {8, "18000"}},
               {{0, "F5"}, {1, "TV-SF100+TV-FL100"}, {2, "給気ファン100+フィルター"}, {3, "FS1"}, {8, "21000"}},
               {{0, "V1"}, {1, "TV-SV100"}, {2, "給気口100"}, {3, "FS9"}, {8, "2000"}},
               {{0, "E1"}, {1, "TV-EP100M"}, {2, "排気ファンM"}, {3, "FS3"}, {8, "9000"}},
               {{0, "E6"}, {1, "TV-EP100S+TV-FL100E"}, {2, "排気ファンS+防虫"}, {3, "FS3"}, {8, "10000"}},
               {{0, "S1"}, {1, "TV-SE100H"}, {2, "センサーファン"}, {3, "FS6"}, {8, "15000"}},
               {{0, "D1"}, {1, "TV-DF100"}, {2, "ダクトファン"}, {3, "FS2"}, {8, "20000"}},
               {{0, "K1"}, {1, "TV-DK1000"}, {2, "DKファン1000"}, {3, "FS7"}, {8, "50000"}},
               {{0, "K2"}, {1, "TV-DK100"}, {2, "DKファン100"}, {3, "FS7"}, {8, "30000"}}});
    FillCells(f.fanTypeMaster, 3, {{{0, "FS7"}, {1, "同時給排型"}, {2, "◯"}}});
    // Hoods: 0 CD, 2 part number, 3 name, 5 price, 7 colour kind.
    FillCells(f.hoodMaster, 8,
              {{{0, "H1"}, {2, "TV-HS100S"}, {3, "給気フード"}, {5, "6800"}, {7, "3"}},
               {{0, "H2"}, {2, "TV-HS100E"}, {3, "排気フード"}, {5, "6800"}, {7, "3"}},
               {{0, "H4"}, {2, "TV-HS100E+TV-HD100"}, {3, "排気フード+ダンパー"}, {5, "9600"}},
               {{0, "H6"}, {2, "TV-HR100E"}, {3, "樹脂排気フード"}, {5, "3200"}, {7, "2"}},
               {{0, "H7"}, {2, "TV-DH100"}, {3, "DKフード"}, {5, "12000"}}});
    FillCells(f.colourMaster, 9, {{{0, "C1"}, {1, "ホワイト"}, {2, "-W"}}, {{0, "C2"}, {1, "ブラック"}, {2, "-BK"}}});
    FillCells(f.dkFanSummary, 3, {});
    FillCells(f.fanHoodPairSummary, 4, {});
    pick(f.rateChoice, "0.5");
    pick(f.ductHoodChoice, "樹脂排気フード");
    pick(f.exhaustHoodChoice, "排気フード");
    pick(f.exhaustColourChoice, "ブラック");
    f.customerNameEdit->setText("山田様");
    f.builderNameEdit->setText("=工務店");  // typed by the user: text, never a formula
    f.PlanTypeFlag = plan;
    f.RequiredVolume = 100;
    f.DesignedExhaustVolume = 300;
    f.DuctExhaustVolume = 170;
    f.PlannedSupplyVolume = 90;
    return f;
  }
  static void pick(ChoiceBox* box, const QString& text) {
    box->setItems({text});
    box->setItemIndex(0);
  }
  // Data rows from firstRow, followed by one empty row.
  static void rows(TextGrid* g, int firstRow, const std::vector<QStringList>& data) {
    g->setRowCount(firstRow + static_cast<int>(data.size()) + 1);
    g->clearRowsFrom(firstRow);
    for (int r = 0; r < static_cast<int>(data.size()); ++r)
      for (int c = 0; c < data[r].size(); ++c) g->setCell(c, firstRow + r, data[r][c]);
  }
  void ducts(const std::vector<std::pair<bool, QStringList>>& data) {
    TextGrid* g = form->ductTable;
    std::vector<QStringList> texts;
    for (const auto& d : data) texts.push_back(d.second);
    rows(g, 1, texts);
    for (int r = 0; r < static_cast<int>(data.size()); ++r) g->addCheckBox(0, r + 1, data[r].first);
  }
  void exhaustKeys(const std::vector<std::pair<int, QString>>& places) {
    TextGrid* g = form->exhaustFanTable;
    g->setRowCount(std::max(g->rowCount(), 3 + static_cast<int>(places.size())));
    for (int i = 0; i < static_cast<int>(places.size()); ++i) g->setCell(places[i].first, 3 + i, places[i].second);
  }

  void run() {
    app = automation::newApplication();
    auto sheet = app->workbooks().open(kBook)->sheet(kSheet);
    office.clearLog();
    WriteEquipmentSheet(*form, *sheet);
  }
  // The sheet of the latest run.
  const automation::FakeSheet& sheet() const {
    return *office.instance(office.instanceCount()).books[0]->sheet(kSheet);
  }
  QString cell(const QString& address) const { return sheet().cell(address); }
  void expectCells(const std::vector<CellCase>& cells) const {
    for (const CellCase& c : cells) EXPECT_EQ(cell(c.address), c.value) << c.address.toStdString();
  }
  bool logged(const QString& line) const { return office.log().contains(line); }
  // Fan part, hood part and count of each data row.
  static QStringList listed(const TextGrid* list) {
    QStringList out;
    for (int r = 1; r < list->rowCount(); ++r)
      out << list->cell(2, r) + "|" + list->cell(5, r) + "|" + list->cell(7, r);
    return out;
  }

  automation::FakeOffice office;
  automation::ScopedBackend use{office};
  std::unique_ptr<automation::Application> app;
};

TEST_F(EquipmentSheet, PlanZeroWritesRoomsPairsDuctsAndDkRows) {
  MainWindow& f = ready(0);
  rows(f.roomsTable, 1,
       {{"1階", "リビング", "2.4", "13.8", "33.12", kO, kO, ""},
        {"1階", "トイレ", "2.4", "1.62", "3.888", kO, "", ""},
        {"1階", "DK", "2.4", "10", "24", kO, kO, kO},
        {"1階", "洗面所", "2.4", "2", "4.8", kO, "", ""},
        {"2階", "WC", "2.4", "1", "2.4", kO, "", ""},
        {"2階", "物入", "2.4", "1", "2.4", kO, "", ""},
        {"2階", "納戸", "2.4", "3", "7.2", "", "", ""},
        {"", "", "", "", "", "", "", ""},
        {"2階", "書斎", "2.4", "5", "12", kO, kO, ""}});  // after the first gap: not a room of the sheet
  rows(f.supplyFanTable, 2,
       {{"1階", "リビング", "33.12", "給気ファン100+フィルター", "給気フード", "1", "", "", "45", "90"},
        {"2階", "書斎", "12", "給気ファン100", "給気フード", "", "", "", "45", "45"}});
  exhaustKeys({{2, "1階トイレ"}, {0, "1階洗面所"}});  // a large-fan place and a sensor-fan place
  FillCells(f.fanHoodPairSummary, 4,
            {{{1, "F5,H1"}, {2, "45"}, {3, "1階リビング"}},
             {{1, "E1,H2"}, {2, "100"}, {3, "1階トイレ"}},
             {{1, "S1,H2"}, {2, "80"}, {3, "1階トイレ"}},
             {{1, "E1,H2"}, {2, "100"}, {3, "1階トイレ"}},
             {{1, "E6,H2"}, {2, "60"}, {3, "1階トイレ"}},
             {{1, "S1,H2"}, {2, "80"}, {3, "1階洗面所"}},
             {{1, "K2,H7"}, {2, "30.25"}, {3, "1階DK"}}});
  ducts({{true, {"", "1階", "洗面所", "", "", "ダクトファン", "", "", "85"}},
         {true, {"", "2階", "WC", "", "", "ダクトファン", "", "", "70"}},
         {false, {"", "2階", "物入", "", "", "ダクトファン", "", "", "70"}}});
  rows(f.dkTable, 1,
       {{"1階", "DK", "同時給排型", "DKフード", "", "60.50", "12", "2", "2.4", "10", "24", "", "K2:2,"}});
  FillCells(f.dkFanSummary, 3, {{{1, "K2"}, {2, "1階DK"}}, {{1, "K2"}, {2, "1階DK"}}});
  run();

  expectCells({
      // heading and planned ventilation of the rooms without DK fans
      {"A1", "(第1種換気方式)"}, {"B48", "エリア1合計"}, {"G5", "0.5回/h"}, {"P1", "=工務店"}, {"P2", "山田様"},
      {"W2", QDate::currentDate().toString("yyyy年MM月dd日")}, {"A8", "1"}, {"H62", "100"},
      {"E63", "計画換気量(排気)"}, {"H63", "470"}, {"H64", "2.35"},
      // supply room with a fan-and-filter set, two units, hood of colour kind 3
      {"C8", "リビング"}, {"D8", "2.4"}, {"E8", "13.8"}, {"F8", "33.12"}, {"G8", "16.56"}, {"H8", kO}, {"I8", "16.56"},
      {"J8", "給気ファン100+フィルター"}, {"K8", "TV-SF100+TV-FL100"}, {"L8", "45"}, {"M8", "2"}, {"N8", "90"},
      {"T8", "給気フード"}, {"V8", "TV-HS100S-BK"}, {"W8", "55600"},
      // exhaust room with three pairs: its own row, then rows 22 and 21
      {"C9", "トイレ"}, {"G9", "1.944"}, {"O9", "排気ファンM"}, {"P9", "TV-EP100M"}, {"Q9", "100"}, {"R9", "2"},
      {"S9", "200"}, {"T9", "排気フード"}, {"V9", "TV-HS100E-BK"}, {"W9", "31600"},
      {"C22", "トイレ"}, {"O22", "センサーファン"}, {"P22", "TV-SE100H"}, {"Q22", "80"}, {"R22", "1"}, {"S22", "80"},
      {"W22", "21800"},
      {"C21", "トイレ"}, {"P21", "TV-EP100S+TV-FL100E"}, {"Q21", "60"}, {"R21", "1"}, {"S21", "60"}, {"W21", "16800"},
      // sensor-fan room with a ticked duct: the pair on its own row, the duct on row 20
      {"C10", "洗面所"}, {"P10", "TV-SE100H"}, {"R10", "1"}, {"W10", "21800"},
      {"C20", "洗面所"}, {"O20", "ダクトファン"}, {"P20", "TV-DF100"}, {"Q20", "85"}, {"R20", "1"}, {"S20", "85"},
      {"T20", "樹脂排気フード"}, {"V20", "TV-HR100E"}, {"W20", "23200"},
      // exhaust room with only a duct: the duct on its own row
      {"C23", "WC"}, {"O23", "ダクトファン"}, {"Q23", "70"}, {"W23", "23200"},
      // unticked duct: the room row alone
      {"C24", "物入"}, {"O24", ""}, {"W24", ""},
      // no ventilation target
      {"C25", "納戸"}, {"H25", "-"}, {"I25", ""}, {"C26", ""},
      // DK room: its DK row and the first block at M62
      {"C49", "1階 DK"}, {"D49", "2.4"}, {"E49", "10"}, {"F49", "24"}, {"G49", "12"}, {"H49", "〇"}, {"I49", "12"},
      {"J49", "同時給排型"}, {"K49", "TV-DK100"}, {"L49", "60.5"}, {"M49", "2"}, {"N49", "60.5"}, {"Q49", "60.5"},
      {"R49", "2"}, {"S49", "60.5"}, {"T49", "DKフード"}, {"V49", "TV-DH100"}, {"W49", "84000"},
      {"M62", "12"}, {"M63", "60.5"}, {"M64", "=M63/(M62/0.5)"}, {"C50", ""}, {"R62", ""},
  });
  EXPECT_TRUE(logged(R"(機材選定表!Range("P1").Literal = "=工務店")"));
  EXPECT_TRUE(logged(R"(機材選定表!Range("I25").Value = "")"));
  EXPECT_FALSE(office.log().join("\n").contains("書斎"));

  EXPECT_EQ(listed(f.supplyFanList), (QStringList{"TV-SF100+TV-FL100|TV-HS100S|2", "TV-DK100|TV-DH100|2"}));
  EXPECT_EQ(f.SupplyListAirVolumes, (QStringList{"45", "60.50"}));
  EXPECT_EQ(listed(f.exhaustFanList),
            (QStringList{"TV-EP100M|TV-HS100E|2", "TV-SE100H|TV-HS100E|1", "TV-EP100S+TV-FL100E|TV-HS100E|1",
                         "TV-SE100H|TV-HS100E|1", "TV-DF100|TV-HR100E|1", "TV-DF100|TV-HR100E|1"}));
  EXPECT_EQ(f.ExhaustListAirVolumes, (QStringList{"100", "80", "60", "80", "85", "70"}));
}

TEST_F(EquipmentSheet, PlanThreeWritesOtherRoomsThenEveryDkTableRow) {
  MainWindow& f = ready(3);
  rows(f.roomsTable, 1,
       {{"1階", "居間", "2.4", "20", "48", kO, kO, ""},
        {"1階", "トイレ", "2.4", "1.62", "3.888", kO, "", ""},
        {"2階", "寝室", "2.5", "10", "25", kO, kO, ""},
        {"2階", "納戸", "2.4", "3", "7.2", "", "", ""}});
  rows(f.dkTable, 1,
       {{"1階", "居間", "同時給排型", "DKフード", "", "120.50", "24", "2", "2.4", "20", "48", "", "K1:1,K2:1,"},
        {"2階", "寝室", "同時給排型", "DKフード", "", "60.5", "12.5", "2", "2.5", "10", "25", "", "K2:2,K1:0,X,"}});
  FillCells(f.dkFanSummary, 3,
            {{{1, "K1"}, {2, "1階居間"}}, {{1, "K2"}, {2, "1階居間"}}, {{1, "K2"}, {2, "2階寝室"}},
             {{1, "K2"}, {2, "2階寝室"}}});
  run();

  std::vector<CellCase> expected = {
      {"A1", "(第1種換気方式)"}, {"B48", "対象外合計"}, {"A8", "対象外"}, {"E63", "計画換気量(給・排気)"},
      // rooms that are not habitable: C to G and "-"
      {"C8", "トイレ"}, {"G8", "1.944"}, {"H8", "-"}, {"I8", ""}, {"C9", ""},
      {"C23", "納戸"}, {"F23", "7.2"}, {"G23", "3.6"}, {"H23", "-"},
      // a part number inside another one's text is still listed
      {"C49", "1階 居間"}, {"H49", "〇"}, {"K49", "TV-DK1000,TV-DK100"}, {"W49", "104000"},
      {"C50", "2階 寝室"}, {"K50", "TV-DK100"}, {"W50", "84000"}, {"C51", ""},
      // blocks from H62; the plan-3 airflow as the DK table has it
      {"H62", "24"}, {"H64", "=H63/(H62/0.5)"}, {"M62", "12.5"}, {"M63", "60.5"}, {"M64", "=M63/(M62/0.5)"}};
  for (int i = 1; i <= 10; ++i) expected.push_back({QString("A%1").arg(48 + i), QString::number(i)});
  expectCells(expected);
  EXPECT_TRUE(logged(R"(機材選定表!Range("H63").Value = "120.50")"));
  // Count 0 and a piece without ":" give no row.
  EXPECT_EQ(listed(f.supplyFanList),
            (QStringList{"TV-DK1000|TV-DH100|1", "TV-DK100|TV-DH100|1", "TV-DK100|TV-DH100|2"}));
  EXPECT_EQ(f.SupplyListAirVolumes, (QStringList{"120.50", "120.50", "60.5"}));
  EXPECT_EQ(f.exhaustFanList->rowCount(), 1);
  EXPECT_TRUE(f.ExhaustListAirVolumes.isEmpty());
}

TEST_F(EquipmentSheet, PlanFourWritesSupplyVents) {
  MainWindow& f = ready(4);
  rows(f.roomsTable, 1,
       {{"1階", "寝室", "2.4", "10", "24", kO, kO, ""}, {"2階", "子供室", "2.4", "8", "19.2", kO, kO, ""}});
  rows(f.supplyVentTable, 1,
       {{"1階", "寝室", "24", " - ", "給気口100", "2"}, {"2階", "子供室", "19.2", "給気フード", "給気口100", "1"}});
  run();
  expectCells({{"A1", "(第3種換気方式)"}, {"B48", "エリア1合計"},
               {"C8", "寝室"}, {"J8", "給気口100"}, {"K8", "TV-SV100"}, {"L8", ""}, {"M8", "2"}, {"N8", ""},
               {"T8", " - "}, {"V8", ""}, {"W8", "4000"},
               {"C23", "子供室"}, {"K23", "TV-SV100"}, {"M23", "1"}, {"T23", "給気フード"}, {"V23", "TV-HS100S-BK"},
               {"W23", "8800"}});
  EXPECT_EQ(listed(f.supplyFanList), (QStringList{"TV-SV100||2", "TV-SV100|TV-HS100S|1"}));
  EXPECT_EQ(f.SupplyListAirVolumes, (QStringList{"", ""}));
}

TEST_F(EquipmentSheet, PlannedVentilationOfTheRoomsWithoutDk) {
  struct Case {
    const char* name;
    double exhaust, duct, supply, required;
    QString rate;
    QString e63, h63, h64;
  };
  const std::vector<Case> cases = {
      {"exhaust equal to supply counts the exhaust", 250, 50, 300, 100, "0.5", "計画換気量(排気)", "300", "1.5"},
      {"exhaust below supply counts the supply", 200, 50, 300, 120, "0.5", "計画換気量(給気)", "300", "1.25"},
      {"rate 0", 300, 0, 0, 100, "0", "計画換気量(排気)", "300", "0"},
      // Nothing ventilated: no rate to show rather than an infinite one.
      {"required volume 0", 300, 0, 0, 0, "0.5", "計画換気量(排気)", "300", "0"},
  };
  for (const Case& c : cases) {
    MainWindow& f = ready(0);
    rows(f.roomsTable, 1, {{"1階", "納戸", "2.4", "3", "7.2", "", "", ""}});
    f.DesignedExhaustVolume = c.exhaust;
    f.DuctExhaustVolume = c.duct;
    f.PlannedSupplyVolume = c.supply;
    f.RequiredVolume = c.required;
    pick(f.rateChoice, c.rate);
    run();
    EXPECT_EQ(cell("E63"), c.e63) << c.name;
    EXPECT_EQ(cell("H63"), c.h63) << c.name;
    EXPECT_EQ(cell("H64"), c.h64) << c.name;
    app.reset();
  }
}

TEST_F(EquipmentSheet, OnlyDkRoomsLeaveThePlannedVentilationToTheTemplate) {
  automation::FakeSheet& tpl = *office.file(kBook)->sheet(kSheet);
  for (const QString a : {"A8", "E63", "H62", "H63", "H64"}) tpl.setCell(a, "雛形");
  MainWindow& f = ready(0);
  rows(f.roomsTable, 1, {{"1階", "DK", "2.4", "10", "24", kO, kO, kO}});
  run();  // the DK table has no row for it: nothing at all
  for (const QString a : {"A8", "E63", "H62", "H63", "H64"}) EXPECT_EQ(cell(a), "雛形") << a.toStdString();
  EXPECT_EQ(cell("C49"), "");
  EXPECT_EQ(f.supplyFanList->rowCount(), 1);
}

TEST_F(EquipmentSheet, ColourSuffixOnlyForColourKindThree) {
  struct Case {
    QString colour, supplyHood, ductHood;
  };
  // The supply hood is of kind 3, the duct hood (on an added row) of kind 2.
  const std::vector<Case> cases = {{"ブラック", "TV-HS100S-BK", "TV-HR100E"},
                                   {"ホワイト", "TV-HS100S-W", "TV-HR100E"},
                                   {"金", "TV-HS100S", "TV-HR100E"}};
  for (const Case& c : cases) {
    MainWindow& f = ready(0);
    pick(f.exhaustColourChoice, c.colour);
    rows(f.roomsTable, 1,
         {{"1階", "居間", "2.4", "10", "24", kO, kO, ""}, {"1階", "浴室", "2.4", "2", "4.8", kO, "", ""}});
    rows(f.supplyFanTable, 2, {{"1階", "居間", "24", "給気ファン100", "給気フード", "", "", "", "45", "45"}});
    exhaustKeys({{5, "1階浴室"}});
    FillCells(f.fanHoodPairSummary, 4, {{{1, "E1,H2"}, {2, "100"}, {3, "1階浴室"}}});
    ducts({{true, {"", "1階", "浴室", "", "", "ダクトファン", "", "", "85"}}});
    run();
    EXPECT_EQ(cell("V8"), c.supplyHood) << c.colour.toStdString();
    EXPECT_EQ(cell("V22"), c.ductHood) << c.colour.toStdString();
    EXPECT_EQ(f.supplyFanList->cell(5, 1), "TV-HS100S");  // the fan list never gets the suffix
    app.reset();
  }
}

// A room named in the exhaust table but without any unit in the pair summary puts its ticked duct on its
// own row and takes no bottom row of its floor.
TEST_F(EquipmentSheet, ExhaustRoomWithoutUnitsKeepsItsRowForTheDuct) {
  MainWindow& f = ready(0);
  rows(f.roomsTable, 1, {{"1階", "浴室", "2.4", "2", "4.8", kO, "", ""}});
  exhaustKeys({{1, "1階浴室"}});
  FillCells(f.fanHoodPairSummary, 4, {{{1, "E1,H2"}, {2, "100"}, {3, "1階トイレ"}}});  // another room's unit
  ducts({{true, {"", "1階", "浴室", "", "", "ダクトファン", "", "", "85"}}});
  run();
  expectCells({{"C8", "浴室"}, {"O8", "ダクトファン"}, {"P8", "TV-DF100"}, {"Q8", "85"}, {"R8", "1"}, {"S8", "85"},
               {"T8", "樹脂排気フード"}, {"W8", "23200"}, {"C22", ""}, {"O22", ""}});
  EXPECT_EQ(listed(f.exhaustFanList), (QStringList{"TV-DF100|TV-HR100E|1"}));
}

TEST_F(EquipmentSheet, FullBlocksGetRowsInsertedInsteadOfOverwriting) {
  MainWindow& f = ready(0);
  std::vector<QStringList> house;
  for (int i = 1; i <= 16; ++i) house.push_back({"1階", QString("室%1").arg(i), "2.4", "1", "2.4", "", "", ""});
  house.push_back({"2階", "納戸", "2.4", "1", "2.4", "", "", ""});
  house.push_back({"2階", "DK", "2.4", "10", "24", kO, kO, kO});
  rows(f.roomsTable, 1, house);
  rows(f.dkTable, 1, {{"2階", "DK", "同時給排型", "DKフード", "", "60", "12", "1", "2.4", "10", "24", "", ""}});
  run();
  EXPECT_EQ(office.log().filter("Rows.Insert"), QStringList({"機材選定表.Rows.InsertLikeAbove(22, 1)"}));  // inside the floor, before its last row
  expectCells({{"C22", "室15"}, {"C23", "室16"}, {"C24", "納戸"}, {"B48", ""}, {"B49", "エリア1合計"},
               // everything below moved down by one row
               {"H62", ""}, {"H63", "100"}, {"E64", "計画換気量(排気)"}, {"C50", "2階 DK"}, {"M63", "12"},
               {"M65", "=M64/(M63/0.5)"}});
}

TEST_F(EquipmentSheet, MoreThanTenDkRoomsGetRowsInsertedAboveTheNote) {
  MainWindow& f = ready(3);
  std::vector<QStringList> house, dk;
  for (int i = 1; i <= 11; ++i) {
    house.push_back({"1階", QString("居室%1").arg(i), "2.4", "10", "24", kO, kO, ""});
    dk.push_back({"1階", QString("居室%1").arg(i), "同時給排型", "DKフード", "", "60", QString::number(i), "1", "2.4",
                  "10", "24", "", "K2:1,"});
  }
  rows(f.roomsTable, 1, house);
  rows(f.dkTable, 1, dk);
  office.file(kBook)->sheet(kSheet)->setCell("B60", "※注記");
  run();
  EXPECT_EQ(office.log().filter("Rows.Insert"), QStringList({"機材選定表.Rows.InsertLikeAbove(58, 1)"}));  // inside the DK rows, before the last
  expectCells({{"C58", "1階 居室10"}, {"A58", "10"}, {"C59", "1階 居室11"}, {"A59", "11"}, {"B61", "※注記"},
               // the eleventh block follows the ten others, one row lower like them
               {"H63", "1"}, {"M71", "10"}, {"R71", "11"}, {"R73", "=R72/(R71/0.5)"}});
  EXPECT_EQ(f.supplyFanList->rowCount(), 12);
  // Blocks past the template's first get its labels, fields and number format; the template's own block and
  // the places without a room are left alone.
  for (const char* col : {"E", "J", "O"}) {
    SCOPED_TRACE(col);
    expectCells({{QString(col) + "71", "必要換気量"}, {QString(col) + "72", "給気量"},
                 {QString(col) + "73", "換気回数(回/h)"}});
  }
  expectCells({{"T71", ""}, {"T73", ""}});
  const QStringList log = office.log();
  for (const QString& call : {QString(R"(機材選定表!Range("O72","Q72").MergeCells = true)"),
                              QString(R"(機材選定表!Range("R73").NumberFormatLocal = "0.00")"),
                              QString(R"(機材選定表!Range("O71","Q73").Interior.Color = 16247773)"),
                              QString(R"(機材選定表!Range("O71","R71").Borders(3).LineStyle = 1)"),
                              QString(R"(機材選定表!Range("R71","R73").Borders(2).LineStyle = 1)")})
    EXPECT_TRUE(log.contains(call)) << call.toStdString();
  EXPECT_TRUE(log.filter(R"(Range("E63","G63"))").isEmpty());
  EXPECT_TRUE(log.filter(R"(Range("T71)").isEmpty());
}

TEST_F(EquipmentSheet, RoomOnAFloorWithoutRowsStillListsItsFan) {
  MainWindow& f = ready(0);
  rows(f.roomsTable, 1, {{"屋根裏", "ロフト", "2.0", "5", "10", kO, kO, ""}});
  rows(f.supplyFanTable, 2, {{"屋根裏", "ロフト", "10", "給気ファン100", "給気フード", "", "", "", "40", "40"}});
  run();
  EXPECT_FALSE(office.log().join("\n").contains("ロフト"));
  EXPECT_EQ(listed(f.supplyFanList), (QStringList{"TV-SF100|TV-HS100S|1"}));
}

TEST_F(EquipmentSheet, FailingWriteEndsTheStageAndKeepsTheRowsListedSoFar) {
  MainWindow& f = ready(0);
  rows(f.roomsTable, 1,
       {{"1階", "リビング", "2.4", "13.8", "33.12", kO, kO, ""}, {"1階", "トイレ", "2.4", "1.62", "3.888", kO, "", ""}});
  rows(f.supplyFanTable, 2, {{"1階", "リビング", "33.12", "給気ファン100", "給気フード", "", "", "", "45", "90"}});
  exhaustKeys({{2, "1階トイレ"}});
  FillCells(f.fanHoodPairSummary, 4, {{{1, "E1,H2"}, {2, "100"}, {3, "1階トイレ"}}});
  office.failOn(R"(Range("W9"))");
  EXPECT_THROW(run(), automation::Error);
  EXPECT_EQ(listed(f.supplyFanList), (QStringList{"TV-SF100|TV-HS100S|1"}));
  EXPECT_EQ(f.exhaustFanList->rowCount(), 1);
}

// Rows no room took stay out of the print (a floor without rooms with its label, the unused DK rows); each
// ventilation block names its area and room: area 1 the planned ventilation, the DK rooms from area 2.
TEST_F(EquipmentSheet, UnusedRowsHiddenAndBlocksNamed) {
  MainWindow& f = ready(0);
  rows(f.roomsTable, 1,
       {{"1階", "トイレ", "2.4", "1.62", "3.888", kO, "", ""},
        {"1階", "洗面所", "2.4", "2", "4.8", kO, "", ""},
        {"2階", "LDK", "2.4", "16.56", "39.744", kO, kO, kO},
        {"3階", "DK", "2.4", "10", "24", kO, kO, kO}});
  rows(f.dkTable, 1,
       {{"2階", "LDK", "同時給排型", "DKフード", "", "60", "19.872", "1", "2.4", "16.56", "39.744", "", "K2:1,"},
        {"3階", "DK", "同時給排型", "DKフード", "", "60", "12", "1", "2.4", "10", "24", "", "K2:1,"}});
  run();
  EXPECT_EQ(office.log().filter("Hidden"),
            QStringList({R"(機材選定表.Rows("10:22").Hidden = true)", R"(機材選定表.Rows("23:37").Hidden = true)",
                         R"(機材選定表.Rows("38:47").Hidden = true)", R"(機材選定表.Rows("51:58").Hidden = true)"}));
  expectCells({{"E61", "エリア1"}, {"H62", "100"}, {"J61", "エリア2 2階 LDK"}, {"M62", "19.872"},
               {"O61", "エリア3 3階 DK"}, {"R62", "12"}});
  // The template holds the first block; the program draws the others, their names merged above them.
  EXPECT_TRUE(logged(R"(機材選定表!Range("J61","N61").MergeCells = true)"));
  EXPECT_TRUE(logged(R"(機材選定表!Range("M62","M63").NumberFormatLocal = "0.##")"));
  EXPECT_TRUE(office.log().filter(R"(Range("E62","G62"))").isEmpty());
}

// A row of ventilation blocks that would not end on its page starts the next page, its names with it.
TEST_F(EquipmentSheet, BlocksThatWouldNotEndOnThePageStartTheNext) {
  const struct {
    int rooms;
    QStringList breaks;
  } cases[] = {{10, {}}, {11, {"機材選定表.HPageBreaks.Add(61)"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rooms);
    MainWindow& f = ready(0);
    std::vector<QStringList> house;
    for (int i = 1; i <= c.rooms; ++i) house.push_back({"1階", QString("納戸%1").arg(i), "2.4", "1", "2.4", "", "", ""});
    house.push_back({"2階", "DK", "2.4", "10", "24", kO, kO, kO});
    rows(f.roomsTable, 1, house);
    rows(f.dkTable, 1, {{"2階", "DK", "同時給排型", "DKフード", "", "60", "12", "1", "2.4", "10", "24", "", ""}});
    run();
    EXPECT_EQ(office.log().filter("HPageBreaks"), c.breaks);
  }
}

// A room's name longer than the room rows' three lines gets a taller row; a page that would not hold the next
// room row ends above it, and the floor going on there is named again. Two rooms of the master's longest
// names (five lines each) take the room of a row more.
TEST_F(EquipmentSheet, LongNamesGetTallerRowsAndContinuedPagesNameTheirFloor) {
  const QString longName = "リビングダイニングキッチン(吹抜け付き)";
  ASSERT_EQ(longName.size(), 20);
  const struct {
    int longNames;
    QString breakRow;
  } cases[] = {{0, "22"}, {2, "21"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.longNames);
    MainWindow& f = ready(0);
    std::vector<QStringList> house;
    for (int i = 1; i <= 20; ++i)
      house.push_back({"1階", i <= c.longNames ? longName : QString("納戸%1").arg(i), "2.4", "1", "2.4", "", "", ""});
    house.push_back({"2階", "納戸", "2.4", "1", "2.4", "", "", ""});
    rows(f.roomsTable, 1, house);
    run();
    QStringList heights;
    for (int i = 1; i <= c.longNames; ++i) heights << QString(R"(機材選定表.Rows("%1:%1").RowHeight = 59)").arg(7 + i);
    EXPECT_EQ(office.log().filter("RowHeight"), heights);
    EXPECT_EQ(office.log().filter("HPageBreaks"), QStringList{"機材選定表.HPageBreaks.Add(" + c.breakRow + ")"});
    EXPECT_EQ(cell("B" + c.breakRow), "1階");
    EXPECT_EQ(cell("B8"), "");  // the template's own label stays the template's
  }
}

// A house ventilated by DK fans only without any other room prints no empty area of those rooms, nor its total.
TEST_F(EquipmentSheet, DkOnlyHouseWithoutOtherRoomsHidesTheirAreaAndTotal) {
  MainWindow& f = ready(3);
  rows(f.roomsTable, 1, {{"1階", "LDK", "2.4", "10", "24", kO, kO, ""}});
  rows(f.dkTable, 1, {{"1階", "LDK", "同時給排型", "DKフード", "", "60", "12", "1", "2.4", "10", "24", "", "K2:1,"}});
  run();
  EXPECT_EQ(office.log().filter("Hidden"),
            QStringList({R"(機材選定表.Rows("8:22").Hidden = true)", R"(機材選定表.Rows("23:37").Hidden = true)",
                         R"(機材選定表.Rows("38:48").Hidden = true)", R"(機材選定表.Rows("50:58").Hidden = true)"}));
  expectCells({{"C49", "1階 LDK"}, {"E61", "エリア1 1階 LDK"}});
}

// A block's title takes the gap to the next block; one that does not fit on its line puts the room's name on
// lines of its own, cut in the middle, in a taller row; so does a DK row whose name with its floor needs more
// than three lines.
TEST_F(EquipmentSheet, LongBlockTitlesGetATallerTitleRow) {
  MainWindow& f = ready(3);
  const QString longName = "リビングダイニングキッチン(吹抜け付き)";
  rows(f.roomsTable, 1, {{"3階", longName, "2.4", "10", "24", kO, kO, ""}, {"3階", "DK", "2.4", "10", "24", kO, kO, ""}});
  rows(f.dkTable, 1,
       {{"3階", longName, "同時給排型", "DKフード", "", "60", "12", "1", "2.4", "10", "24", "", ""},
        {"3階", "DK", "同時給排型", "DKフード", "", "60", "12", "1", "2.4", "10", "24", "", ""}});
  run();
  expectCells({{"C49", "3階 " + longName}, {"E61", "エリア1 3階\nリビングダイニングキ\nッチン(吹抜け付き)"},
               {"J61", "エリア2 3階 DK"}});
  EXPECT_TRUE(logged(R"(機材選定表!Range("J61","N61").MergeCells = true)"));
  EXPECT_EQ(office.log().filter("RowHeight"), QStringList({R"(機材選定表.Rows("49:49").RowHeight = 71)",
                                                           R"(機材選定表.Rows("61:61").RowHeight = 38)"}));
}
