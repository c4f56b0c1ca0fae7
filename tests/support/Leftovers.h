#pragma once
// What the tests of the program's cleanups plant in a temporary folder: leftovers of ended processes,
// links to another user's files, entries of another user.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace leftovers {

constexpr uid_t kNobody = 65534;

inline void plantFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("data");
}

inline void plantLink(const QString& target, const QString& at) {
  ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

inline bool present(const QString& path) {
  struct stat st {};
  return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline void giveAway(const QString& path) {
  ASSERT_EQ(lchown(QFile::encodeName(path).constData(), kNobody, kNobody), 0) << path.toStdString();
  if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
    for (const QString& e : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
      giveAway(path + '/' + e);
}

// The number of a process that has ended.
inline qint64 endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Files of another user's a link may lead to: they must stay whole.
struct Victim {
  testsupport::TempDir dir;
  Victim() {
    plantFile(dir.path("a.txt"));
    plantFile(dir.path("sub/b.txt"));
  }
  void expectWhole() const {
    EXPECT_TRUE(QFileInfo(dir.path("a.txt")).isFile()) << "a file a link led to was removed";
    EXPECT_TRUE(QFileInfo(dir.path("sub/b.txt")).isFile()) << "a file a link led to was removed";
  }
};

// Runs this test program again as a run of the program of its own: only the case `test` (a ChildProgram*
// one, which runs where `flag` is set), with `tmp` as its temporary folder. Its output; its process
// number in pid.
inline QString runChild(const QString& test, const char* flag, const QString& tmp, qint64& pid) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(flag, "1");
  env.insert("TMPDIR", tmp);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.start("/proc/self/exe", {"--gtest_filter=" + test});
  EXPECT_TRUE(child.waitForStarted());
  pid = child.processId();
  EXPECT_TRUE(child.waitForFinished(90000));
  EXPECT_EQ(child.exitCode(), 0);
  return QString::fromUtf8(child.readAllStandardOutput());
}

}  // namespace leftovers
