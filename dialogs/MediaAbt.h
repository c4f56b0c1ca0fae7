#pragma once
#include <QDialog>

#include "ui_AboutBox.h"

// The version box. Its `Version` label is the version text stamped into every estimate.
class TAboutBox : public QDialog, public Ui::AboutBoxForm {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;
};

// The version box of the run, created with the main window and never shown; the estimate reads
// AboutBox->Version->text(). Null when no main window exists.
extern TAboutBox* AboutBox;
