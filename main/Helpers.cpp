/*
 * Thin forwards to the shared text helpers, plus upkeep of the price-excluded name list. A page
 * removes the names its last pass added, adds its current ones, then keeps what it added for next
 * time.
 */
#include "main/MainWindow.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"
#include "main/TextHelpers.h"

QString MainWindow::RoundToText(int32_t mode, int32_t digits, double value) { return ::RoundToText(mode, digits, value); }

QString MainWindow::ToHalfWidth(const QString& text) { return ::ToHalfWidth(text); }

void MainWindow::StartPriceExcludedItems() {
  HasPriceExcludedItems = false;
  PriceExcludedItems.clear();
  ++PriceExcludedListStarts;
}

// Removes one case-insensitive match per kept name, only if the list has not been begun anew
// since; the returned size is the "before" to pass to KeepPriceExcludedItems.
qsizetype MainWindow::TakeBackPriceExcludedItems(const PriceExcludedShare& share) {
  // After the list was begun anew, a name of the last pass may have been listed by an earlier page since.
  if (share.listStart == PriceExcludedListStarts)
    for (const QString& name : share.added) {
      const int i = IndexOfText(PriceExcludedItems, name);
      if (i >= 0) PriceExcludedItems.removeAt(i);
    }
  HasPriceExcludedItems = !PriceExcludedItems.isEmpty();
  return PriceExcludedItems.size();
}

void MainWindow::KeepPriceExcludedItems(PriceExcludedShare& share, qsizetype before) {
  share.added = PriceExcludedItems.mid(before);
  share.listStart = PriceExcludedListStarts;
}

// Kind 1 searches the fan master and 2 the hood master; any other kind adds nothing. Only a row
// marked kCircle adds its name once, in the table's own spelling.
void MainWindow::AddPriceExcludedItem(int32_t kind, const QString& name) {
  TextGrid* table = kind == 1 ? fanMaster : kind == 2 ? hoodMaster : nullptr;
  const int nameCol = kind == 1 ? int(FanCol::Name) : int(HoodCol::Name);
  const int markCol = kind == 1 ? int(FanCol::PriceExcluded) : int(HoodCol::PriceExcluded);
  if (!table) return;
  const int r = table->findRow(nameCol, name);
  if (r < 0 || table->cell(markCol, r) != kCircle) return;
  HasPriceExcludedItems = true;
  const QString listed = table->cell(nameCol, r);
  if (IndexOfText(PriceExcludedItems, listed) < 0) PriceExcludedItems << listed;
}
