#pragma once
#include <QString>
#include <QStringList>

class MainWindow;

// The supply fan page: a supply fan and hood for every habitable room, their airflow against the
// required volume, and the duct question of its "次へ".
class SupplyFanStep {
 public:
  explicit SupplyFanStep(MainWindow& form);
  // Builds the page from the rooms table when reset is true; shows it as it is otherwise.
  void Show(bool reset);
  void onSupplyFanPageShown();

  void onSupplyFanSeriesDropDown();
  void onSupplyFanSeriesLeft();
  void onSupplyFanSeriesChosen();

  bool supplyFanTableCanEdit(int col, int row) const;
  QStringList supplyFanTableEditorItems(int col, int row) const;
  bool supplyFanTableValidate(int col, int row, QString& text);
  void SupplyFanCellChanged(int col, int row, const QString& value);
  // Recomputes one row, the page total and the "次へ" state; the removal page calls it too.
  void RecalcSupplyFanRow(int row);
  void onSupplyFanNext();  // "次へ"

 private:
  double TableTotal() const;
  void ShowTotal(double total);
  MainWindow& f;
};
