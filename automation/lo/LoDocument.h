#pragma once
// Workbooks, sheets and ranges of the LibreOffice backend.
#include "automation/Convert.h"
#include "automation/lo/Batch.h"
#include "automation/lo/Uno.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XFormulaParser.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <QHash>

#include <map>
#include <utility>
#include <vector>

namespace automation::lo {

// Set: writes and formats go out one by one as they are made, and no quick copy is read (setPlainWrites).
extern bool plainWrites;

// One open document, shared by every handle to it.
class DocState {
 public:
  DocState(const uno::Reference<css::lang::XComponent>& component, const QString& path, bool closeWithLastHandle);
  ~DocState();
  DocState(const DocState&) = delete;
  DocState& operator=(const DocState&) = delete;

  uno::Reference<css::lang::XComponent> component() const { return component_; }
  uno::Reference<css::sheet::XSpreadsheetDocument> document() const { return document_; }
  QString path() const { return path_; }
  bool isClosed() const { return closed_; }

  using Properties = std::vector<std::pair<const char*, uno::Any>>;  // in name order

  // Single-cell writes wait here until a call needs them written, then go out as blocks (a rectangle per
  // call), all of them in one call when the office runs the batch itself (batch::ready).
  void queue(const uno::Reference<css::sheet::XSpreadsheet>& sheet, int row, int col, const QString& text,
             bool literal = false);
  // Cell formats and merges wait too and go out after the values. Calls with the same setting go out
  // as one call over all their ranges, unless a call in between touches the same cells.
  void queueFormat(const uno::Reference<css::sheet::XSpreadsheet>& sheet, const CellRect& rect, const QString& what,
                   Properties properties);
  void queueMerge(const uno::Reference<css::sheet::XSpreadsheet>& sheet, const CellRect& rect, bool merge);
  // Whether the office records each change for undo: recording copies the cells a change touches, which
  // costs more than the change itself while the program writes a workbook nobody sees yet. On until
  // turned off.
  void setUndo(bool enabled);
  // Throws when closed.
  void check() const;
  // Throws when closed, then writes what is pending: before reads and changes of the sheets' layout.
  void prepare();
  // Throws when closed, then writes the pending values (not the formats).
  void flushValues();
  // Closes without saving; pending writes are dropped.
  void close();

  // The parser for formulas in the other application's A1 grammar ("," between arguments).
  uno::Reference<css::sheet::XFormulaParser> parser();
  sal_Int32 formatKey(const QString& code);

 private:
  struct PendingFormat {
    uno::Reference<css::sheet::XSpreadsheet> sheet;
    CellRect rect;
    QString what;
    Properties properties;
    enum Kind { Set, Merge, Unmerge } kind = Set;
  };
  // Formats with one setting, to go out together.
  struct FormatGroup {
    const PendingFormat* first;
    std::vector<CellRect> rects;
  };
  void flush();
  void writeValues();
  void applyFormats();
  // The group as the calls that make it.
  std::vector<batch::Op> opsOf(const FormatGroup& group) const;

  uno::Reference<css::lang::XComponent> component_;
  uno::Reference<css::sheet::XSpreadsheetDocument> document_;
  QString path_;
  bool closed_ = false;
  bool undoOff_ = false;
  bool closeWithLastHandle_;
  uno::Reference<css::sheet::XSpreadsheet> pendingSheet_;
  struct PendingValue {
    QString text;
    bool literal;
  };
  std::map<std::pair<int, int>, PendingValue> pending_;  // by (row, column)
  std::vector<PendingFormat> formats_;
  uno::Reference<css::sheet::XFormulaParser> parser_;
  QHash<QString, sal_Int32> formatKeys_;
};

class LoRange : public Range {
 public:
  LoRange(std::shared_ptr<DocState> doc, uno::Reference<css::sheet::XSpreadsheet> sheet, CellRect rect);

  void setValue(const QString& text) override;
  void setValue(double number) override;
  void setLiteral(const QString& text) override;
  QString value() override;
  QString formula() override;
  void setBorderLineStyle(int index, int lineStyle) override;
  void setBorder(BorderSide side, BorderLine line) override;
  void setMergeCells(bool merge) override;
  void setHorizontalAlignment(int alignment) override;
  void setFontSize(const QString& points) override;
  void setFontColor(int windowsColor) override;
  void setFontStyle(const QString& style) override;
  void setInteriorColor(int windowsColor) override;
  void setNumberFormatLocal(const QString& format) override;
  void setShrinkToFit(bool shrink) override;
  void setWrapText(bool wrap) override;

 private:
  void setProperties(const QString& what, DocState::Properties properties);
  void writeFormula(const QString& text);

  std::shared_ptr<DocState> doc_;
  uno::Reference<css::sheet::XSpreadsheet> sheet_;
  CellRect rect_;
};

class LoSheet : public Sheet {
 public:
  LoSheet(std::shared_ptr<DocState> doc, uno::Reference<css::sheet::XSpreadsheet> sheet);

  QString name() override;
  void setName(const QString& name) override;
  void setVisible(bool visible) override;
  void copy() override;
  std::unique_ptr<Range> range(const QString& address) override;
  std::unique_ptr<Range> range(const QString& corner1, const QString& corner2) override;
  std::unique_ptr<Range> cells(int row, int column) override;
  void insertRows(int row, int count) override;
  void insertRowsLikeAbove(int row, int count) override;
  void setRowsHidden(int firstRow, int lastRow, bool hidden) override;
  bool rowHidden(int row) override;
  void setRowHeight(int firstRow, int lastRow, double points) override;
  void addPageBreak(int row) override;
  void copyRange(const QString& source, const QString& destination) override;

 private:
  std::unique_ptr<Range> make(CellRect rect);

  std::shared_ptr<DocState> doc_;
  uno::Reference<css::sheet::XSpreadsheet> sheet_;
};

class LoWorkbook : public Workbook {
 public:
  explicit LoWorkbook(std::shared_ptr<DocState> doc) : doc_(std::move(doc)) {}

  std::shared_ptr<Sheet> sheet(const QString& name) override;
  std::shared_ptr<Sheet> sheetAt(int index) override;
  int sheetCount() override;
  void setActiveSheet(int index) override;
  int activeSheet() override;
  void deleteSheet(const QString& name) override;
  void saveAs(const QString& path) override;

 private:
  std::shared_ptr<DocState> doc_;
};

// Stores a document in the format of the path's extension. A failure names `shownAs` when the path is
// a temporary file written for it.
void storeAs(const uno::Reference<css::lang::XComponent>& component, const QString& path,
             const QString& shownAs = {});
// The index of the sheet the document's own view shows, -1 when it has no view.
int viewedSheet(const DocState& doc);
// Makes the sheet at `index` the one a stored .xlsx opens on.
void setStoredActiveSheet(const QString& path, int index);

}  // namespace automation::lo
