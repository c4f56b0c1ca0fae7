#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
void ensureApp() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  new QApplication(argc, argv);
}

const char* nameOf(Special kind) { return kind == Special::Fifo ? "FIFO" : "link to /dev/zero"; }

void makeSpecial(const QString& path, Special kind) {
  QFile::remove(path);
  const QByteArray name = QFile::encodeName(path);
  const int made = kind == Special::Fifo ? mkfifo(name.constData(), 0644) : symlink("/dev/zero", name.constData());
  if (made != 0) throw std::runtime_error("cannot make " + path.toStdString());
}

NoHang::NoHang(unsigned seconds) { alarm(seconds); }
NoHang::~NoHang() { alarm(0); }
}  // namespace testsupport
