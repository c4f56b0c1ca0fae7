#include "platform/IniFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <stdexcept>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QByteArray readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(IniFile, MissingFileGivesDefaults) {
  testsupport::TempDir tmp;
  IniFile ini(tmp.path("none.ini"));
  EXPECT_EQ(ini.readString("SetUp", "MasterPassword", "qzv"), "qzv");
  EXPECT_EQ(ini.readInteger("SetUp", "ElectricPrice", 27), 27);
  EXPECT_EQ(ini.readFloat("Customer", "Ventilation", 0.5), 0.5);
  EXPECT_TRUE(ini.readBool("Customer", "FanSwitch", true));
}

TEST(IniFile, ValuesOfTheWrongTypeGiveTheDefault) {
  testsupport::TempDir tmp;
  writeText(tmp.path("t.ini"),
            "[S]\nabc=abc\ntwo=2\nzero=0\nneg=-7\nblank=\npadded=  12  \nhalf=1.5\nhuge=99999999999\n"
            "comma=2,5\nfloat=2.4\nexp=1e3\n");
  IniFile ini(tmp.path("t.ini"));
  struct Case { const char* key; int asInt; bool asBool; double asFloat; };
  // Defaults used: integer 11, bool false, float -1.
  const Case cases[] = {
      {"abc", 11, false, -1},     {"two", 2, true, 2},        {"zero", 0, false, 0},
      {"neg", -7, true, -7},      {"blank", 11, false, -1},   {"padded", 12, true, 12},
      {"half", 11, false, 1.5},   {"huge", 11, false, 99999999999.0},
      {"comma", 11, false, -1},   {"float", 11, false, 2.4},  {"exp", 11, false, 1000},
      {"missing", 11, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.readInteger("S", c.key, 11), c.asInt) << c.key;
    EXPECT_EQ(ini.readBool("S", c.key, false), c.asBool) << c.key;
    EXPECT_EQ(ini.readFloat("S", c.key, -1), c.asFloat) << c.key;
  }
  EXPECT_TRUE(ini.readBool("S", "abc", true));  // not an integer: the default, whichever it is
  EXPECT_EQ(ini.readString("S", "blank", "def"), "");  // present but empty is not missing
  EXPECT_EQ(ini.readString("Other", "abc", "def"), "def");
}

TEST(IniFile, RoundTrip) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("Tolvernaxis.ini");
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // "," as the user's decimal separator
  {
    IniFile ini(path);
    ini.writeString("SetUp", "MasterMemo0", "換気 メモ=1; #2");
    ini.writeString("SetUp", "MasterPassword", "");
    ini.writeInteger("Customer", "PlanTypeFlag", -4);
    ini.writeFloat("Customer", "Ventilation", 0.5);
    ini.writeFloat("SetUp", "NeedAirCount0", 2.4);
    ini.writeFloat("SetUp", "NeedAirCount1", 1e-6);
    ini.writeBool("Customer", "FanSwitch", false);
    ini.writeBool("SetUp", "AutoInputFlag", true);
    EXPECT_EQ(ini.readFloat("SetUp", "NeedAirCount0", 0), 2.4);  // visible before saving
    ini.save();
  }
  QLocale::setDefault(QLocale::c());
  const QByteArray text = readText(path);
  EXPECT_TRUE(text.contains("NeedAirCount0=2.4\n")) << text.constData();
  EXPECT_TRUE(text.contains("FanSwitch=0\n")) << text.constData();
  EXPECT_TRUE(text.contains(QStringLiteral("MasterMemo0=換気 メモ=1; #2\n").toUtf8())) << text.constData();

  IniFile back(path);
  EXPECT_EQ(back.readString("SetUp", "MasterMemo0", ""), "換気 メモ=1; #2");
  EXPECT_EQ(back.readString("SetUp", "MasterPassword", "qzv"), "");
  EXPECT_EQ(back.readInteger("Customer", "PlanTypeFlag", 0), -4);
  EXPECT_EQ(back.readFloat("Customer", "Ventilation", 0), 0.5);
  EXPECT_EQ(back.readFloat("SetUp", "NeedAirCount0", 0), 2.4);
  EXPECT_EQ(back.readFloat("SetUp", "NeedAirCount1", 0), 1e-6);
  EXPECT_FALSE(back.readBool("Customer", "FanSwitch", true));
  EXPECT_TRUE(back.readBool("SetUp", "AutoInputFlag", false));
}

TEST(IniFile, NamesIgnoreLetterCase) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("t.ini");
  writeText(path, "[SetUp]\nMasterPassword=abc\n");
  IniFile ini(path);
  EXPECT_EQ(ini.readString("setup", "MASTERPASSWORD", ""), "abc");
  ini.writeString("SETUP", "masterpassword", "xyz");
  ini.save();
  EXPECT_EQ(readText(path), "[SetUp]\nMasterPassword=xyz\n");  // one key, spelt as it was
}

TEST(IniFile, WritingKeepsEverythingElse) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("t.ini");
  const QByteArray before =
      "[Customer]\nFrequencyFlag=1\nFutureKey=まだ使わない\n\n"
      "[Energy]\nEnergyInputFanName=給気ファン\nWidth=440\n";
  writeText(path, before);
  IniFile ini(path);
  ini.writeInteger("Customer", "FrequencyFlag", 0);
  ini.writeString("SetUp", "MasterMemo0", "メモ");
  ini.save();
  const QString after = QString::fromUtf8(readText(path));
  EXPECT_TRUE(after.startsWith("[Customer]\nFrequencyFlag=0\nFutureKey=まだ使わない\n")) << after.toStdString();
  EXPECT_TRUE(after.contains("[Energy]\nEnergyInputFanName=給気ファン\nWidth=440\n")) << after.toStdString();
  EXPECT_TRUE(after.contains("[SetUp]\nMasterMemo0=メモ\n")) << after.toStdString();
}

TEST(IniFile, TwoWritersOfOneFileKeepEachOthersSections) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("t.ini");
  IniFile main(path);
  IniFile energy(path);  // opened before the main window saves
  main.writeInteger("SetUp", "ElectricPrice", 30);
  main.save();
  energy.writeInteger("Energy", "Width", 500);
  energy.save();
  main.writeInteger("Customer", "FanUpType", 1);
  main.save();

  IniFile back(path);
  EXPECT_EQ(back.readInteger("SetUp", "ElectricPrice", 0), 30);
  EXPECT_EQ(back.readInteger("Energy", "Width", 0), 500);
  EXPECT_EQ(back.readInteger("Customer", "FanUpType", 0), 1);
  EXPECT_EQ(main.readInteger("Energy", "Width", 0), 500);  // a save also brings in the others' keys
}

TEST(IniFile, SaveIntoAMissingFolderThrows) {
  testsupport::TempDir tmp;
  IniFile ini(tmp.path("no/such/folder/t.ini"));
  ini.writeInteger("S", "k", 1);
  EXPECT_THROW(ini.save(), std::runtime_error);
}

// Root writes into read-only folders, so the attempt runs in a child that drops to an ordinary user.
// The file is one that user may not write either (a file they may write is rewritten in place).
TEST(IniFile, SaveIntoAReadOnlyFolderThrowsAndKeepsTheFile) {
  testsupport::TempDir tmp;
  const QString dir = tmp.path("ro");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString path = dir + "/t.ini";
  const QByteArray before = "[S]\nk=old\n";
  writeText(path, before);
  if (geteuid() != 0) QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);  // root's file is not theirs
  QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    IniFile ini(path);
    ini.writeString("S", "k", "new");
    try {
      ini.save();
    } catch (const std::runtime_error&) {
      _exit(0);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "0: threw, 1: saved, 3: could not drop privileges";
  EXPECT_EQ(readText(path), before);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"t.ini"});  // no temporary left behind
}

TEST(IniFile, ReadOnlyFileIsRefusedInPlainJapaneseAndKept) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("Tolvernaxis.ini");
  const QByteArray before = "[S]\nk=old\n";
  writeText(path, before);
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  IniFile ini(path);
  ini.writeString("S", "k", "new");
  try {
    ini.save();
    ADD_FAILURE() << "saved";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("設定ファイル %1 に書き込めません。(読み取り専用のファイルです)").arg(path));
  }
  EXPECT_EQ(readText(path), before);
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tolvernaxis.ini"});
}

// The encoding is the whole file's: a byte-order mark, else UTF-8 when all of it is UTF-8, else the
// Windows Japanese code page of the earlier installation. Lines the program does not change keep their
// bytes (line ends too); changed and new lines are written in the file's encoding.
TEST(IniFile, TheFileKeepsItsEncodingAndEveryLineNotChanged) {
  testsupport::TempDir tmp;
  const auto utf16 = [](const QString& text) {
    QByteArray out("\xFF\xFE");
    for (const QChar c : text) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
  };
  struct Write { const char* section; const char* key; QString value; };
  struct Read { const char* key; QString value; };
  const struct Case {
    const char* name;
    QByteArray before;
    std::vector<Read> reads;  // [SetUp] before saving
    std::vector<Write> writes;
    QByteArray after;
  } cases[] = {
      {"code page, with lines in EUC-JP and in UTF-8",
       // "; 設定" in CP932; "# 換気" in EUC-JP with bytes no code page knows; "ﾃｽ" in CP932 (bytes that
       // are UTF-8 too); "換気" and "C:\マスタ" in CP932; a memo in UTF-8; a section "[日本]" in EUC-JP.
       QByteArray("; \x90\xDD\x92\xE8\r\n# \xB4\xB9\xB5\xA4\xFE\xFE\r\n[SetUp]\r\nMasterMemo0=\xC3\xBD\r\n"
                  "MasterMemo1 = \x8A\xB7\x8B\x43\r\nPrintFileDirectory=C:\\\x83\x7D\x83\x58\x83\x5E\r\n") +
           QString("MasterMemo3=新しいメモ\r\n").toUtf8() + "ElectricPrice=27\r\n[\xC6\xFC\xCB\xDC]\r\n\xA4\xA2=\xA4\xA4\r\n",
       {{"MasterMemo0", "ﾃｽ"}, {"MasterMemo1", "換気"}, {"PrintFileDirectory", "C:\\マスタ"}},
       {{"SetUp", "MasterMemo0", "ﾃｽ"}, {"SetUp", "MasterMemo1", "換気"}, {"SetUp", "ElectricPrice", "30"},
        {"SetUp", "MasterMemo2", "メモ"}, {"Customer", "FanUpType", "1"}},
       QByteArray("; \x90\xDD\x92\xE8\r\n# \xB4\xB9\xB5\xA4\xFE\xFE\r\n[SetUp]\r\nMasterMemo0=\xC3\xBD\r\n"
                  "MasterMemo1 = \x8A\xB7\x8B\x43\r\nPrintFileDirectory=C:\\\x83\x7D\x83\x58\x83\x5E\r\n") +
           QString("MasterMemo3=新しいメモ\r\n").toUtf8() +
           "ElectricPrice=30\r\nMasterMemo2=\x83\x81\x83\x82\r\n[\xC6\xFC\xCB\xDC]\r\n\xA4\xA2=\xA4\xA4\r\n"
           "\r\n[Customer]\r\nFanUpType=1\r\n"},
      {"UTF-8 with a byte-order mark, no line end at the end",
       "\xEF\xBB\xBF[SetUp]\nMasterMemo0=\xE6\x8F\x9B\xE6\xB0\x97\nElectricPrice=27",
       {{"MasterMemo0", "換気"}},
       {{"SetUp", "ElectricPrice", "30"}, {"SetUp", "MasterMemo1", "ﾃｽ"}},
       "\xEF\xBB\xBF[SetUp]\nMasterMemo0=\xE6\x8F\x9B\xE6\xB0\x97\nElectricPrice=30\nMasterMemo1=\xEF\xBE\x83\xEF\xBD\xBD\n"},
      {"UTF-16 with a byte-order mark", utf16("[SetUp]\r\nElectricPrice=27\r\n; メモ\r\n"),
       {{"ElectricPrice", "27"}},
       {{"SetUp", "ElectricPrice", "30"}},
       utf16("[SetUp]\r\nElectricPrice=30\r\n; メモ\r\n")},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString path = tmp.path(QStringLiteral("%1.ini").arg(++n));
    writeText(path, c.before);
    IniFile ini(path);
    for (const Read& r : c.reads) EXPECT_EQ(ini.readString("SetUp", r.key, "<none>"), r.value) << c.name << ": " << r.key;
    for (const Write& w : c.writes) ini.writeString(w.section, w.key, w.value);
    ini.save();
    EXPECT_EQ(readText(path), c.after) << c.name;
    IniFile back(path);
    for (const Write& w : c.writes) EXPECT_EQ(back.readString(w.section, w.key, "<none>"), w.value) << c.name << ": " << w.key;
  }
}

// Characters typed on Linux that Windows folds into its Japanese code page go out with the codes Windows
// writes for them, and read back as the characters Windows users see at those codes.
TEST(IniFile, CharactersWindowsFoldsAreWrittenWithItsCodesInTheJapaneseCodePage) {
  const struct Case {
    const char* name;
    char16_t typed;
    QByteArray code;
    char16_t read;
  } cases[] = {
      {"wave dash", u'\u301C', "\x81\x60", u'\uFF5E'},    {"double vertical line", u'\u2016', "\x81\x61", u'\u2225'},
      {"minus sign", u'\u2212', "\x81\x7C", u'\uFF0D'},   {"cent", u'\u00A2', "\x81\x91", u'\uFFE0'},
      {"pound", u'\u00A3', "\x81\x92", u'\uFFE1'},        {"not sign", u'\u00AC', "\x81\xCA", u'\uFFE2'},
      {"em dash", u'\u2014', "\x81\x5C", u'\u2015'},      {"broken bar", u'\u00A6', "\xFA\x55", u'\uFFE4'},
      {"fullwidth tilde as it is", u'\uFF5E', "\x81\x60", u'\uFF5E'},
  };
  testsupport::TempDir tmp;
  const QString path = tmp.path("Tolvernaxis.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(path, "[SetUp]\r\nMasterMemo0=\x8A\xB7\x8B\x43\r\n");  // 換気, CP932
    IniFile ini(path);
    ini.writeString("SetUp", "MasterMemo0", QStringLiteral("10") + QChar(c.typed) + QStringLiteral("20"));
    EXPECT_EQ(ini.save(), "");
    EXPECT_EQ(readText(path), "[SetUp]\r\nMasterMemo0=10" + c.code + "20\r\n");
    EXPECT_EQ(IniFile(path).readString("SetUp", "MasterMemo0", ""), QStringLiteral("10") + QChar(c.read) + QStringLiteral("20"));
  }
}

// A value the file's code page cannot hold would come back as other characters: that value alone keeps
// what the file has (a new key is not added), every other change is written, and the answer names each
// setting not kept and its character.
TEST(IniFile, AValueTheCodePageCannotHoldKeepsItsOldValueAndCostsNoOther) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("Tolvernaxis.ini");
  writeText(path, "[SetUp]\r\nMasterMemo0=\x8A\xB7\x8B\x43\r\nMasterDirectory=/data/m.xls\r\nElectricPrice=27\r\n");
  IniFile ini(path);
  ini.writeString("SetUp", "MasterDirectory", "/data/Café/マスタ.xls");
  ini.writeInteger("SetUp", "ElectricPrice", 31);
  ini.writeString("SetUp", "MasterMemo1", QStringLiteral("𠮷野家"));
  ini.writeString("SetUp", "MasterMemo0", QStringLiteral("〜換気"));
  ini.writeString("Customer", "FanUpType", "1");
  EXPECT_EQ(ini.save(), QStringLiteral("設定ファイル %1 の文字コードでは書けない文字があるため、次の設定は保存せず、前の値のままにしました。\n"
                                       "・MasterDirectory(「é」を書けません)\n・MasterMemo1(「𠮷」を書けません)")
                            .arg(path));
  EXPECT_EQ(readText(path), "[SetUp]\r\nMasterMemo0=\x81\x60\x8A\xB7\x8B\x43\r\nMasterDirectory=/data/m.xls\r\nElectricPrice=31\r\n"
                            "\r\n[Customer]\r\nFanUpType=1\r\n");
  EXPECT_EQ(ini.readString("SetUp", "MasterDirectory", ""), "/data/m.xls");
  // The last value written to a key counts: one that fits after one that did not is saved; one that does
  // not fit after one that did leaves the file's value.
  ini.writeString("SetUp", "MasterDirectory", "/data/x.xls");
  ini.writeString("SetUp", "MasterDirectory", "/data/Café.xls");
  ini.writeString("SetUp", "MasterMemo1", "𠮷");
  ini.writeString("SetUp", "MasterMemo1", "吉");
  EXPECT_NE(ini.save(), "");
  IniFile back(path);
  EXPECT_EQ(back.readString("SetUp", "MasterDirectory", ""), "/data/m.xls");
  EXPECT_EQ(back.readString("SetUp", "MasterMemo1", ""), "吉");
  EXPECT_EQ(back.readInteger("SetUp", "ElectricPrice", 0), 31);
}

TEST(IniFile, ALinkedSettingsFileStaysALinkAndKeepsItsPermissions) {
  testsupport::TempDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkdir("shared"));
  const QString real = tmp.path("shared/settings.ini");
  writeText(real, "[SetUp]\nElectricPrice=27\n");
  const QFileDevice::Permissions perms = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
  ASSERT_TRUE(QFile::setPermissions(real, perms));
  ASSERT_TRUE(QFile::link("shared/settings.ini", tmp.path("Tolvernaxis.ini")));
  IniFile ini(tmp.path("Tolvernaxis.ini"));
  ini.writeInteger("SetUp", "ElectricPrice", 31);
  ini.save();
  EXPECT_TRUE(QFileInfo(tmp.path("Tolvernaxis.ini")).isSymLink());
  EXPECT_EQ(readText(real), "[SetUp]\nElectricPrice=31\n");
  EXPECT_EQ(QFile::permissions(real) & ~QFileDevice::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), perms);
}

// The program folder reached through a link, its settings file a relative link whose ".." leaves that
// folder: the save rewrites the file the start read, and makes no other.
TEST(IniFile, ASaveThroughALinkedFolderRewritesTheFileTheStartRead) {
  testsupport::TempDir tmp;
  for (const char* folder : {"nas/prog/2024", "nas/prog/共通", "home/u/共通"}) ASSERT_TRUE(QDir().mkpath(tmp.path(folder)));
  writeText(tmp.path("nas/prog/共通/Tolvernaxis.ini"), "[SetUp]\nElectricPrice=27\n");
  ASSERT_TRUE(QFile::link("../共通/Tolvernaxis.ini", tmp.path("nas/prog/2024/Tolvernaxis.ini")));
  ASSERT_TRUE(QFile::link(tmp.path("nas/prog/2024"), tmp.path("home/u/今年")));
  IniFile ini(tmp.path("home/u/今年/Tolvernaxis.ini"));
  EXPECT_EQ(ini.readInteger("SetUp", "ElectricPrice", 0), 27);
  ini.writeInteger("SetUp", "ElectricPrice", 31);
  ini.save();
  EXPECT_EQ(readText(tmp.path("nas/prog/共通/Tolvernaxis.ini")), "[SetUp]\nElectricPrice=31\n");
  EXPECT_EQ(IniFile(tmp.path("home/u/今年/Tolvernaxis.ini")).readInteger("SetUp", "ElectricPrice", 0), 31);
  EXPECT_EQ(QDir(tmp.path("home/u/共通")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
  EXPECT_EQ(QDir(tmp.path("nas/prog/共通")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Tolvernaxis.ini"});
}

// A NUL byte (a crash part-way through a write) ends no setting: what follows it is read, and the next
// save keeps it.
TEST(IniFile, SettingsAfterANulByteStay) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("Tolvernaxis.ini");
  static const char text[] = "[Customer]\nFrequencyFlag=1\n\0\0\n[SetUp]\nElectricPrice=31\nMasterMemo0=メ\0モ\n";
  writeText(path, QByteArray(text, sizeof text - 1));
  IniFile ini(path);
  EXPECT_TRUE(ini.readError().isEmpty());
  EXPECT_EQ(ini.readInteger("Customer", "FrequencyFlag", 0), 1);
  EXPECT_EQ(ini.readInteger("SetUp", "ElectricPrice", 0), 31);
  EXPECT_EQ(ini.readString("SetUp", "MasterMemo0", ""), "メモ");
  ini.writeInteger("Customer", "FrequencyFlag", 0);
  ini.save();
  IniFile back(path);
  EXPECT_EQ(back.readInteger("Customer", "FrequencyFlag", 1), 0);
  EXPECT_EQ(back.readInteger("SetUp", "ElectricPrice", 0), 31);
  EXPECT_EQ(back.readString("SetUp", "MasterMemo0", ""), "メモ");
}

TEST(IniFile, ValuesReadAsThePlatformReadsThem) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("t.ini");
  writeText(path,
            "[S]\ndup=first\nDUP=second\ndq=\"abc\"\nsq='abc'\ntwice=\"\"abc\"\"\nopen=\"abc\nlone=\"\n"
            "mixed=\"abc'\nspaced=  \" a b \"  \ninner=a\"b\"c\n[S]\ndup=third\nlater=yes\n");
  IniFile ini(path);
  const struct Case { const char* key; const char* value; } cases[] = {
      {"dup", "first"},  // the first of a key written twice, as the platform reads it
      {"dq", "abc"},      {"sq", "abc"},     {"twice", "\"abc\""}, {"open", "\"abc"},
      {"lone", "\""},     {"mixed", "\"abc'"}, {"spaced", " a b "}, {"inner", "a\"b\"c"},
      {"later", "yes"},  // a section written twice is one section
  };
  for (const Case& c : cases) EXPECT_EQ(ini.readString("S", c.key, "<none>"), QString::fromUtf8(c.value)) << c.key;
}

// Whatever the settings do not know stays where it was, as it was; written values come back as written.
TEST(IniFile, SavingKeepsUnknownLinesAndNeverWritesALineBreak) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("t.ini");
  writeText(path, "; 設定\n[SetUp]\nメモ書き\nElectricPrice=27\nElectricPrice=99\n  indented line\n\n[Energy]\nFormWidth=500\n");
  IniFile ini(path);
  const struct Case { const char* key; QString value; QString readBack; } cases[] = {
      {"MasterDirectory", "/data/マスタ.xls\n[Evil]\nMasterPassword=", "/data/マスタ.xls [Evil] MasterPassword="},
      {"MasterMemo0", "一行目\r\n二行目\r三行目", "一行目 二行目 三行目"},
      {"MasterMemo1", " 前後に空白 ", " 前後に空白 "},
      {"MasterMemo2", "\"引用\"", "\"引用\""},
      {"MasterMemo3", "'a'", "'a'"},
      {"MasterMemo4", "", ""},
      {"ElectricPrice", "30", "30"},
  };
  for (const Case& c : cases) ini.writeString("SetUp", c.key, c.value);
  ini.save();
  const QString after = QString::fromUtf8(readText(path));
  EXPECT_TRUE(after.startsWith("; 設定\n[SetUp]\nメモ書き\nElectricPrice=30\nElectricPrice=99\n  indented line\n"))
      << after.toStdString();
  EXPECT_TRUE(after.contains("\n[Energy]\nFormWidth=500\n")) << after.toStdString();
  EXPECT_FALSE(after.contains("[Evil]\n")) << after.toStdString();
  EXPECT_EQ(after.count('\n'), 15) << after.toStdString();  // the 9 lines kept and 6 new keys
  IniFile back(path);
  for (const Case& c : cases) EXPECT_EQ(back.readString("SetUp", c.key, "<none>"), c.readBack) << c.key;
  EXPECT_EQ(back.readString("Evil", "MasterPassword", "<none>"), "<none>");
  EXPECT_EQ(back.readInteger("Energy", "FormWidth", 0), 500);
}

// A pipe, a device or a huge file in place of the settings: defaults at once with a reason, and the
// thing itself is never replaced.
TEST(IniFile, SomethingOtherThanASettingsFileIsRefusedAndLeftAlone) {
  testsupport::TempDir tmp;
  const QString path = tmp.path("Tolvernaxis.ini");
  const struct Case { const char* name; std::function<void()> make; const char* why; } cases[] = {
      {"FIFO", [&] { testsupport::makeSpecial(path, testsupport::Special::Fifo); }, "普通のファイルではありません"},
      {"/dev/zero", [&] { testsupport::makeSpecial(path, testsupport::Special::EndlessDevice); }, "普通のファイルではありません"},
      {"links in a circle", [&] {
         QFile::remove(path);
         ASSERT_TRUE(QFile::link("loop.ini", path));
         ASSERT_TRUE(QFile::link("Tolvernaxis.ini", tmp.path("loop.ini")));
       }, "リンクをたどれません"},
      {"huge", [&] {
         QFile::remove(path);
         writeText(path, "[SetUp]\nElectricPrice=31\n");
         QFile(path).resize(64 * 1024 * 1024);
       }, "4 MB を超える大きさです"},
  };
  const testsupport::NoHang guard(10);
  for (const Case& c : cases) {
    c.make();
    IniFile ini(path);
    EXPECT_EQ(ini.readError(), QStringLiteral("設定ファイル %1 を読み込めません。(%2)").arg(path, c.why)) << c.name;
    EXPECT_EQ(ini.readInteger("SetUp", "ElectricPrice", 27), 27) << c.name;
    ini.writeInteger("SetUp", "ElectricPrice", 30);
    try {
      ini.save();
      ADD_FAILURE() << c.name << ": saved";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("設定ファイル %1 に書き込めません。(%2)").arg(path, c.why)) << c.name;
    }
  }
  EXPECT_EQ(QFileInfo(path).size(), 64 * 1024 * 1024);
}
