#include "fuzz/FuzzSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/Messages.h"

namespace fuzzsupport {

QString workDir() {
  static QTemporaryDir dir;
  if (!dir.isValid()) std::abort();
  return dir.path();
}

QString writeInput(const QString& name, const uint8_t* data, size_t size) {
  const QString path = workDir() + QLatin1Char('/') + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(reinterpret_cast<const char*>(data), qint64(size));
  return path;
}

namespace {
msg::Script* boxes = nullptr;
}

void ensureApp() {
  if (boxes) boxes->shown.clear();  // the boxes of earlier inputs, which would pile up
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
  msg::Script::onUnscripted = [](const QString&) {};
  static msg::Script script;  // error boxes are expected here; they must only not crash
  script.autoOk = true;
  boxes = &script;
}

void answerFileDialog(const QString& path) {
  ensureApp();
  boxes->file(path);
}

}  // namespace fuzzsupport
