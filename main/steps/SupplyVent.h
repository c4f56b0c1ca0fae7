#pragma once
#include <QString>
#include <QStringList>

class MainWindow;

// The supply vent page of plan 4: a vent and, unless the vent needs none, a hood for every habitable
// room; the vent count per room by the settings' vent rule; the duct question of its "次へ".
class SupplyVentStep {
 public:
  explicit SupplyVentStep(MainWindow& form);
  // Builds the page from the rooms table when reset is true; shows it as it is otherwise.
  void Show(bool reset);
  void onSupplyVentPageShown();

  void onSupplyVentSeriesDropDown();
  void onSupplyVentSeriesLeft();
  void onSupplyVentSeriesChosen();

  bool supplyVentTableCanEdit(int col, int row) const;
  QStringList supplyVentTableEditorItems(int col, int row) const;
  bool supplyVentTableValidate(int col, int row, QString& text);
  // Checks every row as it stands, writes the vent counts when nothing is missing and sets "次へ".
  void RecalcSupplyVents();
  void onSupplyVentNext();  // "次へ"

  // Vent count text of a room volume under the rule "one vent more for every 41.6 m3".
  static QString VentCount(double volume);

 private:
  // The vent of the row is used without a hood.
  bool NeedsNoHood(int row) const;
  MainWindow& f;
};
