// Starting and ending our office process: plain errors when it cannot start, and no process left
// behind, not even when the program dies without ending it.
#include "WorkbookFiles.h"
#include "tests/automation/X11Windows.h"
#include "automation/LibreOffice.h"
#include "automation/lo/PipeFolders.h"
#include "tests/support/TestSupport.h"
#include "tests/support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <functional>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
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

// Whether `done` holds within `waitMs`.
bool waitUntil(const std::function<bool()>& done, int waitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > waitMs) return false;
    usleep(20000);
  }
  return true;
}

bool groupGone(qint64 group, int waitMs) {
  return waitUntil([group] { return running(group) == 0; }, waitMs);
}

// The pipe folders of the offices a program run `pid` started, gone within the time given.
bool pipeFoldersGone(qint64 pid, int waitMs) {
  const QString pattern = lo::pipefolders::folderName(QStringLiteral("tolvernaxis_%1_*").arg(pid));
  return waitUntil([&] { return QDir(lo::pipefolders::base()).entryList({pattern}, QDir::AllEntries | QDir::System).isEmpty(); },
                   waitMs);
}

// Processes of the group that listen for connections to an office of this program: a start handed over
// to an office already running leaves the listening to that office.
int listening(qint64 group) {
  QSet<QString> sockets;  // "socket:[inode]" of the listening ones
  QFile table("/proc/net/unix");
  if (!table.open(QIODevice::ReadOnly)) return 0;
  const QString ours = QStringLiteral("/tmp/OSL_PIPE_%1_tolvernaxis_%2_").arg(getuid()).arg(getpid());
  // Num RefCount Protocol Flags Type St Inode Path; flag 0x10000: accepting connections.
  for (const QString& line : QString::fromLatin1(table.readAll()).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() >= 8 && f[7].startsWith(ours) && (f[3].toUInt(nullptr, 16) & 0x10000))
      sockets << QStringLiteral("socket:[%1]").arg(f[6]);
  }
  int count = 0;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    if (const int id = pid.toInt(&number); !number || getpgid(id) != group) continue;
    const QDir fds("/proc/" + pid + "/fd");
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
      char target[64] = {};
      if (::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) > 0 &&
          sockets.contains(QString::fromLatin1(target))) {
        ++count;
        break;
      }
    }
  }
  return count;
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

// Run only as the child of the next test (kept out of the test list): starts the office, says its
// process group, and dies.
TEST(ChildProgram, ThatDies) {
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
  child.start("/proc/self/exe", {"--gtest_filter=ChildProgram.ThatDies"});
  ASSERT_TRUE(child.waitForStarted());
  const qint64 pid = child.processId();
  ASSERT_TRUE(child.waitForFinished(90000));  // also: nothing the office spawned holds our output open
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  const qint64 group = output.section("office group ", 1).section('\n', 0, 0).toLongLong();
  ASSERT_GT(group, 0) << output.toStdString();
  EXPECT_TRUE(groupGone(group, 10000));
  EXPECT_TRUE(pipeFoldersGone(pid, 10000)) << "the killed office's pipe folder stays";
}

// Run only as the child of the next tests (kept out of the test list), with a display: starts the office with a
// workbook and says its process group; "die" then dies with the workbook hidden, "show" shows it, ends
// normally after a second start; "wait" shows it and ends when told.
TEST(ChildProgram, WithADisplay) {
  const QString mode = qEnvironmentVariable("TV_OFFICE_DISPLAY_CHILD");
  if (mode.isEmpty()) GTEST_SKIP() << "run by the OfficeOnADisplay tests";
  auto app = newApplication();
  app->workbooks().open(qEnvironmentVariable("TV_OFFICE_TEMPLATE"));
  if (mode == "show" || mode == "wait") app->setVisible(true);
  std::printf("office group %lld\n", officeProcessId());
  std::fflush(stdout);
  if (mode == "die") ::kill(getpid(), SIGKILL);
  if (mode == "wait") {  // ends as the test says: "end" normally, "kill" at once; "kept" asks
    char command[16] = {};
    while (std::fgets(command, sizeof command, stdin)) {
      const QByteArray said = QByteArray(command).trimmed();
      if (said == "kill") ::kill(getpid(), SIGKILL);
      if (said != "kept") return;
      std::printf("kept %d\n", officeKeptForUser() ? 1 : 0);
      std::fflush(stdout);
    }
    return;
  }
  app.reset();
  shutdownOffice();  // the shown workbook stays with the user
  newApplication();  // a new office of its own: the one left to the user is not taken over
  std::printf("second group %lld listening %d\n", officeProcessId(), listening(officeProcessId()));
}

// Our office on a display of its own (Xvfb), started by a child program with a small workbook to show.
class OfficeOnADisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureApp();
    if (!display.installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(display.name().isEmpty()) << display.failure().toStdString();
    testing::makeWorkbook(book, {{"見積シート", {{"a"}}}});
    shutdownOffice();
  }
  VirtualDisplay display;
  testsupport::TempDir dir;
  const QString book = dir.path("雛形.xls");
};

TEST_F(OfficeOnADisplay, EndsWithTheProgram) {
  auto run = [&](const QString& mode) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display.name());
    env.insert("TV_OFFICE_DISPLAY_CHILD", mode);
    env.insert("TV_OFFICE_TEMPLATE", book);
    child.setProcessEnvironment(env);
    child.start("/proc/self/exe", {"--gtest_filter=ChildProgram.WithADisplay"});
    EXPECT_TRUE(child.waitForFinished(90000)) << mode.toStdString();
    return QString::fromUtf8(child.readAllStandardOutput());
  };
  auto group = [](const QString& output, const char* label) {
    return output.section(label, 1).section(QRegularExpression("[ \n]"), 0, 0).toLongLong();
  };

  const QString died = run("die");
  const qint64 hidden = group(died, "office group ");
  ASSERT_GT(hidden, 0) << died.toStdString();
  EXPECT_TRUE(groupGone(hidden, 5000));

  const QString shown = run("show");
  const qint64 kept = group(shown, "office group "), second = group(shown, "second group ");
  ASSERT_GT(kept, 0) << shown.toStdString();
  ASSERT_GT(second, 0) << shown.toStdString();
  EXPECT_NE(second, kept);
  EXPECT_GT(shown.section("listening ", 1).section('\n', 0, 0).toInt(), 0) << shown.toStdString();
  EXPECT_TRUE(groupGone(second, 5000));
  EXPECT_GT(running(kept), 0) << "the workbook shown to the user was closed";
  ::kill(-kept, SIGKILL);
  EXPECT_TRUE(groupGone(kept, 5000));
}

// The user closes the last workbook (with Ctrl+W, the road that would bring up the Start Center) before or
// after the program ends, normally or killed: ten seconds later no office of ours is left, nor any window.
TEST_F(OfficeOnADisplay, ClosingTheLastWorkbookEndsItOnceTheProgramHasEnded) {
  const QString calc = "LibreOffice Calc";
  const auto windowsOf = [&](const QString& part) {
    return x11windows::titles(display.name()).filter(part);
  };
  const auto waitFor = [&](const std::function<bool()>& done) { return waitUntil(done, 10000); };
  struct Case {
    const char* name;
    bool closeFirst;
    const char* end;
  };
  const Case cases[] = {{"closed, then the program ends", true, "end"},
                        {"closed, then the program is killed", true, "kill"},
                        {"the program ends, then closed", false, "end"},
                        {"the program is killed, then closed", false, "kill"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("DISPLAY", display.name());
    env.insert("TV_OFFICE_DISPLAY_CHILD", "wait");
    env.insert("TV_OFFICE_TEMPLATE", book);
    child.setProcessEnvironment(env);
    child.start("/proc/self/exe", {"--gtest_filter=ChildProgram.WithADisplay"});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    QString out;
    while (!out.section("office group ", 1).contains('\n') && child.waitForReadyRead(90000))
      out += QString::fromUtf8(child.readAllStandardOutput());
    const qint64 group = out.section("office group ", 1).section('\n', 0, 0).toLongLong();
    ASSERT_GT(group, 0) << out.toStdString();
    ASSERT_TRUE(waitFor([&] { return !windowsOf(calc).isEmpty(); }));
    const auto closeWorkbook = [&] {
      EXPECT_EQ(x11windows::controlKey(display.name(), calc, 'w'), 1);
      EXPECT_TRUE(waitFor([&] { return windowsOf(calc).isEmpty(); }));
    };
    // Whether the program still keeps its office for the user, as it says when asked.
    const auto kept = [&] {
      child.write("kept\n");
      QByteArray line;
      while (!line.endsWith('\n') && (child.canReadLine() || child.waitForReadyRead(10000))) line += child.readLine();
      return line.trimmed() != "kept 0";
    };
    if (c.closeFirst) {
      closeWorkbook();
      // The office tells the program of the closed workbook soon after, later when busy.
      EXPECT_TRUE(waitFor([&] { return !kept(); }));
    }
    child.write(QByteArray(c.end) + "\n");
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(30000));
    if (!c.closeFirst) {
      EXPECT_GT(running(group), 0) << "the workbook shown to the user was closed";
      closeWorkbook();
    }
    EXPECT_TRUE(groupGone(group, 10000));
    EXPECT_TRUE(pipeFoldersGone(pid, 10000)) << "the pipe folder stays after the office";
    EXPECT_EQ(windowsOf("LibreOffice"), QStringList());  // no Start Center
    ::kill(-group, SIGKILL);
  }
}

// The office's connection socket is made in the shared temporary folder: only the user may connect to it,
// whatever the program's umask, while what the office stores for the user keeps the user's permissions.
TEST(OfficeStart, OnlyTheUserCanConnect) {
  shutdownOffice();
  testsupport::TempDir dir;
  const QString existing = dir.path("既存.xlsx");
  testing::makeWorkbook(existing, {{"表", {{"a"}}}});
  ASSERT_TRUE(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  shutdownOffice();
  const mode_t before = umask(002);
  struct Restore {
    mode_t mask;
    ~Restore() { umask(mask); }
  } restore{before};
  auto book = openHiddenWorkbook(existing);
  // The socket lies in a folder of the user's that no one else may pass through.
  const QString prefix = QStringLiteral("OSL_PIPE_%1_tolvernaxis_%2_").arg(getuid()).arg(getpid());
  const QFileInfoList ours = QDir("/tmp").entryInfoList({prefix + "*"}, QDir::AllEntries | QDir::System);
  ASSERT_EQ(ours.size(), 1) << "one connection socket of this office in /tmp";
  const QString folder = ours[0].filePath();
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode)) << "the socket lies open in the shared folder";
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(st.st_mode & 077, 0u) << "mode " << std::oct << (st.st_mode & 0777);
  ASSERT_EQ(::stat(QFile::encodeName(folder + "/socket").constData(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  const struct {
    QString path;
    mode_t mode;
  } stores[] = {{dir.path("新規.xlsx"), 0664}, {existing, 0640}};
  for (const auto& s : stores) {
    book->saveAs(s.path);
    ASSERT_EQ(::stat(QFile::encodeName(s.path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, s.mode) << s.path.toStdString() << " mode " << std::oct << (st.st_mode & 0777);
  }
  shutdownOffice();
  EXPECT_FALSE(QFileInfo::exists(folder)) << "the socket's folder stays after the office";
}

}  // namespace
}  // namespace automation
