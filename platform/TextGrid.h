#pragma once
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <set>

class TextGridModel;
class TextGridFrozen;

// The design table: every cell holds a text, addressed (column, row); row 0 is the header and a grid may
// have more fixed rows. Reading outside the grid gives "". Changes made by code fire no callback; the
// callbacks below run only for a user's edits, clicks and ticks. The fixed rows stay at the top while the
// data rows scroll under them.
class TextGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TextGrid(QWidget* parent = nullptr);
  ~TextGrid() override;

  // ---- shape (changing a count keeps the data that still fits) ----
  int colCount() const;
  void setColCount(int n);
  int rowCount() const;
  void setRowCount(int n);
  int fixedRows() const;
  void setFixedRows(int n);  // header rows, drawn as headers and never edited
  int fixedCols() const;
  void setFixedCols(int n);

  // ---- cells ----
  QString cell(int col, int row) const;               // "" outside the grid
  void setCell(int col, int row, const QString& text);  // ignored outside the grid
  void clearCells(int fromCol, int fromRow, int toCol, int toRow);  // inclusive corners, clipped
  void clearRowsFrom(int fromRow);                     // every column of rows fromRow..last
  void removeRow(int row);                             // rows below move up; the row count drops by one
  void insertRow(int row);                             // an empty row at row; the row count grows by one
  QStringList rowTexts(int row) const;
  // Takes the shape and every cell text of `from` (nothing else of its look).
  void copyCells(const TextGrid& from);
  // First row from `fromRow` whose cell in `col` equals `text` ignoring letter case; -1 when none.
  int findRow(int col, const QString& text, int fromRow = 0) const;
  QStringList colTexts(int col) const;

  // ---- columns and rows (hidden and zero-width columns keep their data) ----
  void setColWidth(int col, int px);
  int colWidth(int col) const;
  void setColHidden(int col, bool hidden);
  bool isColHidden(int col) const;
  // A fixed row whose texts wrap grows beyond this height when its texts need more lines (see fitRows).
  void setRowHeightPx(int row, int px);
  void setDefaultRowHeight(int px);
  void setStretchCol(int col);  // column that takes the spare width (-1: none)
  // Columns the user may size by dragging their right boundary in a fixed row; none unless set.
  void setColSizable(int col, bool sizable);
  bool isColSizable(int col) const;

  // ---- merged cells ----
  void mergeCells(int col, int row, int cols, int rows);
  void splitAllCells();
  bool isMergedOrigin(int col, int row) const;

  // ---- look ----
  struct Look {
    std::optional<QColor> background;
    std::optional<QColor> fontColor;
    std::optional<Qt::Alignment> alignment;
    std::optional<int> fontSize;  // pixels
    bool bold = false;
    bool wrap = false;
  };
  // Per-cell overrides set by code.
  void setCellColor(int col, int row, const QColor& c);
  void setCellFontColor(int col, int row, const QColor& c);
  void setCellAlignment(int col, int row, Qt::Alignment a);
  void setCellFontSize(int col, int row, int px);
  void setCellBold(int col, int row, bool bold);
  void setHeaderWordWrap(bool wrap);
  // A rule consulted for every cell drawn (after the per-cell overrides), e.g. the table look of the design.
  std::function<void(int col, int row, const QString& text, Look& look)> lookRule;
  Look lookOf(int col, int row) const;  // what would be drawn: overrides then rule
  // The text drawn for a data cell, when it is not the cell's own (e.g. a price with thousands separators);
  // everything that reads the cell still reads its own text.
  std::function<QString(int col, int row, const QString& text)> displayText;

  // ---- check boxes (in chosen cells; a row may have none) ----
  void addCheckBox(int col, int row, bool checked = false);
  void removeCheckBox(int col, int row);
  bool hasCheckBox(int col, int row) const;
  bool isChecked(int col, int row) const;  // false without a check box
  void setChecked(int col, int row, bool checked);

  // ---- drawing suspension ----
  void beginUpdate();
  void endUpdate();

  // ---- current cell ----
  int curCol() const;
  int curRow() const;
  void setCurrentCell(int col, int row);

  // ---- editing ----
  enum class Editor { None, Text, Numeric, DropDownEdit, DropDownList };
  std::function<bool(int col, int row)> canEdit;              // default: data cells editable
  std::function<Editor(int col, int row)> editorKind;          // default: Text
  std::function<QStringList(int col, int row)> listItems;      // built each time a drop-down opens
  // Runs with the new text already in the cell; may rewrite `text`; false refuses (the old text returns).
  // An edit that leaves the cell's text as it was runs nothing.
  std::function<bool(int col, int row, QString& text)> validate;
  std::function<void(int col, int row)> onCellChanged;  // after a user's edit was taken
  std::function<void(int col, int row)> onEditDone;     // after an editor closed
  std::function<void(int col, int row)> onClick;        // a user's click on a cell
  std::function<void(int col, int row, bool checked)> onCheckClick;
  std::function<bool(int col, int row, int key)> onEditorKey;  // a key in an open editor; true consumes it
  // A click that opens a drop-down editor drops its list down as well.
  bool listOnClick = false;
  // Picking an item from a drop-down list is taken as an edit even when the cell holds that text already.
  bool takeRepick = false;

  // The same roads a user's actions take, for tests and for code that acts for the user.
  // Returns whether the edit was taken (false when the cell can't be edited or validate refused).
  bool userEdit(int col, int row, const QString& text);
  bool userPick(int col, int row, const QString& item);  // an item picked from the cell's drop-down list
  void userClick(int col, int row);
  void userToggle(int col, int row);
  QStringList editorItems(int col, int row);  // what the drop-down would offer now
  // Width the drop-down list opens with: widest item in the window's font + 6 px.
  int dropDownListWidth(const QStringList& items) const;
  bool isEditing() const;  // a cell editor is open
  // Whether a drop-down editor is open with its list dropped down.
  bool isEditorListOpen() const;

  // Cells that take input: editable ones and check boxes. Tab and Shift+Tab go from one to the next and
  // leave the grid after the last (before the first); a grid without any is passed over by Tab.
  bool takesInput(int col, int row) const;

  // Points above the viewport, in the strip of fixed rows, find the fixed cells drawn there.
  QModelIndex indexAt(const QPoint& p) const override;
  QRect visualRect(const QModelIndex& index) const override;

 protected:
  void updateGeometries() override;
  bool viewportEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void changeEvent(QEvent* e) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  friend class TextGridDelegate;
  friend class TextGridFrozen;
  bool isEditable(int col, int row) const;  // fixed cells, canEdit and editor kind None
  // The next cell taking input after (col, row) in reading order (before it: forward false); invalid when none.
  QModelIndex nextInput(int col, int row, bool forward) const;
  // Delete or BackSpace on a cell without an open editor: empties it where its editor could.
  void clearByKey(int col, int row);
  Editor kindOf(int col, int row) const;
  // The one road of every edit; `picked`: the text was picked from a drop-down list.
  bool commitEdit(int col, int row, const QString& text, bool picked = false);
  // Column sizing from a mouse event at p (in the grid viewport's coordinates) that came to `viewport`;
  // true when the event was taken for it.
  bool sizingMouse(QMouseEvent* e, const QPoint& p, QWidget* viewport);
  int sizingColAt(const QPoint& p) const;  // the sizable column whose right boundary is at p; -1 when none
  void applyStretch();
  // Rows from..to whose cells wrap their texts are made high enough for every line of them; a row that
  // needs less returns to the height set for it (a data row: the default height). Data cells wrap only by
  // the look rule: without one, only the fixed rows are fitted.
  void fitRows(int from = 0, int to = INT_MAX);
  int frozenRows() const;  // fixed rows held in the top strip; 0 when there is nothing to scroll under them
  void layoutFrozen();     // after the fixed rows, their heights or the row count changed
  bool frozenShown() const;
  TextGridModel* model_;
  int updateDepth_ = 0;
  int stretchCol_ = -1;
  int stretchBase_ = 0;
  std::map<int, int> hiddenWidths_;  // width a hidden column gets back when shown
  std::map<int, int> rowBase_;       // heights set by code, the floor of a fitted fixed row
  std::set<int> grownRows_;          // fixed rows made higher for their texts
  bool fitting_ = false;
  bool committing_ = false;
  QPointer<QWidget> editor_;  // the open editor, if any
  TextGridFrozen* frozen_ = nullptr;
  int editCol_ = -1, editRow_ = -1;
  bool listKeyFromOpenList_ = false;  // the key being handled was pressed in the opened list
  std::set<int> sizableCols_;
  int sizingCol_ = -1;   // the column being sized, while the button is held
  int sizingLeft_ = 0;   // its left edge in the viewport
};

// The product look-up of the design code: TextGrid::findRow, except that an empty text finds nothing (a
// master row with an empty cell is no match for a missing product).
inline int FindRow(const TextGrid* g, int col, const QString& text, int fromRow = 0) {
  return text.isEmpty() ? -1 : g->findRow(col, text, fromRow);
}
