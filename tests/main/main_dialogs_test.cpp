/*
 * Tests of the settings dialogs reached from the main window: general settings, the password that
 * guards the administrator settings, the administrator dialog itself, the version box and the busy
 * window. MainFixture's msg::Script records each message box in script->shown and gives it the
 * answer queued with answer() or file(). dialogs::ModalScript is used here by queuing with play<T>
 * a handler for a dialog of type T before the menu call that opens it, so the handler runs where a
 * user would act. It records each dialog's title in modal.shown. Each test drives the dialogs and
 * then checks the window's fields, the boxes shown and the settings file.
 */
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "dialogs/AdminSetUp.h"
#include "dialogs/CalculationNow.h"
#include "dialogs/GeneralSetUp.h"
#include "dialogs/MediaAbt.h"
#include "dialogs/ModalRun.h"
#include "dialogs/PasswordCheck.h"
#include "tests/main/MainFixture.h"

using msg::Answer;

// Adds the modal script and small helpers to MainFixture. Problems the modal script collects are
// reported before the window and message script are torn down.
class Dialogs : public MainFixture {
 protected:
  void TearDown() override {
    // Joined with '|' so that every collected failure shows in a single message.
    EXPECT_TRUE(modal.failures.isEmpty()) << modal.failures.join('|').toStdString();
    MainFixture::TearDown();
  }
  // The window as the program starts it; the missing master workbook's error is no concern here.
  MainWindow& start() {
    MainWindow& f = create();
    // Clearing the boxes left from the start makes index 0 the first box the test itself causes.
    script->shown.clear();
    return f;
  }
  // The settings file in the test's own folder. Tests that expect nothing to be confirmed check
  // that it does not exist at all.
  QString ini() const { return dir.path("Tolvernaxis.ini"); }
  QString stored(const QString& key) const { return IniFile(ini()).readString("SetUp", key, "<none>"); }
  // Fills the administrator dialog as a user would and presses OK.
  static void fillAdmin(AdminSetUpDialog& d, const QStringList& rates, const QString& price) {
    // Rates go in column 1, rows 1 to 4, under a header row and beside a numbering column. `rates`
    // must hold at least four entries.
    for (int i = 0; i < 4; ++i) d.ratesTable->setCell(1, i + 1, rates[i]);
    d.priceEdit->setText(price);
  }
  dialogs::ModalScript modal;
};

TEST_F(Dialogs, GeneralSettingsOkTakesAndWritesCancelTakesNothing) {
  MainWindow& f = start();
  const QString oldMaster = f.MasterDirectory;
  // Cancel, then OK answered Cancel at the question and Cancel: nothing taken, no file written.
  modal.play<GeneralSetUpDialog>([&](GeneralSetUpDialog& d) {
    EXPECT_EQ(d.masterFileEdit->text(), oldMaster);
    EXPECT_EQ(d.templateFolderEdit->text(), f.PrintFileDirectory);
    EXPECT_TRUE(d.askSaveAsCheck->isChecked());
    d.masterFileEdit->setText("/elsewhere/m.xls");
    d.onCancel();
  });
  // First round: Cancel at once, and no question is asked.
  f.openGeneralSetUp();
  modal.play<GeneralSetUpDialog>([&](GeneralSetUpDialog& d) {
    d.masterFileEdit->setText("/elsewhere/m.xls");
    d.askSaveAsCheck->setChecked(false);
    // The save question is answered Cancel, so OK must leave the dialog open with everything still
    // typed in it.
    script->answer(Answer::Cancel);
    d.onOk();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.masterFileEdit->text(), "/elsewhere/m.xls");  // the inputs stay
    EXPECT_FALSE(d.askSaveAsCheck->isChecked());
    d.onCancel();
  });
  f.openGeneralSetUp();
  EXPECT_EQ(f.MasterDirectory, oldMaster);
  EXPECT_TRUE(f.AutoPrintSaveFlag);
  EXPECT_FALSE(QFile::exists(ini()));
  // Only the second round's save question was shown, since a plain Cancel asks nothing.
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "変更内容を保存しますか?");
  EXPECT_EQ(script->shown[0].caption, "確認");
  EXPECT_EQ(script->shown[0].buttons, msg::Buttons::OkCancel);
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);

  // The browse buttons: a chosen path replaces the text, a cancelled dialog keeps it; then OK.
  modal.play<GeneralSetUpDialog>([&](GeneralSetUpDialog& d) {
    // Answers for the three choosers in the order they open: a master file, then a cancelled
    // folder choice (empty answer), then a folder.
    script->file("/data/新マスタ.xls").file("").file("/data/雛形");
    d.masterFileEdit->browseButton()->click();
    d.templateFolderEdit->browseButton()->click();  // cancelled
    EXPECT_EQ(d.templateFolderEdit->text(), f.PrintFileDirectory);
    d.templateFolderEdit->browseButton()->click();
    d.askSaveAsCheck->setChecked(false);
    script->answer(Answer::Ok);
    d.onOk();
  });
  f.openGeneralSetUp();
  // Index 0 still holds the question from the earlier round, since shown was not cleared. The
  // choosers follow it.
  EXPECT_EQ(script->shown[1].kind, msg::Shown::OpenFile);
  EXPECT_EQ(script->shown[1].caption, f.ProgramDir + "/MasterData");  // starts in the current file's folder
  EXPECT_EQ(script->shown[2].kind, msg::Shown::SelectFolder);
  EXPECT_EQ(f.MasterDirectory, "/data/新マスタ.xls");
  EXPECT_EQ(f.PrintFileDirectory, "/data/雛形");
  EXPECT_FALSE(f.AutoPrintSaveFlag);
  EXPECT_EQ(stored("MasterDirectory"), "/data/新マスタ.xls");
  EXPECT_EQ(stored("PrintFileDirectory"), "/data/雛形");
  EXPECT_EQ(stored("AutoPrintSaveFlag"), "0");
  EXPECT_EQ(IniFile(ini()).readString("Customer", "FanSwitch", "<none>"), "1");  // both sections at once
  // One title for each of the three openings.
  EXPECT_EQ(modal.shown, QStringList({"一般設定", "一般設定", "一般設定"}));
}

TEST_F(Dialogs, PasswordGuardsTheAdministratorSettings) {
  struct Case {
    const char* typed;
    bool admin;  // the administrator dialog opens
  };
  // Only the exact password opens the dialog. A different case, a trailing space, an empty field
  // or a prefix are all refused.
  const Case cases[] = {{"qzv", true}, {"QZV", false}, {"qzv ", false}, {"", false}, {"qz", false}};
  MainWindow& f = start();
  for (const Case& c : cases) {
    script->shown.clear();
    modal.shown.clear();
    modal.play<PasswordDialog>([&](PasswordDialog& d) {
      d.passwordEdit->setText(QString::fromUtf8(c.typed));
      d.onOk();
      // A refused password leaves the dialog shown, so the handler must end it itself.
      if (d.isVisible()) {
        EXPECT_EQ(d.passwordEdit->text(), QString::fromUtf8(c.typed));  // the field keeps its text
        d.onCancel();
      }
    });
    // The administrator handler is queued only when that dialog is expected to open.
    if (c.admin) modal.play<AdminSetUpDialog>([](AdminSetUpDialog& d) { d.onCancel(); });
    f.openAdminSetUp();
    // Either the password dialog alone, or the password dialog followed by the administrator
    // dialog.
    EXPECT_EQ(modal.shown.size(), c.admin ? 2 : 1) << c.typed;
    if (c.admin) {
      EXPECT_TRUE(script->shown.empty());
    } else {
      ASSERT_EQ(script->shown.size(), 1u) << c.typed;
      EXPECT_EQ(script->shown[0].text, "パスワードが合致しません。\nもう再入力を行ってください。");
      EXPECT_EQ(script->shown[0].caption, "警告");
      EXPECT_EQ(script->shown[0].icon, msg::Icon::Stop);
    }
  }
  EXPECT_FALSE(QFile::exists(ini()));  // nothing was confirmed
}

TEST_F(Dialogs, PasswordEnterMovesToOkWithoutPressingIt) {
  MainWindow& f = start();
  PasswordDialog d(f);
  d.show();
  EXPECT_EQ(d.focusWidget(), d.passwordEdit);
  d.passwordEdit->setText("qzv");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(d.passwordEdit, &press);
  EXPECT_TRUE(d.isVisible());
  QApplication::sendEvent(d.passwordEdit, &release);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.focusWidget(), d.okButton);
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(Dialogs, AdministratorDialogShowsTheSettingsAndGuardsOkByTheExistingPassword) {
  MainWindow& f = start();
  f.ElectricPrice = 31;
  f.NeedAirCount = {0.5, 0.7, 1.25, 0};
  f.MasterMemo = {"一", "", "三", "", "五"};
  f.AutoInputFlag = false;
  AdminSetUpDialog d(f);
  // Before show() the OK button is still disabled. The fields and the button state are set once
  // the dialog is shown.
  EXPECT_FALSE(d.okButton->isEnabled());
  d.show();
  EXPECT_EQ(d.priceEdit->text(), "31");
  // The existing-password field starts out filled with the current password, which is why OK is
  // enabled right after show().
  EXPECT_EQ(d.oldPasswordEdit->text(), "qzv");
  EXPECT_TRUE(d.newPasswordEdit->text().isEmpty());
  EXPECT_EQ(d.ratesTable->colTexts(1), QStringList({"必要換気回数", "0.5", "0.7", "1.25", "0"}));
  EXPECT_EQ(d.ratesTable->colTexts(0), QStringList({"No", "1", "2", "3", "4"}));
  EXPECT_EQ(d.memoEdit->toPlainText(), "一\n\n三\n\n五");
  EXPECT_FALSE(d.autoPickCheck->isChecked());
  EXPECT_TRUE(d.ventPerRoomRadio->isChecked());
  EXPECT_FALSE(d.priceEdit->testAttribute(Qt::WA_InputMethodEnabled));
  // OK follows the existing-password field.
  EXPECT_TRUE(d.okButton->isEnabled());
  // Removing the last character makes the field differ from the stored password, and OK is
  // disabled.
  d.oldPasswordEdit->backspace();
  EXPECT_FALSE(d.okButton->isEnabled());
  d.oldPasswordEdit->insert("v");
  EXPECT_TRUE(d.okButton->isEnabled());
  // Only the rates can be edited.
  EXPECT_FALSE(d.ratesTable->userEdit(0, 1, "9"));
  EXPECT_FALSE(d.ratesTable->userEdit(1, 0, "x"));
  EXPECT_TRUE(d.ratesTable->userEdit(1, 4, "2"));
}

TEST_F(Dialogs, AdministratorOkIsEnabledFromTheStartWithAnEmptyPassword) {
  MainWindow& f = start();
  f.MasterPassword = "";
  AdminSetUpDialog d(f);
  d.show();
  // With an empty stored password, an empty field already matches, and any typed text breaks the
  // match.
  EXPECT_TRUE(d.okButton->isEnabled());
  d.oldPasswordEdit->insert("x");
  EXPECT_FALSE(d.okButton->isEnabled());
  d.oldPasswordEdit->backspace();
  EXPECT_TRUE(d.okButton->isEnabled());
}

// Enter in the price field (or anywhere else) presses no button: no save question comes up.
TEST_F(Dialogs, AdministratorEnterPressesNoButton) {
  MainWindow& f = start();
  AdminSetUpDialog d(f);
  d.show();
  // The casts give the initializer list a single element type.
  for (QWidget* field : {static_cast<QWidget*>(d.priceEdit), static_cast<QWidget*>(d.newPasswordEdit)}) {
    field->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(field, &press);
      // Lets anything queued by the key press run before the next key and the checks.
      QApplication::processEvents();
    }
  }
  EXPECT_TRUE(script->shown.empty()) << script->texts().join('|').toStdString();
  EXPECT_TRUE(d.isVisible());
  // No button is default, so Enter has nothing to press.
  for (QPushButton* b : d.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
}

TEST_F(Dialogs, AdministratorOkTakesEveryValueAndWritesTheFile) {
  MainWindow& f = start();
  f.AirPocketFlag = 3;  // neither button: kept unless one is checked
  modal.play<PasswordDialog>([](PasswordDialog& d) { d.passwordEdit->setText("qzv"); d.onOk(); });
  modal.play<AdminSetUpDialog>([&](AdminSetUpDialog& d) {
    EXPECT_FALSE(d.ventPerRoomRadio->isChecked());
    EXPECT_FALSE(d.ventPerAreaRadio->isChecked());
    // A rate padded with spaces is still read, and "1.0" is stored as the number 1.
    fillAdmin(d, {"0.5", " 0.7 ", "1.0", "2"}, "30");
    d.memoEdit->setPlainText("一行目\n二行目\n三行目\n四行目\n五行目\n六行目");
    d.autoPickCheck->setChecked(false);
    d.newPasswordEdit->setText("新pw");
    d.confirmPasswordEdit->setText("新pw");
    script->answer(Answer::Ok);
    d.onOk();
  });
  f.openAdminSetUp();
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "変更内容を保存しますか?\n(設定変更後は必ずソフトを再起動してください)");
  EXPECT_EQ(f.NeedAirCount, (std::array<double, 4>{0.5, 0.7, 1, 2}));
  EXPECT_EQ(f.MasterMemo[0], "一行目");
  EXPECT_EQ(f.MasterMemo[4], "五行目");  // a sixth line is not kept
  EXPECT_EQ(f.ElectricPrice, 30);
  EXPECT_FALSE(f.AutoInputFlag);
  EXPECT_EQ(f.AirPocketFlag, 3);
  EXPECT_EQ(f.MasterPassword, "新pw");
  EXPECT_EQ(f.memoList->item(1)->text(), "二行目");
  EXPECT_EQ(stored("ElectricPrice"), "30");
  EXPECT_EQ(stored("NeedAirCount1"), "0.7");
  EXPECT_EQ(stored("MasterMemo4"), "五行目");
  EXPECT_EQ(stored("AutoInputFlag"), "0");
  // The new password is the one asked at the next start; the rate choice keeps its items till then.
  EXPECT_EQ(f.rateChoice->items(), QStringList({"0", "0", "0", "0"}));
  // A separate window over the same folder reads the file as a new start would, so it sees the new
  // password.
  MainWindow g(dir.path());
  g.LoadSettings(g.SettingsPath());
  EXPECT_EQ(g.MasterPassword, "新pw");
}

TEST_F(Dialogs, AdministratorOkRefusalsTakeNothing) {
  struct Case {
    const char* name;
    QStringList rates;
    const char* price;
    const char* newPassword;
    const char* confirmation;
    Answer question;
    const char* message;  // "" = none after the question
  };
  const Case cases[] = {
      {"question cancelled", {"1", "1", "1", "1"}, "40", "", "", Answer::Cancel, ""},
      {"confirmation differs", {"1", "1", "1", "1"}, "40", "abc", "abd", Answer::Ok,
       "新しいパスワードと確認用パスワードが合致しません。\nもう一度再入力を行ってください。"},
      {"rate not a number", {"1", "x", "1", "1"}, "40", "", "", Answer::Ok, "必要換気回数 No.2 の「x」は数値ではありません。"},
      {"rate empty", {"1", "1", "1", ""}, "40", "", "", Answer::Ok, "必要換気回数 No.4 の「」は数値ではありません。"},
      {"price a decimal", {"1", "1", "1", "1"}, "40.5", "", "", Answer::Ok, "電気代目安単価の「40.5」は整数ではありません。"},
      {"price empty", {"1", "1", "1", "1"}, "", "", "", Answer::Ok, "電気代目安単価の「」は整数ではありません。"},
  };
  // Each case starts from a fresh window, so the checks below compare against the starting values:
  // price 27, an empty first memo and the password "qzv".
  for (const Case& c : cases) {
    form.reset();
    MainWindow& f = start();
    const std::array<double, 4> rates = f.NeedAirCount;
    script->shown.clear();
    AdminSetUpDialog d(f);
    d.show();
    fillAdmin(d, c.rates, QString::fromUtf8(c.price));
    d.memoEdit->setPlainText("新しいメモ");
    d.newPasswordEdit->setText(QString::fromUtf8(c.newPassword));
    d.confirmPasswordEdit->setText(QString::fromUtf8(c.confirmation));
    script->answer(c.question);
    d.onOk();
    EXPECT_TRUE(d.isVisible()) << c.name;
    EXPECT_EQ(f.NeedAirCount, rates) << c.name;
    EXPECT_EQ(f.ElectricPrice, 27) << c.name;
    EXPECT_EQ(f.MasterMemo[0], "") << c.name;
    EXPECT_EQ(f.MasterPassword, "qzv") << c.name;
    EXPECT_FALSE(d.PasswordChanged) << c.name;
    // The save question always comes first. A refusal adds a second, stop-icon box.
    ASSERT_EQ(script->shown.size(), QString(c.message).isEmpty() ? 1u : 2u) << c.name;
    if (script->shown.size() == 2) {
      EXPECT_EQ(script->shown[1].text, QString::fromUtf8(c.message)) << c.name;
      EXPECT_EQ(script->shown[1].icon, msg::Icon::Stop) << c.name;
    }
    EXPECT_EQ(d.ratesTable->cell(1, 2), c.rates[1]) << c.name;  // the inputs stay for a correction
  }
}

TEST_F(Dialogs, EmptyNewPasswordKeepsThePasswordEvenAfterARefusedOk) {
  MainWindow& f = start();
  AdminSetUpDialog d(f);
  d.show();
  // The first OK is refused because of the price while a new password is typed. The second OK,
  // with the password fields emptied, must not take that password.
  d.newPasswordEdit->setText("neu");
  d.confirmPasswordEdit->setText("neu");
  d.priceEdit->setText("abc");  // refused: the price is no number
  script->answer(Answer::Ok);
  d.onOk();
  ASSERT_TRUE(d.isVisible());
  d.newPasswordEdit->clear();
  d.confirmPasswordEdit->clear();
  d.priceEdit->setText("28");
  // The per-area choice is stored as AirPocketFlag 2.
  d.ventPerAreaRadio->setChecked(true);
  script->answer(Answer::Ok);
  d.onOk();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(f.MasterPassword, "qzv");
  EXPECT_EQ(f.ElectricPrice, 28);
  EXPECT_EQ(f.AirPocketFlag, 2);
}

TEST_F(Dialogs, AdministratorTakesFullWidthNumbers) {
  struct Case {
    QStringList rates;
    const char* price;
    std::array<double, 4> expectedRates;
    int32_t expectedPrice;
  };
  const Case cases[] = {
      {{"０．５", "１", "２．２５", "０"}, "３０", {0.5, 1, 2.25, 0}, 30},
      {{"−１", "－０．５", "1.5", "１0"}, "－５", {-1, -0.5, 1.5, 10}, -5},
  };
  for (const Case& c : cases) {
    form.reset();
    MainWindow& f = start();
    AdminSetUpDialog d(f);
    d.show();
    fillAdmin(d, c.rates, QString::fromUtf8(c.price));
    script->answer(Answer::Ok);
    d.onOk();
    EXPECT_FALSE(d.isVisible()) << script->texts().join('|').toStdString();
    EXPECT_EQ(f.NeedAirCount, c.expectedRates) << c.price;
    EXPECT_EQ(f.ElectricPrice, c.expectedPrice) << c.price;
  }
}

// The memo takes no tab characters: Tab moves on to the next field, Shift+Tab back.
TEST_F(Dialogs, TabLeavesTheAdministratorMemo) {
  MainWindow& f = start();
  AdminSetUpDialog d(f);
  d.show();
  // Activating the window and processing events let the focus really reach the memo before the key
  // is sent.
  d.activateWindow();
  d.memoEdit->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(d.memoEdit->hasFocus());
  const QString before = d.memoEdit->toPlainText();
  // The event carries a tab character as its text, so a memo that took it would show a tab. The
  // unchanged text shows it did not.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  QApplication::sendEvent(d.memoEdit, &tab);
  QApplication::processEvents();
  EXPECT_FALSE(d.memoEdit->hasFocus());
  EXPECT_EQ(d.memoEdit->toPlainText(), before);
  EXPECT_FALSE(d.memoEdit->toPlainText().contains('\t'));
}

TEST_F(Dialogs, AdministratorCancelWritesNothing) {
  MainWindow& f = start();
  modal.play<PasswordDialog>([](PasswordDialog& d) { d.passwordEdit->setText("qzv"); d.onOk(); });
  modal.play<AdminSetUpDialog>([](AdminSetUpDialog& d) {
    fillAdmin(d, {"9", "9", "9", "9"}, "99");
    d.onCancel();
  });
  f.openAdminSetUp();
  EXPECT_EQ(f.ElectricPrice, 27);
  // The first rate keeps its starting value of 0, since Cancel takes none of the typed values.
  EXPECT_EQ(f.NeedAirCount[0], 0);
  EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(Dialogs, ActivationAfterEveryDialogRestoresTheConfirmedCustomerChoices) {
  using Open = std::function<void(MainWindow&, dialogs::ModalScript&)>;
  const std::vector<std::pair<const char*, Open>> menus = {
      {"general", [](MainWindow& f, dialogs::ModalScript& m) {
         m.play<GeneralSetUpDialog>([](GeneralSetUpDialog& d) { d.onCancel(); });
         f.openGeneralSetUp();
       }},
      {"password", [](MainWindow& f, dialogs::ModalScript& m) {
         m.play<PasswordDialog>([](PasswordDialog& d) { d.onCancel(); });
         f.openAdminSetUp();
       }},
      {"version", [](MainWindow& f, dialogs::ModalScript& m) {
         m.play<AboutDialog>([](AboutDialog& d) { d.OKButton->click(); });
         f.showAbout();
       }},
  };
  MainWindow& f = start();
  // Confirmed values: plan 2, frequency 1, with switch, and a memo line. Each menu must put the
  // controls back to these values.
  f.PlanTypeFlag = 2;
  f.FrequencyFlag = 1;
  f.FanSwitch = true;
  f.MasterMemo[0] = "お知らせ";
  for (const auto& [name, open] : menus) {
    // The controls are scrambled before every menu, so the checks after it show a restore rather
    // than values left over from before.
    f.frequencyChoice->setItemIndex(0);
    f.planChoice->setItemIndex(4);
    f.withoutSwitchRadio->setCheckedSilently(true);
    f.memoList->clear();
    open(f, modal);
    EXPECT_EQ(f.frequencyChoice->itemIndex(), 1) << name;
    EXPECT_EQ(f.planChoice->itemIndex(), 2) << name;
    EXPECT_TRUE(f.withSwitchRadio->isChecked()) << name;
    // The memo list is rebuilt with all five memo lines, empty ones included.
    ASSERT_EQ(f.memoList->count(), 5) << name;
    EXPECT_EQ(f.memoList->item(0)->text(), "お知らせ") << name;
  }
}

TEST_F(Dialogs, VersionBoxOfTheRunAndTheOneShownByTheMenu) {
  MainWindow& f = start();
  // The window's start creates a version box of its own, kept hidden, and exposes it through the
  // global aboutDialog.
  ASSERT_NE(aboutDialog, nullptr);
  EXPECT_EQ(aboutDialog->Version->text(), "2.08");
  EXPECT_FALSE(aboutDialog->isVisible());
  AboutDialog* shownBox = nullptr;
  modal.play<AboutDialog>([&](AboutDialog& d) {
    shownBox = &d;
    EXPECT_EQ(d.windowTitle(), "バージョン情報");
    EXPECT_TRUE(d.OKButton->isDefault());
    d.OKButton->click();
    EXPECT_FALSE(d.isVisible());
  });
  f.showAbout();
  // The menu shows a separate box, so the one created at start keeps its version text.
  EXPECT_NE(shownBox, aboutDialog);
  ASSERT_NE(aboutDialog, nullptr);  // the one the estimate reads is still there
  EXPECT_EQ(aboutDialog->Version->text(), "2.08");
  form.reset();
  // Destroying the window clears the global pointer.
  EXPECT_EQ(aboutDialog, nullptr);
}

TEST_F(Dialogs, BusyWindowCannotBeClosedByTheUserAndHidesEvenWhenTheWorkThrows) {
  start();
  ASSERT_NE(busyWindow, nullptr);
  BusyWindow& w = *busyWindow;
  EXPECT_EQ(w.windowTitle(), "損失風量計算中");
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w.isModal());
  {
    BusyWindowScope busy;
    EXPECT_TRUE(w.isVisible());
    // close() returns false because the window refuses to close while the scope is active.
    EXPECT_FALSE(w.close());  // close box, system menu or Alt+F4
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_TRUE(w.isVisible());
  }
  EXPECT_FALSE(w.isVisible());
  // The scope hides the window on exit even when leaving through an exception.
  EXPECT_THROW(
      {
        BusyWindowScope busy;
        throw std::runtime_error("calculation failed");
      },
      std::runtime_error);
  EXPECT_FALSE(w.isVisible());
  form.reset();
  EXPECT_EQ(busyWindow, nullptr);
  // With busyWindow null, the scope must do nothing and not fail.
  BusyWindowScope none;  // no busy window: nothing to show
}

// Without a script the menu runs the dialog's own modal loop, which its Cancel button ends.
using RealDialogs = MainFixture;
// openGeneralSetUp blocks in the dialog's own loop. A timer polling every 10 ms finds the dialog
// and presses Cancel from inside that loop.
TEST_F(RealDialogs, MenuDialogRunsModallyUntilItsButtonCloses) {
  MainWindow& f = create();
  QString title;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<GeneralSetUpDialog*>(QApplication::activeModalWidget());
    // Until the dialog runs, there is no general-settings dialog among the modal widgets, so
    // polling continues.
    if (!d) return;
    // Stopped before the click, so the handler acts only once.
    timer.stop();
    title = d->windowTitle();
    d->cancelButton->click();
  });
  timer.start(10);
  f.openGeneralSetUp();
  EXPECT_EQ(title, "一般設定");
  EXPECT_FALSE(QFile::exists(dir.path("Tolvernaxis.ini")));
}
