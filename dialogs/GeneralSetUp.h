#pragma once
#include <QDialog>

#include "ui_FormGSetup.h"

class TFormMain;

// General settings: master workbook file, template folder and the Save-As question of the estimate.
class TFormGSetup : public QDialog, public Ui::GSetupForm {
  Q_OBJECT
 public:
  explicit TFormGSetup(TFormMain& form);

  void FormActivate();
  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TFormMain& f;
  bool activated_ = false;
};
