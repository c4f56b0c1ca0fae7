// Office failures as the user reads them: the kind of failure in words, real paths, no source locations.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "automation/OfficeMessage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace automation {
namespace {

TEST(OfficeMessage, ReportsInPlainWords) {
  struct Case {
    QString reported, plain;
  };
  const std::vector<Case> cases = {
      {"SfxBaseModel::impl_store <file:///tmp/q/%E5%87%BA%E5%8A%9B.xlsx> failed: 0x440a(Error Area:Sfx "
       "Class:AlreadyExists Code:10) at ./sfx2/source/doc/sfxbasemodel.cxx:3207 at ./sfx2/source/doc/sfxbasemodel.cxx:1783",
       "同じ名前のファイルが表計算アプリケーションで開かれているか、すでにあります。"},
      {"failed: 0x507(Error Area:Io Class:Access Code:7)",
       "ファイルにアクセスできません(権限がないか、ほかのアプリケーションが使っています)。"},
      {"Unsupported URL <file:///tmp/%E9%9B%9B.xlsx>: \"type detection failed\"", "ファイルの形式を判別できません。"},
      {"cannot do <file:///tmp/%E9%9B%9B%20a.xlsx> at ./sc/source/ui/unoobj/docuno.cxx:12",
       "表計算アプリケーションからの報告: cannot do /tmp/雛 a.xlsx"},
      {" at ./sc/x.cxx:1", "表計算アプリケーションが理由を示しませんでした。"},
  };
  for (const Case& c : cases) EXPECT_EQ(plainOfficeReason(c.reported), c.plain) << c.reported.toStdString();
}

// A failed store in the user's terms: the file they chose, what stood in the way, what became of the old file.
TEST(OfficeMessage, StoreFailureSaysWhatTheUserCanDo) {
  const QString chosen = "/home/u/案件/家.xlsx";
  const QString head = "ファイル「/home/u/案件/家.xlsx」を保存できませんでした。\n";
  const QString full = "保存先のディスク(/home/u/案件)に空きがありません。不要なファイルを消して空きを作ってから、もう一度操作してください。";
  const QString readOnly = "保存先のフォルダ(/home/u/案件)は読み取り専用の場所にあるため、書き込めません。別の場所を選んでください。";
  const QString refused = "保存先のフォルダ(/home/u/案件)への書き込みが許可されていません。別の場所を選んでください。";
  const QString kept = "\n元のファイルはそのまま残っています。";
  const QString changed = "\n元のファイルは変わってしまいました。内容を確かめてください。";
  // what the office said of a full disk: a read failure naming a temporary file of its own
  const QString readFailure = "SfxBaseModel::impl_store <file:///home/u/%E6%A1%88%E4%BB%B6/.~lock.x> failed: 0x20f(Error "
                              "Area:Io Class:Read Code:15) at ./sfx2/source/doc/sfxbasemodel.cxx:3207";
  const QString inUse = "failed: 0x440a(Error Area:Sfx Class:AlreadyExists Code:10)";
  struct Case {
    StoreObstacle obstacle;
    std::optional<bool> oldKept;
    QString reported, plain;
  };
  const std::vector<Case> cases = {
      {StoreObstacle::DiskFull, std::nullopt, readFailure, head + full},
      {StoreObstacle::DiskFull, true, "failed: 0x507(Error Area:Io Class:Access Code:7)", head + full + kept},
      {StoreObstacle::DiskFull, false, readFailure, head + full + changed},
      {StoreObstacle::ReadOnlyPlace, true, readFailure, head + readOnly + kept},
      {StoreObstacle::FolderRefused, std::nullopt, "failed: 0x507(Error Area:Io Class:Access Code:7)", head + refused},
      // nothing in the way on disk: the office's reason, in words
      {StoreObstacle::None, std::nullopt, readFailure, head + "ファイルを読み込めません。"},
      // a reason that says what happened wins over what the disk looks like
      {StoreObstacle::DiskFull, true, inUse, head + "同じ名前のファイルが表計算アプリケーションで開かれているか、すでにあります。" + kept},
  };
  for (const Case& c : cases)
    EXPECT_EQ(storeFailure(chosen, c.obstacle, c.oldKept, c.reported), c.plain) << c.reported.toStdString();
}

class OfficeMessageOffice : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { shutdownOffice(); }
  testsupport::TempDir dir;
};

// The failure users met: a workbook stored where the office still shows another one.
TEST_F(OfficeMessageOffice, StoreOverAnOpenWorkbook) {
  const QString source = dir.path("雛形.xlsx");
  testing::makeWorkbook(source, {{"表紙", {{"a"}}}});
  const QString shown = dir.path("出力 1.xlsx");
  openHiddenWorkbook(source)->saveAs(shown);
  auto app = newApplication();
  app->workbooks().open(shown, 0, true);
  app->setVisible(true);
  try {
    openHiddenWorkbook(source)->saveAs(shown);
    ADD_FAILURE() << "stored over the open workbook";
  } catch (const Error& e) {
    const QString text = e.message();
    EXPECT_TRUE(text.contains(shown)) << text.toStdString();
    EXPECT_TRUE(text.contains("同じ名前のファイルが表計算アプリケーションで開かれているか")) << text.toStdString();
    for (const char* raw : {"file:", "%E", ".cxx", "0x"}) EXPECT_FALSE(text.contains(raw)) << text.toStdString();
  }
  app->quit();
}

// The office meets a full disk and a read-only place: the reason the user can act on, the file they
// chose, and their old file as it was.
TEST_F(OfficeMessageOffice, StoreOnAFullDiskOrAReadOnlyPlace) {
  const QString place = dir.path("小さなディスク");
  ASSERT_TRUE(QDir().mkpath(place));
  const QByteArray where = QFile::encodeName(place);
  if (mount("tmpfs", where.constData(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "a small disk cannot be mounted here (needs root): " << std::strerror(errno);
  struct Unmount {
    QByteArray where;
    ~Unmount() { umount2(where.constData(), MNT_DETACH); }
  } unmount{where};
  const QString source = dir.path("雛形.xlsx");
  testing::makeWorkbook(source, {{"表紙", {{"a", "b"}}}});
  auto book = openHiddenWorkbook(source);
  const QString old = place + "/出力.xlsx";
  book->saveAs(old);
  const QByteArray oldBytes = testing::fileBytes(old);
  {  // the rest of the disk filled
    QFile filler(place + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  }
  const QString folder = place;
  const QString full = "保存先のディスク(" + folder + ")に空きがありません。不要なファイルを消して空きを作ってから、もう一度操作してください。";
  const QString readOnly = "保存先のフォルダ(" + folder + ")は読み取り専用の場所にあるため、書き込めません。別の場所を選んでください。";
  const QString kept = "\n元のファイルはそのまま残っています。";
  struct Case {
    const char* what;
    QString file;
    bool readOnlyPlace;
    QString reason;
  };
  const std::vector<Case> cases = {
      {"new file, full disk", place + "/新規.xlsx", false, full},
      {"old file, full disk", old, false, full + kept},
      {"old file, read-only mount", old, true, readOnly + kept},
      {"new file, read-only mount", place + "/新規.xls", true, readOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.readOnlyPlace) {
      QFile::remove(place + "/filler");
      ASSERT_EQ(mount("tmpfs", where.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k"), 0) << std::strerror(errno);
    }
    try {
      book->saveAs(c.file);
      ADD_FAILURE() << "stored";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "ファイル「" + c.file + "」を保存できませんでした。\n" + c.reason);
    }
    EXPECT_EQ(testing::fileBytes(old), oldBytes);
    QStringList left = QDir(place).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("filler");
    EXPECT_EQ(left, QStringList({"出力.xlsx"})) << "nothing of the failed store is left";
  }
}

}  // namespace
}  // namespace automation
