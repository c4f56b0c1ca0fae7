// Discarding later steps and telling whether an earlier page holds changes its "次へ" never took.
//
// Owners of the design members (the step whose page or "次へ" sets them):
//   house:        TotalRoomVolume, NonVentilatedVolume, VentilatedVolume, DkRoomVolume, HasDkRoom, RequiredVolume
//                 (the exhaust page's "次へ" lowers the last ones for rooms it takes out of the target)
//   supply fans:  DesignedSupplyVolume (lowered by the ducts), SupplyVolumeBeforeDucts, AllRoomsHaveSupplyFan,
//                 SavedSupplySeriesIndex, HoodSeriesCode (set by the supply-vent page too)
//   supply vents: SavedVentSeriesIndex
//   ducts:        DuctExhaustVolume, the pressure-loss inputs, DuctFanCode, DuctHoodCode, saved duct choices
//   exhaust fans: DesignedExhaustVolume, the page's flags and unit airflows, saved exhaust choices,
//                 PreviousExhaustCell, ExhaustRoomList
//   removal:      SupplyFanRemoved, SupplyFanRemovable
//   DK fans:      the combination search's working state, DkGridReady
//   local parts:  Hood150SeriesCode, Hood100SeriesCode, LocalPartsInEstimate
// The estimate's own members are computed anew by every estimate.
#include <algorithm>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/Marks.h"
#include "main/steps/FanRemoval.h"
#include "platform/Messages.h"

void MainWindow::ResetStepsAfter(int32_t stage) {
  // A removed supply unit goes back to its row before the removal table is emptied.
  if (stage < StageFanRemoval) {
    FanRemoval->UndoPendingRemoval();
    SupplyFanRemoved = false;
    SupplyFanRemovable = false;
    removalTable->clearRowsFrom(RemovalRow::FirstData);
  }
  if (stage < StageHouse) {
    TotalRoomVolume = NonVentilatedVolume = VentilatedVolume = DkRoomVolume = RequiredVolume = 0;
    HasDkRoom = false;
  }
  if (stage < StageSupplyFan) {
    supplyFanTable->clearRowsFrom(SupplyRow::FirstData);
    DesignedSupplyVolume = SupplyVolumeBeforeDucts = 0;
    AllRoomsHaveSupplyFan = false;
    SavedSupplySeriesIndex = 0;
    HoodSeriesCode.clear();
    supplyFanSeriesChoice->setItemIndex(-1);
    supplyFanVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed, QString());
  }
  if (stage < StageSupplyVent) {
    supplyVentTable->clearRowsFrom(VentRow::FirstData);
    SavedVentSeriesIndex = 0;
    supplyVentSeriesChoice->setItemIndex(-1);
  }
  if (stage < StageDuct) {
    ductTable->clearRowsFrom(DuctRow::FirstData);
    ductRoomsTable->clearRowsFrom(DuctRoomRow::FirstData);
    ductRoomsTable->setRowCount(2);
    ductRoomsTable->hide();
    ductRoomsLabel->hide();
    DuctExhaustVolume = 0;
    DuctHoodLoss = DuctFriction = DuctLength = DuctDiameter = DuctElbowLoss = 0;
    DuctFanCode.clear();
    DuctHoodCode.clear();
    SavedDuctHoodIndex = SavedDuctDiameterIndex = 0;
    ductHoodChoice->setItemIndex(-1);
  }
  if (stage < StageExhaustFan) {
    exhaustFanTable->clearRowsFrom(ExhaustRow::FirstData);
    exhaustVolumeTable->setCell(VolumeCol::Value, VolumeRow::Required, QString());
    exhaustVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed, QString());
    DesignedExhaustVolume = 0;
    ExhaustPageReady = ExhaustAutoBlocked = TouchUpShort = false;
    TouchUpFanListed = LargeFanListed = MediumFanListed = SmallFanListed = false;
    TouchUpFanVolume = LargeFanVolume = MediumFanVolume = SmallFanVolume = 0;
    SavedExhaustHoodIndex = SavedHoodColourIndex = SavedLargeFanIndex = SavedMediumFanIndex = SavedSmallFanIndex = 0;
    PreviousExhaustCell.clear();
    ExhaustRoomList.clear();
    for (ChoiceBox* c : {exhaustHoodChoice, exhaustColourChoice, largeModelChoice, mediumModelChoice, smallModelChoice}) c->setItemIndex(-1);
  }
  if (stage < StageDkFan) {
    dkTable->clearRowsFrom(DkRow::FirstData);
    for (QStringList* l : {&DkCandidateCodes, &DkCandidatePrices, &DkCandidateVolumes, &DkBestCounts, &DkCurrentCounts})
      l->clear();
    DkStartIndex = DkCursor = DkCurrentPrice = DkBestPrice = DkCurrentUnits = DkBestUnits = 0;
    DkCurrentVolume = DkRequiredVolume = 0;
    DkSearchDone = DkGridReady = false;
  }
  if (stage < StageLocalParts) {
    // The place titles stay.
    for (TextGrid* g : {localParts150Table, localParts100Table})
      g->clearCells(LocalCol::Place, LocalRow::FirstData, g->colCount() - 1, g->rowCount() - 1);
    Hood150SeriesCode.clear();
    Hood100SeriesCode.clear();
    localSeries150Choice->setItemIndex(-1);
    localSeries100Choice->setItemIndex(-1);
    LocalPartsInEstimate = false;
  }
  for (int32_t s = std::max(stage + 1, 0); s < static_cast<int32_t>(TakenInputs.size()); ++s) TakenInputs[s].clear();
}

namespace {
// One text per data row (the given columns joined; a tick box counts as a column); trailing empty rows
// do not count, so a table that only grew or shrank in empty rows is unchanged.
QStringList Rows(const TextGrid* g, int firstRow, std::initializer_list<int> cols, int tickCol = -1) {
  QStringList rows;
  for (int r = firstRow; r < g->rowCount(); ++r) {
    QStringList cells;
    if (tickCol >= 0) cells << (g->isChecked(tickCol, r) ? QStringLiteral("1") : QString());
    for (int c : cols) cells << g->cell(c, r);
    rows << cells.join(QChar(0x1f));
  }
  const QString empty(static_cast<qsizetype>(cols.size()) + (tickCol >= 0 ? 1 : 0) - 1, QChar(0x1f));
  while (!rows.isEmpty() && rows.back() == empty) rows.removeLast();
  return rows;
}
}  // namespace

QStringList MainWindow::PageInputs(int32_t stage) const {
  switch (stage) {
    case StageHouse:
      return Rows(roomsTable, RoomRow::FirstData,
                  {RoomCol::Floor, RoomCol::Name, RoomCol::Height, RoomCol::Area, RoomCol::Volume,
                   RoomCol::Ventilated, RoomCol::Habitable, RoomCol::Dk});
    case StageSupplyFan:
      return Rows(supplyFanTable, SupplyRow::FirstData, {SupplyCol::Fan, SupplyCol::Hood, SupplyCol::Extra, SupplyCol::Weak});
    case StageSupplyVent:
      return Rows(supplyVentTable, VentRow::FirstData, {VentCol::Hood, VentCol::Vent});
    case StageDuct:
      return Rows(ductTable, DuctRow::FirstData,
                  {DuctRowCol::Length, DuctRowCol::Elbows, DuctRowCol::Fan, DuctRowCol::Bend, DuctRowCol::Wall},
                  DuctRowCol::Designed);
    case StageExhaustFan:
      return Rows(exhaustFanTable, ExhaustRow::FirstData,
                  {ExhaustCol::SensorRoom, ExhaustCol::SensorFan, ExhaustCol::LargeRoom, ExhaustCol::LargeMark,
                   ExhaustCol::LargeModel, ExhaustCol::MediumRoom, ExhaustCol::MediumMark, ExhaustCol::MediumModel,
                   ExhaustCol::SmallRoom, ExhaustCol::SmallMark, ExhaustCol::SmallModel});
    case StageFanRemoval:
      // Clearing the chosen room gives the removed unit back: the removal its "次へ" made is then undone.
      return Rows(removalTable, RemovalRow::FirstData, {RemovalCol::Chosen}) +
             QStringList{SupplyFanRemoved ? QStringLiteral("removed") : QString()};
    case StageDkFan:
      return Rows(dkTable, DkRow::FirstData, {DkCol::FanType, DkCol::Hood, DkCol::Colour});
    default:
      return {};
  }
}

bool MainWindow::PageHoldsEntries(int32_t stage) const {
  auto anyCell = [](const TextGrid* g, int firstRow, std::initializer_list<int> cols) {
    for (int r = firstRow; r < g->rowCount(); ++r)
      for (int c : cols)
        if (!g->cell(c, r).trimmed().isEmpty()) return true;
    return false;
  };
  switch (stage) {
    case StageSupplyFan:
      // Auto-input fills the fans; the series (and the hoods it brings), added units and the weak setting are the user's.
      return supplyFanSeriesChoice->itemIndex() >= 0 ||
             anyCell(supplyFanTable, SupplyRow::FirstData, {SupplyCol::Hood, SupplyCol::Extra, SupplyCol::Weak}) ||
             (!AutoInputFlag && anyCell(supplyFanTable, SupplyRow::FirstData, {SupplyCol::Fan}));
    case StageSupplyVent:
      return supplyVentSeriesChoice->itemIndex() >= 0 || anyCell(supplyVentTable, VentRow::FirstData, {VentCol::Hood}) ||
             (!AutoInputFlag && anyCell(supplyVentTable, VentRow::FirstData, {VentCol::Vent}));
    case StageDuct:
      for (int r = DuctRow::FirstData; r < ductTable->rowCount(); ++r)
        if (ductTable->isChecked(DuctRowCol::Designed, r)) return true;
      return anyCell(ductTable, DuctRow::FirstData,
                     {DuctRowCol::Length, DuctRowCol::Elbows, DuctRowCol::Fan, DuctRowCol::Bend, DuctRowCol::Wall});
    case StageExhaustFan: {
      // The count places the base units again; rooms, sensor fans and units of the other types are the user's.
      if (anyCell(exhaustFanTable, ExhaustRow::FirstData,
                  {ExhaustCol::SensorRoom, ExhaustCol::SensorFan, ExhaustCol::LargeRoom, ExhaustCol::MediumRoom,
                   ExhaustCol::SmallRoom, ExhaustCol::SmallMark}))
        return true;
      return anyCell(exhaustFanTable, ExhaustRow::FirstData,
                     {FanUpType == 0 ? int(ExhaustCol::LargeMark) : int(ExhaustCol::MediumMark)});
    }
    case StageFanRemoval:
      return SupplyFanRemoved || anyCell(removalTable, RemovalRow::FirstData, {RemovalCol::Chosen});
    case StageDkFan:
      return anyCell(dkTable, DkRow::FirstData, {DkCol::FanType, DkCol::Hood, DkCol::Colour});
    case StageLocalParts:
      return localSeries150Choice->itemIndex() >= 0 || localSeries100Choice->itemIndex() >= 0 ||
             anyCell(localParts150Table, LocalRow::FirstData, {LocalCol::Place, LocalCol::Product}) ||
             anyCell(localParts100Table, LocalRow::FirstData, {LocalCol::Place, LocalCol::Product});
    default:
      return false;
  }
}

void MainWindow::TakePageInputs(int32_t stage) {
  if (stage >= 0 && stage < static_cast<int32_t>(TakenInputs.size())) TakenInputs[stage] = PageInputs(stage);
}

void MainWindow::WriteForPage(int32_t stage, const std::function<void()>& write) {
  const bool unchanged = stage >= 0 && stage < static_cast<int32_t>(TakenInputs.size()) &&
                         PageInputs(stage) == TakenInputs[stage];
  write();
  if (unchanged) TakePageInputs(stage);
}

bool MainWindow::RefuseOutdatedOutput() {
  // The current step is the last of the history: every page before it was passed by its "次へ".
  return RefuseChangesBefore(StepHistory.size() - 1);
}

bool MainWindow::RefuseOutdatedStep(int32_t stage) {
  const qsizetype at = StepHistory.indexOf(StepName(stage));
  return RefuseChangesBefore(at < 0 ? StepHistory.size() - 1 : at);
}

bool MainWindow::RefuseChangesBefore(qsizetype end) {
  QStringList changed;
  for (qsizetype i = 0; i < end; ++i) {
    for (int32_t s = StageHouse; s < static_cast<int32_t>(TakenInputs.size()); ++s)
      if (StepHistory[i] == StepName(s) && PageInputs(s) != TakenInputs[s]) changed << StepName(s);
  }
  if (changed.isEmpty()) return false;
  msg::box(changed.join(QStringLiteral("、")) + QStringLiteral("が変更されています。") + changed.front() +
               QStringLiteral("の「次へ」から設計し直してください。"),
           QStringLiteral("確認"), msg::Buttons::Ok, msg::Icon::Information);
  return true;
}
