#pragma once
// A display of its own (Xvfb) on a free number, for an office whose windows must really show. Without Xvfb
// there is none; an Xvfb that is there but gives no display says why.
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
    installed_ = true;
    xvfb_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!xvfb_.waitForStarted(5000)) {
      failure_ = "Xvfb did not start: " + xvfb_.errorString();
      return;
    }
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains('\n') && clock.elapsed() < 10000 && xvfb_.state() == QProcess::Running) {
      xvfb_.waitForReadyRead(100);
      out += xvfb_.readAllStandardOutput();
    }
    if (out.contains('\n')) {
      name_ = ":" + QString::fromLatin1(out).trimmed();
      return;
    }
    failure_ = (xvfb_.state() == QProcess::Running ? QString("Xvfb gave no display number within 10 s")
                                                    : QString("Xvfb ended at once"));
    failure_ += ": " + QString::fromLocal8Bit(xvfb_.readAllStandardError()).trimmed();
  }
  ~VirtualDisplay() {
    xvfb_.kill();
    xvfb_.waitForFinished();
  }
  bool installed() const { return installed_; }
  QString name() const { return name_; }
  QString failure() const { return failure_; }

 private:
  QProcess xvfb_;
  bool installed_ = false;
  QString name_, failure_;
};
