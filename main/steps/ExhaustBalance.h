#pragma once
#include <QString>
#include <QStringList>

#include "main/DesignState.h"

class MainWindow;

// The exhaust page's automatic count, rebalance after hand edits, balance check and "次へ".
// The page (ExhaustFanStep) calls these at its call sites.
class ExhaustBalance {
 public:
  explicit ExhaustBalance(MainWindow& form);
  // source: 7 the hood type choice, 9 / 10 / 14 the large / medium / small model choices.
  void LookupBaseFanVolumes(int source);
  // kind 1 counts large units, kind 2 medium units.
  void AutoCountBaseFan(int kind);
  void CheckExhaustDesign();
  // After an accepted edit of the exhaust table: the sensor fan column or a mark column, and the edited row.
  void RebalanceExhaustFans(int column, int row);
  // true: go on; false: stay on the page.
  bool ConfirmRoomsWithoutExhaust();
  void onExhaustNext();  // the exhaust page's "次へ"
  // The balance check of "次へ" against the window as it is now; true (after the page's message) when out.
  bool RefuseOutOfWindow();

  // The target window of the plan (the lower bound is exclusive for plan 4; plan 4 has no upper bound).
  double LowerBound() const;
  double UpperBound() const;

 private:
  struct Total {
    double sum = 0;
    bool everyUnitHasRoom = true;
  };
  // Sums the units of the exhaust table; each sensor fan's airflow also becomes TouchUpFanVolume.
  Total SumTable();
  int BaseColumn() const;  // the medium or the large mark column, by FanUpType
  double BaseVolume() const;
  QString BaseModel() const;
  int LastBaseRow() const;                 // the last header row when the base column holds no unit
  int FirstFreeRow(int unitColumn) const;  // -1 when the group is full
  void ShowTotal(const QString& text);
  // The count cannot bring the base units into the window: the message and the short flag.
  void ReportShortCount(int plan);
  // Hood and base model are chosen but give no airflow (no pair row, or 0).
  bool BaseWithoutAirflow() const;
  bool TrimOtherUnit(double& total);

  MainWindow& f;
  // The price-excluded items the last "次へ" added (not those already listed by an earlier page).
  PriceExcludedShare addedExcludedItems_;
};
