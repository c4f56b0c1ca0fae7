#include "main/FormMain.h"
#include "main/TextHelpers.h"

QString TFormMain::RoundToText(int32_t mode, int32_t digits, double value) { return ::RoundToText(mode, digits, value); }

QString TFormMain::ToHalfWidth(const QString& text) { return ::ToHalfWidth(text); }

void TFormMain::AddPriceExcludedItem(int32_t kind, const QString& name) {
  TextGrid* table = kind == 1 ? AdvStringGrid15 : kind == 2 ? AdvStringGrid18 : nullptr;
  const int nameCol = kind == 1 ? 2 : 3;
  const int markCol = kind == 1 ? 24 : 12;
  if (!table) return;
  for (int r = 0; r < table->rowCount(); ++r) {
    if (table->cell(nameCol, r).compare(name, Qt::CaseInsensitive) != 0) continue;
    if (table->cell(markCol, r) == QStringLiteral("○")) {
      HasPriceExcludedItems = true;
      const QString listed = table->cell(nameCol, r);
      if (IndexOfText(PriceExcludedItems, listed) < 0) PriceExcludedItems << listed;
    }
    return;
  }
}
