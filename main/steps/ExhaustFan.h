#pragma once
#include <QString>
#include <QStringList>
#include <array>

#include "main/Columns.h"

class MainWindow;
class ChoiceBox;

// The exhaust fan page: target window, hood, colour and model choices and the exhaust table with its
// hand edits. The count, rebalance, balance check and "次へ" are ExhaustBalance's.
class ExhaustFanStep {
 public:
  explicit ExhaustFanStep(MainWindow& form);
  // Rebuilds the page when reset is true; shows it as it is otherwise, with the window and the balance
  // check following the supply as it is now.
  void Show(bool reset);
  // Writes the target window of the supply as it is now; false when no exhaust fan can be designed.
  bool ShowWindow();
  void onExhaustPageShown();

  void onExhaustHoodDropDown();
  void onExhaustColourDropDown();
  void onLargeModelDropDown();
  void onMediumModelDropDown();
  void onSmallModelDropDown();
  void onExhaustHoodChosen();
  void onExhaustColourChosen();
  void onLargeModelChosen();
  void onMediumModelChosen();
  void onSmallModelChosen();
  void onExhaustHoodChanged();
  void onExhaustColourChanged();
  void onLargeModelChanged();
  void onMediumModelChanged();
  void onSmallModelChanged();

  void exhaustFanTableClicked(int row, int col);
  bool exhaustFanTableCanEdit(int row, int col) const;
  QStringList exhaustFanTableEditorItems(int col, int row);
  bool exhaustFanTableValidate(int col, int row, QString& text);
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

  MainWindow& f;
  bool declined_ = false;  // the last pick's re-design question was answered No
  // Sensor-fan cells as they were before the running edit started.
  std::array<QString, ExhaustRow::Count> sensorBefore_{};
};
