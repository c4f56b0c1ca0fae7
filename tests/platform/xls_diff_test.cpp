// The reader against LibreOffice's own reading of the same .xls files (made by LibreOffice from the
// flat ODS sources in tests/platform/xlsdiff): every cell of every sheet, compared with LibreOffice's
// CSV export of that sheet.
#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "platform/NumText.h"
#include "platform/XlsReader.h"
#include "tests/support/TestSupport.h"

namespace {

const QString kDir = QStringLiteral(TV_BINARY_DIR "/fixtures/xlsdiff");

std::vector<QStringList> readCsv(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "no CSV export " << path.toStdString();
    return {};
  }
  const QString text = QString::fromUtf8(f.readAll());
  std::vector<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += ch;
        ++i;
      } else if (ch == u'"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == u'"') {
      quoted = true;
    } else if (ch == u',') {
      row << field;
      field.clear();
    } else if (ch == u'\n') {
      row << field;
      rows.push_back(row);
      row.clear();
      field.clear();
    } else if (ch != u'\r') {
      field += ch;
    }
  }
  return rows;
}

// Whether LibreOffice's CSV field shows the same value as our cell. Its export writes numbers with
// up to 17 digits, booleans as 1 and 0.
bool same(const XlsSheet& s, int r, int c, const QString& lo) {
  const QString ours = s.text(r, c);
  if (s.kind(r, c) == XlsSheet::Kind::Number) {
    double theirs = 0;
    return numtext::tryParse(lo, theirs) && numtext::general(theirs) == numtext::general(numtext::parse(ours));
  }
  if (ours == "TRUE" || ours == "FALSE") return lo == (ours == "TRUE" ? "1" : "0");
  return lo == ours;
}

XlsWorkbook compareWithLibreOffice(const QString& stem, const QStringList& captions) {
  XlsWorkbook book = XlsWorkbook::load(kDir + "/" + stem + ".xls");
  EXPECT_EQ(book.captions(), captions);
  for (int i = 0; i < book.sheetCount(); ++i) {
    const XlsSheet& s = book.sheet(i);
    SCOPED_TRACE(s.caption().toStdString());
    const auto csv = readCsv(kDir + "/csv/" + stem + "-" + s.caption() + ".csv");
    int rows = std::max(s.rowCount(), int(csv.size()));
    int wrong = 0;
    for (int r = 0; r < rows; ++r) {
      const QStringList lo = r < int(csv.size()) ? csv[size_t(r)] : QStringList();
      for (int c = 0; c < std::max(s.colCount(), int(lo.size())); ++c) {
        const QString theirs = c < lo.size() ? lo[c] : QString();
        if (same(s, r, c, theirs)) continue;
        if (++wrong <= 10)
          ADD_FAILURE() << "row " << r << " col " << c << ": ours \"" << s.text(r, c).left(80).toStdString()
                        << "\", LibreOffice \"" << theirs.left(80).toStdString() << "\"";
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  return book;
}

TEST(XlsDiff, CellsOfEveryKindReadAsLibreOfficeReadsThem) {
  compareWithLibreOffice("features", {"書式付き空白", "数式", "数値", "文字列", "隠しシート"});
}

TEST(XlsDiff, LargeSheetWithLongAndManyStringsReadsAsLibreOfficeReadsIt) {
  const XlsWorkbook book = compareWithLibreOffice("big", {"大量"});
  ASSERT_EQ(book.sheetCount(), 1);
  const XlsSheet& s = book.sheet(0);
  EXPECT_EQ(s.rowCount(), 30500);
  EXPECT_EQ(s.text(30499, 0), "K30499");
  EXPECT_EQ(s.text(5, 5).size(), 5002);  // a text longer than one record of the string table
}

}  // namespace
