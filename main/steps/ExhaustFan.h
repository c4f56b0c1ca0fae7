#pragma once
#include <QString>
#include <QStringList>
#include <array>

#include "main/Columns.h"

class TFormMain;
class ChoiceBox;

// The exhaust fan page: target window, hood, colour and model choices and the exhaust table with its
// hand edits. The count, rebalance, balance check and "次へ" are ExhaustBalance's.
class ExhaustFanStep {
 public:
  explicit ExhaustFanStep(TFormMain& form);
  // Rebuilds the page when reset is true; shows it as it is otherwise, with the window and the balance
  // check following the supply as it is now.
  void Show(bool reset);
  // Writes the target window of the supply as it is now; false when no exhaust fan can be designed.
  bool ShowWindow();
  void TabSheet6Show();

  void ComboBox7DropDown();
  void ComboBox8DropDown();
  void ComboBox9DropDown();
  void ComboBox10DropDown();
  void ComboBox14DropDown();
  void ComboBox7Click();
  void ComboBox8Click();
  void ComboBox9Click();
  void ComboBox10Click();
  void ComboBox14Click();
  void ComboBox7Change();
  void ComboBox8Change();
  void ComboBox9Change();
  void ComboBox10Change();
  void ComboBox14Change();

  void AdvStringGrid10ClickCell(int row, int col);
  bool AdvStringGrid10CanEditCell(int row, int col) const;
  QStringList AdvStringGrid10EditorItems(int col, int row);
  bool AdvStringGrid10CellValidate(int col, int row, QString& text);
  double CellFanVolume(int col, int row, bool previous) const;

 private:
  void Rebuild();
  void FillModelList(ChoiceBox* c, int sizeCol, bool& listed);
  // true: go on with the change; false: the re-design was declined and the choice restored.
  bool GuardChoice(ChoiceBox* c, int savedIndex);
  void ModelChanged(ChoiceBox* c, int modelCol, int source);
  bool SwitchFits(const QString& mark) const;
  // The sensor fans offered for the sensor fan column.
  QStringList SensorFanNames() const;
  double BaseUnitsVolume() const;
  bool FitsWindow(double added) const;
  void RememberSensorFans();

  TFormMain& f;
  bool declined_ = false;  // the last pick's re-design question was answered No
  // Sensor-fan cells as they were before the running edit started.
  std::array<QString, ExhaustRow::Count> sensorBefore_{};
};
