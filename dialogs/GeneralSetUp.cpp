#include "dialogs/GeneralSetUp.h"

#include "main/FormMain.h"
#include "platform/Messages.h"

TFormGSetup::TFormGSetup(TFormMain& form) : QDialog(&form), f(form) {
  setupUi(this);
  setFixedSize(size());
  AdvFileNameEdit1->setKind(PathEdit::Kind::File);
  AdvFileNameEdit1->setDialogTitle(QStringLiteral("マスタデータファイル"));
  AdvFileNameEdit1->setFilter(QStringLiteral("Excel (*.xls *.XLS);;すべてのファイル (*)"));
  AdvDirectoryEdit1->setKind(PathEdit::Kind::Folder);
  AdvDirectoryEdit1->setDialogTitle(QStringLiteral("印刷用雛形ファイルフォルダ"));
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TFormGSetup::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first showing: message boxes re-activate the dialog and must not undo the user's inputs.
  if (!activated_) {
    activated_ = true;
    FormActivate();
  }
}

void TFormGSetup::FormActivate() {
  AdvFileNameEdit1->setText(f.MasterDirectory);
  AdvDirectoryEdit1->setText(f.PrintFileDirectory);
  CheckBox1->setChecked(f.AutoPrintSaveFlag);
}

void TFormGSetup::Button1Click() {
  if (msg::box(QStringLiteral("変更内容を保存しますか?"), QStringLiteral("確認"), msg::Buttons::OkCancel,
               msg::Icon::Question) != msg::Answer::Ok)
    return;
  f.MasterDirectory = AdvFileNameEdit1->text();
  f.PrintFileDirectory = AdvDirectoryEdit1->text();
  f.AutoPrintSaveFlag = CheckBox1->isChecked();
  accept();
}

void TFormGSetup::Button2Click() { reject(); }
