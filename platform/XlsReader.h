#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// One worksheet of an .xls workbook, held in memory. Cells are addressed (row, column) from 0.
// A cell either exists with a value or is missing; an empty or formatted-only cell and a formula cell
// read as missing (FreeXL gives no cached formula results), so master data must hold plain values.
class XlsSheet {
 public:
  enum class Kind : unsigned char { Missing, Number, Text };

  explicit XlsSheet(QString caption = {});

  const QString& caption() const { return caption_; }
  int rowCount() const { return int(rows_.size()); }  // up to the last row holding a cell
  int colCount() const;                               // of the widest row

  bool exists(int row, int col) const { return kind(row, col) != Kind::Missing; }
  Kind kind(int row, int col) const;
  // The value as text: numbers in the general number format (12000, 2.4), "" when missing.
  QString text(int row, int col) const;

  // Builds a sheet in memory; Kind::Missing removes the cell.
  void setCell(int row, int col, const QString& text, Kind kind = Kind::Text);

 private:
  struct Cell {
    QString text;
    Kind kind = Kind::Missing;
  };
  const Cell* find(int row, int col) const;
  void trim();

  QString caption_;
  std::vector<std::vector<Cell>> rows_;  // each row ends at its last existing cell
};

// All visible sheets of an .xls workbook, in workbook order, read once and kept in memory so that a
// sheet can be copied again without touching the file.
class XlsWorkbook {
 public:
  XlsWorkbook() = default;
  explicit XlsWorkbook(std::vector<XlsSheet> sheets, QString path = {});

  // Reads the whole file. Throws std::runtime_error naming the file and the reason when it cannot.
  static XlsWorkbook load(const QString& path);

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
