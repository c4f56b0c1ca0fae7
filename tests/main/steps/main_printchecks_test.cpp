// The checks of the printed samples on small made-up sheets: what they must catch and what they must let be.
#include <gtest/gtest.h>

#include "tests/main/steps/PrintChecks.h"
#include "tests/support/TestSupport.h"

namespace {

// One row of columns `width` mm wide and rows 8 mm high, 8 pt text; each cell `rows` rows high.
layout::Sheet Row(std::vector<layout::Cell> cells, int rows = 1, double width = 18) {
  // Six columns of `width` mm and three rows of 8 mm, so a `rows` span of up to 3 still lies
  // within the sheet.
  layout::Sheet s;
  s.name = QStringLiteral("機材選定表");
  s.widths.assign(6, width);
  s.colHidden.assign(6, false);
  s.heights.assign(3, 8);
  s.rowHidden.assign(3, false);
  // Every cell gets the same size, padding, font and row span, so the cases differ only in text,
  // column, wrap and number flags.
  for (layout::Cell& c : cells) {
    c.points = 8;
    c.padding = 0.7;
    c.font = QStringLiteral("Noto Sans CJK JP");
    c.rows = rows;
    // The index is taken before push_back, so it equals the cell's position in `cells`; a second
    // cell at the same place would replace the map entry but stay in `cells`.
    s.at[{c.row, c.col}] = int(s.cells.size());
    s.cells.push_back(c);
  }
  return s;
}

// Only the column is set, so a cell's row is whatever layout::Cell defaults to; column 0 is the
// one the cases below expect as "A1".
layout::Cell Text(int col, const QString& text, bool wrap = false, bool number = false) {
  layout::Cell c;
  c.col = col;
  c.text = text;
  c.wrap = wrap;
  c.number = number;
  return c;
}

QStringList Kinds(const layout::Sheet& s) {
  QStringList kinds;
  // Each finding becomes "<cell> <kind>", for example "A1 clipped", so a case lists its findings
  // in the order Fit returns them.
  for (const auto& f : printcheck::Fit(s, 7)) kinds << f.cell + u' ' + f.kind;
  return kinds;
}

TEST(PrintChecks, TextAgainstTheRoomOfItsCell) {
  testsupport::ensureApp();
  const QString set = QStringLiteral("TV-EP100S+TV-FL100E");
  const QString longName = QStringLiteral("ステンレス排気フード HS100E");
  struct Case {
    const char* what;
    layout::Sheet sheet;
    QStringList kinds;
  } cases[] = {
      {"a set part number wraps to three lines in a two-line row", Row({Text(0, set, true)}), {"A1 clipped"}},
      {"given two rows it fits, but breaks at a hyphen", Row({Text(0, set, true)}, 2), {"A1 broken"}},
      {"a title of one character a line", Row({Text(0, QStringLiteral("エリア"), true)}, 3, 4), {"A1 broken"}},
      {"a title broken where its text says", Row({Text(0, QStringLiteral("天井\n高\n(m)"), true)}, 3, 8), {}},
      {"a short text uses its cell's margin", Row({Text(0, QStringLiteral("1階")), Text(1, QStringLiteral("x"))}, 1, 5.4), {}},
      {"a long text runs into free neighbours", Row({Text(0, longName), Text(4, QStringLiteral("1"))}), {}},
      {"a long text runs off the used area", Row({Text(0, longName)}), {"A1 clipped"}},
      {"a long text meets a written neighbour", Row({Text(0, longName), Text(1, QStringLiteral("1"))}), {"A1 clipped"}},
      {"a number wider than its cell never runs over", Row({Text(0, QStringLiteral("123456789.25"), false, true)}), {"A1 clipped"}},
      {"a number in a wrapped cell is not wrapped", Row({Text(0, QStringLiteral("123456789.25"), true, true)}), {"A1 clipped"}},
  };
  // The lists are compared whole, so an extra, missing or reordered finding fails the case, and
  // `what` names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(Kinds(c.sheet), c.kinds) << c.what;
}

// Each case pairs a printed text with the designed value and whether it counts as showing it; for
// example "39.74" passes for 39.744 but "39.7" does not.
TEST(PrintChecks, PrintedFigureAgainstTheDesignedOne) {
  const struct {
    const char* printed;
    const char* designed;
    bool shows;
  } cases[] = {
      {"39.74", "39.744", true},     {"39.744", "39.744", true}, {"39.7", "39.744", false},
      {"341", "340.8", false},       {"340.80", "340.8", true},  {"20", "19.87", false},
      {"￥203,300", "203300", true}, {"1.04", "1.0417", true},  {"24", "42", false},
      {"2", "2.4", false},           {"○", "○", true},           {"41,001", "41000", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printcheck::Shows(QString::fromUtf8(c.printed), QString::fromUtf8(c.designed)), c.shows)
        << c.printed << " for " << c.designed;
}

// A table continued on a second page: its header row (three cells) printed again there right above its first
// row, whole and in its columns; one cell missing or the row copied one column off is a finding per cell.
TEST(PrintChecks, ContinuedTableRepeatsItsWholeHeaderRow) {
  layout::Sheet s;
  s.name = QStringLiteral("機材選定表");
  s.widths.assign(3, 20);
  s.colHidden.assign(3, false);
  s.heights.assign(4, 8);
  s.rowHidden.assign(4, false);
  const QStringList header = {QStringLiteral("室名"), QStringLiteral("床面積(m2)"), QStringLiteral("台数")};
  // Row 0 holds the three header texts; rows 1 to 3 hold "R<row>C<col>", so each data word is
  // distinct.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      layout::Cell c;
      c.row = row;
      c.col = col;
      c.text = row == 0 ? header[col] : QStringLiteral("R%1C%2").arg(row).arg(col);
      s.at[{row, col}] = int(s.cells.size());
      s.cells.push_back(c);
    }
  // Page 1 holds rows 1 and 2, page 2 rows 3 and 4 below the header's copy; 1 pt a mm.
  printcheck::Placement place;
  place.scale = 1;
  // The -8 for the second page matches the 8 subtracted from the y of its rows in the page builder
  // below.
  place.ay = {0, -8};
  // A word box 8 wide and 6 high centred on `cy`, starting at `x`.
  const auto word = [](double x, double cy, const QString& text) { return printcheck::Word{x, cy - 3, x + 8, cy + 3, text}; };
  const auto pages = [&](const QStringList& copied, double shift) {
    std::vector<printcheck::Page> p(2);
    p[0] = {100, 17, {}};
    p[1] = {100, 40, {}};
    for (int col = 0; col < 3; ++col) {
      // Columns are 20 wide, so the header words start at x 2, 22 and 42 on page 1.
      p[0].words.push_back(word(2 + 20 * col, 4, header[col]));
      // Only the first copied.size() header cells are repeated on page 2, each moved right by
      // `shift`; a shift of 20 puts every copy one column over.
      if (col < copied.size()) p[1].words.push_back(word(2 + 20 * col + shift, 4, copied[col]));
      for (int row = 1; row < 4; ++row)
        p[row < 2 ? 0 : 1].words.push_back(word(2 + 20 * col, 8 * row + 4 - (row < 2 ? 0 : 8), s.cell(row, col)->text));
    }
    return p;
  };
  const struct {
    const char* what;
    QStringList copied;
    double shift;
    QStringList found;
  } cases[] = {
      {"the whole row", header, 0, {}},
      {"one column short", header.mid(0, 2), 0, {"C1"}},
      {"one column off", header, 20, {"A1", "B1", "C1"}},
  };
  for (const auto& c : cases) {
    QStringList found;
    // `found` keeps the cell names in the order Headers reports them, and the expected lists rely
    // on that order.
    for (const auto& f : printcheck::Headers(s, pages(c.copied, c.shift), place, {QStringLiteral("室名")}))
      found << f.cell;
    EXPECT_EQ(found, c.found) << c.what;
  }
}

}  // namespace
