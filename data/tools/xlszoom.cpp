// Gives each sheet of an .xls workbook the zoom its flat ODS source names. The spreadsheet application,
// converting without a window, stores every sheet at 100 %; this sets the sheet window's normal zoom
// (and the zoom record, where there is one) in place, without changing the file's size.
//
//   tv_xlszoom BOOK.xls SOURCE.fods
//   tv_xlszoom --show BOOK.xls          prints "<sheet> <zoom>" per sheet
//
// SOURCE.fods is the file tv_csv2fods wrote: its view settings hold "ZoomValue" per sheet name.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

uint32_t u32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) throw std::runtime_error("file too short");
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t u16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("file too short");
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// UTF-16LE (BMP only, as sheet names are) to UTF-8.
std::string utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The "Workbook" stream of a compound file, read and written through its sector chain.
class Stream {
 public:
  explicit Stream(std::string& file) : f_(file) {
    const unsigned shift = u16(f_, 0x1E);
    if (shift != 9 && shift != 12) throw std::runtime_error("not a compound file");
    sector_ = size_t(1) << shift;
    std::vector<uint32_t> fatSectors;
    for (uint32_t i = 0; i < std::min<uint32_t>(u32(f_, 0x2C), 109); ++i) fatSectors.push_back(u32(f_, 0x4C + 4 * i));
    if (u32(f_, 0x2C) > 109) throw std::runtime_error("workbook too large");
    for (uint32_t s : fatSectors)
      for (size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(u32(f_, offset(s) + 4 * i));
    // Directory: find the workbook stream.
    for (uint32_t s = u32(f_, 0x30); s < 0xFFFFFFFA; s = next(s)) {
      for (size_t e = 0; e < sector_ / 128; ++e) {
        const size_t at = offset(s) + 128 * e;
        std::u16string name;
        for (size_t k = 0; k + 2 < u16(f_, at + 0x40); k += 2) name += char16_t(u16(f_, at + k));
        if (f_[at + 0x42] == 2 && (name == u"Workbook" || name == u"Book")) {
          size_ = u32(f_, at + 0x78);
          if (size_ < u32(f_, 0x38)) throw std::runtime_error("workbook stream in the mini stream");
          for (uint32_t c = u32(f_, at + 0x74); c < 0xFFFFFFFA; c = next(c)) chain_.push_back(c);
          return;
        }
      }
    }
    throw std::runtime_error("no workbook stream");
  }
  size_t size() const { return size_; }
  uint8_t get(size_t at) const { return uint8_t(f_[where(at)]); }
  uint16_t get16(size_t at) const { return uint16_t(get(at) | get(at + 1) << 8); }
  void set16(size_t at, uint16_t v) {
    f_[where(at)] = char(v & 0xFF);
    f_[where(at + 1)] = char(v >> 8);
  }

 private:
  size_t offset(uint32_t sector) const { return (size_t(sector) + 1) * sector_; }
  uint32_t next(uint32_t sector) const {
    if (sector >= fat_.size()) throw std::runtime_error("broken sector chain");
    return fat_[sector];
  }
  size_t where(size_t at) const {
    if (at >= size_ || at / sector_ >= chain_.size()) throw std::runtime_error("record beyond the stream");
    return offset(chain_[at / sector_]) + at % sector_;
  }
  std::string& f_;
  size_t sector_ = 512, size_ = 0;
  std::vector<uint32_t> fat_, chain_;
};

// "ZoomValue" per sheet from the view settings tv_csv2fods writes.
std::map<std::string, int> zooms(const std::string& fods) {
  const size_t from = fods.find("<office:settings>"), to = fods.find("</office:settings>");
  if (from == std::string::npos || to == std::string::npos) throw std::runtime_error("no view settings");
  const std::string settings = fods.substr(from, to - from);
  std::map<std::string, int> z;
  static const std::regex entry(
      "<config:config-item-map-entry config:name=\"([^\"]+)\">.*?"
      "<config:config-item config:name=\"ZoomValue\" config:type=\"int\">([0-9]+)<");
  for (std::sregex_iterator it(settings.begin(), settings.end(), entry), end; it != end; ++it)
    z[(*it)[1]] = std::stoi((*it)[2]);
  return z;
}

}  // namespace

int main(int argc, char** argv) {
  const bool show = argc == 3 && std::string(argv[1]) == "--show";
  if (argc != 3) {
    std::cerr << "usage: tv_xlszoom BOOK.xls SOURCE.fods | tv_xlszoom --show BOOK.xls\n";
    return 2;
  }
  const std::string book = show ? argv[2] : argv[1];
  try {
    std::string file = readFile(book);
    const std::map<std::string, int> zoom = show ? std::map<std::string, int>() : zooms(readFile(argv[2]));
    Stream s(file);
    std::vector<std::string> sheets;  // in the order of their substreams
    int sheet = -1;
    for (size_t at = 0; at + 4 <= s.size();) {
      const uint16_t id = s.get16(at), length = s.get16(at + 2);
      const size_t data = at + 4;
      if (id == 0x0085) {  // BOUNDSHEET: the sheet's name
        const uint8_t chars = s.get(data + 6), flags = s.get(data + 7);
        std::u16string name;
        for (uint8_t i = 0; i < chars; ++i)
          name += (flags & 1) ? char16_t(s.get16(data + 8 + 2 * i)) : char16_t(s.get(data + 8 + i));
        sheets.push_back(utf8(name));
      } else if (id == 0x0809 && s.get16(data + 2) == 0x0010) {  // BOF of a worksheet
        ++sheet;
      } else if (sheet >= 0 && sheet < int(sheets.size())) {
        if (show && id == 0x023E && length >= 14) std::cout << sheets[sheet] << ' ' << s.get16(data + 12) << '\n';
        const auto z = zoom.find(sheets[sheet]);
        if (z != zoom.end() && id == 0x023E && length >= 14) s.set16(data + 12, uint16_t(z->second));  // WINDOW2
        if (z != zoom.end() && id == 0x00A0 && length == 4) {                                            // SCL
          s.set16(data, uint16_t(z->second));
          s.set16(data + 2, 100);
        }
      }
      at = data + length;
    }
    if (show) return 0;
    std::ofstream out(book, std::ios::binary | std::ios::trunc);
    out << file;
    if (!out) throw std::runtime_error("cannot write " + book);
  } catch (const std::exception& e) {
    std::cerr << "tv_xlszoom: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
