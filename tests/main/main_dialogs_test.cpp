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

class Dialogs : public MainFixture {
 protected:
  void TearDown() override {
    EXPECT_TRUE(modal.failures.isEmpty()) << modal.failures.join('|').toStdString();
    MainFixture::TearDown();
  }
  // The window as the program starts it; the missing master workbook's error is no concern here.
  TFormMain& start() {
    TFormMain& f = create();
    script->shown.clear();
    return f;
  }
  QString ini() const { return dir.path("Tolvernaxis.ini"); }
  QString stored(const QString& key) const { return IniFile(ini()).readString("SetUp", key, "<none>"); }
  // Fills the administrator dialog as a user would and presses OK.
  static void fillAdmin(TFormSetup& d, const QStringList& rates, const QString& price) {
    for (int i = 0; i < 4; ++i) d.AdvStringGrid1->setCell(1, i + 1, rates[i]);
    d.Edit1->setText(price);
  }
  dialogs::ModalScript modal;
};

TEST_F(Dialogs, GeneralSettingsOkTakesAndWritesCancelTakesNothing) {
  TFormMain& f = start();
  const QString oldMaster = f.MasterDirectory;
  // Cancel, then OK answered Cancel at the question and Cancel: nothing taken, no file written.
  modal.play<TFormGSetup>([&](TFormGSetup& d) {
    EXPECT_EQ(d.AdvFileNameEdit1->text(), oldMaster);
    EXPECT_EQ(d.AdvDirectoryEdit1->text(), f.PrintFileDirectory);
    EXPECT_TRUE(d.CheckBox1->isChecked());
    d.AdvFileNameEdit1->setText("/elsewhere/m.xls");
    d.Button2Click();
  });
  f.S2Click();
  modal.play<TFormGSetup>([&](TFormGSetup& d) {
    d.AdvFileNameEdit1->setText("/elsewhere/m.xls");
    d.CheckBox1->setChecked(false);
    script->answer(Answer::Cancel);
    d.Button1Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.AdvFileNameEdit1->text(), "/elsewhere/m.xls");  // the inputs stay
    EXPECT_FALSE(d.CheckBox1->isChecked());
    d.Button2Click();
  });
  f.S2Click();
  EXPECT_EQ(f.MasterDirectory, oldMaster);
  EXPECT_TRUE(f.AutoPrintSaveFlag);
  EXPECT_FALSE(QFile::exists(ini()));
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "変更内容を保存しますか?");
  EXPECT_EQ(script->shown[0].caption, "確認");
  EXPECT_EQ(script->shown[0].buttons, msg::Buttons::OkCancel);
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);

  // The browse buttons: a chosen path replaces the text, a cancelled dialog keeps it; then OK.
  modal.play<TFormGSetup>([&](TFormGSetup& d) {
    script->file("/data/新マスタ.xls").file("").file("/data/雛形");
    d.AdvFileNameEdit1->browseButton()->click();
    d.AdvDirectoryEdit1->browseButton()->click();  // cancelled
    EXPECT_EQ(d.AdvDirectoryEdit1->text(), f.PrintFileDirectory);
    d.AdvDirectoryEdit1->browseButton()->click();
    d.CheckBox1->setChecked(false);
    script->answer(Answer::Ok);
    d.Button1Click();
  });
  f.S2Click();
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
  EXPECT_EQ(modal.shown, QStringList({"一般設定", "一般設定", "一般設定"}));
}

TEST_F(Dialogs, PasswordGuardsTheAdministratorSettings) {
  struct Case {
    const char* typed;
    bool admin;  // the administrator dialog opens
  };
  const Case cases[] = {{"qzv", true}, {"QZV", false}, {"qzv ", false}, {"", false}, {"qz", false}};
  TFormMain& f = start();
  for (const Case& c : cases) {
    script->shown.clear();
    modal.shown.clear();
    modal.play<TFormPassword>([&](TFormPassword& d) {
      d.Edit1->setText(QString::fromUtf8(c.typed));
      d.Button1Click();
      if (d.isVisible()) {
        EXPECT_EQ(d.Edit1->text(), QString::fromUtf8(c.typed));  // the field keeps its text
        d.Button2Click();
      }
    });
    if (c.admin) modal.play<TFormSetup>([](TFormSetup& d) { d.Button2Click(); });
    f.N1Click();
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
  TFormMain& f = start();
  TFormPassword d(f);
  d.show();
  EXPECT_EQ(d.focusWidget(), d.Edit1);
  d.Edit1->setText("qzv");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(d.Edit1, &press);
  EXPECT_TRUE(d.isVisible());
  QApplication::sendEvent(d.Edit1, &release);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.focusWidget(), d.Button1);
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(Dialogs, AdministratorDialogShowsTheSettingsAndGuardsOkByTheExistingPassword) {
  TFormMain& f = start();
  f.ElectricPrice = 31;
  f.NeedAirCount = {0.5, 0.7, 1.25, 0};
  f.MasterMemo = {"一", "", "三", "", "五"};
  f.AutoInputFlag = false;
  TFormSetup d(f);
  EXPECT_FALSE(d.Button1->isEnabled());
  d.show();
  EXPECT_EQ(d.Edit1->text(), "31");
  EXPECT_EQ(d.Edit2->text(), "qzv");
  EXPECT_TRUE(d.Edit3->text().isEmpty());
  EXPECT_EQ(d.AdvStringGrid1->colTexts(1), QStringList({"必要換気回数", "0.5", "0.7", "1.25", "0"}));
  EXPECT_EQ(d.AdvStringGrid1->colTexts(0), QStringList({"No", "1", "2", "3", "4"}));
  EXPECT_EQ(d.RichEdit1->toPlainText(), "一\n\n三\n\n五");
  EXPECT_FALSE(d.CheckBox1->isChecked());
  EXPECT_TRUE(d.RadioButton1->isChecked());
  EXPECT_FALSE(d.Edit1->testAttribute(Qt::WA_InputMethodEnabled));
  // OK follows the existing-password field.
  EXPECT_TRUE(d.Button1->isEnabled());
  d.Edit2->backspace();
  EXPECT_FALSE(d.Button1->isEnabled());
  d.Edit2->insert("v");
  EXPECT_TRUE(d.Button1->isEnabled());
  // Only the rates can be edited.
  EXPECT_FALSE(d.AdvStringGrid1->userEdit(0, 1, "9"));
  EXPECT_FALSE(d.AdvStringGrid1->userEdit(1, 0, "x"));
  EXPECT_TRUE(d.AdvStringGrid1->userEdit(1, 4, "2"));
}

TEST_F(Dialogs, AdministratorOkIsEnabledFromTheStartWithAnEmptyPassword) {
  TFormMain& f = start();
  f.MasterPassword = "";
  TFormSetup d(f);
  d.show();
  EXPECT_TRUE(d.Button1->isEnabled());
  d.Edit2->insert("x");
  EXPECT_FALSE(d.Button1->isEnabled());
  d.Edit2->backspace();
  EXPECT_TRUE(d.Button1->isEnabled());
}

// Enter in the price field (or anywhere else) presses no button: no save question comes up.
TEST_F(Dialogs, AdministratorEnterPressesNoButton) {
  TFormMain& f = start();
  TFormSetup d(f);
  d.show();
  for (QWidget* field : {static_cast<QWidget*>(d.Edit1), static_cast<QWidget*>(d.Edit3)}) {
    field->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(field, &press);
      QApplication::processEvents();
    }
  }
  EXPECT_TRUE(script->shown.empty()) << script->texts().join('|').toStdString();
  EXPECT_TRUE(d.isVisible());
  for (QPushButton* b : d.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
}

TEST_F(Dialogs, AdministratorOkTakesEveryValueAndWritesTheFile) {
  TFormMain& f = start();
  f.AirPocketFlag = 3;  // neither button: kept unless one is checked
  modal.play<TFormPassword>([](TFormPassword& d) { d.Edit1->setText("qzv"); d.Button1Click(); });
  modal.play<TFormSetup>([&](TFormSetup& d) {
    EXPECT_FALSE(d.RadioButton1->isChecked());
    EXPECT_FALSE(d.RadioButton2->isChecked());
    fillAdmin(d, {"0.5", " 0.7 ", "1.0", "2"}, "30");
    d.RichEdit1->setPlainText("一行目\n二行目\n三行目\n四行目\n五行目\n六行目");
    d.CheckBox1->setChecked(false);
    d.Edit3->setText("新pw");
    d.Edit4->setText("新pw");
    script->answer(Answer::Ok);
    d.Button1Click();
  });
  f.N1Click();
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "変更内容を保存しますか?\n(設定変更後は必ずソフトを再起動してください)");
  EXPECT_EQ(f.NeedAirCount, (std::array<double, 4>{0.5, 0.7, 1, 2}));
  EXPECT_EQ(f.MasterMemo[0], "一行目");
  EXPECT_EQ(f.MasterMemo[4], "五行目");  // a sixth line is not kept
  EXPECT_EQ(f.ElectricPrice, 30);
  EXPECT_FALSE(f.AutoInputFlag);
  EXPECT_EQ(f.AirPocketFlag, 3);
  EXPECT_EQ(f.MasterPassword, "新pw");
  EXPECT_EQ(f.ListBox1->item(1)->text(), "二行目");
  EXPECT_EQ(stored("ElectricPrice"), "30");
  EXPECT_EQ(stored("NeedAirCount1"), "0.7");
  EXPECT_EQ(stored("MasterMemo4"), "五行目");
  EXPECT_EQ(stored("AutoInputFlag"), "0");
  // The new password is the one asked at the next start; the rate choice keeps its items till then.
  EXPECT_EQ(f.ComboBox2->items(), QStringList({"0", "0", "0", "0"}));
  TFormMain g(dir.path());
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
  for (const Case& c : cases) {
    form.reset();
    TFormMain& f = start();
    const std::array<double, 4> rates = f.NeedAirCount;
    script->shown.clear();
    TFormSetup d(f);
    d.show();
    fillAdmin(d, c.rates, QString::fromUtf8(c.price));
    d.RichEdit1->setPlainText("新しいメモ");
    d.Edit3->setText(QString::fromUtf8(c.newPassword));
    d.Edit4->setText(QString::fromUtf8(c.confirmation));
    script->answer(c.question);
    d.Button1Click();
    EXPECT_TRUE(d.isVisible()) << c.name;
    EXPECT_EQ(f.NeedAirCount, rates) << c.name;
    EXPECT_EQ(f.ElectricPrice, 27) << c.name;
    EXPECT_EQ(f.MasterMemo[0], "") << c.name;
    EXPECT_EQ(f.MasterPassword, "qzv") << c.name;
    EXPECT_FALSE(d.PasswordChanged) << c.name;
    ASSERT_EQ(script->shown.size(), QString(c.message).isEmpty() ? 1u : 2u) << c.name;
    if (script->shown.size() == 2) {
      EXPECT_EQ(script->shown[1].text, QString::fromUtf8(c.message)) << c.name;
      EXPECT_EQ(script->shown[1].icon, msg::Icon::Stop) << c.name;
    }
    EXPECT_EQ(d.AdvStringGrid1->cell(1, 2), c.rates[1]) << c.name;  // the inputs stay for a correction
  }
}

TEST_F(Dialogs, EmptyNewPasswordKeepsThePasswordEvenAfterARefusedOk) {
  TFormMain& f = start();
  TFormSetup d(f);
  d.show();
  d.Edit3->setText("neu");
  d.Edit4->setText("neu");
  d.Edit1->setText("abc");  // refused: the price is no number
  script->answer(Answer::Ok);
  d.Button1Click();
  ASSERT_TRUE(d.isVisible());
  d.Edit3->clear();
  d.Edit4->clear();
  d.Edit1->setText("28");
  d.RadioButton2->setChecked(true);
  script->answer(Answer::Ok);
  d.Button1Click();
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
    TFormMain& f = start();
    TFormSetup d(f);
    d.show();
    fillAdmin(d, c.rates, QString::fromUtf8(c.price));
    script->answer(Answer::Ok);
    d.Button1Click();
    EXPECT_FALSE(d.isVisible()) << script->texts().join('|').toStdString();
    EXPECT_EQ(f.NeedAirCount, c.expectedRates) << c.price;
    EXPECT_EQ(f.ElectricPrice, c.expectedPrice) << c.price;
  }
}

// The memo takes no tab characters: Tab moves on to the next field, Shift+Tab back.
TEST_F(Dialogs, TabLeavesTheAdministratorMemo) {
  TFormMain& f = start();
  TFormSetup d(f);
  d.show();
  d.activateWindow();
  d.RichEdit1->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(d.RichEdit1->hasFocus());
  const QString before = d.RichEdit1->toPlainText();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
  QApplication::sendEvent(d.RichEdit1, &tab);
  QApplication::processEvents();
  EXPECT_FALSE(d.RichEdit1->hasFocus());
  EXPECT_EQ(d.RichEdit1->toPlainText(), before);
  EXPECT_FALSE(d.RichEdit1->toPlainText().contains('\t'));
}

TEST_F(Dialogs, AdministratorCancelWritesNothing) {
  TFormMain& f = start();
  modal.play<TFormPassword>([](TFormPassword& d) { d.Edit1->setText("qzv"); d.Button1Click(); });
  modal.play<TFormSetup>([](TFormSetup& d) {
    fillAdmin(d, {"9", "9", "9", "9"}, "99");
    d.Button2Click();
  });
  f.N1Click();
  EXPECT_EQ(f.ElectricPrice, 27);
  EXPECT_EQ(f.NeedAirCount[0], 0);
  EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(Dialogs, ActivationAfterEveryDialogRestoresTheConfirmedCustomerChoices) {
  using Open = std::function<void(TFormMain&, dialogs::ModalScript&)>;
  const std::vector<std::pair<const char*, Open>> menus = {
      {"general", [](TFormMain& f, dialogs::ModalScript& m) {
         m.play<TFormGSetup>([](TFormGSetup& d) { d.Button2Click(); });
         f.S2Click();
       }},
      {"password", [](TFormMain& f, dialogs::ModalScript& m) {
         m.play<TFormPassword>([](TFormPassword& d) { d.Button2Click(); });
         f.N1Click();
       }},
      {"version", [](TFormMain& f, dialogs::ModalScript& m) {
         m.play<TAboutBox>([](TAboutBox& d) { d.OKButton->click(); });
         f.About1Click();
       }},
  };
  TFormMain& f = start();
  f.PlanTypeFlag = 2;
  f.FrequencyFlag = 1;
  f.FanSwitch = true;
  f.MasterMemo[0] = "お知らせ";
  for (const auto& [name, open] : menus) {
    f.ComboBox1->setItemIndex(0);
    f.ComboBox3->setItemIndex(4);
    f.RadioButton1->setCheckedSilently(true);
    f.ListBox1->clear();
    open(f, modal);
    EXPECT_EQ(f.ComboBox1->itemIndex(), 1) << name;
    EXPECT_EQ(f.ComboBox3->itemIndex(), 2) << name;
    EXPECT_TRUE(f.RadioButton2->isChecked()) << name;
    ASSERT_EQ(f.ListBox1->count(), 5) << name;
    EXPECT_EQ(f.ListBox1->item(0)->text(), "お知らせ") << name;
  }
}

TEST_F(Dialogs, VersionBoxOfTheRunAndTheOneShownByTheMenu) {
  TFormMain& f = start();
  ASSERT_NE(AboutBox, nullptr);
  EXPECT_EQ(AboutBox->Version->text(), "2.08");
  EXPECT_FALSE(AboutBox->isVisible());
  TAboutBox* shownBox = nullptr;
  modal.play<TAboutBox>([&](TAboutBox& d) {
    shownBox = &d;
    EXPECT_EQ(d.windowTitle(), "バージョン情報");
    EXPECT_TRUE(d.OKButton->isDefault());
    d.OKButton->click();
    EXPECT_FALSE(d.isVisible());
  });
  f.About1Click();
  EXPECT_NE(shownBox, AboutBox);
  ASSERT_NE(AboutBox, nullptr);  // the one the estimate reads is still there
  EXPECT_EQ(AboutBox->Version->text(), "2.08");
  form.reset();
  EXPECT_EQ(AboutBox, nullptr);
}

TEST_F(Dialogs, BusyWindowCannotBeClosedByTheUserAndHidesEvenWhenTheWorkThrows) {
  start();
  ASSERT_NE(FormCalcNow, nullptr);
  TFormCalcNow& w = *FormCalcNow;
  EXPECT_EQ(w.windowTitle(), "損失風量計算中");
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w.isModal());
  {
    BusyWindowScope busy;
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.close());  // close box, system menu or Alt+F4
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_TRUE(w.isVisible());
  }
  EXPECT_FALSE(w.isVisible());
  EXPECT_THROW(
      {
        BusyWindowScope busy;
        throw std::runtime_error("calculation failed");
      },
      std::runtime_error);
  EXPECT_FALSE(w.isVisible());
  form.reset();
  EXPECT_EQ(FormCalcNow, nullptr);
  BusyWindowScope none;  // no busy window: nothing to show
}

// Without a script the menu runs the dialog's own modal loop, which its Cancel button ends.
using RealDialogs = MainFixture;
TEST_F(RealDialogs, MenuDialogRunsModallyUntilItsButtonCloses) {
  TFormMain& f = create();
  QString title;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TFormGSetup*>(QApplication::activeModalWidget());
    if (!d) return;
    timer.stop();
    title = d->windowTitle();
    d->Button2->click();
  });
  timer.start(10);
  f.S2Click();
  EXPECT_EQ(title, "一般設定");
  EXPECT_FALSE(QFile::exists(dir.path("Tolvernaxis.ini")));
}
