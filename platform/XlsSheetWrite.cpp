#include "platform/XlsSheetWrite.h"

#include <QHash>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/XlsContainer.h"
#include "platform/XlsRecords.h"

namespace xls {

namespace {

using namespace record;

constexpr int kMaxRecord = 8224;  // data bytes of one record
constexpr quint16 kDefaultFormat = 15;

[[noreturn]] void damaged(const char* what) { throw Damaged(what); }

quint16 u16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char* p) { return qFromLittleEndian<quint32>(p); }
QByteArray le16(int v) {
  char c[2];
  qToLittleEndian<quint16>(quint16(v), c);
  return QByteArray(c, 2);
}
QByteArray le32(quint32 v) {
  char c[4];
  qToLittleEndian<quint32>(v, c);
  return QByteArray(c, 4);
}
QByteArray record(int type, const QByteArray& data) { return le16(type) + le16(int(data.size())) + data; }

struct Rec {
  quint16 type = 0, len = 0;
  qint64 at = 0;  // the record's header
  const char* data = nullptr;
  qint64 next() const { return at + 4 + len; }
};

// The record at `at`; false at the stream's end. A record reaching beyond the stream is damage.
bool recordAt(const QByteArray& s, qint64 at, Rec& r) {
  if (at >= s.size()) return false;
  if (s.size() - at < 4) damaged("record header");
  r.at = at;
  r.type = u16(s.constData() + at);
  r.len = u16(s.constData() + at + 2);
  if (s.size() - at - 4 < r.len) damaged("record length");
  r.data = s.constData() + at + 4;
  return true;
}

bool isCellRecord(quint16 t) {
  switch (t) {
    case kFormula: case kLabelSst: case kLabel: case kRString: case kNumber: case kRk: case kMulRk:
    case kBlank: case kMulBlank: case kBoolErr: case kString: case kArray: case kShrFmla: case kTable:
    case kRow: case kDbCell:
      return true;
    default:
      return false;
  }
}

struct Sheet {
  qint64 field = 0;  // where its offset lies in the stream
  quint32 offset = 0;
  bool worksheet = false;
  QString caption;
};

quint32 place(int row, int col) { return quint32(row) << 8 | quint32(col); }

// The cell formats of the sheet's cells, by place.
QHash<quint32, quint16> formats(const QByteArray& s, qint64 from, qint64 end) {
  QHash<quint32, quint16> out;
  Rec r;
  int depth = 0;
  for (qint64 at = from; at < end && recordAt(s, at, r); at = r.next()) {
    if (r.type == kBof) ++depth;
    if (r.type == kEof) --depth;
    if (depth != 1 || r.len < 6) continue;
    const int row = u16(r.data), first = u16(r.data + 2);
    if (r.type == kMulRk || r.type == kMulBlank) {
      const int step = r.type == kMulRk ? 6 : 2;
      for (int i = 0; 4 + step * (i + 1) <= r.len - 2 && first + i < kMaxCols; ++i)
        out.insert(place(row, first + i), u16(r.data + 4 + step * i));
    } else if (isCellRecord(r.type) && r.type != kString && r.type != kRow && r.type != kDbCell && r.type != kArray &&
               r.type != kShrFmla && r.type != kTable && first < kMaxCols) {
      out.insert(place(row, first), u16(r.data + 4));
    }
  }
  return out;
}

// The sheet's ROW records (height, hidden flag, row format) of the rows below `rows`, by row; the first
// of a row counts.
std::map<int, QByteArray> rowRecords(const QByteArray& s, qint64 from, qint64 end, int rows) {
  std::map<int, QByteArray> out;
  Rec r;
  int depth = 0;
  for (qint64 at = from; at < end && recordAt(s, at, r); at = r.next()) {
    if (r.type == kBof) ++depth;
    if (r.type == kEof) --depth;
    if (depth != 1 || r.type != kRow || r.len < 16) continue;
    const int row = u16(r.data);
    if (row < rows) out.emplace(row, QByteArray(r.data, r.len));
  }
  return out;
}

struct Cell {
  int row, col;
  quint16 format;
  QString text;  // empty: a blank cell keeping its format
};

// Characters of text from `at` that fit in `room` bytes, a surrogate pair never split between records.
qsizetype fitting(const QString& text, qsizetype at, qsizetype room) {
  qsizetype take = std::min<qsizetype>(text.size() - at, room / 2);
  if (take > 0 && at + take < text.size() && text.at(at + take - 1).isHighSurrogate() &&
      text.at(at + take).isLowSurrogate())
    --take;
  return take;
}

QByteArray label(const Cell& c) {
  // 16-bit characters; a long text goes on in CONTINUE records, each opening with its flag byte.
  QByteArray out;
  QByteArray data = le16(c.row) + le16(c.col) + le16(c.format) + le16(int(c.text.size())) + '\x01';
  int type = kLabel;
  for (qsizetype i = 0; i < c.text.size() || type == kLabel;) {
    const qsizetype take = fitting(c.text, i, kMaxRecord - data.size());
    for (qsizetype k = 0; k < take; ++k) data += le16(c.text.at(i + k).unicode());
    i += take;
    out += record(type, data);
    type = kContinue;
    data = QByteArray(1, '\x01');
  }
  return out;
}

// The cells (by row) in blocks of 32 rows, each block's ROW records first as the format lays them out;
// a kept ROW record gets the new first and last column of its row.
QByteArray cellRecords(const std::vector<Cell>& cells, const std::map<int, QByteArray>& rows) {
  constexpr int kBlockRows = 32;
  QByteArray out;
  auto c = cells.cbegin();
  auto r = rows.cbegin();
  while (c != cells.cend() || r != rows.cend()) {
    const int first = std::min(c != cells.cend() ? c->row : kMaxRows, r != rows.cend() ? r->first : kMaxRows);
    const int blockEnd = (first / kBlockRows + 1) * kBlockRows;
    for (; r != rows.cend() && r->first < blockEnd; ++r) {
      QByteArray data = r->second;
      int colMin = 0, colEnd = 0;
      for (auto k = c; k != cells.cend() && k->row <= r->first; ++k) {
        if (k->row != r->first) continue;
        if (colEnd == 0) colMin = k->col;
        colEnd = k->col + 1;
      }
      data.replace(2, 4, le16(colMin) + le16(colEnd));
      out += record(kRow, data);
    }
    for (; c != cells.cend() && c->row < blockEnd; ++c)
      out += c->text.isEmpty() ? record(kBlank, le16(c->row) + le16(c->col) + le16(c->format)) : label(*c);
  }
  return out;
}

QByteArray dimensions(const std::vector<Cell>& cells) {
  int rowMin = kMaxRows, rowMax = -1, colMin = kMaxCols, colMax = -1;
  for (const Cell& c : cells) {
    rowMin = std::min(rowMin, c.row);
    rowMax = std::max(rowMax, c.row);
    colMin = std::min(colMin, c.col);
    colMax = std::max(colMax, c.col);
  }
  if (cells.empty()) rowMin = colMin = 0;
  return record(kDimensions, le32(quint32(rowMin)) + le32(quint32(rowMax + 1)) + le16(colMin) + le16(colMax + 1) + le16(0));
}

QString count(int n) { return QLocale(QLocale::Japanese).toString(n); }

// The texts that will be cells: refused here, before anything is written, when the format cannot hold them.
void checkLimits(const QList<QStringList>& rows) {
  int lastRow = -1, lastCol = -1;
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c].isEmpty()) continue;
      lastRow = r;
      lastCol = std::max(lastCol, c);
      if (rows[r][c].size() > kMaxCellChars)
        throw WriteRefused(QStringLiteral("1 つのセルに書ける文字は %1 文字までですが、%2 行目に %3 文字のセルがあります")
                               .arg(count(kMaxCellChars), count(r + 1), count(int(rows[r][c].size()))));
    }
  if (lastRow >= kMaxRows)
    throw WriteRefused(QStringLiteral("1 つのシートに書ける行は %1 行までですが、%2 行あります").arg(count(kMaxRows), count(lastRow + 1)));
  if (lastCol >= kMaxCols)
    throw WriteRefused(QStringLiteral("1 つのシートに書ける列は %1 列までですが、%2 列あります").arg(count(kMaxCols), count(lastCol + 1)));
}

// The sheet's records with its cells in place of the old ones: the first cell record after DIMENSIONS
// (an office reads cells only after it), else before the window settings or the sheet's end.
QByteArray rebuiltSheet(const QByteArray& s, qint64 from, qint64& end, const std::vector<Cell>& cells,
                        const std::map<int, QByteArray>& rows) {
  Rec r;
  if (!recordAt(s, from, r) || r.type != kBof) damaged("sheet BOF");
  QByteArray out = s.mid(from, 4 + r.len);
  bool inserted = false, dims = false, dropping = false;
  int depth = 1;
  for (qint64 at = r.next();; at = r.next()) {
    if (!recordAt(s, at, r)) damaged("sheet without its end");
    const QByteArray whole = s.mid(at, 4 + r.len);
    if (depth > 1 || r.type == kBof) {  // a chart inside the sheet stays as it is
      if (r.type == kBof) ++depth;
      if (r.type == kEof) --depth;
      out += whole;
      dropping = false;
      continue;
    }
    if (r.type == kContinue) {
      if (!dropping) out += whole;
      continue;
    }
    dropping = false;
    if (r.type == kEof || (r.type == kWindow2 && !inserted)) {
      if (!inserted) out += (dims ? QByteArray() : dimensions(cells)) + cellRecords(cells, rows);
      inserted = dims = true;
      out += whole;
      if (r.type == kEof) {
        end = r.next();
        return out;
      }
    } else if (r.type == kDimensions) {
      if (!dims) out += dimensions(cells);
      dims = true;
    } else if (r.type == kIndex || isCellRecord(r.type)) {
      if (!inserted && dims && r.type != kIndex) {
        out += cellRecords(cells, rows);
        inserted = true;
      }
      dropping = true;
    } else {
      out += whole;
    }
  }
}

// Stream positions inside a sheet after the rewritten one (its row index) move with it. Only its own
// records up to the next sheet are touched.
void moveIndexes(QByteArray& s, qint64 from, qint64 limit, qint64 oldEnd, qint64 delta) {
  Rec r;
  int depth = 0;
  try {
    for (qint64 at = from; at < limit && recordAt(s, at, r) && r.next() <= limit; at = r.next()) {
      if (r.type == kBof) ++depth;
      if (r.type == kEof && --depth == 0) return;
      if (depth != 1 || r.type != kIndex || r.len < 16) continue;
      for (int k = 12; k + 4 <= r.len; k += 4) {
        const qint64 pos = r.at + 4 + k;
        const quint32 v = u32(s.constData() + pos);
        if (v >= oldEnd && qint64(v) + delta >= 0 && qint64(v) + delta <= 0xFFFFFFFFll)
          s.replace(pos, 4, le32(quint32(qint64(v) + delta)));
      }
    }
  } catch (const Damaged&) {
    // a sheet the reader does not take either: left as it is
  }
}

}  // namespace

QByteArray withSheetTexts(const QByteArray& file, const QString& caption, const QList<QStringList>& rows) {
  checkLimits(rows);
  const Container container(file);
  const int entry = container.streamEntry("Workbook");
  QByteArray s;
  if (entry < 0 || !container.stream("Workbook", s))
    throw WriteRefused(QStringLiteral("Excel 97-2003 ブック(.xls)ではありません"));

  // The workbook globals: the sheets and where their records begin.
  std::vector<Sheet> sheets;
  Rec r;
  if (!recordAt(s, 0, r) || r.type != kBof) damaged("workbook BOF");
  qint64 at = r.next();
  for (;; at = r.next()) {
    if (!recordAt(s, at, r)) damaged("workbook without its end");
    if (r.type == kFilePass) throw WriteRefused(QStringLiteral("パスワードで保護されています"));
    if (r.type == kEof) break;
    if (r.type != kBoundSheet) continue;
    if (r.len < 8) damaged("sheet record");
    const int chars = quint8(r.data[6]);
    const bool wide = r.data[7] & 0x01;
    if (8 + chars * (wide ? 2 : 1) > r.len) damaged("sheet name");
    QString name;
    for (int i = 0; i < chars; ++i)
      name += wide ? QChar(u16(r.data + 8 + 2 * i)) : QChar(quint8(r.data[8 + i]));
    sheets.push_back(Sheet{r.at + 4, u32(r.data), r.data[5] == 0, name});
  }
  const qint64 globalsEnd = r.next();
  const Sheet* target = nullptr;
  for (const Sheet& sheet : sheets)
    if (sheet.worksheet && sheet.caption == caption) {
      target = &sheet;
      break;
    }
  if (!target) throw WriteRefused(QStringLiteral("シート「%1」がありません").arg(caption));
  const qint64 from = target->offset;
  if (from < globalsEnd) damaged("sheet inside the globals");

  qint64 sheetEnd = s.size();
  for (const Sheet& sheet : sheets)
    if (sheet.offset > from) sheetEnd = std::min<qint64>(sheetEnd, sheet.offset);
  const QHash<quint32, quint16> kept = formats(s, from, sheetEnd);
  const std::map<int, QByteArray> keptRows = rowRecords(s, from, sheetEnd, int(std::min<qsizetype>(rows.size(), kMaxRows)));
  std::vector<Cell> cells;
  int keptCols = 0;
  for (auto it = kept.cbegin(); it != kept.cend(); ++it) keptCols = std::max(keptCols, int(it.key() & 0xFF) + 1);
  for (int row = 0; row < rows.size() && row < kMaxRows; ++row)
    for (int col = 0; col < std::max(int(rows[row].size()), keptCols) && col < kMaxCols; ++col) {
      const QString text = rows[row].value(col);
      const auto format = kept.constFind(place(row, col));
      if (text.isEmpty() && (format == kept.cend() || *format == kDefaultFormat)) continue;
      cells.push_back(Cell{row, col, format == kept.cend() ? kDefaultFormat : *format, text});
    }

  qint64 end = 0;
  const QByteArray sheet = rebuiltSheet(s, from, end, cells, keptRows);
  for (const Sheet& other : sheets)
    if (&other != target && other.offset >= from && other.offset < end) damaged("sheets sharing records");
  const qint64 delta = sheet.size() - (end - from);
  QByteArray out = s.left(from) + sheet + s.mid(end);
  std::vector<qint64> starts;
  for (const Sheet& other : sheets) {
    if (other.offset < end) continue;
    const qint64 moved = qint64(other.offset) + delta;
    if (moved > 0xFFFFFFFFll) damaged("stream size");
    out.replace(other.field, 4, le32(quint32(moved)));
    starts.push_back(moved);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  for (size_t i = 0; i < starts.size(); ++i)
    moveIndexes(out, starts[i], i + 1 < starts.size() ? starts[i + 1] : out.size(), end, delta);
  return container.withStream(entry, out);
}

}  // namespace xls
