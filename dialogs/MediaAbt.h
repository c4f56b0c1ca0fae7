#pragma once
#include <QDialog>

#include "ui_AboutDialog.h"

// The version box. Its `Version` label is the version text stamped into every estimate.
class AboutDialog : public QDialog, public Ui::AboutDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);
  ~AboutDialog() override;
};

// The version box of the run, created with the main window and never shown; the estimate reads
// aboutDialog->Version->text(). Null when no main window exists.
extern AboutDialog* aboutDialog;
