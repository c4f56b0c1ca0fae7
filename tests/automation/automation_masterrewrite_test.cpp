// The room master's write-back into the user's .xls file, by the program itself: what the user set on
// the file (permissions, a symbolic link, read-only) and everything outside the room sheet survive it,
// and the office reads the result as the program does.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "automation/MasterCheck.h"
#include "automation/MasterSave.h"
#include "platform/XlsReader.h"
#include "platform/XlsSheetWrite.h"
#include "tests/platform/XlsBuild.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace automation {
namespace {

using testing::fileBytes;
using testing::makeWorkbook;

// Fans and hoods whose part numbers are formulas (or plain texts), and the room master; with formulas,
// the hoods also hold =NOW(). LibreOffice never writes the stored text result of a formula.
QByteArray handMadeStream(bool formulas) {
  using namespace xlsbuild;
  const auto partNumber = [&](int row, int col, const QByteArray& a, const QByteArray& b) {
    return formulas ? textFormula(row, col, a, b) : label(row, col, QString::fromLatin1(a + b));
  };
  // The office takes a sheet's cells only after its DIMENSIONS record.
  const QByteArray dimensions = record(0x0200, le32(0) + le32(3) + le16(0) + le16(4) + le16(0));
  std::vector<xlsbuild::Sheet> sheets(3);
  sheets[0].wideName = QStringLiteral("ファンマスタ");
  sheets[0].cells = dimensions + label(0, 0, "CD") + label(0, 1, "品番") + label(0, 2, "単価") + label(1, 0, "F1") +
                    partNumber(1, 1, "TV-", "HS100") + number(1, 2, 12000);
  sheets[1].wideName = QStringLiteral("居室マスタ");
  sheets[1].cells = dimensions + label(0, 0, "室名") + label(0, 1, "居室区分") + label(1, 0, "居間") + label(1, 1, "○");
  sheets[2].wideName = QStringLiteral("フードマスタ");
  sheets[2].cells = dimensions + label(0, 0, "CD") + label(0, 2, "品番") + label(1, 0, "H1") + number(1, 1, 2) +
                    partNumber(1, 2, "VH-", "100") + (formulas ? nowFormula(1, 3, 46000.25) : number(1, 3, 46000.25));
  return workbook(sheets);
}
QByteArray handMadeMaster(bool formulas) {
  // The office detects the workbook in the mini stream.
  return xlsbuild::compound(handMadeStream(formulas), QStringLiteral("Workbook"), true);
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class MasterRewrite : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { shutdownOffice(); }
  testsupport::TempDir dir;
};

TEST_F(MasterRewrite, KeepsPermissionsWritesThroughALinkAndRefusesAReadOnlyMaster) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("共有/MasterData"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("program/MasterData"));
  const QString real = dir.path("共有/MasterData/Tolvernaxis_Master.xls");
  const QString link = dir.path("program/MasterData/Tolvernaxis_Master.xls");
  makeWorkbook(real, {{"ファンマスタ", {{"CD"}, {"F1"}}}, {"居室マスタ", {{"室名"}, {"居間"}}}});
  QFile::remove(real + ".fods");
  const QFileDevice::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
  const QFileDevice::Permissions whose = ~QFileDevice::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
  ASSERT_TRUE(QFile::setPermissions(real, shared));
  ASSERT_TRUE(QFile::link("../../共有/MasterData/Tolvernaxis_Master.xls", link));

  const QList<QStringList> rows = {{"室名", "居室区分"}, {"書斎", "○"}};
  replaceSheet(link, "居室マスタ", rows);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(readSheet(real, "居室マスタ"), rows);
  EXPECT_EQ(readSheet(real, "ファンマスタ"), (QList<QStringList>{{"CD"}, {"F1"}}));
  EXPECT_EQ(QFile::permissions(real) & whose, shared);
  EXPECT_EQ(QDir(dir.path("共有/MasterData")).entryList(QDir::Files | QDir::Hidden), QStringList{"Tolvernaxis_Master.xls"});
  EXPECT_EQ(QDir(dir.path("program/MasterData")).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{"Tolvernaxis_Master.xls"});

  // Made read-only by its user: refused as it would be to an ordinary user, root included.
  const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(real, readOnly));
  const QByteArray before = fileBytes(real);
  for (const QString& path : {real, link}) {
    try {
      replaceSheet(path, "居室マスタ", {{"室名"}, {"物置"}});
      ADD_FAILURE() << "written through " << path.toStdString();
    } catch (const Error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("%1 を書き換えられません。(読み取り専用のファイルです)").arg(path));
    }
  }
  EXPECT_EQ(fileBytes(real), before);
  EXPECT_EQ(QFile::permissions(real) & whose, readOnly);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// Formulas whose results are texts and =NOW() on other sheets: the program writes the room sheet itself,
// so every other sheet reads back as it was, by the program and by the office.
TEST_F(MasterRewrite, AMasterWithTextFormulasAndNowIsSavedWithEveryOtherSheetAsItWas) {
  const QString path = dir.path("Tolvernaxis_Master.xls"), copy = dir.path("before.xls");
  writeFile(path, handMadeMaster(true));
  writeFile(copy, handMadeMaster(true));
  // A text longer than one record holds goes on in the records after it.
  const QList<QStringList> rows = {{"室名", "居室区分"}, {"書斎", "○"}, {"納戸", ""}, {QString(5000, QChar(0x5BA4)), "○"}};
  replaceSheet(path, "居室マスタ", rows);
  const XlsWorkbook before = XlsWorkbook::load(copy), after = XlsWorkbook::load(path);
  EXPECT_EQ(firstChangeOutside(before, after, "居室マスタ"), "");
  EXPECT_EQ(after.findSheet("ファンマスタ")->text(1, 1), "TV-HS100");
  EXPECT_EQ(after.findSheet("フードマスタ")->text(1, 3), "46000.25");
  EXPECT_EQ(firstMismatch(*after.findSheet("居室マスタ"), rows), "");
  EXPECT_EQ(readSheet(path, "ファンマスタ"), readSheet(copy, "ファンマスタ"));
  // The office works =NOW() out again on every load, from either file.
  QList<QStringList> hoods = readSheet(path, "フードマスタ"), hoodsBefore = readSheet(copy, "フードマスタ");
  EXPECT_GT(hoods[1][3].toDouble(), 46000.25);
  hoods[1][3] = hoodsBefore[1][3] = "NOW()";
  EXPECT_EQ(hoods, hoodsBefore);
  EXPECT_EQ(readSheet(path, "居室マスタ"), rows);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"Tolvernaxis_Master.xls", "before.xls"}));
}

TEST_F(MasterRewrite, AMasterWithMacrosKeepsThemByteForByte) {
  using namespace xlsbuild;
  QByteArray module(6000, '\0'), project(300, '\0');
  for (int i = 0; i < module.size(); ++i) module[i] = char(i * 7 + i / 251);
  for (int i = 0; i < project.size(); ++i) project[i] = char(255 - i * 3);
  const QString path = dir.path("Tolvernaxis_Master.xls");
  writeFile(path, compoundTree({streamNode("Workbook", handMadeStream(false)),
                                storageNode("_VBA_PROJECT_CUR", {streamNode("PROJECT", project),
                                                                 storageNode("VBA", {streamNode("Module1", module)})})}));
  const QList<QStringList> rows = {{"室名"}, {"書斎"}};
  replaceSheet(path, "居室マスタ", rows);
  const QByteArray after = fileBytes(path);
  EXPECT_TRUE(after.contains(module));
  EXPECT_TRUE(after.contains(project));
  EXPECT_EQ(readSheet(path, "居室マスタ"), rows);
  EXPECT_EQ(readSheet(path, "ファンマスタ").value(1).value(1), "TV-HS100");
}

TEST_F(MasterRewrite, MoreRowsThanASheetHoldsAreRefusedBeforeAnythingIsWritten) {
  const QString path = dir.path("Tolvernaxis_Master.xls");
  writeFile(path, handMadeMaster(false));
  const QByteArray before = fileBytes(path);
  try {
    replaceSheet(path, "居室マスタ", QList<QStringList>(65537, {"居間"}));
    ADD_FAILURE() << "replaced";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("%1 を書き換えられません。(1 つのシートに書ける行は 65,536 行までですが、65,537 行あります)").arg(path));
  }
  EXPECT_EQ(fileBytes(path), before);
}

// A save that starts while another is replacing the master waits for it and sees the file it wrote.
// What the other save throws fails this test; it never ends the test program.
TEST_F(MasterRewrite, SavesNeverInterleave) {
  const QString path = dir.path("Tolvernaxis_Master.xls");
  writeFile(path, handMadeMaster(false));
  std::atomic<bool> locked{false}, done{false};
  QString thrown;  // by the other save
  std::thread other([&] {
    try {
      const MasterLock lock(path);
      locked = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      writeMasterSheet(path, "居室マスタ", {{"室名"}, {"納戸"}});
    } catch (const std::exception& e) {
      thrown = QString::fromUtf8(e.what());
    } catch (...) {
      thrown = "an exception of no known type";
    }
    done = true;
  });
  struct Join {
    std::thread& t;
    ~Join() { t.join(); }
  } join{other};
  while (!locked && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (locked) {
    QElapsedTimer waited;
    waited.start();
    const MasterLock mine(path);
    EXPECT_GE(waited.elapsed(), 250);
    EXPECT_EQ(mine.bytes(), fileBytes(path));
    EXPECT_EQ(XlsWorkbook::read(mine.bytes(), path).findSheet("居室マスタ")->text(1, 0), "納戸");
  }
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(thrown, "") << "the other save threw";
}

// What the writer produced is read back before it replaces the master: a writer that touched another
// sheet, wrote other room texts or a file the program cannot read is refused, the master untouched.
TEST_F(MasterRewrite, AWriteThatReadsBackOtherwiseIsRefusedAndTheMasterKept) {
  const QString path = dir.path("Tolvernaxis_Master.xls");
  writeFile(path, handMadeMaster(false));
  const QByteArray before = fileBytes(path);
  const QList<QStringList> rows = {{"室名"}, {"書斎"}};
  const struct Case {
    const char* name;
    std::function<void(QByteArray&)> fault;
  } cases[] = {
      {"another sheet changed", [](QByteArray& b) { b = xls::withSheetTexts(b, "ファンマスタ", {{"CD"}, {"F9"}}); }},
      {"other room texts", [](QByteArray& b) { b = xls::withSheetTexts(b, "居室マスタ", {{"室名"}, {"書庫"}}); }},
      {"a cut file", [](QByteArray& b) { b.truncate(b.size() / 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plantWriterFault(c.fault);
    try {
      writeMasterSheet(path, "居室マスタ", rows);
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("%1 を書き換えられません。(保存すると").arg(path))) << e.message().toStdString();
      EXPECT_TRUE(e.message().endsWith(QStringLiteral("マスタファイルは元のままです)"))) << e.message().toStdString();
    }
    plantWriterFault({});
    EXPECT_EQ(fileBytes(path), before);
  }
  writeMasterSheet(path, "居室マスタ", rows);  // without the fault it is saved
  EXPECT_EQ(XlsWorkbook::load(path).findSheet("居室マスタ")->text(1, 0), "書斎");
}

// A master the reader refuses is refused with the reader's own reason.
TEST_F(MasterRewrite, AMasterTheReaderRefusesIsRefusedWithItsReason) {
  using namespace xlsbuild;
  std::vector<xlsbuild::Sheet> rooms(1);
  rooms[0].wideName = QStringLiteral("居室マスタ");
  const struct Case {
    const char* name;
    QByteArray file;
    QString reason;
  } cases[] = {
      {"a password", compound(workbook(rooms, record(0x002F, le16(1)))), "パスワードで保護されています"},
      {"Excel 5.0", compound(handMadeStream(false), QStringLiteral("Book")), "Excel 5.0/95 以前の形式のブックには対応していません"},
      {"cut short", handMadeMaster(false).left(1800), "ファイルが壊れています"},
  };
  const QString path = dir.path("Tolvernaxis_Master.xls");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, c.file);
    try {
      writeMasterSheet(path, "居室マスタ", {{"室名"}, {"書斎"}});
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("%1 を書き換えられません。(%2)").arg(path, c.reason));
    }
    EXPECT_EQ(fileBytes(path), c.file);
  }
}

// Height and visibility of the sheet's first rows as the office reads the file: "<height>|<visibility>".
QStringList officeRows(const QString& xls, const QString& sheet, int count, const QString& flat) {
  QFile::remove(flat);
  openHiddenWorkbook(xls)->saveAs(flat);
  QMap<QString, QString> heights;  // row style → height
  QStringList rows;
  QString style, inSheet;
  QXmlStreamReader r(fileBytes(flat));
  while (!r.atEnd() && rows.size() < count) {
    if (!r.readNextStartElement()) continue;
    const QString name = r.qualifiedName().toString();
    const auto a = r.attributes();
    if (name == "style:style") style = a.value("style:name").toString();
    if (name == "style:table-row-properties") heights[style] = a.value("style:row-height").toString();
    if (name == "table:table") inSheet = a.value("table:name").toString();
    if (name != "table:table-row" || inSheet != sheet) continue;
    const int repeat = std::max(1, a.value("table:number-rows-repeated").toInt());
    for (int i = 0; i < repeat && rows.size() < count; ++i)
      rows << heights.value(a.value("table:style-name").toString()) + "|" + a.value("table:visibility").toString();
  }
  return rows;
}

// The office sees the room sheet's row heights and hidden rows after a save as before it.
TEST_F(MasterRewrite, TheOfficeSeesTheSameRowHeightsAndHiddenRowsAfterASave) {
  using namespace xlsbuild;
  const auto row = [](int r, int height, int flags) {
    return record(0x0208, le16(r) + le16(0) + le16(1) + le16(height) + le16(0) + le16(0) + le16(flags | 0x100) + le16(15));
  };
  std::vector<xlsbuild::Sheet> sheets(2);
  sheets[0].wideName = QStringLiteral("居室マスタ");
  sheets[0].cells = record(0x0200, le32(0) + le32(4) + le16(0) + le16(1) + le16(0)) + row(0, 600, 0x40) +
                    row(1, 255, 0x20) + row(3, 900, 0x40) + label(0, 0, "室名") + label(1, 0, "居間") + label(3, 0, "納戸");
  sheets[1].wideName = QStringLiteral("ファンマスタ");
  sheets[1].cells = label(0, 0, "CD");
  const QString path = dir.path("Tolvernaxis_Master.xls");
  writeFile(path, compound(workbook(sheets), QStringLiteral("Workbook"), true));
  const QStringList before = officeRows(path, "居室マスタ", 4, dir.path("before.fods"));
  ASSERT_EQ(before.size(), 4);
  EXPECT_TRUE(before[1].endsWith("|collapse")) << before.join(' ').toStdString();
  EXPECT_NE(before[0], before[2]);
  EXPECT_NE(before[3], before[2]);

  writeMasterSheet(path, "居室マスタ", {{"室名"}, {"書斎"}, {"和室"}, {"物置"}});
  EXPECT_EQ(officeRows(path, "居室マスタ", 4, dir.path("after.fods")), before);
  EXPECT_EQ(readSheet(path, "居室マスタ"), (QList<QStringList>{{"室名"}, {"書斎"}, {"和室"}, {"物置"}}));
}

// Every other sheet reads back cell for cell as it read before, whether the office or the hand made it.
TEST_F(MasterRewrite, AMasterTheOfficeKeepsIsRewrittenWithEveryOtherSheetAsItWas) {
  const QString made = dir.path("made.xls"), byHand = dir.path("byhand.xls");
  makeWorkbook(made, {{"ファンマスタ", {{"CD", "品番", "", "単価"}, {"F1", "TV-HS100", "", "12000"}, {"F2", "", "x", "2.4"}}},
                      {"居室マスタ", {{"室名"}, {"居間"}}},
                      {"色マスタ", {{"CD", "色名"}, {"C1", "ホワイト"}, {"", ""}, {"C3", "ブラック"}}}});
  QFile::remove(made + ".fods");
  writeFile(byHand, handMadeMaster(false));
  const QString sample = dir.path("Tolvernaxis_Master.xls");  // the master shipped with the program
  ASSERT_TRUE(QFile::copy(TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls", sample));
  const QList<QStringList> rows = {{"室名", "居室区分"}, {"書斎", "○"}, {"", ""}};
  const QString copy = dir.path("before.xls");
  for (const QString& path : {made, byHand, sample}) {
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(path, copy));
    const XlsWorkbook before = XlsWorkbook::load(path);
    replaceSheet(path, "居室マスタ", rows);
    const XlsWorkbook after = XlsWorkbook::load(path);
    ASSERT_EQ(after.captions(), before.captions()) << path.toStdString();
    EXPECT_EQ(after.findSheet("居室マスタ")->text(1, 0), "書斎") << path.toStdString();
    for (int i = 0; i < before.sheetCount(); ++i) {
      const XlsSheet& a = before.sheet(i);
      const XlsSheet& b = after.sheet(i);
      if (a.caption() == "居室マスタ") continue;
      ASSERT_EQ(b.rowCount(), a.rowCount()) << a.caption().toStdString();
      ASSERT_EQ(b.colCount(), a.colCount()) << a.caption().toStdString();
      for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.colCount(); ++c) {
          EXPECT_EQ(b.exists(r, c), a.exists(r, c)) << a.caption().toStdString() << " " << r << "," << c;
          EXPECT_EQ(b.text(r, c), a.text(r, c)) << a.caption().toStdString() << " " << r << "," << c;
        }
      EXPECT_EQ(readSheet(path, a.caption()), readSheet(copy, a.caption())) << a.caption().toStdString();  // the office too
    }
    EXPECT_EQ(readSheet(path, "居室マスタ"), rows.mid(0, 2)) << path.toStdString();
  }
}

}  // namespace
}  // namespace automation
