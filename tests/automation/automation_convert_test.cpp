/*
 * Checks the conversion helpers against case tables: cell addresses to zero-based rectangles and
 * back to names, Windows colours to RGB, numbers to general-format text, plain typed numbers,
 * local number formats and border codes. Each failing assertion prints its input.
 */
#include "automation/Convert.h"

#include <gtest/gtest.h>
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

TEST(Convert, AddressesAndCorners) {
  // Expected corners are zero-based and smallest first whatever order the inputs come in: "D5:B3"
  // gives columns 1 to 3 and rows 2 to 4.
  struct Case {
    QString a, b;  // b empty: one address
    int col0, row0, col1, row1;
  };
  const std::vector<Case> cases = {
      {"A1", "", 0, 0, 0, 0},
      {"$AB$12", "", 27, 11, 27, 11},
      {"b3:d5", "", 1, 2, 3, 4},
      {"D5:B3", "", 1, 2, 3, 4},
      {"AG45", "AG44", 32, 43, 32, 44},    // corners in either order
      {"AU18", "A17", 0, 16, 46, 17},
      {"XFD1048576", "", 16383, 1048575, 16383, 1048575},
  };
  for (const Case& c : cases) {
    const CellRect r = c.b.isEmpty() ? parseAddress(c.a) : spanOf(c.a, c.b);
    EXPECT_EQ((std::vector<int>{r.col0, r.row0, r.col1, r.row1}), (std::vector<int>{c.col0, c.row0, c.col1, c.row1}))
        << c.a.toStdString() << " " << c.b.toStdString();
  }
  // Rejected: empty text, row zero, digits before letters, a half-written second corner, a
  // four-letter column, three parts and a signed row.
  for (const char* bad : {"", "A0", "1A", "A1:B", "ABCD1", "A1:B2:C3", "A-1"})
    EXPECT_THROW(parseAddress(QString::fromUtf8(bad)), Error) << bad;
  // cellAt takes a one-based row, then a one-based column: row 0 throws and (27, 2) names B27.
  EXPECT_THROW(cellAt(0, 1), Error);
  EXPECT_EQ(rectName(cellAt(27, 2)), "B27");
}

TEST(Convert, ColumnNamesRoundTrip) {
  for (int col : {0, 25, 26, 27, 51, 52, 701, 702, 16383}) EXPECT_EQ(parseAddress(cellName(col, 0)).col0, col);
  EXPECT_EQ(columnName(26), "AA");
  EXPECT_EQ(columnName(701), "ZZ");
  EXPECT_EQ(columnName(702), "AAA");
}

// Red sits in the low byte and blue in the high one: 16510410 is 0xFBEDCA, which swaps to
// 0xCAEDFB.
TEST(Convert, WindowsColoursBecomeRgb) {
  const std::vector<std::pair<int, int>> cases = {
      {255, 0xFF0000},          // red
      {10092543, 0xFFFF99},     // pale yellow
      {16510410, 0xCAEDFB},     // pale blue: red 202, green 237, blue 251
      {0, 0},
      {0xFFFFFF, 0xFFFFFF},
  };
  for (const auto& [windows, rgb] : cases) EXPECT_EQ(rgbFromWindows(windows), rgb) << windows;
}

// The expected texts keep at most 15 significant digits, so 0.1 + 0.2 and 972.0000000000002 lose
// their binary error and a 16-digit integer turns exponential.
TEST(Convert, GeneralNumberText) {
  const std::vector<std::pair<double, QString>> cases = {
      {50.0, "50"},
      {0.1 + 0.2, "0.3"},
      {-3.5, "-3.5"},
      {150 / 60.5, "2.47933884297521"},
      {1234567.0, "1234567"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {972.0000000000002, "972"},
      {0.0, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(generalNumberText(value), text) << value;
}

// Only ASCII numeric text counts: grouping commas, currency, spaces, units, a bare sign and
// full-width digits all fail.
TEST(Convert, PlainNumbersAsTyped) {
  const std::vector<std::pair<QString, bool>> cases = {
      {"12.5", true}, {"-3", true}, {"007", true}, {"1e3", true}, {".5", true},
      {"12,000", false}, {"￥1,234", false}, {" 12", false}, {"0.5回/h", false}, {"", false}, {"-", false},
      {"１２３", false},
  };
  for (const auto& [text, plain] : cases) {
    double v = 0;
    EXPECT_EQ(parsePlainNumber(text, v), plain) << text.toStdString();
  }
}

TEST(Convert, NumberFormatsAndBorderCodes) {
  EXPECT_EQ(numberFormatCode("\\#,##,0"), "#,##0");
  EXPECT_EQ(numberFormatCode("#,##0"), "#,##0");
  EXPECT_EQ(numberFormatCode("0.0"), "0.0");
  EXPECT_EQ(numberFormatCode("0.00"), "0.00");
  EXPECT_EQ(borderLineFromStyle(1), BorderLine::Thin);
  EXPECT_EQ(borderLineFromStyle(9), BorderLine::Hair);
  EXPECT_EQ(borderLineFromStyle(-4142), BorderLine::None);
  EXPECT_THROW(borderLineFromStyle(2), Error);
  EXPECT_EQ(borderSideFromIndex(4), BorderSide::Bottom);
  EXPECT_THROW(borderSideFromIndex(5), Error);
}

}  // namespace
}  // namespace automation
