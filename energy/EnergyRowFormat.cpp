// The cell formats of the rows the energy workbook builder writes.
#include "automation/Automation.h"
#include "energy/EnergyWorkbook.h"

#include <initializer_list>
#include <utility>

namespace {
using automation::BorderLine;
using automation::BorderSide;
using Columns = std::initializer_list<const char*>;

constexpr int kLeft = 2, kCentre = 3;
constexpr int kFillColour = 16510410;  // light blue (red 202, green 237, blue 251)

// One sheet row, its cells named by column letters.
class RowFormat {
 public:
  RowFormat(automation::Sheet& sheet, int row) : sheet_(sheet), row_(QString::number(row)) {}

  void merge(std::initializer_list<std::pair<const char*, const char*>> spans) {
    for (const auto& [from, to] : spans) span(from, to)->setMergeCells(true);
  }
  void shrink(Columns columns) {
    for (const char* c : columns) cell(c)->setShrinkToFit(true);
  }
  void align(int alignment, Columns columns) {
    for (const char* c : columns) cell(c)->setHorizontalAlignment(alignment);
  }
  void numberFormat(const QString& format, Columns columns) {
    for (const char* c : columns) cell(c)->setNumberFormatLocal(format);
  }
  void border(BorderSide side, BorderLine line, Columns columns) {
    for (const char* c : columns) cell(c)->setBorder(side, line);
  }
  void border(BorderSide side, BorderLine line, const char* from, const char* to) {
    span(from, to)->setBorder(side, line);
  }
  // The right edge of the merged area that ends at `to`: the office keeps the borders of an area's first
  // cell only, so a line on its last cell would be lost.
  void rightEdge(BorderLine line, const char* from, const char* to) { span(from, to)->setBorder(BorderSide::Right, line); }
  void fill(Columns columns) {
    for (const char* c : columns) cell(c)->setInteriorColor(kFillColour);
  }

 private:
  std::unique_ptr<automation::Range> cell(const char* column) { return sheet_.range(QLatin1String(column) + row_); }
  std::unique_ptr<automation::Range> span(const char* from, const char* to) {
    return sheet_.range(QLatin1String(from) + row_, QLatin1String(to) + row_);
  }

  automation::Sheet& sheet_;
  QString row_;
};

void FanRow(RowFormat& r) {
  r.merge({{"B", "F"}, {"G", "J"}, {"K", "O"}, {"P", "S"}, {"T", "U"}, {"V", "X"}, {"Y", "Z"}, {"AA", "AC"}, {"AD", "AG"}});
  r.shrink({"B", "G", "K", "P", "T", "V", "Y", "AA", "AD"});
  r.align(kLeft, {"B", "G"});
  r.align(kCentre, {"K", "P", "T", "V", "Y", "AA", "AD"});
  r.numberFormat(QStringLiteral("0.0"), {"V", "AD"});
  r.border(BorderSide::Left, BorderLine::Thin, {"B"});
  r.border(BorderSide::Left, BorderLine::Hair, {"G", "K", "P", "T", "V"});
  r.border(BorderSide::Left, BorderLine::Double, {"Y", "AA"});
  r.border(BorderSide::Left, BorderLine::Hair, {"AD"});
  r.rightEdge(BorderLine::Thin, "AD", "AG");
  r.border(BorderSide::Bottom, BorderLine::Hair, "B", "AG");
  r.fill({"B", "Y"});
}

void TotalRow(RowFormat& r) {
  r.merge({{"Y", "Z"}, {"AA", "AC"}, {"AD", "AG"}});
  r.align(kCentre, {"Y", "AA", "AD"});
  r.numberFormat(QStringLiteral("0.0"), {"AD"});
  r.border(BorderSide::Top, BorderLine::Thin, "B", "AG");
  r.border(BorderSide::Left, BorderLine::Medium, {"Y"});
  r.border(BorderSide::Left, BorderLine::Double, {"AA"});
  r.border(BorderSide::Left, BorderLine::Hair, {"AD"});
  r.rightEdge(BorderLine::Medium, "AD", "AG");
  // The totals are framed: their top line thickens the thin line drawn above.
  r.border(BorderSide::Top, BorderLine::Medium, "Y", "AG");
  r.border(BorderSide::Bottom, BorderLine::Medium, "Y", "AG");
}

void DkFanRow(RowFormat& r) {
  r.merge({{"B", "I"}, {"J", "P"}, {"Q", "R"}, {"S", "T"}, {"U", "W"}, {"X", "Z"}, {"AB", "AD"}, {"AE", "AG"}});
  r.shrink({"B", "J", "Q", "S", "U", "X", "AB", "AE"});
  r.align(kLeft, {"B", "J"});
  r.align(kCentre, {"Q", "S", "U", "X", "AB", "AE"});
  r.numberFormat(QStringLiteral("0.0"), {"S", "U"});
  r.numberFormat(QStringLiteral("0.00"), {"AB", "AE"});
  r.border(BorderSide::Left, BorderLine::Thin, {"B"});
  r.border(BorderSide::Left, BorderLine::Hair, {"J", "Q", "S", "U", "X"});
  r.border(BorderSide::Left, BorderLine::Thin, {"AB"});
  r.border(BorderSide::Left, BorderLine::Hair, {"AE"});
  r.rightEdge(BorderLine::Thin, "X", "Z");
  r.rightEdge(BorderLine::Thin, "AE", "AG");
  r.border(BorderSide::Bottom, BorderLine::Hair, "B", "AG");
}

void ClosingLine(RowFormat& r) { r.border(BorderSide::Top, BorderLine::Thin, "B", "AG"); }
}  // namespace

void FormatEnergySheetRow(automation::Sheet& sheet, int layout, int row) {
  RowFormat r(sheet, row);
  switch (layout) {
    case 1: FanRow(r); break;
    case 2: TotalRow(r); break;
    case 5: DkFanRow(r); break;
    case 6: ClosingLine(r); break;
    default: break;
  }
}
