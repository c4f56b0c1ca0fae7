// An estimate sheet whose lists run over several pages, written in LibreOffice and printed to PDF as a user
// prints it: every page a list continues on opens with the list's header, and every line prints once.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "automation/LibreOffice.h"
#include "estimate/Estimate.h"
#include "tests/main/MainFixture.h"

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
               {"DK rooms", QRegularExpression(R"(^\s*\d+\s+DK\d+\s+\d)"), "設計換気量", 40},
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
