#pragma once
#include <QString>
#include <memory>

class QWidget;

// One running program per program file: a named lock derived from the program's full path, in a folder
// of the user's own where no other user can put a file. A copy in another folder is another lock; a lock
// left by a crashed process does not block the next start.
class SingleInstance {
 public:
  explicit SingleInstance(const QString& programPath);
  ~SingleInstance();
  // True when this process holds the lock; false when another live process of the same file does.
  bool acquired() const { return acquired_; }
  // True when the lock could not be taken for another reason than a running instance (no lock folder).
  bool lockFailed() const { return failed_; }
  // The lock's name (the full path with every "\" turned into "/").
  static QString lockName(const QString& programPath);
  // The running instance asks to be brought forward: this process listens while it holds the lock.
  void listen(QWidget* mainWindow);
  // A second start asks the running one to come forward; returns whether it answered.
  bool raiseRunning() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool acquired_ = false;
  bool failed_ = false;
  QString name_;
};

// A start refused by the guard: shows "すでに起動されています", brings the running instance forward and
// returns the exit code -1. When the lock itself failed it shows nothing and returns -1 as well.
int refuseSecondStart(SingleInstance& guard);
