#pragma once
#include <QString>

class TFormMain;
class QAction;

// The house page: ceiling heights per floor and the rooms table, whose "次へ" gives the required volume.
class HouseStep {
 public:
  explicit HouseStep(TFormMain& form);
  void TabSheet2Show();
  void Button2Click();   // "次へ"
  void Button21Click();  // "住宅情報初期化"
  void D1Click();        // pop-up "行を削除する(&D)"
  bool AdvStringGrid3CanEditCell(int col, int row) const;
  QStringList AdvStringGrid3EditorItems(int col, int row) const;
  bool AdvStringGrid3CellValidate(int col, int row, QString& text);
  bool AdvStringGrid3KeyPress(int col, int row, int key);
  bool AdvStringGrid2CellValidate(int col, int row, QString& text);

  QAction* D1 = nullptr;

 private:
  QString FloorHeight(const QString& floor) const;
  void RecomputeVolume(int row);
  TFormMain& f;
};
