#include "platform/UserFile.h"

#include "tests/platform/UserFileFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <iterator>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace userfiletest;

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

// A relative link whose ".." leaves a linked folder: the kernel takes ".." from where the folder really
// is, and so must a rewrite, or it writes a file nobody reads and reports success.
TEST(UserFileRewrite, LinkTextIsResolvedOnDiskAsAReadResolvesIt) {
  testsupport::TempDir tmp;
  for (const char* folder : {"nas/案件/2024", "nas/案件/共通", "home/u/共通", "nas/x/y"})
    ASSERT_TRUE(QDir().mkpath(tmp.path(folder)));
  writeBytes(tmp.path("nas/案件/共通/家.csv"), "old");
  makeLink("../共通/家.csv", tmp.path("nas/案件/2024/家.csv"));
  makeLink(tmp.path("nas/案件/2024"), tmp.path("home/u/今年"));
  // A chain: a link in a linked folder leading to a link whose ".." climbs out of another one.
  makeLink("../../案件/2024/家.csv", tmp.path("nas/x/y/家.csv"));
  makeLink("../../nas/x/y", tmp.path("home/u/y"));
  for (const char* path : {"home/u/今年/家.csv", "home/u/y/家.csv"}) {
    QFile read(tmp.path(path));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly)) << path;
    EXPECT_EQ(userfile::target(tmp.path(path)), tmp.path("nas/案件/共通/家.csv")) << path;
    userfile::replace(tmp.path(path), path);
    EXPECT_EQ(readBytes(tmp.path(path)), path);  // the file a read of the path opens
    EXPECT_EQ(readBytes(tmp.path("nas/案件/共通/家.csv")), path);
  }
  EXPECT_EQ(entries(tmp.path("home/u/共通")), QStringList());
  EXPECT_EQ(entries(tmp.path("nas/案件/共通")), QStringList{"家.csv"});
}

// A link in a sticky folder anyone may write (/tmp) is followed only when it belongs to the folder's
// owner or to the user: another user may have put it there to have the program overwrite a file of
// the user's, as the file's own name or as a folder on the way to it.
TEST(UserFileRewrite, ALinkAnotherUserPutInASharedStickyFolderIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can only be made by root";
  testsupport::TempDir tmp;
  setMode(tmp.path(), 0755);
  const QString cache = cacheFolder(tmp, kNobody);
  ASSERT_TRUE(QDir().mkdir(tmp.path("victim")));
  writeBytes(tmp.path("victim/own.ini"), "old");
  for (const char* own : {"victim", "victim/own.ini"})
    ASSERT_EQ(chown(QFile::encodeName(tmp.path(own)).constData(), kNobody, kNobody), 0);
  constexpr uid_t kAnother = 4321;
  const struct Case {
    const char* name;
    mode_t folderMode;
    uid_t linkOwner;
    bool folderLink, followed;
  } cases[] = {
      {"another user's link", 01777, kAnother, false, false},
      {"another user's link to a folder on the way", 01777, kAnother, true, false},
      {"the folder owner's link", 01777, 0, false, true},
      {"the folder owner's link to a folder", 01777, 0, true, true},
      {"the user's own link", 01777, kNobody, false, true},
      {"the user's own link to a folder", 01777, kNobody, true, true},
      {"a shared folder without the sticky bit", 0777, kAnother, true, true},
      {"a sticky folder only its owner may write", 01755, kAnother, true, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString folder = tmp.path(QString::number(++n));  // root's, as /tmp is
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString link = folder + (c.folderLink ? "/dirlink" : "/Tolvernaxis.ini");
    makeLink(c.folderLink ? tmp.path("victim") : tmp.path("victim/own.ini"), link);
    ASSERT_EQ(lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
    setMode(folder, c.folderMode);
    const QString path = c.folderLink ? link + "/own.ini" : link;
    const QByteArray data = QByteArray("new ") + QByteArray::number(n);
    const QByteArray before = readBytes(tmp.path("victim/own.ini"));
    const QString said = inChild([&] {
      return becomeUser(kNobody, kNobody, {}, cache) ? rewriteReason(path, data) : QStringLiteral("no second user");
    });
    EXPECT_EQ(said, c.followed ? "" : link + " は誰でも書き込めるフォルダに別のユーザーが置いたリンクのため、たどりません")
        << c.name;
    EXPECT_EQ(readBytes(tmp.path("victim/own.ini")), c.followed ? data : before) << c.name;
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << c.name;
  }
}

// A program folder of another owner with a file the user may write (a common install): the file is
// rewritten where it is, never before its old and new bytes are kept in a backup.
TEST(UserFileRewrite, AWritableFileInAFolderClosedToNewFilesIsRewrittenInPlace) {
  testsupport::TempDir tmp;
  const QString prog = tmp.path("prog");
  ASSERT_TRUE(QDir().mkdir(prog));
  setMode(tmp.path(), 0755);
  const QByteArray old = "[SetUp]\nElectricPrice=27\n";
  const QByteArray large(64 * 1024, 'x');
  const struct Case {
    const char* name;
    QByteArray data;
    rlim_t sizeLimit;  // the largest file the child may write, to make a write fail part-way
    QString reason;
    QByteArray after;
  } cases[] = {
      {"written in place", "[SetUp]\nElectricPrice=30\n", RLIM_INFINITY, "", "[SetUp]\nElectricPrice=30\n"},
      {"shorter than before", "[S]\n", RLIM_INFINITY, "", "[S]\n"},
      {"too large for its backup", large, 4096, "", old},
  };
  for (int n = 1; n <= int(std::size(cases)); ++n) {
    const QString path = prog + QStringLiteral("/f%1.ini").arg(n);
    writeBytes(path, old);
    setMode(path, 0640);
    if (geteuid() == 0) {
      ASSERT_EQ(chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
    }
  }
  setMode(prog, 0555);
  const QString cache = cacheFolder(tmp, geteuid() == 0 ? kNobody : geteuid());
  int n = 0;
  for (const Case& c : cases) {
    const QString path = prog + QStringLiteral("/f%1.ini").arg(++n);
    const QString said = inChild([&] {
      if (!becomeOrdinaryUser()) return QStringLiteral("could not become an ordinary user");
      qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit {c.sizeLimit, c.sizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return QStringLiteral("no file size limit");
      return rewriteReason(path, c.data);
    });
    EXPECT_EQ(said, c.reason.isEmpty() && c.after == old
                        ? "保存前の内容の控えを " + cache + "/tolvernaxis/saves に作れないため、書き換えていません"
                        : c.reason)
        << c.name;
    EXPECT_EQ(readBytes(path), c.after) << c.name;
    EXPECT_EQ(modeOf(path), mode_t(0640)) << c.name;
  }
  setMode(prog, 0755);
  EXPECT_EQ(entries(prog), QStringList({"f1.ini", "f2.ini", "f3.ini"}));  // nothing beside them
  EXPECT_EQ(backups(cache), QStringList());  // each backup gone once its save ended
}

// A write that fails part-way (the file's disk full, the backup's not) puts the old bytes back; stopped
// at any point, as a kill would stop it, the restore at the next start does, while putting back as well.
TEST(UserFileRewrite, AWriteFailingPartWayPutsTheOldBytesBack) {
  testsupport::TempDir tmp;
  const QString disk = tmp.path("small"), cache = tmp.path("cache");
  ASSERT_TRUE(QDir().mkdir(disk));
  const QByteArray old = QByteArray("[SetUp]\nElectricPrice=27\n").repeated(120), data(20000, 'x');
  const QString said = inChild([&] {
    const QByteArray where = QFile::encodeName(disk);
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // A mount of its own: as root, or as the same user in a user name space of its own.
    const auto map = [](const char* file, const QByteArray& text) {
      QFile f(file);
      return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    if (uid == 0 ? unshare(CLONE_NEWNS) != 0
                 : unshare(CLONE_NEWNS | CLONE_NEWUSER) != 0 || !map("/proc/self/setgroups", "deny") ||
                       !map("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
                       !map("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
      return QStringLiteral("skip");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", where.constData(), "tmpfs", 0, "size=16k") != 0)
      return QStringLiteral("skip");
    const QString path = disk + "/Tolvernaxis.ini", other = disk + "/shared.ini";
    writeBytes(path, old);
    // Two names: rewritten in place.
    if (link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) != 0)
      return QStringLiteral("no link");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    QStringList wrong;
    int puttingBack = 0;
    for (qint64 bytes = 0;; bytes += 41) {
      userfile::seam::stopSavesAfter(bytes);
      QString reason;
      try {
        reason = rewriteReason(path, data);
      } catch (const userfile::seam::Abandoned&) {
        reason = "stopped";
      }
      userfile::seam::stopSavesAfter(-1);
      const QByteArray left = readBytes(other);
      // Stopped with the old bytes' start written back over the new ones.
      puttingBack += reason == "stopped" && left.startsWith(old.left(8)) && left.size() > old.size();
      if (reason == "stopped") userfile::restoreInterruptedSaves();
      if (readBytes(other) != old || !backups(cache).isEmpty())
        wrong << QStringLiteral("%1 bytes: %2").arg(bytes).arg(readBytes(other).size());
      if (reason != "stopped") return reason + '|' + wrong.join(',') + QStringLiteral("|%1").arg(puttingBack > 10);
    }
  });
  if (said == "skip") GTEST_SKIP() << "no mount namespace may be made here to mount a small disk";
  EXPECT_EQ(said, "ディスクの空きが足りません。ファイルは元の内容に戻しました||1");
}

// A read-only mount says so, instead of a missing permission the user could not grant.
TEST(UserFileRewrite, AReadOnlyMountIsNamedAsSuch) {
  testsupport::TempDir tmp;
  const QString folder = tmp.path("mnt");
  ASSERT_TRUE(QDir().mkdir(folder));
  writeBytes(folder + "/Tolvernaxis.ini", "old");
  const QString said = inChild([&] {
    const QByteArray dir = QFile::encodeName(folder);
    const int spaces = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER;
    if (unshare(spaces) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return QStringLiteral("skip");
    return rewriteReason(folder + "/Tolvernaxis.ini", "new");
  });
  if (said == "skip") GTEST_SKIP() << "no mount namespace may be made here to mount a folder read-only";
  EXPECT_EQ(said, "読み取り専用の場所にあります");
  EXPECT_EQ(readBytes(folder + "/Tolvernaxis.ini"), "old");
  EXPECT_EQ(entries(folder), QStringList{"Tolvernaxis.ini"});
}

// Temporary files of saves killed part-way go at start; anything that may be a save running now, or
// not ours, stays.
TEST(UserFileRewrite, StaleTemporariesOfKilledSavesAreRemoved) {
  testsupport::TempDir tmp;
  const struct Case {
    const char* name;
    int ageSeconds;
    bool link, removed;
  } cases[] = {
      {".Tolvernaxis.ini.Ab12Cd", 3600, false, true},
      {".Tolvernaxis_Master.xls.x9Y8z7", 3600, false, true},
      {".~Tolvernaxis_Master.4321.xls", 3600, false, true},
      {".家.csv.Qw3rT5", 3600, false, true},
      {".Tolvernaxis.ini.Zz99Yy", 0, false, false},  // made after the start: a save going on
      {".Tolvernaxis.ini.Lk00Lk", 3600, true, false},
      {".Tolvernaxis.ini.bak", 3600, false, false},
      {".other.ini.Ab12Cd", 3600, false, false},
      {"Tolvernaxis.ini", 3600, false, false},
      {"家.csv", 3600, false, false},
  };
  writeBytes(tmp.path("elsewhere"), "keep");
  for (const Case& c : cases) {
    if (c.link) makeLink(tmp.path("elsewhere"), tmp.path(c.name));
    else writeBytes(tmp.path(c.name), "x");
    age(tmp.path(c.name), c.ageSeconds);
  }
  userfile::removeStaleTemporaries(tmp.path(), {"Tolvernaxis.ini", "Tolvernaxis_Master.xls"});
  userfile::removeStaleTemporaries(tmp.path(), {"*.csv"});
  for (const Case& c : cases) EXPECT_EQ(!QFileInfo(tmp.path(c.name)).isSymLink() && !QFileInfo::exists(tmp.path(c.name)), c.removed) << c.name;
  EXPECT_EQ(readBytes(tmp.path("elsewhere")), "keep");
}
