// A logout or a shutdown sends SIGTERM or SIGHUP: the program ends as on a confirmed close, writing its
// settings and the energy window's files.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>

#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

namespace {
// Whether the process has its own handler for the signal (its "SigCgt" mask in /proc).
bool catches(qint64 pid, int sig) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("SigCgt:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// Starts the program, sends it the signal once it handles it, and waits for its end; what it wrote to
// standard error.
QString endBySignal(const QString& program, int sig) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.setProgram(program);
  p.start();
  EXPECT_TRUE(p.waitForStarted());
  QElapsedTimer clock;
  clock.start();
  while (!catches(p.processId(), sig) && clock.elapsed() < 30000) QThread::msleep(20);
  EXPECT_TRUE(catches(p.processId(), sig));
  ::kill(static_cast<pid_t>(p.processId()), sig);
  // A box waiting for an answer keeps it alive: it is then ended, and the test fails.
  if (!p.waitForFinished(60000)) {
    ADD_FAILURE() << "the program did not end";
    p.kill();
    p.waitForFinished();
  }
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  return QString::fromUtf8(p.readAllStandardError());
}
}  // namespace

TEST(EndSignals, TermAndHangupWriteTheSettingsAndTheEnergyFiles) {
  testsupport::ensureApp();
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    testsupport::TempDir dir;
    // A program folder of its own: the single-instance guard and the files are per folder.
    const QString program = dir.path("Tolvernaxis");
    ASSERT_TRUE(QFile::copy(TV_PROGRAM_DIR "/Tolvernaxis", program));
    QFile ini(dir.path("Tolvernaxis.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Customer]\nFrequencyFlag=1\n[SetUp]\nElectricPrice=31\nMasterDirectory=" TV_PROGRAM_DIR
              "/MasterData/Tolvernaxis_Master.xls\n");
    ini.close();

    endBySignal(program, sig);

    const IniFile written(dir.path("Tolvernaxis.ini"));
    EXPECT_EQ(written.readString("Customer", "FrequencyFlag", "<none>"), "1");
    EXPECT_EQ(written.readString("SetUp", "ElectricPrice", "<none>"), "31");
    EXPECT_NE(written.readString("SetUp", "NeedAirCount0", "<none>"), "<none>");  // the whole section
    EXPECT_NE(written.readString("Energy", "FormWidth", "<none>"), "<none>");
    EXPECT_TRUE(QFile::exists(dir.path("EnergyInputData.dat")));
    EXPECT_TRUE(QFile::exists(dir.path("EnergyOutputData.dat")));
  }
}

// A file that cannot be written while the program ends on a signal: the notice goes to standard error,
// no box waits, the other files are still written.
TEST(EndSignals, AFileThatCannotBeWrittenIsReportedOnStandardErrorAndTheProgramEnds) {
  testsupport::ensureApp();
  testsupport::TempDir dir;
  const QString program = dir.path("Tolvernaxis");
  ASSERT_TRUE(QFile::copy(TV_PROGRAM_DIR "/Tolvernaxis", program));
  QFile ini(dir.path("Tolvernaxis.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[SetUp]\nElectricPrice=31\nMasterDirectory=" TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls\n");
  ini.close();
  // A link into a folder that does not exist: no user, root neither, can write the file.
  ASSERT_TRUE(QFile::link(dir.path("missing/EnergyInputData.dat"), dir.path("EnergyInputData.dat")));

  const QString errors = endBySignal(program, SIGTERM);
  EXPECT_TRUE(errors.contains(QStringLiteral("EnergyInputData.dat に書き込めません"))) << errors.toStdString();
  EXPECT_TRUE(QFile::exists(dir.path("EnergyOutputData.dat")));
  const IniFile written(dir.path("Tolvernaxis.ini"));
  EXPECT_NE(written.readString("Energy", "FormWidth", "<none>"), "<none>");
}
