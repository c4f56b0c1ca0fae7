// Starting and ending our office process: plain errors when it cannot start, and no process left
// behind, not even when the program dies without ending it.
#include "automation/LibreOffice.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace automation {
namespace {

// Processes of the group still running (dead ones waiting to be reaped do not count).
int running(qint64 group) {
  int count = 0;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // pid (comm) state ppid pgrp ...: comm may hold spaces, so read after the last ')'.
    const QStringList fields = QString::fromLatin1(stat.readAll()).section(')', -1).split(' ', Qt::SkipEmptyParts);
    if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z") ++count;
  }
  return count;
}

bool groupGone(qint64 group, int waitMs) {
  QElapsedTimer clock;
  clock.start();
  while (running(group) > 0) {
    if (clock.elapsed() > waitMs) return false;
    usleep(20000);
  }
  return true;
}

TEST(OfficeStart, FailureToStartSaysSo) {
  shutdownOffice();
  const std::vector<std::pair<QString, QString>> cases = {
      {"/nonexistent/soffice", "/nonexistent/soffice が見つかりません"},
      {"/bin/false", "起動直後に終了しました(終了コード 1)"},
  };
  for (const auto& [program, reason] : cases) {
    setOfficeProgram(program);
    try {
      newApplication();
      ADD_FAILURE() << program.toStdString();
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), "表計算アプリケーション(LibreOffice Calc)を起動できませんでした: " + reason);
    }
    EXPECT_EQ(officeProcessId(), 0);
  }
  setOfficeProgram({});
  EXPECT_NO_THROW(newApplication());
  EXPECT_GT(officeProcessId(), 0);
  shutdownOffice();
}

TEST(OfficeStart, ShutdownLeavesNoProcessAndARestartWorks) {
  auto first = newApplication();
  const qint64 group = officeProcessId();
  ASSERT_GT(group, 0);
  EXPECT_GT(running(group), 0);
  first.reset();
  shutdownOffice();
  EXPECT_EQ(officeProcessId(), 0);
  EXPECT_TRUE(groupGone(group, 5000));
  auto second = newApplication();  // started afresh on the next use
  EXPECT_NE(officeProcessId(), 0);
  second.reset();
  shutdownOffice();
}

// Run only as the child of the next test: starts the office, says its process group, and dies.
TEST(OfficeStart, ChildThatDies) {
  if (!qEnvironmentVariableIsSet("TV_OFFICE_DYING_CHILD")) GTEST_SKIP() << "run by CrashedProgramLeavesNoOffice";
  newApplication();
  std::printf("office group %lld\n", officeProcessId());
  std::fflush(stdout);
  ::kill(getpid(), SIGKILL);
}

TEST(OfficeStart, CrashedProgramLeavesNoOffice) {
  testsupport::ensureApp();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TV_OFFICE_DYING_CHILD", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.start("/proc/self/exe", {"--gtest_filter=OfficeStart.ChildThatDies"});
  ASSERT_TRUE(child.waitForFinished(90000));  // also: nothing the office spawned holds our output open
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  const qint64 group = output.section("office group ", 1).section('\n', 0, 0).toLongLong();
  ASSERT_GT(group, 0) << output.toStdString();
  EXPECT_TRUE(groupGone(group, 10000));
}

}  // namespace
}  // namespace automation
