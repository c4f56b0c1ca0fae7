// An estimate sheet whose lists run over several pages, written in LibreOffice and printed to PDF as a user
// prints it: every page a list continues on opens with the list's header, and every line prints once. Then
// the three sheets with names as long as the room master allows: every text whole at its sheet's size, the
// ventilation blocks with their titles on one page.
#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "automation/LibreOffice.h"
#include "estimate/Estimate.h"
#include "tests/main/MainFixture.h"
#include "tests/main/steps/PrintChecks.h"

namespace {
const QString kTemplate = QStringLiteral(TV_PROGRAM_DIR) + "/印刷用雛形ファイル/トルヴェルナ見積シート.xls";
const QString kSheet = "見積シート";

using testsupport::runTool;


// A summary table as the build leaves it: columns from 1, an empty row after the data unless `trailing` is off.
void Summary(TextGrid* t, const std::vector<QStringList>& rows, bool trailing = true) {
  t->setColCount(4);
  t->setRowCount(static_cast<int>(rows.size()) + (trailing ? 2 : 1));
  t->clearRowsFrom(0);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size(); ++c) t->setCell(c + 1, r + 1, rows[r][c]);
}

// The non-empty lines of each page of a PDF, as laid out.
QList<QStringList> PageLines(const QString& pdf) {
  const QString info = runTool("pdfinfo", {pdf});
  const int pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info).captured(1).toInt();
  QList<QStringList> result;
  for (int p = 1; p <= pages; ++p) {
    const QString text = runTool("pdftotext", {"-layout", "-f", QString::number(p), "-l", QString::number(p), pdf, "-"});
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
      if (!line.trimmed().isEmpty()) lines << line;
    result << lines;
  }
  return result;
}
}  // namespace

class LongTablesPrinted : public MainFixture {
 protected:
  static void TearDownTestSuite() { automation::shutdownOffice(); }

  struct Printed {
    std::vector<printcheck::Page> pages;
    layout::Sheet sheet;
  };
  // One sheet of the template written by `write` in LibreOffice, kept alone in a workbook of its own and printed
  // to PDF (copied under build/samples with its pages as PNG); its words on the pages and its layout as stored.
  Printed printAlone(const QString& sheetName, const std::function<void(automation::Sheet&)>& write, const QString& name) {
    const QString book = out.path(name + ".xls");
    {
      auto wb = automation::openHiddenWorkbook(kTemplate);
      write(*wb->sheet(sheetName));
      for (int i = wb->sheetCount() - 1; i >= 0; --i)
        if (wb->sheetAt(i)->name() != sheetName) wb->deleteSheet(wb->sheetAt(i)->name());
      wb->saveAs(book);
    }
    QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) soffice = "/usr/lib/libreoffice/program/soffice";
    for (const char* format : {"pdf", "fods"})
      runTool(soffice, {"--headless", "--norestore", "-env:UserInstallation=file://" + profile.path(), "--convert-to",
                        format, "--outdir", out.path(), book});
    const QString pdf = out.path(name + ".pdf");
    const QString samples = TV_BINARY_DIR "/samples";
    QDir().mkpath(samples);
    for (const QString& old : QDir(samples).entryList({name + "*"}, QDir::Files)) QFile::remove(samples + "/" + old);
    QFile::copy(pdf, samples + "/" + name + ".pdf");
    runTool("pdftoppm", {"-r", "80", "-png", pdf, samples + "/" + name});
    Printed p;
    p.pages = printcheck::Pages(runTool("pdftotext", {"-bbox", pdf, "-"}));
    for (layout::Sheet& s : layout::Read(out.path(name + ".fods")))
      if (s.name == sheetName) p.sheet = s;
    return p;
  }
  static void expectNoFindings(const std::vector<printcheck::Finding>& found) {
    for (const auto& f : found) ADD_FAILURE() << f.str();
  }

  testsupport::TempDir out;
  testsupport::TempDir profile;
};

TEST_F(LongTablesPrinted, EveryContinuedListOpensItsPageWithItsHeader) {
  ASSERT_TRUE(QFile::exists(kTemplate)) << "build the target estimate_xls";
  MainWindow& f = create();
  script->shown.clear();  // the missing master workbook
  f.PlanTypeFlag = 0;
  f.FrequencyFlag = 0;
  f.ElectricPrice = 27;
  f.StepHistory = {"顧客情報", "住宅情報", "DKファン設計"};
  FillCells(f.fanMaster, 3, {{{0, "D1"}, {1, "DK-1"}, {2, "DKファンA"}}, {{0, "D2"}, {1, "DK-2"}, {2, "DKファンB"}}});
  FillCells(f.hoodMaster, 4, {{{0, "K1"}, {2, "DH-1"}, {3, "DKフード"}}});
  // 120 supply rooms on two floors, 40 DK rooms of two fans each: the rooms list, the DK rooms and the DK fans
  // each run over a page.
  std::vector<CellsRow> supply, dk, house;
  std::vector<QStringList> units;
  for (int i = 1; i <= 120; ++i)
    supply.push_back({{0, i <= 60 ? "1階" : "2階"}, {1, QString("R%1").arg(i)}, {4, "給気フード"}, {5, "0"},
                      {10, "12.5"}});
  for (int i = 1; i <= 40; ++i) {
    const QString room = QString("DK%1").arg(i);
    dk.push_back({{0, "1階"}, {1, room}, {3, "DKフード"}, {5, "150"}, {6, "120"}});
    house.push_back({{0, "1階"}, {1, room}, {4, "30"}});
    units.push_back({"D1", "1階" + room});
    units.push_back({"D2", "1階" + room});
  }
  SetRowCells(f.supplyFanTable, 2, supply);
  SetRowCells(f.dkTable, 1, dk);
  SetRowCells(f.roomsTable, 1, house);
  Summary(f.dkFanSummary, units);
  Summary(f.supplyFanSummary, {{"F1", "2.5"}});
  Summary(f.fanHoodPairSummary, {}, false);

  const QString book = out.path("長い見積.xlsx");
  {
    auto wb = automation::openHiddenWorkbook(kTemplate);
    WriteEstimateTables(f, *wb->sheet(kSheet));
    for (int i = wb->sheetCount() - 1; i >= 0; --i)
      if (wb->sheetAt(i)->name() != kSheet) wb->deleteSheet(wb->sheetAt(i)->name());
    wb->saveAs(book);
  }
  QString soffice = QStandardPaths::findExecutable("soffice");
  if (soffice.isEmpty()) soffice = "/usr/lib/libreoffice/program/soffice";
  runTool(soffice, {"--headless", "--norestore", "-env:UserInstallation=file://" + profile.path(), "--convert-to",
                    "pdf", "--outdir", out.path(), book});
  const QString pdf = out.path("長い見積.pdf");
  QDir().mkpath(TV_BINARY_DIR "/samples");  // a fresh build has made no sample yet
  QFile::remove(QString(TV_BINARY_DIR "/samples/長い見積.pdf"));
  QFile::copy(pdf, QString(TV_BINARY_DIR "/samples/長い見積.pdf"));
  const QList<QStringList> pages = PageLines(pdf);
  const QDir samples(TV_BINARY_DIR "/samples");
  for (const QString& old : samples.entryList({"長い見積-*.png"}, QDir::Files)) QFile::remove(samples.filePath(old));
  runTool("pdftoppm", {"-r", "80", "-png", pdf, QString(TV_BINARY_DIR "/samples/長い見積")});

  // Each list: a line of it, and a text of its header.
  const struct {
    const char* name;
    QRegularExpression line;
    QString header;
    int lines;
  } lists[] = {{"rooms", QRegularExpression(R"(\bR\d+\b)"), "床面積(m2)", 120},
               {"DK rooms", QRegularExpression(R"(^\s*\d+\s+1階 DK\d+\s+\d)"), "設計換気量", 40},
               {"DK fans", QRegularExpression(R"(DKファン[AB] DK-)"), "ファンの種類", 80}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    int printed = 0, pagesWithLines = 0;
    for (int p = 1; p < pages.size(); ++p) {
      const QStringList& lines = pages[p];
      int first = -1;
      for (int i = 0; i < lines.size() && first < 0; ++i)
        if (lines[i].contains(list.line)) first = i;
      if (first < 0) continue;
      ++pagesWithLines;
      int header = -1;
      for (int i = 0; i < first && header < 0; ++i)
        if (lines[i].contains(list.header)) header = i;
      // The header above the page's first line; on a page the list continues on, at the page's top.
      EXPECT_GE(header, 0) << "page " << p + 1 << ": " << lines.mid(0, first + 1).join('\n').toStdString();
      if (pagesWithLines > 1) {
        EXPECT_EQ(header, 0) << "page " << p + 1;
      }
      for (const QString& line : lines) printed += static_cast<int>(line.count(list.line));
    }
    EXPECT_EQ(printed, list.lines);
    EXPECT_GE(pagesWithLines, 2);
  }
}

// Names as long as the room master allows (20 characters), a DK room's name repeated on two floors, rooms
// enough to run the equipment sheet over pages at three lengths: every text prints whole at its sheet's size
// (8 points on the estimate sheet, 7 on the others), each block's title on the page of its figures, and a
// page that goes on with a floor's rooms names the floor.
TEST_F(LongTablesPrinted, LongNamesPrintWholeAndBlocksKeepTheirTitles) {
  ASSERT_TRUE(QFile::exists(kTemplate)) << "build the target estimate_xls";
  const QString longName = "リビングダイニングキッチン(吹抜け付き)";
  const QString otherLongName = "ウォークインクローゼット(階段下収納付)";
  ASSERT_EQ(longName.size(), 20);
  ASSERT_EQ(otherLongName.size(), 20);
  int blockPagesBroken = 0;
  for (int groundRooms : {11, 13, 15}) {
    SCOPED_TRACE(groundRooms);
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    f.PlanTypeFlag = 0;
    f.FrequencyFlag = 0;
    f.ElectricPrice = 27;
    f.RequiredVolume = 100;
    f.StepHistory = {"顧客情報", "住宅情報", "DKファン設計"};
    f.rateChoice->setItems({"0.5"});
    f.rateChoice->setItemIndex(0);
    FillCells(f.fanMaster, 3, {{{0, "D1"}, {1, "DK-1"}, {2, "DKファンA"}}});
    FillCells(f.hoodMaster, 4, {{{0, "K1"}, {2, "DH-1"}, {3, "DKフード"}}});
    std::vector<CellsRow> house, dk, supply, local;
    std::vector<QStringList> units;
    for (int i = 1; i <= groundRooms; ++i) {
      const QString room = i == 2 ? longName : i == 4 ? otherLongName : QString("納戸%1").arg(i);
      house.push_back({{0, "1階"}, {1, room}, {2, "2.4"}, {3, "3"}, {4, "7.2"}, {5, "○"}});
    }
    const std::vector<std::pair<QString, QString>> dkRooms = {
        {"2階", "トイレ"}, {"3階", "トイレ"}, {"2階", longName}, {"3階", otherLongName},
        {"2階", "洋室1"},  {"2階", "洋室2"},  {"3階", "洋室3"},  {"3階", "洋室4"}};
    for (const auto& [floor, room] : dkRooms) {
      house.push_back({{0, floor}, {1, room}, {2, "2.4"}, {3, "3"}, {4, "7.2"}, {5, "○"}, {6, "○"}, {7, "○"}});
      dk.push_back({{0, floor}, {1, room}, {2, "同時給排型"}, {3, "DKフード"}, {5, "60"}, {6, "3.6"}, {7, "1"},
                    {8, "2.4"}, {9, "3"}, {10, "7.2"}, {12, "D1:1,"}});
      units.push_back({"D1", floor + room});
    }
    for (const QString& room : {longName, QString("洋室5"), otherLongName})
      supply.push_back({{0, "1階"}, {1, room}, {4, "給気フード"}, {5, "0"}, {10, "12.5"}});
    SetRowCells(f.roomsTable, 1, house);
    SetRowCells(f.dkTable, 1, dk);
    SetRowCells(f.supplyFanTable, 2, supply);
    Summary(f.dkFanSummary, units);
    Summary(f.supplyFanSummary, {{"F1", "2.5"}});
    Summary(f.fanHoodPairSummary, {}, false);
    f.localParts150Table->clearRowsFrom(1);
    f.localParts100Table->clearRowsFrom(1);
    f.localParts150Table->setCell(1, 1, longName);
    f.localParts150Table->setCell(6, 1, "8800");
    f.localParts150Table->setCell(1, 3, "浴室");

    const QString name = QString("長い名前-%1室").arg(groundRooms);
    const Printed equipment = printAlone("機材選定表", [&](automation::Sheet& s) { WriteEquipmentSheet(f, s); },
                                         name + "-機材選定表");
    const layout::Sheet& s = equipment.sheet;
    ASSERT_FALSE(s.heights.empty());
    expectNoFindings(printcheck::Everything(s, equipment.pages, 7, {"室名"}));
    const printcheck::Placement place = printcheck::Place(s, equipment.pages);
    ASSERT_TRUE(place.valid());
    const std::vector<int> onPage = printcheck::RowPages(s, equipment.pages, place);
    int total = -1;
    for (const layout::Cell& c : s.cells)
      if (c.text == "エリア1合計") total = c.row;
    ASSERT_GT(total, 0);
    for (const layout::Cell& c : s.cells) {
      // A block: its title, then 必要換気量 and two rows more below it.
      const layout::Cell* label = s.cell(c.row + 1, c.col);
      if (!c.text.startsWith("エリア") || !label || label->text != "必要換気量") continue;
      EXPECT_EQ(onPage[c.row], onPage[c.row + 3]) << c.text.toStdString();
      blockPagesBroken += s.rowBreakBefore[c.row] ? 1 : 0;
    }
    for (int page = 1; page < int(equipment.pages.size()); ++page)
      for (int r = 7; r < total; ++r)
        if (onPage[r] == page && !s.rowHidden[r]) {
          const layout::Cell* floor = s.cell(r, 1);
          EXPECT_TRUE(floor && floor->text.endsWith("階")) << "page " << page + 1 << " opens without its floor";
          break;
        }
    if (groundRooms != 11) continue;

    const Printed estimate = printAlone("見積シート", [&](automation::Sheet& s) { WriteEstimateTables(f, s); },
                                        name + "-見積シート");
    expectNoFindings(printcheck::Everything(estimate.sheet, estimate.pages, 8, {"品名", "室名"}));
    const Printed parts = printAlone("局所換気部材", [&](automation::Sheet& s) { WriteLocalPartsSheet(f, s); },
                                     name + "-局所換気部材");
    expectNoFindings(printcheck::Everything(parts.sheet, parts.pages, 7, {}));
  }
  EXPECT_GE(blockPagesBroken, 1) << "no house of the three placed a row of blocks on a new page";
}
