// The priced item list of the estimate sheet: one line per distinct product of each category, counted
// from the summary tables, then the frame lines, the total row and the summary cells.
#include <algorithm>
#include <vector>

#include "automation/Automation.h"
#include "dialogs/MediaAbt.h"
#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"
#include "platform/NumText.h"

namespace {
constexpr int kFirstItemRow = 17;
// The total row may stand at most here: row 43 holds the rooms list's heading. A longer list gets rows
// inserted above this row, and everything below moves down with its labels.
constexpr int kLastTotalRow = 42;
constexpr int kStampRow = 39;

struct Category {
  const char* label;
  TextGrid* summary;
  bool hoodMaster;  // products of the hood master, else of the fan master
  int deliveryCol;  // master column of the delivery class
  bool fanPower;    // the units' power counts in TotalFanPower
  bool coloured;    // keyed by code and colour CD, part number with the colour suffix
};

// The master's price as a whole number of yen; "12,000" or "1.5" is no integer and counts 0.
int PriceOf(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

QString DeliveryMark(const QString& deliveryClass) {
  if (deliveryClass == QStringLiteral("1")) return QStringLiteral("受20");
  if (deliveryClass == QStringLiteral("2")) return QStringLiteral("納期確認");
  return QStringLiteral("-");
}

// "#,###": thousands separated, no digits at all for 0.
QString Picture(qint64 value) {
  if (value == 0) return {};
  QString digits = QString::number(value < 0 ? -value : value);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
  return value < 0 ? QStringLiteral("-") + digits : digits;
}

QString Cell(const char* column, int row) { return QString::fromLatin1(column) + QString::number(row); }

class ItemWriter {
 public:
  ItemWriter(MainWindow& form, automation::Sheet& sheet) : f(form), s(sheet) {}

  EstimateItemRows Run() {
    const std::vector<Category> categories = {
        {"給気", f.supplyFanSummary, false, FanCol::Delivery, false, false},
        {"給気口", f.supplyVentSummary, false, FanCol::VentDelivery, false, false},
        {"排気", f.exhaustFanSummary, false, FanCol::Delivery, true, false},
        {"フィルター", f.filterSummary, false, FanCol::VentDelivery, false, false},
        {"フード", f.hoodSummary, true, HoodCol::Delivery, false, true},
        {"DKファン", f.dkFanSummary, false, FanCol::Delivery, true, false},
        {"DKフード", f.dkHoodSummary, true, HoodCol::Delivery, false, false},
    };
    std::vector<std::pair<const Category*, std::vector<Line>>> lists;
    int lines = 0;
    for (size_t i = f.PlanTypeFlag == 3 ? 5 : 0; i < categories.size(); ++i) {
      lists.emplace_back(&categories[i], LinesOf(categories[i]));
      lines += static_cast<int>(lists.back().second.size());
    }
    const int added = std::max(0, kFirstItemRow + lines + 1 - kLastTotalRow);
    if (added > 0) s.insertRowsLikeAbove(kLastTotalRow, added);
    for (const auto& [category, list] : lists) WriteCategory(*category, list);
    WriteLinesAndTotal();
    WriteSummaryCells(added);
    HideEmptyRows();
    return {added, row + 1};
  }

 private:
  // One line of a category: a distinct code (for hoods code and colour CD) and its number of units.
  struct Line {
    QString code, colour;
    int quantity = 0;
  };

  std::vector<Line> LinesOf(const Category& c) {
    const TextGrid* g = c.summary;
    const int last = g->rowCount() - 2;
    // A unit whose code could not be found (a set's part missing from the master) may stand in row 1: the
    // category is left out only when none of its rows holds a code.
    bool any = false;
    for (int r = SummaryRow::FirstData; r <= last && !any; ++r) any = !g->cell(SummaryCol::Code, r).isEmpty();
    if (!any) return {};

    std::vector<Line> lines;
    f.ListedCodes.clear();
    for (int r = SummaryRow::FirstData; r <= last; ++r) {
      const QString code = g->cell(SummaryCol::Code, r);
      const QString colour = c.coloured ? g->cell(SummaryCol::ColourCode, r) : QString();
      const QString key = code + colour;
      if (IndexOfText(f.ListedCodes, key) >= 0) continue;
      int quantity = 0;
      for (int k = SummaryRow::FirstData; k <= last; ++k)
        if (g->cell(SummaryCol::Code, k) == code && (!c.coloured || g->cell(SummaryCol::ColourCode, k) == colour))
          ++quantity;
      f.ListedCodes << key;
      lines.push_back({code, colour, quantity});
    }
    return lines;
  }

  void WriteCategory(const Category& c, const std::vector<Line>& lines) {
    if (lines.empty()) return;
    const int start = row;
    for (const Line& l : lines) {
      WriteItem(c, l.code, l.colour, l.quantity);
      ++row;
    }
    const int end = row - 1;
    // The label's field spans the header's columns; the office draws its bottom line from its first cell.
    s.range(Cell("A", start), Cell("D", end))->setMergeCells(true);
    s.range(Cell("A", start))->setValue(QString::fromUtf8(c.label));
    s.range(Cell("A", start), Cell("AU", end))->setBorderLineStyle(4, 1);
  }

  // One line at the current row; a code the master lacks leaves the line empty.
  void WriteItem(const Category& c, const QString& code, const QString& colour, int quantity) {
    const TextGrid* master = c.hoodMaster ? f.hoodMaster : f.fanMaster;
    const bool h = c.hoodMaster;
    const int m = FindRow(master, h ? int(HoodCol::Code) : int(FanCol::Code), code);
    if (m < 0) return;
    const QString name = master->cell(h ? int(HoodCol::Name) : int(FanCol::Name), m);
    QString part = master->cell(h ? int(HoodCol::PartNumber) : int(FanCol::PartNumber), m);
    const int price = PriceOf(master->cell(h ? int(HoodCol::Price) : int(FanCol::Price), m));
    const qint64 amount = qint64(price) * quantity;
    grandTotal += amount;

    const QString mark = c.coloured ? HoodMark(m, colour, part) : DeliveryMark(master->cell(c.deliveryCol, m));

    if (c.fanPower) {
      const int col = f.FrequencyFlag == 0   ? int(FanCol::Power50)
                      : f.FrequencyFlag == 1 ? int(FanCol::Power60)
                                             : -1;
      if (col >= 0) {
        const double power = numtext::parse(master->cell(col, m));
        for (int u = 0; u < quantity; ++u) f.TotalFanPower += power;
      }
    }

    // Names and part numbers are texts: a part number such as "3-1" must not turn into a date.
    s.range(Cell("E", row))->setLiteral(name);
    s.range(Cell("W", row))->setLiteral(part);
    s.range(Cell("AC", row))->setValue(QString::number(price));
    s.range(Cell("AH", row))->setValue(QString::number(quantity));
    s.range(Cell("AL", row))->setValue(QString::number(amount));
    s.range(Cell("AR", row))->setValue(mark);
    s.range(Cell("E", row), Cell("AU", row))->setBorderLineStyle(4, 1);
  }

  // Delivery mark of a hood in its colour; a hood of colour kind "3" takes the colour's suffix.
  QString HoodMark(int hood, const QString& colourCode, QString& part) {
    const TextGrid* hoods = f.hoodMaster;
    const TextGrid* colours = f.colourMaster;
    const int colour = FindRow(colours, ColourCol::Code, colourCode);
    // A colour missing from the colour master has no suffix; its hood's delivery class still counts.
    // A hood of another colour kind is marked by its own class, not one left over from an earlier hood.
    const QString suffix = colour < 0 ? QString() : colours->cell(ColourCol::Suffix, colour);
    bool marked = colour < 0 || colours->cell(ColourCol::Delivery, colour) == kCircle;
    const QString deliveryClass = hoods->cell(HoodCol::Delivery, hood);
    if (hoods->cell(HoodCol::ColourKind, hood) == QStringLiteral("3")) {
      part += suffix;
      if (deliveryClass != QStringLiteral("1") && deliveryClass != QStringLiteral("2")) marked = false;
    }
    return marked ? DeliveryMark(deliveryClass) : QStringLiteral("-");
  }

  void WriteLinesAndTotal() {
    const int f1 = row;  // the first row after the last item
    for (const char* col : {"E", "W", "AC", "AH", "AL"})
      s.range(Cell(col, kFirstItemRow), Cell(col, f1 - 1))->setBorderLineStyle(1, 1);
    s.range(Cell("AR", kFirstItemRow), Cell("AR", f1 - 1))->setBorderLineStyle(1, 9);
    s.range(Cell("A", kFirstItemRow), Cell("A", f1 - 1))->setBorderLineStyle(1, 9);
    s.range(Cell("AR", kFirstItemRow), Cell("AU", f1 - 1))->setBorderLineStyle(2, 9);
    s.range(Cell("A", f1), Cell("AU", f1))->setBorderLineStyle(3, 9);
    const int t = f1 + 1;
    s.range(Cell("A", t))->setValue(QStringLiteral("合計"));
    auto taxNote = s.range(Cell("AC", t));
    taxNote->setValue(QStringLiteral("(税別)"));
    taxNote->setHorizontalAlignment(4);
    auto total = s.range(Cell("AH", t), Cell("AL", t));
    total->setMergeCells(true);
    total->setNumberFormatLocal(QStringLiteral("\\#,##,0"));
    total->setHorizontalAlignment(2);
    s.range(Cell("AH", t))->setValue(QStringLiteral("￥") + Picture(grandTotal));
    s.range(Cell("A", t))->setBorderLineStyle(1, 9);
    s.range(Cell("AU", t))->setBorderLineStyle(2, 9);
    s.range(Cell("A", f1), Cell("AU", t))->setBorderLineStyle(3, 9);
    s.range(Cell("A", f1), Cell("AU", t))->setBorderLineStyle(4, 9);
  }

  // The item area's rows below the total row that no item took stay out of the print; the program's
  // version stamp in AW39 keeps its row.
  void HideEmptyRows() {
    const int total = row + 1;
    if (total < kStampRow - 1) s.setRowsHidden(total + 1, kStampRow - 1, true);
    if (total < kLastTotalRow) s.setRowsHidden(std::max(total, kStampRow) + 1, kLastTotalRow, true);
  }

  // `added`: rows inserted above the cells below the item list.
  void WriteSummaryCells(int added) {
    const bool plan3 = f.PlanTypeFlag == 3;
    auto below = [&](const char* column, int row) { return s.range(Cell(column, row + added)); };
    s.range(QStringLiteral("AS10"))->setValue(QString::number(grandTotal));
    below("M", 45)->setValue(numtext::general(f.TotalRoomVolume));
    below("M", 46)->setValue(numtext::general(f.NonVentilatedVolume));
    below("M", 47)->setValue(numtext::general(f.DkRoomVolume));
    below("M", 48)->setValue(f.rateChoice->text());
    f.VersionStamp = QStringLiteral("tolvernaxis") + (aboutDialog ? aboutDialog->Version->text() : QString());
    s.range(Cell("AW", kStampRow))->setValue(f.VersionStamp + QStringLiteral("-"));
    if (!plan3) below("I", 56)->setValue(QStringLiteral("=機材選定表!H64"));
    if (!plan3) below("I", 53)->setValue(numtext::general(f.RequiredVolume));
    below("I", 54)->setValue(numtext::general(f.DesignedExhaustVolume + f.DuctExhaustVolume));
    below("I", 55)->setValue(f.PlannedSupplyVolume);
    below("AD", 43)
        ->setValue(f.PlanTypeFlag == 4
                       ? QStringLiteral("【全室換気タイプ】各居室に取り付ける給気口の数量とその部屋で使うフードの種類")
                       : QStringLiteral("【全室換気タイプ】各居室に取り付ける給気ファンの数量とその部屋で使うフードの種類"));
  }

  MainWindow& f;
  automation::Sheet& s;
  int row = kFirstItemRow;
  qint64 grandTotal = 0;
};
}  // namespace

EstimateItemRows WriteEstimateItems(MainWindow& f, automation::Sheet& estimate) { return ItemWriter(f, estimate).Run(); }
