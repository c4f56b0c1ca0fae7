/*
 * Describes, as Japanese sentences for the user, the first difference between two readings of a
 * workbook, or between a written sheet and the texts meant for it. Each scan goes row by row and
 * then column by column, so the cell reported is the topmost and, within that row, the leftmost.
 * firstChangeOutside pairs sheets by position, reports added, removed or renamed sheets, and hands
 * every other sheet except the kept one to firstChange. firstMismatch checks the written sheet
 * against the rows that were meant for it. An empty result means no difference was found.
 */
#include "automation/MasterCheck.h"

#include <algorithm>

#include "automation/Convert.h"
#include "platform/XlsReader.h"

namespace automation {
namespace {

// Tells apart a missing cell, an existing empty cell and a text, so a message can say which of the
// three a cell was or became.
QString shown(const XlsSheet& s, int row, int col) {
  if (!s.exists(row, col)) return QStringLiteral("(セルなし)");
  const QString t = s.text(row, col);
  return t.isEmpty() ? QStringLiteral("(空欄)") : QStringLiteral("「%1」").arg(t);
}

QString firstChange(const XlsSheet& a, const XlsSheet& b) {
  if (a.sameCells(b)) return {};  // the usual case, without a look at every place of a sparse sheet
  const int rows = std::max(a.rowCount(), b.rowCount()), cols = std::max(a.colCount(), b.colCount());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // A cell counts as changed when it appears or disappears, even if its text stays empty, or
      // when its text differs.
      if (a.exists(r, c) == b.exists(r, c) && a.text(r, c) == b.text(r, c)) continue;
      // cellName is given the column first and then the row, the reverse of the loop order.
      return QStringLiteral("シート「%1」のセル %2 が%3から%4に変わります")
          .arg(a.caption(), cellName(c, r), shown(a, r, c), shown(b, r, c));
    }
  return {};
}

}  // namespace

QString firstMismatch(const XlsSheet& written, const QList<QStringList>& rows) {
  int cols = written.colCount();
  for (const QStringList& row : rows) cols = std::max(cols, int(row.size()));
  // The area checked covers both the written sheet and the longest meant row, so a stray written
  // cell beyond the meant texts is still caught.
  const int rowCount = std::max(written.rowCount(), int(rows.size()));
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < cols; ++c) {
      // value() gives an empty text past the end of a row or of the list. With rows {{"a"}} and a
      // written B1 of "x", B1 compares "" with "x" and is reported.
      const QString meant = rows.value(r).value(c);
      if (written.text(r, c) == meant) continue;
      const QString wanted = meant.isEmpty() ? QStringLiteral("(空欄)") : QStringLiteral("「%1」").arg(meant);
      return QStringLiteral("シート「%1」のセル %2 が%3ではなく%4になります")
          .arg(written.caption(), cellName(c, r), wanted, shown(written, r, c));
    }
  return {};
}

QString firstChangeOutside(const XlsWorkbook& before, const XlsWorkbook& after, const QString& keptSheet) {
  for (int i = 0; i < std::max(before.sheetCount(), after.sheetCount()); ++i) {
    // Sheets are matched by index, so a sheet inserted in the middle shows up as a rename followed
    // by a sheet added at the end.
    if (i >= after.sheetCount()) return QStringLiteral("シート「%1」がなくなります").arg(before.sheet(i).caption());
    if (i >= before.sheetCount()) return QStringLiteral("シート「%1」が加わります").arg(after.sheet(i).caption());
    const XlsSheet& a = before.sheet(i);
    const XlsSheet& b = after.sheet(i);
    if (a.caption() != b.caption())
      return QStringLiteral("シート「%1」が「%2」に変わります").arg(a.caption(), b.caption());
    // The kept sheet is skipped only after its caption has matched, so renaming it is still
    // reported.
    if (a.caption() == keptSheet) continue;
    const QString change = firstChange(a, b);
    if (!change.isEmpty()) return change;
  }
  return {};
}

}  // namespace automation
