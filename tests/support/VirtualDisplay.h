#pragma once
// A display of its own (Xvfb) on a free number, for an office whose windows must really show; none when
// Xvfb is missing or does not start.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

class VirtualDisplay {
 public:
  VirtualDisplay() {
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!xvfb_.waitForStarted(5000)) return;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains('\n') && clock.elapsed() < 10000 && xvfb_.state() == QProcess::Running) {
      xvfb_.waitForReadyRead(100);
      out += xvfb_.readAllStandardOutput();
    }
    if (out.contains('\n')) name_ = ":" + QString::fromLatin1(out).trimmed();
  }
  ~VirtualDisplay() {
    xvfb_.kill();
    xvfb_.waitForFinished();
  }
  QString name() const { return name_; }

 private:
  QProcess xvfb_;
  QString name_;
};
