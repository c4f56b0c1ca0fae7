#pragma once
#include <QString>
#include <QStringList>

#include "main/DesignState.h"

class MainWindow;

// The DK page: one row per DK room; the user picks fan type, DK hood and colour, and the page writes
// the set of DK fans with the fewest units (then the lowest price) that ventilates the room.
class DkFanStep {
 public:
  explicit DkFanStep(MainWindow& form);
  // Builds the table from the rooms table when reset is true; shows it as it is otherwise.
  void Show(bool reset);
  void onDkPageShown();
  bool dkTableCanEdit(int col, int row) const;
  QStringList dkTableEditorItems(int col, int row) const;
  bool dkTableValidate(int col, int row, QString& text);
  void dkTableEditDone();
  // Searches the row's fan set and writes units, total airflow and breakdown; false when the hood, the
  // type or the airflows of the row cannot be read from the masters.
  bool FindBestDkFanSet(int row);
  // Every data row has type, hood, colour, total airflow and required airflow.
  bool IsDkGridComplete() const;
  void onDkNext();  // "次へ"

 private:
  int TypeRow(const QString& name) const;  // fan type master row of a type name, -1 when absent
  void CollectPriceExcludedItems();
  MainWindow& f;
  // Price-excluded names this page put into the list on its last "次へ", so a later pass can take
  // them back without touching what the earlier steps collected.
  PriceExcludedShare addedExcludedItems_;
};
