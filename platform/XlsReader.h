#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// One worksheet of an .xls workbook, held in memory. Cells are addressed (row, column) from 0.
// A cell either exists with a value or is missing. A formatted cell with no value exists with an empty
// text; a formula cell holds the result the file stored for it.
class XlsSheet {
 public:
  enum class Kind : unsigned char { Missing, Number, Text };

  explicit XlsSheet(QString caption = {});

  const QString& caption() const { return caption_; }
  int rowCount() const { return rowCount_; }  // up to the last row holding a cell
  int colCount() const { return colCount_; }  // up to the last column holding a cell

  bool exists(int row, int col) const { return kind(row, col) != Kind::Missing; }
  Kind kind(int row, int col) const;
  // The value as text: numbers in the general number format (12000, 2.4), booleans "TRUE"/"FALSE",
  // errors as written ("#DIV/0!"), "" when missing.
  QString text(int row, int col) const;

  // Every cell the same (place, kind and text), the caption aside: one pass over the cells, however far
  // apart they lie.
  bool sameCells(const XlsSheet& other) const;

  // Builds a sheet in memory; Kind::Missing removes the cell.
  void setCell(int row, int col, const QString& text, Kind kind = Kind::Text);

 private:
  friend class XlsBuilder;
  struct Cell {
    int row = 0, col = 0;
    QString text;
    Kind kind = Kind::Missing;
  };
  const Cell* find(int row, int col) const;
  void finish();  // sorts the cells, the last one written to a place winning

  QString caption_;
  std::vector<Cell> cells_;  // existing cells only, by row, then column: memory follows the file's cells
  int rowCount_ = 0, colCount_ = 0;
};

// A workbook that could not be read: what() names the file and the reason, reason() is the reason alone
// (plain Japanese, e.g. "パスワードで保護されています").
class XlsReadError : public std::runtime_error {
 public:
  XlsReadError(const QString& path, const QString& reason);
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

// All worksheets of an .xls workbook (hidden ones too), in workbook order, read once and kept in memory so that a
// sheet can be copied again without touching the file.
class XlsWorkbook {
 public:
  // Far above any real master; a larger file is refused before it is read.
  static constexpr qint64 kMaxMasterBytes = 256LL * 1024 * 1024;

  XlsWorkbook() = default;
  explicit XlsWorkbook(std::vector<XlsSheet> sheets, QString path = {});

  // Reads the whole file, up to kMaxMasterBytes. Throws XlsReadError when it cannot.
  static XlsWorkbook load(const QString& path);
  // The same for the file's bytes already in memory; errors name `path`.
  static XlsWorkbook read(const QByteArray& bytes, const QString& path);

  const QString& path() const { return path_; }
  int sheetCount() const { return int(sheets_.size()); }
  const XlsSheet& sheet(int index) const { return sheets_.at(size_t(index)); }
  QStringList captions() const;
  // The first sheet whose caption equals `caption` exactly (case-sensitive); nullptr when none.
  const XlsSheet* findSheet(const QString& caption) const;

 private:
  std::vector<XlsSheet> sheets_;
  QString path_;
};
