#include "automation/lo/Office.h"
#include "automation/lo/PipeFolders.h"
#include "automation/lo/QuickCopies.h"
#include "platform/SafeRemove.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
#include <com/sun/star/lang/XEventListener.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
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

// Tells the office object that a workbook shown to the user is gone: closed by the user or with the office.
class ShownWatch : public cppu::WeakImplHelper1<css::lang::XEventListener> {
 public:
  void SAL_CALL disposing(const css::lang::EventObject& e) override {
    const uno::Reference<uno::XInterface> id(e.Source, uno::UNO_QUERY);
    Office::instance().shownGone(id.get());
  }
};

// An office whose command line names this profile: ours still ending, or one left to the user. Its
// profile is never shared: a second start would hand over to it, which we could neither watch nor end.
bool profileInUse(const QString& profileUrl) {
  const QByteArray argument = "-env:UserInstallation=" + profileUrl.toUtf8();
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains(argument)) return true;
  }
  return false;
}

// The program's own profile speaks Japanese: interface, locale and the language of Japanese text (the
// Western one cannot be Japanese). Only these settings are replaced; the user's own profile is never touched.
void writeJapaneseSettings(const QString& profileDir) {
  struct Setting {
    const char* path;
    const char* name;
    const char* value;
  };
  static const Setting settings[] = {
      {"/org.openoffice.Setup/L10N", "ooLocale", "ja"},
      {"/org.openoffice.Office.Linguistic/General", "UILocale", "ja"},
      {"/org.openoffice.Setup/L10N", "ooSetupSystemLocale", "ja-JP"},
      {"/org.openoffice.Office.Linguistic/General", "DefaultLocale_CJK", "ja-JP"},
  };
  const QString path = profileDir + QStringLiteral("/user/registrymodifications.xcu");
  QDir().mkpath(profileDir + QStringLiteral("/user"));
  QFile file(path);
  QList<QByteArray> lines;
  if (file.open(QIODevice::ReadOnly)) lines = file.readAll().split('\n');
  file.close();
  const qsizetype end = lines.indexOf("</oor:items>");
  if (end < 0) {
    lines = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
             "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">",
             "</oor:items>", ""};
  }
  QList<QByteArray> items;
  for (const Setting& s : settings) {
    const QByteArray head = QByteArray("<item oor:path=\"") + s.path + "\"><prop oor:name=\"" + s.name + "\"";
    lines.removeIf([&](const QByteArray& line) { return line.startsWith(head); });
    items << head + " oor:op=\"fuse\"><value>" + s.value + "</value></prop></item>";
  }
  // Without a start module, closing the last workbook window ends the office instead of showing the Start
  // Center: an office of ours must not stay on the user's screen once its workbooks are gone.
  const QByteArray noStartCenter =
      "<item oor:path=\"/org.openoffice.Setup/Office/Factories\"><node oor:name=\"com.sun.star.frame.StartModule\" "
      "oor:op=\"remove\"/></item>";
  lines.removeAll(noStartCenter);
  items << noStartCenter;
  const qsizetype at = lines.indexOf("</oor:items>");
  for (qsizetype i = 0; i < items.size(); ++i) lines.insert(at + i, items[i]);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines.join('\n')) < 0)
    throw Error(QStringLiteral("%1 に書き込めません").arg(path));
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

void Office::shutdownAtExit() {
  static const bool registered = std::atexit([] { Office::instance().shutdown(); }) == 0;
  (void)registered;
}

void Office::setProgram(const QString& path) {
  program_ = path.isEmpty() ? QStringLiteral(TV_LO_PROGRAM_DIR "/soffice") : path;
}

Office& Office::instance() {
  static Office office;
  return office;
}

void Office::ensureRunning() {
  awaitBackgroundStart();
  if (desktop_.is() && answers()) return;
  if (desktop_.is() || pid_ > 0) {  // ours, but gone or deaf: start afresh
    forget();
    endProcess();
  }
  start();
  shutdownAtExit();
}

void Office::startInBackground(const QStringList& warmUp) {
  awaitBackgroundStart();
  if (desktop_.is() || pid_ > 0) return;
  // An exit while the thread runs waits for it; the office itself is ended at exit by the handler
  // registered once it is connected, as for a start in the foreground.
  static const bool awaited = std::atexit([] { Office::instance().awaitBackgroundStart(); }) == 0;
  (void)awaited;
  starter_ = std::thread([this, warmUp] {
    try {
      start();
    } catch (...) {
      return;  // not the user's concern yet: an output starts the office itself and reports what fails then
    }
    shutdownAtExit();
    for (const QString& path : warmUp) {
      try {
        if (!QFileInfo(path).isFile()) continue;
        uno::Sequence<css::beans::PropertyValue> hidden(2);
        hidden[0] = property("Hidden", uno::Any(true));
        hidden[1] = property("AsTemplate", uno::Any(true));
        auto document = load(path, hidden);
        quickcopies::keep(path, document, true);
        uno::Reference<css::util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
      } catch (...) {
        // The output that needs this workbook reads it itself and reports what fails.
      }
    }
  });
}

void Office::awaitBackgroundStart() {
  if (starter_.joinable()) starter_.join();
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
  // An office that ends while a call is on its way must come back as an error, not end this program.
  signal(SIGPIPE, SIG_IGN);
  headless_ = noDisplay();
  if (!QFileInfo(program_).isExecutable()) startFailed(QStringLiteral("%1 が見つかりません").arg(program_));

  reapLeftLaunchers();
  static std::once_flag swept;
  std::call_once(swept, [] { pipefolders::removeEnded(pipefolders::base()); });
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  base += QStringLiteral("/tolvernaxis/office");
  QDir().mkpath(base);
  if (profileLock_ && profileInUse(fileUrl(profileDir_))) profileLock_.reset();
  // A start handed over to an office we did not see (one still starting or ending with that profile)
  // is tried again on another profile rather than failing the user's output.
  for (int attempt = 1;; ++attempt) {
    if (!profileLock_ && !takeProfileSlot(base)) startFailed(QStringLiteral("作業フォルダー %1 を使えません").arg(base));
    try {
      launch();
      return;
    } catch (const HandedOver&) {
      handedOver_.insert(profileDir_);
      profileLock_.reset();
      if (attempt == 3) startFailed(QStringLiteral("作業フォルダーを別の表計算アプリケーションが使っています"));
    }
  }
}

void Office::launch() {
  try {
    writeJapaneseSettings(profileDir_);
  } catch (const Error& e) {
    startFailed(e.message());
  }

  // The office makes its connection socket with its umask: under 002 anyone of the user's group could
  // connect and drive the office as the user. In a folder of the user's alone no one else reaches it,
  // whatever the umask, while the files the office stores for the user keep the user's permissions.
  static int starts = 0;
  QString name;
  for (int tries = 0; pipeFolder_.isEmpty(); ++tries) {
    if (tries == 100) startFailed(QStringLiteral("接続用のフォルダを作れません"));
    name = QStringLiteral("tolvernaxis_%1_%2").arg(getpid()).arg(++starts);
    pipeFolder_ = pipefolders::make(pipefolders::base(), name);
  }
  pipeName_ = name + QStringLiteral("/socket");
  const std::vector<std::string> args = {
      program_.toStdString(),
      "-env:UserInstallation=" + fileUrl(profileDir_).toStdString(),
      pipefolders::acceptArgument(name).toStdString(),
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
  startGuardian();
  connect();
}

bool Office::takeProfileSlot(const QString& base) {
  // One profile per running office, locked while this program owns it.
  for (int slot = 0; slot < 100; ++slot) {
    auto lock = std::make_unique<QLockFile>(QStringLiteral("%1/profile-%2.lock").arg(base).arg(slot));
    lock->setStaleLockTime(0);
    const QString dir = QStringLiteral("%1/profile-%2").arg(base).arg(slot);
    if (handedOver_.contains(dir) || !lock->tryLock(0) || profileInUse(fileUrl(dir))) continue;
    profileLock_ = std::move(lock);
    profileDir_ = dir;
    return true;
  }
  return false;
}

void Office::reapLeftLaunchers() {
  std::erase_if(leftLaunchers_, [](pid_t launcher) { return waitpid(launcher, nullptr, WNOHANG) != 0; });
}

void Office::keepForUser(bool keep) {
  if (keep) watchShown();
  const std::lock_guard<std::mutex> lock(keepLock_);
  // Kept for a workbook the user has closed meanwhile, the office would outlive this program unseen.
  tellGuardian(keep && !shown_.empty());
}

bool Office::keptForUser() {
  const std::lock_guard<std::mutex> lock(keepLock_);
  return kept_;
}

void Office::tellGuardian(bool keep) {
  if (kept_ == keep || guardianPipe_ < 0) return;
  // A socket, not a pipe: a guardian that was killed must not take this program down with SIGPIPE.
  if (send(guardianPipe_, keep ? "k" : "e", 1, MSG_NOSIGNAL) == 1) kept_ = keep;
}

void Office::watchShown() {
  if (headless_ || !desktop_.is()) return;
  try {
    if (!watch_.is()) watch_ = static_cast<cppu::OWeakObject*>(new ShownWatch);
    const uno::Reference<css::lang::XEventListener> listener(watch_, uno::UNO_QUERY);
    auto documents = desktop_->getComponents()->createEnumeration();
    while (documents->hasMoreElements()) {
      const uno::Reference<uno::XInterface> document(documents->nextElement(), uno::UNO_QUERY);
      const uno::Reference<css::lang::XComponent> component(document, uno::UNO_QUERY);
      if (!component.is() || !shownToUser(document)) continue;
      {
        const std::lock_guard<std::mutex> lock(keepLock_);
        if (!shown_.insert(document.get()).second) continue;
      }
      component->addEventListener(listener);
    }
  } catch (const uno::Exception&) {
    // An office that cannot be asked has nothing left to show.
  }
}

void Office::shownGone(const uno::XInterface* document) {
  const std::lock_guard<std::mutex> lock(keepLock_);
  if (shown_.erase(document) > 0 && shown_.empty()) tellGuardian(false);
}

bool Office::showsUser() {
  if (headless_ || !desktop_.is()) return false;
  try {
    auto documents = desktop_->getComponents()->createEnumeration();
    while (documents->hasMoreElements())
      if (shownToUser(uno::Reference<uno::XInterface>(documents->nextElement(), uno::UNO_QUERY))) return true;
  } catch (const uno::Exception&) {
  }
  return false;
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
        // Exit code 0: the start was handed to an office already using our profile, which we could
        // neither watch nor end. The next start takes another profile.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
          forget();
          endProcess();
          throw HandedOver{};
        }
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
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  const pid_t group = pid_;
  const QFileInfo pipe(pipeFolder_);
  const QByteArray pipeBase = QFile::encodeName(pipe.absolutePath()), pipeName = QFile::encodeName(pipe.fileName());
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t guardian = fork();
  if (guardian == 0) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) sigaction(s, &ignore, nullptr);
    detachChild(null, null, fds[0]);
    // Waits for the program's end of the pipe to close, however it ended; "k" on the way leaves the
    // office to the user.
    char c, last = 0;
    for (ssize_t n; (n = read(fds[0], &c, 1)) != 0;) {
      if (n == 1) last = c;
      else if (errno != EINTR) break;
    }
    if (last != 'k') kill(-group, SIGKILL);
    // Once the office has ended, also one left to the user, its pipe folder goes; this program's end
    // does not wait for that.
    if (fork() == 0) {
      const struct timespec pause = {0, 500 * 1000 * 1000};
      while (kill(-group, 0) == 0) nanosleep(&pause, nullptr);
      const int folder = ::open(pipeBase.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) saferemove::removeAt(folder, pipeName.constData());
    }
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
  endGuardian();
  forgetPipeFolder(true);
}

void Office::forgetPipeFolder(bool remove) {
  if (remove && !pipeFolder_.isEmpty()) {
    const QFileInfo folder(pipeFolder_);
    saferemove::remove(folder.absolutePath(), folder.fileName());
  }
  pipeFolder_.clear();
}

void Office::endGuardian() {
  {
    const std::lock_guard<std::mutex> lock(keepLock_);
    if (guardianPipe_ >= 0) ::close(guardianPipe_);
    guardianPipe_ = -1;
    kept_ = false;
    shown_.clear();
  }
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
  awaitBackgroundStart();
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
  if (keep) {  // left running for the user, with its profile
    {
      const std::lock_guard<std::mutex> lock(keepLock_);
      tellGuardian(true);
    }
    endGuardian();
    if (!reaped_) leftLaunchers_.push_back(pid_);
    pid_ = 0;
    profileLock_.reset();
    forgetPipeFolder(false);  // the office still listens there; it removes its socket when it ends
    reapLeftLaunchers();
    return;
  }
  endProcess();
  reapLeftLaunchers();
}

}  // namespace automation::lo
