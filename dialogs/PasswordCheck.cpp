#include "dialogs/PasswordCheck.h"

#include <QKeyEvent>

#include "main/FormMain.h"
#include "platform/Messages.h"

TFormPassword::TFormPassword(TFormMain& form) : QDialog(&form), f(form) {
  setupUi(this);
  setFixedSize(size());
  setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));  // "*"
  Edit1->installEventFilter(this);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TFormPassword::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

void TFormPassword::FormActivate() { Edit1->setFocus(); }

bool TFormPassword::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter only moves on to OK; it must not press the dialog's default button from the field.
      if (event->type() == QEvent::KeyRelease) Edit1KeyUp(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormPassword::Edit1KeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) Button1->setFocus();
}

void TFormPassword::Button1Click() {
  if (Edit1->text() == f.MasterPassword) {
    accept();
    return;
  }
  msg::box(QStringLiteral("パスワードが合致しません。\nもう再入力を行ってください。"), QStringLiteral("警告"),
           msg::Buttons::Ok, msg::Icon::Stop);
}

void TFormPassword::Button2Click() { reject(); }
