#pragma once
#include <QDialog>

#include "ui_BusyWindow.h"

// The busy window shown while a duct row's airflow is calculated. Modeless; the user cannot close it.
class BusyWindow : public QDialog, public Ui::BusyWindow {
  Q_OBJECT
 public:
  explicit BusyWindow(QWidget* parent = nullptr);
  ~BusyWindow() override;

  void onCreate();
  // Shows the window without blocking and paints it at once: the calculation that follows keeps the
  // event loop busy. User input is not processed meanwhile.
  void ShowBusy();
  void HideBusy();

 public slots:
  void reject() override;  // Escape does not close it either

 protected:
  void closeEvent(QCloseEvent* e) override;
};

// The busy window of the run, created by the main window's creation (null before and after).
extern BusyWindow* busyWindow;

// Shows busyWindow for the life of the scope and hides it again, also when the calculation throws
// (the user could not close it otherwise). Does nothing while no busy window exists.
class BusyWindowScope {
 public:
  BusyWindowScope();
  ~BusyWindowScope();
  BusyWindowScope(const BusyWindowScope&) = delete;
  BusyWindowScope& operator=(const BusyWindowScope&) = delete;
};
