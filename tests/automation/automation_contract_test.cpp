// What callers rely on, run against both backends: the recording fake and LibreOffice Calc.
#include <QDate>

#include "WorkbookFiles.h"
#include "automation/FakeOffice.h"
#include "automation/LibreOffice.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace automation {
namespace {

using testing::TestSheet;

// Each test runs once per backend named by the parameter, and use_ holds a ScopedBackend over
// fake_ only for "Fake". The SetUp template has A1 "abc" and B1 "120" on 見積シート and C1 "x" on
// 機材選定表, and later tests read these back.
class Contract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (fake()) use_.emplace(fake_);
    base_ = dir_.path("雛形 テンプレート.xls");
    makeTemplate(base_, {{"見積シート", {{"abc", "120"}}}, {"機材選定表", {{"", "", "x"}}}});
  }
  // The office is shut down once, after all tests of the suite, not after each test.
  static void TearDownTestSuite() { shutdownOffice(); }

  bool fake() const { return QString::fromUtf8(GetParam()) == "Fake"; }
  void makeTemplate(const QString& path, const QList<TestSheet>& sheets) {
    // With the real backend the office writes the file; the fake gets the same sheets and their
    // non-empty cells through addFile and setCell instead.
    if (!fake()) return testing::makeWorkbook(path, sheets);
    QStringList names;
    for (const TestSheet& s : sheets) names << s.name;
    FakeBook& book = fake_.addFile(path, names);
    for (const TestSheet& s : sheets)
      for (int r = 0; r < s.rows.size(); ++r)
        for (int c = 0; c < s.rows[r].size(); ++c)
          if (!s.rows[r][c].isEmpty()) book.sheet(s.name)->setCell(cellName(c, r), s.rows[r][c]);
  }
  static QStringList sheetNames(Workbook& book) {
    QStringList names;
    for (int i = 0; i < book.sheetCount(); ++i) names << book.sheetAt(i)->name();
    return names;
  }

  FakeOffice fake_;
  // Declared after fake_, use_ is destroyed before it, so the backend is released while the fake
  // still exists.
  std::optional<ScopedBackend> use_;
  testsupport::TempDir dir_;
  QString base_;
};

// Typed goes through setValue(text), where the office may convert ("007" reads back "7"); Literal
// goes through setLiteral, which keeps "=x" and "123" as text; Number writes a double, and 0.1 +
// 0.2 reads back as "0.3".
TEST_P(Contract, ValuesReadBackAsText) {
  struct Case {
    enum Kind { Typed, Number, Literal } kind;
    QString text;
    double number;
    QString expected;
  };
  const std::vector<Case> cases = {
      {Case::Typed, "abc", 0, "abc"},       {Case::Typed, "12.5", 0, "12.5"},   {Case::Typed, "007", 0, "7"},
      {Case::Typed, "-3", 0, "-3"},         {Case::Typed, " - ", 0, " - "},     {Case::Typed, "1階", 0, "1階"},
      {Case::Number, {}, 50.0, "50"},       {Case::Number, {}, 0.1 + 0.2, "0.3"},
      {Case::Literal, "=x", 0, "=x"},       {Case::Literal, "123", 0, "123"},   {Case::Typed, "", 0, ""},
  };
  auto app = newApplication();
  auto sheet = app->workbooks().open(base_)->sheet("見積シート");
  EXPECT_EQ(sheet->range("A1")->value(), "abc");  // from the template
  EXPECT_EQ(sheet->range("B1")->value(), "120");
  // C11 is the row of the last case, the empty Typed one (11 cases fill C1 to C11), so writing ""
  // must clear this text.
  sheet->range("C11")->setValue("to be emptied");
  // Consecutive writes (one block in the office), then reads.
  for (size_t i = 0; i < cases.size(); ++i) {
    auto cell = sheet->cells(int(i) + 1, 3);
    const Case& c = cases[i];
    if (c.kind == Case::Typed) cell->setValue(c.text);
    else if (c.kind == Case::Number) cell->setValue(c.number);
    else cell->setLiteral(c.text);
  }
  // Writes to E1:H3 after the column C block check that a second block leaves the first intact.
  for (int r = 1; r <= 3; ++r)
    for (int col = 5; col <= 8; ++col) sheet->cells(r, col)->setValue(QString::number(r * 10 + col));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(sheet->cells(int(i) + 1, 3)->value(), cases[i].expected) << i;
  for (int r = 1; r <= 3; ++r)
    for (int col = 5; col <= 8; ++col) EXPECT_EQ(sheet->cells(r, col)->value(), QString::number(r * 10 + col));
  app->quit();
}

// Typed entries the office reads as numbers, dates, times, percentages or booleans, and look-alikes it keeps
// as texts; each written literally stays the text itself.
TEST_P(Contract, TypedEntriesConvertAsTheOfficeDoes) {
  // Dates read back as serial day counts from 1899-12-30; a text without a year such as "1/2"
  // takes the current year, and "1/2/3" is read month/day/year as 2003-01-02.
  const auto day = [](int year, int month, int d) {
    return QString::number(QDate(1899, 12, 30).daysTo(QDate(year, month, d)));
  };
  const int year = QDate::currentDate().year();
  // Each pair is the typed text and its expected value in column C; column D gets the same text
  // through setLiteral and must read back unchanged.
  const std::vector<std::pair<QString, QString>> cases = {
      {"1/2", day(year, 1, 2)},   {"10/20", day(year, 10, 20)},  {"1/2/3", day(2003, 1, 2)},
      {"2026-12-12", day(2026, 12, 12)}, {"12:30", "0.520833333333333"}, {"12:30:15", "0.521006944444444"},
      {"1:2", "0.0430555555555556"},   {"25:00", "1.04166666666667"}, {"12:30 PM", "0.520833333333333"},
      {"50%", "0.5"},             {"5 %", "0.05"},               {"1.5%", "0.015"},
      {"1,000", "1000"},          {"-1,000", "-1000"},            {"12,345,678", "12345678"},
      {"1,000.5", "1000.5"},      {" 5", "5"},                   {"TRUE", "1"},
      {"false", "0"},             {"0012-", "-12"},              {"0012", "12"},
      {"(1)", "-1"},              {"$5", "5"},                   {"1 1/2", "1.5"},
      {"1,00", "1,00"},           {"27,2", "27,2"},              {"13/1", "13/1"},
      {"1/32", "1/32"},           {"2026/1/2", "2026/1/2"},      {"12:75", "12:75"},
      {"1-2", "1-2"},             {"￥100", "￥100"},             {"１２３", "１２３"},
  };
  auto book = openHiddenWorkbook(base_);
  auto sheet = book->sheet("見積シート");
  for (size_t i = 0; i < cases.size(); ++i) {
    sheet->cells(int(i) + 1, 3)->setValue(cases[i].first);
    sheet->cells(int(i) + 1, 4)->setLiteral(cases[i].first);
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(sheet->cells(int(i) + 1, 3)->value(), cases[i].second) << cases[i].first.toStdString();
    EXPECT_EQ(sheet->cells(int(i) + 1, 4)->value(), cases[i].first) << cases[i].first.toStdString();
  }
}

TEST_P(Contract, RangesByCornersInEitherOrder) {
  auto book = openHiddenWorkbook(base_);
  auto sheet = book->sheet("見積シート");
  // The corners are put in order, so "C3","B2" fills B2:C3.
  sheet->range("C3", "B2")->setValue("x");
  for (const char* cell : {"B2", "B3", "C2", "C3"}) EXPECT_EQ(sheet->range(cell)->value(), "x") << cell;
  EXPECT_EQ(sheet->range("D3")->value(), "");
  // cells(27, 2) is B27, and "27,2" stays text, as in the previous test.
  sheet->cells(27, 2)->setValue("27,2");
  EXPECT_EQ(sheet->range("B27")->value(), "27,2");
  // A column without a row is not an address and throws.
  EXPECT_THROW(sheet->range("B"), Error);
}

TEST_P(Contract, SheetsCopiedRenamedAndDeleted) {
  auto book = openHiddenWorkbook(base_);
  auto form = book->sheet("見積シート");
  form->copy();
  // A copy lands just before its original as "見積シート (2)"; once the first copy is renamed, a second
  // copy takes "(2)" again.
  EXPECT_EQ(sheetNames(*book), (QStringList{"見積シート (2)", "見積シート", "機材選定表"}));
  auto copied = book->sheet("見積シート (2)");
  EXPECT_EQ(copied->range("B1")->value(), "120");
  copied->setName("1階居間_見積シート");
  form->copy();
  EXPECT_EQ(sheetNames(*book), (QStringList{"1階居間_見積シート", "見積シート (2)", "見積シート", "機材選定表"}));
  // Renaming onto a taken name throws, and so do looking up or deleting a sheet that is not there.
  EXPECT_THROW(copied->setName("機材選定表"), Error);
  EXPECT_THROW(book->sheet("ない"), Error);
  book->deleteSheet("見積シート (2)");
  EXPECT_THROW(book->deleteSheet("見積シート (2)"), Error);
  // Three remain: the two template sheets and the renamed copy.
  EXPECT_EQ(book->sheetCount(), 3);
}

TEST_P(Contract, SheetNamesTheOtherApplicationRefuses) {
  auto book = openHiddenWorkbook(base_);
  auto sheet = book->sheet("見積シート");
  book->sheet("機材選定表")->setName("Data");
  const QStringList refused = {"",        "1階書斎/納戸_圧力損失計算表", "a\\b", "a[1]", "a*", "a?", "a:b",
                               "Data",    "DATA",                        QString(32, QChar(u'あ')),
                               "'a",      "a'",                          "'"};
  for (const QString& name : refused) {
    EXPECT_THROW(sheet->setName(name), Error) << name.toStdString();
    EXPECT_EQ(sheetNames(*book), (QStringList{"見積シート", "Data"})) << name.toStdString();
  }
  // Each name is read back as set; its own name in another case is no clash.
  const QStringList taken = {QString(31, QChar(u'あ')), "2階寝室_圧力損失計算表", "見積シート (2)", "a'b", "sheet", "SHEET"};
  for (const QString& name : taken) {
    sheet->setName(name);
    EXPECT_EQ(sheet->name(), name);
    EXPECT_EQ(book->sheet(name)->name(), name);
  }
  EXPECT_EQ(sheetNames(*book), (QStringList{"SHEET", "Data"}));
}

// One sheet must stay visible: hiding the last visible one throws, showing a shown sheet changes
// nothing, and the hidden state survives saveAs and reopening.
TEST_P(Contract, LastVisibleSheetStaysVisible) {
  auto book = openHiddenWorkbook(base_);
  auto first = book->sheet("見積シート");
  auto second = book->sheet("機材選定表");
  first->setVisible(false);
  EXPECT_THROW(second->setVisible(false), Error);
  first->setVisible(true);
  second->setVisible(false);
  EXPECT_THROW(first->setVisible(false), Error);
  first->setVisible(true);  // already shown: no change, no error
  const QString stored = dir_.path("表示.xls");
  book->saveAs(stored);
  // Stored with the one sheet hidden: the other stays the only visible one.
  auto again = openHiddenWorkbook(stored);
  EXPECT_THROW(again->sheet("見積シート")->setVisible(false), Error);
  again->sheet("機材選定表")->setVisible(true);
  again->sheet("見積シート")->setVisible(false);
}

TEST_P(Contract, InsertedRowsMoveCellsDown) {
  // Each round opens a fresh workbook; inserting 3 rows at row 2 moves "second" from A2 to A5, and
  // row 0 is refused.
  for (const bool likeAbove : {false, true}) {
    auto book = openHiddenWorkbook(base_);
    auto sheet = book->sheetAt(0);
    sheet->range("A2")->setValue("second");
    if (likeAbove) sheet->insertRowsLikeAbove(2, 3);
    else sheet->insertRows(2, 3);
    EXPECT_EQ(sheet->range("A1")->value(), "abc") << likeAbove;
    EXPECT_EQ(sheet->range("A2")->value(), "") << likeAbove;
    EXPECT_EQ(sheet->range("A5")->value(), "second") << likeAbove;
    EXPECT_THROW(sheet->insertRowsLikeAbove(0, 1), Error);
  }
}

// The stored file keeps only 機材選定表, with its new A5 and the template's C1; the literal written to
// the deleted sheet is gone with it.
TEST_P(Contract, StoredFileReadsBack) {
  const QString stored = dir_.path("出力.xls");
  {
    auto book = openHiddenWorkbook(base_);
    book->sheet("機材選定表")->range("A5")->setValue("12.5");
    book->sheet("見積シート")->range("A5")->setLiteral("=x");
    book->deleteSheet("見積シート");
    book->saveAs(stored);
  }
  auto again = openHiddenWorkbook(stored);
  EXPECT_EQ(sheetNames(*again), QStringList{"機材選定表"});
  EXPECT_EQ(again->sheet("機材選定表")->range("A5")->value(), "12.5");
  EXPECT_EQ(again->sheet("機材選定表")->range("C1")->value(), "x");
}

// Of three instances, other quits and closes its workbook, hidden goes out of scope and its
// workbook fails afterwards too, and the visible shown one keeps its workbook even after reset.
TEST_P(Contract, QuitClosesOnlyThatInstancesWorkbooks) {
  std::shared_ptr<Workbook> kept, quitted, released;
  auto shown = newApplication();
  {
    auto other = newApplication();
    auto hidden = newApplication();
    kept = shown->workbooks().open(base_);
    quitted = other->workbooks().open(base_, 0, true);
    released = hidden->workbooks().open(base_);
    shown->setVisible(true);
    kept->sheet("見積シート")->range("A1")->setValue("shown");
    shown->showSaveAsDialog();  // no dialog without a display: returns at once
    other->setDisplayAlerts(false);
    other->quit();
  }
  EXPECT_THROW(quitted->sheet("見積シート"), Error);
  EXPECT_THROW(released->sheet("見積シート"), Error);
  EXPECT_EQ(kept->sheet("見積シート")->range("A1")->value(), "shown");
  shown.reset();  // let go: a visible instance stays open for the user
  EXPECT_EQ(kept->sheet("見積シート")->range("A1")->value(), "shown");
}

// A missing .xls or .xlsx throws on opening, and readSheet throws for a sheet the template lacks.
TEST_P(Contract, MissingFilesAndSheetsFail) {
  auto app = newApplication();
  EXPECT_THROW(app->workbooks().open(dir_.path("ない.xls")), Error);
  EXPECT_THROW(openHiddenWorkbook(dir_.path("ない.xlsx")), Error);
  EXPECT_THROW(readSheet(base_, "居室マスタ"), Error);
  app->quit();
}

// replaceSheet keeps "=居間" and " " as texts, does not read back the all-empty last row, and drops
// old rows past the new ones ("old"); ファンマスタ stays as it was, and an unknown sheet throws.
TEST_P(Contract, ReplacedSheetKeepsTheOthers) {
  const QString master = dir_.path("Master.xls");
  makeTemplate(master, {{"ファンマスタ", {{"CD", "品番"}, {"F1", "AB-1"}}},
                        {"居室マスタ", {{"室名", "居室区分"}, {"居間", "○"}, {"便所", ""}, {"old", "old"}}}});
  const QList<QStringList> rows = {
      {"室名", "居室区分", "換気対象"}, {"=居間", "○", "123"}, {"書斎", " ", ""}, {"", "", ""}};
  replaceSheet(master, "居室マスタ", rows);
  EXPECT_EQ(readSheet(master, "居室マスタ"), rows.mid(0, 3));  // texts as given; the empty last row is no cell
  EXPECT_EQ(readSheet(master, "ファンマスタ"), (QList<QStringList>{{"CD", "品番"}, {"F1", "AB-1"}}));
  EXPECT_THROW(replaceSheet(master, "ない", rows), Error);
}

// Test names end in the parameter, e.g. Backends/Contract.ValuesReadBackAsText/Fake.
INSTANTIATE_TEST_SUITE_P(Backends, Contract, ::testing::Values("Fake", "LibreOffice"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace automation
