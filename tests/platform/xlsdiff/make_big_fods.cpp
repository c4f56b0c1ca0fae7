// Writes a flat OpenDocument spreadsheet with one large sheet for the reader's comparison with
// LibreOffice: 30,500 rows of distinct keys and texts (a string table spread over many records),
// whole and decimal numbers, gaps, and every few hundred rows texts longer than one record.
//   tv_make_big_fods OUT.fods
#include <fstream>
#include <iostream>
#include <string>

namespace {
void text(std::ofstream& out, const std::string& s) {
  out << "<table:table-cell office:value-type=\"string\"><text:p>" << s << "</text:p></table:table-cell>";
}
void number(std::ofstream& out, const std::string& v) {
  out << "<table:table-cell office:value-type=\"float\" office:value=\"" << v << "\"/>";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tv_make_big_fods OUT.fods\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="大量">
)";
  const std::string kanji = "長い説明文";  // 5 characters, 15 UTF-8 bytes
  for (int r = 0; r < 30500; ++r) {
    out << "<table:table-row>";
    char key[16];
    std::snprintf(key, sizeof key, "K%05d", r);
    text(out, key);
    number(out, std::to_string(r));
    number(out, std::to_string(r / 4) + (r % 4 == 0 ? "" : r % 4 == 1 ? ".25" : r % 4 == 2 ? ".5" : ".75"));
    if (r % 7 == 3) {
      out << "<table:table-cell/>";
    } else {
      text(out, "項目" + std::to_string(r) + " mixed テキスト " + std::to_string(r * 7919 % 100003));
    }
    number(out, std::to_string(-r * 1000003LL));
    if (r % 997 == 5) {  // 5,000 wide characters: 10,000 bytes, more than one record holds
      std::string s = std::to_string(r);
      for (int i = 0; i < 1000; ++i) s += kanji;
      text(out, s + "終");
    } else if (r % 1009 == 7) {  // 9,000 8-bit characters
      text(out, std::to_string(r) + std::string(9000, 'a' + r % 26) + "end");
    }
    out << "</table:table-row>\n";
  }
  out << "</table:table></office:spreadsheet></office:body></office:document>\n";
  return out ? 0 : 1;
}
