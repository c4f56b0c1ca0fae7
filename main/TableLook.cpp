#include "main/Columns.h"
#include "main/MainWindow.h"

// The look of the design tables: input cells, computed cells, centring, the exhaust table's red
// header texts, and room names that take more lines (their rows grow) rather than being cut. The grids
// ask for it while drawing; nothing here is stored in the cells.
namespace {
const QColor kInput(232, 255, 254);
const QColor kLightGreen(240, 255, 240);
const QColor kRed(255, 0, 0);
const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
}

void InstallTableLooks(MainWindow& f) {
  f.ceilingTable->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (col == CeilingCol::Title) l.alignment = kCentre;
    if (row == CeilingRow::Heights && col >= CeilingCol::Floor1 && col <= CeilingCol::Floor3)
      l.background = kLightGreen;
  };
  f.roomsTable->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == RoomRow::Header) { l.alignment = kCentre; return; }
    if (col == RoomCol::Name) l.wrap = true;
    if (col <= RoomCol::Name || (col >= RoomCol::Ventilated && col <= RoomCol::Dk)) l.background = kInput;
    else if (col == RoomCol::Height || col == RoomCol::Area) l.background = kLightGreen;
  };
  f.supplyFanTable->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row <= SupplyRow::SubHeader) { l.alignment = kCentre; return; }
    if (col == SupplyCol::Room) l.wrap = true;
    if (col != SupplyCol::Floor && col != SupplyCol::Room && col != SupplyCol::Volume && col != SupplyCol::Continuous)
      l.background = kInput;
  };
  f.supplyVentTable->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == VentRow::Header) l.alignment = kCentre;  // as on the supply-fan page
    else if (col == VentCol::Room) l.wrap = true;
    if (row >= VentRow::FirstData && (col == VentCol::Hood || col == VentCol::Vent)) l.background = kInput;
  };
  f.ductTable->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == DuctRow::Header || col == DuctRowCol::Designed) l.alignment = kCentre;
    if (row == DuctRow::Header && (col == DuctRowCol::Bend || col == DuctRowCol::Wall)) l.wrap = true;
    if (row >= DuctRow::FirstData) {
      if (col == DuctRowCol::Room) l.wrap = true;
      if (col == DuctRowCol::Designed || col == DuctRowCol::Fan || col == DuctRowCol::Bend || col == DuctRowCol::Wall)
        l.background = kInput;
      else if (col == DuctRowCol::Length || col == DuctRowCol::Elbows) l.background = kLightGreen;
    }
  };
  f.exhaustFanTable->lookRule = [&f](int col, int row, const QString&, TextGrid::Look& l) {
    using namespace ExhaustCol;
    if (row <= ExhaustRow::Header) {
      l.alignment = kCentre;
      l.wrap = true;  // the model headers take two lines in their columns
    }
    if (row > ExhaustRow::Header && col != LargeMark && col != MediumMark && col != SmallMark)
      l.wrap = true;  // long model and room names take two lines
    if (row == ExhaustRow::Kind) {
      bool red = false;
      if (col <= SensorFan) red = f.TouchUpFanVolume <= 0;
      else if (col <= LargeModel) red = f.LargeFanVolume <= 0;
      else if (col <= MediumModel) red = f.MediumFanVolume <= 0;
      else if (col <= SmallModel) red = !f.SmallFanListed;
      l.fontColor = red ? kRed : QApplication::palette().color(QPalette::WindowText);
    }
    if (row != ExhaustRow::Header && row != f.exhaustFanTable->rowCount() - 1) {
      const bool input =
          f.FanUpType == 0
              ? (col <= LargeMark || col == MediumRoom || col == SmallRoom || col == SmallMark)
              : (col <= LargeRoom || col == MediumRoom || col == MediumMark || col == SmallRoom || col == SmallMark);
      if (input) l.background = kInput;
    }
  };
  f.removalTable->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == RemovalRow::Header) l.alignment = kCentre;
    else if (col == RemovalCol::Chosen) l.background = kInput;
    else if (col == RemovalCol::Room) l.wrap = true;
  };
  f.dkTable->lookRule = [](int col, int row, const QString& text, TextGrid::Look& l) {
    if (row == DkRow::Header || (col == DkCol::Colour && text == QStringLiteral("-"))) l.alignment = kCentre;
    if (row >= DkRow::FirstData && col >= DkCol::FanType && col <= DkCol::Colour) l.background = kInput;
    if (row >= DkRow::FirstData && col == DkCol::Room) l.wrap = true;
  };
  for (TextGrid* g : {f.localParts150Table, f.localParts100Table}) {
    g->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
      if (row == LocalRow::Header || col <= LocalCol::Product || col == LocalCol::Colour) l.alignment = kCentre;
      if (row >= LocalRow::FirstData) {
        if (col == LocalCol::Place || col == LocalCol::Product) l.background = kInput;
        if (col == LocalCol::Place) l.wrap = true;
        // The colour is chosen on the hood rows (odd) only.
        if (col == LocalCol::Colour && row % 2 == 1 && row <= LocalRow::LastHood) l.background = kInput;
      }
    };
  }
  f.ductRoomsTable->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == DuctRoomRow::Header) l.alignment = kCentre;
    else if (col == DuctRoomCol::Room) l.wrap = true;
  };
}
