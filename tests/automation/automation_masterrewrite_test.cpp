// The room master's write-back into the user's .xls file, through LibreOffice: what the user set on the
// file (permissions, a symbolic link, read-only) survives it.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace automation {
namespace {

using testing::fileBytes;
using testing::makeWorkbook;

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

}  // namespace
}  // namespace automation
