#pragma once
#include <QString>

class MainWindow;
class QAction;

// The house page: ceiling heights per floor and the rooms table, whose "次へ" gives the required volume.
class HouseStep {
 public:
  explicit HouseStep(MainWindow& form);
  void onHousePageShown();
  void onHouseNext();   // "次へ"
  void resetHouse();  // "住宅情報初期化"
  void deleteRoomRow();        // pop-up "行を削除する(&D)"
  bool roomsTableCanEdit(int col, int row) const;
  QStringList roomsTableEditorItems(int col, int row) const;
  bool roomsTableValidate(int col, int row, QString& text);
  bool ceilingTableValidate(int col, int row, QString& text);

  QAction* deleteRowAction = nullptr;

 private:
  QString FloorHeight(const QString& floor) const;
  void RecomputeVolume(int row);
  MainWindow& f;
};
