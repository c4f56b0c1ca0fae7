#pragma once
#include <QString>
#include <QStringList>

class TFormMain;

// The supply fan page: a supply fan and hood for every habitable room, their airflow against the
// required volume, and the duct question of its "次へ".
class SupplyFanStep {
 public:
  explicit SupplyFanStep(TFormMain& form);
  // Builds the page from the rooms table when reset is true; shows it as it is otherwise.
  void Show(bool reset);
  void TabSheet3Show();

  void ComboBox4DropDown();
  void ComboBox4Exit();
  void ComboBox4Click();

  bool AdvStringGrid5CanEditCell(int col, int row) const;
  QStringList AdvStringGrid5EditorItems(int col, int row) const;
  bool AdvStringGrid5CellValidate(int col, int row, QString& text);
  void SupplyFanCellChanged(int col, int row, const QString& value);
  // Recomputes one row, the page total and the "次へ" state; the removal page calls it too.
  void RecalcSupplyFanRow(int row);
  void Button3Click();  // "次へ"

 private:
  double TableTotal() const;
  void ShowTotal(double total);
  TFormMain& f;
};
