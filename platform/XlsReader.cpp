/*
 * Reads a BIFF8 .xls workbook from a compound file into in-memory sheets whose cells are kept
 * sorted by row, then column. load checks the path, the signature and the size, reads the bytes
 * with a bound, and passes them to read. read opens the container, takes the "Workbook" stream and
 * hands it to readWorkbookStream. That function walks the globals for sheet entries and the shared
 * string table, then reads each worksheet substream in offset order through readSheet. readSheet
 * appends cells through XlsBuilder in file order, and finish sorts and deduplicates them once;
 * internal Damaged, Refused and bad_alloc exceptions all become an XlsReadError that names the
 * path and a reason.
 */
#include "platform/XlsReader.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/NumText.h"
#include "platform/XlsRecords.h"
#include "platform/XlsContainer.h"

// ---- XlsSheet ----

XlsSheet::XlsSheet(QString caption) : caption_(std::move(caption)) {}

namespace {
// Orders places by row, then column: (2,9) comes before (3,0), and (3,0) comes before (3,1).
template <class C>
bool before(const C& c, int row, int col) {
  return c.row != row ? c.row < row : c.col < col;
}
}  // namespace

// Binary search, valid only while cells_ is sorted by before(), which finish() and setCell() keep;
// the 0 passed to lower_bound is ignored by the comparator, which only tests each cell against
// (row, col).
const XlsSheet::Cell* XlsSheet::find(int row, int col) const {
  const auto it = std::lower_bound(cells_.begin(), cells_.end(), 0,
                                   [&](const Cell& c, int) { return before(c, row, col); });
  return it != cells_.end() && it->row == row && it->col == col ? &*it : nullptr;
}

// Both vectors are sorted with one cell per place, so equal cell sets give equal sequences; a
// different cell count makes std::equal return false.
bool XlsSheet::sameCells(const XlsSheet& other) const {
  return std::equal(cells_.begin(), cells_.end(), other.cells_.begin(), other.cells_.end(), [](const Cell& a, const Cell& b) {
    return a.row == b.row && a.col == b.col && a.kind == b.kind && a.text == b.text;
  });
}

XlsSheet::Kind XlsSheet::kind(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->kind : Kind::Missing;
}

QString XlsSheet::text(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->text : QString();
}

// Negative coordinates are ignored; inserting at the lower_bound position keeps the order, and the
// column scan below makes each call linear in the number of cells.
void XlsSheet::setCell(int row, int col, const QString& text, Kind kind) {
  if (row < 0 || col < 0) return;
  const auto it =
      std::lower_bound(cells_.begin(), cells_.end(), 0, [&](const Cell& c, int) { return before(c, row, col); });
  const bool there = it != cells_.end() && it->row == row && it->col == col;
  if (kind == Kind::Missing) {
    if (there) cells_.erase(it);
  } else if (there) {
    it->text = text;
    it->kind = kind;
  } else {
    cells_.insert(it, Cell{row, col, text, kind});
  }
  // The last cell has the highest row because of the sort order, but columns are not ordered
  // across rows and need the scan: cells (0,5) and (3,1) give rowCount 4 and colCount 6.
  rowCount_ = cells_.empty() ? 0 : cells_.back().row + 1;
  colCount_ = 0;
  for (const Cell& c : cells_) colCount_ = std::max(colCount_, c.col + 1);
}

// inOrder is true for an adjacent pair that is out of order or shares a place, so a sort happens
// only then.
void XlsSheet::finish() {
  // Files list their cells in order; only others are sorted, stably so that of two cells written to
  // one place the later one stays.
  const auto inOrder = [](const Cell& a, const Cell& b) { return !before(a, b.row, b.col); };
  if (std::adjacent_find(cells_.begin(), cells_.end(), inOrder) != cells_.end())
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return before(a, b.row, b.col); });
  // Compacts in place; a cell at the same place as the last kept one steps out back so the later
  // cell overwrites it: (1,1,"a"),(1,1,"b"),(1,2) becomes (1,1,"b"),(1,2).
  size_t out = 0;
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (out > 0 && cells_[out - 1].row == cells_[i].row && cells_[out - 1].col == cells_[i].col) --out;
    if (out != i) cells_[out] = std::move(cells_[i]);
    ++out;
  }
  cells_.resize(out);
  rowCount_ = cells_.empty() ? 0 : cells_.back().row + 1;
  colCount_ = 0;
  for (const Cell& c : cells_) colCount_ = std::max(colCount_, c.col + 1);
}

// ---- XlsWorkbook ----

XlsWorkbook::XlsWorkbook(std::vector<XlsSheet> sheets, QString path)
    : sheets_(std::move(sheets)), path_(std::move(path)) {}

QStringList XlsWorkbook::captions() const {
  QStringList out;
  for (const auto& s : sheets_) out << s.caption();
  return out;
}

// Linear search; with duplicate captions the earlier sheet wins.
const XlsSheet* XlsWorkbook::findSheet(const QString& caption) const {
  for (const auto& s : sheets_)
    if (s.caption() == caption) return &s;
  return nullptr;
}

// ---- reading the file ----

// Fills a sheet cell by cell in file order; finish() then sorts once.
class XlsBuilder {
 public:
  explicit XlsBuilder(XlsSheet& sheet) : s_(sheet) {}
  // Returns the cell's index, so a formula's text that arrives in a later STRING record can be
  // filled in; the index stays valid until finish() reorders the cells.
  size_t add(int row, int col, QString text, XlsSheet::Kind kind) {
    s_.cells_.push_back(XlsSheet::Cell{row, col, std::move(text), kind});
    return s_.cells_.size() - 1;
  }
  void setText(size_t index, QString text) { s_.cells_[index].text = std::move(text); }
  void finish() { s_.finish(); }

 private:
  XlsSheet& s_;
};

namespace {

using xls::Damaged;
using Kind = XlsSheet::Kind;

// A refusal with the reason the user reads.
struct Refused {
  QString reason;
};

// The reason given when the signature or the Workbook stream is absent.
const QString kNotXls = QStringLiteral("Excel 97-2003 ブック(.xls)ではありません");

using namespace xls::record;

constexpr int kLastColumn = 255;  // the format has 256 columns

quint16 u16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

// Damaged is caught in XlsWorkbook::read and reported as a corrupt file.
[[noreturn]] void damaged(const char* what) { throw Damaged(what); }

struct Record {
  quint16 type = 0;
  quint16 len = 0;
  const uchar* data = nullptr;
};

// The records of the workbook stream from an offset on, each checked to lie inside the stream.
class Records {
 public:
  // An offset equal to the stream size is allowed; next() then reports the end.
  Records(const QByteArray& stream, qint64 at)
      : p_(reinterpret_cast<const uchar*>(stream.constData())), size_(stream.size()), pos_(at) {
    if (at < 0 || at > size_) damaged("record offset");
  }
  // Returns false only exactly at the stream's end; the subtractions compare remaining space
  // without overflowing: with size 10, pos 4 and len 4, 10-4-4 = 2 < 4, so the record is damaged.
  bool next(Record& r) {
    if (pos_ == size_) return false;
    if (size_ - pos_ < 4) damaged("record header");
    r.type = u16(p_ + pos_);
    r.len = u16(p_ + pos_ + 2);
    if (size_ - pos_ - 4 < r.len) damaged("record length");
    r.data = p_ + pos_ + 4;
    pos_ += 4 + r.len;
    return true;
  }
  // The CONTINUE records right after the current one, taken as well.
  void continues(std::vector<Record>& into) {
    // Only a full 4-byte header is peeked at; next() still checks the CONTINUE record's length.
    while (size_ - pos_ >= 4 && u16(p_ + pos_) == kContinue) {
      Record r;
      next(r);
      into.push_back(r);
    }
  }
  qint64 pos() const { return pos_; }

 private:
  const uchar* p_;
  qint64 size_, pos_;
};

// A record's data read on into its CONTINUE records. Where a string's characters go on in the next
// record, that record starts with a new flag byte telling whether they are 8- or 16-bit.
class Pieces {
 public:
  // left_ starts as the byte total of all parts and counts down as bytes are consumed.
  explicit Pieces(std::vector<Record> parts) : parts_(std::move(parts)) {
    for (const Record& r : parts_) left_ += r.len;
  }
  // Steps over exhausted parts without passing the last one, so it is true only when nothing
  // remains in any part.
  bool atEnd() {
    while (pos_ == parts_[seg_].len && seg_ + 1 < parts_.size()) nextPart();
    return pos_ == parts_[seg_].len;
  }
  // Moves to the next part when the current one is used up; unlike chars(), it reads no flag byte
  // there.
  quint8 u8() {
    while (pos_ == parts_[seg_].len) nextPart();
    --left_;
    return parts_[seg_].data[pos_++];
  }
  quint16 u16() {
    // Built from u8() so a multi-byte value may straddle two parts.
    const quint16 lo = u8();
    return quint16(lo | (u8() << 8));
  }
  quint32 u32() {
    const quint32 lo = u16();
    return lo | (quint32(u16()) << 16);
  }
  void skip(quint64 n) {
    while (n > 0) {
      while (pos_ == parts_[seg_].len) nextPart();
      const quint64 take = std::min<quint64>(n, quint64(parts_[seg_].len - pos_));
      pos_ += int(take);
      left_ -= qint64(take);
      n -= take;
    }
  }
  // On entering a new part, its first byte is the flag whose bit 0 selects 8- or 16-bit
  // characters; an empty part is stepped over by looping again. take counts whole characters: for
  // n=5, wide, with 7 bytes left, take is 3, and then 1 byte is left, so take is 0 and the
  // character counts as split.
  QString chars(int n, bool wide) {
    QString out;
    // The reservation never exceeds the bytes left, whatever count the file declares.
    out.reserve(qsizetype(std::min<qint64>(n, left_)));
    while (out.size() < n) {
      if (pos_ == parts_[seg_].len) {
        nextPart();
        if (parts_[seg_].len > 0) wide = u8() & 1;
        continue;
      }
      const int width = wide ? 2 : 1;
      const int take = std::min<int>(int(n - out.size()), (parts_[seg_].len - pos_) / width);
      if (take == 0) damaged("split character");
      const uchar* p = parts_[seg_].data + pos_;
      if (wide) {
        for (int i = 0; i < take; ++i) out += QChar(::u16(p + 2 * i));
      } else {
        // 8-bit characters are taken as Latin-1.
        out += QLatin1StringView(reinterpret_cast<const char*>(p), take);
      }
      pos_ += take * width;
      left_ -= take * width;
    }
    return out;
  }
  // A string as in SST, LABEL and STRING: character count, flags, optional run and phonetic data.
  QString unicodeString() {
    // Flag bit 0 selects 16-bit characters, bit 3 adds a count of 4-byte formatting runs, and bit
    // 2 adds a byte size of phonetic data; both are skipped after the text.
    const int count = u16();
    const quint8 flags = u8();
    const quint16 runs = flags & 0x08 ? u16() : 0;
    const quint32 phonetic = flags & 0x04 ? u32() : 0;
    QString s = chars(count, flags & 0x01);
    skip(quint64(runs) * 4 + phonetic);
    return s;
  }

 private:
  void nextPart() {
    // Reading past the last part is damage.
    if (++seg_ >= parts_.size()) damaged("string beyond its record");
    pos_ = 0;
  }
  std::vector<Record> parts_;
  size_t seg_ = 0;
  int pos_ = 0;
  qint64 left_ = 0;  // bytes not yet read
};

// The SST record and its CONTINUE records are read as one piece; strings that split across them
// keep reading through Pieces.
std::vector<QString> readSst(const Record& sst, Records& records) {
  std::vector<Record> parts{sst};
  records.continues(parts);
  Pieces p(std::move(parts));
  p.u32();  // count of all uses
  const quint32 unique = p.u32();
  std::vector<QString> out;
  qint64 bytes = 0;
  for (const Record& r : parts) bytes += r.len;
  out.reserve(std::min<qint64>(unique, bytes / 3));  // each string takes 3 bytes at least
  // Stops early at the end of the data, so fewer strings than declared may be returned; LABELSST
  // indexes are checked against the result.
  for (quint32 i = 0; i < unique && !p.atEnd(); ++i) out.push_back(p.unicodeString());
  return out;
}

// With bit 1 set, the upper 30 bits are a signed integer; otherwise they become the top bits of a
// double whose low 34 bits are zero. Bit 0 divides by 100: rk 0x193 gives 403>>2 = 100, then
// 100/100 = 1.
double rkValue(quint32 rk) {
  double d;
  if (rk & 0x02) {
    d = double(qint32(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&d, &bits, sizeof d);
  }
  return rk & 0x01 ? d / 100 : d;
}

double doubleAt(const uchar* p) {
  const quint64 bits = qFromLittleEndian<quint64>(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Codes not listed here all read as "#N/A".
QString errorText(quint8 code) {
  switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
  }
}

// Whole numbers, most of a master, without the general format's digit work; the same text.
QString numberText(double v) {
  // 12000.0 gives "12000" here, while 2.4 or 1e15 go to numtext::general.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return v == 0 ? QStringLiteral("0") : QString::number(qint64(v));
  return numtext::general(v);
}

QString boolText(quint8 v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// worksheet is set when the BOUNDSHEET type byte is 0; other sheet types are listed only to bound
// their neighbours.
struct SheetEntry {
  qint64 offset = 0;
  bool worksheet = false;
  QString caption;
};

// One sheet's substream: from its BOF to the matching EOF, charts embedded in it skipped. It must end
// before `limit`, the next substream's start, so that no byte is read for two sheets.
XlsSheet readSheet(const QByteArray& stream, const SheetEntry& entry, qint64 limit,
                   const std::vector<QString>& sst) {
  XlsSheet sheet(entry.caption);
  XlsBuilder b(sheet);
  Records records(stream, entry.offset);
  Record r;
  if (!records.next(r) || r.type != kBof) damaged("sheet BOF");
  // Counts nested BOF/EOF pairs: only depth 1 is the sheet itself, and the loop ends at its own
  // EOF.
  int depth = 1;
  // Index of the formula cell awaiting its STRING record; SIZE_MAX means none.
  size_t pendingString = SIZE_MAX;  // the cell of a formula whose text result follows
  const auto need = [&](int n) {
    if (r.len < n) damaged("short cell record");
  };
  while (depth > 0) {
    // pos() is the end of the record just read; going past limit means the record reaches into the
    // next substream.
    if (!records.next(r) || records.pos() > limit) damaged("sheet without its end");
    if (r.type == kBof) ++depth;
    if (r.type == kEof) --depth;
    if (depth != 1) continue;
    const uchar* d = r.data;
    const auto add = [&](int col, QString text, Kind kind) {
      if (col > kLastColumn) damaged("column beyond the format's last");
      // Every cell record handled here starts with its row as a 16-bit value.
      return b.add(u16(d), col, std::move(text), kind);
    };
    // Any other record drops the pending formula, so a STRING record that does not follow its
    // formula is ignored.
    if (r.type != kString && r.type != kContinue) {
      // SHRFMLA, ARRAY and TABLE may stand between a formula and its text.
      if (r.type != kShrFmla && r.type != kArray && r.type != kTable) pendingString = SIZE_MAX;
    }
    switch (r.type) {
      // Row, column and format take 6 bytes, followed by the 32-bit SST index.
      case kLabelSst: {
        need(10);
        const quint32 index = u32(d + 6);
        if (index >= sst.size()) damaged("string index");
        add(u16(d + 2), sst[index], Kind::Text);
        break;
      }
      case kLabel: {
        need(9);
        // The string starts at byte 6; it is wrapped as its own part so that its characters can
        // continue into CONTINUE records.
        std::vector<Record> parts{Record{r.type, quint16(r.len - 6), d + 6}};
        records.continues(parts);
        add(u16(d + 2), Pieces(std::move(parts)).unicodeString(), Kind::Text);
        break;
      }
      case kNumber:
        need(14);
        add(u16(d + 2), numberText(doubleAt(d + 6)), Kind::Number);
        break;
      case kRk:
        need(10);
        add(u16(d + 2), numberText(rkValue(u32(d + 6))), Kind::Number);
        break;
      // After row and first column come 6-byte (format, RK) pairs and then the last column, so len
      // = 6 + 6n: 18 bytes give 2 cells.
      case kMulRk: {
        need(6);
        const int first = u16(d + 2);
        const int n = (r.len - 6) / 6;
        for (int i = 0; i < n; ++i)
          add(first + i, numberText(rkValue(u32(d + 4 + 6 * i + 2))), Kind::Number);
        break;
      }
      case kBlank:
        need(6);
        add(u16(d + 2), QString(), Kind::Text);
        break;
      case kMulBlank: {
        need(6);
        const int first = u16(d + 2);
        // Each cell is a 2-byte format, so len = 6 + 2n.
        const int n = (r.len - 6) / 2;
        for (int i = 0; i < n; ++i) add(first + i, QString(), Kind::Text);
        break;
      }
      case kBoolErr:
        need(8);
        // d[6] is the value, and a nonzero d[7] marks it as an error code.
        add(u16(d + 2), d[7] ? errorText(d[6]) : boolText(d[6]), Kind::Text);
        break;
      case kFormula: {
        need(20);
        const int col = u16(d + 2);
        // The 8-byte result at offset 6 is a number unless its last two bytes are 0xFFFF; then
        // d[6] gives the result type and d[8] the value.
        if (u16(d + 12) != 0xFFFF) {
          add(col, numberText(doubleAt(d + 6)), Kind::Number);
        } else if (d[6] == 0) {
          pendingString = add(col, QString(), Kind::Text);
        } else if (d[6] == 1) {
          add(col, boolText(d[8]), Kind::Text);
        } else if (d[6] == 2) {
          add(col, errorText(d[8]), Kind::Text);
        } else {
          // Other result types are stored as empty text.
          add(col, QString(), Kind::Text);
        }
        break;
      }
      case kString:
        if (pendingString != SIZE_MAX) {
          std::vector<Record> parts{r};
          records.continues(parts);
          // Replaces the empty placeholder the formula cell was added with.
          b.setText(pendingString, Pieces(std::move(parts)).unicodeString());
          pendingString = SIZE_MAX;
        }
        break;
      default:
        break;
    }
  }
  b.finish();
  return sheet;
}

std::vector<XlsSheet> readWorkbookStream(const QByteArray& stream) {
  Records records(stream, 0);
  Record r;
  if (!records.next(r) || r.type != kBof || r.len < 4) damaged("workbook BOF");
  // Any version other than 0x0600 is refused as an older format.
  if (u16(r.data) != 0x0600) throw Refused{QStringLiteral("Excel 5.0/95 以前の形式のブックには対応していません")};

  std::vector<SheetEntry> entries;
  std::vector<QString> sst;
  for (bool end = false; !end;) {
    if (!records.next(r)) damaged("workbook without its end");
    switch (r.type) {
      case kFilePass:
        throw Refused{QStringLiteral("パスワードで保護されています")};
      case kBoundSheet: {
        if (r.len < 8) damaged("sheet record");
        // The offset is at byte 0 and the sheet type at byte 5; the name's length and flag bytes
        // start at byte 6.
        std::vector<Record> parts{Record{r.type, quint16(r.len - 6), r.data + 6}};
        Pieces p(std::move(parts));
        const int count = p.u8();
        const bool wide = p.u8() & 0x01;
        entries.push_back(SheetEntry{qint64(u32(r.data)), r.data[5] == 0, p.chars(count, wide)});
        break;
      }
      case kSst:
        // readSst consumes the CONTINUE records that follow, so the loop resumes after them.
        sst = readSst(r, records);
        break;
      case kEof:
        end = true;
        break;
      default:
        break;
    }
  }

  // Substreams are read in file order, each bounded by the next one's start.
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Offsets [900, 300, 600] give order [1, 2, 0] and limits 600, 900 and the stream size; stable
  // sorting keeps entries with equal offsets in workbook order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return entries[a].offset < entries[b].offset; });
  std::vector<XlsSheet> read(entries.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const SheetEntry& e = entries[order[k]];
    const qint64 limit = k + 1 < order.size() ? entries[order[k + 1]].offset : stream.size();
    if (e.worksheet) read[order[k]] = readSheet(stream, e, limit, sst);
  }
  std::vector<XlsSheet> sheets;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].worksheet) sheets.push_back(std::move(read[i]));
  return sheets;
}

const QString kNoMemory = QStringLiteral("メモリが不足しています");

[[noreturn]] void fail(const QString& path, const QString& reason) { throw XlsReadError(path, reason); }

}  // namespace

XlsReadError::XlsReadError(const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("マスタファイルを読み込めません: %1 (%2)").arg(path, reason).toStdString()),
      reason_(reason) {}

// The signature is tested before parsing so that other data is reported as not an .xls file rather
// than as damaged; a "Book" stream marks the older format. An XlsReadError thrown by fail() inside
// the try is not caught here and passes through.
XlsWorkbook XlsWorkbook::read(const QByteArray& bytes, const QString& path) {
  if (!xls::Container::hasSignature(bytes)) fail(path, kNotXls);
  try {
    const xls::Container file(bytes);
    QByteArray stream;
    if (!file.stream("Workbook", stream)) {
      if (file.stream("Book", stream))
        throw Refused{QStringLiteral("Excel 5.0/95 以前の形式のブックには対応していません")};
      fail(path, kNotXls);
    }
    return XlsWorkbook(readWorkbookStream(stream), path);
  } catch (const Damaged&) {
    fail(path, QStringLiteral("ファイルが壊れています"));
  } catch (const Refused& r) {
    fail(path, r.reason);
  } catch (const std::bad_alloc&) {
    fail(path, kNoMemory);
  }
}

XlsWorkbook XlsWorkbook::load(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) fail(path, QStringLiteral("ファイルがありません"));
  if (!info.isFile()) fail(path, QStringLiteral("ファイルではありません"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) fail(path, QStringLiteral("ファイルを開けません"));
  // A file of anything is refused by its first bytes, and a huge one by its size, before it is read.
  QByteArray bytes = f.read(8);
  if (f.error() != QFileDevice::NoError) fail(path, QStringLiteral("ファイルを開けません"));
  if (!xls::Container::hasSignature(bytes)) fail(path, kNotXls);
  // The size is rounded up to whole MB: one byte over 300 MB is reported as 301 MB.
  const auto tooLarge = [&](qint64 size) {
    const qint64 mb = 1024 * 1024;
    fail(path, QStringLiteral("ファイルが大きすぎます(%1 MB。読み込めるのは %2 MB までです)")
                   .arg((size + mb - 1) / mb)
                   .arg(kMaxMasterBytes / mb));
  };
  if (f.size() > kMaxMasterBytes) tooLarge(f.size());
  try {  // the whole file is held in memory: a huge one fails here, not inside the reader
    // Up to the bound and one byte more, to notice a file that grew meanwhile.
    qsizetype done = bytes.size();
    // The buffer has one byte past the expected size; if the file proves longer it grows 1 MB at a
    // time until kMaxMasterBytes + 1 bytes are read, which then fails the size check below.
    bytes.resize(qsizetype(std::min(f.size(), kMaxMasterBytes) + 1));
    for (;;) {
      if (done == bytes.size()) {
        if (done > kMaxMasterBytes) break;
        bytes.resize(qsizetype(std::min<qint64>(done + 1024 * 1024, kMaxMasterBytes + 1)));
      }
      const qint64 n = f.read(bytes.data() + done, bytes.size() - done);
      // Zero means end of file and a negative value an error; the error is checked after the loop.
      if (n <= 0) break;
      done += qsizetype(n);
    }
    bytes.resize(done);
  } catch (const std::bad_alloc&) {
    fail(path, kNoMemory);
  }
  if (f.error() != QFileDevice::NoError) fail(path, QStringLiteral("ファイルを開けません"));
  if (bytes.size() > kMaxMasterBytes) tooLarge(bytes.size());
  return read(bytes, path);
}
