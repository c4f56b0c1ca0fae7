#include "platform/UserFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode) { ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0); }

// Only the file itself: a rewrite leaves no temporary file behind, failed or not.
QStringList entries(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(UserFileText, EncodingIsFoundFromTheBytes) {
  using userfile::Encoding;
  struct Case {
    const char* name;
    QByteArray bytes;
    QString text;
    Encoding encoding;
    bool bom, valid, text_like;
  };
  const Case cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBF条件,50\r\n", "条件,50\r\n", Encoding::Utf8, true, true, true},
      {"UTF-8 without BOM", "条件,50\r\n", "条件,50\r\n", Encoding::Utf8, false, true, true},
      {"CP932", "\x8F\xF0\x8C\x8F\x2C\x35\x30\x0D", "条件,50\r", Encoding::Cp932, false, true, true},
      {"CP932 machine-dependent signs", "\x87\x40\x87\x54\x5C", "①Ⅰ\\", Encoding::Cp932, false, true, true},
      {"UTF-16LE with BOM", QByteArray("\xFF\xFE\x61\x00\x61\x67", 6), "a条", Encoding::Utf16LE, true, true, true},
      {"UTF-16BE with BOM", QByteArray("\xFE\xFF\x00\x61\x67\x61", 6), "a条", Encoding::Utf16BE, true, true, true},
      {"empty", "", "", Encoding::Utf8, false, true, true},
      {"NUL bytes decode but are no text", QByteArray("a\0b", 3), QString::fromUtf8("a\0b", 3), Encoding::Utf8, false,
       true, false},
      {"neither UTF-8 nor CP932", "\x81\x7F\xFF\xFD", {}, Encoding::Cp932, false, false, false},
      {"CP932 cut in a character", "\x8F\xF0\x8C", {}, Encoding::Cp932, false, false, false},
      {"UTF-8 BOM then broken UTF-8", "\xEF\xBB\xBF\xE3\x81", {}, Encoding::Utf8, true, false, false},
  };
  for (const Case& c : cases) {
    const userfile::Text t = userfile::decode(c.bytes);
    EXPECT_EQ(t.encoding, c.encoding) << c.name;
    EXPECT_EQ(t.bom, c.bom) << c.name;
    EXPECT_EQ(t.valid, c.valid) << c.name;
    EXPECT_EQ(userfile::looksLikeText(t), c.text_like) << c.name;
    if (c.valid) {
      EXPECT_EQ(t.text, c.text) << c.name;
      EXPECT_EQ(userfile::encode(t.text, t.encoding, t.bom), c.bytes) << c.name;  // the same bytes again
    }
  }
}

TEST(UserFileRewrite, KeepsPermissionsAndGivesNewFilesTheUsualOnes) {
  testsupport::TempDir tmp;
  for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664), mode_t(0755)}) {
    const QString path = tmp.path(QStringLiteral("f%1").arg(mode, 0, 8));
    writeBytes(path, "old");
    setMode(path, mode);
    userfile::replace(path, "new");
    EXPECT_EQ(readBytes(path), "new");
    EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
  }
  const mode_t mask = umask(022);
  userfile::replace(tmp.path("new"), "x");
  umask(mask);
  EXPECT_EQ(modeOf(tmp.path("new")), mode_t(0644));
  EXPECT_EQ(entries(tmp.path()), QStringList({"f600", "f640", "f664", "f755", "new"}));
}

TEST(UserFileRewrite, WritesThroughSymbolicLinks) {
  testsupport::TempDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkdir("data"));
  ASSERT_TRUE(QDir(tmp.path()).mkdir("prog"));
  writeBytes(tmp.path("data/real.ini"), "old");
  setMode(tmp.path("data/real.ini"), 0640);
  struct Case {
    const char* name;
    QString link, to;  // the link made in prog/, what it holds
  };
  const Case cases[] = {
      {"relative", "rel.ini", "../data/real.ini"},
      {"absolute", "abs.ini", tmp.path("data/real.ini")},
      {"chain", "chain.ini", "rel.ini"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString link = tmp.path("prog/" + c.link);
    ASSERT_EQ(symlink(QFile::encodeName(c.to).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray data = QByteArray("new ") + QByteArray::number(++n);
    EXPECT_EQ(userfile::target(link), tmp.path("data/real.ini")) << c.name;
    userfile::replace(link, data);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.name;
    EXPECT_EQ(readBytes(tmp.path("data/real.ini")), data) << c.name;
    EXPECT_EQ(modeOf(tmp.path("data/real.ini")), mode_t(0640)) << c.name;
  }
  // A link to a file not made yet: the file appears where the link leads.
  ASSERT_EQ(symlink("../data/later.dat", QFile::encodeName(tmp.path("prog/later.dat")).constData()), 0);
  userfile::replace(tmp.path("prog/later.dat"), "first");
  EXPECT_TRUE(QFileInfo(tmp.path("prog/later.dat")).isSymLink());
  EXPECT_EQ(readBytes(tmp.path("data/later.dat")), "first");
  EXPECT_EQ(entries(tmp.path("data")), QStringList({"later.dat", "real.ini"}));
}

TEST(UserFileRewrite, RefusalsLeaveTheFileAsItWas) {
  testsupport::TempDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkdir("folder.dat"));
  writeBytes(tmp.path("ro.ini"), "keep");
  setMode(tmp.path("ro.ini"), 0444);
  ASSERT_EQ(symlink("ro.ini", QFile::encodeName(tmp.path("link.ini")).constData()), 0);
  ASSERT_EQ(symlink("loop2", QFile::encodeName(tmp.path("loop1")).constData()), 0);
  ASSERT_EQ(symlink("loop1", QFile::encodeName(tmp.path("loop2")).constData()), 0);
  struct Case {
    const char* name;
    QString path, reason;
  };
  // Refused for root too: a file nobody may write was made read-only on purpose.
  const Case cases[] = {
      {"read-only", tmp.path("ro.ini"), "読み取り専用のファイルです"},
      {"link to a read-only file", tmp.path("link.ini"), "読み取り専用のファイルです"},
      {"folder", tmp.path("folder.dat"), "ファイルではありません"},
      {"missing folder", tmp.path("none/x.ini"), "フォルダが見つかりません"},
      {"links in a circle", tmp.path("loop1"), "リンクをたどれません"},
  };
  for (const Case& c : cases) {
    try {
      userfile::replace(c.path, "new");
      ADD_FAILURE() << c.name << ": written";
    } catch (const userfile::WriteError& e) {
      EXPECT_EQ(e.reason(), c.reason) << c.name;
      EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("%1 に書き込めません。(%2)").arg(c.path, c.reason)) << c.name;
    }
  }
  EXPECT_EQ(readBytes(tmp.path("ro.ini")), "keep");
  EXPECT_EQ(modeOf(tmp.path("ro.ini")), mode_t(0444));
  EXPECT_EQ(entries(tmp.path()), QStringList({"link.ini", "loop1", "loop2", "ro.ini"}));
}

TEST(UserFileRewrite, CommitPutsAPreparedFileInPlaceWithTheOldPermissions) {
  testsupport::TempDir tmp;
  writeBytes(tmp.path("master.xls"), "old");
  setMode(tmp.path("master.xls"), 0604);
  writeBytes(tmp.path(".~master.1.xls"), "new");
  userfile::commit(tmp.path(".~master.1.xls"), tmp.path("master.xls"));
  EXPECT_EQ(readBytes(tmp.path("master.xls")), "new");
  EXPECT_EQ(modeOf(tmp.path("master.xls")), mode_t(0604));
  EXPECT_EQ(entries(tmp.path()), QStringList{"master.xls"});
  // Failing, it takes the prepared file away and leaves the old one.
  writeBytes(tmp.path(".~master.2.xls"), "newer");
  EXPECT_THROW(userfile::commit(tmp.path(".~master.2.xls"), tmp.path("none/master.xls")), userfile::WriteError);
  EXPECT_EQ(entries(tmp.path()), QStringList{"master.xls"});
}
