#pragma once

class TFormMain;

class SupplyFanStep {
 public:
  explicit SupplyFanStep(TFormMain& form);
  // Builds the page from the earlier steps when reset is true; shows it as it is otherwise.
  void Show(bool reset);

 private:
  TFormMain& f;
};
