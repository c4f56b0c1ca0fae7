#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "platform/XlsReader.h"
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
      {1, 5, Kind::Missing, "", "formula cell (no cached value)"},
      {2, 5, Kind::Missing, "", "formula cell referring to a cell"},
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
  const std::vector<Case> cases = {
      {tmp.path("ない.xls"), "ファイルがありません"},
      {tmp.path(), "ファイルではありません"},
      {write("text.xls", "ファンCD,品番\nF001,TV-1\n"), "Excel 97-2003 ブック(.xls)ではありません"},
      {write("empty.xls", ""), "Excel 97-2003 ブック(.xls)ではありません"},
      {write("truncated.xls", truncated), "ファイルが壊れています"},
  };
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

}  // namespace
