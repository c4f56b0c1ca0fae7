// What killed runs of the program and ended offices leave in the shared temporary folders is removed:
// only the user's own, only of processes that have ended, and never what a link leads to.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "automation/lo/PipeFolders.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace automation {
namespace {

constexpr uid_t kNobody = 65534;

void write(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("data");
}

void link(const QString& target, const QString& at) {
  ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

bool present(const QString& path) {
  struct stat st {};
  return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void giveAway(const QString& path) {
  ASSERT_EQ(lchown(QFile::encodeName(path).constData(), kNobody, kNobody), 0) << path.toStdString();
  if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
    for (const QString& e : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      giveAway(path + '/' + e);
}

// The number of a process that has ended.
qint64 endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Files of another user's a link may lead to: they must stay whole.
struct Victim {
  testsupport::TempDir dir;
  Victim() {
    write(dir.path("a.txt"));
    write(dir.path("sub/b.txt"));
  }
  void expectWhole() const {
    EXPECT_TRUE(QFileInfo(dir.path("a.txt")).isFile()) << "a file a link led to was removed";
    EXPECT_TRUE(QFileInfo(dir.path("sub/b.txt")).isFile()) << "a file a link led to was removed";
  }
};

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
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TV_QUICK_COPY_CHILD", "1");
  env.insert("TMPDIR", tmp);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.start("/proc/self/exe", {"--gtest_filter=ChildProgram.ThatKeepsAQuickCopy"});
  EXPECT_TRUE(child.waitForStarted());
  const qint64 pid = child.processId();
  EXPECT_TRUE(child.waitForFinished(90000));
  EXPECT_EQ(child.exitCode(), 0);
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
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
  link(victim.dir.path(), planted);
  write(left + "/1.fods");
  link(elsewhere.dir.path(), left + "/inner");
  link(elsewhere.dir.path("a.txt"), left + "/2.fods");
  write(running + "/1.fods");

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
  write(theirs + "/1.fods");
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
  write(folder(ended) + "/socket");
  write(folder(outlived) + "/socket");
  write(folder(running) + "/socket");
  link(victim.dir.path(), folder(linked));
  const QString otherUid = base.path(QStringLiteral("OSL_PIPE_%1_%2").arg(getuid() + 1).arg(ended));
  const QString notOurs = base.path(QStringLiteral("OSL_PIPE_%1_SingleOfficeIPC_%2").arg(getuid()).arg(dead));
  write(otherUid + "/socket");
  write(notOurs);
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
  write(theirs + "/socket");
  giveAway(theirs);
  lo::pipefolders::removeEnded(base.path());
  EXPECT_TRUE(present(theirs + "/socket")) << "another user's folder was removed";
}

}  // namespace
}  // namespace automation
