/*
 * Read parses the flat-ODS XML in one pass. Cell, column and row styles go into hash tables keyed
 * by style name, and each table element then becomes a Sheet whose repeated columns, rows and
 * cells are expanded into flat vectors up to fixed limits. Styles are looked up by name while rows
 * are read, so only styles read earlier apply. A cell's style is resolved through its parent
 * chain, falling back to the document default. Sheet then answers position questions in mm by
 * summing the shown widths and heights.
 */
#pragma once
// How the cells of a workbook lie on paper: column widths, row heights, merges, hidden rows and columns,
// and each written cell's shown text, font, wrapping and alignment. Read from a flat-ODS copy that the
// office makes of the stored workbook, so that it is what the office itself prints from.
#include <QFile>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>

#include <map>
#include <optional>
#include <vector>

namespace layout {

// Each field is optional so that resolve can tell an unset value from a false or zero one and take
// it from the parent instead; parent names the style this one inherits from.
struct Style {
  std::optional<QString> font, align, vertical;
  std::optional<double> points, padding;  // padding in mm
  std::optional<bool> bold, wrap, shrink;
  QString parent;
};

// Filled by Read and resolve; an empty cell that heads no merge is never stored, so such positions
// have no Cell at all.
struct Cell {
  int row = 0, col = 0;    // 0-based
  int rows = 1, cols = 1;  // the merged area it heads
  QString text;            // as shown, its paragraphs joined by "\n"
  bool number = false, covered = false;
  QString font, align, vertical;  // align: "start", "center", "end" or "" (numbers right, texts left)
  double points = 10, padding = 0.7;
  bool bold = false, wrap = false, shrink = false;
};

// Vectors are indexed by 0-based row or column; after Read, widths and colHidden hold at least 300
// entries, while heights has one entry per row read, up to 4000.
struct Sheet {
  QString name;
  std::vector<double> widths, heights;  // mm
  std::vector<bool> colHidden, rowHidden;
  std::vector<bool> rowBreakBefore;  // a page break the program placed before the row
  int headerFirst = -1, headerLast = -1;  // rows printed at the top of every page
  std::vector<Cell> cells;  // written cells, and covered cells that hold a text
  std::map<std::pair<int, int>, int> at;  // (row, col) -> index into cells

  // Null for any position without a stored cell; the pointer points into cells, so it lasts only
  // while cells is not changed.
  const Cell* cell(int row, int col) const {
    const auto it = at.find({row, col});
    return it == at.end() ? nullptr : &cells[it->second];
  }
  // Left edge of a column and top edge of a row in mm, counting the shown ones only.
  double left(int col) const {
    double x = 0;
    // Columns past the end of widths add nothing. Example: widths {10, 20, 30} with only column 1
    // hidden gives left(3) = 10 + 0 + 30 = 40.
    for (int c = 0; c < col && c < int(widths.size()); ++c) x += colHidden[c] ? 0 : widths[c];
    return x;
  }
  double top(int row) const {
    double y = 0;
    for (int r = 0; r < row && r < int(heights.size()); ++r) y += rowHidden[r] ? 0 : heights[r];
    return y;
  }
  // Hidden columns or rows inside the span count zero, so width(0, 3) in the example above is 40.
  double width(int col, int span = 1) const { return left(col + span) - left(col); }
  double height(int row, int span = 1) const { return top(row + span) - top(row); }
  // Positions beyond the read vectors count as not shown.
  bool shown(int row, int col) const {
    return row < int(rowHidden.size()) && col < int(colHidden.size()) && !rowHidden[row] && !colHidden[col];
  }
};

// Only the last two characters are checked for a unit, and a bare number is taken as mm. Example:
// "0.5in" gives 12.7 and "12pt" gives about 4.23; text that does not parse gives 0.
inline double Millimetres(const QString& length) {
  static const std::pair<const char*, double> units[] = {{"in", 25.4}, {"cm", 10}, {"mm", 1}, {"pt", 25.4 / 72}};
  for (const auto& [unit, mm] : units)
    if (length.endsWith(QLatin1String(unit))) return length.chopped(2).toDouble() * mm;
  return length.toDouble();
}

// "A1" style name of a cell.
inline QString Address(int row, int col) {
  // Bijective base 26. Example: col 27 makes c = 28, giving 'B', then c = 1, giving 'A', so the
  // result is "AB" followed by row + 1.
  QString letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row + 1);
}

namespace detail {

// Called with the reader on a style's start element. Each property child is read from its
// attributes and skipped, so the reader ends at the style's end element.
inline void ReadStyle(QXmlStreamReader& x, Style& s) {
  const auto a = x.attributes();
  if (a.hasAttribute("style:parent-style-name")) s.parent = a.value("style:parent-style-name").toString();
  while (x.readNextStartElement()) {
    const auto p = x.attributes();
    const auto name = x.name();
    if (name == u"text-properties") {
      // The Asian attribute is tried first and later keys fill only unset values, so the Asian
      // font, size and weight win over the fo: ones.
      for (const char* key : {"style:font-name-asian", "style:font-name"})
        if (p.hasAttribute(key) && !s.font) s.font = p.value(key).toString();
      for (const char* key : {"style:font-size-asian", "fo:font-size"})
        if (p.hasAttribute(key) && !s.points && p.value(key).endsWith(u"pt")) s.points = p.value(key).chopped(2).toDouble();
      for (const char* key : {"style:font-weight-asian", "fo:font-weight"})
        if (p.hasAttribute(key) && !s.bold) s.bold = p.value(key) == u"bold";
    } else if (name == u"table-cell-properties") {
      if (p.hasAttribute("fo:wrap-option")) s.wrap = p.value("fo:wrap-option") == u"wrap";
      if (p.hasAttribute("style:shrink-to-fit")) s.shrink = p.value("style:shrink-to-fit") == u"true";
      if (p.hasAttribute("fo:padding")) s.padding = Millimetres(p.value("fo:padding").toString());
      if (p.hasAttribute("style:vertical-align")) s.vertical = p.value("style:vertical-align").toString();
    } else if (name == u"paragraph-properties") {
      if (p.hasAttribute("fo:text-align")) s.align = p.value("fo:text-align").toString();
    }
    x.skipCurrentElement();
  }
}

// The shown text of a cell: its paragraphs, with the spaces they keep.
inline QString ReadText(QXmlStreamReader& x) {
  QStringList paragraphs;
  // Depth starts at 1 because the reader sits on the cell's start element; the loop ends once that
  // cell's end element is read.
  int depth = 1, inParagraph = 0;
  QString line;
  while (depth > 0 && !x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      ++depth;
      if (x.name() == u"p") ++inParagraph;
      // A space element adds text:c spaces, one when the count is missing or not positive, so
      // <text:s text:c="3"/> adds three.
      if (x.name() == u"s") line += QString(x.attributes().value("text:c").toInt() > 0 ? x.attributes().value("text:c").toInt() : 1, u' ');
      else if (x.name() == u"tab") line += u'\t';
      else if (x.name() == u"line-break") line += u'\n';
    } else if (x.isEndElement()) {
      --depth;
      if (x.name() == u"p") {
        --inParagraph;
        paragraphs << line;
        line.clear();
      }
    } else if (x.isCharacters() && inParagraph > 0) {
      // Characters outside a paragraph are dropped.
      line += x.text();
    }
  }
  return paragraphs.join(u'\n');
}

}  // namespace detail

// Every sheet of a flat-ODS file, in order; empty when it cannot be read.
inline std::vector<Sheet> Read(const QString& fods) {
  QFile file(fods);
  std::vector<Sheet> sheets;
  // An unreadable file gives no sheets.
  if (!file.open(QIODevice::ReadOnly)) return sheets;
  QXmlStreamReader x(&file);
  QHash<QString, Style> styles;
  Style defaults;
  QHash<QString, double> colWidth, rowHeight;
  QHash<QString, bool> rowBreak;
  // Values set nearer the cell win. The walk stops at a name with no style or at a style naming
  // itself as its parent. Only font and size fall back to the default style; the rest become
  // false, 0 or empty.
  const auto resolve = [&](const QString& name, Cell& c) {
    Style s;
    for (QString n = name; !n.isEmpty() && styles.contains(n);) {
      const Style& t = styles[n];
      if (!s.font) s.font = t.font;
      if (!s.points) s.points = t.points;
      if (!s.bold) s.bold = t.bold;
      if (!s.wrap) s.wrap = t.wrap;
      if (!s.shrink) s.shrink = t.shrink;
      if (!s.padding) s.padding = t.padding;
      if (!s.align) s.align = t.align;
      if (!s.vertical) s.vertical = t.vertical;
      if (t.parent == n) break;
      n = t.parent;
    }
    c.font = s.font.value_or(defaults.font.value_or(QString()));
    c.points = s.points.value_or(defaults.points.value_or(10));
    c.bold = s.bold.value_or(false);
    c.wrap = s.wrap.value_or(false);
    c.shrink = s.shrink.value_or(false);
    c.padding = s.padding.value_or(0);
    c.align = s.align.value_or(QString());
    c.vertical = s.vertical.value_or(QString());
  };
  // Caps the expansion of the large repeat counts a sheet may end with.
  constexpr int kRowsKept = 4000, kColsKept = 300;  // beyond the used area every row and column repeats
  Sheet* sheet = nullptr;
  std::vector<QString> colCellStyle;
  bool inHeader = false;
  int row = 0;
  while (!x.atEnd()) {
    x.readNext();
    // Checked before the start-element filter below, since end elements are skipped after it.
    if (x.isEndElement() && x.name() == u"table-header-rows") inHeader = false;
    if (!x.isStartElement()) continue;
    const auto a = x.attributes();
    const auto name = x.name();
    if (name == u"default-style" && a.value("style:family") == u"table-cell") {
      detail::ReadStyle(x, defaults);
    } else if (name == u"style" && (a.value("style:family") == u"table-cell")) {
      const QString n = a.value("style:name").toString();
      detail::ReadStyle(x, styles[n]);
    } else if (name == u"style" && a.value("style:family") == u"table-column") {
      const QString n = a.value("style:name").toString();
      while (x.readNextStartElement()) {
        if (x.name() == u"table-column-properties")
          colWidth[n] = Millimetres(x.attributes().value("style:column-width").toString());
        x.skipCurrentElement();
      }
    } else if (name == u"style" && a.value("style:family") == u"table-row") {
      const QString n = a.value("style:name").toString();
      while (x.readNextStartElement()) {
        if (x.name() == u"table-row-properties") {
          rowHeight[n] = Millimetres(x.attributes().value("style:row-height").toString());
          rowBreak[n] = x.attributes().value("fo:break-before") == u"page";
        }
        x.skipCurrentElement();
      }
    } else if (name == u"table" && x.namespaceUri().endsWith(u"table:1.0")) {
      sheets.emplace_back();
      sheet = &sheets.back();
      sheet->name = a.value("table:name").toString();
      colCellStyle.clear();
      row = 0;
    } else if (sheet && name == u"table-column") {
      const int repeat = std::max(1, a.value("table:number-columns-repeated").toInt());
      for (int i = 0; i < repeat && int(sheet->widths.size()) < kColsKept; ++i) {
        // A column whose style has no known width gets 22.6 mm.
        sheet->widths.push_back(colWidth.value(a.value("table:style-name").toString(), 22.6));
        sheet->colHidden.push_back(a.value("table:visibility") == u"collapse" || a.value("table:visibility") == u"filter");
        colCellStyle.push_back(a.value("table:default-cell-style-name").toString());
      }
    } else if (sheet && name == u"table-header-rows") {
      inHeader = true;
    } else if (sheet && name == u"table-row") {
      const QString style = a.value("table:style-name").toString();
      const bool hidden = a.value("table:visibility") == u"collapse" || a.value("table:visibility") == u"filter";
      int repeat = std::max(1, a.value("table:number-rows-repeated").toInt());
      int col = 0;
      int firstRow = row;
      while (x.readNextStartElement()) {
        const auto ca = x.attributes();
        const bool covered = x.name() == u"covered-table-cell";
        const int across = std::max(1, ca.value("table:number-columns-repeated").toInt());
        if (x.name() != u"table-cell" && !covered) {
          x.skipCurrentElement();
          continue;
        }
        Cell c;
        c.row = row;
        c.col = col;
        c.covered = covered;
        c.rows = std::max(1, ca.value("table:number-rows-spanned").toInt());
        c.cols = std::max(1, ca.value("table:number-columns-spanned").toInt());
        const QString type = ca.value("office:value-type").toString();
        c.number = type == u"float" || type == u"currency" || type == u"percentage";
        QString cellStyle = ca.value("table:style-name").toString();
        // A cell naming no style takes its column's default cell style.
        if (cellStyle.isEmpty() && col < int(colCellStyle.size())) cellStyle = colCellStyle[col];
        c.text = detail::ReadText(x);
        // Merge heads are kept even without text, so the merged area's size is not lost.
        if (!c.text.isEmpty() || c.rows > 1 || c.cols > 1) {
          resolve(cellStyle, c);
          for (int i = 0; i < across && col + i < kColsKept; ++i) {
            Cell copy = c;
            copy.col = col + i;
            // A cell in a repeated row is copied at most 50 times, though the heights below still
            // cover the full repeat up to 4000 rows.
            for (int r = 0; r < repeat && r < 50; ++r) {
              copy.row = row + r;
              sheet->at[{copy.row, copy.col}] = int(sheet->cells.size());
              sheet->cells.push_back(copy);
            }
          }
        }
        col += across;
      }
      if (row >= kRowsKept) repeat = 0;
      for (int r = 0; r < repeat && row < kRowsKept; ++r, ++row) {
        sheet->heights.push_back(rowHeight.value(style, 4.5));
        sheet->rowHidden.push_back(hidden);
        // A page break applies only to the first row of a repeated group.
        sheet->rowBreakBefore.push_back(rowBreak.value(style, false) && r == 0);
      }
      // firstRow was taken before row advanced, so the header range runs from the first to the
      // last row read inside the header rows element.
      if (inHeader) {
        if (sheet->headerFirst < 0) sheet->headerFirst = firstRow;
        sheet->headerLast = row - 1;
      }
    }
  }
  for (Sheet& s : sheets) {
    // Padding to 300 shown columns of 22.6 mm lets left and width answer for any column below 300.
    s.colHidden.resize(std::max<size_t>(s.colHidden.size(), kColsKept), false);
    s.widths.resize(s.colHidden.size(), 22.6);
  }
  return sheets;
}

}  // namespace layout
