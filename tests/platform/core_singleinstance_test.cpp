#include "platform/SingleInstance.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TV_INSTANCE_PROBE
#define TV_INSTANCE_PROBE TV_BINARY_DIR "/tests/platform/instance_probe"
#endif

namespace {

// One start of the program for `programPath`, as a separate process.
struct Start {
  explicit Start(const QString& programPath, const QProcessEnvironment& given = QProcessEnvironment::systemEnvironment()) {
    QProcessEnvironment env = given;
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TV_INSTANCE_PROBE), {programPath});
  }
  ~Start() {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(5000);
    }
  }
  // Waits until the output holds `line`.
  bool waitFor(const QString& line, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    for (;;) {
      out += QString::fromUtf8(p.readAllStandardOutput());
      if (out.split('\n').contains(line)) return true;
      if (deadline.hasExpired()) return false;
      if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning) {
        out += QString::fromUtf8(p.readAllStandardOutput());
        return out.split('\n').contains(line);
      }
    }
  }
  int finish() {
    EXPECT_TRUE(p.waitForFinished(10000)) << "still running";
    out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return p.exitCode();
  }
  QProcess p;
  QString out;
};

}  // namespace

TEST(SingleInstance, LockNameIsThePathWithForwardSlashes) {
  EXPECT_EQ(SingleInstance::lockName("C:\\Program Files\\Tolvernaxis\\Tolvernaxis.exe"),
            "C:/Program Files/Tolvernaxis/Tolvernaxis.exe");
  EXPECT_EQ(SingleInstance::lockName("/opt/トルヴェルナ/Tolvernaxis"), "/opt/トルヴェルナ/Tolvernaxis");
}

TEST(SingleInstance, SecondStartOfTheSameFileIsRefused) {
  ASSERT_TRUE(QFileInfo(QStringLiteral(TV_INSTANCE_PROBE)).isExecutable()) << TV_INSTANCE_PROBE;
  testsupport::TempDir tmp;
  const QString program = tmp.path("prog/Tolvernaxis");
  const QString copy = tmp.path("copy/Tolvernaxis");

  Start first(program);
  ASSERT_TRUE(first.waitFor("acquired")) << first.out.toStdString();

  Start second(program);
  EXPECT_EQ(second.finish(), 255);  // -1
  EXPECT_EQ(second.out, "plain: すでに起動されています\n");
  EXPECT_TRUE(first.waitFor("raised")) << first.out.toStdString();

  Start other(copy);
  EXPECT_TRUE(other.waitFor("acquired")) << other.out.toStdString();
}

TEST(SingleInstance, KilledHolderDoesNotBlock) {
  ASSERT_TRUE(QFileInfo(QStringLiteral(TV_INSTANCE_PROBE)).isExecutable()) << TV_INSTANCE_PROBE;
  testsupport::TempDir tmp;
  const QString program = tmp.path("prog/Tolvernaxis");

  auto crashed = std::make_unique<Start>(program);
  ASSERT_TRUE(crashed->waitFor("acquired")) << crashed->out.toStdString();
  crashed->p.kill();  // SIGKILL: lock file and socket stay behind
  ASSERT_TRUE(crashed->p.waitForFinished(5000));
  crashed.reset();

  Start next(program);
  ASSERT_TRUE(next.waitFor("acquired")) << next.out.toStdString();
  // The new holder answers on the socket path the dead one left.
  Start second(program);
  EXPECT_EQ(second.finish(), 255);
  EXPECT_TRUE(next.waitFor("raised")) << next.out.toStdString();
}

TEST(SingleInstance, InProcessGuardsShareTheLock) {
  testsupport::TempDir tmp;
  auto a = std::make_unique<SingleInstance>(tmp.path("Tolvernaxis"));
  EXPECT_TRUE(a->acquired());
  SingleInstance b(tmp.path("Tolvernaxis"));
  EXPECT_FALSE(b.acquired());
  EXPECT_FALSE(b.lockFailed());
  a.reset();  // released on a normal end
  SingleInstance c(tmp.path("Tolvernaxis"));
  EXPECT_TRUE(c.acquired());
}

// Where the lock lay before, in the shared temporary folder or a runtime folder that is not the user's,
// another user could put a file under its name and stop every start.
TEST(SingleInstance, LocksPlantedByAnotherUserDoNotStopAStart) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user can only be made by root";
  ASSERT_TRUE(QFileInfo(QStringLiteral(TV_INSTANCE_PROBE)).isExecutable()) << TV_INSTANCE_PROBE;
  testsupport::TempDir tmp;
  const QString program = tmp.path("prog/Tolvernaxis");
  const QString key = QString::number(getuid()) + ':' + program;
  const QString planted = "/tolvernaxis-" + QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
  const auto sharedFolder = [&](const QString& name) {
    const QString path = tmp.path(name);
    EXPECT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(chmod(QFile::encodeName(path).constData(), 01777), 0);
    EXPECT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    for (const char* suffix : {".lock", ".sock"}) {
      QFile file(path + planted + suffix);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("planted\n");
      file.close();
      EXPECT_EQ(chown(QFile::encodeName(file.fileName()).constData(), 65534, 65534), 0);
    }
    return path;
  };
  const QString shared = sharedFolder("shared-tmp"), othersRuntime = sharedFolder("others-runtime");
  struct Case {
    const char* name;
    QString runtime;  // "" unset
  };
  for (const Case& c : {Case{"no runtime folder", ""}, Case{"a runtime folder of another user", othersRuntime}}) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", shared);
    env.insert("XDG_CACHE_HOME", tmp.path(QStringLiteral("cache-%1").arg(c.runtime.isEmpty())));
    if (c.runtime.isEmpty()) env.remove("XDG_RUNTIME_DIR");
    else env.insert("XDG_RUNTIME_DIR", c.runtime);
    Start first(program, env);
    ASSERT_TRUE(first.waitFor("acquired")) << first.out.toStdString();
    // Still one running program per program file, and the running one comes forward.
    Start second(program, env);
    EXPECT_EQ(second.finish(), 255);
    EXPECT_EQ(second.out, "plain: すでに起動されています\n");
    EXPECT_TRUE(first.waitFor("raised")) << first.out.toStdString();
  }
}

// Without a runtime folder the lock lies in a folder of the program's own in the user's cache folder: made
// mode 700, closed again when opened up, never used when it is a link.
TEST(SingleInstance, TheCacheLockFolderIsTheUsersAlone) {
  struct Env {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), cache = qgetenv("XDG_CACHE_HOME");
    bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    ~Env() {
      if (hadRuntime) qputenv("XDG_RUNTIME_DIR", runtime);
      else qunsetenv("XDG_RUNTIME_DIR");
      if (hadCache) qputenv("XDG_CACHE_HOME", cache);
      else qunsetenv("XDG_CACHE_HOME");
    }
  } restore;
  qunsetenv("XDG_RUNTIME_DIR");
  enum Before { Nothing, OpenFolder, Link };
  for (const Before before : {Nothing, OpenFolder, Link}) {
    SCOPED_TRACE(before);
    testsupport::TempDir tmp;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.path("cache")));
    const QString run = tmp.path("cache/tolvernaxis/run");
    ASSERT_TRUE(QDir().mkpath(tmp.path("cache/tolvernaxis")));
    ASSERT_TRUE(QDir().mkpath(tmp.path("elsewhere")));
    if (before == OpenFolder) {
      ASSERT_TRUE(QDir().mkpath(run));
      ASSERT_EQ(chmod(QFile::encodeName(run).constData(), 0755), 0);
    }
    if (before == Link) {
      ASSERT_TRUE(QFile::link(tmp.path("elsewhere"), run));
    }
    SingleInstance guard(tmp.path("Tolvernaxis"));
    EXPECT_EQ(guard.acquired(), before != Link);
    EXPECT_EQ(QDir(tmp.path("elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(run).constData(), &st), 0);
    if (before != Link) {
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_EQ(QDir(run).entryList({"tolvernaxis-*.lock"}, QDir::Files | QDir::Hidden).size(), 1);
    }
  }
}
