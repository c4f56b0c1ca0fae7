#pragma once
#include <QDialog>

#include "ui_FormPassword.h"

class TFormMain;

// Asks for the administrator password before the administrator settings open.
class TFormPassword : public QDialog, public Ui::PasswordForm {
  Q_OBJECT
 public:
  explicit TFormPassword(TFormMain& form);

  void FormActivate();
  void Button1Click();
  void Button2Click();
  void Edit1KeyUp(int key);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFormMain& f;
  bool activated_ = false;
};
