#include "dialogs/GeneralSetUp.h"

#include "main/MainWindow.h"
#include "platform/Messages.h"

GeneralSetUpDialog::GeneralSetUpDialog(MainWindow& form) : QDialog(&form), f(form) {
  setupUi(this);
  setFixedSize(size());
  masterFileEdit->setKind(PathEdit::Kind::File);
  masterFileEdit->setDialogTitle(QStringLiteral("マスタデータファイル"));
  masterFileEdit->setFilter(QStringLiteral("Excel (*.xls *.XLS);;すべてのファイル (*)"));
  templateFolderEdit->setKind(PathEdit::Kind::Folder);
  templateFolderEdit->setDialogTitle(QStringLiteral("印刷用雛形ファイルフォルダ"));
  connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
}

void GeneralSetUpDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first showing: message boxes re-activate the dialog and must not undo the user's inputs.
  if (!activated_) {
    activated_ = true;
    onActivate();
  }
}

void GeneralSetUpDialog::onActivate() {
  masterFileEdit->setText(f.MasterDirectory);
  templateFolderEdit->setText(f.PrintFileDirectory);
  askSaveAsCheck->setChecked(f.AutoPrintSaveFlag);
}

void GeneralSetUpDialog::onOk() {
  if (msg::box(QStringLiteral("変更内容を保存しますか?"), QStringLiteral("確認"), msg::Buttons::OkCancel,
               msg::Icon::Question) != msg::Answer::Ok)
    return;
  f.MasterDirectory = f.ProgramPath(masterFileEdit->text());
  f.PrintFileDirectory = f.ProgramPath(templateFolderEdit->text());
  f.AutoPrintSaveFlag = askSaveAsCheck->isChecked();
  accept();
}

void GeneralSetUpDialog::onCancel() { reject(); }
