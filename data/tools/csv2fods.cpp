// Writes a flat OpenDocument spreadsheet (.fods) from CSV files, one sheet per file, so that the
// spreadsheet application can turn it into an .xls workbook.
//
//   tv_csv2fods OUT.fods SHEET_NAME FILE.csv [SHEET_NAME FILE.csv ...]
//
// CSV: UTF-8 (a byte-order mark is skipped), comma-separated, fields may be double-quoted.
// A field becomes
//   - nothing (no cell) when empty,
//   - a number when it is a plain decimal without a leading zero ("12000", "0", "2.4", "-3"),
//   - a formula when it starts with "=",
//   - text otherwise; a leading apostrophe forces text and is dropped ("'007" is the text 007).
// A first line "#column-width,<width>" (e.g. "#column-width,0.4cm") gives every column of that sheet
// the width; it is not a row of the sheet.
//
// A file FILE.layout next to FILE.csv lays the sheet out as a printed form; one instruction a line,
// "#" starts a comment, ranges in A1 notation ("B3", "B3:D5", "A:D" for columns, "17:42" for rows):
//   include <file>                    the instructions of another layout file of the same folder
//   page portrait|landscape           A4 paper
//   fit <wide> <tall>                 print scaled to that many pages (0: as many as needed)
//   margins <cm>                      all four margins
//   zoom <percent>                    the sheet's zoom on screen
//   print <range>                     print area
//   repeat <rows>                     rows printed again at the top of every page ("7" or "7:8")
//   width <columns> <length>          column width ("A:D 0.5cm")
//   height <rows> <length>            row height ("1 1.2cm")
//   merge <range>                     one merged cell
//   merge-rows <range>                one merged cell per row of the range
//   box <range> [thin|hair|medium]    outline of the range
//   left|right|top|bottom <range> [line]   that side of every cell of the range
//   format <range> <code>             number format: "#,##0", "0.0", "￥#,##0", "#,##0円"; "0.##" shows
//                                     up to two decimals and no point for a whole number
//   bold|wrap|shrink <range>
//   size <range> <points>
//   align <range> left|center|right
//   fill|color <range> #RRGGBB
// A value of the CSV inside a merged cell other than its first cell is refused: it would not show.
// A quoted field may hold line breaks: each line becomes a paragraph of the cell.
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Reads the whole file as bytes and drops a leading UTF-8 byte-order mark; rfind at position 0
// only tests the prefix. It throws when the file cannot be opened.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  return s;
}

// A character-by-character state machine: inside quotes a doubled quote is one literal quote, a
// single quote ends the quoting, and commas and line breaks are kept in the field. Text after a
// closing quote joins the same field, so "ab"c gives abc.
std::vector<Row> readCsv(const std::string& path) {
  const std::string s = readFile(path);
  std::vector<Row> rows;
  Row row;
  std::string field;
  // any records that the current line has content (a quote, a comma or a character), so empty
  // fields at the end of a line are not lost.
  bool quoted = false, any = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (quoted) {
      if (ch == '"' && i + 1 < s.size() && s[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field += ch;
      }
      continue;
    }
    if (ch == '"') {
      quoted = true;
      any = true;
    } else if (ch == ',') {
      row.push_back(field);
      field.clear();
      any = true;
    } else if (ch == '\r') {
      // CR LF and LF end a line alike
    } else if (ch == '\n') {
      // A trailing comma or an empty quoted field still gives a last empty field ("a," gives a and
      // ""). A blank line adds an empty row, so later rows keep the position of their line.
      if (any || !field.empty()) row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += ch;
      any = true;
    }
  }
  // A quote still open at the end of the file is an error, not a field that silently takes in the
  // rest of the file.
  if (quoted) throw std::runtime_error(path + ": unterminated quote");
  // A last line without a newline is kept when it has content; a file that ends with a newline
  // adds no extra empty row.
  if (any || !field.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// Escapes the four XML-special characters for a double-quoted attribute value; every other byte
// passes unchanged, so UTF-8 sequences go through whole.
std::string attrEscape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// Escapes like an attribute and turns each blank into its own <text:s/>, so "a  b" becomes
// a<text:s/><text:s/>b and leading blanks survive.
std::string textEscape(const std::string& s) {
  std::string out;
  for (char ch : s)
    out += ch == ' ' ? std::string("<text:s/>") : attrEscape(std::string(1, ch));  // ODF collapses plain blanks
  return out;
}

// ---- layout ----

struct Rect {
  int row0, col0, row1, col1;  // 0-based, inclusive
};

// How one cell looks; compared as a whole to share styles.
struct Look {
  std::string border[4];  // left, right, top, bottom
  std::string format, fill, color, align;
  std::string size;
  bool bold = false, wrap = false, shrink = false;
  // Every field is joined with separators, so two looks get the same key only when they are equal
  // in every property; Writer::styleOf gives equal keys one shared cell style.
  std::string key() const {
    std::string k;
    for (const auto& b : border) k += b + "|";
    return k + format + "|" + fill + "|" + color + "|" + align + "|" + size + "|" + (bold ? "b" : "") +
           (wrap ? "w" : "") + (shrink ? "s" : "");
  }
  // A look with nothing set gets no style attribute at all, even though a map entry exists for its
  // cell.
  bool plain() const { return key() == Look().key(); }
};

// Everything a .layout file says about one sheet. The defaults are portrait, no fit scaling, 1cm
// margins and 100% zoom; -1 in the repeat rows never equals a row index, so no header rows are
// written.
struct Layout {
  bool landscape = false;
  int fitWide = 0, fitTall = 0;
  std::string margins = "1cm";
  int zoom = 100;
  std::string printRange;
  int repeat0 = -1, repeat1 = -1;  // rows repeated on every page, 0-based
  // Keyed by 0-based column or row index; the value is the length exactly as written in the
  // layout, such as "0.5cm".
  std::map<int, std::string> widths, heights;
  std::vector<Rect> merges;
  // Keyed by (row, column), both 0-based.
  std::map<std::pair<int, int>, Look> looks;
};

// Letters count as base 26 with A=1 to Z=26: "AB" gives 1*26+2 = 28, and the final minus one makes
// index 27. Lowercase letters throw.
int columnIndex(const std::string& letters) {
  int c = 0;
  for (char ch : letters) {
    if (ch < 'A' || ch > 'Z') throw std::runtime_error("bad column " + letters);
    c = c * 26 + (ch - 'A' + 1);
  }
  return c - 1;
}

std::string columnName(int c) {
  std::string s;
  // The inverse of columnIndex: for index 27, c becomes 28, (28-1)%26 = 1 gives 'B', c becomes
  // 27/26 = 1, and (1-1)%26 = 0 puts 'A' in front, so "AB".
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

// "B3", "B3:D5", "A:D" (whole columns up to row 200), "17:42" (whole rows up to column BF).
Rect parseRange(const std::string& text) {
  // Static, so the patterns are compiled once for all calls.
  static const std::regex cell("^([A-Z]+)([0-9]+)$"), col("^[A-Z]+$"), row("^[0-9]+$");
  const size_t colon = text.find(':');
  // Without a colon both ends are the same text, so "B3" is read as B3:B3.
  const std::string a = text.substr(0, colon), b = colon == std::string::npos ? a : text.substr(colon + 1);
  std::smatch ma, mb;
  if (std::regex_match(a, ma, cell) && std::regex_match(b, mb, cell))
    return {std::stoi(ma[2]) - 1, columnIndex(ma[1]), std::stoi(mb[2]) - 1, columnIndex(mb[1])};
  if (std::regex_match(a, col) && std::regex_match(b, col)) return {0, columnIndex(a), 199, columnIndex(b)};
  if (std::regex_match(a, row) && std::regex_match(b, row)) return {std::stoi(a) - 1, 0, std::stoi(b) - 1, 57};
  // Mixed ends such as "B3:D" or "A:3" match none of the forms and are refused.
  throw std::runtime_error("bad range " + text);
}

// Maps a line name to an ODF border value; "none" lets a side be cleared explicitly. Unknown names
// throw, and readLayout adds the file and line to the message.
std::string lineOf(const std::string& name) {
  if (name == "thin") return "0.74pt solid #000000";
  if (name == "hair") return "0.06pt solid #000000";
  if (name == "medium") return "1.76pt solid #000000";
  if (name == "none") return "none";
  throw std::runtime_error("bad line " + name);
}

// Adds one layout file to l. Later instructions, including those of an included file, overwrite
// earlier values for the same cell or setting. An error inside an included file carries the
// included path and line and then the including path and line.
void readLayout(const std::string& path, Layout& l) {
  std::istringstream in(readFile(path));
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Drops the CR of a CR LF line end so it does not stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string op, range;
    // Only a first word that starts with # makes a comment; a # later on the line is an ordinary
    // word, which #RRGGBB colors depend on.
    if (!(words >> op) || op[0] == '#') continue;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    // Throws when fewer than n words follow the instruction.
    auto need = [&](size_t n) {
      if (args.size() < n) throw std::runtime_error(path + ":" + std::to_string(number) + ": too few words");
    };
    // Parses the first word as a range and changes every cell of it, creating looks as needed; a
    // whole-column range such as "A:D" touches 200 rows times 4 columns.
    auto each = [&](const std::function<void(Look&, int, int)>& apply) {
      need(1);
      const Rect r = parseRange(args[0]);
      for (int y = r.row0; y <= r.row1; ++y)
        for (int x = r.col0; x <= r.col1; ++x) apply(l.looks[{y, x}], y, x);
    };
    // The optional second word names the line of a border instruction; without it the line is
    // thin.
    const std::string lineArg = args.size() > 1 ? args[1] : "thin";
    try {
      if (op == "include") {
        need(1);
        // The included name is taken relative to the folder of the current layout file, which is
        // everything up to its last '/'.
        const size_t slash = path.find_last_of('/');
        readLayout((slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + args[0], l);
      } else if (op == "page") {
        need(1);
        // Any word other than "landscape" means portrait.
        l.landscape = args[0] == "landscape";
      } else if (op == "fit") {
        need(2);
        l.fitWide = std::stoi(args[0]);
        l.fitTall = std::stoi(args[1]);
      } else if (op == "margins") {
        need(1);
        l.margins = args[0];
      } else if (op == "zoom") {
        need(1);
        l.zoom = std::stoi(args[0]);
      } else if (op == "print") {
        need(1);
        l.printRange = args[0];
        // The range is kept as written and parsed here only so a malformed one is refused with its
        // line number; it is parsed again on output.
        parseRange(args[0]);
      } else if (op == "repeat") {
        need(1);
        const Rect r = parseRange(args[0]);
        // Only the rows of the range count, so "7" repeats row index 6 alone and "7:8" rows 6 and
        // 7.
        l.repeat0 = r.row0;
        l.repeat1 = r.row1;
      } else if (op == "width" || op == "height") {
        need(2);
        const Rect r = parseRange(args[0]);
        auto& into = op == "width" ? l.widths : l.heights;
        // A width walks the range's columns and a height its rows, so "width A:D 0.5cm" sets
        // columns 0 to 3 and the 200 rows of the range play no part.
        for (int i = op == "width" ? r.col0 : r.row0; i <= (op == "width" ? r.col1 : r.row1); ++i) into[i] = args[1];
      } else if (op == "merge") {
        need(1);
        // Merges are only collected here; overlaps are caught when the table is written.
        l.merges.push_back(parseRange(args[0]));
      } else if (op == "merge-rows") {
        need(1);
        const Rect r = parseRange(args[0]);
        // "merge-rows B3:D5" adds B3:D3, B4:D4 and B5:D5.
        for (int y = r.row0; y <= r.row1; ++y) l.merges.push_back({y, r.col0, y, r.col1});
      } else if (op == "box") {
        need(1);
        const Rect r = parseRange(args[0]);
        // Only the outline gets the line: the left side of the first column, the right of the
        // last, the top of the first row and the bottom of the last. Inner cells keep their sides.
        const std::string b = lineOf(lineArg);
        for (int y = r.row0; y <= r.row1; ++y) {
          l.looks[{y, r.col0}].border[0] = b;
          l.looks[{y, r.col1}].border[1] = b;
        }
        for (int x = r.col0; x <= r.col1; ++x) {
          l.looks[{r.row0, x}].border[2] = b;
          l.looks[{r.row1, x}].border[3] = b;
        }
      } else if (op == "left" || op == "right" || op == "top" || op == "bottom") {
        // Unlike box, this sets the side of every cell, so "bottom B3:D5" draws a line under each
        // of the three rows.
        const int side = op == "left" ? 0 : op == "right" ? 1 : op == "top" ? 2 : 3;
        const std::string b = lineOf(lineArg);
        each([&](Look& k, int, int) { k.border[side] = b; });
      } else if (op == "format") {
        need(2);
        each([&](Look& k, int, int) { k.format = args[1]; });
      } else if (op == "bold") {
        each([](Look& k, int, int) { k.bold = true; });
      } else if (op == "wrap") {
        each([](Look& k, int, int) { k.wrap = true; });
      } else if (op == "shrink") {
        each([](Look& k, int, int) { k.shrink = true; });
      } else if (op == "size") {
        need(2);
        each([&](Look& k, int, int) { k.size = args[1]; });
      } else if (op == "align") {
        need(2);
        // The alignment word is checked before any cell is changed.
        if (args[1] != "left" && args[1] != "center" && args[1] != "right") throw std::runtime_error("bad alignment");
        each([&](Look& k, int, int) { k.align = args[1]; });
      } else if (op == "fill" || op == "color") {
        need(2);
        // fill sets the cell background and color the font color; the value is passed on as
        // written.
        each([&](Look& k, int, int) { (op == "fill" ? k.fill : k.color) = args[1]; });
      } else {
        throw std::runtime_error("unknown instruction " + op);
      }
    } catch (const std::exception& e) {
      // Errors from stoi, parseRange or lineOf get the file and line number in front.
      throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
    }
  }
}

// ---- output ----

// "#,##0", "0.0", "￥#,##0", "#,##0円": text before and after one number with its grouping and decimals.
std::string numberStyleXml(const std::string& name, const std::string& code) {
  // The number part runs from the first to the last '#' or '0', and the text around it becomes
  // literal text: "￥#,##0" gives "￥" before and nothing after, "#,##0円" gives "円" after.
  const size_t first = code.find_first_of("#0"), last = code.find_last_of("#0");
  if (first == std::string::npos) throw std::runtime_error("bad number format " + code);
  const std::string before = code.substr(0, first), number = code.substr(first, last - first + 1),
                    after = code.substr(last + 1);
  const size_t point = number.find('.');
  // decimals counts every character after the point and least only the zeros there: "0.##" gives 2
  // and 0, showing up to two decimals, while "0.0" gives 1 and 1.
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
  const int least = point == std::string::npos ? 0 : static_cast<int>(std::count(number.begin() + point, number.end(), '0'));
  std::string x = "<number:number-style style:name=\"" + name + "\">";
  if (!before.empty()) x += "<number:text>" + textEscape(before) + "</number:text>";
  x += "<number:number number:decimal-places=\"" + std::to_string(decimals) + "\" number:min-decimal-places=\"" +
       std::to_string(least) + "\" number:min-integer-digits=\"1\"" +
       (number.find(',') != std::string::npos ? " number:grouping=\"true\"" : "") + "/>";
  if (!after.empty()) x += "<number:text>" + textEscape(after) + "</number:text>";
  return x + "</number:number-style>\n";
}

std::string cellStyleXml(const std::string& name, const Look& k, const std::string& dataStyle) {
  // Only the properties set on the look are written; the style inherits Default, and vertical
  // centering is always written.
  std::string x = "<style:style style:name=\"" + name + "\" style:family=\"table-cell\" style:parent-style-name=\"Default\"";
  if (!dataStyle.empty()) x += " style:data-style-name=\"" + dataStyle + "\"";
  x += "><style:table-cell-properties style:vertical-align=\"middle\"";
  static const char* sides[] = {"left", "right", "top", "bottom"};
  for (int i = 0; i < 4; ++i)
    if (!k.border[i].empty()) x += std::string(" fo:border-") + sides[i] + "=\"" + k.border[i] + "\"";
  if (!k.fill.empty()) x += " fo:background-color=\"" + k.fill + "\"";
  if (k.wrap) x += " fo:wrap-option=\"wrap\"";
  if (k.shrink) x += " style:shrink-to-fit=\"true\"";
  // With an alignment set, the fixed text-align-source makes the office use the paragraph
  // alignment below instead of aligning by value type.
  if (!k.align.empty()) x += " style:text-align-source=\"fix\" style:repeat-content=\"false\"";
  x += "/>";
  if (!k.align.empty())
    x += "<style:paragraph-properties fo:text-align=\"" +
         std::string(k.align == "left" ? "start" : k.align == "right" ? "end" : "center") + "\"/>";
  if (k.bold || !k.size.empty() || !k.color.empty()) {
    x += "<style:text-properties";
    // Bold and size are set for western, Asian and complex scripts alike, so Japanese text follows
    // them too.
    if (k.bold) x += " fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\"";
    if (!k.size.empty())
      x += " fo:font-size=\"" + k.size + "pt\" style:font-size-asian=\"" + k.size + "pt\" style:font-size-complex=\"" +
           k.size + "pt\"";
    if (!k.color.empty()) x += " fo:color=\"" + k.color + "\"";
    x += "/>";
  }
  return x + "</style:style>\n";
}

// Returns what follows the element name of a cell's start tag: attributes, the closing '>' and the
// content. An empty string tells the caller to write a self-closing empty cell.
std::string cellContent(const std::string& field) {
  // "12000", "-3", "2.4" and "0" match; "007", "+5" and "1e3" stay text.
  static const std::regex number("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$");
  if (field.empty()) return {};
  // The apostrophe is tested before the number pattern, so "'12" becomes the text 12.
  if (field[0] == '\'')
    return " office:value-type=\"string\"><text:p>" + textEscape(field.substr(1)) + "</text:p>";
  // The leading "=" is kept after the "of:" prefix, so "=A1+1" is stored as of:=A1+1; no value or
  // text is written, leaving the result to the office.
  if (field[0] == '=') return " table:formula=\"of:" + attrEscape(field) + "\">";
  if (std::regex_match(field, number))
    return " office:value-type=\"float\" office:value=\"" + field + "\"><text:p>" + field + "</text:p>";
  std::string lines;
  // Each line of the field becomes its own <text:p>; for the last line substr with npos takes the
  // rest of the string.
  for (size_t from = 0;;) {
    const size_t end = field.find('\n', from);
    lines += "<text:p>" + textEscape(field.substr(from, end == std::string::npos ? end : end - from)) + "</text:p>";
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return " office:value-type=\"string\">" + lines;
}

// The cell reference of a print range in the file's own grammar: 'Sheet'.A1:'Sheet'.D5.
std::string rangeAddress(const std::string& sheet, const Rect& r) {
  // Sheet "S" with B3:D5 gives 'S'.B3:'S'.D5.
  const std::string s = "'" + sheet + "'.";
  return s + columnName(r.col0) + std::to_string(r.row0 + 1) + ":" + s + columnName(r.col1) + std::to_string(r.row1 + 1);
}

// One table of the output: its name from the command line, the CSV rows, the default width from a
// "#column-width" first line, and the layout.
struct Sheet {
  std::string name;
  std::vector<Row> rows;
  std::string defaultWidth;
  Layout layout;
};

// Writes all tables first and the document around them afterwards, because writing a table
// registers the cell, number, length and page styles that the header sections hold. It keeps a
// reference to the sheets, so they must outlive it.
class Writer {
 public:
  explicit Writer(std::vector<Sheet>& sheets) : sheets_(sheets) {}

  std::string document() {
    std::string tables;
    // The tables must come first: they fill styles_ and masters_, which are used below.
    for (size_t k = 0; k < sheets_.size(); ++k) tables += table(k);
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"\n"
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
        " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\"\n"
        " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"\n"
        " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"\n"
        " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\"\n"
        " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"\n"
        " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n";
    x += settings();
    x += "<office:font-face-decls><style:font-face style:name=\"Noto Sans CJK JP\" "
         "svg:font-family=\"'Noto Sans CJK JP'\" xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"/>"
         "</office:font-face-decls>\n";
    // Default sets the font, 10pt size and vertical centering, and every automatic cell style
    // names it as parent.
    x += "<office:styles><style:style style:name=\"Default\" style:family=\"table-cell\">"
         "<style:table-cell-properties style:vertical-align=\"middle\"/><style:text-properties style:font-name=\"Noto Sans CJK JP\" style:font-name-asian=\"Noto Sans CJK JP\" "
         "fo:font-size=\"10pt\" style:font-size-asian=\"10pt\"/></style:style></office:styles>\n";
    x += "<office:automatic-styles>\n" + styles_ + "</office:automatic-styles>\n";
    x += "<office:master-styles>\n" + masters_ + "</office:master-styles>\n";
    x += "<office:body><office:spreadsheet>\n" + tables + "</office:spreadsheet></office:body></office:document>\n";
    return x;
  }

 private:
  // The zoom of each sheet, kept by the office as a view setting.
  std::string settings() const {
    std::string x =
        "<office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
        "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
        "<config:config-item config:name=\"ViewId\" config:type=\"string\">view1</config:config-item>"
        "<config:config-item-map-named config:name=\"Tables\">";
    for (const Sheet& s : sheets_) {
      const std::string zoom = std::to_string(s.layout.zoom);
      x += "<config:config-item-map-entry config:name=\"" + attrEscape(s.name) + "\">"
           "<config:config-item config:name=\"ZoomType\" config:type=\"short\">0</config:config-item>"
           "<config:config-item config:name=\"ZoomValue\" config:type=\"int\">" + zoom + "</config:config-item>"
           "<config:config-item config:name=\"PageViewZoomValue\" config:type=\"int\">" + zoom + "</config:config-item>"
           "</config:config-item-map-entry>";
    }
    // front() needs at least one sheet; the argument check in main guarantees one.
    x += "</config:config-item-map-named>"
         "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">" + attrEscape(sheets_.front().name) +
         "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
         "</config:config-item-set></office:settings>\n";
    return x;
  }

  // Gives the style name for a look, creating it on first use: equal keys reuse one "ceN", and
  // each number format gets one "NN" data style, written once. Names count up from the map size,
  // so the first is ce1.
  std::string styleOf(const Look& k) {
    if (k.plain()) return {};
    auto it = cellStyles_.find(k.key());
    if (it != cellStyles_.end()) return it->second;
    std::string data;
    if (!k.format.empty()) {
      auto n = numberStyles_.find(k.format);
      if (n == numberStyles_.end()) {
        n = numberStyles_.emplace(k.format, "N" + std::to_string(numberStyles_.size() + 1)).first;
        styles_ += numberStyleXml(n->second, k.format);
      }
      data = n->second;
    }
    const std::string name = "ce" + std::to_string(cellStyles_.size() + 1);
    styles_ += cellStyleXml(name, k, data);
    cellStyles_.emplace(k.key(), name);
    return name;
  }

  // Column widths and row heights share one cache and one counter keyed by family plus length, so
  // a first width gets co1 and the height after it ro2.
  std::string lengthStyle(const std::string& family, const std::string& length) {
    const std::string key = family + length;
    auto it = lengthStyles_.find(key);
    if (it != lengthStyles_.end()) return it->second;
    const std::string name = (family == "table-column" ? "co" : "ro") + std::to_string(lengthStyles_.size() + 1);
    styles_ += "<style:style style:name=\"" + name + "\" style:family=\"" + family + "\">";
    styles_ += family == "table-column"
                   ? "<style:table-column-properties style:column-width=\"" + attrEscape(length) + "\"/>"
                   : "<style:table-row-properties style:row-height=\"" + attrEscape(length) +
                         "\" style:use-optimal-row-height=\"false\"/>";
    styles_ += "</style:style>\n";
    lengthStyles_.emplace(key, name);
    return name;
  }

  // A page style of the sheet's own: A4, its orientation and scale, no header or footer.
  std::string pageStyle(size_t k) {
    const Layout& l = sheets_[k].layout;
    const std::string n = std::to_string(k + 1);
    // Landscape swaps the A4 sides. scale-to-X and scale-to-Y are written only when fit gave a
    // nonzero count, and a 0 on one side means as many pages as needed.
    styles_ += "<style:page-layout style:name=\"pm" + n + "\"><style:page-layout-properties " +
               (l.landscape ? "fo:page-width=\"29.7cm\" fo:page-height=\"21.001cm\" style:print-orientation=\"landscape\""
                            : "fo:page-width=\"21.001cm\" fo:page-height=\"29.7cm\" style:print-orientation=\"portrait\"") +
               " fo:margin-top=\"" + l.margins + "\" fo:margin-bottom=\"" + l.margins + "\" fo:margin-left=\"" +
               l.margins + "\" fo:margin-right=\"" + l.margins + "\" style:table-centering=\"horizontal\"" +
               (l.fitWide || l.fitTall
                    ? " style:scale-to-X=\"" + std::to_string(l.fitWide) + "\" style:scale-to-Y=\"" +
                          std::to_string(l.fitTall) + "\""
                    : std::string()) +
               "/><style:header-style/><style:footer-style/></style:page-layout>\n";
    // Each sheet gets its own chain, numbered k+1: table style taN names master page SheetN, which
    // names page layout pmN.
    masters_ += "<style:master-page style:name=\"Sheet" + n + "\" style:page-layout-name=\"pm" + n +
                "\"><style:header style:display=\"false\"/><style:footer style:display=\"false\"/></style:master-page>\n";
    styles_ += "<style:style style:name=\"ta" + n + "\" style:family=\"table\" style:master-page-name=\"Sheet" + n +
               "\"><style:table-properties table:display=\"true\"/></style:style>\n";
    return "ta" + n;
  }

  std::string table(size_t k) {
    Sheet& s = sheets_[k];
    const Layout& l = s.layout;
    // Which cells merges start and cover.
    std::map<std::pair<int, int>, std::pair<int, int>> spans;
    std::set<std::pair<int, int>> covered;
    // The table grows to cover the CSV, the merges, the looks, the widths and the heights, so a
    // layout can format cells beyond the data.
    int rows = static_cast<int>(s.rows.size()), cols = 0;
    for (const Row& r : s.rows) cols = std::max(cols, static_cast<int>(r.size()));
    for (const Rect& m : l.merges) {
      // A merge is refused when its first cell already starts or lies inside an earlier merge, or
      // when it covers a cell that is already covered.
      if (spans.count({m.row0, m.col0}) || covered.count({m.row0, m.col0}))
        throw std::runtime_error(s.name + ": merges overlap at " + columnName(m.col0) + std::to_string(m.row0 + 1));
      // spans maps a first cell to its row and column counts: B3:D5 gives 3 and 3.
      spans[{m.row0, m.col0}] = {m.row1 - m.row0 + 1, m.col1 - m.col0 + 1};
      for (int y = m.row0; y <= m.row1; ++y)
        for (int x = m.col0; x <= m.col1; ++x)
          if (y != m.row0 || x != m.col0) {
            if (!covered.insert({y, x}).second)
              throw std::runtime_error(s.name + ": merges overlap at " + columnName(x) + std::to_string(y + 1));
          }
      rows = std::max(rows, m.row1 + 1);
      cols = std::max(cols, m.col1 + 1);
    }
    for (const auto& [at, look] : l.looks) {
      rows = std::max(rows, at.first + 1);
      cols = std::max(cols, at.second + 1);
    }
    for (const auto& [i, w] : l.widths) cols = std::max(cols, i + 1);
    for (const auto& [i, h] : l.heights) rows = std::max(rows, i + 1);
    // A merged field takes the outline of all its edge cells on its first cell, so it shows whichever
    // cell the office draws the field's sides from.
    std::map<std::pair<int, int>, Look> looks = l.looks;
    for (const auto& [at, span] : spans) {
      Look& anchor = looks[at];
      const int r1 = at.first + span.first - 1, c1 = at.second + span.second - 1;
      // Only the right and bottom sides are copied, from the top-right and bottom-left cells, and
      // only when the first cell has no line of its own there. For box and merge on B3:D5, the
      // first cell takes the right line of D3 and the bottom line of B5.
      if (anchor.border[1].empty() && looks.count({at.first, c1})) anchor.border[1] = looks[{at.first, c1}].border[1];
      if (anchor.border[3].empty() && looks.count({r1, at.second})) anchor.border[3] = looks[{r1, at.second}].border[3];
    }

    const std::string tableStyle = pageStyle(k);
    std::string x = "<table:table table:name=\"" + attrEscape(s.name) + "\" table:style-name=\"" + tableStyle + "\"";
    // The print range is parsed again and written as 'Sheet'.A1:'Sheet'.D5.
    if (!l.printRange.empty()) x += " table:print-ranges=\"" + attrEscape(rangeAddress(s.name, parseRange(l.printRange))) + "\"";
    x += ">\n";
    // With a default width, at least 64 columns are declared so the width reaches past the data;
    // otherwise only the columns in use.
    const int columns = std::max(cols, s.defaultWidth.empty() ? cols : 64);
    for (int c = 0; c < columns; ++c) {
      const auto w = l.widths.find(c);
      const std::string width = w != l.widths.end() ? w->second : s.defaultWidth;
      x += width.empty() ? "<table:table-column/>"
                         : "<table:table-column table:style-name=\"" + lengthStyle("table-column", width) + "\"/>";
    }
    x += "\n";
    for (int y = 0; y < rows; ++y) {
      // Rows repeat0 through repeat1 are wrapped as header rows; with -1 neither test matches.
      if (y == l.repeat0) x += "<table:table-header-rows>";
      const auto h = l.heights.find(y);
      x += h == l.heights.end() ? "<table:table-row>"
                                : "<table:table-row table:style-name=\"" + lengthStyle("table-row", h->second) + "\">";
      const Row empty;
      // Rows past the CSV, added for the layout, are written with empty fields.
      const Row& row = y < static_cast<int>(s.rows.size()) ? s.rows[y] : empty;
      // max(cols, 1) keeps at least one cell in each row even when no column is in use.
      for (int c = 0; c < std::max(cols, 1); ++c) {
        const std::string field = c < static_cast<int>(row.size()) ? row[c] : std::string();
        const auto look = looks.find({y, c});
        // styleOf runs in row order, so style numbers follow the order in which looks first
        // appear.
        const std::string style = look == looks.end() ? std::string() : styleOf(look->second);
        const bool isCovered = covered.count({y, c}) > 0;
        if (isCovered && !field.empty())
          throw std::runtime_error(s.name + ": " + columnName(c) + std::to_string(y + 1) + " lies inside a merged cell");
        // A covered cell is still written, as table:covered-table-cell, so the positions of the
        // cells after it stay right.
        std::string cell = isCovered ? "table:covered-table-cell" : "table:table-cell";
        x += "<" + cell;
        if (!style.empty()) x += " table:style-name=\"" + style + "\"";
        if (const auto sp = spans.find({y, c}); sp != spans.end())
          x += " table:number-rows-spanned=\"" + std::to_string(sp->second.first) +
               "\" table:number-columns-spanned=\"" + std::to_string(sp->second.second) + "\"";
        const std::string content = cellContent(field);
        // Empty content closes the element at once; otherwise the content is followed by the
        // matching end tag.
        x += content.empty() ? "/>" : content + "</" + cell + ">";
      }
      x += "</table:table-row>\n";
      if (y == l.repeat1) x += "</table:table-header-rows>\n";
    }
    return x + "</table:table>\n";
  }

  std::vector<Sheet>& sheets_;
  std::string styles_, masters_;
  std::map<std::string, std::string> cellStyles_, numberStyles_, lengthStyles_;
};

}  // namespace

int main(int argc, char** argv) {
  // Needs the output and at least one pair of sheet name and CSV file; an even argc means an
  // argument without its pair. Usage errors exit with 2 and any other error with 1.
  if (argc < 4 || argc % 2 != 0) {
    std::cerr << "usage: tv_csv2fods OUT.fods SHEET FILE.csv [SHEET FILE.csv ...]\n";
    return 2;
  }
  try {
    std::vector<Sheet> sheets;
    for (int i = 2; i < argc; i += 2) {
      Sheet s;
      s.name = argv[i];
      const std::string csv = argv[i + 1];
      s.rows = readCsv(csv);
      // The second field of a "#column-width" first line becomes the default width, and the line
      // is removed so the sheet starts with the next one.
      if (!s.rows.empty() && !s.rows.front().empty() && s.rows.front().front() == "#column-width") {
        if (s.rows.front().size() > 1) s.defaultWidth = s.rows.front()[1];
        s.rows.erase(s.rows.begin());
      }
      // A ".csv" ending is replaced by ".layout"; any other name gets ".layout" appended, so
      // data.txt looks for data.txt.layout.
      const std::string layout = csv.substr(0, csv.size() - (csv.size() > 4 && csv.substr(csv.size() - 4) == ".csv" ? 4 : 0)) + ".layout";
      // The layout is optional; without the file the sheet keeps the defaults.
      if (std::ifstream(layout).good()) readLayout(layout, s.layout);
      sheets.push_back(std::move(s));
    }
    const std::string out = Writer(sheets).document();
    // The whole document is built before the output is opened, so an error while building leaves
    // an existing file untouched.
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out;
    // Checked after writing, so a failure to open or to write is reported and gives exit code 1.
    if (!file) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "tv_csv2fods: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
