// Writes a flat OpenDocument spreadsheet (.fods) from CSV files, one sheet per file, so that the
// spreadsheet application can turn it into an .xls workbook.
//
//   tv_csv2fods OUT.fods SHEET_NAME FILE.csv [SHEET_NAME FILE.csv ...]
//
// CSV: UTF-8 (a byte-order mark is skipped), comma-separated, fields may be double-quoted.
// A field becomes
//   - nothing (no cell) when empty,
//   - a number when it is a plain decimal without a leading zero ("12000", "0", "2.4", "-3"),
//   - a formula when it starts with "=" (test workbooks only),
//   - text otherwise; a leading apostrophe forces text and is dropped ("'007" is the text 007).
// A first line "#column-width,<width>" (e.g. "#column-width,0.4cm") gives every column of that sheet
// the width; it is not a row of the sheet. Templates use it so a sheet laid out over many columns prints.
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

std::vector<Row> readCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);

  std::vector<Row> rows;
  Row row;
  std::string field;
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
  if (quoted) throw std::runtime_error(path + ": unterminated quote");
  if (any || !field.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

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

std::string textEscape(const std::string& s) {
  std::string out;
  for (char ch : s)
    out += ch == ' ' ? std::string("<text:s/>") : attrEscape(std::string(1, ch));  // ODF collapses plain blanks
  return out;
}

std::string cellXml(const std::string& field) {
  static const std::regex number("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$");
  if (field.empty()) return "<table:table-cell/>";
  if (field[0] == '\'')
    return "<table:table-cell office:value-type=\"string\"><text:p>" + textEscape(field.substr(1)) +
           "</text:p></table:table-cell>";
  if (field[0] == '=') {
    return "<table:table-cell table:formula=\"of:" + attrEscape(field) + "\"/>";
  }
  if (std::regex_match(field, number))
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + field + "\"><text:p>" + field +
           "</text:p></table:table-cell>";
  return "<table:table-cell office:value-type=\"string\"><text:p>" + textEscape(field) + "</text:p></table:table-cell>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::cerr << "usage: tv_csv2fods OUT.fods SHEET FILE.csv [SHEET FILE.csv ...]\n";
    return 2;
  }
  try {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"\n"
           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"\n"
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"\n"
           " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\"\n"
           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"\n"
           " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"\n"
           " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n";
    std::vector<std::vector<Row>> sheets;
    std::vector<std::string> widths;
    for (int i = 2; i < argc; i += 2) {
      sheets.push_back(readCsv(argv[i + 1]));
      std::vector<Row>& rows = sheets.back();
      std::string width;
      if (!rows.empty() && !rows.front().empty() && rows.front().front() == "#column-width") {
        if (rows.front().size() > 1) width = rows.front()[1];
        rows.erase(rows.begin());
      }
      widths.push_back(width);
    }
    out << "<office:automatic-styles>\n";
    for (size_t k = 0; k < widths.size(); ++k)
      if (!widths[k].empty())
        out << "<style:style style:name=\"co" << k << "\" style:family=\"table-column\">"
            << "<style:table-column-properties style:column-width=\"" << attrEscape(widths[k])
            << "\"/></style:style>\n";
    out << "</office:automatic-styles>\n<office:body><office:spreadsheet>\n";
    for (int i = 2; i < argc; i += 2) {
      const size_t k = static_cast<size_t>(i / 2 - 1);
      out << "<table:table table:name=\"" << attrEscape(argv[i]) << "\">\n";
      if (!widths[k].empty())
        out << "<table:table-column table:style-name=\"co" << k << "\" table:number-columns-repeated=\"64\"/>\n";
      for (const Row& row : sheets[k]) {
        out << "<table:table-row>";
        for (const std::string& f : row) out << cellXml(f);
        if (row.empty()) out << "<table:table-cell/>";  // a row needs a cell, even a blank line
        out << "</table:table-row>\n";
      }
      out << "</table:table>\n";
    }
    out << "</office:spreadsheet></office:body></office:document>\n";

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "tv_csv2fods: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
