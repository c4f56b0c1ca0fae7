#include <gtest/gtest.h>
#include <QApplication>

#include <functional>
#include <stdexcept>

#include "platform/TextGrid.h"
#include "tests/support/TestSupport.h"

namespace {
QString at(int c, int r) { return QString("%1:%2").arg(c).arg(r); }

void fill(TextGrid& g, int cols, int rows) {
  g.setColCount(cols);
  g.setRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) g.setCell(c, r, at(c, r));
}

struct Cell { int col, row; QString text; };
}  // namespace

TEST(TextGrid, ShapeChangesKeepTheDataThatFits) {
  testsupport::ensureApp();
  struct Case {
    const char* name;
    std::function<void(TextGrid&)> act;
    int cols, rows;
    std::vector<Cell> expect;
  };
  const std::vector<Case> cases = {
      {"grow", [](TextGrid& g) { g.setColCount(6); g.setRowCount(6); }, 6, 6,
       {{3, 3, "3:3"}, {5, 5, ""}, {0, 5, ""}}},
      {"shrink then grow brings nothing back", [](TextGrid& g) { g.setColCount(2); g.setRowCount(2); g.setColCount(4); g.setRowCount(4); },
       4, 4, {{1, 1, "1:1"}, {2, 1, ""}, {1, 2, ""}}},
      {"outside reads empty, writes are ignored", [](TextGrid& g) { g.setCell(9, 9, "x"); g.setCell(-1, 0, "x"); }, 4, 4,
       {{-1, 0, ""}, {4, 0, ""}, {0, 4, ""}, {0, -1, ""}, {3, 3, "3:3"}}},
      {"hidden and zero-width columns keep their data", [](TextGrid& g) {
         g.setColHidden(2, true); g.setColWidth(3, 0); g.setCell(2, 1, "new"); g.setColCount(5); },
       5, 4, {{2, 1, "new"}, {2, 2, "2:2"}, {3, 1, "3:1"}}},
      {"removeRow moves the rows below up", [](TextGrid& g) { g.removeRow(1); }, 4, 3,
       {{0, 1, "0:2"}, {3, 2, "3:3"}, {0, 3, ""}}},
      {"insertRow adds an empty row", [](TextGrid& g) { g.insertRow(1); }, 4, 5,
       {{0, 1, ""}, {0, 2, "0:1"}, {3, 4, "3:3"}}},
      {"row operations outside do nothing", [](TextGrid& g) { g.removeRow(4); g.insertRow(-1); g.insertRow(5); }, 4, 4,
       {{0, 3, "0:3"}}},
      {"clearCells clips to the grid", [](TextGrid& g) { g.clearCells(2, 2, 10, 10); }, 4, 4,
       {{3, 3, ""}, {2, 2, ""}, {1, 2, "1:2"}, {2, 1, "2:1"}}},
      {"clearRowsFrom clears every column, hidden ones too", [](TextGrid& g) { g.setColHidden(3, true); g.clearRowsFrom(2); },
       4, 4, {{0, 1, "0:1"}, {3, 1, "3:1"}, {3, 2, ""}, {0, 3, ""}}},
  };
  for (const auto& c : cases) {
    TextGrid g;
    fill(g, 4, 4);
    c.act(g);
    EXPECT_EQ(g.colCount(), c.cols) << c.name;
    EXPECT_EQ(g.rowCount(), c.rows) << c.name;
    for (const auto& e : c.expect) EXPECT_EQ(g.cell(e.col, e.row), e.text) << c.name << " at " << e.col << "," << e.row;
  }
}

TEST(TextGrid, RowAndColumnTextsReadPastTheEndAsEmpty) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 3, 2);
  EXPECT_EQ(g.rowTexts(1), QStringList({"0:1", "1:1", "2:1"}));
  EXPECT_EQ(g.colTexts(2), QStringList({"2:0", "2:1"}));
  EXPECT_EQ(g.rowTexts(2), QStringList({"", "", ""}));  // one row past the end
}

TEST(TextGrid, HiddenColumnGetsItsWidthBack) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 3, 2);
  g.setColWidth(1, 77);
  g.setColHidden(1, true);
  EXPECT_TRUE(g.isColHidden(1));
  EXPECT_EQ(g.colWidth(1), 77);
  g.setColHidden(1, false);
  EXPECT_EQ(g.colWidth(1), 77);
}

TEST(TextGrid, DefaultRowHeightKeepsRowsWithTheirOwnHeight) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 2, 4);
  g.setRowHeightPx(0, 50);
  g.setDefaultRowHeight(22);
  EXPECT_EQ(g.rowHeight(0), 50);
  EXPECT_EQ(g.rowHeight(2), 22);
  g.setRowCount(6);
  EXPECT_EQ(g.rowHeight(5), 22);
}

TEST(TextGrid, StretchColumnTakesTheSpareWidthButNeverShrinks) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 3, 2);
  for (int c = 0; c < 3; ++c) g.setColWidth(c, 50);
  g.setStretchCol(1);
  g.resize(400, 200);
  g.show();
  const int spare = g.viewport()->width() - 100;
  EXPECT_EQ(g.colWidth(1), spare);
  g.setColWidth(0, 1000);
  EXPECT_EQ(g.colWidth(1), 50);
}

TEST(TextGrid, MergedCellsKeepTheTextsTheyCover) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 11, 3);
  g.mergeCells(0, 0, 2, 1);
  g.mergeCells(2, 0, 9, 1);
  g.mergeCells(8, 1, 5, 1);  // runs past the last column: clipped
  EXPECT_TRUE(g.isMergedOrigin(0, 0));
  EXPECT_TRUE(g.isMergedOrigin(2, 0));
  EXPECT_FALSE(g.isMergedOrigin(1, 0));
  EXPECT_EQ(g.columnSpan(1, 8), 3);
  EXPECT_EQ(g.cell(1, 0), "1:0");
  g.splitAllCells();
  EXPECT_FALSE(g.isMergedOrigin(0, 0));
  EXPECT_FALSE(g.isMergedOrigin(30, 30));
}

TEST(TextGrid, LookIsOverridesThenRule) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 3, 3);
  g.setFixedRows(1);
  g.setHeaderWordWrap(true);
  const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
  g.setCellColor(1, 1, red);
  g.setCellColor(2, 2, red);
  g.setCellFontSize(2, 2, 8);
  g.setCellBold(2, 2, true);
  g.setCellFontColor(0, 2, blue);
  g.lookRule = [&](int col, int row, const QString& text, TextGrid::Look& l) {
    if (col == 1 && text == "1:1") l.background = green;
    if (row == 0) l.alignment = Qt::AlignCenter;
  };
  EXPECT_EQ(g.lookOf(1, 1).background, green);  // the rule has the last word
  EXPECT_EQ(g.lookOf(2, 2).background, red);
  EXPECT_EQ(g.lookOf(0, 2).fontColor, blue);
  EXPECT_TRUE(g.lookOf(1, 0).wrap);
  EXPECT_FALSE(g.lookOf(1, 1).wrap);
  EXPECT_FALSE(g.lookOf(0, 1).background.has_value());

  // What the view draws comes from the same look.
  QAbstractItemModel* m = g.model();
  EXPECT_EQ(m->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), green);
  EXPECT_EQ(m->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  EXPECT_TRUE(m->index(0, 0).data(Qt::BackgroundRole).isValid());  // fixed rows look like headers
  EXPECT_FALSE(m->index(1, 0).data(Qt::BackgroundRole).isValid());
  const QFont f = m->index(2, 2).data(Qt::FontRole).value<QFont>();
  EXPECT_EQ(f.pixelSize(), 8);
  EXPECT_TRUE(f.bold());
}

// ---- editing ----

// The application must exist before the grid member is built.
struct EditingApp {
  EditingApp() { testsupport::ensureApp(); }
};

class Editing : public ::testing::Test, EditingApp {
 protected:
  void SetUp() override {
    fill(g, 4, 4);
    g.canEdit = [](int col, int) { return col != 2; };
    g.editorKind = [](int col, int) { return col == 3 ? TextGrid::Editor::None : TextGrid::Editor::Text; };
    g.validate = [this](int col, int row, QString& text) {
      seen << g.cell(col, row);  // the new text is already in the cell
      if (text == "bad") return false;
      if (text == "throw") throw std::runtime_error("boom");
      if (text == "lower") text = "LOWER";
      return true;
    };
    g.onCellChanged = [this](int col, int row) { log << "changed " + at(col, row); };
    g.onEditDone = [this](int col, int row) { log << "done " + at(col, row); };
  }
  TextGrid g;
  QStringList seen, log;
};

TEST_F(Editing, UserEditRoad) {
  struct Case {
    int col, row;
    QString text;
    bool taken;
    QString cellAfter;
    QStringList seen, log;
  };
  const std::vector<Case> cases = {
      {1, 1, "new", true, "new", {"new"}, {"changed 1:1", "done 1:1"}},
      {1, 1, "lower", true, "LOWER", {"lower"}, {"changed 1:1", "done 1:1"}},
      {1, 2, "bad", false, "1:2", {"bad"}, {"done 1:2"}},
      {1, 3, "1:3", true, "1:3", {}, {"done 1:3"}},  // unchanged: validate does not run
      {2, 1, "x", false, "2:1", {}, {}},             // canEdit false
      {3, 1, "x", false, "3:1", {}, {}},             // no editor
      {1, 0, "x", false, "1:0", {}, {}},             // header row
      {9, 9, "x", false, "", {}, {}},                // outside
  };
  for (const auto& c : cases) {
    seen.clear();
    log.clear();
    EXPECT_EQ(g.userEdit(c.col, c.row, c.text), c.taken) << c.text.toStdString();
    EXPECT_EQ(g.cell(c.col, c.row), c.cellAfter) << c.text.toStdString();
    EXPECT_EQ(seen, c.seen) << c.text.toStdString();
    EXPECT_EQ(log, c.log) << c.text.toStdString();
  }
}

TEST_F(Editing, ExceptionInValidateRestoresTheOldText) {
  EXPECT_THROW(g.userEdit(1, 1, "throw"), std::runtime_error);
  EXPECT_EQ(g.cell(1, 1), "1:1");
  EXPECT_TRUE(g.userEdit(1, 1, "again"));  // the grid is not left mid-commit
}

TEST_F(Editing, CodeChangesFireNothing) {
  g.addCheckBox(0, 1);
  g.onCheckClick = [this](int, int, bool) { log << "check"; };
  g.onClick = [this](int, int) { log << "click"; };
  g.setCell(1, 1, "code");
  g.setChecked(0, 1, true);
  g.clearCells(0, 0, 3, 3);
  g.setRowCount(8);
  g.removeRow(2);
  g.insertRow(2);
  g.setCurrentCell(1, 2);
  EXPECT_TRUE(log.isEmpty()) << log.join(",").toStdString();
  EXPECT_TRUE(seen.isEmpty());
}

TEST(TextGrid, CheckBoxesOnlyInChosenCells) {
  testsupport::ensureApp();
  TextGrid g;
  fill(g, 3, 4);
  g.addCheckBox(0, 2);
  QStringList log;
  g.onCheckClick = [&](int col, int row, bool checked) {
    log << QString("%1 %2").arg(at(col, row)).arg(checked);
    if (row == 2 && checked) g.setChecked(col, row, false);  // a handler that puts it back
  };
  EXPECT_FALSE(g.hasCheckBox(0, 1));
  EXPECT_FALSE(g.isChecked(0, 1));
  EXPECT_FALSE(g.model()->index(1, 0).data(Qt::CheckStateRole).isValid());
  g.setChecked(0, 1, true);  // no box there: nothing
  EXPECT_FALSE(g.isChecked(0, 1));

  g.userToggle(0, 1);
  EXPECT_TRUE(log.isEmpty());
  // A user's tick reaches the model the way the view's delegate sends it.
  g.model()->setData(g.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(log, QStringList({"0:2 1"}));
  EXPECT_FALSE(g.isChecked(0, 2));
  EXPECT_EQ(g.cell(0, 2), "0:2");  // the text stays beside the box

  g.addCheckBox(1, 3, true);
  EXPECT_EQ(g.model()->index(3, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
  g.removeCheckBox(1, 3);
  EXPECT_FALSE(g.hasCheckBox(1, 3));
  EXPECT_FALSE(g.isChecked(1, 3));
}

TEST(TextGrid, DropDownListWidthIsWidestItemPlusSix) {
  testsupport::ensureApp();
  QWidget window;
  window.setFont(QFont(window.font().family(), 20));
  auto* g = new TextGrid(&window);
  const QStringList items = {"a", "中風量タイプファン", "bb"};
  const QFontMetrics fm(window.font());
  EXPECT_EQ(g->dropDownListWidth(items), fm.horizontalAdvance("中風量タイプファン") + 6);
  EXPECT_EQ(g->dropDownListWidth({}), 6);
}

TEST(TextGridLook, HeaderLineBreakMarkIsDrawnAsABreakAndKeptInTheCell) {
  testsupport::ensureApp();
  TextGrid g;
  g.setColCount(1);
  g.setRowCount(2);
  g.setFixedRows(1);
  g.setCell(0, 0, "換気対象範囲\\n(○)");
  g.setCell(0, 1, "a\\nb");
  EXPECT_EQ(g.cell(0, 0), "換気対象範囲\\n(○)");
  EXPECT_EQ(g.model()->index(0, 0).data(Qt::DisplayRole).toString(), "換気対象範囲\n(○)");
  EXPECT_EQ(g.model()->index(1, 0).data(Qt::DisplayRole).toString(), "a\\nb");  // data cells as typed
}

// A wrapping header row grows until its texts fit in their columns and returns to its set height when they
// fit again; a row that does not wrap, or whose texts fit, keeps the height set for it.
TEST(TextGridLook, WrappingHeaderRowsGrowToHoldTheirTexts) {
  testsupport::ensureApp();
  struct Case {
    const char* name;
    bool wrap;
    const char* header;
    int width;
    bool grows;
  };
  const Case cases[] = {
      {"long text, wraps", true, "大風量タイプファン機種", 60, true},
      {"line breaks, wraps", true, "同時給排【DK】\\n熱交換【DKNK】\\n(○)", 93, true},
      {"fits", true, "階", 60, false},
      {"does not wrap", false, "大風量タイプファン機種", 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextGrid g;
    QFont font("Noto Sans CJK JP");
    font.setPixelSize(12);
    g.setFont(font);
    g.setColCount(2);
    g.setRowCount(3);
    g.setFixedRows(1);
    g.setDefaultRowHeight(18);
    g.setHeaderWordWrap(c.wrap);
    g.setColWidth(0, c.width);
    g.setRowHeightPx(0, 20);
    g.setCell(0, 0, c.header);
    g.setCell(1, 0, "No");
    const QString shown = g.model()->index(0, 0).data(Qt::DisplayRole).toString();
    const QFontMetrics fm(font);
    const QRect lines = fm.boundingRect(QRect(0, 0, c.width - 8, 1000), Qt::TextWordWrap, shown);
    if (c.grows) {
      EXPECT_GE(g.rowHeight(0), lines.height());
      // Wide enough for the text, the row returns to its height.
      g.setColWidth(0, 400);
      if (!shown.contains('\n')) {
        EXPECT_EQ(g.rowHeight(0), 20);
      }
    } else {
      EXPECT_EQ(g.rowHeight(0), 20);
    }
    EXPECT_EQ(g.rowHeight(1), 18);  // data rows are never sized by it
  }
}

// Data cells the look rule wraps make their row as high as their lines; a shorter text, a wider column or
// a cell the rule leaves alone gives the row its default height back.
TEST(TextGridLook, DataRowsGrowForTheLinesOfTheirWrappedTexts) {
  testsupport::ensureApp();
  TextGrid g;
  QFont font("Noto Sans CJK JP");
  font.setPixelSize(12);
  g.setFont(font);
  g.setColCount(2);
  g.setRowCount(4);
  g.setFixedRows(1);
  g.setDefaultRowHeight(22);
  g.setColWidth(0, 60);
  g.setColWidth(1, 60);
  g.lookRule = [](int col, int row, const QString&, TextGrid::Look& l) { l.wrap = row > 0 && col == 0; };
  const QString name = "ウォークインクローゼット（北側納戸兼用）";
  const QRect lines = QFontMetrics(font).boundingRect(QRect(0, 0, 60 - 8, 1000), Qt::TextWordWrap, name);
  g.setCell(0, 1, name);
  g.setCell(1, 2, name);  // not wrapped: no taller row
  g.setCell(0, 3, "納戸");
  EXPECT_GE(g.rowHeight(1), lines.height());
  EXPECT_EQ(g.rowHeight(2), 22);
  EXPECT_EQ(g.rowHeight(3), 22);
  g.setColWidth(0, 400);
  EXPECT_EQ(g.rowHeight(1), 22);
  g.setColWidth(0, 60);
  EXPECT_GE(g.rowHeight(1), lines.height());
  g.setCell(0, 1, "トイレ");
  EXPECT_EQ(g.rowHeight(1), 22);
  // A column that takes the spare width: the row follows the grid's width.
  g.setCell(0, 1, name);
  g.setStretchCol(0);
  g.resize(600, 300);
  g.show();
  QApplication::processEvents();
  EXPECT_EQ(g.rowHeight(1), 22);
  g.resize(140, 300);
  QApplication::processEvents();
  ASSERT_LT(g.colWidth(0), 140);
  // The cell keeps a margin and the grid line beside its text.
  const QRect narrow = QFontMetrics(font).boundingRect(QRect(0, 0, g.colWidth(0) - 6, 1000), Qt::TextWordWrap, name);
  EXPECT_GE(g.rowHeight(1), narrow.height());
  // Without a look rule nothing wraps: the rows keep their height.
  TextGrid plain;
  plain.setColCount(1);
  plain.setRowCount(2);
  plain.setFixedRows(1);
  plain.setDefaultRowHeight(22);
  plain.setColWidth(0, 60);
  plain.setCell(0, 1, name);
  EXPECT_EQ(plain.rowHeight(1), 22);
}
