#pragma once

class MainWindow;
class RadioChoice;

// The customer page: customer texts, frequency, rate, plan and the two exhaust-fan choices.
class CustomerStep {
 public:
  explicit CustomerStep(MainWindow& form);
  void onCustomerPageShown();  // fills the two model tables
  void onCustomerNext();   // "次へ"
  void onFrequencyChosen();
  void onRateChosen();
  void onPlanChosen();
  void onWithoutSwitchEntered();
  void onWithSwitchEntered();
  void onMediumUpEntered();
  void onLargeUpEntered();

 private:
  // Re-design guard shared by the seven handlers; returns whether the change stands.
  bool Guard();
  void RestoreRate();
  void RadioEnter(RadioChoice* radio, bool switchGroup, bool focusAfterYes);
  void FillModelTables();
  MainWindow& f;
};
