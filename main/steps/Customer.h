#pragma once

class TFormMain;
class RadioChoice;

// The customer page: customer texts, frequency, rate, plan and the two exhaust-fan choices.
class CustomerStep {
 public:
  explicit CustomerStep(TFormMain& form);
  void TabSheet1Show();  // fills the two model tables
  void Button1Click();   // "次へ"
  void ComboBox1Click();
  void ComboBox2Click();
  void ComboBox3Click();
  void RadioButton1Enter();
  void RadioButton2Enter();
  void RadioButton3Enter();
  void RadioButton4Enter();

 private:
  // Re-design guard shared by the seven handlers; returns whether the change stands.
  bool Guard();
  void RestoreRate();
  void RadioEnter(RadioChoice* radio, bool switchGroup, bool focusAfterYes);
  void FillModelTables();
  TFormMain& f;
};
