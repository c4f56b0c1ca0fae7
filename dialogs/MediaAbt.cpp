#include "dialogs/MediaAbt.h"

#include <QStyle>

AboutDialog* aboutDialog = nullptr;

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  setFixedSize(size());
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ProgramIcon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDialog::~AboutDialog() {
  if (::aboutDialog == this) ::aboutDialog = nullptr;
}
