// The sheet "局所換気部材": both tables of the local-parts page, one unit per row, and their price total.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "automation/Automation.h"
#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "platform/NumText.h"

namespace {
constexpr int kPlaceRows = 10;  // five places, an outdoor hood row and an indoor part row each

// The price goes in as a typed entry (a number); one starting with "=" stays a text.
void Put(automation::Sheet& s, const QString& cell, const QString& text) {
  if (text.startsWith(QLatin1Char('='))) s.range(cell)->setLiteral(text);
  else s.range(cell)->setValue(text);
}

// Places, names and part numbers are texts as supplied: a part number "0012" stays "0012".
void PutText(automation::Sheet& s, const QString& cell, const QString& text) { s.range(cell)->setLiteral(text); }

// Place pairs after the last one the table fills stay out of the print; the first pair keeps the table's
// size label in print.
void HideUnusedPlaces(automation::Sheet& s, const TextGrid* t, int firstRow) {
  int used = 1;
  for (int i = LocalRow::FirstData; i < std::min(t->rowCount(), LocalRow::FirstData + kPlaceRows); ++i)
    for (int col : {LocalCol::Place, LocalCol::Product, LocalCol::Part, LocalCol::Price})
      if (!t->cell(col, i).trimmed().isEmpty()) used = std::max(used, (i - LocalRow::FirstData) / 2 + 1);
  if (used < kPlaceRows / 2) s.setRowsHidden(firstRow + 2 * used, firstRow + kPlaceRows - 1, true);
}
}  // namespace

void WriteLocalPartsSheet(MainWindow& f, automation::Sheet& localParts) {
  int32_t total = 0;
  const struct {
    const TextGrid* table;
    int firstRow;
  } tables[] = {{f.localParts150Table, 21}, {f.localParts100Table, 35}};
  for (const auto& t : tables) {
    const int rows = std::min(t.table->rowCount() - 1, kPlaceRows);
    for (int i = LocalRow::FirstData; i <= rows; ++i) {
      const QString row = QString::number(t.firstRow + i - LocalRow::FirstData);
      // The place is named once, on its outdoor hood row.
      if (i % 2 == 1) PutText(localParts, QStringLiteral("H") + row, t.table->cell(LocalCol::Place, i));
      PutText(localParts, QStringLiteral("Q") + row, t.table->cell(LocalCol::Product, i));
      PutText(localParts, QStringLiteral("AJ") + row, t.table->cell(LocalCol::Part, i));
      const QString price = t.table->cell(LocalCol::Price, i);
      Put(localParts, QStringLiteral("AV") + row, price);
      if (!price.isEmpty()) {
        // The integer part is taken after every price (two of 100.6 make 200), within the integer's range.
        constexpr double lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
        const double sum = std::clamp(double(total) + numtext::parse(price), lowest, highest);
        total = static_cast<int32_t>(std::trunc(sum));
      }
    }
    HideUnusedPlaces(localParts, t.table, t.firstRow);
  }
  localParts.range(QStringLiteral("AU6"))->setValue(QString::number(total));
  localParts.range(QStringLiteral("AU46"))->setValue(QString::number(total));
}
