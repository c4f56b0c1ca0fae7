/*
 * Helpers for tests: start one QApplication, make FIFOs or links to /dev/zero, time-limit a scope
 * with SIGALRM, check a combo box's open list for clipped items and text contrast, and run outside
 * tools. Only the application instance is shared; ensureApp must run before the widget helpers,
 * since Qt widgets need it.
 */
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QImage>
#include <QScrollBar>
#include <cmath>

namespace testsupport {
void ensureApp() {
  if (QApplication::instance()) return;
  // Static because QApplication keeps referring to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "tests";
  static char* argv[] = {name, nullptr};
  // A platform the caller already set wins; otherwise offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  new QApplication(argc, argv);
}

const char* nameOf(Special kind) { return kind == Special::Fifo ? "FIFO" : "link to /dev/zero"; }

void makeSpecial(const QString& path, Special kind) {
  // mkfifo and symlink both fail on an existing path, so any old file goes first.
  QFile::remove(path);
  const QByteArray name = QFile::encodeName(path);
  const int made = kind == Special::Fifo ? mkfifo(name.constData(), 0644) : symlink("/dev/zero", name.constData());
  if (made != 0) throw std::runtime_error("cannot make " + path.toStdString());
}

// A new alarm replaces any pending one, and SIGALRM's default action ends the process.
NoHang::NoHang(unsigned seconds) { alarm(seconds); }
NoHang::~NoHang() { alarm(0); }

QString cutListItems(QComboBox* combo) {
  QAbstractItemView* v = combo->view();
  const int room = v->viewport()->width();
  QString cut;
  for (int i = 0; i < combo->count(); ++i) {
    const QModelIndex index = combo->model()->index(i, combo->modelColumn());
    const int need = v->sizeHintForIndex(index).width();
    // Clipped when the item needs more than the viewport's width, or its drawn rectangle is
    // narrower than its size hint.
    if (need > room || v->visualRect(index).width() < need)
      cut += QStringLiteral("%1 (%2 < %3) ").arg(combo->itemText(i)).arg(room).arg(need);
  }
  return cut;
}

namespace {
double luminance(QRgb c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    // sRGB channel to linear light, e.g. 128 gives about 0.216.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
}  // namespace

double currentItemContrast(QComboBox* combo) {
  QAbstractItemView* v = combo->view();
  const QRect item = v->visualRect(v->currentIndex());
  const QImage image = v->viewport()->grab(item).toImage();
  if (image.isNull()) return 0;
  // The background is what the item's edge shows; the text is the pixel farthest from it.
  const QRgb background = image.pixel(1, image.height() / 2);
  QRgb text = background;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (std::abs(luminance(image.pixel(x, y)) - luminance(background)) >
          std::abs(luminance(text) - luminance(background)))
        text = image.pixel(x, y);
  const double a = luminance(background), b = luminance(text);
  // Black on white gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
QString runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // Waits up to 180 s; on failure the test is marked failed but stdout is still returned.
  if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString() << ": "
                  << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace testsupport
