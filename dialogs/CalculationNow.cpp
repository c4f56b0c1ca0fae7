#include "dialogs/CalculationNow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QStyle>

BusyWindow* busyWindow = nullptr;

BusyWindow::BusyWindow(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  setFixedSize(size());
  setModal(false);
  QFont big = busyLabel->font();
  big.setPixelSize(19);
  big.setBold(true);
  busyLabel->setFont(big);
  busyImage->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
  onCreate();
}

BusyWindow::~BusyWindow() {
  if (::busyWindow == this) ::busyWindow = nullptr;
}

void BusyWindow::onCreate() {
  // A title bar without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void BusyWindow::ShowBusy() {
  show();
  raise();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BusyWindow::HideBusy() { hide(); }

void BusyWindow::reject() {}

void BusyWindow::closeEvent(QCloseEvent* e) { e->ignore(); }

BusyWindowScope::BusyWindowScope() {
  if (busyWindow) busyWindow->ShowBusy();
}

BusyWindowScope::~BusyWindowScope() {
  if (busyWindow) busyWindow->HideBusy();
}
