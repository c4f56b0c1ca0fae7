#pragma once
#include <QDialog>

#include "ui_AdminSetUpDialog.h"

class MainWindow;

// Administrator settings: electricity price, automatic pre-selection, supply-vent rule, the four
// ventilation rates, the memo lines of the main window and the administrator password.
class AdminSetUpDialog : public QDialog, public Ui::AdminSetUpDialog {
  Q_OBJECT
 public:
  explicit AdminSetUpDialog(MainWindow& form);

  void onCreate();
  void onActivate();
  void onOk();
  void onCancel();
  void onOldPasswordChanged();
  bool ratesTableCanEdit(int col, int row) const;

  bool PasswordChanged = false;  // a new password was given and confirmed

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  MainWindow& f;
  bool activated_ = false;
};
