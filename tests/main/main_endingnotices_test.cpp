// While the program ends on a signal nobody is there to answer a box: notices go to standard error and
// every question takes the answer that changes nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "main/MainWindow.h"
#include "platform/EndSignals.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "tests/support/TestSupport.h"

namespace {
// What runs while standard error goes to a file, and what it wrote there.
template <class F>
QString standardErrorOf(const QString& file, F&& run) {
  std::fflush(stderr);
  const int saved = ::dup(2);
  FILE* out = std::fopen(file.toLocal8Bit().constData(), "w");
  ::dup2(::fileno(out), 2);
  run();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(out);
  QFile read(file);
  return read.open(QIODevice::ReadOnly) ? QString::fromUtf8(read.readAll()) : QString();
}
}  // namespace

// One test: once the signal came, the process stays in its ending state.
TEST(EndingNotices, AfterTheSignalNoBoxWaitsAndNoQuestionChangesAnything) {
  testsupport::ensureApp();
  testsupport::TempDir dir;
  const QString path = dir.path("Tolvernaxis.ini");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[SetUp]\r\nMasterMemo1=\x8A\xB7\x8B\x43\r\n");  // 換気, in the Windows Japanese code page
  }
  msg::Script script;
  script.autoOk = false;  // any box that reached the service would fail the test
  script.onUnscripted = [](const QString& what) { ADD_FAILURE() << "box shown: " << what.toStdString(); };
  MainWindow f(dir.path());
  f.MasterMemo[1] = QStringLiteral("Café");
  f.ElectricPrice = 31;
  InstallEndSignals();
  SetEndHandler([&f] { f.CloseWithoutQuestion(); });

  const QString errors = standardErrorOf(dir.path("stderr.txt"), [] {
    ::raise(SIGTERM);
    QCoreApplication::exec();  // left by the end of the run
  });
  SetEndHandler(nullptr);
  EXPECT_TRUE(errors.contains(QStringLiteral("次の設定は保存せず、前の値のままにしました。"))) << errors.toStdString();
  EXPECT_TRUE(script.shown.empty());
  const IniFile written(path);
  EXPECT_EQ(written.readInteger("SetUp", "ElectricPrice", 0), 31);
  EXPECT_EQ(written.readString("SetUp", "MasterMemo1", ""), QStringLiteral("換気"));

  // Every kind of box from now on: none shown, and no question goes on to discard or overwrite.
  const struct {
    msg::Buttons buttons;
    msg::Answer answer;
  } cases[] = {{msg::Buttons::Ok, msg::Answer::Ok},
               {msg::Buttons::OkCancel, msg::Answer::Cancel},
               {msg::Buttons::YesNo, msg::Answer::No}};
  for (const auto& c : cases)
    EXPECT_EQ(msg::box(QStringLiteral("よろしいですか?"), QStringLiteral("確認"), c.buttons, msg::Icon::Question), c.answer);
  EXPECT_TRUE(msg::saveFile(QStringLiteral("保存"), dir.path(), QString()).isEmpty());
  EXPECT_TRUE(script.shown.empty());
}
