// The sheet "機材選定表": room by room the required airflow and the equipment designed for it, the DK rooms
// with their ventilation blocks, and the fan lists built on the way.
#include <QDate>
#include <algorithm>
#include <cmath>
#include <map>

#include "automation/Automation.h"
#include "estimate/Estimate.h"
#include "estimate/PrintedLines.h"
#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"
#include "platform/NumText.h"

namespace {
const QString kDkMark = QStringLiteral("\u3007");  // 〇 the sheet shows for a DK room
const QStringList kFloors = {QStringLiteral("1階"), QStringLiteral("2階"), QStringLiteral("3階")};
constexpr double kPointsPerCm = 72 / 2.54;
// The room rows' height on the template, the lines of 8 points it holds in the room-name column, and that
// column's width in ems.
constexpr double kRoomRowCm = 1.25;
constexpr int kRoomRowLines = 3;
constexpr double kRoomNameEms = 4.5;
// The blocks' title rows: one line of 8 points on the template, taller for two.
constexpr double kTitleRowCm = 0.8;

int ParseInt(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

QString Num(double v) { return numtext::general(v); }
QString Int(qint64 v) { return QString::number(v); }

class EquipmentSheetWriter {
 public:
  // A dry writer only counts the rows its blocks take: it writes no cell and appends no fan-list row.
  EquipmentSheetWriter(MainWindow& form, automation::Sheet& sheet, bool dry = false)
      : f(form), sheet_(sheet), dry_(dry), plan_(form.PlanTypeFlag), rateText_(form.rateChoice->text()),
        rate_(numtext::parse(rateText_)) {}

  void Write() {
    // The rows each block needs are counted first; the missing ones are inserted inside the block, before
    // its last row, so that the template's sums over the block (エリア1合計, 総合計) take them in.
    EquipmentSheetWriter count(f, sheet_, true);
    count.Fill();
    Grow(count);
    const int firstOfFloor[3] = {top_[0], top_[1], top_[2]};
    const int lastOfFloor[3] = {bottom_[0], bottom_[1], bottom_[2]};
    ResetFanLists(f);
    Fill();
    HideUnusedRows(firstOfFloor, lastOfFloor);
    MakeRoomForNames();
    PlacePageBreaks(firstOfFloor, lastOfFloor);
  }

 private:
  void Fill() {
    Put("A", 1, plan_ == 4 ? QStringLiteral("(第3種換気方式)") : QStringLiteral("(第1種換気方式)"));
    Put("B", totalRow_, plan_ == 3 ? QStringLiteral("対象外合計") : QStringLiteral("エリア1合計"));
    Put("W", 2, QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    Put("G", 5, rateText_ + QStringLiteral("回/h"));
    PutText("P", 1, f.builderNameEdit->text());
    PutText("P", 2, f.customerNameEdit->text());
    colourSuffix_ = ColourSuffix();
    if (plan_ == 3) {
      WritePlanThree();
    } else {
      WriteRooms();
    }
  }

  // Rows no room took stay out of the print, and so does a floor without rooms, its label with it; the
  // cells stay where they are. The first row keeps the area's label (A8), unless a house ventilated by DK
  // fans only has no other room: then the area's rows and its total stay out too.
  void HideUnusedRows(const int (&firstOfFloor)[3], const int (&lastOfFloor)[3]) {
    bool noRooms = true;
    for (int k = 0; k < 3; ++k) noRooms = noRooms && top_[k] == firstOfFloor[k] && bottom_[k] == lastOfFloor[k];
    const bool hideArea = noRooms && plan_ == 3;
    for (int k = 0; k < 3; ++k) {
      const bool empty = top_[k] == firstOfFloor[k] && bottom_[k] == lastOfFloor[k];
      const int from = empty && (k > 0 || hideArea) ? firstOfFloor[k] : std::max(top_[k], firstOfFloor[0] + 1);
      if (from <= bottom_[k]) Hide(from, hideArea && k == 2 ? totalRow_ : bottom_[k]);
    }
    if (dkRow_ <= dkLast_) Hide(dkRow_, dkLast_);
  }
  void Hide(int from, int to) {
    sheet_.setRowsHidden(from, to, true);
    hidden_.push_back({from, to});
  }
  bool Shown(int row) const {
    for (const auto& [from, to] : hidden_)
      if (row >= from && row <= to) return false;
    return true;
  }

  // A name longer than the room rows' three lines wraps in a taller row; a block's title that takes two
  // lines gets a taller title row.
  void MakeRoomForNames() {
    for (const auto& [row, name] : names_) {
      const int lines = printed::Lines(name, kRoomNameEms);
      if (lines <= kRoomRowLines) continue;
      const double points = std::ceil(printed::Height(lines, 8));
      sheet_.setRowHeight(row, row, points);
      tall_[row] = points / kPointsPerCm;
    }
    for (const auto& [row, lines] : titleLines_)
      if (lines > 1) {
        const double points = std::ceil(printed::Height(lines, 8)) + 2;  // clear of the block's frame below
        sheet_.setRowHeight(row, row, points);
        tall_[row] = points / kPointsPerCm;
      }
  }
  double RowCm(int row, double usual) const {
    const auto it = tall_.find(row);
    return it == tall_.end() ? usual : it->second;
  }

  // The office breaks the pages where this page model does: a page that would not hold the next room row
  // ends above it, and a floor going on there is named again; a row of ventilation blocks that would not
  // end on its page starts the next one, its names with it. The page as the template prints it, in cm of
  // the sheet: A4 landscape scaled to its width (about 0.88), the heading, the column titles printed again
  // on every page, rows of rooms, the area total and the DK rooms, the grand total and the note.
  void PlacePageBreaks(const int (&firstOfFloor)[3], const int (&lastOfFloor)[3]) {
    constexpr double kPage = 23.1, kHeading = 3.15, kTitles = 1.3, kLowRow = 0.45;
    // A little short of the page, so that the office never breaks a page above the row this model breaks at.
    constexpr double kRoomsPage = kPage - 0.1, kSpare = 0.3;
    double y = kHeading + kTitles;
    for (int row = firstOfFloor[0]; row <= dkLast_; ++row) {
      if (!Shown(row)) continue;
      const double height = RowCm(row, kRoomRowCm);
      if (y + height > kRoomsPage) {
        sheet_.addPageBreak(row);
        y = kTitles;
        for (int k = 0; k < 3; ++k)
          if (row > firstOfFloor[k] && row <= lastOfFloor[k]) Put("B", row, kFloors[k]);
      }
      y += height;
    }
    const auto add = [&](double height) {
      if (y + height > kPage) y = kTitles;
      y += height;
    };
    add(kLowRow);
    add(kLowRow);
    const int rowsOfBlocks = (blockRow_ - plannedRow_) / 4 + (blockCol_ == QStringLiteral("H") ? 0 : 1);
    for (int i = 0; i < rowsOfBlocks; ++i) {
      const int title = plannedRow_ - 1 + 4 * i;
      const double height = RowCm(title, kTitleRowCm) + 3 * kLowRow;
      if (y + height + kSpare > kPage) {
        sheet_.addPageBreak(title);
        y = kTitles;
      }
      y += height;
    }
  }

  // Rows a floor block or the DK block lacks, as a dry writer counted them.
  static int Missing(int used, int first, int last) { return std::max(0, used - (last - first + 1)); }
  void Grow(const EquipmentSheetWriter& count) {
    int added[3];
    for (int k = 0; k < 3; ++k)
      added[k] = Missing((count.top_[k] - top_[k]) + (bottom_[k] - count.bottom_[k]), top_[k], bottom_[k]);
    const int addedDk = Missing(count.dkCount_, dkRow_, dkLast_);
    // Bottom first, so each place is still the template's own row.
    if (addedDk > 0) sheet_.insertRowsLikeAbove(dkLast_, addedDk);
    for (int k = 2; k >= 0; --k)
      if (added[k] > 0) sheet_.insertRowsLikeAbove(bottom_[k], added[k]);
    int below = 0;
    for (int k = 0; k < 3; ++k) {
      top_[k] += below;
      below += added[k];
      bottom_[k] += below;
    }
    totalRow_ += below;
    dkRow_ += below;
    dkLast_ += below + addedDk;
    plannedRow_ += below + addedDk;
    blockRow_ += below + addedDk;
  }

  // ---- cells ----
  // Row 0 is "no row" (a room on a floor the sheet has no block for): the write is dropped.
  void Put(const QString& col, int row, const QString& value) {
    if (row > 0 && !dry_) sheet_.range(col + QString::number(row))->setValue(value);
  }
  // Names and part numbers: always stored as the text itself.
  void PutText(const QString& col, int row, const QString& text) {
    if (row <= 0 || dry_) return;
    sheet_.range(col + QString::number(row))->setLiteral(text);
    if (col == QStringLiteral("C")) names_[row] = text;
  }
  void AppendFanList(int kind, const QString& fanPart, const QString& hoodPart, int count, const QString& airflow) {
    if (!dry_) AppendFanListRow(f, kind, fanPart, hoodPart, count, airflow);
  }

  // ---- rows ----
  // Rooms take the rows of their floor from the top, the added rows of exhaust rooms from the bottom.
  int TopRow(int k) { return k < 0 ? 0 : top_[k]++; }
  int BottomRow(int k) { return k < 0 ? 0 : bottom_[k]--; }
  int NextDkRow() {
    ++dkCount_;
    return dkRow_++;
  }

  // ---- lookups ----
  QString ColourSuffix() const {
    const TextGrid* colours = f.colourMaster;
    const int c = FindRow(colours, ColourCol::Name, f.exhaustColourChoice->text());
    return c >= 0 ? colours->cell(ColourCol::Suffix, c) : QString();
  }
  // The hood's part number as this sheet shows it: colour kind "3" takes the chosen colour's suffix.
  QString HoodCellText(int hood) const {
    const TextGrid* hoods = f.hoodMaster;
    const bool chosenColour = hoods->cell(HoodCol::ColourKind, hood) == QStringLiteral("3");
    return hoods->cell(HoodCol::PartNumber, hood) + (chosenColour ? colourSuffix_ : QString());
  }
  double RequiredAirflow(int room) const {
    const double volume = numtext::parse(f.roomsTable->cell(RoomCol::Volume, room));
    return static_cast<double>(static_cast<long double>(volume) * rate_);
  }

  // ---- rooms of plans 0, 1, 2 and 4 ----
  void WriteRooms() {
    const TextGrid* rooms = f.roomsTable;
    for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
      const QString name = rooms->cell(RoomCol::Name, r);
      if (name.isEmpty()) break;
      if (rooms->cell(RoomCol::Dk, r) == kCircle) {
        WriteDkRoom(r);
        continue;
      }
      WritePlannedVentilation();
      const int k = static_cast<int>(kFloors.indexOf(rooms->cell(RoomCol::Floor, r)));
      const int row = TopRow(k);
      WriteRoomRow(r, row);
      const bool target = rooms->cell(RoomCol::Ventilated, r) == kCircle;
      const bool habitable = rooms->cell(RoomCol::Habitable, r) == kCircle;
      if (target && habitable) {
        if (plan_ == 4) WriteSupplyVentRoom(r, row);
        else WriteSupplyFanRoom(r, row);
      } else if (target) {
        const int pairs = WriteExhaustPairs(r, row, k);
        // A room named in the exhaust table but without units in the pair summary keeps its own row for the duct,
        // rather than an empty equipment row above an added one.
        WriteDuct(r, row, k, pairs > 0);
      }
    }
  }

  void WritePlannedVentilation() {
    Put("A", 8, QStringLiteral("1"));
    PutText("E", plannedRow_ - 1, QStringLiteral("エリア1"));
    Put("H", plannedRow_, Num(f.RequiredVolume));
    const double exhaust = f.DesignedExhaustVolume + f.DuctExhaustVolume;
    double planned = exhaust;
    if (exhaust < f.PlannedSupplyVolume) {
      Put("E", plannedRow_ + 1, QStringLiteral("計画換気量(給気)"));
      planned = f.PlannedSupplyVolume;
    } else {
      Put("E", plannedRow_ + 1, QStringLiteral("計画換気量(排気)"));
    }
    Put("H", plannedRow_ + 1, Num(planned));
    // Without a ventilated volume there is no rate to show (and no division by zero).
    const double volume = rate_ > 0 ? f.RequiredVolume / rate_ : 0;
    Put("H", plannedRow_ + 2, volume > 0 ? Num(planned / volume) : QStringLiteral("0"));
  }

  void WriteRoomRow(int r, int row) {
    const TextGrid* rooms = f.roomsTable;
    const bool target = rooms->cell(RoomCol::Ventilated, r) == kCircle;
    const QString required = Num(RequiredAirflow(r));
    PutText("C", row, rooms->cell(RoomCol::Name, r));
    Put("D", row, rooms->cell(RoomCol::Height, r));
    Put("E", row, rooms->cell(RoomCol::Area, r));
    Put("F", row, rooms->cell(RoomCol::Volume, r));
    Put("G", row, required);
    Put("H", row, target ? kCircle : QStringLiteral("-"));
    Put("I", row, target ? required : QString());
  }

  // Hood looked up by name: its part number, price and the text of column V.
  struct Hood {
    int row = -1;
    QString part, cellText;
    int price = 0;
  };
  Hood HoodByName(const QString& name) const {
    Hood h;
    h.row = FindRow(f.hoodMaster, HoodCol::Name, name);
    if (h.row >= 0) {
      h.part = f.hoodMaster->cell(HoodCol::PartNumber, h.row);
      h.price = ParseInt(f.hoodMaster->cell(HoodCol::Price, h.row));
      h.cellText = HoodCellText(h.row);
    }
    return h;
  }

  // Last row from `from` of the table whose floor and room columns hold exactly the texts of rooms row r;
  // -1 when none.
  int LastRoomRow(const TextGrid* g, int floorCol, int roomCol, int from, int r) const {
    const QString floor = f.roomsTable->cell(RoomCol::Floor, r);
    const QString name = f.roomsTable->cell(RoomCol::Name, r);
    int found = -1;
    for (int i = from; i < g->rowCount(); ++i)
      if (g->cell(floorCol, i) == floor && g->cell(roomCol, i) == name) found = i;
    return found;
  }

  void WriteSupplyFanRoom(int r, int row) {
    const TextGrid* supply = f.supplyFanTable;
    const TextGrid* fans = f.fanMaster;
    const int s = LastRoomRow(supply, SupplyCol::Floor, SupplyCol::Room, 0, r);
    if (s < 0) return;
    qint64 price = 0;
    const QString fanName = supply->cell(SupplyCol::Fan, s);
    const int fan = FindRow(fans, FanCol::Name, fanName);
    QString fanPart;
    if (fan >= 0) {
      fanPart = fans->cell(FanCol::PartNumber, fan);
      price += ParseInt(fans->cell(FanCol::Price, fan));
    }
    const int count = ParseInt(supply->cell(SupplyCol::Extra, s)) + 1;
    PutText("J", row, fanName);
    if (fan >= 0) PutText("K", row, fanPart);
    Put("L", row, supply->cell(SupplyCol::UnitAirflow, s));
    Put("M", row, Int(count));
    Put("N", row, supply->cell(SupplyCol::Designed, s));
    const Hood hood = HoodByName(supply->cell(SupplyCol::Hood, s));
    price += hood.price;
    PutText("T", row, supply->cell(SupplyCol::Hood, s));
    if (hood.row >= 0) PutText("V", row, hood.cellText);
    Put("W", row, Int(price * count));
    AppendFanList(1, fanPart, hood.part, count, supply->cell(SupplyCol::UnitAirflow, s));
  }

  void WriteSupplyVentRoom(int r, int row) {
    const TextGrid* vents = f.supplyVentTable;
    const TextGrid* fans = f.fanMaster;
    const int v = LastRoomRow(vents, VentCol::Floor, VentCol::Room, VentRow::FirstData, r);
    if (v < 0) return;
    qint64 price = 0;
    const QString ventName = vents->cell(VentCol::Vent, v);
    const int vent = FindRow(fans, FanCol::Name, ventName);
    QString ventPart;
    if (vent >= 0) {
      ventPart = fans->cell(FanCol::PartNumber, vent);
      price += ParseInt(fans->cell(FanCol::Price, vent));
    }
    const int count = ParseInt(vents->cell(VentCol::Units, v));
    PutText("J", row, ventName);
    if (vent >= 0) PutText("K", row, ventPart);
    Put("M", row, Int(count));
    const Hood hood = HoodByName(vents->cell(VentCol::Hood, v));
    price += hood.price;
    PutText("T", row, vents->cell(VentCol::Hood, v));
    if (hood.row >= 0) PutText("V", row, hood.cellText);
    Put("W", row, Int(price * count));
    AppendFanList(1, ventPart, hood.part, count, QString());
  }

  // One row per distinct fan-and-hood pair of the room; returns how many were written.
  int WriteExhaustPairs(int r, int row, int k) {
    const TextGrid* exhaust = f.exhaustFanTable;
    const TextGrid* pairs = f.fanHoodPairSummary;
    const TextGrid* fans = f.fanMaster;
    const TextGrid* hoods = f.hoodMaster;
    const QString name = f.roomsTable->cell(RoomCol::Name, r);
    const QString key = f.roomsTable->cell(RoomCol::Floor, r) + name;
    bool hasFans = false;
    for (int c = 0; c < exhaust->colCount() && !hasFans; ++c) hasFans = exhaust->findRow(c, key, 0) >= 0;
    if (!hasFans) return 0;

    f.ListedCodes.clear();
    int n = 0;
    for (int p = SummaryRow::FirstData; p < pairs->rowCount(); ++p) {
      const QString code = pairs->cell(PairCol::Codes, p);
      if (pairs->cell(PairCol::Room, p) != key || IndexOfText(f.ListedCodes, code) >= 0) continue;
      f.ListedCodes << code;
      ++n;
      int t = row;
      if (n > 1) {
        t = BottomRow(k);
        PutText("C", t, name);
      }
      qint64 price = 0;
      const qsizetype comma = code.indexOf(u',');
      const QString fanCode = comma < 0 ? code : code.left(comma);
      const QString hoodCode = comma < 0 ? QString() : code.mid(comma + 1);
      QString fanPart, hoodPart;
      if (const int fan = FindRow(fans, FanCol::Code, fanCode); fan >= 0) {
        price += ParseInt(fans->cell(FanCol::Price, fan));
        fanPart = fans->cell(FanCol::PartNumber, fan);
        PutText("O", t, fans->cell(FanCol::Name, fan));
        PutText("P", t, fanPart);
      }
      if (const int hood = FindRow(hoods, HoodCol::Code, hoodCode); hood >= 0) {
        price += ParseInt(hoods->cell(HoodCol::Price, hood));
        hoodPart = hoods->cell(HoodCol::PartNumber, hood);
        PutText("T", t, f.exhaustHoodChoice->text());
        PutText("V", t, HoodCellText(hood));
      }
      // Airflow and units come from the pair as the summary lists it, so a code missing from its master
      // still shows the units the room has.
      const int first = pairs->findRow(PairCol::Codes, code, 0);
      const QString airflow = first >= 0 ? pairs->cell(PairCol::Airflow, first) : QString();
      int count = 0;
      for (int q = SummaryRow::FirstData; q < pairs->rowCount(); ++q)
        if (pairs->cell(PairCol::Codes, q) == code && pairs->cell(PairCol::Room, q) == key) ++count;
      Put("Q", t, airflow);
      Put("R", t, Int(count));
      Put("S", t, Num(numtext::parse(airflow) * count));
      Put("W", t, Int(price * count));
      AppendFanList(2, fanPart, hoodPart, count, airflow);
    }
    return n;
  }

  void WriteDuct(int r, int row, int k, bool rowTaken) {
    const TextGrid* ducts = f.ductTable;
    const TextGrid* fans = f.fanMaster;
    const QString floor = f.roomsTable->cell(RoomCol::Floor, r);
    const QString name = f.roomsTable->cell(RoomCol::Name, r);
    int d = -1;
    for (int i = DuctRow::FirstData; i < ducts->rowCount() && d < 0; ++i)
      if (ducts->cell(DuctRowCol::Floor, i) == floor && ducts->cell(DuctRowCol::Room, i) == name) d = i;
    if (d < 0 || !ducts->isChecked(DuctRowCol::Designed, d)) return;

    const int t = rowTaken ? BottomRow(k) : row;
    qint64 price = 0;
    QString fanPart, airflow;
    if (const int fan = FindRow(fans, FanCol::Name, ducts->cell(DuctRowCol::Fan, d)); fan >= 0) {
      price += ParseInt(fans->cell(FanCol::Price, fan));
      fanPart = fans->cell(FanCol::PartNumber, fan);
      airflow = ducts->cell(DuctRowCol::Airflow, d);
      if (t != row) PutText("C", t, name);
      PutText("O", t, ducts->cell(DuctRowCol::Fan, d));
      PutText("P", t, fanPart);
      Put("Q", t, airflow);
      Put("R", t, QStringLiteral("1"));
      Put("S", t, airflow);
    }
    const QString hoodName = f.ductHoodChoice->text();
    const Hood hood = HoodByName(hoodName);
    if (hood.row >= 0) {
      price += hood.price;
      PutText("T", t, hoodName);
      PutText("V", t, hood.cellText);
    }
    Put("W", t, Int(price));
    AppendFanList(2, fanPart, hood.part, 1, airflow);
  }

  void WriteDkRoom(int r) {
    const int k = LastRoomRow(f.dkTable, DkCol::Floor, DkCol::Room, 0, r);
    if (k >= 0) WriteDkTableRow(k, true);
  }

  // ---- plan 3: DK fans for every habitable room ----
  void WritePlanThree() {
    const TextGrid* rooms = f.roomsTable;
    Put("A", 8, QStringLiteral("対象外"));
    for (int row = dkRow_; row <= dkLast_; ++row) Put("A", row, Int(row - dkRow_ + 1));  // the area numbers
    Put("E", plannedRow_ + 1, QStringLiteral("計画換気量(給・排気)"));
    for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
      if (rooms->cell(RoomCol::Name, r).isEmpty()) break;
      if (rooms->cell(RoomCol::Habitable, r) == kCircle) continue;
      const int row = TopRow(static_cast<int>(kFloors.indexOf(rooms->cell(RoomCol::Floor, r))));
      PutText("C", row, rooms->cell(RoomCol::Name, r));
      Put("D", row, rooms->cell(RoomCol::Height, r));
      Put("E", row, rooms->cell(RoomCol::Area, r));
      Put("F", row, rooms->cell(RoomCol::Volume, r));
      Put("G", row, Num(RequiredAirflow(r)));
      Put("H", row, QStringLiteral("-"));
    }
    blockCol_ = QStringLiteral("H");
    const TextGrid* dk = f.dkTable;
    for (int k = DkRow::FirstData; k < dk->rowCount(); ++k)
      if (!dk->cell(DkCol::Room, k).isEmpty()) WriteDkTableRow(k, false);  // an empty row is no room
  }

  // ---- DK row, its fan-list rows and its ventilation block ----
  void WriteDkTableRow(int k, bool airflowAsNumber) {
    const TextGrid* dk = f.dkTable;
    const TextGrid* units = f.dkFanSummary;
    const TextGrid* fans = f.fanMaster;
    const TextGrid* hoods = f.hoodMaster;
    const QString key = dk->cell(DkCol::Floor, k) + dk->cell(DkCol::Room, k);
    const int hood = FindRow(hoods, HoodCol::Name, dk->cell(DkCol::Hood, k));

    qint64 price = 0;
    QStringList parts;  // whole part numbers: one that is part of another's text is still its own product
    QString hoodText;
    for (int u = 0; u < units->rowCount(); ++u) {
      if (units->cell(SummaryCol::FloorRoom, u) != key) continue;
      if (const int fan = FindRow(fans, FanCol::Code, units->cell(SummaryCol::Code, u)); fan >= 0) {
        if (!parts.contains(fans->cell(FanCol::PartNumber, fan))) parts << fans->cell(FanCol::PartNumber, fan);
        price += ParseInt(fans->cell(FanCol::Price, fan));
      }
      if (hood >= 0) {
        hoodText = hoods->cell(HoodCol::PartNumber, hood);
        price += ParseInt(hoods->cell(HoodCol::Price, hood));
      }
    }

    const int d = NextDkRow();
    // Named with its floor: DK rooms of one name on two floors differ.
    const QString floor = dk->cell(DkCol::Floor, k), room = dk->cell(DkCol::Room, k);
    PutText("C", d, floor.isEmpty() ? room : floor + QLatin1Char(' ') + room);
    Put("D", d, dk->cell(DkCol::Height, k));
    Put("E", d, dk->cell(DkCol::Area, k));
    Put("F", d, dk->cell(DkCol::Volume, k));
    Put("G", d, dk->cell(DkCol::Required, k));
    Put("H", d, kDkMark);
    Put("I", d, dk->cell(DkCol::Required, k));
    PutText("J", d, dk->cell(DkCol::FanType, k));
    PutText("K", d, parts.join(u','));
    Put("L", d, dk->cell(DkCol::BestAirflow, k));
    Put("Q", d, dk->cell(DkCol::BestAirflow, k));
    Put("M", d, dk->cell(DkCol::Units, k));
    Put("R", d, dk->cell(DkCol::Units, k));
    Put("N", d, dk->cell(DkCol::BestAirflow, k));
    Put("S", d, dk->cell(DkCol::BestAirflow, k));
    PutText("T", d, dk->cell(DkCol::Hood, k));
    PutText("V", d, hoodText);
    Put("W", d, Int(price));

    const QString hoodPart = hood >= 0 ? hoods->cell(HoodCol::PartNumber, hood) : QString();
    for (const QString& piece : dk->cell(DkCol::DkBreakdown, k).split(u',')) {
      const qsizetype colon = piece.indexOf(u':');
      if (colon < 0) continue;
      const int count = ParseInt(piece.mid(colon + 1));
      if (count < 1) continue;
      const int fan = FindRow(fans, FanCol::Code, piece.left(colon));
      AppendFanList(1, fan >= 0 ? fans->cell(FanCol::PartNumber, fan) : QString(), hoodPart, count,
                    dk->cell(DkCol::BestAirflow, k));
    }

    const QString c = blockCol_;
    const int b = blockRow_;
    if (c != QStringLiteral("H") || b != plannedRow_) DrawBlock(c, b);  // the template holds the first block only
    // The block names its room: its area (numbered as the estimate sheet numbers the DK rooms), floor and name.
    const int area = (plan_ == 3 ? 1 : 2) + (k - DkRow::FirstData);
    const auto [title, titleLines] = BlockTitle(QStringLiteral("エリア%1 %2").arg(area).arg(floor), room, TitleEms(c));
    PutText(LabelColumn(c), b - 1, title);
    int& lines = titleLines_[b - 1];
    lines = std::max(lines, titleLines);
    Put(c, b, dk->cell(DkCol::Required, k));
    const QString airflow = dk->cell(DkCol::BestAirflow, k);
    Put(c, b + 1, airflowAsNumber ? Num(numtext::parse(airflow)) : airflow);
    Put(c, b + 2, QStringLiteral("=%1%2/(%1%3/%4)").arg(c).arg(b + 1).arg(b).arg(rateText_));
    if (c == QStringLiteral("H")) blockCol_ = QStringLiteral("M");
    else if (c == QStringLiteral("M")) blockCol_ = QStringLiteral("R");
    else if (c == QStringLiteral("R")) blockCol_ = QStringLiteral("X");
    else {
      blockCol_ = QStringLiteral("H");
      blockRow_ += 4;
    }
  }

  // The first label column of the block whose values stand in `valueCol`.
  static QString LabelColumn(const QString& valueCol) {
    return valueCol == QStringLiteral("H")   ? QStringLiteral("E")
           : valueCol == QStringLiteral("M") ? QStringLiteral("J")
           : valueCol == QStringLiteral("R") ? QStringLiteral("O")
                                             : QStringLiteral("T");
  }

  // The column that ends a block's title row: the title takes the gap to the next block too.
  static QString TitleEnd(const QString& valueCol) {
    return valueCol == QStringLiteral("H")   ? QStringLiteral("I")
           : valueCol == QStringLiteral("M") ? QStringLiteral("N")
           : valueCol == QStringLiteral("R") ? QStringLiteral("S")
                                             : QStringLiteral("X");
  }
  // A block's title and its lines: on one line where it fits, else the room's name on lines of its own, a
  // name longer than a line cut in the middle rather than leaving a character or two alone.
  static std::pair<QString, int> BlockTitle(const QString& area, const QString& room, double ems) {
    const QString line = area + QLatin1Char(' ') + room;
    if (printed::Lines(line, ems) == 1) return {line, 1};
    QString name = room;
    if (printed::Lines(room, ems) == 2) {
      const qsizetype half = (room.size() + 1) / 2;
      if (printed::Lines(room.left(half), ems) == 1 && printed::Lines(room.mid(half), ems) == 1)
        name = room.left(half) + QLatin1Char('\n') + room.mid(half);
    }
    return {area + QLatin1Char('\n') + name, 1 + printed::Lines(room, ems)};
  }
  // Its width in ems of the title's 8 points, an em short of the columns' width.
  static double TitleEms(const QString& valueCol) {
    return valueCol == QStringLiteral("H") ? 17 : valueCol == QStringLiteral("R") ? 26 : 27;
  }

  // A ventilation block as the template draws its own: its name in bold across the row above, labels on a
  // blue field to the left of the values, framed, hair lines between the three rows, figures with up to two
  // decimals and the rate with two.
  void DrawBlock(const QString& valueCol, int b) {
    if (dry_) return;
    const QString first = LabelColumn(valueCol);
    const QString lastLabel = QString(QChar(valueCol[0].unicode() - 1));
    const auto at = [](const QString& col, int row) { return col + QString::number(row); };
    const QString labels[] = {QStringLiteral("必要換気量"), QStringLiteral("給気量"), QStringLiteral("換気回数(回/h)")};
    for (int i = 0; i < 3; ++i) {
      sheet_.range(at(first, b + i), at(lastLabel, b + i))->setMergeCells(true);
      PutText(first, b + i, labels[i]);
    }
    auto name = sheet_.range(at(first, b - 1), at(TitleEnd(valueCol), b - 1));
    name->setMergeCells(true);
    name->setFontSize(QStringLiteral("8"));
    name->setFontStyle(QStringLiteral("太字"));
    sheet_.range(at(first, b), at(valueCol, b + 2))->setFontSize(QStringLiteral("8"));
    sheet_.range(at(first, b), at(lastLabel, b + 2))->setInteriorColor(0xF7EBDD);  // #DDEBF7
    sheet_.range(at(valueCol, b), at(valueCol, b + 1))->setNumberFormatLocal(QStringLiteral("0.##"));
    sheet_.range(at(valueCol, b + 2))->setNumberFormatLocal(QStringLiteral("0.00"));
    sheet_.range(at(first, b), at(valueCol, b + 1))->setBorderLineStyle(4, 9);
    sheet_.range(at(valueCol, b), at(valueCol, b + 2))->setBorderLineStyle(1, 9);
    sheet_.range(at(first, b), at(first, b + 2))->setBorderLineStyle(1, 1);
    sheet_.range(at(valueCol, b), at(valueCol, b + 2))->setBorderLineStyle(2, 1);
    sheet_.range(at(first, b), at(valueCol, b))->setBorderLineStyle(3, 1);
    sheet_.range(at(first, b + 2), at(valueCol, b + 2))->setBorderLineStyle(4, 1);
  }

  MainWindow& f;
  automation::Sheet& sheet_;
  const bool dry_;
  const int plan_;
  const QString rateText_;
  const double rate_;
  QString colourSuffix_;
  // Rows of the template, moved down by the rows inserted above them.
  int top_[3] = {8, 23, 38};
  int bottom_[3] = {22, 37, 47};
  int totalRow_ = 48;  // エリア1合計
  int dkRow_ = 49, dkLast_ = 58, dkCount_ = 0;
  int plannedRow_ = 62;  // H62 to H64 and E63
  QString blockCol_ = QStringLiteral("M");
  int blockRow_ = 62;
  std::map<int, QString> names_;    // the room-name column's texts by row
  std::map<int, int> titleLines_;   // lines of the longest block title by title row
  std::map<int, double> tall_;      // rows made taller, in cm
  std::vector<std::pair<int, int>> hidden_;
};
}  // namespace

void WriteEquipmentSheet(MainWindow& f, automation::Sheet& equipment) {
  EquipmentSheetWriter(f, equipment).Write();
}
