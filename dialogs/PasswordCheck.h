#pragma once
#include <QDialog>

#include "ui_PasswordDialog.h"

class MainWindow;

// Asks for the administrator password before the administrator settings open.
class PasswordDialog : public QDialog, public Ui::PasswordDialog {
  Q_OBJECT
 public:
  explicit PasswordDialog(MainWindow& form);

  void onActivate();
  void onOk();
  void onCancel();
  void onPasswordKeyUp(int key);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow& f;
  bool activated_ = false;
};
