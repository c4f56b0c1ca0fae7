#pragma once
#include <QDialog>

#include "ui_GeneralSetUpDialog.h"

class MainWindow;

// General settings: master workbook file, template folder and the Save-As question of the estimate.
class GeneralSetUpDialog : public QDialog, public Ui::GeneralSetUpDialog {
  Q_OBJECT
 public:
  explicit GeneralSetUpDialog(MainWindow& form);

  void onActivate();
  void onOk();
  void onCancel();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // Widens the dialog until both paths show whole, as far as the screen allows.
  void FitPaths();
  MainWindow& f;
  bool activated_ = false;
};
