#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The state of one design, held by the main window. Texts start empty, numbers 0, flags false.
// The price-excluded names one later page put into the list on its last pass, so that its next pass
// can take them back; they count only while the list has not been begun anew by an earlier page since.
struct PriceExcludedShare {
  QStringList added;
  int32_t listStart = -1;
};

struct DesignState {
  // ---- settings (file sections Customer and SetUp) ----
  int32_t FrequencyFlag = 0;  // 0 = 50 Hz, 1 = 60 Hz
  double Ventilation = 0;     // room volumes per hour
  int32_t PlanTypeFlag = 0;   // 0..4
  bool FanSwitch = false;
  int32_t FanUpType = 0;  // 0 medium flow, 1 large flow
  bool AutoInputFlag = false;
  bool AutoPrintSaveFlag = false;
  int32_t AirPocketFlag = 0;
  QString MasterDirectory;     // full path of the master workbook
  QString PrintFileDirectory;  // template folder, no trailing separator
  std::array<QString, 5> MasterMemo;
  QString MasterPassword;
  std::array<double, 4> NeedAirCount{};
  int32_t ElectricPrice = 0;

  // ---- step flow ----
  QStringList StepHistory;
  int32_t DesignStage = 0;
  // Per stage, the input texts its page's "次へ" last took (see MainWindow::PageInputs).
  std::array<QStringList, 9> TakenInputs;

  // ---- house and volumes ----
  QStringList RoomNameChoices;
  double TotalRoomVolume = 0;
  double NonVentilatedVolume = 0;
  double VentilatedVolume = 0;
  double DkRoomVolume = 0;
  bool HasDkRoom = false;
  double RequiredVolume = 0;

  // ---- supply side ----
  double DesignedSupplyVolume = 0;
  double SupplyVolumeBeforeDucts = 0;
  bool AllRoomsHaveSupplyFan = false;
  int32_t SavedSupplySeriesIndex = 0;
  int32_t SavedVentSeriesIndex = 0;
  QString HoodSeriesCode;
  bool SupplyFanRemoved = false;
  bool SupplyFanRemovable = false;
  double PlannedSupplyVolume = 0;

  // ---- ducts ----
  double DuctExhaustVolume = 0;
  double DuctHoodLoss = 0, DuctFriction = 0, DuctLength = 0, DuctDiameter = 0, DuctElbowLoss = 0;
  QString DuctFanCode, DuctHoodCode;
  int32_t SavedDuctHoodIndex = 0, SavedDuctDiameterIndex = 0;
  QStringList ExcelColumnLetters;

  // ---- exhaust side ----
  double DesignedExhaustVolume = 0;
  bool ExhaustPageReady = false;
  bool ExhaustAutoBlocked = false, TouchUpShort = false;
  bool TouchUpFanListed = false, LargeFanListed = false, MediumFanListed = false, SmallFanListed = false;
  double TouchUpFanVolume = 0;
  double LargeFanVolume = 0, MediumFanVolume = 0, SmallFanVolume = 0;
  int32_t SavedExhaustHoodIndex = 0, SavedHoodColourIndex = 0, SavedLargeFanIndex = 0,
          SavedMediumFanIndex = 0, SavedSmallFanIndex = 0;
  QString PreviousExhaustCell;
  QStringList ExhaustRoomList;

  // ---- DK fans (working state of the combination search) ----
  QStringList DkCandidateCodes, DkCandidatePrices, DkCandidateVolumes, DkBestCounts, DkCurrentCounts;
  QStringList DkUnusedList;  // kept for the list count of the window's creation; never used
  int32_t DkStartIndex = 0, DkCursor = 0, DkCurrentPrice = 0, DkBestPrice = 0, DkCurrentUnits = 0, DkBestUnits = 0;
  double DkCurrentVolume = 0, DkRequiredVolume = 0;
  bool DkSearchDone = false;
  bool DkGridReady = false;

  // ---- local parts ----
  QString Hood150SeriesCode, Hood100SeriesCode;

  // ---- estimate ----
  QStringList PriceExcludedItems;
  bool HasPriceExcludedItems = false;
  int32_t PriceExcludedListStarts = 0;  // how often a page began the list anew
  bool LocalPartsInEstimate = false;
  QStringList ListedCodes;
  std::array<int32_t, 8> SummaryRowCounts{};
  QStringList DkBreakdownCodes, DkBreakdownCounts;
  double TotalFanPower = 0;
  QString VersionStamp;
  QStringList SupplyListAirVolumes, ExhaustListAirVolumes;
};

// Index of a text in a list, ignoring letter case (-1 when absent).
int IndexOfText(const QStringList& list, const QString& text);
