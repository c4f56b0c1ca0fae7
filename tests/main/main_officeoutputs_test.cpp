// Estimates and energy workbooks produced one after the other in the office itself, every earlier one left
// open as a user leaves it; what each shows is read back from a copy stored by its Save-As dialog.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "automation/LibreOffice.h"
#include "energy/EnergyWorkbook.h"
#include "estimate/Estimate.h"
#include "tests/automation/WorkbookFiles.h"
#include "tests/main/MainFixture.h"
#include "tests/support/PassThroughOffice.h"

namespace {
const QString kTemplates = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル";
const QString kEstimateTemplate = "トルヴェルナ見積シート.xls";
const QString kEnergyTemplate = "エネルギー消費性能計算表_雛形.xlsx";

// LibreOffice, with every Save-As dialog answered by storing that instance's workbook as the next numbered
// file, as a user saving it would; the workbooks stay open.
class StoringOffice : public testsupport::PassThroughOffice {
 public:
  explicit StoringOffice(QString folder) : folder_(std::move(folder)) {}
  QStringList stored;  // in the order of the dialogs
  int quits = 0;

 private:
  void showSaveAsDialog(Instance& app) override {
    const QString extension = app.untitled() ? "xls" : "xlsx";
    const QString path = QDir(folder_).filePath(QString("%1.%2").arg(stored.size() + 1).arg(extension));
    app.book()->saveAs(path);
    stored << path;
  }
  void quit(Instance& app) override {
    ++quits;
    app.inner().quit();
  }
  QString folder_;
};

// A cell of a sheet read back ("AS10").
QString At(const QList<QStringList>& rows, const QString& address) {
  const QRegularExpressionMatch m = QRegularExpression("^([A-Z]+)([0-9]+)$").match(address);
  int col = 0;
  for (QChar ch : m.captured(1)) col = col * 26 + (ch.unicode() - 'A' + 1);
  return rows.value(m.captured(2).toInt() - 1).value(col - 1);
}
QString At(const QList<QStringList>& rows, const char* column, int row) { return At(rows, column + QString::number(row)); }
// The first row from `from` whose cell in the column holds the text; 0 when none.
int RowOf(const QList<QStringList>& rows, const char* column, const QString& text, int from = 1) {
  for (int r = from; r <= rows.size(); ++r)
    if (At(rows, column, r) == text) return r;
  return 0;
}
double Number(const QString& text) { return text.toDouble(); }

// A summary table as the build leaves it: one row per unit from row 1, an empty row after them.
void Summary(TextGrid* g, const std::vector<QStringList>& rows) {
  g->setRowCount(static_cast<int>(rows.size()) + 2);
  g->clearRowsFrom(1);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < rows[i].size(); ++c) g->setCell(c + 1, static_cast<int>(i) + 1, rows[i][c]);
}
void SetRows(TextGrid* g, int firstRow, const std::vector<QStringList>& rows) {
  g->setRowCount(firstRow + static_cast<int>(rows.size()));
  g->clearRowsFrom(firstRow);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < rows[i].size(); ++c) g->setCell(c, firstRow + static_cast<int>(i), rows[i][c]);
}
}  // namespace

class OfficeOutputs : public MainFixture {
 protected:
  static void TearDownTestSuite() { automation::shutdownOffice(); }

  // A plan-0 house over small masters; the estimate shown with its Save-As dialog.
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.PrintFileDirectory = kTemplates;
    EXPECT_TRUE(QFile::exists(kTemplates + "/" + kEstimateTemplate)) << "build the target estimate_xls";
    f.AutoPrintSaveFlag = true;
    f.PlanTypeFlag = 0;
    f.FrequencyFlag = 0;
    f.rateChoice->setItems({"0.5"});
    f.rateChoice->setItemIndex(0);
    f.StepHistory = {"顧客情報", "住宅情報", "給気ファン設計", "排気ファン設計", "DKファン設計"};
    FillCells(f.fanMaster, 30,
              {{{0, "F1"}, {1, "SF-1"}, {2, "給気ファンA"}, {3, "FS1"}, {5, "4"}, {7, "5"}, {8, "12000"}},
               {{0, "K1"}, {1, "DK-1"}, {2, "DKファン1"}, {3, "FS7"}, {5, "20"}, {7, "22"}, {8, "50000"}}});
    FillCells(f.hoodMaster, 13, {{{0, "H1"}, {2, "HA"}, {3, "給気フードA"}, {5, "2000"}},
                                      {{0, "DH"}, {2, "DH-1"}, {3, "DKフード"}, {5, "3000"}}});
    FillCells(f.airflowMaster, 13, {{{0, "F1"}, {3, "H1"}, {6, "130"}, {7, "140"}, {11, "120"}, {12, "130"}},
                                      {{0, "K1"}, {3, "DH"}, {6, "150"}, {7, "160"}, {11, "140"}, {12, "150"}}});
    ClearSummaryGrids(f);
    return f;
  }
  // Supply-fan rooms: a room, its supply row and one unit of fan and hood each.
  void supplyRooms(MainWindow& f, const std::vector<std::pair<QString, QString>>& rooms, int units = 1) {
    std::vector<QStringList> house, supply, fans, hoods;
    for (const auto& [floor, name] : rooms) {
      house.push_back({floor, name, "2.4", "10", "24", "○", "○", ""});
      supply.push_back({floor, name, "24", "給気ファンA", "給気フードA", QString::number(units - 1), "", "", "130",
                        "130", "10"});
      for (int u = 0; u < units; ++u) {
        fans.push_back({"F1", "4"});
        hoods.push_back({"H1", ""});
      }
    }
    SetRows(f.roomsTable, 1, house);
    SetRows(f.supplyFanTable, 2, supply);
    Summary(f.supplyFanSummary, fans);
    Summary(f.hoodSummary, hoods);
  }
  QList<QStringList> read(int stored, const QString& sheet) {
    return automation::libreOffice().readSheet(office.stored.value(stored - 1), sheet);
  }
  // The stored workbook as flat ODF text, for the look of its cells.
  QString storedXml(int stored) {
    const QString flat = QDir(out.path()).filePath("check.fods");
    automation::libreOffice().openHidden(office.stored.value(stored - 1))->saveAs(flat);
    const QString xml = QString::fromUtf8(automation::testing::fileBytes(flat));
    QFile::remove(flat);
    return xml;
  }
  void TearDown() override {
    for (const QString& path : office.stored) QFile::remove(path);
    MainFixture::TearDown();
  }
  testsupport::TempDir out;
  StoringOffice office{out.path()};
};

// Two estimates and then the energy window's output, each earlier workbook left open: every one succeeds
// with its own figures (the energy workbooks used to be stored over the one still open).
TEST_F(OfficeOutputs, TwoEstimatesThenAnEnergyOutputInOneSitting) {
  MainWindow& f = ready();
  automation::ScopedBackend use(office);
  supplyRooms(f, {{"1階", "居間"}});
  ExportEstimateWorkbook(f);
  supplyRooms(f, {{"1階", "居間"}, {"2階", "寝室"}}, 2);
  ExportEstimateWorkbook(f);
  // The energy window's output: its tables handed over, the airflows from the master.
  f.SupplyListAirVolumes.clear();
  f.ExhaustListAirVolumes.clear();
  SetRows(f.supplyHandOver, 1, {{"1", "F1", "SF-1", "給気ファンA", "H1", "HA", "給気フードA", "3", "", "FS1", ""}});
  SetRows(f.exhaustHandOver, 1, {});
  ShowEnergyWorkbook(f, 0, 0);

  EXPECT_TRUE(script->shown.empty()) << script->texts().join(" / ").toStdString();
  EXPECT_EQ(office.quits, 0);
  ASSERT_EQ(office.stored.size(), 5);  // estimate, energy, estimate, energy, energy
  EXPECT_EQ(At(read(1, "見積シート"), "AS10"), "14000");
  EXPECT_EQ(At(read(2, "第1種データ"), "AA28"), "4");       // 4 W × 1
  EXPECT_EQ(At(read(3, "見積シート"), "AS10"), "56000");    // two rooms of two units
  EXPECT_EQ(At(read(4, "第1種データ"), "AA28"), "8");       // 4 W × 2
  EXPECT_EQ(At(read(5, "第1種データ"), "AD28"), "390");     // 130 m3/h × 3
}

// Without the energy template the finished estimate stays open and readable; the message names the template.
TEST_F(OfficeOutputs, MissingEnergyTemplateLeavesTheEstimate) {
  MainWindow& f = ready();
  testsupport::TempDir templates;
  ASSERT_TRUE(QFile::copy(kTemplates + "/" + kEstimateTemplate, templates.path(kEstimateTemplate)));
  f.PrintFileDirectory = templates.path();
  supplyRooms(f, {{"1階", "居間"}});
  {
    automation::ScopedBackend use(office);
    ExportEstimateWorkbook(f);
  }
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_TRUE(script->shown[0].text.contains("雛形ファイル「エネルギー消費性能計算表_雛形.xlsx」が見つかりません"))
      << script->shown[0].text.toStdString();
  EXPECT_FALSE(script->shown[0].text.contains("file:"));
  EXPECT_EQ(office.quits, 0);
  ASSERT_EQ(office.stored.size(), 1);
  EXPECT_EQ(At(read(1, "見積シート"), "AS10"), "14000");
}

// Eleven rooms on every floor and eleven DK rooms: the equipment sheet's totals take in every row; a room
// named "001" and a part number "0012" arrive as the texts they are.
TEST_F(OfficeOutputs, EquipmentTotalsPastTheTemplateRowsAndTextsAsTyped) {
  MainWindow& f = ready();
  std::vector<std::pair<QString, QString>> rooms;
  for (const QString floor : {"1階", "2階", "3階"})
    for (int i = 1; i <= 11; ++i) rooms.push_back({floor, QString("室%1").arg(i)});
  rooms[0].second = "001";
  supplyRooms(f, rooms);
  std::vector<QStringList> house, dk, dkUnits;
  for (int r = 1; r < f.roomsTable->rowCount(); ++r) house.push_back(f.roomsTable->rowTexts(r));
  for (int i = 1; i <= 11; ++i) {
    const QString name = QString("DK室%1").arg(i);
    house.push_back({"1階", name, "2.4", "10", "24", "○", "○", "○"});
    dk.push_back({"1階", name, "DKファン1", "DKフード", "", "150", "120", "1", "2.4", "10", "24", "", "K1:1,"});
    dkUnits.push_back({"K1", "1階" + name});
  }
  SetRows(f.roomsTable, 1, house);
  SetRows(f.dkTable, 1, dk);
  Summary(f.dkFanSummary, dkUnits);
  f.LocalPartsInEstimate = true;
  SetRows(f.localParts150Table, 1, {{"", "001", "", "屋外フード", "", "0012", "8000"}});
  {
    automation::ScopedBackend use(office);
    ExportEstimateWorkbook(f);
  }
  EXPECT_TRUE(script->shown.empty()) << script->texts().join(" / ").toStdString();
  ASSERT_GE(office.stored.size(), 1);

  const QList<QStringList> sheet = read(1, "機材選定表");
  const int area = RowOf(sheet, "B", "エリア1合計");
  const int total = RowOf(sheet, "V", "総合計");
  ASSERT_GT(area, 8);
  ASSERT_GT(total, area);
  double required = 0, amount = 0;
  int roomRows = 0;
  for (int r = 8; r < area; ++r) {
    required += Number(At(sheet, "I", r));
    amount += Number(At(sheet, "W", r));
    roomRows += At(sheet, "C", r).isEmpty() ? 0 : 1;
  }
  EXPECT_EQ(roomRows, 33);
  EXPECT_EQ(required, 33 * 12);  // 24 m3 × 0.5 for every room
  EXPECT_EQ(amount, 33 * 14000);
  EXPECT_EQ(Number(At(sheet, "I", area)), required);
  EXPECT_EQ(Number(At(sheet, "W", area)), amount);
  double dkAmount = 0;
  int dkRows = 0;
  for (int r = area + 1; r < total; ++r) {
    dkAmount += Number(At(sheet, "W", r));
    dkRows += At(sheet, "C", r).startsWith("1階 DK室") ? 1 : 0;  // named with their floor
  }
  EXPECT_EQ(dkRows, 11);
  EXPECT_EQ(Number(At(sheet, "W", total)), amount + 11 * 53000);
  for (const char* floor : {"1階", "2階", "3階"}) EXPECT_GT(RowOf(sheet, "B", floor), 7) << floor;  // labels kept
  EXPECT_EQ(At(sheet, "C8"), "001");

  const QList<QStringList> estimate = read(1, "見積シート");
  const int rooms45 = RowOf(estimate, "AG", "001");
  EXPECT_GT(rooms45, 0);  // in the rooms list, as the text
  // The DK breakdown's right line shows on every row: the office draws a merged area's line from its
  // first cell.
  const int dkHead = RowOf(estimate, "AX", "数量");
  ASSERT_GT(dkHead, 0);
  const QString xml = storedXml(1);
  for (int r = dkHead; r <= dkHead + 11; ++r)
    EXPECT_EQ(automation::testing::cellLook(xml, "見積シート", "AX" + QString::number(r)).value("fo:border-right"),
              "0.06pt solid #000000")
        << r;
  const QList<QStringList> parts = read(1, "局所換気部材");
  EXPECT_EQ(At(parts, "H21"), "001");
  EXPECT_EQ(At(parts, "AJ21"), "0012");
  EXPECT_EQ(At(parts, "AU6"), "8000");
}

// Thirty items: the list grows by rows of its own; the total is the sum of its lines and no label below is
// written over.
TEST_F(OfficeOutputs, ThirtyItemsKeepEveryLabelAndTotal) {
  MainWindow& f = ready();
  std::vector<std::map<int, QString>> fans;
  std::vector<QStringList> units;
  for (int i = 1; i <= 30; ++i) {
    fans.push_back({{0, QString("F%1").arg(i)}, {1, QString("SF-%1").arg(i)}, {2, QString("給気ファン%1").arg(i)},
                    {8, QString::number(1000 * i)}});
    units.push_back({QString("F%1").arg(i), ""});
  }
  FillCells(f.fanMaster, 30, fans);
  Summary(f.supplyFanSummary, units);
  f.TotalRoomVolume = 123.5;
  f.ElectricPrice = 27;
  {
    automation::ScopedBackend use(office);
    ExportEstimateWorkbook(f);
  }
  EXPECT_TRUE(script->shown.empty()) << script->texts().join(" / ").toStdString();
  ASSERT_GE(office.stored.size(), 1);
  const QList<QStringList> s = read(1, "見積シート");
  double sum = 0;
  for (int r = 17; r < 17 + 30; ++r) {
    EXPECT_EQ(At(s, "E", r), QString("給気ファン%1").arg(r - 16)) << r;
    sum += Number(At(s, "AL", r));
  }
  EXPECT_EQ(sum, 465000);  // 1000 × (1 + ... + 30)
  EXPECT_EQ(At(s, "AS10"), "465000");
  EXPECT_EQ(At(s, "A48"), "合計");
  EXPECT_EQ(At(s, "AH48"), "￥465,000");
  // The labels below, each moved down by the six rows the list took.
  const struct {
    const char* cell;
    QString text;
  } labels[] = {{"A50", "【建物の容積】"}, {"A51", "延べ容積(m3)"}, {"A54", "換気回数(回/h)"}, {"M51", "123.5"},
                {"M54", "0.5"},          {"A58", "【換気量】"},   {"A76", "【消費電力と電気代】"},
                {"J79", "0"},            {"A80", "※電気代目安単価27円/kWh(税込)"},
                {"AD49", "【全室換気タイプ】各居室に取り付ける給気ファンの数量とその部屋で使うフードの種類"}};
  for (const auto& l : labels) EXPECT_EQ(At(s, l.cell), l.text) << l.cell;
  // The six added rows (42 to 47) are merged field by field as the list's own rows.
  const QString xml = storedXml(1);
  auto spanned = [&](const QString& cell) {
    return automation::testing::cellLook(xml, "見積シート", cell).value("table:number-columns-spanned");
  };
  EXPECT_EQ(spanned("E41"), "18");
  for (const char* field : {"E", "W", "AC", "AH", "AL", "AR"})
    for (int r = 42; r <= 47; ++r) EXPECT_EQ(spanned(field + QString::number(r)), spanned(field + QString("41"))) << field << r;
}
