#pragma once

class TFormMain;

// The exhaust page's automatic count, rebalance after hand edits, balance check and "次へ".
// The page (ExhaustFanStep) calls these at its call sites.
class ExhaustBalance {
 public:
  explicit ExhaustBalance(TFormMain& form);
  // source: 7 the hood type choice, 9 / 10 / 14 the large / medium / small model choices.
  void LookupBaseFanVolumes(int source);
  // kind 1 counts large units, kind 2 medium units.
  void AutoCountBaseFan(int kind);
  void CheckExhaustDesign();
  // After an accepted edit of the exhaust table: column 1, 3, 6 or 9, and the edited row.
  void RebalanceExhaustFans(int column, int row);
  // true: go on; false: stay on the page.
  bool ConfirmRoomsWithoutExhaust();
  void Button7Click();  // the exhaust page's "次へ"

 private:
  TFormMain& f;
};
