#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;

namespace dialogs {

// Shows a dialog modally and returns how it closed (QDialog::Accepted or QDialog::Rejected).
// Every modal dialog of the program goes through here, so tests can play the user's part.
int ShowModal(QDialog& dialog);

// Test double: instead of a modal loop the dialog is shown (its activation runs), the next queued
// part acts on it as the user would, and the dialog's result is returned; a dialog still open
// after its part is cancelled. A dialog with no part queued, or of another class than the part
// expects, is recorded in `failures` and cancelled.
class ModalScript {
 public:
  ModalScript();   // installs itself
  ~ModalScript();  // restores the previous one
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  template <class D, class F>
  ModalScript& play(F part) {
    parts_.push_back([part, this](QDialog& d) {
      if (auto* typed = dynamic_cast<D*>(&d)) part(*typed);
      else failures << QStringLiteral("unexpected dialog: %1").arg(title(d));
    });
    return *this;
  }
  QStringList shown;     // window titles of the dialogs shown, in order
  QStringList failures;  // dialogs that found no fitting part

  int run(QDialog& dialog);

 private:
  static QString title(const QDialog& d);
  std::deque<std::function<void(QDialog&)>> parts_;
  ModalScript* previous_ = nullptr;
};

}  // namespace dialogs
