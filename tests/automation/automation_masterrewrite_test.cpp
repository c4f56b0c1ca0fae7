// The room master's write-back into the user's .xls file, through LibreOffice: what the user set on the
// file (permissions, a symbolic link, read-only) survives it.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "platform/XlsReader.h"
#include "tests/platform/XlsBuild.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace automation {
namespace {

using testing::fileBytes;
using testing::makeWorkbook;

// Hand-made records: LibreOffice never writes the stored text result of a formula.
QByteArray label(int row, int col, const QString& text) {
  using namespace xlsbuild;
  return record(0x0204, cell(row, col) + le16(int(text.size())) + '\1' + utf16(text));
}
QByteArray number(int row, int col, double value) {
  using namespace xlsbuild;
  return record(0x0203, cell(row, col) + leDouble(value));
}
// ="<a>"&"<b>" with its text result stored after it.
QByteArray textFormula(int row, int col, const QByteArray& a, const QByteArray& b) {
  using namespace xlsbuild;
  const QByteArray tokens = '\x17' + QByteArray(1, char(a.size())) + '\0' + a + '\x17' + char(b.size()) + '\0' + b + '\x08';
  return record(0x0006, cell(row, col) + QByteArray(6, '\0') + le16(0xFFFF) + le16(0) + le32(0) +
                            le16(int(tokens.size())) + tokens) +
         record(0x0207, le16(int(a.size() + b.size())) + '\0' + a + b);
}

// Fans and hoods whose part numbers are formulas (or plain texts), and the room master.
QByteArray handMadeMaster(bool formulas) {
  using namespace xlsbuild;
  const auto partNumber = [&](int row, int col, const QByteArray& a, const QByteArray& b) {
    return formulas ? textFormula(row, col, a, b) : label(row, col, QString::fromLatin1(a + b));
  };
  // The office takes a sheet's cells only after its DIMENSIONS record.
  const QByteArray dimensions = record(0x0200, le32(0) + le32(3) + le16(0) + le16(3) + le16(0));
  std::vector<xlsbuild::Sheet> sheets(3);
  sheets[0].wideName = QStringLiteral("ファンマスタ");
  sheets[0].cells = dimensions + label(0, 0, "CD") + label(0, 1, "品番") + label(0, 2, "単価") + label(1, 0, "F1") +
                    partNumber(1, 1, "TV-", "HS100") + number(1, 2, 12000);
  sheets[1].wideName = QStringLiteral("居室マスタ");
  sheets[1].cells = dimensions + label(0, 0, "室名") + label(0, 1, "居室区分") + label(1, 0, "居間") + label(1, 1, "○");
  sheets[2].wideName = QStringLiteral("フードマスタ");
  sheets[2].cells = dimensions + label(0, 0, "CD") + label(0, 2, "品番") + label(1, 0, "H1") + number(1, 1, 2) +
                    partNumber(1, 2, "VH-", "100");
  return compound(workbook(sheets), QStringLiteral("Workbook"), true);  // the office detects it in the mini stream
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

TEST_F(MasterRewrite, AMasterTheOfficeWouldChangeOutsideTheRoomSheetIsKept) {
  const QString path = dir.path("Tolvernaxis_Master.xls");
  writeFile(path, handMadeMaster(true));
  ASSERT_EQ(XlsWorkbook::load(path).findSheet("ファンマスタ")->text(1, 1), "TV-HS100");
  const QByteArray before = fileBytes(path);
  try {
    replaceSheet(path, "居室マスタ", {{"室名", "居室区分"}, {"書斎", "○"}});
    ADD_FAILURE() << "replaced";
  } catch (const Error& e) {
    const QString message = QString::fromUtf8(e.what());
    EXPECT_TRUE(message.startsWith(QStringLiteral("%1 を書き換えられません。(保存するとシート「ファンマスタ」のセル B2 が「TV-HS100」から").arg(path)))
        << message.toStdString();
  }
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tolvernaxis_Master.xls"});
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
  for (const QString& path : {made, byHand, sample}) {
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
    }
  }
}

}  // namespace
}  // namespace automation
