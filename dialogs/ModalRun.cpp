#include "dialogs/ModalRun.h"

#include <QDialog>

namespace dialogs {

namespace {
ModalScript* installed = nullptr;
}

int ShowModal(QDialog& dialog) {
  if (installed) return installed->run(dialog);
  return dialog.exec();
}

ModalScript::ModalScript() : previous_(installed) { installed = this; }
ModalScript::~ModalScript() { installed = previous_; }

QString ModalScript::title(const QDialog& d) { return d.windowTitle(); }

int ModalScript::run(QDialog& dialog) {
  shown << title(dialog);
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  if (parts_.empty()) {
    failures << QStringLiteral("no part for dialog: %1").arg(title(dialog));
  } else {
    auto part = std::move(parts_.front());
    parts_.pop_front();
    part(dialog);
  }
  if (dialog.isVisible()) dialog.reject();
  return dialog.result();
}

}  // namespace dialogs
