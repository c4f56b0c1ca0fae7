// The recording fake: what callers' tests rely on (records, scripted reads, the failure switch).
#include "automation/FakeOffice.h"

#include <gtest/gtest.h>

#include <functional>
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

const QString kTemplate = QStringLiteral("/t/圧力損失計算表.xls");

// Each test gets its own office holding the template with two sheets and "120" in B26 of the
// calculation sheet. `use` is declared after `office`, so it is destroyed first and the office
// outlives it.
class FakeOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeBook& book = office.addFile(kTemplate, {"圧力損失計算表", "圧力損失実計算"});
    book.sheet("圧力損失実計算")->setCell("B26", "120");
  }
  FakeOffice office;
  ScopedBackend use{office};
};

// Each case's calls must log exactly the expected lines in order: writes show "= value", reads "->
// result", texts are quoted, numbers and booleans bare, and sheet-level calls carry the sheet name
// before "!".
TEST_F(FakeOfficeTest, RecordsCallSequencesAsGiven) {
  struct Case {
    const char* name;
    std::function<void()> run;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"values, reads and sheets",
       [] {
         auto app = newApplication();
         auto book = app->workbooks().open(kTemplate);
         auto form = book->sheet("圧力損失計算表");
         auto calc = book->sheet("圧力損失実計算");
         form->range("F4")->setValue("2");
         // cells takes row then column: Cells(26,2) below reads the "120" that SetUp put in B26.
         calc->cells(27, 2)->setValue(35.5);
         EXPECT_EQ(calc->cells(26, 2)->value(), "120");
         // This answer comes from readHook, which is set before the cases run.
         EXPECT_EQ(calc->range("D28")->value(), "TRUE");  // scripted
         form->copy();
         book->sheet("圧力損失計算表 (2)")->setName("1階居間_圧力損失計算表");
         form->setVisible(false);
         app->setDisplayAlerts(false);
         app->setVisible(true);
       },
       {R"(CreateObject("Excel.Application"))", R"(Workbooks.Open("/t/圧力損失計算表.xls"))",
        R"(Sheets.Item("圧力損失計算表"))", R"(Sheets.Item("圧力損失実計算"))",
        R"(圧力損失計算表!Range("F4").Value = "2")", R"(圧力損失実計算!Cells(27,2).Value = 35.5)",
        R"(圧力損失実計算!Cells(26,2).Value -> "120")", R"(圧力損失実計算!Range("D28").Value -> "TRUE")",
        R"(圧力損失計算表.Copy)", R"~(Sheets.Item("圧力損失計算表 (2)"))~",
        R"~(圧力損失計算表 (2).Name = "1階居間_圧力損失計算表")~", R"(圧力損失計算表.Visible = false)",
        R"(Application.DisplayAlerts = false)", R"(Application.Visible = true)"}},
      {"formats, dialog and quit",
       [] {
         auto app = newApplication();
         auto sheet = app->workbooks().open(kTemplate, 0, true)->sheet("圧力損失計算表");
         auto total = sheet->range("AH18", "AL18");
         total->setMergeCells(true);
         total->setNumberFormatLocal("\\#,##,0");
         total->setHorizontalAlignment(2);
         sheet->range("A17", "A16")->setBorderLineStyle(1, 9);
         auto note = sheet->range("E14");
         note->setLiteral("=x");
         note->setFontSize("11");
         note->setFontColor(255);
         note->setFontStyle("太字");
         note->setInteriorColor(10092543);
         note->setShrinkToFit(false);
         app->showSaveAsDialog();
         app->quit();
       },
       {R"(CreateObject("Excel.Application"))", R"(Workbooks.Open("/t/圧力損失計算表.xls", 0, true))",
        R"(Sheets.Item("圧力損失計算表"))", R"(圧力損失計算表!Range("AH18","AL18").MergeCells = true)",
        R"(圧力損失計算表!Range("AH18","AL18").NumberFormatLocal = "\#,##,0")",
        R"(圧力損失計算表!Range("AH18","AL18").HorizontalAlignment = 2)",
        R"(圧力損失計算表!Range("A17","A16").Borders(1).LineStyle = 9)",
        R"(圧力損失計算表!Range("E14").Literal = "=x")", R"(圧力損失計算表!Range("E14").Font.Size = "11")",
        R"(圧力損失計算表!Range("E14").Font.Color = 255)", R"(圧力損失計算表!Range("E14").Font.FontStyle = "太字")",
        R"(圧力損失計算表!Range("E14").Interior.Color = 10092543)",
        R"(圧力損失計算表!Range("E14").ShrinkToFit = false)", R"(Application.Dialogs(5).Show)",
        R"(Application.Quit)"}},
      {"hidden workbook",
       [] {
         // The hidden path logs a single OpenHidden line and no CreateObject.
         auto book = openHiddenWorkbook(kTemplate);
         auto data = book->sheetAt(1);
         data->insertRows(26, 1);
         data->range("B28")->setBorder(BorderSide::Left, BorderLine::Double);
         book->setActiveSheet(0);
         book->deleteSheet("圧力損失計算表");
         book->saveAs("/out/x.xlsx");
       },
       {R"(OpenHidden("/t/圧力損失計算表.xls"))", R"(Sheets.Item(1))", R"(圧力損失実計算.Rows.Insert(26, 1))",
        R"(圧力損失実計算!Range("B28").Borders(1).Line = "double")", R"(Workbook.ActiveSheet = 0)",
        R"(Sheets.Delete("圧力損失計算表"))", R"(Workbook.SaveAs("/out/x.xlsx"))"}},
  };
  // Reads ask the hook first; nullopt falls back to the stored cell, so only D28 on the
  // calculation sheet is scripted.
  office.readHook = [](const QString& sheet, const QString& cell) -> std::optional<QString> {
    if (sheet == "圧力損失実計算" && cell == "D28") return QStringLiteral("TRUE");
    return std::nullopt;
  };
  for (const Case& c : cases) {
    // Clearing per case makes each expected list start at that case's first call.
    office.clearLog();
    c.run();
    EXPECT_EQ(office.log(), c.expected) << c.name;
  }
  ASSERT_NE(office.file("/out/x.xlsx"), nullptr);
  EXPECT_EQ(office.file("/out/x.xlsx")->sheets.size(), 1);
  EXPECT_EQ(office.file("/out/x.xlsx")->sheets[0].cell("B27"), "120");  // moved down by the insert
}

// A guarded block as the callers write it: a failure quits the instance after switching alerts off.
bool guardedOutput() {
  // Starting the application sits outside the try, so its failure reaches the caller without any
  // cleanup calls.
  auto app = newApplication();
  try {
    auto sheet = app->workbooks().open(kTemplate)->sheet("圧力損失計算表");
    sheet->range("F3")->setValue("内壁");
    sheet->range("F4")->setValue("2");
    app->setVisible(true);
    return true;
  } catch (const Error&) {
    // Alerts go off before the quit; the log check below expects this order.
    app->setDisplayAlerts(false);
    app->quit();
    return false;
  }
}

TEST_F(FakeOfficeTest, NthCallFailsAndTheGuardQuits) {
  // Each pass uses a fresh office, so counting restarts at 1: CreateObject, Open, Sheets.Item, the
  // F3 write, the F4 write and Visible are calls 1 to 6. The log keeps the n calls up to the
  // failure plus the two cleanup calls.
  for (int n = 2; n <= 6; ++n) {
    FakeOffice fresh;
    fresh.addFile(kTemplate, {"圧力損失計算表"});
    ScopedBackend useFresh(fresh);
    fresh.failAt(n);
    EXPECT_FALSE(guardedOutput()) << n;
    const QStringList log = fresh.log();
    ASSERT_EQ(log.size(), n + 2) << n;
    EXPECT_TRUE(log[n - 1].endsWith(" !! failed")) << log[n - 1].toStdString();
    EXPECT_EQ(log.mid(n), (QStringList{"Application.DisplayAlerts = false", "Application.Quit"}));
    // Instances are numbered from 1; the quit marks the instance and closes every book it opened.
    EXPECT_TRUE(fresh.instance(1).quit);
    for (const auto& book : fresh.instance(1).books) EXPECT_FALSE(book->open);
  }
  office.failAt(1);  // the start itself is left to the caller's caller
  EXPECT_THROW(guardedOutput(), Error);
  // No instance exists, since the very first call failed.
  EXPECT_EQ(office.instanceCount(), 0);
  // Here the F4 write fails by its text rather than by its position.
  office.failOn(R"(Range("F4"))");
  EXPECT_FALSE(guardedOutput());
  EXPECT_TRUE(office.log().contains(R"(圧力損失計算表!Range("F4").Value = "2" !! failed)"));
}

// An unregistered path throws and its call is recorded as failed; an unknown sheet name throws on
// lookup and on delete.
TEST_F(FakeOfficeTest, MissingFileAndSheetFail) {
  auto app = newApplication();
  EXPECT_THROW(app->workbooks().open("/t/none.xls"), Error);
  EXPECT_TRUE(office.calls().last().failed);
  auto book = app->workbooks().open(kTemplate);
  EXPECT_THROW(book->sheet("見積シート"), Error);
  EXPECT_THROW(book->deleteSheet("見積シート"), Error);
}

// The three instances end when their handles leave the scope: a visible one keeps its book usable,
// a hidden one closes it, and one that quit has closed it already.
TEST_F(FakeOfficeTest, InstancesKeepOrCloseTheirBooks) {
  std::shared_ptr<Workbook> shown, hidden, quitted;
  {
    auto a = newApplication();
    auto b = newApplication();
    auto c = newApplication();
    shown = a->workbooks().open(kTemplate);
    hidden = b->workbooks().open(kTemplate);
    quitted = c->workbooks().open(kTemplate);
    a->setVisible(true);
    c->setVisible(true);
    c->quit();
  }
  EXPECT_NO_THROW(shown->sheet("圧力損失計算表")->range("A1")->setValue("x"));
  EXPECT_THROW(hidden->sheet("圧力損失計算表"), Error);
  EXPECT_THROW(quitted->sheet("圧力損失計算表"), Error);
  EXPECT_TRUE(office.instance(1).released);
  EXPECT_EQ(office.file(kTemplate)->sheet("圧力損失計算表")->cell("A1"), "");  // the file is untouched
}

// Each copy goes just before the original and gets a suffix no sheet has: renaming the first copy
// frees " (2)", so the next two copies become (2) and (3). Copies carry the original's cells, and
// a rename onto another sheet's name throws.
TEST_F(FakeOfficeTest, CopiesArePlacedBeforeAndNumbered) {
  auto book = openHiddenWorkbook(kTemplate);
  auto form = book->sheet("圧力損失計算表");
  form->range("A1")->setValue("1階");
  form->copy();
  book->sheet("圧力損失計算表 (2)")->setName("1階居間_圧力損失計算表");
  form->copy();
  form->copy();
  QStringList names;
  for (int i = 0; i < book->sheetCount(); ++i) names << book->sheetAt(i)->name();
  EXPECT_EQ(names, (QStringList{"1階居間_圧力損失計算表", "圧力損失計算表 (2)", "圧力損失計算表 (3)", "圧力損失計算表",
                                "圧力損失実計算"}));
  EXPECT_EQ(book->sheet("圧力損失計算表 (3)")->range("A1")->value(), "1階");
  EXPECT_THROW(form->setName("圧力損失実計算"), Error);
}

}  // namespace
}  // namespace automation
