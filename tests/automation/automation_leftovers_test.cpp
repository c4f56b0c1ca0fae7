// What killed runs of the program and ended offices leave in the shared temporary folders is removed:
// only the user's own, only of processes that have ended, and never what a link leads to.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "automation/lo/PipeFolders.h"
#include "tests/support/Leftovers.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace automation {
namespace {

using namespace leftovers;

// Run only as the child of the quick-copy tests (kept out of the test list): reads an .xlsx workbook twice,
// so that a quick copy is kept, in the temporary folder the test gave it, and ends normally.
TEST(ChildProgram, ThatKeepsAQuickCopy) {
  if (!qEnvironmentVariableIsSet("TV_QUICK_COPY_CHILD")) GTEST_SKIP() << "run by the QuickCopies tests";
  const QString book = QDir::temp().filePath("book/book.xlsx");
  QDir().mkpath(QFileInfo(book).absolutePath());
  testing::makeWorkbook(book, {{"表", {{"a"}}}});
  openHiddenWorkbook(book);
  openHiddenWorkbook(book);
  std::printf("copies kept: %s\n",
              qPrintable(QDir::temp().entryList({QStringLiteral("tolvernaxis-copies-%1-*").arg(getpid())}, QDir::Dirs).join(' ')));
  shutdownOffice();
}

// Runs that child with `tmp` as its temporary folder; its output.
QString keepAQuickCopy(const QString& tmp) {
  testsupport::ensureApp();
  qint64 pid = 0;
  const QString out = runChild("ChildProgram.ThatKeepsAQuickCopy", "TV_QUICK_COPY_CHILD", tmp, pid);
  EXPECT_TRUE(out.contains("copies kept: tolvernaxis-copies-")) << out.toStdString();
  EXPECT_EQ(QDir(tmp).entryList({QStringLiteral("tolvernaxis-copies-%1-*").arg(pid)}, QDir::AllEntries),
            QStringList())
      << "the run's own copies stay after it";
  return out;
}

TEST(QuickCopies, LeftoversOfKilledRunsGoWithoutFollowingLinks) {
  Victim victim, elsewhere;
  testsupport::TempDir tmp;
  const qint64 dead = endedProcess();
  const QString planted = tmp.path(QStringLiteral("tolvernaxis-copies-%1-abc").arg(dead));
  const QString left = tmp.path(QStringLiteral("tolvernaxis-copies-%1-Xy12Zw").arg(dead));
  const QString running = tmp.path(QStringLiteral("tolvernaxis-copies-%1-Ab34Cd").arg(getpid()));
  plantLink(victim.dir.path(), planted);
  plantFile(left + "/1.fods");
  plantLink(elsewhere.dir.path(), left + "/inner");
  plantLink(elsewhere.dir.path("a.txt"), left + "/2.fods");
  plantFile(running + "/1.fods");

  keepAQuickCopy(tmp.path());
  victim.expectWhole();
  elsewhere.expectWhole();
  EXPECT_FALSE(present(left)) << "a killed run's copies stay";
  EXPECT_TRUE(QFileInfo(running + "/1.fods").isFile()) << "the copies of a running program were removed";
}

TEST(QuickCopies, LeftoversOfAnotherUserStay) {
  if (geteuid() != 0) GTEST_SKIP() << "entries of another user can only be made by root";
  testsupport::TempDir tmp;
  const QString theirs = tmp.path(QStringLiteral("tolvernaxis-copies-%1-Qw56Er").arg(endedProcess()));
  plantFile(theirs + "/1.fods");
  giveAway(theirs);
  keepAQuickCopy(tmp.path());
  EXPECT_TRUE(QFileInfo(theirs + "/1.fods").isFile()) << "another user's folder was removed";
}

// A process that looks like an office listening in pipe folder `name`, until it is killed.
struct ListeningOffice {
  explicit ListeningOffice(const QString& name) {
    p.start("/bin/sh", {"-c", "read line", "soffice", QString::fromUtf8(lo::pipefolders::acceptArgument(name))});
    EXPECT_TRUE(p.waitForStarted());
  }
  ~ListeningOffice() {
    p.kill();
    p.waitForFinished();
  }
  QProcess p;
};

TEST(PipeFolders, OnlyThoseOfEndedOfficesGo) {
  testsupport::ensureApp();
  Victim victim;
  testsupport::TempDir base;
  const qint64 dead = endedProcess();
  const auto folder = [&](const QString& name) { return base.path(lo::pipefolders::folderName(name)); };
  const QString ended = QStringLiteral("tolvernaxis_%1_1").arg(dead), outlived = QStringLiteral("tolvernaxis_%1_2").arg(dead),
                linked = QStringLiteral("tolvernaxis_%1_3").arg(dead), running = QStringLiteral("tolvernaxis_%1_1").arg(getpid());
  plantFile(folder(ended) + "/socket");
  plantFile(folder(outlived) + "/socket");
  plantFile(folder(running) + "/socket");
  plantLink(victim.dir.path(), folder(linked));
  const QString otherUid = base.path(QStringLiteral("OSL_PIPE_%1_%2").arg(getuid() + 1).arg(ended));
  const QString notOurs = base.path(QStringLiteral("OSL_PIPE_%1_SingleOfficeIPC_%2").arg(getuid()).arg(dead));
  plantFile(otherUid + "/socket");
  plantFile(notOurs);
  ListeningOffice office(outlived);

  lo::pipefolders::removeEnded(base.path());
  EXPECT_FALSE(present(folder(ended))) << "an ended office's folder stays";
  EXPECT_TRUE(present(folder(outlived) + "/socket")) << "removed under an office that outlived its program";
  EXPECT_TRUE(present(folder(running) + "/socket")) << "removed under a running program";
  EXPECT_TRUE(present(otherUid + "/socket"));
  EXPECT_TRUE(present(notOurs));
  victim.expectWhole();
}

TEST(PipeFolders, ThoseOfAnotherUserStay) {
  if (geteuid() != 0) GTEST_SKIP() << "entries of another user can only be made by root";
  testsupport::TempDir base;
  const QString theirs = base.path(lo::pipefolders::folderName(QStringLiteral("tolvernaxis_%1_1").arg(endedProcess())));
  plantFile(theirs + "/socket");
  giveAway(theirs);
  lo::pipefolders::removeEnded(base.path());
  EXPECT_TRUE(present(theirs + "/socket")) << "another user's folder was removed";
}

}  // namespace
}  // namespace automation
