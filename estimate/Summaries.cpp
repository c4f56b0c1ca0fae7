// The designed products of every step table unfolded into the eight summary tables, one row per unit.
// The estimate counts equal codes there and reads the fan-and-hood pairs with their airflows.
#include <QStringList>

#include <algorithm>
#include <array>

#include "estimate/Estimate.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"

namespace {

// Positions in SummaryRowCounts, in table order 27, 28, 29, 30, 31, 32, 33, 36.
enum Summary { Exhaust, Supply, Hood, DkFan, DkHood, Vent, Pair, Filter, kSummaryCount };

TextGrid* SummaryGrid(MainWindow& f, int which) {
  TextGrid* grids[kSummaryCount] = {f.exhaustFanSummary, f.supplyFanSummary, f.hoodSummary, f.dkFanSummary,
                                    f.dkHoodSummary, f.supplyVentSummary, f.fanHoodPairSummary, f.filterSummary};
  return grids[which];
}

// Column 0 is not used; headers of the columns from the code column on.
void SetUpSummaryGrids(MainWindow& f) {
  const QStringList headers[kSummaryCount] = {
      {QString()},
      {QStringLiteral("CD"), QStringLiteral("消費電力")},
      {QStringLiteral("フードCD"), QStringLiteral("色CD")},
      {QStringLiteral("ファンCD"), QStringLiteral("階+室名")},
      {QString()},
      {QString()},
      {QStringLiteral("ファン+フードCD"), QStringLiteral("風量"), QStringLiteral("居室名")},
      {QString()}};
  for (int t = 0; t < kSummaryCount; ++t) {
    TextGrid* g = SummaryGrid(f, t);
    if (g->colCount() != headers[t].size() + 1) g->setColCount(headers[t].size() + 1);
    if (g->rowCount() < 1) g->setRowCount(1);
    if (g->fixedRows() != 1) g->setFixedRows(1);
    for (int c = 0; c < headers[t].size(); ++c) g->setCell(SummaryCol::Code + c, SummaryRow::Header, headers[t][c]);
  }
}

// A count as the tables hold it; anything but an integer counts 0.
int IntOr0(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

class Builder {
 public:
  explicit Builder(MainWindow& form) : f(form), fans(f.fanMaster), hoods(f.hoodMaster) {}

  void Run() {
    colourCode = HoodColourCode();
    SupplyFans();
    SupplyVents();
    const int ducted = Ducts();
    if (const int hood = FindRow(hoods, HoodCol::Name, f.ductHoodChoice->text()); hood >= 0)
      for (int i = 0; i < ducted; ++i) HoodRowsOf(hood);
    ExhaustHoods(ExhaustFans());
    DkFans();
    Write();
    TextGrid* pairs = SummaryGrid(f, Pair);
    pairs->setRowCount(pairs->rowCount() - 1);
  }

 private:
  // Rows are gathered first and each table is sized once: growing a table row by row costs more with
  // every row.
  void Append(int which, const QStringList& cells) { rows_[which].append(cells); }

  // Each appended row goes to row count + 1 of its table, which then grows by one row, so one empty row
  // trails the data.
  void Write() {
    for (int t = 0; t < kSummaryCount; ++t) {
      TextGrid* g = SummaryGrid(f, t);
      int rowCount = g->rowCount();
      const int first = f.SummaryRowCounts[t] + 1;
      for (qsizetype i = 0; i < rows_[t].size(); ++i) rowCount = std::max(rowCount, first + int(i) + 1) + 1;
      if (rowCount != g->rowCount()) g->setRowCount(rowCount);
      for (qsizetype i = 0; i < rows_[t].size(); ++i) {
        const QStringList& cells = rows_[t][i];
        for (int c = 0; c < cells.size(); ++c)
          g->setCell(SummaryCol::Code + c, first + int(i), cells[c]);  // from the code column on
      }
      f.SummaryRowCounts[t] += int(rows_[t].size());
    }
  }

  QString HoodColourCode() const {
    const TextGrid* colours = f.colourMaster;
    int row = FindRow(colours, ColourCol::Name, f.exhaustColourChoice->text());
    if (row < 0)
      for (int r = 0; r < colours->rowCount() && row < 0; ++r)
        if (colours->cell(ColourCol::Standard, r) == kCircle) row = r;
    return row < 0 ? QString() : colours->cell(ColourCol::Code, row);
  }

  void HoodRow(const QString& code) { Append(Hood, {code, colourCode}); }

  // The hood rows of one unit of a hood: a two-part set writes each part found, else the hood itself.
  void HoodRowsOf(int hood) {
    const QString part = hoods->cell(HoodCol::PartNumber, hood);
    const qsizetype plus = part.indexOf(u'+');
    if (plus < 0) {
      HoodRow(hoods->cell(HoodCol::Code, hood));
      return;
    }
    for (const QString& p : {part.left(plus), part.mid(plus + 1)})
      if (const int r = FindRow(hoods, HoodCol::PartNumber, p); r >= 0) HoodRow(hoods->cell(HoodCol::Code, r));
  }

  // A fan set ("fan+filter") writes its filter row and is counted by its fan part's code, either of them
  // empty when that part is not in the fan master.
  QString FanPartCode(int fan) {
    const QString part = fans->cell(FanCol::PartNumber, fan);
    const qsizetype plus = part.indexOf(u'+');
    if (plus < 0) return fans->cell(FanCol::Code, fan);
    const int filter = FindRow(fans, FanCol::PartNumber, part.mid(plus + 1));
    Append(Filter, {filter < 0 ? QString() : fans->cell(FanCol::Code, filter)});
    const int own = FindRow(fans, FanCol::PartNumber, part.left(plus));
    return own < 0 ? QString() : fans->cell(FanCol::Code, own);
  }

  QString Power(int fan) const {
    if (f.FrequencyFlag == 0) return fans->cell(FanCol::Power50, fan);
    if (f.FrequencyFlag == 1) return fans->cell(FanCol::Power60, fan);
    return {};
  }

  void SupplyFans() {
    const TextGrid* g = f.supplyFanTable;
    for (int r = SupplyRow::FirstData; r < g->rowCount(); ++r) {
      if (g->cell(SupplyCol::Fan, r).isEmpty() || g->cell(SupplyCol::Hood, r).isEmpty()) continue;
      const int units = IntOr0(g->cell(SupplyCol::Extra, r)) + 1;
      for (int u = 0; u < units; ++u) {
        const int hood = FindRow(hoods, HoodCol::Name, g->cell(SupplyCol::Hood, r));
        if (hood >= 0) HoodRowsOf(hood);
        const int fan = FindRow(fans, FanCol::Name, g->cell(SupplyCol::Fan, r));
        if (fan < 0) continue;
        Append(Pair, {fans->cell(FanCol::Code, fan) + u',' + (hood < 0 ? QString() : hoods->cell(HoodCol::Code, hood)),
                      g->cell(SupplyCol::UnitAirflow, r), g->cell(SupplyCol::Floor, r) + g->cell(SupplyCol::Room, r)});
        const QString code = FanPartCode(fan);
        Append(Supply, {code, Power(fan)});
      }
    }
  }

  void SupplyVents() {
    const TextGrid* g = f.supplyVentTable;
    for (int r = VentRow::FirstData; r < g->rowCount(); ++r) {
      const int units = IntOr0(g->cell(VentCol::Units, r));
      for (int u = 0; u < units; ++u) {
        if (!g->cell(VentCol::Hood, r).isEmpty())
          if (const int hood = FindRow(hoods, HoodCol::Name, g->cell(VentCol::Hood, r)); hood >= 0) HoodRowsOf(hood);
        if (!g->cell(VentCol::Vent, r).isEmpty())
          if (const int vent = FindRow(fans, FanCol::Name, g->cell(VentCol::Vent, r)); vent >= 0)
            Append(Vent, {fans->cell(FanCol::Code, vent)});
      }
    }
  }

  // Returns the number of ducted fans counted.
  int Ducts() {
    const TextGrid* g = f.ductTable;
    int counted = 0;
    for (int r = DuctRow::FirstData; r < g->rowCount(); ++r) {
      if (!g->isChecked(DuctRowCol::Designed, r)) continue;
      const int fan = FindRow(fans, FanCol::Name, g->cell(DuctRowCol::Fan, r));
      if (fan < 0) continue;
      Append(Exhaust, {FanPartCode(fan)});
      ++counted;
    }
    return counted;
  }

  // Returns the number of exhaust fans counted.
  int ExhaustFans() {
    const TextGrid* g = f.exhaustFanTable;
    const TextGrid* airflows = f.airflowMaster;
    const int airflowCol = f.FrequencyFlag == 0   ? int(AirflowCol::Airflow50)
                           : f.FrequencyFlag == 1 ? int(AirflowCol::Airflow60)
                                                  : -1;
    const int places[4][2] = {{ExhaustCol::SensorRoom, ExhaustCol::SensorFan},
                              {ExhaustCol::LargeRoom, ExhaustCol::LargeModel},
                              {ExhaustCol::MediumRoom, ExhaustCol::MediumModel},
                              {ExhaustCol::SmallRoom, ExhaustCol::SmallModel}};  // (room, fan)
    int counted = 0;
    for (int r = ExhaustRow::FirstData; r < g->rowCount(); ++r) {
      for (const auto& [roomCol, fanCol] : places) {
        if (g->cell(fanCol, r).isEmpty()) continue;
        const int hood = FindRow(hoods, HoodCol::Name, f.exhaustHoodChoice->text());
        const QString hoodCode = hood < 0 ? QString() : hoods->cell(HoodCol::Code, hood);
        const int fan = FindRow(fans, FanCol::Name, g->cell(fanCol, r));
        if (fan < 0) continue;
        const QString fanCode = fans->cell(FanCol::Code, fan);
        QString airflow;
        for (int a = MasterRow::FirstData; a < airflows->rowCount(); ++a)
          if (airflows->cell(AirflowCol::FanCode, a) == fanCode &&
              airflows->cell(AirflowCol::HoodCode, a) == hoodCode) {
            if (airflowCol >= 0) airflow = airflows->cell(airflowCol, a);
            break;
          }
        Append(Pair, {fanCode + u',' + hoodCode, airflow, g->cell(roomCol, r)});
        Append(Exhaust, {FanPartCode(fan)});
        ++counted;
      }
    }
    return counted;
  }

  // A two-part hood writes all units of its second part first, then all of its first part.
  void ExhaustHoods(int units) {
    const int hood = FindRow(hoods, HoodCol::Name, f.exhaustHoodChoice->text());
    if (hood < 0) return;
    const QString part = hoods->cell(HoodCol::PartNumber, hood);
    const qsizetype plus = part.indexOf(u'+');
    if (plus < 0) {
      for (int i = 0; i < units; ++i) HoodRow(hoods->cell(HoodCol::Code, hood));
      return;
    }
    for (const QString& p : {part.mid(plus + 1), part.left(plus)})
      if (const int r = FindRow(hoods, HoodCol::PartNumber, p); r >= 0)
        for (int i = 0; i < units; ++i) HoodRow(hoods->cell(HoodCol::Code, r));
  }

  void DkFans() {
    const TextGrid* g = f.dkTable;
    const TextGrid* airflows = f.airflowMaster;
    const int airflowCol = f.FrequencyFlag == 0   ? int(AirflowCol::Airflow50)
                           : f.FrequencyFlag == 1 ? int(AirflowCol::Airflow60)
                                                  : -1;
    for (int r = DkRow::FirstData; r < g->rowCount(); ++r) {
      if (g->cell(DkCol::FanType, r).isEmpty() || g->cell(DkCol::Hood, r).isEmpty()) continue;
      const int hood = FindRow(hoods, HoodCol::Name, g->cell(DkCol::Hood, r));
      const QString hoodCode = hood < 0 ? QString() : hoods->cell(HoodCol::Code, hood);
      if (hood >= 0)
        for (int u = IntOr0(g->cell(DkCol::Units, r)); u > 0; --u) Append(DkHood, {hoodCode});

      // Entries "CD:n," of the fan set; the count is the one digit after the colon.
      f.DkBreakdownCodes.clear();
      f.DkBreakdownCounts.clear();
      QString rest = g->cell(DkCol::DkBreakdown, r);
      while (rest.contains(u',')) {
        const qsizetype colon = rest.indexOf(u':');
        const qsizetype comma = rest.indexOf(u',');
        if (colon >= 0 && colon < comma) {
          f.DkBreakdownCodes << rest.left(colon);
          f.DkBreakdownCounts << rest.mid(colon + 1, 1);
        }
        rest.remove(0, comma + 1);
      }

      const QString room = g->cell(DkCol::Floor, r) + g->cell(DkCol::Room, r);
      for (int e = 0; e < f.DkBreakdownCodes.size(); ++e) {
        const QString& code = f.DkBreakdownCodes[e];
        const QChar digit = f.DkBreakdownCounts[e].isEmpty() ? QChar() : f.DkBreakdownCounts[e][0];
        const int count = digit >= u'0' && digit <= u'9' ? digit.unicode() - u'0' : 0;
        for (int u = 0; u < count; ++u) {
          Append(DkFan, {code, room});
          QString airflow;
          for (int a = airflows->rowCount() - 1; a >= 0; --a)
            if (airflows->cell(AirflowCol::FanCode, a) == code && airflows->cell(AirflowCol::HoodCode, a) == hoodCode) {
              if (airflowCol >= 0) airflow = airflows->cell(airflowCol, a);
              break;
            }
          Append(Pair, {code + u',' + hoodCode, airflow, room});
        }
      }
    }
  }

  MainWindow& f;
  const TextGrid* fans;
  const TextGrid* hoods;
  QString colourCode;
  std::array<QList<QStringList>, kSummaryCount> rows_;
};
}  // namespace

void ClearSummaryGrids(MainWindow& f) {
  SetUpSummaryGrids(f);
  f.SummaryRowCounts.fill(0);
  for (int t = 0; t < kSummaryCount; ++t) {
    TextGrid* g = SummaryGrid(f, t);
    g->clearCells(SummaryCol::Code, SummaryRow::FirstData, g->colCount() - 1, g->rowCount() - 1);
    g->setRowCount(2);
  }
}

void BuildSummaryGrids(MainWindow& f) {
  SetUpSummaryGrids(f);
  Builder(f).Run();
}
