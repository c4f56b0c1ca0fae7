#include "dialogs/AdminSetUp.h"

#include <QRegularExpression>
#include <array>
#include <stdexcept>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "platform/ErrorDisplay.h"
#include "platform/Messages.h"
#include "platform/NumText.h"

namespace {

// Checks or clears both buttons; clearing needs the exclusive rule off for a moment.
void checkRadio(QRadioButton* one, QRadioButton* two, int which) {
  one->setAutoExclusive(false);
  two->setAutoExclusive(false);
  one->setChecked(which == 1);
  two->setChecked(which == 2);
  one->setAutoExclusive(true);
  two->setAutoExclusive(true);
}

bool readInteger(const QString& text, int32_t& value) {
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  const QString t = text.trimmed();
  if (!integer.match(t).hasMatch()) return false;
  bool ok = false;
  value = t.toInt(&ok);
  return ok;
}

}  // namespace

AdminSetUpDialog::AdminSetUpDialog(MainWindow& form) : QDialog(&form), f(form) {
  setupUi(this);
  setFixedSize(size());
  setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));  // "*"

  TextGrid* g = ratesTable;
  g->setColCount(2);
  g->setRowCount(RateRow::Last + 1);
  g->setFixedRows(1);
  g->setFixedCols(1);
  g->setCell(RateCol::No, RateRow::Header, QStringLiteral("No"));
  g->setCell(RateCol::Rate, RateRow::Header, QStringLiteral("必要換気回数"));
  for (int r = RateRow::First; r <= RateRow::Last; ++r) g->setCell(RateCol::No, r, QString::number(r));
  g->setColWidth(RateCol::No, 40);
  g->setStretchCol(RateCol::Rate);
  g->setDefaultRowHeight(22);
  g->canEdit = [this](int col, int row) { return ratesTableCanEdit(col, row); };

  // No default button: Enter in a field must not press OK and bring up the save question.
  for (QPushButton* b : {okButton, cancelButton}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(oldPasswordEdit, &QLineEdit::textChanged, this, [this] { onOldPasswordChanged(); });
  connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
  onCreate();
}

void AdminSetUpDialog::onCreate() { priceEdit->setAttribute(Qt::WA_InputMethodEnabled, false); }

void AdminSetUpDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first showing: the question and warning boxes re-activate the dialog.
  if (!activated_) {
    activated_ = true;
    onActivate();
  }
}

void AdminSetUpDialog::onActivate() {
  priceEdit->setText(QString::number(f.ElectricPrice));
  oldPasswordEdit->clear();
  newPasswordEdit->clear();
  confirmPasswordEdit->clear();
  oldPasswordEdit->setText(f.MasterPassword);
  onOldPasswordChanged();  // an empty password changes no text, yet OK must follow it too
  for (int i = 0; i < 4; ++i)
    ratesTable->setCell(RateCol::Rate, RateRow::First + i, numtext::general(f.NeedAirCount[i]));
  QStringList memo;
  for (const QString& line : f.MasterMemo) memo << line;
  memoEdit->setPlainText(memo.join(QLatin1Char('\n')));
  autoPickCheck->setChecked(f.AutoInputFlag);
  checkRadio(ventPerRoomRadio, ventPerAreaRadio, f.AirPocketFlag);
  PasswordChanged = false;
}

void AdminSetUpDialog::onOldPasswordChanged() { okButton->setEnabled(oldPasswordEdit->text() == f.MasterPassword); }

bool AdminSetUpDialog::ratesTableCanEdit(int col, int row) const {
  return col == RateCol::Rate && row >= RateRow::First && row <= RateRow::Last;
}

void AdminSetUpDialog::onOk() {
  if (msg::box(QStringLiteral("変更内容を保存しますか?\n(設定変更後は必ずソフトを再起動してください)"),
               QStringLiteral("確認"), msg::Buttons::OkCancel, msg::Icon::Question) != msg::Answer::Ok)
    return;
  if (newPasswordEdit->text() != confirmPasswordEdit->text()) {
    msg::box(QStringLiteral("新しいパスワードと確認用パスワードが合致しません。\nもう一度再入力を行ってください。"),
             QStringLiteral("警告"), msg::Buttons::Ok, msg::Icon::Stop);
    PasswordChanged = false;
    return;
  }
  // Worked out afresh each time: a mark left from a refused OK must not take emptied fields as the new password.
  PasswordChanged = !newPasswordEdit->text().isEmpty();

  // Every number is read before any value is taken: a bad entry leaves all settings as they were.
  // Full-width digits, point and minus are taken as every other number field of the program takes them.
  for (int i = 0; i < 4; ++i) {
    const int row = RateRow::First + i;
    ratesTable->setCell(RateCol::Rate, row, MainWindow::ToHalfWidth(ratesTable->cell(RateCol::Rate, row)));
  }
  priceEdit->setText(MainWindow::ToHalfWidth(priceEdit->text()));
  std::array<double, 4> rates{};
  for (int i = 0; i < 4; ++i) {
    const QString text = ratesTable->cell(RateCol::Rate, RateRow::First + i);
    if (!numtext::tryParse(text, rates[i])) {
      const std::runtime_error e(
          QStringLiteral("必要換気回数 No.%1 の「%2」は数値ではありません。").arg(i + 1).arg(text).toStdString());
      Application::showException(&e);
      return;
    }
  }
  int32_t price = 0;
  if (!readInteger(priceEdit->text(), price)) {
    const std::runtime_error e(
        QStringLiteral("電気代目安単価の「%1」は整数ではありません。").arg(priceEdit->text()).toStdString());
    Application::showException(&e);
    return;
  }

  f.NeedAirCount = rates;
  const QStringList lines = memoEdit->toPlainText().split(QLatin1Char('\n'));
  for (int i = 0; i < 5; ++i) f.MasterMemo[i] = lines.value(i);
  f.ElectricPrice = price;
  f.AutoInputFlag = autoPickCheck->isChecked();
  if (ventPerRoomRadio->isChecked()) f.AirPocketFlag = 1;
  else if (ventPerAreaRadio->isChecked()) f.AirPocketFlag = 2;
  if (PasswordChanged) f.MasterPassword = newPasswordEdit->text();
  accept();
}

void AdminSetUpDialog::onCancel() { reject(); }
