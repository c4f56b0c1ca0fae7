#pragma once
#include <QString>

class ChoiceBox;
class TextGrid;
class MainWindow;

// Shared by the supply-fan and supply-vent pages.

// A room of the rooms table supplied by either page: named, ventilated, habitable and without a DK fan.
bool IsSuppliedRoom(const MainWindow& f, int roomRow);

// The hood-series list.
// Fills `c` with the series offered for supply and in use, keeping the shown choice.
void FillSupplySeriesList(MainWindow& f, ChoiceBox* c, const TextGrid* widthOf);
// Takes the series shown in `c` as the design's hood series. Returns the first hood of that series when
// hoods are entered automatically, else the empty text.
QString TakeSupplySeries(MainWindow& f, const ChoiceBox* c);
