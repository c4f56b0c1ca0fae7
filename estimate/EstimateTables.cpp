// The estimate sheet below the item list: rooms by floor, DK rooms, fan power and running cost, the
// fan-and-hood airflows and the DK fans of each DK room.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>

#include "automation/Automation.h"
#include "estimate/Estimate.h"
#include "estimate/ListPages.h"
#include "estimate/PrintedLines.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/MasterColumns.h"
#include "platform/NumText.h"

namespace {
using automation::Sheet;

const QString kDkStep = QStringLiteral("DKファン設計");
const QString kFloors[] = {QStringLiteral("1階"), QStringLiteral("2階"), QStringLiteral("3階")};

// Where the blocks start on the template. The rooms list (AD:BC) and the DK room table (A:AB) share the
// rows up to the power block's title row; the airflow pairs have the rows before the breakdown title.
constexpr int kRoomsRow = 45;
constexpr int kDkRow = 60;
constexpr int kPowerTitleRow = 70;
constexpr int kPowerRow = 71;
constexpr int kPairRow = 78;
constexpr int kBreakdownRow = 95;
using namespace estimate_pages;
constexpr double kRowPoints = 0.45 / 2.54 * 72;
// Widths in ems of the text size (10 points) of the fields that hold room names: the rooms list, the DK rooms
// and the DK fans' rooms.
constexpr double kRoomsListEms = 11, kDkRoomEms = 11.5, kBreakdownRoomEms = 13.5;
// The item area ends in row 42 unless the list grew; row 39 keeps the version stamp.
constexpr int kLastItemAreaRow = 42;
constexpr int kStampRow = 39;

QString At(const char* col, int row) { return QLatin1String(col) + QString::number(row); }

// Number texts of the tables (areas, counts, airflows) go in as typed entries; one starting with "=" stays a text.
void Put(Sheet& s, const QString& cell, const QString& text) {
  if (text.startsWith(QLatin1Char('='))) s.range(cell)->setLiteral(text);
  else s.range(cell)->setValue(text);
}

// Names a user or a master supplied: always the text itself (a room "001" stays "001").
void PutText(Sheet& s, const QString& cell, const QString& text) { s.range(cell)->setLiteral(text); }

void Border(Sheet& s, const QString& from, const QString& to, int side, int style) {
  s.range(from, to)->setBorderLineStyle(side, style);
}

void Merge(Sheet& s, const QString& from, const QString& to) { s.range(from, to)->setMergeCells(true); }

// A row `units` template rows tall, for a name that wraps.
void TallerRow(Sheet& s, int row, double units) {
  if (units > 1) s.setRowHeight(row, row, std::round(units * kRowPoints * 10) / 10);
}

// Template rows a name at the sheet's 10 points takes in a field `ems` wide: one for a line, else as many as
// its lines need.
double NameUnits(const QString& name, double ems) {
  const int lines = printed::Lines(name, ems);
  return lines == 1 ? 1 : printed::Height(lines, 10) / kRowPoints;
}

// Column `col` of the first master data row whose code column holds `code`; "" when none.
QString MasterText(const TextGrid* master, int codeCol, const QString& code, int col) {
  const int r = FindRow(master, codeCol, code, MasterRow::FirstData);
  return r < 0 ? QString() : master->cell(col, r);
}

// The text as a number with the 64-bit significand of extended precision; false for an empty or
// non-numeric text.
bool ParseExtended(const QString& text, long double& value) {
  double checked = 0;
  if (!numtext::tryParse(text, checked)) return false;
  std::string s = text.trimmed().toStdString();
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// Yen for 30 days of 24-hour operation, worked out left to right in extended precision: in doubles
// 50 W at 27 yen comes out a hair above 972 and would be rounded up to 973.
double RunningCost(double watts, int32_t pricePerKwh) {
  const long double cost = static_cast<long double>(watts) / 1000.0L * 24.0L * 30.0L * pricePerKwh;
  return std::ceil(static_cast<double>(cost));
}

// ---- rooms list by floor ----

struct RoomSource {
  const TextGrid* table = nullptr;  // null: no room lines (DK fans only)
  int floorCol = 0, roomCol = 0, areaCol = 0, unitsCol = 0, hoodCol = 0;
  bool fans = false;  // supply fans: units are 1 + "追加"; vents give their count as it stands
};

RoomSource RoomsOf(const MainWindow& f) {
  if (f.PlanTypeFlag == 4)
    return {f.supplyVentTable, VentCol::Floor, VentCol::Room, VentCol::Area, VentCol::Units, VentCol::Hood, false};
  if (f.PlanTypeFlag == 3) return {};
  return {f.supplyFanTable, SupplyCol::Floor, SupplyCol::Room, SupplyCol::Area, SupplyCol::Extra, SupplyCol::Hood,
          true};
}

int RoomLineCount(const RoomSource& src) {
  int n = 0;
  // From row 1: header rows hold no floor name.
  for (int i = 1; src.table && i < src.table->rowCount(); ++i)
    if (std::find(std::begin(kFloors), std::end(kFloors), src.table->cell(src.floorCol, i)) != std::end(kFloors))
      ++n;
  return n;
}

// Template rows of each line of the list, in its order (floor by floor).
std::vector<double> RoomLineUnits(const RoomSource& src) {
  std::vector<double> units;
  for (const QString& floor : kFloors)
    for (int i = 1; src.table && i < src.table->rowCount(); ++i)
      if (src.table->cell(src.floorCol, i) == floor) units.push_back(NameUnits(src.table->cell(src.roomCol, i), kRoomsListEms));
  return units;
}

// A house ventilated by DK fans only lists no rooms here: the heading row above the list stays out of the
// print, and the column titles, which share their row with the building volume's title, are blanked.
void HideRoomsHeading(Sheet& s, int top) {
  s.setRowsHidden(top - 2, top - 2, true);
  const int head = top - 1;
  for (const char* col : {"AD", "AG", "AK", "AO", "AR"}) s.range(At(col, head))->setValue(QString());
  auto titles = s.range(At("AD", head), At("BC", head));
  titles->setInteriorColor(0xFFFFFF);
  for (int side = 1; side <= 4; ++side) titles->setBorderLineStyle(side, -4142);
}

// The list from row `top` (45 on the template). A floor continuing on a new page is named again there.
void WriteRoomsList(MainWindow& f, Sheet& s, int top, const PageStarts& starts) {
  const RoomSource src = RoomsOf(f);
  int row = top;
  for (const QString& floor : kFloors) {
    int first = row;
    const auto closeFloor = [&] {
      if (row == first) return;
      Border(s, At("AD", row - 1), At("BC", row - 1), 4, 9);
      // The floor's field spans the header's columns, so the room lines end at its side; the office draws
      // the field's bottom line from its first cell.
      Merge(s, At("AD", first), At("AF", row - 1));
      Border(s, At("AD", first), At("AF", row - 1), 4, 9);
      s.range(At("AD", first))->setValue(floor);
    };
    for (int i = 1; src.table && i < src.table->rowCount(); ++i) {
      const TextGrid* t = src.table;
      if (t->cell(src.floorCol, i) != floor) continue;
      while (IsPageStart(starts, row)) {
        closeFloor();
        first = ++row;
      }
      PutText(s, At("AG", row), t->cell(src.roomCol, i));
      Put(s, At("AK", row), t->cell(src.areaCol, i));
      if (src.fans) {
        bool ok = false;
        const int extra = t->cell(src.unitsCol, i).toInt(&ok);
        s.range(At("AO", row))->setValue(QString::number(qint64(ok ? extra : 0) + 1));
      } else {
        Put(s, At("AO", row), t->cell(src.unitsCol, i));
      }
      PutText(s, At("AR", row), t->cell(src.hoodCol, i));
      Border(s, At("AD", row), At("BC", row), 4, 1);
      ++row;
    }
    closeFloor();
  }
  if (f.PlanTypeFlag == 3) {
    HideRoomsHeading(s, top);
    return;
  }
  for (const auto& [from, last] : Pieces(top, row - 1, starts)) {
    Border(s, At("AG", from), At("AG", last), 1, 1);
    Border(s, At("AK", from), At("AK", last), 1, 9);
    Border(s, At("AO", from), At("AO", last), 1, 1);
    Border(s, At("AR", from), At("AR", last), 1, 1);
    Border(s, At("AD", from), At("AD", last), 1, 9);
    Border(s, At("BC", from), At("BC", last), 2, 9);
    Border(s, At("AD", last), At("BC", last), 4, 9);
  }
}

// ---- DK rooms ----

// DK rows listed: from row 1 up to the first row whose next row has no room name.
int DkRowCount(const TextGrid* dk) {
  int n = 0;
  for (int i = DkRow::FirstData; i < dk->rowCount(); ++i) {
    ++n;
    if (dk->cell(DkCol::Room, i + 1).isEmpty()) break;
  }
  return n;
}

// A DK room as the estimate names it: its floor with its name, so that rooms of one name on two floors differ.
QString DkRoomName(const TextGrid* dk, int i) {
  const QString floor = dk->cell(DkCol::Floor, i), room = dk->cell(DkCol::Room, i);
  return floor.isEmpty() ? room : floor + QLatin1Char(' ') + room;
}

std::vector<double> DkLineUnits(const TextGrid* dk) {
  std::vector<double> units;
  for (int i = DkRow::FirstData, count = DkRowCount(dk); i <= count; ++i)
    units.push_back(NameUnits(DkRoomName(dk, i), kDkRoomEms));
  return units;
}

// Area numbers of the DK rooms: area 1 is the house's main system unless the plan has DK fans only.
int FirstDkArea(const MainWindow& f) { return f.PlanTypeFlag == 3 ? 1 : 2; }

// The table from row `top` (60 on the template).
void WriteDkRooms(MainWindow& f, Sheet& s, int top, const PageStarts& starts) {
  const TextGrid* dk = f.dkTable;
  const TextGrid* rooms = f.roomsTable;
  int n = FirstDkArea(f);
  int row = top;
  for (int i = DkRow::FirstData, count = DkRowCount(dk); i <= count; ++i) {
    while (IsPageStart(starts, row)) ++row;
    s.range(At("A", row))->setValue(QString::number(n));
    PutText(s, At("D", row), DkRoomName(dk, i));
    Put(s, At("K", row), dk->cell(DkCol::Required, i));
    Put(s, At("Q", row), dk->cell(DkCol::BestAirflow, i));
    for (int j = RoomRow::FirstData; j < rooms->rowCount(); ++j) {
      if (rooms->cell(RoomCol::Floor, j) != dk->cell(DkCol::Floor, i) ||
          rooms->cell(RoomCol::Name, j) != dk->cell(DkCol::Room, i))
        continue;
      const double q = numtext::parse(dk->cell(DkCol::BestAirflow, i));
      const double v = numtext::parse(rooms->cell(RoomCol::Volume, j));
      s.range(At("W", row))->setValue(q > 0 && v > 0 ? numtext::general(q / v) : QStringLiteral("0"));
      break;
    }
    Border(s, At("A", row), At("AB", row), 4, 1);
    ++row;
    ++n;
  }
  for (const auto& [from, last] : Pieces(top, row - 1, starts)) {
    Border(s, At("D", from), At("D", last), 1, 1);
    Border(s, At("K", from), At("K", last), 1, 1);
    Border(s, At("Q", from), At("Q", last), 1, 1);
    Border(s, At("W", from), At("W", last), 1, 1);
    Border(s, At("A", from), At("A", last), 1, 9);
    Border(s, At("AB", from), At("AB", last), 2, 9);
    Border(s, At("A", last), At("AB", last), 4, 9);
  }
}

// ---- power and running cost (rows from `top`, 71 on the template) ----

void WritePowerAndCost(MainWindow& f, Sheet& s, int top) {
  const TextGrid* supply = f.supplyFanSummary;
  for (int r = SummaryRow::FirstData; r < supply->rowCount(); ++r) {
    long double watts = 0;
    if (ParseExtended(supply->cell(SummaryCol::Power, r), watts))
      f.TotalFanPower = static_cast<double>(static_cast<long double>(f.TotalFanPower) + watts);
  }
  s.range(At("J", top))->setValue(numtext::general(f.TotalFanPower));
  s.range(At("J", top + 2))->setValue(numtext::general(RunningCost(f.TotalFanPower, f.ElectricPrice)));
  s.range(At("A", top + 3))
      ->setValue(QStringLiteral("※電気代目安単価") + QString::number(f.ElectricPrice) + QStringLiteral("円/kWh(税込)"));
}

// ---- mains frequency and fan-and-hood airflows (frequency in E`freqRow`, pairs from the row after) ----

struct PairBlock {
  const char *first, *last, *airflow;
};
constexpr PairBlock kPairBlocks[] = {{"A", "Q", "L"}, {"R", "AH", "AC"}, {"AI", "AY", "AT"}};

int DistinctPairCount(const TextGrid* pairs) {
  QStringList seen;
  for (int i = SummaryRow::FirstData; i < pairs->rowCount(); ++i)
    if (IndexOfText(seen, pairs->cell(PairCol::Codes, i)) < 0) seen << pairs->cell(PairCol::Codes, i);
  return static_cast<int>(seen.size());
}

void WriteAirflowPairs(MainWindow& f, Sheet& s, int freqRow) {
  const TextGrid* pairs = f.fanHoodPairSummary;
  f.ListedCodes.clear();
  if (f.FrequencyFlag == 0 || f.FrequencyFlag == 1)
    s.range(At("E", freqRow))->setValue(f.FrequencyFlag == 0 ? QStringLiteral("50") : QStringLiteral("60"));
  int row = freqRow + 1;
  int block = 0;
  for (int i = SummaryRow::FirstData; i < pairs->rowCount(); ++i) {
    const QString code = pairs->cell(PairCol::Codes, i);
    if (IndexOfText(f.ListedCodes, code) >= 0) continue;
    const int comma = code.indexOf(QLatin1Char(','));
    const QString fanCd = comma < 0 ? code : code.left(comma);
    const QString hoodCd = comma < 0 ? QString() : code.mid(comma + 1);
    const PairBlock& b = kPairBlocks[block];
    PutText(s, At(b.first, row), MasterText(f.fanMaster, FanCol::Code, fanCd, FanCol::Name));
    PutText(s, At(b.first, row + 1), MasterText(f.hoodMaster, HoodCol::Code, hoodCd, HoodCol::Name));
    PutText(s, At(b.airflow, row + 1), pairs->cell(PairCol::Airflow, i) + QStringLiteral(" m3/h"));
    Border(s, At(b.first, row), At(b.last, row), 4, 1);
    Border(s, At(b.first, row), At(b.last, row), 3, 9);
    Border(s, At(b.first, row), At(b.first, row + 1), 1, 9);
    Border(s, At(b.last, row), At(b.last, row + 1), 2, 9);
    Border(s, At(b.first, row + 1), At(b.last, row + 1), 4, 9);
    block = (block + 1) % 3;
    if (block == 0) row += 2;
    f.ListedCodes << code;
  }
}

// ---- DK fan breakdown (title in row `title`, 95 on the template; header below; lines after) ----

// One line: a fan of a DK room with its hood and how many of it.
struct BreakdownLine {
  int dk = 0;    // the DK table's row
  int area = 0;  // area number
  QString fan, hood, count;
  double units = 1;  // template rows: a room's last line grows where its name needs more lines than its lines give
};

std::vector<BreakdownLine> BreakdownLines(MainWindow& f) {
  const TextGrid* dk = f.dkTable;
  const TextGrid* units = f.dkFanSummary;
  std::vector<BreakdownLine> lines;
  int n = FirstDkArea(f);
  QStringList listed;
  for (int i = DkRow::FirstData, count = DkRowCount(dk); i <= count; ++i, ++n) {
    const QString key = dk->cell(DkCol::Floor, i) + dk->cell(DkCol::Room, i);
    const int hoodRow = FindRow(f.hoodMaster, HoodCol::Name, dk->cell(DkCol::Hood, i), MasterRow::FirstData);
    const QString hoodPart = hoodRow < 0 ? QString() : f.hoodMaster->cell(HoodCol::PartNumber, hoodRow);
    for (int j = 0; j < units->rowCount(); ++j) {
      const QString fanCd = units->cell(SummaryCol::Code, j);
      // The summary's trailing empty row is no unit, even for a DK row without floor and name.
      if (fanCd.isEmpty() || units->cell(SummaryCol::FloorRoom, j) != key) continue;
      const QString mark = fanCd + QLatin1Char(',') + key;
      if (IndexOfText(listed, mark) >= 0) continue;
      int count = 0;
      for (int k = 0; k < units->rowCount(); ++k)
        if (units->cell(SummaryCol::Code, k) + QLatin1Char(',') + units->cell(SummaryCol::FloorRoom, k) == mark)
          ++count;
      lines.push_back({i, n,
                       MasterText(f.fanMaster, FanCol::Code, fanCd, FanCol::Name) + QLatin1Char(' ') +
                           MasterText(f.fanMaster, FanCol::Code, fanCd, FanCol::PartNumber),
                       dk->cell(DkCol::Hood, i) + QLatin1Char(' ') + hoodPart, QString::number(count)});
      listed << mark;
    }
  }
  f.ListedCodes = listed;
  for (size_t k = 0, first = 0; k < lines.size(); ++k) {
    if (k + 1 < lines.size() && lines[k + 1].dk == lines[k].dk) continue;
    const int taken = static_cast<int>(k - first + 1);
    const double needed = NameUnits(DkRoomName(dk, lines[k].dk), kBreakdownRoomEms);
    if (needed > taken) lines[k].units = needed - taken + 1;
    first = k + 1;
  }
  return lines;
}

void WriteBreakdownHeader(Sheet& s, int head) {
  const struct {
    const char *from, *to;
    QString text;
  } headers[] = {{"A", "C", QStringLiteral("エリア")},
                 {"D", "L", QStringLiteral("室名")},
                 {"M", "AF", QStringLiteral("ファンの種類")},
                 {"AG", "AW", QStringLiteral("フードの種類")},
                 {"AX", "BA", QStringLiteral("数量")}};
  for (const auto& h : headers) {
    auto cells = s.range(At(h.from, head), At(h.to, head));
    cells->setMergeCells(true);
    s.range(At(h.from, head))->setValue(h.text);
    cells->setFontStyle(QStringLiteral("太字"));
    cells->setHorizontalAlignment(3);
    cells->setShrinkToFit(false);
  }
  Border(s, At("A", head), At("BA", head), 3, 9);
  s.range(At("A", head), At("BA", head))->setInteriorColor(10092543);
  Border(s, At("A", head), At("BA", head), 4, 9);
  s.range(At("A", head))->setBorderLineStyle(1, 9);
  s.range(At("A", head))->setBorderLineStyle(2, 9);
}

// The lines pass over the rows in `starts`, which repeat the header; a DK room continuing there is named again.
void WriteDkBreakdown(MainWindow& f, Sheet& s, int title, const std::vector<BreakdownLine>& lines,
                      const PageStarts& starts) {
  const TextGrid* dk = f.dkTable;
  const int head = title + 1;
  s.range(At("A", title))
      ->setValue(QStringLiteral("【居室換気タイプ】　同時給排型・熱交換換気扇設置室に取り付けるファンとフードの種類"));
  WriteBreakdownHeader(s, head);

  int row = head + 1;
  int first = row;
  const auto closeRoom = [&](const BreakdownLine& line) {
    if (row == first) return;
    auto area = s.range(At("A", first), At("A", row - 1));
    area->setMergeCells(true);
    area->setHorizontalAlignment(3);
    s.range(At("A", first))->setValue(QString::number(line.area));
    auto room = s.range(At("D", first), At("D", row - 1));
    room->setMergeCells(true);
    room->setHorizontalAlignment(3);
    room->setWrapText(true);
    PutText(s, At("D", first), DkRoomName(dk, line.dk));
  };
  for (size_t k = 0; k < lines.size(); ++k) {
    const BreakdownLine& line = lines[k];
    if (IsPageStart(starts, row)) {
      closeRoom(line);
      WriteBreakdownHeader(s, row);
      first = ++row;
    }
    Merge(s, At("A", row), At("C", row));
    Merge(s, At("D", row), At("L", row));
    Merge(s, At("M", row), At("AF", row));
    PutText(s, At("M", row), line.fan);
    Merge(s, At("AG", row), At("AW", row));
    PutText(s, At("AG", row), line.hood);
    Merge(s, At("AX", row), At("BA", row));
    s.range(At("AX", row))->setValue(line.count);
    s.range(At("AX", row), At("BA", row))->setHorizontalAlignment(3);
    Border(s, At("A", row), At("BA", row), 4, 1);
    TallerRow(s, row, line.units);
    ++row;
    if (k + 1 == lines.size() || lines[k + 1].dk != line.dk) {
      closeRoom(line);
      first = row;
    }
  }
  const int last = row - 1;
  Border(s, At("D", head), At("D", last), 1, 1);
  Border(s, At("M", head), At("M", last), 1, 1);
  Border(s, At("AG", head), At("AG", last), 1, 1);
  Border(s, At("AX", head), At("AX", last), 1, 1);
  Border(s, At("A", head), At("A", last), 1, 9);
  // On the whole merged area: the office draws an area's lines from its first cell.
  Border(s, At("AX", head), At("BA", last), 2, 9);
  Border(s, At("A", last), At("BA", last), 4, 9);
}
}  // namespace

void WriteEstimateTables(MainWindow& f, Sheet& estimate, const EstimateItemRows& items) {
  const int itemRowsAdded = items.added;
  const bool dkStep = IndexOfText(f.StepHistory, kDkStep) >= 0;
  const bool plan3 = f.PlanTypeFlag == 3;
  // Every template row of this stage lies below the item list, which may have grown.
  const int roomsRow = kRoomsRow + itemRowsAdded, dkRow = kDkRow + itemRowsAdded;
  const int powerTitleRow = kPowerTitleRow + itemRowsAdded, pairRow = kPairRow + itemRowsAdded;
  const int breakdownRow = kBreakdownRow + itemRowsAdded;
  const int designRow = kRoomsRow - 2 + itemRowsAdded;

  // A block longer than its zone gets rows inserted in front of the next block instead of writing over
  // it; the blocks below move down with the template's labels. Bottom first, so both places are the
  // template's own rows. New rows are merged as the block's last row is, so their values show whole.
  const int roomLines = RoomLineCount(RoomsOf(f));
  const int dkLines = dkStep ? DkRowCount(f.dkTable) : 0;
  const int roomsEnd = roomsRow + roomLines;
  const int dkEnd = dkStep ? dkRow + dkLines : 0;
  // The DK rooms keep an empty row above the power block's title.
  const int tableRows = std::max({0, roomsEnd - powerTitleRow, dkEnd + 1 - powerTitleRow});
  const int pairEnd = pairRow + 2 * ((DistinctPairCount(f.fanHoodPairSummary) + 2) / 3);
  const int pairRows = std::max(0, pairEnd - breakdownRow);

  // Page 1 holds the priced estimate; the design follows, each block whole on one page where it fits: the
  // rooms with the volume, airflow, DK rooms and power; the fan-and-hood airflows; the DK fans. Lists
  // longer than a page continue on the next with their header rows again.
  const int tablesEnd = std::max(roomsEnd, dkStep ? dkEnd : dkRow - 3);
  const int tablesHidden = std::max(0, powerTitleRow + tableRows - 1 - tablesEnd);
  const int lastItemRow = items.totalRow > 0 ? items.totalRow : kLastItemAreaRow + itemRowsAdded;
  // The heading's taller rows take about one row more than their number.
  const int estimateRows = lastItemRow + 1 + (lastItemRow < kStampRow ? 1 : 0);
  // The rooms list and the DK rooms share their rows: a row is as tall as the longer name in it needs.
  const std::vector<double> roomUnits = RoomLineUnits(RoomsOf(f));
  const std::vector<double> dkUnits = dkStep ? DkLineUnits(f.dkTable) : std::vector<double>();
  const RowUnits units = [&](int row) {
    double u = 1;
    if (row >= roomsRow && row - roomsRow < static_cast<int>(roomUnits.size())) u = std::max(u, roomUnits[row - roomsRow]);
    if (row >= dkRow && row - dkRow < static_cast<int>(dkUnits.size())) u = std::max(u, dkUnits[row - dkRow]);
    return u;
  };
  double tablesExtra = 0;
  for (int row = roomsRow; row < tablesEnd; ++row) tablesExtra += units(row) - 1;
  const double designAlone =
      kPairRow - 2 + itemRowsAdded + tableRows - designRow - tablesHidden - (plan3 ? 1 : 0) + tablesExtra;
  const bool designOwnPage = estimateRows + designAlone > kRowsPerPage;
  const Pagination tablePages =
      designOwnPage ? Paginate(designRow + (plan3 ? 1 : 0), tablesEnd, units) : Pagination{{}, tablesExtra};
  const PageStarts& tableStarts = tablePages.starts;
  const int shift = tableRows + static_cast<int>(tableStarts.size());

  if (pairRows > 0) estimate.insertRowsLikeAbove(breakdownRow, pairRows);
  if (tableRows > 0) estimate.insertRowsLikeAbove(powerTitleRow, tableRows);
  for (int row : tableStarts) estimate.insertRows(row, 1);

  WriteRoomsList(f, estimate, roomsRow, tableStarts);
  if (dkStep) WriteDkRooms(f, estimate, dkRow, tableStarts);
  // The header rows go over the new page's first row last, as they stand above each list.
  for (int row : tableStarts) {
    if (roomLines > 0 && !plan3 && LineRow(roomsRow, roomLines - 1, tableStarts) > row)
      estimate.copyRange(At("AD", roomsRow - 1) + QLatin1Char(':') + At("BC", roomsRow - 1), At("AD", row));
    if (dkLines > 0 && LineRow(dkRow, dkLines - 1, tableStarts) > row)
      estimate.copyRange(At("A", dkRow - 1) + QLatin1Char(':') + At("AB", dkRow - 1), At("A", row));
  }
  for (int row = roomsRow; row < tablesEnd; ++row) TallerRow(estimate, AfterStarts(row, tableStarts), units(row));
  WritePowerAndCost(f, estimate, kPowerRow + itemRowsAdded + shift);
  WriteAirflowPairs(f, estimate, pairRow - 1 + shift);

  const int powerTitle = powerTitleRow + shift;
  const int pairTitleRow = kPairRow - 2 + itemRowsAdded + shift;
  const int breakdownTitle = breakdownRow + shift + pairRows;
  const int pairsEnd = pairEnd + shift;
  const int pairsHidden = std::max(0, breakdownTitle - 1 - pairsEnd);

  PageStarts breaks;
  double used = estimateRows + designAlone;
  if (designOwnPage) {
    breaks.push_back(designRow);
    breaks.insert(breaks.end(), tableStarts.begin(), tableStarts.end());
    const int top = tableStarts.empty() ? designRow + (plan3 ? 1 : 0) : tableStarts.back();
    used = pairTitleRow - top - tablesHidden + tablePages.extraOnLast;
    // Power and running cost start a page of their own rather than run over its foot.
    if (used > kRowsPerPage) {
      breaks.push_back(powerTitle);
      used = pairTitleRow - powerTitle;
    }
  }
  const int pairs = breakdownTitle - pairTitleRow - pairsHidden;
  if (used + pairs > kRowsPerPage) {
    breaks.push_back(pairTitleRow);
    used = 0;
  }
  used += pairs;
  if (dkStep) {
    const std::vector<BreakdownLine> lines = BreakdownLines(f);
    const int linesEnd = breakdownTitle + 2 + static_cast<int>(lines.size());
    const RowUnits lineUnits = [&](int row) { return row < breakdownTitle + 2 ? 1.0 : lines[row - breakdownTitle - 2].units; };
    double lineRows = 0;
    for (const BreakdownLine& line : lines) lineRows += line.units;
    PageStarts starts;
    if (used + 2 + lineRows > kRowsPerPage) {
      breaks.push_back(breakdownTitle);
      starts = Paginate(breakdownTitle, linesEnd, lineUnits).starts;
    }
    WriteDkBreakdown(f, estimate, breakdownTitle, lines, starts);
    breaks.insert(breaks.end(), starts.begin(), starts.end());
  }

  // Rows of the template's lists that the house leaves empty stay out of the print, each block keeping the
  // empty row above the next title: below the rooms list and the DK rooms (their title and header too
  // without DK rooms), and below the airflow pairs.
  const int tablesLast = tablesEnd + static_cast<int>(tableStarts.size());
  if (tablesHidden > 0) estimate.setRowsHidden(tablesLast, powerTitle - 2, true);
  if (pairsHidden > 0) estimate.setRowsHidden(pairsEnd, breakdownTitle - 2, true);
  for (int row : breaks) estimate.addPageBreak(row);
}
