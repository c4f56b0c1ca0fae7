#pragma once
// The program's only way to workbooks. Callers see these abstract classes; the office behind
// them is LibreOffice Calc (LibreOffice.h) or, in tests, the recording fake (FakeOffice.h).
//
// The classes follow the other spreadsheet application's automation model that the callers were
// written against: an application instance with its workbooks, sheets found by name, ranges by
// A1 address, values set as if typed, formats given in that model's numbers (Windows colours,
// border indexes, alignment codes). Every failing call throws automation::Error.
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace automation {

class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// Sides of a cell, numbered as the `Borders` index: 1 left, 2 right, 3 top, 4 bottom.
enum class BorderSide { Left = 1, Right = 2, Top = 3, Bottom = 4 };
// Lines of the hidden workbook's borders (always black).
enum class BorderLine { None, Hair, Thin, Medium, Double };

class Range {
 public:
  virtual ~Range() = default;
  // The value as a typed entry: a text that reads as a plain number becomes a number, a text
  // starting with "=" a formula in A1 grammar with "," between arguments ("=機材選定表!H64").
  virtual void setValue(const QString& text) = 0;
  virtual void setValue(double number) = 0;
  // Always stored as the text itself, never as a number or formula (texts the user typed).
  virtual void setLiteral(const QString& text) = 0;
  // The top-left cell's value as text: numbers in the general number format ("50", "0.3"),
  // booleans "TRUE"/"FALSE", a formula's result.
  virtual QString value() = 0;
  // The top-left cell's formula in the grammar it was written in, or its value when it holds none.
  virtual QString formula() = 0;

  // Borders(index).LineStyle: index 1..4 (each cell's left, right, top, bottom side),
  // style 1 continuous, 9 hairline, -4142 none.
  virtual void setBorderLineStyle(int index, int lineStyle) = 0;
  // The same side of each cell, as the hidden workbook draws it.
  virtual void setBorder(BorderSide side, BorderLine line) = 0;
  // A merge that meets merged areas takes them in.
  virtual void setMergeCells(bool merge) = 0;
  // 1 general, 2 left, 3 centre, 4 right.
  virtual void setHorizontalAlignment(int alignment) = 0;
  virtual void setFontSize(const QString& points) = 0;
  virtual void setFontColor(int windowsColor) = 0;      // blue, green, red bytes: 255 is red
  virtual void setFontStyle(const QString& style) = 0;  // "太字", "標準", "斜体", "太字 斜体"
  virtual void setInteriorColor(int windowsColor) = 0;
  virtual void setNumberFormatLocal(const QString& format) = 0;  // "\#,##,0" is "#,##0"
  virtual void setShrinkToFit(bool shrink) = 0;
  // WrapText: a text takes as many lines as its cell's width needs, broken between words where it can.
  virtual void setWrapText(bool wrap) = 0;
};

class Sheet {
 public:
  virtual ~Sheet() = default;
  virtual QString name() = 0;
  virtual void setName(const QString& name) = 0;
  virtual void setVisible(bool visible) = 0;
  // Copies the sheet in front of itself; the copy is named "<name> (2)" (or the next free number).
  virtual void copy() = 0;
  virtual std::unique_ptr<Range> range(const QString& address) = 0;  // "B3" or "B3:D5"
  // The rectangle between two corners, whichever comes first ("AG45", "AG44" is AG44:AG45).
  virtual std::unique_ptr<Range> range(const QString& corner1, const QString& corner2) = 0;
  virtual std::unique_ptr<Range> cells(int row, int column) = 0;  // 1-based, as Cells(27, 2)
  // Inserts empty rows before `row` (1-based); new rows take their neighbours' format, formulas
  // referring below shift.
  virtual void insertRows(int row, int count) = 0;
  // As insertRows, and each new row is merged as the row above (`row` - 1) is: a list's new rows look
  // like its rows. Merges are not taken over by insertRows.
  virtual void insertRowsLikeAbove(int row, int count) = 0;
  // Rows(first:last).Hidden: hidden rows keep their cells and do not print.
  virtual void setRowsHidden(int firstRow, int lastRow, bool hidden) = 0;
  virtual bool rowHidden(int row) = 0;
  // Rows(first:last).RowHeight in points.
  virtual void setRowHeight(int firstRow, int lastRow, double points) = 0;
  // HPageBreaks.Add(Before:=Rows(row)): a printed page ends above `row` (1-based).
  virtual void addPageBreak(int row) = 0;
  // Copies a block ("AD44:BC44") with its texts, formats, lines and merged areas to the block whose
  // top-left cell is `destination` ("AD95"), over what was there.
  virtual void copyRange(const QString& source, const QString& destination) = 0;
};

class Workbook {
 public:
  virtual ~Workbook() = default;
  virtual std::shared_ptr<Sheet> sheet(const QString& name) = 0;  // Sheets.Item(name)
  virtual std::shared_ptr<Sheet> sheetAt(int index) = 0;          // 0-based
  virtual int sheetCount() = 0;
  virtual void setActiveSheet(int index) = 0;                     // 0-based
  virtual int activeSheet() = 0;  // 0-based: the sheet shown, and the one a stored workbook opens on
  virtual void deleteSheet(const QString& name) = 0;
  // Stores a copy in the format of the extension (.xlsx, .xls, .ods, .fods), replacing the file.
  virtual void saveAs(const QString& path) = 0;
};

class Workbooks {
 public:
  virtual ~Workbooks() = default;
  // A template opened as an untitled copy: saving it asks for a new name.
  virtual std::shared_ptr<Workbook> open(const QString& path) = 0;
  // Open(path, 0, true): links not updated, read-only.
  virtual std::shared_ptr<Workbook> open(const QString& path, int updateLinks, bool readOnly) = 0;
};

// One new instance of the spreadsheet application: invisible until made visible. Letting go of
// it (destruction) leaves a visible instance open for the user and closes an invisible one.
class Application {
 public:
  virtual ~Application() = default;
  virtual Workbooks& workbooks() = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setDisplayAlerts(bool show) = 0;
  // Dialogs(5).Show: the Save-As dialog of the active workbook; returns once the user closed it.
  virtual void showSaveAsDialog() = 0;
  // Closes exactly the workbooks this instance opened, unsaved.
  virtual void quit() = 0;
};

// What the program asks of a spreadsheet office.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<Application> newApplication() = 0;
  // A template loaded as an untitled copy without any window; closed with its last handle.
  virtual std::shared_ptr<Workbook> openHidden(const QString& path) = 0;
  // The texts of one sheet from A1 to its last used cell, a list per row.
  virtual QList<QStringList> readSheet(const QString& path, const QString& sheet) = 0;
  // Replaces that sheet's contents with these texts, keeping every other sheet; the file is
  // stored in its own format through a temporary file and a rename.
  virtual void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) = 0;
};

// The backend in use: the installed one, else LibreOffice.
Backend& backend();
// Installs a backend (not owned); nullptr returns to LibreOffice.
void installBackend(Backend* backend);

// Installs a backend for a scope, restoring the previous one after.
class ScopedBackend {
 public:
  explicit ScopedBackend(Backend& backend);
  ~ScopedBackend();
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  Backend* previous_;
};

// Shortcuts to backend().
std::unique_ptr<Application> newApplication();
std::shared_ptr<Workbook> openHiddenWorkbook(const QString& path);
QList<QStringList> readSheet(const QString& path, const QString& sheet);
void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows);
// Ends an instance after a failure that was already reported (alerts off first when asked); a second
// failure while ending it is not reported again.
void quitAfterFailure(Application& app, bool alertsOff);

}  // namespace automation
