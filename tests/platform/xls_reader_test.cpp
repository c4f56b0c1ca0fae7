#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/XlsReader.h"
#include "tests/platform/XlsBuild.h"
#include "tests/support/TestSupport.h"

namespace {

using Kind = XlsSheet::Kind;

QString fixturePath() { return QStringLiteral(TV_BINARY_DIR "/fixtures/xls_fixtures.xls"); }

const XlsWorkbook& fixtures() {
  static const XlsWorkbook book = XlsWorkbook::load(fixturePath());
  return book;
}

TEST(XlsReader, SheetsComeInWorkbookOrderWithTheirJapaneseCaptions) {
  EXPECT_EQ(fixtures().captions(), QStringList({"値", "キー欠け", "見出し欠け", "短い行", "見出し先頭空"}));
  EXPECT_EQ(fixtures().path(), fixturePath());
}

TEST(XlsReader, CellValuesReadAsTextInGeneralNumberFormat) {
  const XlsSheet* s = fixtures().findSheet("値");
  ASSERT_NE(s, nullptr);
  struct Case {
    int row, col;
    Kind kind;
    const char* text;
    const char* what;
  };
  const std::vector<Case> cases = {
      {1, 0, Kind::Number, "12000", "whole number"},
      {2, 0, Kind::Number, "0", "zero"},
      {1, 1, Kind::Number, "2.4", "decimal"},
      {2, 1, Kind::Number, "0.1", "decimal below one"},
      {1, 6, Kind::Number, "-3", "negative whole number"},
      {2, 6, Kind::Number, "-0.5", "negative decimal"},
      {1, 7, Kind::Number, "123456789012", "whole number beyond 32 bits"},
      {2, 7, Kind::Number, "1234567.89", "long decimal"},
      {1, 2, Kind::Text, "F001", "code"},
      {1, 3, Kind::Text, "007", "leading-zero code kept as text"},
      {2, 3, Kind::Text, "12", "number-like text stays text"},
      {2, 2, Kind::Text, "○", "mark"},
      {1, 4, Kind::Text, "給気 ファン", "text with a blank"},
      {2, 4, Kind::Text, " ", "single blank"},
      {1, 5, Kind::Number, "3", "formula cell gives its stored result"},
      {2, 5, Kind::Number, "24000", "formula cell referring to a cell"},
      {3, 1, Kind::Missing, "", "gap inside a row"},
      {3, 3, Kind::Missing, "", "past a short row's end"},
      {9, 0, Kind::Missing, "", "below the last row"},
      {0, 40, Kind::Missing, "", "right of the last column"},
      {-1, 0, Kind::Missing, "", "negative row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(s->kind(c.row, c.col), c.kind);
    EXPECT_EQ(s->exists(c.row, c.col), c.kind != Kind::Missing);
    EXPECT_EQ(s->text(c.row, c.col), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(s->rowCount(), 4);
  EXPECT_EQ(s->colCount(), 8);
}

TEST(XlsReader, FindSheetTakesTheFirstExactCaption) {
  XlsSheet a("Fan"), b("fan"), c("Fan");
  a.setCell(0, 0, "first");
  b.setCell(0, 0, "lower");
  c.setCell(0, 0, "second");
  const XlsWorkbook book({a, b, c});
  ASSERT_NE(book.findSheet("Fan"), nullptr);
  EXPECT_EQ(book.findSheet("Fan")->text(0, 0), "first");
  EXPECT_EQ(book.findSheet("fan")->text(0, 0), "lower");
  EXPECT_EQ(book.findSheet("FAN"), nullptr);
  EXPECT_EQ(book.findSheet("Fan "), nullptr);
}

TEST(XlsReader, UnreadableFilesThrowNamingFileAndReason) {
  testsupport::TempDir tmp;
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(tmp.path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  QByteArray truncated;
  {
    QFile f(fixturePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    truncated = f.read(700);  // a valid container header, cut off
  }
  struct Case {
    QString path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {tmp.path("ない.xls"), "ファイルがありません"},
      {tmp.path(), "ファイルではありません"},
      {write("text.xls", "ファンCD,品番\nF001,TV-1\n"), "Excel 97-2003 ブック(.xls)ではありません"},
      {write("empty.xls", ""), "Excel 97-2003 ブック(.xls)ではありません"},
      {write("truncated.xls", truncated), "ファイルが壊れています"},
  };
  testsupport::makeSpecial(tmp.path("fifo.xls"), testsupport::Special::Fifo);
  testsupport::makeSpecial(tmp.path("zero.xls"), testsupport::Special::EndlessDevice);
  cases.push_back({tmp.path("fifo.xls"), "ファイルではありません"});
  cases.push_back({tmp.path("zero.xls"), "ファイルではありません"});
  const testsupport::NoHang guard(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    try {
      XlsWorkbook::load(c.path);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      const QString msg = QString::fromUtf8(e.what());
      EXPECT_TRUE(msg.startsWith("マスタファイルを読み込めません: " + c.path + " (")) << e.what();
      EXPECT_TRUE(msg.contains(QString::fromUtf8(c.reason))) << e.what();
      EXPECT_TRUE(msg.endsWith(")")) << e.what();
    }
  }
}

// A master beyond the size any real one has is refused by its size; one the memory the program may take
// cannot hold gets the reason, never the allocator's own words. The child limits its address space to
// what it uses plus a little; the files are sparse, so they cost no disk.
TEST(XlsReader, AMasterTooLargeIsRefusedInPlainJapanese) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("Tolvernaxis_Master.xls");
  struct Case {
    qint64 size;
    bool limitMemory;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {qint64(3) << 30, false, "ファイルが大きすぎます(3072 MB。読み込めるのは 256 MB までです)"},
      {qint64(200) << 20, true, "メモリが不足しています"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(xlsbuild::compound(xlsbuild::workbook({{"S", {}}})));
      ASSERT_TRUE(f.resize(c.size));
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      if (c.limitMemory) {
        QFile status("/proc/self/status");
        qint64 used = 0;
        if (status.open(QIODevice::ReadOnly))
          for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:")) used = line.mid(7).trimmed().split(' ').value(0).toLongLong() << 10;
        const rlimit limit{rlim_t(used + (qint64(64) << 20)), rlim_t(used + (qint64(64) << 20))};
        if (used == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
      }
      try {
        XlsWorkbook::load(path);
      } catch (const std::runtime_error& e) {
        _exit(QString::fromUtf8(e.what()) == "マスタファイルを読み込めません: " + path + " (" + c.reason + ")" ? 0 : 1);
      } catch (...) {
        _exit(2);
      }
      _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another message, 2: another exception, 3: no limit, 4: read";
  }
}

// A one-sheet workbook whose sheet holds one number, and the same with its parts changed.
QByteArray goodStream() {
  using namespace xlsbuild;
  return workbook({{"S", record(0x0203, cell(0, 0) + leDouble(1.5))}});
}

QString loadError(const QByteArray& bytes) {
  try {
    XlsWorkbook::read(bytes, QStringLiteral("/m/マスタ.xls"));
  } catch (const std::runtime_error& e) {
    return QString::fromUtf8(e.what());
  }
  return QStringLiteral("(read)");
}

TEST(XlsReader, DamagedAndHostileFilesGiveAnErrorNeverATrustedRead) {
  using namespace xlsbuild;
  const QByteArray good = compound(goodStream());
  const QByteArray small = compound(goodStream(), "Workbook", true);  // the stream in the mini stream
  // the bases of the cases read
  ASSERT_EQ(XlsWorkbook::read(good, "g.xls").sheet(0).text(0, 0), "1.5");
  ASSERT_EQ(XlsWorkbook::read(small, "s.xls").sheet(0).text(0, 0), "1.5");

  const auto changed = [&](auto change) {
    QByteArray b = good;
    change(b);
    return b;
  };
  const auto sst = [](const QByteArray& strings, int count) {
    return record(0x00FC, le32(count) + le32(count) + strings);
  };
  const QByteArray twoSectors = QByteArray(600, '\0');  // a stream over two sectors, for chain cases
  const QString damaged = "ファイルが壊れています";
  const QString old = "Excel 5.0/95 以前の形式のブックには対応していません";
  struct Case {
    const char* what;
    QByteArray bytes;
    QString reason;
  };
  const std::vector<Case> cases = {
      {"directory chain loops", changed([](QByteArray& b) { set32(b, kFatAt + 4, 1); }), damaged},
      {"directory tree loops",
       changed([](QByteArray& b) {
         b.replace(entryAt(1), 16, utf16("Workbooq"));  // not found first, so the walk goes on
         set32(b, entryAt(2) + 0x44, 2);
       }),
       damaged},
      {"stream larger than the file", changed([](QByteArray& b) { set32(b, entryAt(1) + 0x78, 0x7FFFFFF0); }),
       damaged},
      {"stream chain ends early",
       [&] {
         QByteArray b = compound(goodStream() + twoSectors);
         set32(b, kFatAt + 8, kEnd);
         return b;
       }(),
       damaged},
      {"sector number beyond the file",
       [&] {
         QByteArray b = compound(goodStream() + twoSectors);
         set32(b, kFatAt + 8, 5000);
         return b;
       }(),
       damaged},
      {"mini sector beyond the mini stream",
       [&] {
         QByteArray b = small;
         set32(b, kStreamAt, 40);  // the mini FAT's first entry
         return b;
       }(),
       damaged},
      {"mini stream larger than the file",
       [&] {
         QByteArray b = small;
         set32(b, entryAt(0) + 0x78, 0x7FFFFFF0);
         return b;
       }(),
       damaged},
      {"FAT sector count beyond the file", changed([](QByteArray& b) { set32(b, 0x2C, 1000); }), damaged},
      {"FAT sector beyond the file", changed([](QByteArray& b) { set32(b, 0x4C, 77); }), damaged},
      {"unknown sector size", changed([](QByteArray& b) { set16(b, 0x1E, 7); }), damaged},
      {"record longer than the stream",
       [&] {
         QByteArray s = goodStream();
         set16(s, s.size() - 2, 200);  // the sheet's EOF claims 200 bytes
         return compound(s);
       }(),
       damaged},
      {"string index beyond the string table",
       compound(workbook({{"S", record(0x00FD, cell(0, 0) + le32(1))}}, sst(le16(1) + '\0' + "a", 1))), damaged},
      {"string longer than its record",
       compound(workbook({{"S", {}}}, sst(le16(100) + '\0' + "abc", 1))), damaged},
      {"phonetic data longer than the string table",
       compound(workbook({{"S", {}}}, sst(le16(1) + '\x04' + le32(0x7FFFFFFF) + "a", 1))), damaged},
      {"two sheets on one substream", compound(workbook({{"A", {}}, {"B", {}}}, {}, {70, 70})), damaged},
      {"sheet offset beyond the stream", compound(workbook({{"A", {}}}, {}, {0x7FFFFFFF})), damaged},
      {"sheet without its end", compound(workbook({{"A", bof(0x0020) + bof(0x0020)}})), damaged},
      {"cell beyond the last column", compound(workbook({{"A", record(0x0203, cell(0, 256) + leDouble(1))}})),
       damaged},
      {"blank cells running past the last column",
       compound(workbook({{"A", record(0x00BE, le16(0) + le16(250) + QByteArray(20, '\0') + le16(259))}})), damaged},
      {"cell record too short", compound(workbook({{"A", record(0x0203, cell(0, 0))}})), damaged},
      {"workbook without its end", compound(bof(0x0005)), damaged},
      {"no BOF first", compound(eof() + goodStream()), damaged},
      {"Excel 5.0 workbook", compound(bof(0x0005, 0x0500) + eof()), old},
      {"Excel 5.0 stream name", compound(goodStream(), "Book"), old},
      {"password", compound(workbook({{"S", {}}}, record(0x002F, QByteArray(6, '\1')))),
       "パスワードで保護されています"},
      {"compound file of another program", compound(goodStream(), "WordDocument"),
       "Excel 97-2003 ブック(.xls)ではありません"},
      {"header only", good.left(512), damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(loadError(c.bytes), "マスタファイルを読み込めません: /m/マスタ.xls (" + c.reason + ")");
  }
}

// Records LibreOffice does not write but other programs do: strings whose characters change from 8 to 16
// bits across a CONTINUE, rich-text and phonetic data to skip, a formula text split over records,
// charts inside a sheet, records of unknown kinds.
TEST(XlsReader, RecordsOfEveryKindAndSplitStrings) {
  using namespace xlsbuild;
  // String table: "ab" with one rich-text run and 6 bytes of phonetic data; "xyz日本" whose last two
  // characters go on, 16-bit, in a CONTINUE; "end" after them; "runs" whose run data crosses a record.
  const QByteArray sst = record(0x00FC, le32(4) + le32(4) + le16(2) + '\x0C' + le16(1) + le32(6) + "ab" +
                                            le32(0) + QByteArray(6, 'p') + le16(5) + '\0' + "xyz") +
                         record(0x003C, QByteArray(1, '\1') + utf16("日本") + le16(3) + '\0' + "end" + le16(4) +
                                            '\x08' + le16(2) + "runs" + le32(0)) +
                         record(0x003C, le32(0));
  const auto rk = [](quint32 v) { return le16(15) + le32(v); };
  const QByteArray cells =
      record(0x00FD, cell(0, 0) + le32(0)) + record(0x00FD, cell(0, 1) + le32(1)) +
      record(0x00FD, cell(0, 2) + le32(2)) + record(0x00FD, cell(0, 3) + le32(3)) +
      // MULRK: whole number 7, -3 as hundredths (-300 / 100), 1.5 as a float's high bits
      record(0x00BD, le16(1) + le16(0) + rk((7 << 2) | 2) + rk(quint32(-300 * 4) | 3) + rk(0x3FF80000) + le16(2)) +
      record(0x027E, cell(1, 3) + le32((12345 << 2) | 3)) +  // 123.45
      record(0x00BE, le16(2) + le16(1) + le16(15) + le16(15) + le16(15) + le16(3)) +
      record(0x0205, cell(3, 0) + '\1' + '\0') + record(0x0205, cell(3, 1) + '\x07' + '\1') +
      record(0x0204, cell(3, 2) + le16(2) + '\1' + utf16("ラベル")) +  // only 2 of the 3 characters counted
      // a formula with a text result, a shared-formula record between, the text split with a width change
      record(0x0006, cell(4, 0) + QByteArray(6, '\0') + le16(0xFFFF) + le16(0) + le32(0) + le16(0)) +
      record(0x04BC, QByteArray(10, '\0')) + record(0x0207, le16(4) + '\0' + "ab") +
      record(0x003C, QByteArray(1, '\1') + utf16("日本")) +
      // a formula with a text result and no STRING after it, then boolean, error, empty and number results
      record(0x0006, cell(4, 1) + QByteArray(6, '\0') + le16(0xFFFF) + le16(0) + le32(0) + le16(0)) +
      record(0x0006, cell(4, 2) + '\1' + '\0' + '\0' + QByteArray(3, '\0') + le16(0xFFFF) + QByteArray(8, '\0')) +
      record(0x0006, cell(4, 3) + '\2' + '\0' + '\x2A' + QByteArray(3, '\0') + le16(0xFFFF) + QByteArray(8, '\0')) +
      record(0x0006, cell(4, 4) + '\3' + QByteArray(5, '\0') + le16(0xFFFF) + QByteArray(8, '\0')) +
      record(0x0006, cell(4, 5) + leDouble(0.25) + QByteArray(8, '\0')) +
      record(0x0207, le16(1) + '\0' + "z") +  // a STRING after a number result belongs to no cell
      // a chart inside the sheet: its records are not the sheet's
      bof(0x0020) + record(0x0203, cell(9, 9) + leDouble(1)) + eof() + record(0x0999, "unknown") +
      record(0x0203, cell(5, 0) + leDouble(-2.5e-7)) + record(0x0203, cell(5, 0) + leDouble(8));  // later wins

  const XlsWorkbook book = XlsWorkbook::read(compound(workbook({{"Sheet1", cells}, {"Hidden", {}, 1}, {"VeryHidden", {}, 2}}, sst)), "b.xls");
  ASSERT_EQ(book.captions(), QStringList({"Sheet1", "Hidden", "VeryHidden"}));
  const XlsSheet& s = book.sheet(0);
  const std::vector<std::vector<const char*>> expected = {
      {"ab", "xyz日本", "end", "runs", nullptr, nullptr},
      {"7", "-3", "1.5", "123.45", nullptr, nullptr},
      {nullptr, "", "", "", nullptr, nullptr},
      {"TRUE", "#DIV/0!", "ラベ", nullptr, nullptr, nullptr},
      {"ab日本", "", "FALSE", "#N/A", "", "0.25"},
      {"8", nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  for (int r = 0; r < int(expected.size()); ++r)
    for (int c = 0; c < int(expected[size_t(r)].size()); ++c) {
      SCOPED_TRACE(testing::Message() << "row " << r << " col " << c);
      const char* want = expected[size_t(r)][size_t(c)];
      EXPECT_EQ(s.exists(r, c), want != nullptr);
      EXPECT_EQ(s.text(r, c), QString::fromUtf8(want ? want : ""));
    }
  EXPECT_EQ(s.kind(1, 3), Kind::Number);
  EXPECT_EQ(s.kind(4, 5), Kind::Number);
  EXPECT_EQ(s.kind(4, 0), Kind::Text);
  EXPECT_EQ(s.rowCount(), 6);
  EXPECT_EQ(s.colCount(), 6);
  EXPECT_FALSE(s.exists(9, 9));
}

}  // namespace
