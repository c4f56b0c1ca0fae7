#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "main/MasterTables.h"
#include "platform/TextGrid.h"
#include "platform/XlsReader.h"
#include "tests/support/TestSupport.h"

namespace {

using Rows = std::vector<QStringList>;

Rows contents(const TextGrid& g) {
  Rows out;
  for (int r = 0; r < g.rowCount(); ++r) out.push_back(g.rowTexts(r));
  return out;
}

// A grid that already holds something, so a load has to replace it.
void fillOld(TextGrid& g) {
  g.setColCount(6);
  g.setRowCount(6);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) g.setCell(c, r, "old");
}

XlsSheet sheetOf(const QString& caption, const Rows& rows) {
  XlsSheet s(caption);
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < rows[size_t(r)].size(); ++c)
      if (rows[size_t(r)][c] != "<none>") s.setCell(r, c, rows[size_t(r)][c]);
  return s;
}

TEST(MasterLoad, SheetToGridRules) {
  testsupport::ensureApp();
  const XlsWorkbook file = XlsWorkbook::load(QStringLiteral(TV_BINARY_DIR "/fixtures/xls_fixtures.xls"));
  // Formatted empty cells and formula cells as a spreadsheet application saves them.
  const XlsWorkbook saved = XlsWorkbook::load(QStringLiteral(TV_BINARY_DIR "/fixtures/xlsdiff/features.xls"));
  // Sheets built in memory: empty texts where no file is needed to show the rule, repeated captions.
  const XlsWorkbook memory({
      sheetOf("重複", {{"CD"}, {"first"}}),
      sheetOf("空のキー", {{"CD", "名前"}, {"K1", "a"}, {"", "b"}, {"K3", "c"}}),
      sheetOf("先頭が空文字", {{"", "名前"}, {"X1", "a"}}),
      sheetOf("重複", {{"CD"}, {"second"}}),
  });
  struct Case {
    const char* what;
    const XlsWorkbook& book;
    QString caption;
    bool found;
    int cols;
    Rows rows;
  };
  const Rows old(6, QStringList(6, "old"));
  const std::vector<Case> cases = {
      {"a missing key ends the table; rows below it are ignored",
       file,
       "キー欠け",
       true,
       2,
       {{"CD", "名前"}, {"A1", "one"}, {"A2", "two"}}},
      {"a missing third header cell gives two columns",
       file,
       "見出し欠け",
       true,
       2,
       {{"CD", "名前"}, {"H1", "a"}, {"H2", "d"}}},
      {"cells missing from short rows read as empty texts",
       file,
       "短い行",
       true,
       4,
       {{"CD", "名前", "区分", "備考"}, {"B1", "", "", ""}, {"B2", "x", "", ""}, {"B3", "x", "", "z"}}},
      {"a missing first header cell gives one row without columns", file, "見出し先頭空", true, 0, {{}}},
      {"a missing sheet leaves the table as it was", file, "ないシート", false, 6, old},
      {"captions are compared exactly", file, "キー欠け ", false, 6, old},
      {"formatted empty header cells count, inside the header and at its end; a formatted empty key ends "
       "the table",
       saved,
       "書式付き空白",
       true,
       6,
       {{"室名", "居室区分", "換気対象", "", "使用区分", ""},
        {"リビング", "○", "○", "", "○", ""},
        {"トイレ", "", "", "○", "○", ""}}},
      {"formula cells give their stored results; a key formula giving an empty text ends the table",
       saved,
       "数式",
       true,
       7,
       {{"CD", "単価", "区分", "真偽", "エラー", "空文字", "小数"},
        {"F001", "18500", "○", "TRUE", "#DIV/0!", "", "2312.5"},
        {"F002", "-18500", "給気ファン", "FALSE", "#N/A", "", "0.333333333333333"},
        {"F003", "1099511627776", QString(5000, u'長'), "TRUE", "#VALUE!", QString(9000, u'x'), "0.3"}}},
      {"an empty key text ends the table", memory, "空のキー", true, 2, {{"CD", "名前"}, {"K1", "a"}}},
      {"an empty first header cell gives one empty row", memory, "先頭が空文字", true, 2, {{"", ""}}},
      {"the first of two sheets with the same caption is used", memory, "重複", true, 1, {{"CD"}, {"first"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextGrid grid;
    fillOld(grid);
    EXPECT_EQ(LoadSheetToGrid(c.book, c.caption, grid), c.found);
    EXPECT_EQ(grid.colCount(), c.cols);
    EXPECT_EQ(grid.rowCount(), int(c.rows.size()));
    if (c.cols > 0) {
      EXPECT_EQ(contents(grid), c.rows);
    }
  }
}

TEST(MasterLoad, ReloadReplacesAnEarlierLoad) {
  testsupport::ensureApp();
  const XlsWorkbook before({sheetOf("居室マスタ", {{"室名", "居室区分"}, {"リビング", "○"}, {"トイレ", ""}})});
  const XlsWorkbook after({sheetOf("居室マスタ", {{"室名"}, {"和室"}})});
  TextGrid grid;
  ASSERT_TRUE(LoadSheetToGrid(before, "居室マスタ", grid));
  ASSERT_TRUE(LoadSheetToGrid(after, "居室マスタ", grid));
  EXPECT_EQ(contents(grid), Rows({{"室名"}, {"和室"}}));
  grid.setColCount(2);  // nothing of the first load may come back
  grid.setRowCount(3);
  EXPECT_EQ(contents(grid), Rows({{"室名", ""}, {"和室", ""}, {"", ""}}));
}

TEST(MasterLoad, TenSheetsGoToTheirTablesAndMissingOnesKeepTheCaption) {
  testsupport::ensureApp();
  std::vector<XlsSheet> sheets;
  for (int i = kMasterTableCount - 1; i >= 0; --i) {  // workbook order must not matter
    const QString name = masterSheetName(MasterTable(i));
    if (MasterTable(i) != MasterTable::Colour) sheets.push_back(sheetOf(name, {{"見出し"}, {name}}));
  }
  const XlsWorkbook book(std::move(sheets));

  std::array<std::unique_ptr<TextGrid>, kMasterTableCount> owned;
  std::array<TextGrid*, kMasterTableCount> grids{};
  for (int i = 0; i < kMasterTableCount; ++i) {
    owned[size_t(i)] = std::make_unique<TextGrid>();
    fillOld(*owned[size_t(i)]);
    grids[size_t(i)] = owned[size_t(i)].get();
  }
  grids[size_t(MasterTable::Duct)] = nullptr;  // a table the caller does not have

  InitMasterTables(grids);
  LoadMasterTables(book, grids);

  for (int i = 0; i < kMasterTableCount; ++i) {
    const auto t = MasterTable(i);
    const TextGrid& g = *owned[size_t(i)];
    SCOPED_TRACE(masterSheetName(t).toStdString());
    if (t == MasterTable::Duct) {
      EXPECT_EQ(g.cell(0, 0), "old");
    } else if (t == MasterTable::Colour) {
      EXPECT_EQ(contents(g), Rows({{"色マスタ"}}));
    } else {
      EXPECT_EQ(contents(g), Rows({{"見出し"}, {masterSheetName(t)}}));
    }
  }
  EXPECT_EQ(masterTableName(MasterTable::Fan), "fanMaster");
  EXPECT_EQ(masterTableName(MasterTable::Duct), "ductMaster");
  EXPECT_EQ(masterTableName(MasterTable::DuctCurve60), "fanCurve60Master");
}

}  // namespace
