#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// For the life of the scope the user's input to the program's open windows is dropped rather than queued:
// an operation that keeps the event loop waiting (an output through the spreadsheet application, a save of
// the master) must not find, when it ends, clicks made meanwhile that then act on whatever page shows by
// then. Windows that open during the operation (its message boxes) take input as usual. At the end the
// input that came in meanwhile is taken and dropped before input is let through again.
// The open windows are drawn anew at once (a question just answered leaves no picture behind) and show
// the busy cursor until the end.
class LongOperation : public QObject {
 public:
  LongOperation();
  ~LongOperation() override;
  LongOperation(const LongOperation&) = delete;
  LongOperation& operator=(const LongOperation&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool blocked(QObject* target) const;

  QList<QPointer<QWidget>> windows_;
  QList<QPointer<QWidget>> busyCursor_;  // the windows given the busy cursor (none had one of its own)
  QList<QPointer<QWindow>> handles_;
};
