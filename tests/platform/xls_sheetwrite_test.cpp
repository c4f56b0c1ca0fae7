// Writing the room sheet into an .xls file without an office: the sheet reads back as written, and
// every other byte that matters (other sheets, the globals, other streams such as macros) is kept.
#include <gtest/gtest.h>

#include <QtEndian>
#include <map>

#include "platform/XlsContainer.h"
#include "platform/XlsReader.h"
#include "platform/XlsSheetWrite.h"
#include "tests/platform/XlsBuild.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace xlsbuild;

const QString kRooms = QStringLiteral("居室マスタ");
const QList<QStringList> kRows = {{"室名", "居室区分", "換気対象"}, {"書斎", "○", ""}, {"", "", ""}, {"趣味室", " ", "○"}};

QByteArray dimensions(int rows, int cols) { return record(0x0200, le32(0) + le32(rows) + le16(0) + le16(cols) + le16(0)); }

// Fans whose part number is a formula's text result, the rooms, hoods with =NOW(): the room sheet in
// the middle, so the sheet after it moves. The hood sheet carries a row index pointing into itself.
QByteArray master(const QByteArray& roomCells = {}) {
  std::vector<Sheet> sheets(3);
  sheets[0].wideName = QStringLiteral("ファンマスタ");
  sheets[0].cells = dimensions(2, 3) + label(0, 0, "CD") + label(0, 1, "品番") + label(1, 0, "F1") +
                    textFormula(1, 1, "TV-", "HS100") + number(1, 2, 12000);
  sheets[1].wideName = kRooms;
  sheets[1].cells = roomCells.isEmpty() ? dimensions(2, 2) + label(0, 0, "室名") + label(1, 0, "居間") + label(1, 1, "○")
                                        : roomCells;
  sheets[2].wideName = QStringLiteral("フードマスタ");
  sheets[2].cells = record(0x020B, le32(0) + le32(0) + le32(2) + le32(0) + le32(0)) + dimensions(2, 2) +
                    label(0, 0, "CD") + nowFormula(1, 1, 46000.25);
  QByteArray stream = workbook(sheets, record(0x0042, le16(1200)));
  // The index's stream positions: the hood sheet's DIMENSIONS and its first cell.
  const qsizetype hoods = stream.indexOf(QByteArray::fromRawData("\x0B\x02\x14\x00", 4));
  set32(stream, int(hoods + 4 + 12), quint32(hoods + 24));
  set32(stream, int(hoods + 4 + 16), quint32(hoods + 24 + 18));
  return stream;
}

// A pattern no other part of a file holds by chance.
QByteArray pattern(int size, int seed) {
  QByteArray out(size, '\0');
  quint32 x = quint32(seed) * 2654435761u + 1;
  for (char& c : out) c = char((x = x * 1103515245u + 12345u) >> 16);
  return out;
}

QByteArray withMacros(const QByteArray& stream) {
  const Node vba = storageNode("VBA", {streamNode("dir", pattern(5000, 1)), streamNode("Module1", pattern(700, 2))});
  const Node project = storageNode("_VBA_PROJECT_CUR", {streamNode("PROJECT", pattern(300, 3)), vba});
  return compoundTree({streamNode("Workbook", stream), streamNode("\x05SummaryInformation", pattern(200, 4)), project});
}

QByteArray workbookStream(const QByteArray& file) {
  QByteArray s;
  EXPECT_TRUE(xls::Container(file).stream("Workbook", s));
  return s;
}

// Each sheet's records by caption, as the globals place them, and the globals with the sheet offsets blanked.
std::map<QString, QByteArray> substreams(const QByteArray& s, QByteArray* globals = nullptr) {
  std::vector<std::pair<quint32, QString>> at;
  qint64 pos = 0, end = 0;
  QByteArray g = s;
  for (;;) {
    const quint16 type = qFromLittleEndian<quint16>(s.constData() + pos);
    const quint16 len = qFromLittleEndian<quint16>(s.constData() + pos + 2);
    if (type == 0x0085) {
      const int n = quint8(s[pos + 10]);
      at.emplace_back(qFromLittleEndian<quint32>(s.constData() + pos + 4),
                      QString::fromUtf16(reinterpret_cast<const char16_t*>(s.constData() + pos + 12), n));
      set32(g, int(pos + 4), 0);
    }
    pos += 4 + len;
    if (type == 0x000A) break;
  }
  end = pos;
  if (globals) *globals = g.left(end);
  std::sort(at.begin(), at.end());
  std::map<QString, QByteArray> out;
  for (size_t i = 0; i < at.size(); ++i)
    out[at[i].second] = s.mid(at[i].first, (i + 1 < at.size() ? at[i + 1].first : s.size()) - at[i].first);
  return out;
}

void expectSameSheet(const XlsSheet& a, const XlsSheet& b) {
  ASSERT_EQ(b.rowCount(), a.rowCount()) << a.caption().toStdString();
  ASSERT_EQ(b.colCount(), a.colCount()) << a.caption().toStdString();
  for (int r = 0; r < a.rowCount(); ++r)
    for (int c = 0; c < a.colCount(); ++c) {
      EXPECT_EQ(b.kind(r, c), a.kind(r, c)) << a.caption().toStdString() << " " << r << "," << c;
      EXPECT_EQ(b.text(r, c), a.text(r, c)) << a.caption().toStdString() << " " << r << "," << c;
    }
}

void expectRows(const XlsSheet& s, const QList<QStringList>& rows) {
  for (int r = 0; r < std::max(s.rowCount(), int(rows.size())); ++r)
    for (int c = 0; c < std::max(s.colCount(), 3); ++c)
      EXPECT_EQ(s.text(r, c), rows.value(r).value(c)) << r << "," << c;
}

TEST(XlsSheetWrite, OnlyTheRoomSheetChangesWhereverTheFileKeepsItsStreams) {
  const struct Case {
    const char* name;
    QByteArray file;
  } cases[] = {
      {"workbook in the mini stream", compound(master(), QStringLiteral("Workbook"), true)},
      {"workbook in sectors", compound(master())},
      {"with macros and summary information", withMacros(master())},
      {"room sheet longer than a sector", compound(master(dimensions(300, 1) + [] {
         QByteArray cells;
         for (int r = 0; r < 300; ++r) cells += label(r, 0, QStringLiteral("部屋%1").arg(r));
         return cells;
       }()))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray out = xls::withSheetTexts(c.file, kRooms, kRows);
    const XlsWorkbook before = XlsWorkbook::read(c.file, "before.xls");
    const XlsWorkbook after = XlsWorkbook::read(out, "after.xls");
    ASSERT_EQ(after.captions(), before.captions());
    expectRows(*after.findSheet(kRooms), kRows);
    EXPECT_EQ(after.findSheet(kRooms)->exists(2, 0), false);  // an empty text is no cell
    for (const QString& other : {QStringLiteral("ファンマスタ"), QStringLiteral("フードマスタ")})
      expectSameSheet(*before.findSheet(other), *after.findSheet(other));
    EXPECT_EQ(after.findSheet("ファンマスタ")->text(1, 1), "TV-HS100");
    EXPECT_EQ(after.findSheet("フードマスタ")->text(1, 1), "46000.25");

    // Byte for byte: the globals but for the sheet offsets, every other sheet's records, other streams.
    QByteArray globalsBefore, globalsAfter;
    const auto subsBefore = substreams(workbookStream(c.file), &globalsBefore);
    const auto subsAfter = substreams(workbookStream(out), &globalsAfter);
    EXPECT_EQ(globalsAfter, globalsBefore);
    EXPECT_EQ(subsAfter.at("ファンマスタ"), subsBefore.at("ファンマスタ"));
    // The hood sheet's row index follows the sheet to its new place; its other bytes stay.
    const QByteArray hoodsAfter = subsAfter.at("フードマスタ"), hoodsBefore = subsBefore.at("フードマスタ");
    EXPECT_EQ(hoodsAfter.mid(44), hoodsBefore.mid(44));
    EXPECT_EQ(hoodsAfter.left(36), hoodsBefore.left(36));
    const QByteArray s = workbookStream(out);
    const qsizetype hoods = s.indexOf(hoodsAfter);
    EXPECT_EQ(qFromLittleEndian<quint16>(s.constData() + qFromLittleEndian<quint32>(s.constData() + hoods + 20 + 16)), 0x0200);
    if (QByteArray(c.name).startsWith("with macros")) {
      for (const QByteArray& kept : {pattern(5000, 1), pattern(700, 2), pattern(300, 3)}) EXPECT_TRUE(out.contains(kept));
      QByteArray summary;
      ASSERT_TRUE(xls::Container(out).stream("\x05SummaryInformation", summary));
      EXPECT_EQ(summary, pattern(200, 4));
    }
    // Written again, the file does not grow or change.
    EXPECT_EQ(xls::withSheetTexts(out, kRooms, kRows), out);
  }
}

// Column widths and the window stay; a place that had a cell format keeps it, emptied or not.
TEST(XlsSheetWrite, TheRoomSheetKeepsItsOtherRecordsAndCellFormats) {
  const QByteArray colInfo = record(0x007D, le16(0) + le16(0) + le16(5000) + le16(15) + le16(0) + le16(0));
  const QByteArray window = record(0x023E, QByteArray(18, '\x01'));
  const auto formatted = [](int row, int col, int xf, const QString& text) {
    return record(0x0204, le16(row) + le16(col) + le16(xf) + le16(int(text.size())) + '\1' + utf16(text));
  };
  const QByteArray file = compound(master(colInfo + dimensions(3, 2) + formatted(1, 0, 21, "居間") +
                                          formatted(2, 1, 22, "○") + window));
  const QByteArray rooms = substreams(workbookStream(xls::withSheetTexts(file, kRooms, {{"室名"}, {"書斎"}, {"", ""}})))
                               .at(kRooms);
  EXPECT_TRUE(rooms.contains(colInfo));
  EXPECT_TRUE(rooms.endsWith(window + eof()));
  EXPECT_TRUE(rooms.contains(formatted(1, 0, 21, "書斎")));
  EXPECT_TRUE(rooms.contains(record(0x0201, le16(2) + le16(1) + le16(22))));  // emptied: a blank cell
  EXPECT_LT(rooms.indexOf(dimensions(3, 2)), rooms.indexOf(formatted(0, 0, 15, "室名")));
}

struct Rec {
  quint16 type;
  QByteArray data;
};

// Every record of a stream (or of a part of one), in order.
std::vector<Rec> records(const QByteArray& s) {
  std::vector<Rec> out;
  for (qint64 at = 0; at + 4 <= s.size();) {
    const quint16 len = qFromLittleEndian<quint16>(s.constData() + at + 2);
    out.push_back({qFromLittleEndian<quint16>(s.constData() + at), s.mid(at + 4, len)});
    at += 4 + len;
  }
  return out;
}

// Long texts go on in CONTINUE records: no record of the written workbook is longer than the format's
// 8,224 bytes, every CONTINUE opens with its flag byte, and no record ends between the two halves of a
// character outside the basic plane (𠮷), wherever the pairs fall on the split.
TEST(XlsSheetWrite, EveryRecordFitsTheFormatAndLongTextsSplitOnlyBetweenCharacters) {
  const QString pair = QStringLiteral("𠮷");
  const QList<QStringList> rows = {
      {QStringLiteral("室名"), QString(9000, QChar(0x5BA4))},
      {pair.repeated(16383), QStringLiteral("室") + pair.repeated(16383)},
      {QStringLiteral("書斎") + pair.repeated(5000) + QString(3000, QChar(0x5BA4)) + pair.repeated(3000)},
  };
  const QByteArray out = xls::withSheetTexts(compound(master()), kRooms, rows);
  const std::vector<Rec> all = records(workbookStream(out));
  for (const Rec& r : all) EXPECT_LE(r.data.size(), 8224) << "record " << r.type;

  const std::vector<Rec> rooms = records(substreams(workbookStream(out)).at(kRooms));
  int labels = 0, continues = 0;
  for (size_t i = 0; i < rooms.size(); ++i) {
    if (rooms[i].type != 0x0204 && rooms[i].type != 0x003C) continue;
    const bool first = rooms[i].type == 0x0204;
    ++(first ? labels : continues);
    if (!first) {
      EXPECT_EQ(rooms[i].data.front(), '\x01') << "CONTINUE " << i;
    }
    const QByteArray& d = rooms[i].data;
    const bool more = i + 1 < rooms.size() && rooms[i + 1].type == 0x003C;
    if (more && d.size() >= (first ? 11 : 3)) {
      EXPECT_FALSE(QChar::isHighSurrogate(qFromLittleEndian<quint16>(d.constData() + d.size() - 2)))
          << "record " << i << " ends inside a pair";
    }
  }
  EXPECT_EQ(labels, 5);
  EXPECT_GE(continues, 10);
  expectRows(*XlsWorkbook::read(out, "after.xls").findSheet(kRooms), rows);
}

// The rows that remain keep their ROW records (height, hidden flag, row format), each before its cells
// in its block of 32 rows; a row past the new last row loses its record.
TEST(XlsSheetWrite, RowsThatRemainKeepTheirHeightHiddenFlagAndFormat) {
  // row, first and last column + 1, height, flags (0x20 hidden, 0x40 custom height, 0x80 formatted), format
  const auto row = [](int r, int height, int flags, int xf) {
    return record(0x0208, le16(r) + le16(0) + le16(3) + le16(height) + le16(0) + le16(0) + le16(flags | 0x100) + le16(xf));
  };
  const QByteArray rowRecords = row(0, 600, 0x40, 15) + row(1, 255, 0x20, 15) + row(2, 255, 0x80, 21) +
                                row(40, 800, 0x40, 15) + row(45, 900, 0x20, 15);
  const QByteArray file = compound(master(dimensions(46, 3) + rowRecords + label(0, 0, "室名") + label(1, 0, "居間") +
                                          label(45, 0, "物置")));
  QList<QStringList> rows(42);
  rows[0] = QStringList{"室名", "居室区分"};
  rows[1] = QStringList{"書斎"};
  rows[40] = QStringList{"", "", "納戸"};
  const QByteArray out = xls::withSheetTexts(file, kRooms, rows);

  std::map<int, QByteArray> kept;
  std::vector<int> order;  // ROW records and cells by row, as they follow each other
  for (const Rec& r : records(substreams(workbookStream(out)).at(kRooms))) {
    if (r.type == 0x0208) kept[qFromLittleEndian<quint16>(r.data.constData())] = r.data;
    if (r.type == 0x0208 || r.type == 0x0204) order.push_back(qFromLittleEndian<quint16>(r.data.constData()) * 2 + (r.type == 0x0204));
  }
  const auto expected = [](int r, int first, int end, int height, int flags, int xf) {
    return le16(r) + le16(first) + le16(end) + le16(height) + le16(0) + le16(0) + le16(flags | 0x100) + le16(xf);
  };
  EXPECT_EQ(kept, (std::map<int, QByteArray>{{0, expected(0, 0, 2, 600, 0x40, 15)},
                                             {1, expected(1, 0, 1, 255, 0x20, 15)},
                                             {2, expected(2, 0, 0, 255, 0x80, 21)},
                                             {40, expected(40, 2, 3, 800, 0x40, 15)}}));
  // Rows 0-2 first, then their cells; row 40 opens the next block.
  EXPECT_EQ(order, (std::vector<int>{0, 2, 4, 1, 1, 3, 80, 81}));
  expectRows(*XlsWorkbook::read(out, "after.xls").findSheet(kRooms), rows);
  EXPECT_EQ(xls::withSheetTexts(out, kRooms, rows), out);
}

TEST(XlsSheetWrite, WhatTheFormatCannotHoldIsRefusedAndAnySizeItHoldsReadsBack) {
  // Eight columns: the file outgrows what the header's FAT list covers.
  const auto rows = [](int count, bool lastTyped) {
    QList<QStringList> out(count, QStringList(8, QStringLiteral("居室名前")));
    out.back() = lastTyped ? QStringList{"物置"} : QStringList(8, "");
    return out;
  };
  const struct Case {
    const char* name;
    QList<QStringList> rows;
    QString refused;  // empty: written
  } cases[] = {
      {"65,536 rows, the last typed", rows(65536, true), ""},
      {"65,537 rows, the last empty", rows(65537, false), ""},
      {"65,537 rows, the last typed", rows(65537, true),
       "1 つのシートに書ける行は 65,536 行までですが、65,537 行あります"},
      {"257 columns", {QStringList(257, "x")}, "1 つのシートに書ける列は 256 列までですが、257 列あります"},
      {"a text longer than a record", {{QString(9000, QChar(0x5BA4))}}, ""},
      {"a text longer than a cell holds", {{"室名"}, {QString(32768, 'a')}},
       "1 つのセルに書ける文字は 32,767 文字までですが、2 行目に 32,768 文字のセルがあります"},
  };
  const QByteArray file = compound(master());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.refused.isEmpty()) {
      try {
        xls::withSheetTexts(file, kRooms, c.rows);
        ADD_FAILURE() << "written";
      } catch (const xls::WriteRefused& e) {
        EXPECT_EQ(e.reason(), c.refused);
      }
      continue;
    }
    const XlsWorkbook after = XlsWorkbook::read(xls::withSheetTexts(file, kRooms, c.rows), "after.xls");
    const XlsSheet& s = *after.findSheet(kRooms);
    const int last = int(c.rows.size()) - (c.rows.back().value(0).isEmpty() ? 2 : 1);
    EXPECT_EQ(s.text(last, 0), c.rows[last].value(0));
    EXPECT_EQ(s.text(last, 7), c.rows[last].value(7));
    EXPECT_EQ(s.text(0, 0), c.rows[0].value(0));
    EXPECT_EQ(s.rowCount(), last + 1);
    expectSameSheet(*XlsWorkbook::read(file, "").findSheet("ファンマスタ"), *after.findSheet("ファンマスタ"));
  }
}

TEST(XlsSheetWrite, AFileItCannotRewriteSafelyIsRefused) {
  std::vector<Sheet> shared(2);
  shared[0].wideName = kRooms;
  shared[1].wideName = QStringLiteral("ファンマスタ");
  const auto second = quint32(workbook(shared).lastIndexOf(bof(0x0010)));
  const QByteArray sharing = workbook(shared, {}, {second, second});  // both sheets on one substream
  const struct Case {
    const char* name;
    QByteArray file;
    QString refused;  // empty: damaged
  } cases[] = {
      {"no room sheet", compound(workbook({Sheet{"Fans", {}, 0, {}}})), "シート「居室マスタ」がありません"},
      {"a password", compound(workbook({Sheet{{}, {}, 0, kRooms}}, record(0x002F, le16(1)))), "パスワードで保護されています"},
      {"no workbook stream", compound(master(), QStringLiteral("Book")), "Excel 97-2003 ブック(.xls)ではありません"},
      {"two sheets on one substream", compound(sharing), ""},
      {"not a compound file", QByteArray(2048, 'x'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      xls::withSheetTexts(c.file, kRooms, kRows);
      ADD_FAILURE() << "written";
    } catch (const xls::WriteRefused& e) {
      EXPECT_EQ(e.reason(), c.refused);
    } catch (const xls::Damaged&) {
      EXPECT_TRUE(c.refused.isEmpty());
    }
  }
}

}  // namespace
