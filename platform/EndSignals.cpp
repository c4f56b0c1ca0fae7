#include "platform/EndSignals.h"

#include "platform/Messages.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int fds[2] = {-1, -1};
volatile sig_atomic_t pending = 0;
std::function<void()> handler;

void onSignal(int sig) {
  // Only async-signal-safe calls here: the event loop does the work.
  if (pending) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  pending = 1;
  const char c = static_cast<char>(sig);
  (void)!write(fds[0], &c, 1);
}

void endRun() {
  char c;
  (void)!read(fds[1], &c, 1);
  // No box may wait for a user who is logging out: from here on notices only go to the terminal.
  msg::setEnding();
  try {
    if (handler) handler();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
  }
  handler = nullptr;
  QCoreApplication::exit(0);
}
}  // namespace

void InstallEndSignals() {
  if (fds[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  auto* notifier = new QSocketNotifier(fds[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
    notifier->setEnabled(false);
    endRun();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void SetEndHandler(std::function<void()> onEnd) { handler = std::move(onEnd); }
