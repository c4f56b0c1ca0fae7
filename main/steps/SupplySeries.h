#pragma once
#include <QString>

class ChoiceBox;
class TextGrid;
class TFormMain;

// The hood-series list shared by the supply-fan and supply-vent pages.
// Fills `c` with the series offered for supply and in use, keeping the shown choice.
void FillSupplySeriesList(TFormMain& f, ChoiceBox* c, const TextGrid* widthOf);
// Takes the series shown in `c` as the design's hood series. Returns the first hood of that series when
// hoods are entered automatically, else the empty text.
QString TakeSupplySeries(TFormMain& f, const ChoiceBox* c);
