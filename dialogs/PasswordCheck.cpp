/*
 * Checks a typed password against the main window's MasterPassword. The field gets focus on the
 * dialog's first showing. Enter in the field moves focus to OK instead of submitting. OK accepts
 * only on an exact match; otherwise a warning box appears and the dialog stays open for another
 * try.
 */
#include "dialogs/PasswordCheck.h"

#include <QKeyEvent>

#include "main/MainWindow.h"
#include "platform/Messages.h"

PasswordDialog::PasswordDialog(MainWindow& form) : QDialog(&form), f(form) {
  setupUi(this);
  setFixedSize(size());
  setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));  // "*"
  passwordEdit->installEventFilter(this);
  connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
}

void PasswordDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first show event focuses the field; later ones leave focus where the user put it.
  if (!activated_) {
    activated_ = true;
    onActivate();
  }
}

void PasswordDialog::onActivate() { passwordEdit->setFocus(); }

bool PasswordDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == passwordEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter only moves on to OK; it must not press the dialog's default button from the field.
      if (event->type() == QEvent::KeyRelease) onPasswordKeyUp(key);
      // Both press and release are consumed, so neither reaches the field or the dialog; only the
      // release moves focus.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void PasswordDialog::onPasswordKeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) okButton->setFocus();
}

void PasswordDialog::onOk() {
  // The text is compared exactly, with no trimming, so surrounding spaces make it fail.
  if (passwordEdit->text() == f.MasterPassword) {
    accept();
    return;
  }
  msg::box(QStringLiteral("パスワードが合致しません。\nもう再入力を行ってください。"), QStringLiteral("警告"),
           msg::Buttons::Ok, msg::Icon::Stop);
}

void PasswordDialog::onCancel() { reject(); }
