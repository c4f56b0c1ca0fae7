// LibreOffice Calc behind the interface: typed entries, the other application's formulas, formats
// that reach the stored file, the hidden .xlsx workbook and the .xls sheet write-back.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace automation {
namespace {

using testing::fileBytes;
using testing::makeWorkbook;

class Office : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { shutdownOffice(); }
  // The stored file as flat ODF text, to look for what it holds.
  QString storedXml(const QString& path) {
    const QString flat = dir.path("check.fods");
    openHiddenWorkbook(path)->saveAs(flat);
    return QString::fromUtf8(fileBytes(flat));
  }
  testsupport::TempDir dir;
};

TEST_F(Office, TypedEntriesAndFormulasOfTheOtherGrammar) {
  const QString path = dir.path("見積.xls");
  makeWorkbook(path, {{"見積シート", {{"3", "1"}}},
                      {"機材選定表", {{}, {"", "", "", "", "", "", "", "5"}}}});
  const QByteArray before = fileBytes(path);
  struct Case {
    QString cell, entry, value, formula;
  };
  const std::vector<Case> cases = {
      {"C1", "12,000", "12000", "12000"},
      {"C2", "=機材選定表!H2", "5", "=機材選定表!H2"},
      {"C3", "=SUM(A1:B1)", "4", "=SUM(A1:B1)"},
      {"C4", "=MIN(A1,B1)", "1", "=MIN(A1,B1)"},
      {"C5", "=IF(A1>1,\"大\",\"小\")", "大", "=IF(A1>1,\"大\",\"小\")"},
      {"C6", "=1>0", "TRUE", "=1>0"},
      {"C7", "=A1/3", "1", "=A1/3"},
      {"C8", "=M63/(M62/0.5)", "#DIV/0!", "=M63/(M62/0.5)"},
  };
  {
    auto app = newApplication();
    auto sheet = app->workbooks().open(path)->sheet("見積シート");
    for (const Case& c : cases) sheet->range(c.cell)->setValue(c.entry);
    sheet->range("D1")->setLiteral("=SUM(A1:B1)");
    for (const Case& c : cases) {
      EXPECT_EQ(sheet->range(c.cell)->value(), c.value) << c.entry.toStdString();
      EXPECT_EQ(sheet->range(c.cell)->formula(), c.formula) << c.entry.toStdString();
    }
    EXPECT_EQ(sheet->range("D1")->value(), "=SUM(A1:B1)");
    EXPECT_THROW(sheet->range("E1")->setValue("=M63/(M62/)"), Error);  // refused, as typing it would be
    app->quit();
  }
  EXPECT_EQ(fileBytes(path), before);  // opened as a copy: the template is untouched
}

TEST_F(Office, FormatsReachTheStoredXls) {
  const QString path = dir.path("template.xls");
  makeWorkbook(path, {{"見積シート", {{"a"}}}, {"局所換気部材", {{"b"}}}});
  const QByteArray before = fileBytes(path);
  const QString stored = dir.path("estimate.xls");
  {
    auto book = openHiddenWorkbook(path);
    auto sheet = book->sheet("見積シート");
    auto note = sheet->range("E14");
    note->setValue("※フード");
    note->setFontSize("11");
    note->setFontColor(255);
    note->setFontStyle("太字");
    sheet->range("A96", "BA96")->setInteriorColor(10092543);
    auto total = sheet->range("AL18", "AH18");
    total->setMergeCells(true);
    total->setNumberFormatLocal("\\#,##,0");
    total->setHorizontalAlignment(2);
    total->setValue(1234567.0);
    sheet->range("A17", "AU17")->setBorderLineStyle(4, 9);
    sheet->range("G20", "I21")->setBorderLineStyle(4, 1);  // each cell's bottom, not only the range's
    for (int row : {40, 42, 44, 46}) {  // the same setting again and again: sent together
      sheet->range(QStringLiteral("A%1").arg(row))->setValue("x");
      sheet->range(QStringLiteral("A%1").arg(row), QStringLiteral("C%1").arg(row))->setBorderLineStyle(3, 9);
    }
    sheet->range("A30")->setShrinkToFit(true);
    // A merge meeting merged areas takes them in.
    sheet->range("A97", "C97")->setMergeCells(true);
    sheet->range("A98", "C98")->setMergeCells(true);
    sheet->range("A97", "A98")->setMergeCells(true);
    // Merges sent together over rows: one meets a merged area made before and takes it in, the others
    // (in rows with no merged area, too) stay as given.
    sheet->range("D100", "E101")->setMergeCells(true);
    EXPECT_EQ(sheet->range("D100")->value(), "");  // sent
    for (int row : {100, 101, 103, 104}) {
      sheet->range(QStringLiteral("A%1").arg(row), QStringLiteral("B%1").arg(row))->setMergeCells(true);
      sheet->range(QStringLiteral("F%1").arg(row), QStringLiteral("G%1").arg(row))->setMergeCells(true);
    }
    sheet->range("C100", "D100")->setMergeCells(true);
    // A merge of one cell changes nothing, inside a merged area or outside; an unmerge of one cell ends its area.
    sheet->range("D101")->setMergeCells(true);
    sheet->range("H104")->setMergeCells(true);
    sheet->range("A106", "B106")->setMergeCells(true);
    sheet->range("B106")->setMergeCells(false);
    book->sheet("局所換気部材")->setVisible(false);
    EXPECT_EQ(sheet->range("AH18")->value(), "1234567");
    book->saveAs(stored);
  }
  EXPECT_EQ(fileBytes(path), before);
  const QString xml = storedXml(stored);
  auto look = [&](const char* cell, const char* attribute) {
    return testing::cellLook(xml, "見積シート", cell).value(attribute);
  };
  const QString hair = "0.06pt solid #000000", thin = "0.74pt solid #000000";
  EXPECT_EQ(look("E14", "fo:color"), "#ff0000");
  EXPECT_EQ(look("E14", "fo:font-weight"), "bold");
  EXPECT_EQ(look("E14", "style:font-weight-asian"), "bold");
  EXPECT_EQ(look("E14", "style:font-size-asian"), "11pt");
  EXPECT_EQ(look("BA96", "fo:background-color"), "#ffff99");
  EXPECT_EQ(look("AH18", "table:number-columns-spanned"), "5");
  EXPECT_EQ(look("AH18", "number:grouping"), "true");
  EXPECT_EQ(look("AH18", "fo:text-align"), "start");
  EXPECT_EQ(look("AU17", "fo:border-bottom"), hair);
  EXPECT_EQ(look("H20", "fo:border-bottom"), thin);
  EXPECT_EQ(look("I21", "fo:border-bottom"), thin);
  EXPECT_EQ(look("C44", "fo:border-top"), hair);
  EXPECT_EQ(look("A46", "fo:border-top"), hair);
  EXPECT_NE(look("B45", "fo:border-top"), hair);
  EXPECT_EQ(look("A30", "style:shrink-to-fit"), "true");
  EXPECT_EQ(look("A97", "table:number-columns-spanned"), "3");
  EXPECT_EQ(look("A97", "table:number-rows-spanned"), "2");
  for (const char* cell : {"A100", "F100", "A101", "F101", "A103", "F103", "A104", "F104"}) {
    EXPECT_EQ(look(cell, "table:number-columns-spanned"), "2") << cell;
    EXPECT_EQ(look(cell, "table:number-rows-spanned"), "1") << cell;
  }
  EXPECT_EQ(look("C100", "table:number-columns-spanned"), "3");
  EXPECT_EQ(look("C100", "table:number-rows-spanned"), "2");
  for (const char* cell : {"H104", "A106"}) EXPECT_EQ(look(cell, "table:number-columns-spanned"), "") << cell;
  EXPECT_TRUE(xml.contains("1,234,567"));
  EXPECT_TRUE(xml.contains("table:display=\"false\""));  // the hidden sheet
}

// Rows inserted like the row above take over its one-row merged areas; a block merged over several rows
// and the rows below stay as they were.
TEST_F(Office, RowsInsertedLikeTheRowAboveTakeItsMerges) {
  const QString path = dir.path("template.xls");
  makeWorkbook(path, {{"見積シート", {{"a"}, {"1", "品名", "", "", "", "5", "", "区分", "", "9"}, {"next"}}}});
  const QString stored = dir.path("estimate.xls");
  {
    auto book = openHiddenWorkbook(path);
    auto sheet = book->sheet("見積シート");
    sheet->range("B2", "D2")->setMergeCells(true);
    sheet->range("F2", "G2")->setMergeCells(true);
    sheet->range("H1", "I2")->setMergeCells(true);
    sheet->insertRowsLikeAbove(3, 2);
    sheet->range("F3")->setValue("7");
    book->saveAs(stored);
  }
  const QString xml = storedXml(stored);
  auto look = [&](const char* cell, const char* attribute) {
    return testing::cellLook(xml, "見積シート", cell).value(attribute);
  };
  const struct {
    const char *cell, *columns, *rows;
  } cases[] = {{"B3", "3", "1"}, {"B4", "3", "1"}, {"F3", "2", "1"}, {"F4", "2", "1"}, {"H3", "", ""},
               {"B2", "3", "1"}, {"H1", "2", "2"}, {"A5", "", ""},   {"B5", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(look(c.cell, "table:number-columns-spanned"), c.columns) << c.cell;
    EXPECT_EQ(look(c.cell, "table:number-rows-spanned"), c.rows) << c.cell;
  }
  EXPECT_EQ(openHiddenWorkbook(stored)->sheet("見積シート")->range("F3")->value(), "7");
}

// Formats go out grouped by setting; where two meet on a cell, the later one still wins.
TEST_F(Office, LaterFormatsWinWhereTheyMeet) {
  const QString path = dir.path("template.xls");
  makeWorkbook(path, {{"見積シート", {{"a"}}}});
  const QString stored = dir.path("estimate.xls");
  {
    auto book = openHiddenWorkbook(path);
    auto sheet = book->sheet("見積シート");
    for (int row = 1; row <= 20; ++row) {  // alternating colours: two settings over many cells
      sheet->cells(row, 1)->setValue(QString::number(row));
      sheet->cells(row, 1)->setFontColor(row % 2 ? 255 : 16711680);
    }
    sheet->range("A30")->setFontColor(255);
    sheet->range("A30", "C30")->setFontColor(16711680);
    sheet->range("C30")->setFontColor(255);
    sheet->range("B30")->setFontStyle("太字");
    sheet->range("A32", "B32")->setMergeCells(true);
    sheet->range("A32", "B32")->setMergeCells(false);
    sheet->range("B32", "C32")->setMergeCells(true);
    sheet->range("B32")->setBorderLineStyle(4, 1);
    sheet->range("A34", "C34")->setBorderLineStyle(4, 1);
    sheet->range("B34")->setBorderLineStyle(4, -4142);
    book->saveAs(stored);
  }
  const QString xml = storedXml(stored);
  auto look = [&](const QString& cell, const char* attribute) {
    return testing::cellLook(xml, "見積シート", cell).value(attribute);
  };
  for (int row = 1; row <= 20; ++row)
    EXPECT_EQ(look(QStringLiteral("A%1").arg(row), "fo:color"), row % 2 ? "#ff0000" : "#0000ff") << row;
  EXPECT_EQ(look("A30", "fo:color"), "#0000ff");
  EXPECT_EQ(look("B30", "fo:color"), "#0000ff");
  EXPECT_EQ(look("B30", "fo:font-weight"), "bold");
  EXPECT_EQ(look("C30", "fo:color"), "#ff0000");
  EXPECT_EQ(look("A32", "table:number-columns-spanned"), "");
  EXPECT_EQ(look("B32", "table:number-columns-spanned"), "2");
  EXPECT_EQ(look("A34", "fo:border-bottom"), "0.74pt solid #000000");
  EXPECT_NE(look("B34", "fo:border-bottom"), "0.74pt solid #000000");
  EXPECT_EQ(look("C34", "fo:border-bottom"), "0.74pt solid #000000");
}

// Our office speaks Japanese to the user: its menus and the language of a produced workbook.
TEST_F(Office, ProducedWorkbookOpensInAJapaneseOffice) {
  const QString path = dir.path("雛形.xls");
  makeWorkbook(path, {{"見積シート", {{"a"}}}});
  const QString stored = dir.path("見積.xls");
  {
    auto app = newApplication();
    auto book = app->workbooks().open(path);
    book->sheet("見積シート")->range("B2")->setValue("1234.5");
    book->saveAs(stored);
    app->quit();
  }
  EXPECT_EQ(documentLanguage(stored), "ja-JP");
  for (const auto& [command, text] : std::vector<std::pair<QString, QString>>{{".uno:PickList", "ファイル"},
                                                                             {".uno:Save", "保存"}})
    EXPECT_TRUE(officeMenuText(command).startsWith(text)) << officeMenuText(command).toStdString();
}

TEST_F(Office, HiddenXlsxRowsFormulasAndBorders) {
  const QString path = dir.path("エネルギー消費性能計算表_雛形.xlsx");
  QList<QStringList> data(30);
  data[27] = {"", "1"};
  data[28] = {"", "2"};
  data[29] = {"", "of:=SUM([.B28:.B29])"};
  makeWorkbook(path, {{"熱交換型表紙", {}}, {"熱交換型データ", {}}, {"第1種表紙", {}}, {"第1種データ", data},
                      {"第3種表紙", {}}, {"第3種データ", {}}});
  const QString out = dir.path("エネルギー消費性能計算表.xlsx");
  {
    auto book = openHiddenWorkbook(path);
    auto sheet = book->sheetAt(3);
    sheet->range("C28")->setInteriorColor(255);
    sheet->insertRows(29, 2);  // inside the summed rows: the sum grows; new rows look like the one above
    EXPECT_EQ(sheet->range("B32")->formula(), "=SUM(B28:B31)");
    sheet->range("T29")->setValue("5.5");
    sheet->range("Y29")->setValue("2");
    sheet->range("AA29")->setValue("=T29*Y29");
    for (const char* cell : {"B29", "G29", "K29", "P29", "T29", "V29", "Y29", "AA29", "AD29"})
      sheet->range(cell)->setShrinkToFit(true);
    for (const char* cell : {"K29", "P29", "T29", "V29", "Y29", "AA29", "AD29"}) sheet->range(cell)->setHorizontalAlignment(3);
    sheet->range("V29")->setNumberFormatLocal("0.0");
    sheet->range("AB29")->setNumberFormatLocal("0.00");
    sheet->range("B29")->setBorder(BorderSide::Left, BorderLine::Thin);
    for (const char* cell : {"G29", "K29", "P29", "T29", "V29"}) sheet->range(cell)->setBorder(BorderSide::Left, BorderLine::Hair);
    sheet->range("Y29")->setBorder(BorderSide::Left, BorderLine::Double);
    sheet->range("Y30", "AG30")->setBorder(BorderSide::Top, BorderLine::Medium);
    sheet->range("B29")->setInteriorColor(16510410);
    book->setActiveSheet(2);
    for (const char* name : {"熱交換型表紙", "熱交換型データ", "第3種表紙", "第3種データ"}) book->deleteSheet(name);
    book->saveAs(out);
  }
  auto again = openHiddenWorkbook(out);
  ASSERT_EQ(again->sheetCount(), 2);
  EXPECT_EQ(again->sheetAt(1)->name(), "第1種データ");
  EXPECT_EQ(again->sheetAt(1)->range("AA29")->value(), "11");
  EXPECT_EQ(again->sheetAt(1)->range("AA29")->formula(), "=T29*Y29");
  EXPECT_EQ(again->sheetAt(1)->range("B32")->value(), "3");
  const QString xml = storedXml(out);
  auto look = [&](const char* cell, const char* attribute) {
    return testing::cellLook(xml, "第1種データ", cell).value(attribute);
  };
  EXPECT_EQ(look("B29", "fo:border-left"), "0.74pt solid #000000");
  EXPECT_EQ(look("B29", "fo:background-color"), "#caedfb");
  EXPECT_EQ(look("V29", "fo:border-left"), "0.06pt solid #000000");
  EXPECT_EQ(look("V29", "style:shrink-to-fit"), "true");
  EXPECT_EQ(look("V29", "fo:text-align"), "center");
  EXPECT_EQ(look("V29", "number:decimal-places"), "1");
  EXPECT_EQ(look("AB29", "number:decimal-places"), "2");
  EXPECT_EQ(look("Y29", "fo:border-left"), "1.76pt double-thin #000000");
  EXPECT_EQ(look("AD30", "fo:border-top"), "1.76pt solid #000000");
  EXPECT_EQ(look("C30", "fo:background-color"), "#ff0000");
  EXPECT_NE(look("C31", "fo:background-color"), "#ff0000");
}

TEST_F(Office, SheetWriteBackKeepsTheXlsAndIsWholeOrNothing) {
  const QString master = dir.path("Tolvernaxis_Master.xls");
  makeWorkbook(master, {{"ファンマスタ", {{"CD"}, {"F1"}}}, {"居室マスタ", {{"室名"}, {"居間"}}}});
  replaceSheet(master, "居室マスタ", {{"室名", "居室区分"}, {"書斎", "○"}});
  EXPECT_TRUE(fileBytes(master).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));  // still an .xls file
  EXPECT_EQ(readSheet(master, "居室マスタ"), (QList<QStringList>{{"室名", "居室区分"}, {"書斎", "○"}}));
  const QByteArray written = fileBytes(master);
  EXPECT_THROW(replaceSheet(master, "部屋", {{"x"}}), Error);
  EXPECT_EQ(fileBytes(master), written);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tolvernaxis_Master.xls"});
}

}  // namespace
// Calls in an order where batching them could change the result, made once sent one by one as made and once
// batched: every cell looks the same.
TEST_F(Office, BatchedCallsLookAsSentOneByOne) {
  const QString path = dir.path("雛形.xls");
  makeWorkbook(path, {{"見積シート", {{"a"}}}});
  struct Step {
    const char* what;
    std::function<void(Sheet&)> call;
  };
  const std::vector<Step> steps = {
      // A format, then a value that would set its cell's format itself.
      {"literal number text", [](Sheet& s) { s.range("A1")->setNumberFormatLocal("\\#,##,0"); s.range("A1")->setLiteral("0120"); }},
      {"currency text", [](Sheet& s) { s.range("A2", "C2")->setNumberFormatLocal("\\#,##,0"); s.range("A2")->setValue("￥177,600"); }},
      {"percent", [](Sheet& s) { s.range("A3")->setNumberFormatLocal("0.0"); s.range("A3")->setValue("50%"); }},
      {"plain number", [](Sheet& s) { s.range("A4")->setNumberFormatLocal("0.0"); s.range("A4")->setValue("12"); }},
      // A value first, then a format over it.
      {"format after text", [](Sheet& s) { s.range("A5")->setLiteral("0120"); s.range("A5")->setNumberFormatLocal("0.0"); }},
      // Borders of different sides over the same cells, and the line between cells of a range.
      {"borders", [](Sheet& s) {
         s.range("B7")->setBorder(BorderSide::Left, BorderLine::Hair);
         s.range("B7", "E7")->setBorder(BorderSide::Right, BorderLine::Thin);
         s.range("C7")->setBorder(BorderSide::Left, BorderLine::Double);
         s.range("B7", "E7")->setBorder(BorderSide::Bottom, BorderLine::Medium);
         s.range("D7")->setBorder(BorderSide::Left, BorderLine::Thin);
       }},
      // Formulas that go out with the values and ones that go through the parser, over values written before.
      {"formulas", [](Sheet& s) {
         s.range("A12")->setValue("=A4*2");
         s.range("A13")->setValue("=SUM(A3:A4)");
         s.range("A14")->setValue("=(MAX($A$3:A4)-A4)/2+-1.5");
         s.range("A15")->setValue("=MIN(A3,A4)");
         s.range("A16")->setValue("=AMJ1+A4");
       }},
      // Merged areas with borders and settings before and after the merge.
      {"merges", [](Sheet& s) {
         s.range("B9", "D9")->setBorder(BorderSide::Bottom, BorderLine::Thin);
         s.range("B9", "D9")->setMergeCells(true);
         s.range("B9")->setHorizontalAlignment(3);
         s.range("B9", "D9")->setBorder(BorderSide::Right, BorderLine::Medium);
         s.range("B10", "D10")->setMergeCells(true);
         s.range("C10", "E10")->setMergeCells(true);
         s.range("B10")->setInteriorColor(10092543);
       }},
  };
  // Batched: run by the office in one call per batch, or (inOffice false) each call of a batch on its own.
  auto build = [&](bool plain, bool inOffice, const QString& out) {
    setPlainWrites(plain);
    setOfficeBatches(inOffice);
    auto book = openHiddenWorkbook(path);
    auto sheet = book->sheet("見積シート");
    for (const Step& step : steps) step.call(*sheet);
    book->saveAs(out);
    setPlainWrites(false);
    setOfficeBatches(true);
    return storedXml(out);
  };
  const QString plain = build(true, false, dir.path("plain.xls"));
  for (const bool inOffice : {false, true}) {
    const QString batched = build(false, inOffice, dir.path(inOffice ? "inoffice.xls" : "onebyone.xls"));
    for (const char* cell : {"A1", "A2", "B2", "A3", "A4", "A5", "A12", "A13", "A14", "A15", "A16", "B7", "C7", "D7", "E7", "F7", "B9", "D9", "B10", "C10", "E10"})
      EXPECT_EQ(testing::cellLook(batched, "見積シート", cell), testing::cellLook(plain, "見積シート", cell)) << cell << " " << inOffice;
    EXPECT_EQ(testing::cellLook(batched, "見積シート", "A1").value("office:value-type"), "string");  // "0120" stays text
    EXPECT_EQ(testing::cellLook(batched, "見積シート", "A14").value("office:value"), "-1.5");  // (12 - 12) / 2 - 1.5
    EXPECT_EQ(testing::cellLook(batched, "見積シート", "C10").value("table:number-columns-spanned"), "");  // taken in
  }
}

// A batch the office refuses part of (cells of a protected sheet) fails as the call would: naming the cells,
// in plain words, whether the office runs the batch or takes its calls one by one.
TEST_F(Office, ARefusedBatchNamesItsCellsPlainly) {
  const QString path = dir.path("保護.fods");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(testing::flatOds({{"見積シート", {{"1"}}}})
                 .replace("table:name=\"見積シート\"", "table:name=\"見積シート\" table:protected=\"true\"")
                 .toUtf8());
  file.close();
  QStringList messages;
  for (const bool inOffice : {false, true}) {
    setOfficeBatches(inOffice);
    auto book = openHiddenWorkbook(path);
    auto sheet = book->sheet("見積シート");
    sheet->range("B2")->setValue("1");
    sheet->range("C2")->setValue("2");
    try {
      sheet->range("B2")->value();
      ADD_FAILURE() << "no failure reported, in office: " << inOffice;
    } catch (const Error& e) {
      messages << e.message();
    }
    setOfficeBatches(true);
  }
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[1], messages[0]);
  for (const QString& m : messages) {
    EXPECT_TRUE(m.contains("B2:C2")) << m.toStdString();
    EXPECT_FALSE(m.contains("com.sun.star") || m.contains("Type:") || m.contains("Message:")) << m.toStdString();
  }
}

}  // namespace automation
