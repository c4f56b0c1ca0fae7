#include "main/FormMain.h"

// The look of the design tables: input cells, computed cells, centring and the exhaust table's red
// header texts. The grids ask for it while drawing; nothing here is stored in the cells.
namespace {
const QColor kInput(232, 255, 254);
const QColor kLightGreen(240, 255, 240);
const QColor kRed(255, 0, 0);
const Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
}

void InstallTableLooks(TFormMain& f) {
  f.AdvStringGrid2->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (col == 0) l.alignment = kCentre;
    if (row == 1 && col >= 1 && col <= 3) l.background = kLightGreen;
  };
  f.AdvStringGrid3->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == 0) { l.alignment = kCentre; return; }
    if (col <= 1 || (col >= 5 && col <= 7)) l.background = kInput;
    else if (col == 2 || col == 3) l.background = kLightGreen;
  };
  f.AdvStringGrid5->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row <= 1) { l.alignment = kCentre; return; }
    if (col != 0 && col != 1 && col != 2 && col != 6) l.background = kInput;
  };
  f.AdvStringGrid6->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row >= 1 && (col == 3 || col == 4)) l.background = kInput;
  };
  f.AdvStringGrid8->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == 0 || col == 0) l.alignment = kCentre;
    if (row == 0 && (col == 6 || col == 7)) l.wrap = true;
    if (row >= 1) {
      if (col == 0 || col == 5 || col == 6 || col == 7) l.background = kInput;
      else if (col == 3 || col == 4) l.background = kLightGreen;
    }
  };
  f.AdvStringGrid10->lookRule = [&f](int col, int row, const QString&, TextGrid::Look& l) {
    if (row <= 2) l.alignment = kCentre;
    if (row == 1) {
      bool red = false;
      if (col <= 1) red = f.TouchUpFanVolume <= 0;
      else if (col <= 4) red = f.LargeFanVolume <= 0;
      else if (col <= 7) red = f.MediumFanVolume <= 0;
      else if (col <= 10) red = !f.SmallFanListed;
      l.fontColor = red ? kRed : QApplication::palette().color(QPalette::WindowText);
    }
    if (row != 2 && row != f.AdvStringGrid10->rowCount() - 1) {
      const bool input = f.FanUpType == 0 ? (col <= 3 || col == 5 || col == 8 || col == 9)
                                          : (col <= 2 || col == 5 || col == 6 || col == 8 || col == 9);
      if (input) l.background = kInput;
    }
  };
  f.AdvStringGrid11->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
    if (row == 0) l.alignment = kCentre;
    else if (col == 6) l.background = kInput;
  };
  f.AdvStringGrid12->lookRule = [](int col, int row, const QString& text, TextGrid::Look& l) {
    if (row == 0 || (col == 4 && text == QStringLiteral("-"))) l.alignment = kCentre;
    if (row >= 1 && col >= 2 && col <= 4) l.background = kInput;
  };
  for (TextGrid* g : {f.AdvStringGrid13, f.AdvStringGrid14}) {
    g->lookRule = [](int col, int row, const QString&, TextGrid::Look& l) {
      if (row == 0 || col <= 3 || col == 4) l.alignment = kCentre;
      if (row >= 1) {
        if (col == 1 || col == 3) l.background = kInput;
        if (col == 4 && row % 2 == 1 && row <= 9) l.background = kInput;
      }
    };
  }
  f.AdvStringGrid34->lookRule = [](int, int row, const QString&, TextGrid::Look& l) {
    if (row == 0) l.alignment = kCentre;
  };
}
