#pragma once
// Conversions between the automation model the callers speak and what an office needs.
#include "automation/Automation.h"

#include <QString>
#include <QStringList>

namespace automation {

// A rectangle of cells, 0-based and inclusive.
struct CellRect {
  int col0 = 0, row0 = 0, col1 = 0, row1 = 0;
  int width() const { return col1 - col0 + 1; }
  int height() const { return row1 - row0 + 1; }
  bool single() const { return col0 == col1 && row0 == row1; }
};

// "B3", "$AB$12" or "B3:D5"; throws Error on anything else.
CellRect parseAddress(const QString& address);
// The rectangle between two corners given in either order.
CellRect spanOf(const QString& corner1, const QString& corner2);
// Cells(row, column), 1-based.
CellRect cellAt(int row, int column);
QString columnName(int col);             // 0 -> "A", 26 -> "AA"
QString cellName(int col, int row);      // 0-based -> "A1"

// Windows colour (blue, green, red bytes) to 0xRRGGBB.
int rgbFromWindows(int windowsColor);

// General number format: 15 significant digits, no trailing zeros, "." as the separator,
// scientific below 1e-5 or above 15 integer digits ("1E-6", "1.5E+20").
QString generalNumberText(double value);
// A plain decimal number as typed ("12.5", "-3", "007", "1e3"); no separators, units or spaces.
bool parsePlainNumber(const QString& text, double& value);

// The format code for a local number format: "\#,##,0" (a grouping picture) is "#,##0".
QString numberFormatCode(const QString& local);

// LineStyle values: 1 continuous (thin), 9 hairline, -4142 none; anything else throws.
BorderLine borderLineFromStyle(int lineStyle);
// The side for a Borders index 1..4; anything else throws.
BorderSide borderSideFromIndex(int index);
QString borderLineName(BorderLine line);  // "hair", "thin", ...

// Throws Error for a sheet name the other spreadsheet application refuses: empty, over 31
// characters, holding one of [ ] * ? : / \, beginning or ending with "'", or used by one of `others`
// (letter case ignored).
void checkSheetName(const QString& name, const QStringList& others);

// "E14" or "E14:F15", for messages and the fake's records.
QString rectName(const CellRect& rect);

}  // namespace automation
