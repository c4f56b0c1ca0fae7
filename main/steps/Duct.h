#pragma once
#include <QString>
#include <QStringList>

#include "main/DesignState.h"

class MainWindow;
class TextGrid;

namespace automation {
class Sheet;
}

// The duct page: ducted exhaust runs for the ventilated rooms that are not habitable rooms. A complete row
// gets its operating airflow from the pressure-loss workbook; "次へ" takes the ticked runs into the design.
class DuctStep {
 public:
  explicit DuctStep(MainWindow& form);
  // Builds the page from the rooms table when reset is true; shows it as it is otherwise.
  void Show(bool reset);
  void onDuctPageShown();

  // ---- hood list ----
  void onDuctHoodDropDown();
  void onDuctHoodLeft();
  void onDuctHoodChosen();
  void onDuctHoodChanged();  // recalculates every complete row

  // ---- duct table ----
  bool ductTableCanEdit(int col, int row) const;
  QStringList ductTableEditorItems(int col, int row) const;
  bool ductTableValidate(int col, int row, QString& text);
  void ductTableCheckBoxClicked(int col, int row, bool checked);
  void ductTableClicked(int row, int col);
  bool ductTableKeyPress(int col, int row, int key);  // true: the key was consumed

  // Sets the six calculation inputs of the design state from one row.
  void PrepareDuctLossInputs(int row);
  // The operating airflow of one row from the pressure-loss workbook; "" when none or on failure.
  QString CalcDuctAirVolume(int row);

  void openPressureLossSheets();  // "圧力損失計算表": the sheets of the ticked rows, left open for the user
  void onDuctNext();  // "次へ"

  // Bend coefficient of an r/D text; 0 for a text that is none of the offered ratios.
  static double BendCoefficient(const QString& ratio);
  // Names of the two sheets of the pressure-loss template.
  static const QString& FormSheetName();
  static const QString& CalcSheetName();
  // The output's sheet name for a row: floor and room with the characters a sheet name cannot hold
  // replaced, cut to the 31 characters a sheet name may have, numbered when `taken` already has it.
  static QString OutputSheetName(const QString& floorAndRoom, const QStringList& taken);
  // The pressure-loss template in the template folder.
  QString TemplatePath() const;

 private:
  bool RowComplete(int row) const;
  QString RowPlace(int row) const;  // floor and room, as the output names the row's sheet
  QString FrequencyText() const;    // the mains frequency, "50Hz" or "60Hz"
  // Says so when a complete row got no airflow because its fan has no curve at the mains frequency.
  void TellNoCurve(int row);
  bool HasTickedCompleteRow() const;
  // The fan-curve master of the mains frequency and the curve row of DuctFanCode in it (-1: none).
  const TextGrid* CurveTable() const;
  int CurveRow() const;
  QStringList HoodNames() const;
  // Writes one row's inputs and the fan curve into the form sheet (output: the output's cell set).
  void WriteRowInputs(automation::Sheet& form, int row, bool output);
  // The hood block for the hood of that master row; output's second block shortens the part number
  // by its colour suffix.
  void WriteHoodBlock(automation::Sheet& form, int hoodRow, const QString& shownName, bool secondBlock);
  // The coarse and fine searches; writes B35 when the fine search finds the airflow.
  QString SearchAirflow(automation::Sheet& form, automation::Sheet& calc);
  // Shows the busy window while one row is calculated.
  QString CalcRowWithBusyWindow(int row);
  MainWindow& f;
  PriceExcludedShare addedExcludedItems_;  // what the last "次へ" put into the price-excluded list
};
