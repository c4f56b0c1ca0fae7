#pragma once
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <stdexcept>

// Writing the cells of one worksheet into an existing .xls file without an office: the rest of the file
// keeps its bytes, so formulas and their stored results, macros and everything else the program does not
// read survive.
namespace xls {

constexpr int kMaxRows = 65536;   // rows of one sheet in the format
constexpr int kMaxCols = 256;
constexpr int kMaxCellChars = 32767;

// A rewrite the format cannot hold or the file does not allow; reason() is plain Japanese.
class WriteRefused : public std::runtime_error {
 public:
  explicit WriteRefused(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}
  const QString& reason() const { return reason_; }

 private:
  QString reason_;
};

// The file with the cells of its first worksheet named `caption` replaced by `rows`, each text a text
// cell (an empty text writes no cell, or a blank one where a cell with a format of its own was). The sheet keeps its
// other records (column widths, window, notes), the row records (height, hidden, format) of its rows
// up to the last of `rows`, and each kept place its cell format. Every other sheet,
// the workbook globals and every other stream of the compound file keep their bytes; only the sheet
// offsets after the rewritten sheet move. Throws WriteRefused, or Damaged for a broken file.
QByteArray withSheetTexts(const QByteArray& file, const QString& caption, const QList<QStringList>& rows);

}  // namespace xls
