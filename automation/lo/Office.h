#pragma once
// Our own office process: started on first use, reused while it answers, ended at program exit
// unless it still shows the user a workbook.
#include "automation/lo/Uno.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QLockFile>
#include <QSet>

#include <QStringList>

#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <sys/types.h>

namespace automation::lo {

class Office {
 public:
  static Office& instance();

  // Connects, starting the office when none of ours answers; throws Error saying why it cannot.
  void ensureRunning();
  // Starts the office on a thread of its own and opens these files once, hidden, so that their filters
  // are loaded; returns at once. A failure is dropped: the next use starts the office as usual.
  void startInBackground(const QStringList& warmUp);
  bool headless() const { return headless_; }
  uno::Reference<uno::XComponentContext> context() const { return context_; }
  uno::Reference<css::frame::XDesktop2> desktop() const { return desktop_; }
  uno::Reference<uno::XInterface> createService(const char* name) const;
  // Loads a document; Hidden, AsTemplate etc. come with the properties.
  uno::Reference<css::lang::XComponent> load(const QString& path,
                                             const uno::Sequence<css::beans::PropertyValue>& properties);

  void shutdown();
  void setProgram(const QString& path);
  pid_t pid() const { return pid_; }
  // Whether a workbook of ours is on the user's screen: then the office outlives this program, even
  // a crash of it. Keeping watches the shown workbooks: once the user has closed the last of them, the
  // office is no longer kept.
  void keepForUser(bool keep);
  bool showsUser();
  bool keptForUser();  // what the guardian was last told
  // A watched workbook is gone (called on the office connection's thread).
  void shownGone(const uno::XInterface* document);

 private:
  Office();
  void awaitBackgroundStart();
  static void shutdownAtExit();
  bool answers();
  void start();
  void launch();
  struct HandedOver {};
  bool takeProfileSlot(const QString& base);
  void reapLeftLaunchers();
  void connect();
  void startGuardian();
  void endGuardian();
  void tellGuardian(bool keep);  // with keepLock_ held
  void watchShown();
  void endProcess();
  void forgetPipeFolder(bool remove);
  void forget();
  [[noreturn]] void startFailed(const QString& reason);

  QString program_;
  bool headless_ = false;
  pid_t pid_ = 0;         // the launcher; its process group holds the office
  bool reaped_ = true;
  pid_t guardian_ = 0;    // kills the office when this program dies without ending it
  int guardianPipe_ = -1;
  bool kept_ = false;     // the guardian was told to leave the office to the user
  std::mutex keepLock_;   // the guardian's socket and the watched workbooks, also used by the connection's thread
  std::set<const uno::XInterface*> shown_;  // workbooks on the user's screen, by their identity
  uno::Reference<uno::XInterface> watch_;   // the listener told of their end
  std::vector<pid_t> leftLaunchers_;  // of offices left to the user, reaped once they end
  QString pipeName_;    // <folder's name>/socket
  QString pipeFolder_;  // the user's own folder the connection socket is made in
  std::unique_ptr<QLockFile> profileLock_;
  QString profileDir_;
  QSet<QString> handedOver_;  // profiles whose start went to an office we cannot watch
  uno::Reference<uno::XComponentContext> context_;
  uno::Reference<css::frame::XDesktop2> desktop_;
  std::thread starter_;  // the background start; nothing else touches the office while it runs
};

// True when this program runs without a display, so the office must run headless.
bool noDisplay();
// file:/// URL of a path (which need not exist yet).
QString fileUrl(const QString& path);

}  // namespace automation::lo
