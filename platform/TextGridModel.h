#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class TextGrid;

// The cells behind a TextGrid: texts, per-cell look overrides and check boxes. Code changes go through
// the plain members and only tell the view; setData is reached by a user's tick alone.
class TextGridModel : public QAbstractTableModel {
 public:
  struct Cell {
    QString text;
    std::optional<QColor> background, fontColor;
    std::optional<Qt::Alignment> alignment;
    std::optional<int> fontSize;
    bool bold = false;
    bool hasCheck = false, checked = false;
  };
  static constexpr int WrapRole = Qt::UserRole + 1;

  explicit TextGridModel(TextGrid* grid);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  const Cell* at(int col, int row) const;  // nullptr outside the grid
  Cell* at(int col, int row);
  void touched(int col, int row);  // redraw one cell
  void touchedAll();
  void setCols(int n);
  void setRows(int n);
  void removeRowAt(int row);
  void insertRowAt(int row);
  bool isFixed(int col, int row) const { return row < fixedRows || col < fixedCols; }

  int fixedRows = 1;
  int fixedCols = 0;
  bool headerWrap = false;

 private:
  TextGrid* grid_;
  int cols_ = 5;
  std::vector<std::vector<Cell>> rows_;  // [row][col]
};
