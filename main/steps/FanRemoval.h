#pragma once
#include <QString>

class MainWindow;

// The supply-fan removal page: under plan 0, one extra supply-fan unit that the exhaust design does not
// need may be taken away; the removal is undone whenever the design passes the exhaust page again.
class FanRemovalStep {
 public:
  explicit FanRemovalStep(MainWindow& form);
  // Builds the page from the supply-fan table when reset is true, giving a pending removal back first;
  // shows it as it is otherwise (the removal stays until the user clears its ○).
  void Show(bool reset);

  // The removal test of the exhaust page's "次へ".
  bool CanRemoveSupplyFan() const;
  // Gives the removed unit back to its supply-fan row. Every road that empties the removal table
  // calls it first, or the unit would stay lost.
  void UndoPendingRemoval();

  bool removalTableCanEdit(int col, int row) const;
  bool removalTableValidate(int col, int row, QString& text);
  void onRemovalNext();  // "次へ"

 private:
  // Whether taking one unit of this supply-fan row away keeps the supply in the exhaust window.
  bool RowRemovable(int supplyRow) const;
  // Adds delta extra units to every supply-fan row of the chosen room; false when none is chosen.
  bool ChangeChosenRoom(int delta);

  MainWindow& f;
  // The 追加 text the removal left in the supply-fan table: a count the user typed there since is theirs
  // and gets no unit back.
  QString removedExtra_;
  int removedRow_ = -1;  // the removal table's row of the room the unit was taken from
};
