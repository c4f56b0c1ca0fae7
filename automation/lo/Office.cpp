#include "automation/lo/Office.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace automation::lo {

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr int kExitWaitMs = 3000;

uno::Reference<uno::XComponentContext> localContext() {
  static const uno::Reference<uno::XComponentContext> context = [] {
    // Without it the client crashes at the first office call: the office types are not loaded.
    rtl::Bootstrap::set("URE_BOOTSTRAP", "vnd.sun.star.pathname:" TV_LO_PROGRAM_DIR "/fundamentalrc");
    return cppu::defaultBootstrap_InitialComponentContext();
  }();
  return context;
}

// After fork in a threaded program only async-signal-safe calls are allowed until exec or _exit.
void detachChild(int in, int out, int keep = -1) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keep) close(fd);
}

bool shownToUser(const uno::Reference<uno::XInterface>& component) {
  try {
    uno::Reference<css::frame::XModel> model(component, uno::UNO_QUERY);
    if (!model.is() || !model->getCurrentController().is()) return false;
    uno::Reference<css::awt::XWindow2> window(model->getCurrentController()->getFrame()->getContainerWindow(),
                                              uno::UNO_QUERY);
    return window.is() && window->isVisible();
  } catch (const uno::Exception&) {
    return false;
  }
}

}  // namespace

QString fileUrl(const QString& path) {
  rtl::OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(ou(QFileInfo(path).absoluteFilePath()), url) != osl::FileBase::E_None)
    throw Error(QStringLiteral("ファイルの場所が正しくありません: %1").arg(path));
  return qs(url);
}

bool noDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return true;
  return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

Office::Office() { setProgram({}); }

void Office::setProgram(const QString& path) {
  program_ = path.isEmpty() ? QStringLiteral(TV_LO_PROGRAM_DIR "/soffice") : path;
}

Office& Office::instance() {
  static Office office;
  return office;
}

void Office::ensureRunning() {
  if (desktop_.is() && answers()) return;
  if (desktop_.is() || pid_ > 0) {  // ours, but gone or deaf: start afresh
    forget();
    endProcess();
  }
  start();
  static const bool registered = std::atexit([] { Office::instance().shutdown(); }) == 0;
  (void)registered;
}

bool Office::answers() {
  try {
    desktop_->getComponents();
    return true;
  } catch (const uno::Exception&) {
    return false;
  }
}

void Office::start() {
  headless_ = noDisplay();
  if (!QFileInfo(program_).isExecutable()) startFailed(QStringLiteral("%1 が見つかりません").arg(program_));

  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  base += QStringLiteral("/tolvernaxis/office");
  QDir().mkpath(base);
  // A profile in use by a running office would hand our start over to it: one per process.
  for (int slot = 0; slot < 100 && !profileLock_; ++slot) {
    auto lock = std::make_unique<QLockFile>(QStringLiteral("%1/profile-%2.lock").arg(base).arg(slot));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
      profileLock_ = std::move(lock);
      profileDir_ = QStringLiteral("%1/profile-%2").arg(base).arg(slot);
    }
  }
  if (!profileLock_) startFailed(QStringLiteral("作業フォルダー %1 を使えません").arg(base));

  static int starts = 0;
  pipeName_ = QStringLiteral("tolvernaxis_%1_%2").arg(getpid()).arg(++starts);
  const std::vector<std::string> args = {
      program_.toStdString(),
      "-env:UserInstallation=" + fileUrl(profileDir_).toStdString(),
      "--accept=pipe,name=" + pipeName_.toStdString() + ";urp;StarOffice.ComponentContext",
      "--norestore", "--nologo", "--nodefault", "--nolockcheck",
      headless_ ? "--headless" : "--invisible"};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Output goes to a file: a pipe kept open by the office can hang whoever reads ours.
  const int log = ::open((profileDir_ + QStringLiteral(".log")).toLocal8Bit().constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    detachChild(null, log >= 0 ? log : null);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (log >= 0) ::close(log);
  if (null >= 0) ::close(null);
  if (child < 0) startFailed(QStringLiteral("プロセスを作れません"));
  setpgid(child, child);
  pid_ = child;
  reaped_ = false;
  if (headless_) startGuardian();
  connect();
}

void Office::connect() {
  try {
    auto resolver = css::bridge::UnoUrlResolver::create(localContext());
    const rtl::OUString url = ou(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName_));
    QElapsedTimer clock;
    clock.start();
    while (!context_.is()) {
      try {
        context_.set(resolver->resolve(url), uno::UNO_QUERY_THROW);
        break;
      } catch (const css::connection::NoConnectException&) {
      }
      int status = 0;
      if (!reaped_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        // Exit code 0: the start was handed to an office already using our profile; it answers.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
          startFailed(QStringLiteral("起動直後に終了しました(終了コード %1)")
                          .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status)));
      }
      if (clock.elapsed() > kStartTimeoutMs) startFailed(QStringLiteral("応答がありません"));
      usleep(50000);
    }
    desktop_ = css::frame::Desktop::create(context_);
  } catch (const uno::Exception& e) {
    startFailed(plainOfficeReason(qs(e.Message)));
  }
}

void Office::startGuardian() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t group = pid_;
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t guardian = fork();
  if (guardian == 0) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) sigaction(s, &ignore, nullptr);
    detachChild(null, null, fds[0]);
    char c;  // returns when the program's end of the pipe closes, however it ended
    while (read(fds[0], &c, 1) < 0 && errno == EINTR) {
    }
    kill(-group, SIGKILL);
    _exit(0);
  }
  ::close(fds[0]);
  if (null >= 0) ::close(null);
  if (guardian > 0) {
    guardian_ = guardian;
    guardianPipe_ = fds[1];
  } else {
    ::close(fds[1]);
  }
}

void Office::endProcess() {
  if (pid_ > 0) {
    QElapsedTimer clock;
    clock.start();
    while (!reaped_ && clock.elapsed() < kExitWaitMs) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
      else usleep(20000);
    }
    kill(-pid_, SIGKILL);
    if (!reaped_) waitpid(pid_, nullptr, 0);
    reaped_ = true;
    pid_ = 0;
  }
  if (guardianPipe_ >= 0) ::close(guardianPipe_);
  guardianPipe_ = -1;
  if (guardian_ > 0) waitpid(guardian_, nullptr, 0);
  guardian_ = 0;
}

void Office::forget() {
  context_.clear();
  desktop_.clear();
}

void Office::startFailed(const QString& reason) {
  forget();
  endProcess();
  throw Error(QStringLiteral("表計算アプリケーション(LibreOffice Calc)を起動できませんでした: %1").arg(reason));
}

uno::Reference<uno::XInterface> Office::createService(const char* name) const {
  return context_->getServiceManager()->createInstanceWithContext(rtl::OUString::createFromAscii(name), context_);
}

uno::Reference<css::lang::XComponent> Office::load(const QString& path,
                                                   const uno::Sequence<css::beans::PropertyValue>& properties) {
  if (!QFileInfo(path).isFile()) throw Error(QStringLiteral("ブックを開けません: %1 がありません").arg(path));
  return guarded(QStringLiteral("%1 を開く").arg(path), [&] {
    uno::Reference<css::frame::XComponentLoader> loader(desktop_, uno::UNO_QUERY_THROW);
    auto component = loader->loadComponentFromURL(ou(fileUrl(path)), "_blank", 0, properties);
    if (!component.is()) throw Error(QStringLiteral("ブックを開けません: %1").arg(path));
    return component;
  });
}

void Office::shutdown() {
  if (!desktop_.is() && pid_ == 0) return;
  bool keep = false;
  try {
    if (desktop_.is()) {
      auto documents = desktop_->getComponents()->createEnumeration();
      while (documents->hasMoreElements()) {
        uno::Reference<uno::XInterface> document(documents->nextElement(), uno::UNO_QUERY);
        if (!headless_ && shownToUser(document)) {
          keep = true;  // the user's to save or close
        } else if (uno::Reference<css::util::XCloseable> closeable{document, uno::UNO_QUERY}; closeable.is()) {
          closeable->close(true);
        }
      }
      if (!keep) desktop_->terminate();
    }
  } catch (const uno::Exception&) {
    // The office is going or gone already.
  }
  forget();
  if (keep) {
    pid_ = 0;  // left running for the user
    return;
  }
  endProcess();
}

}  // namespace automation::lo
