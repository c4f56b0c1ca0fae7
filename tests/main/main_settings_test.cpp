#include <QDateTime>
#include <QDir>
#include <QFile>

#include "energy/EnergyWindow.h"
#include "main/SettingLabels.h"
#include "platform/IniFile.h"
#include "tests/main/MainFixture.h"

using Settings = MainFixture;

TEST_F(Settings, NoFileGivesEveryDefault) {
  MainWindow& f = create();
  script->shown.clear();
  const QString dirPath = dir.path();
  EXPECT_EQ(f.FrequencyFlag, 0);
  EXPECT_EQ(f.Ventilation, 0);
  EXPECT_EQ(f.PlanTypeFlag, 0);
  EXPECT_TRUE(f.FanSwitch);
  EXPECT_EQ(f.FanUpType, 0);
  EXPECT_TRUE(f.AutoInputFlag);
  EXPECT_TRUE(f.AutoPrintSaveFlag);
  EXPECT_EQ(f.AirPocketFlag, 1);
  EXPECT_EQ(f.MasterPassword, "qzv");
  EXPECT_EQ(f.ElectricPrice, 27);
  EXPECT_EQ(f.MasterDirectory, dirPath + "/MasterData/Tolvernaxis_Master.xls");
  EXPECT_EQ(f.PrintFileDirectory, dirPath + "/印刷用雛形ファイル");
  for (double r : f.NeedAirCount) EXPECT_EQ(r, 0);
  for (const QString& m : f.MasterMemo) EXPECT_TRUE(m.isEmpty());
  EXPECT_EQ(f.rateChoice->items(), QStringList({"0", "0", "0", "0"}));
}

TEST_F(Settings, EveryKeyRoundTripsAndOtherSectionsStay) {
  {
    IniFile ini(dir.path("Tolvernaxis.ini"));
    ini.writeString("Energy", "SystemKind", "1");
    ini.writeString("SetUp", "UnknownKey", "keep me");
    ini.save();
  }
  MainWindow& f = create();
  f.FrequencyFlag = 1; f.Ventilation = 0.5; f.PlanTypeFlag = 4; f.FanSwitch = false; f.FanUpType = 1;
  f.AutoInputFlag = false; f.AutoPrintSaveFlag = false; f.AirPocketFlag = 2; f.MasterPassword = "新しい";
  f.ElectricPrice = 31; f.NeedAirCount = {0.5, 0.7, 1.25, 2};
  f.MasterMemo = {"一行目", "", "3", "", "五"};
  f.MasterDirectory = "/data/master.xls"; f.PrintFileDirectory = "/data/雛形";
  f.SaveSettings(f.SettingsPath());

  MainWindow g(dir.path());
  g.LoadSettings(g.SettingsPath());
  EXPECT_EQ(g.FrequencyFlag, 1);
  EXPECT_EQ(g.Ventilation, 0.5);
  EXPECT_EQ(g.PlanTypeFlag, 4);
  EXPECT_FALSE(g.FanSwitch);
  EXPECT_EQ(g.FanUpType, 1);
  EXPECT_FALSE(g.AutoInputFlag);
  EXPECT_FALSE(g.AutoPrintSaveFlag);
  EXPECT_EQ(g.AirPocketFlag, 2);
  EXPECT_EQ(g.MasterPassword, "新しい");
  EXPECT_EQ(g.ElectricPrice, 31);
  EXPECT_EQ(g.NeedAirCount, (std::array<double, 4>{0.5, 0.7, 1.25, 2}));
  EXPECT_EQ(g.MasterMemo[0], "一行目");
  EXPECT_EQ(g.MasterMemo[4], "五");
  EXPECT_EQ(g.MasterDirectory, "/data/master.xls");
  EXPECT_EQ(g.PrintFileDirectory, "/data/雛形");
  IniFile ini(dir.path("Tolvernaxis.ini"));
  EXPECT_EQ(ini.readString("Energy", "SystemKind", ""), "1");
  EXPECT_EQ(ini.readString("SetUp", "UnknownKey", ""), "keep me");
  EXPECT_EQ(ini.readString("SetUp", "NeedAirCount2", ""), "1.25");
}

TEST_F(Settings, FlagsAndBadValuesReadAsTheyShould) {
  {
    IniFile ini(dir.path("Tolvernaxis.ini"));
    ini.writeString("Customer", "FanSwitch", "2");
    ini.writeString("SetUp", "AutoInputFlag", "0");
    ini.writeString("SetUp", "ElectricPrice", "abc");
    ini.writeString("Customer", "PlanTypeFlag", "");
    ini.save();
  }
  MainWindow& f = create();
  EXPECT_TRUE(f.FanSwitch);
  EXPECT_FALSE(f.AutoInputFlag);
  EXPECT_EQ(f.ElectricPrice, 27);
  EXPECT_EQ(f.PlanTypeFlag, 0);
}

TEST_F(Settings, CloseQuestionCancelWritesNothingOkWritesBothSections) {
  MainWindow& f = create();
  script->shown.clear();
  script->answer(msg::Answer::Cancel);
  EXPECT_FALSE(f.canClose());
  EXPECT_FALSE(QFile::exists(f.SettingsPath()));
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, "終了してもよろしいですか？");
  EXPECT_EQ(script->shown[0].caption, "確認");
  EXPECT_EQ(script->shown[0].buttons, msg::Buttons::OkCancel);
  EXPECT_EQ(script->shown[0].icon, msg::Icon::Question);

  f.PlanTypeFlag = 2;
  script->answer(msg::Answer::Ok);
  EXPECT_TRUE(f.canClose());
  IniFile ini(f.SettingsPath());
  EXPECT_EQ(ini.readInteger("Customer", "PlanTypeFlag", -1), 2);
  EXPECT_EQ(ini.readString("SetUp", "MasterPassword", ""), "qzv");
}

TEST_F(Settings, ActivationRestoresConfirmedCustomerChoices) {
  {
    IniFile ini(dir.path("Tolvernaxis.ini"));
    ini.writeString("SetUp", "NeedAirCount0", "0.5");
    ini.writeString("SetUp", "NeedAirCount1", "0.7");
    ini.writeString("SetUp", "MasterMemo1", "メモ");
    ini.writeString("Customer", "Ventilation", "0.7");
    ini.writeString("Customer", "PlanTypeFlag", "3");
    ini.writeString("Customer", "FrequencyFlag", "1");
    ini.writeString("Customer", "FanSwitch", "1");
    ini.writeString("Customer", "FanUpType", "1");
    ini.save();
  }
  MainWindow& f = create();
  f.onActivate();
  EXPECT_EQ(f.frequencyChoice->text(), "60Hz");
  EXPECT_EQ(f.rateChoice->text(), "0.7");
  EXPECT_EQ(f.planChoice->itemIndex(), 3);
  EXPECT_TRUE(f.withSwitchRadio->isChecked());
  EXPECT_TRUE(f.largeUpRadio->isChecked());
  EXPECT_EQ(f.memoList->item(1)->text(), "メモ");
  // Unconfirmed choices are replaced again; after new rates the item whose own text equals the rate wins.
  f.planChoice->setItemIndex(0);
  f.NeedAirCount = {0.7, 0.5, 0, 0};
  f.onActivate();
  EXPECT_EQ(f.planChoice->itemIndex(), 3);
  EXPECT_EQ(f.rateChoice->text(), "0.7");
}

TEST_F(Settings, UnwritableSettingsFileRaises) {
  MainWindow& f = create();
  EXPECT_ANY_THROW(f.SaveSettings(dir.path("missing-folder/Tolvernaxis.ini")));
}

TEST_F(Settings, ReadOnlySettingsFileAsksWhetherToCloseWithoutSaving) {
  const QString path = dir.path("Tolvernaxis.ini");
  const QByteArray before = "[Customer]\nPlanTypeFlag=1\n";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
  }
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  MainWindow& f = create();
  script->shown.clear();
  f.PlanTypeFlag = 2;
  f.show();

  script->answer(msg::Answer::Ok).answer(msg::Answer::No);
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(f.isVisible());
  ASSERT_EQ(script->shown.size(), 2u);
  EXPECT_EQ(script->shown[1].text, QStringLiteral("設定を保存できません。\n設定ファイル %1 に書き込めません。"
                                                  "(読み取り専用のファイルです)\n設定を保存せずに終了しますか？")
                                       .arg(path));
  EXPECT_EQ(script->shown[1].caption, "確認");
  EXPECT_EQ(script->shown[1].buttons, msg::Buttons::YesNo);

  script->answer(msg::Answer::Ok).answer(msg::Answer::Yes);
  EXPECT_TRUE(f.close());
  form.reset();  // the end of the run: the energy window leaves the settings file alone too
  EXPECT_EQ(script->shown.size(), 4u) << script->texts().join('|').toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

// A pipe or an endless device in place of the settings file: the program opens at once with every
// default and says why, as it would without a file.
TEST_F(Settings, APipeOrADeviceInPlaceOfTheFileGivesTheDefaultsAndSaysWhy) {
  const QString path = dir.path("Tolvernaxis.ini");
  for (const auto kind : {testsupport::Special::Fifo, testsupport::Special::EndlessDevice}) {
    form.reset();
    testsupport::makeSpecial(path, kind);
    script->shown.clear();
    {
      const testsupport::NoHang guard(10);
      create();
    }
    const QStringList boxes = script->texts().filter("Tolvernaxis.ini");
    ASSERT_EQ(boxes.size(), 1) << testsupport::nameOf(kind);
    EXPECT_EQ(boxes[0], QString("設定ファイル %1 を読み込めません。(普通のファイルではありません)").arg(path));
    EXPECT_EQ(script->shown[script->texts().indexOf(boxes[0])].caption, "エラー");
    EXPECT_EQ(form->ElectricPrice, 27);
    EXPECT_EQ(form->rateChoice->items(), QStringList({"0", "0", "0", "0"}));  // the start went on
    EXPECT_NE(energyPlanWindow, nullptr);
  }
}

// A save killed part-way (a power cut, a kill) left its temporary file beside the settings file, the
// energy window's files, the master and the rooms: the next start takes them away.
TEST_F(Settings, TheStartRemovesTemporariesOfEarlierKilledSaves) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("MasterData"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("居室設計履歴"));
  const QStringList stale = {".Tolvernaxis.ini.Ab12Cd", ".EnergyPattern.dat.Xy34Zw",
                             "MasterData/.Tolvernaxis_Master.xls.Qq11Rr", "MasterData/.~Tolvernaxis_Master.4321.xls",
                             "居室設計履歴/.家.csv.Pp22Oo"};
  for (const QString& name : stale) {
    QFile file(dir.path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();  // before the time is set: writing would set it again
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }
  // The settings file a link to a shared one: its save's temporary file lies beside the shared file.
  ASSERT_TRUE(QDir(dir.path()).mkpath("共有"));
  QFile shared(dir.path("共有/設定.ini"));
  ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
  shared.close();
  ASSERT_TRUE(QFile::link(dir.path("共有/設定.ini"), dir.path("Tolvernaxis.ini")));
  QFile left(dir.path("共有/.設定.ini.Mm55Nn"));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  ASSERT_TRUE(left.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  left.close();
  create();
  for (const QString& name : stale + QStringList{"共有/.設定.ini.Mm55Nn"})
    EXPECT_FALSE(QFile::exists(dir.path(name))) << name.toStdString();
  EXPECT_TRUE(QFile::exists(dir.path("共有/設定.ini")));
}

// The master and the template folder inside the program folder are written relative to it, so a copy
// of the folder uses its own; a path elsewhere, even one that merely begins with the folder's name,
// stays absolute.
TEST_F(Settings, PathsInsideTheProgramFolderFollowACopyOfIt) {
  MainWindow& f = create();
  const QString base = dir.path();
  const struct Case {
    const char* name;
    QString master, templates;   // as set
    QString masterIni, templatesIni;  // as the file holds them
  } cases[] = {
      {"inside", base + "/MasterData/店舗用.xls", base + "/雛形", "MasterData/店舗用.xls", "雛形"},
      {"the folder itself", base + "/./m.xls", base, "m.xls", "."},
      {"elsewhere", "/data/master.xls", base + "2/雛形", "/data/master.xls", base + "2/雛形"},
  };
  testsupport::TempDir copies;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.MasterDirectory = c.master;
    f.PrintFileDirectory = c.templates;
    f.SaveSettings(f.SettingsPath());
    IniFile ini(f.SettingsPath());
    EXPECT_EQ(ini.readString("SetUp", "MasterDirectory", ""), c.masterIni);
    EXPECT_EQ(ini.readString("SetUp", "PrintFileDirectory", ""), c.templatesIni);

    const QString copy = copies.path(QString::number(++n));
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_TRUE(QFile::copy(f.SettingsPath(), copy + "/Tolvernaxis.ini"));
    MainWindow g(copy);
    g.LoadSettings(g.SettingsPath());
    const auto moved = [&](const QString& path) {
      return path.startsWith(base + "/") || path == base ? copy + QDir::cleanPath(path).mid(base.size()) : path;
    };
    EXPECT_EQ(g.MasterDirectory, moved(c.master));
    EXPECT_EQ(g.PrintFileDirectory, moved(c.templates));
  }
}

// A settings file in the Windows Japanese code page: 〜 is written as Windows writes it; a character the
// code page cannot hold keeps that setting as it was, the others are saved, and one box says which.
TEST_F(Settings, ACharacterTheCodePageCannotHoldCostsOnlyItsOwnSetting) {
  const QString path = dir.path("Tolvernaxis.ini");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[SetUp]\r\nMasterMemo0=\x8A\xB7\x8B\x43\r\nMasterMemo1=\x8A\xB7\x8B\x43\r\n");  // 換気
  }
  MainWindow& f = create();
  script->shown.clear();
  f.MasterMemo[0] = QStringLiteral("10〜20");
  f.MasterMemo[1] = QStringLiteral("Café");
  f.ElectricPrice = 31;
  f.SaveSettings(path);
  ASSERT_EQ(script->shown.size(), 1u) << script->texts().join('|').toStdString();
  EXPECT_EQ(script->shown[0].text,
            QStringLiteral("設定ファイル %1 の文字コードでは書けない文字があるため、次の設定は保存せず、前の値のままにしました。\n"
                           "・管理者設定のメイン画面表示テキスト(2行目)(「é」を書けません)").arg(path));
  EXPECT_EQ(script->shown[0].caption, "警告");
  MainWindow g(dir.path());
  g.LoadSettings(path);
  EXPECT_EQ(g.MasterMemo[0], QStringLiteral("10～20"));
  EXPECT_EQ(g.MasterMemo[1], QStringLiteral("換気"));
  EXPECT_EQ(g.ElectricPrice, 31);
}

// The box names each setting as the user sees it where it is set; a setting the user never sees keeps its key.
TEST(SettingLabels, TheCodePageNoticeNamesSettingsByTheirLabels) {
  testsupport::TempDir dir;
  const QString path = dir.path("Tolvernaxis.ini");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[SetUp]\r\nMasterMemo2=\x8A\xB7\x8B\x43\r\n");  // 換気
  }
  IniFile ini(path);
  ini.writeString("SetUp", "MasterMemo2", "Café");
  ini.writeString("Customer", "FrequencyFlag", "é");
  ini.writeString("Energy", "Unlabelled", "é");
  EXPECT_EQ(ini.save(settingLabel),
            QStringLiteral("設定ファイル %1 の文字コードでは書けない文字があるため、次の設定は保存せず、前の値のままにしました。\n"
                           "・管理者設定のメイン画面表示テキスト(3行目)(「é」を書けません)\n"
                           "・定格周波数(「é」を書けません)\n"
                           "・Unlabelled(「é」を書けません)").arg(path));
}
