/*
 * Builds test workbooks at test time and reads results back. flatOds turns sheets of texts into a
 * flat ODF spreadsheet document, and makeWorkbook writes that beside the target path and has the
 * office store it in the target's format. fileBytes and cellLook read the results. cellLook walks
 * a flat ODF file once with a streaming reader, gathering styles as they come and tracking the row
 * and column of the asked sheet, so a style's attributes count only if they appear in the document
 * before the cell that uses it.
 */
#pragma once
// Test workbooks made at test time: a flat ODF file written here, stored by the office as .xls/.xlsx.
#include "automation/Automation.h"
#include "automation/Convert.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

#include <ostream>

#include "tests/support/TestSupport.h"

namespace automation::testing {

struct TestSheet {
  QString name;
  QList<QStringList> rows;  // "of:=..." is a formula in ODF grammar, a plain number a number
};

inline QString flatOds(const QList<TestSheet>& sheets) {
  QString x = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\""
      " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>");
  for (const TestSheet& sheet : sheets) {
    // Sheet names and formulas are escaped for the attribute, so a "<" in a formula is written as
    // "&lt;".
    x += QStringLiteral("<table:table table:name=\"%1\">").arg(sheet.name.toHtmlEscaped());
    for (const QStringList& row : sheet.rows) {
      x += QStringLiteral("<table:table-row>");
      for (const QString& cell : row) {
        double number;
        // The branch order decides the cell type: "of:=5" becomes a formula and not text, and a
        // numeric text keeps its own spelling as office:value.
        if (cell.isEmpty())
          x += QStringLiteral("<table:table-cell/>");
        else if (cell.startsWith(QStringLiteral("of:=")))
          x += QStringLiteral("<table:table-cell table:formula=\"%1\"/>").arg(cell.toHtmlEscaped());
        else if (parsePlainNumber(cell, number))
          x += QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\"/>").arg(cell);
        else
          x += QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                   .arg(cell.toHtmlEscaped());
      }
      x += QStringLiteral("</table:table-row>");
    }
    x += QStringLiteral("</table:table>");
  }
  return x + QStringLiteral("</office:spreadsheet></office:body></office:document>");
}

// Writes the workbook through the office in use, in the format of the path's extension.
inline void makeWorkbook(const QString& path, const QList<TestSheet>& sheets) {
  // The temporary file sits beside the target, e.g. "a.xls" gives "a.xls.fods", and is removed
  // only after saveAs returns.
  const QString source = path + QStringLiteral(".fods");
  QFile file(source);
  if (!file.open(QIODevice::WriteOnly)) throw Error(QStringLiteral("cannot write ") + source);
  file.write(flatOds(sheets).toUtf8());
  file.close();
  // The temporary holding the workbook ends with this statement, before the source file is
  // removed.
  openHiddenWorkbook(source)->saveAs(path);
  QFile::remove(source);
}

inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  // A missing or unreadable file gives an empty array rather than an error.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How one cell of a flat ODF file looks: the attributes of its cell style (borders, colours, fonts,
// alignment), of its number style, and its spans ("table:number-columns-spanned").
inline QMap<QString, QString> cellLook(const QString& xml, const QString& sheet, const QString& address) {
  // Only the top-left corner (row0, col0) of the parsed address is looked up.
  const CellRect at = parseAddress(address);
  QMap<QString, QMap<QString, QString>> styles;  // cell and number styles by name
  QMap<QString, QString> look;
  QString style, inSheet;
  QStringList columnStyles;
  int nextRow = 0, col = 0;
  bool onRow = false;
  auto take = [](QMap<QString, QString>& into, const QXmlStreamAttributes& attributes) {
    for (const auto& a : attributes) into[a.qualifiedName().toString()] = a.value().toString();
  };
  QXmlStreamReader r(xml);
  while (!r.atEnd()) {
    if (!r.readNextStartElement()) continue;
    const QString name = r.qualifiedName().toString();
    const auto attrs = r.attributes();
    const int repeat = std::max(1, attrs.value(QStringLiteral("table:number-rows-repeated")).toInt());
    const int span = std::max(1, attrs.value(QStringLiteral("table:number-columns-repeated")).toInt());
    // An element ending in "-style" (e.g. a number style) starts a new style name, and the
    // "-properties" or number:number children that follow add their attributes to it until the
    // next style starts.
    if (name == QStringLiteral("style:style") || name.endsWith(QStringLiteral("-style"))) {
      style = attrs.value(QStringLiteral("style:name")).toString();
      take(styles[style], attrs);
    } else if (name.endsWith(QStringLiteral("-properties")) || name == QStringLiteral("number:number")) {
      take(styles[style], attrs);
    } else if (name == QStringLiteral("table:table")) {
      inSheet = attrs.value(QStringLiteral("table:name")).toString();
      nextRow = 0;
      columnStyles.clear();
    } else if (inSheet == sheet && name == QStringLiteral("table:table-column")) {
      // A column with number-columns-repeated adds one entry per column, so an index into
      // columnStyles is the column index; a cell with no style of its own falls back to this
      // entry.
      for (int i = 0; i < span; ++i) columnStyles << attrs.value(QStringLiteral("table:default-cell-style-name")).toString();
    } else if (inSheet == sheet && name == QStringLiteral("table:table-row")) {
      // With number-rows-repeated 3 starting at nextRow 4, the element covers rows 4 to 6, so a
      // target row0 of 5 sets onRow.
      onRow = nextRow <= at.row0 && at.row0 < nextRow + repeat;
      nextRow += repeat;
      col = 0;
    } else if (inSheet == sheet && onRow && name.startsWith(QStringLiteral("table:")) &&
               name.endsWith(QStringLiteral("table-cell"))) {
      // With col 2 and a repeat of 3, a target col0 of 4 falls inside this element.
      if (col <= at.col0 && at.col0 < col + span) {
        QString cellStyle = attrs.value(QStringLiteral("table:style-name")).toString();
        if (cellStyle.isEmpty()) cellStyle = columnStyles.value(at.col0);
        look = styles.value(cellStyle);
        const QString numberStyle = look.value(QStringLiteral("style:data-style-name"));
        // The number style's attributes go over the cell style's, and the cell's own attributes
        // (spans, value type) go on top; on a repeated key the later one wins.
        if (!numberStyle.isEmpty()) look.insert(styles.value(numberStyle));
        take(look, attrs);
        return look;
      }
      col += span;
    }
  }
  // The result is empty when the sheet, row or column is not found.
  return look;
}

}  // namespace automation::testing
