#pragma once

class TFormMain;

class DkFanStep {
 public:
  explicit DkFanStep(TFormMain& form);
  // Builds the page from the earlier steps when reset is true; shows it as it is otherwise.
  void Show(bool reset);

 private:
  TFormMain& f;
};
