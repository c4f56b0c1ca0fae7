#pragma once
#include <QDialog>

#include "ui_FormSetup.h"

class TFormMain;

// Administrator settings: electricity price, automatic pre-selection, supply-vent rule, the four
// ventilation rates, the memo lines of the main window and the administrator password.
class TFormSetup : public QDialog, public Ui::SetupForm {
  Q_OBJECT
 public:
  explicit TFormSetup(TFormMain& form);

  void FormCreate();
  void FormActivate();
  void Button1Click();
  void Button2Click();
  void Edit2Change();
  bool AdvStringGrid1CanEditCell(int col, int row) const;

  bool PasswordChanged = false;  // a new password was given and confirmed

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TFormMain& f;
  bool activated_ = false;
};
