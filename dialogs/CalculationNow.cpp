#include "dialogs/CalculationNow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QStyle>

TFormCalcNow* FormCalcNow = nullptr;

TFormCalcNow::TFormCalcNow(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  setFixedSize(size());
  setModal(false);
  QFont big = Label1->font();
  big.setPixelSize(19);
  big.setBold(true);
  Label1->setFont(big);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
  FormCreate();
}

TFormCalcNow::~TFormCalcNow() {
  if (::FormCalcNow == this) ::FormCalcNow = nullptr;
}

void TFormCalcNow::FormCreate() {
  // A title bar without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TFormCalcNow::ShowBusy() {
  show();
  raise();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormCalcNow::HideBusy() { hide(); }

void TFormCalcNow::reject() {}

void TFormCalcNow::closeEvent(QCloseEvent* e) { e->ignore(); }

BusyWindowScope::BusyWindowScope() {
  if (FormCalcNow) FormCalcNow->ShowBusy();
}

BusyWindowScope::~BusyWindowScope() {
  if (FormCalcNow) FormCalcNow->HideBusy();
}
