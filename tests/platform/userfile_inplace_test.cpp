#include "platform/UserFile.h"

#include "tests/platform/UserFileFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <acl/libacl.h>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace userfiletest;

namespace {

constexpr uid_t kAlice = 4321;
constexpr gid_t kDesign = 4322;

struct stat statOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

void own(const QString& path, uid_t uid, gid_t gid) {
  ASSERT_EQ(chown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
}

void hardLink(const QString& from, const QString& to) {
  ASSERT_EQ(link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0) << to.toStdString();
}

// Bytes that tell where a torn file was cut.
QByteArray pattern(char first, int size) {
  QByteArray out(size, first);
  for (int i = 0; i < size; ++i) out[i] = char(first + i % 23);
  return out;
}

// The ACL of a file as text ("" without an extended one).
QString aclText(const QString& path, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t acl = acl_get_file(QFile::encodeName(path).constData(), type);
  if (!acl) return "<none>";
  char* text = acl_to_any_text(acl, nullptr, ',', 0);
  const QString out = QString::fromUtf8(text);
  acl_free(text);
  acl_free(acl);
  return out;
}

void setAcl(const QString& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
  acl_t acl = acl_from_text(text);
  ASSERT_TRUE(acl) << text;
  EXPECT_EQ(acl_set_file(QFile::encodeName(path).constData(), type, acl), 0) << text;
  acl_free(acl);
}

QByteArray attribute(const QString& path, const char* name) {
  char value[256];
  const ssize_t n = getxattr(QFile::encodeName(path).constData(), name, value, sizeof value);
  return n < 0 ? QByteArray("<none>") : QByteArray(value, n);
}

}  // namespace

// A save rewriting a file in place (here: one with two names) stopped after any number of bytes, as a
// kill would stop it: the restore at the next start leaves the old bytes or the new ones, never a mix.
TEST(UserFileInPlace, ASaveStoppedAtAnyPointLeavesTheOldOrTheNewFile) {
  testsupport::TempDir tmp;
  const CacheIn cache(tmp.path("cache"));
  const struct Case {
    const char* name;
    QByteArray old, data;
  } cases[] = {
      {"longer", pattern('a', 3000), pattern('A', 5000)},
      {"shorter", pattern('a', 5000), pattern('A', 1200)},
  };
  for (const Case& c : cases) {
    int torn = 0, stops = 0;
    for (qint64 bytes = 0;; bytes += 41) {
      QFile::remove(tmp.path("a.dat"));
      QFile::remove(tmp.path("b.dat"));
      writeBytes(tmp.path("a.dat"), c.old);
      hardLink(tmp.path("a.dat"), tmp.path("b.dat"));
      bool stopped = false;
      userfile::seam::stopSavesAfter(bytes);
      try {
        userfile::replace(tmp.path("a.dat"), c.data);
      } catch (const userfile::seam::Abandoned&) {
        stopped = true;
      }
      userfile::seam::stopSavesAfter(-1);
      if (!stopped) {
        EXPECT_EQ(readBytes(tmp.path("b.dat")), c.data) << c.name;
        break;
      }
      ++stops;
      const QByteArray left = readBytes(tmp.path("b.dat"));
      const bool wasTorn = left != c.old && left != c.data;
      torn += wasTorn;
      const QStringList told = userfile::restoreInterruptedSaves();
      const QByteArray after = readBytes(tmp.path("b.dat"));
      EXPECT_TRUE(after == c.old || after == c.data) << c.name << " stopped after " << bytes << " bytes";
      EXPECT_EQ(readBytes(tmp.path("a.dat")), after) << c.name;
      if (wasTorn) {
        EXPECT_EQ(told, QStringList{"前回、" + tmp.path("a.dat") +
                                    " の保存が途中で止まったため、ファイルを保存前の内容に戻しました。"})
            << c.name << " stopped after " << bytes << " bytes";
      }
      EXPECT_EQ(backups(tmp.path("cache")), QStringList()) << c.name << " stopped after " << bytes << " bytes";
      EXPECT_TRUE(userfile::restoreInterruptedSaves().isEmpty()) << "told twice";
    }
    EXPECT_GT(torn, 10) << c.name << ": the stops must land while the file changes";
    EXPECT_GT(stops, torn) << c.name << ": and before it changes";
  }
}

// A stopped save's backup is settled before the next save of that file, under any of its names: that
// save is never undone by a later restore, and the user hears of the stopped one.
TEST(UserFileInPlace, AStoppedSaveIsUndoneBeforeTheNextSaveOfItsFile) {
  testsupport::TempDir tmp;
  const CacheIn cache(tmp.path("cache"));
  collectNotices();
  writeBytes(tmp.path("a.ini"), pattern('a', 4000));
  hardLink(tmp.path("a.ini"), tmp.path("b.ini"));
  userfile::seam::stopSavesAfter(10000);  // the backup whole, the file part-way
  EXPECT_THROW(userfile::replace(tmp.path("b.ini"), pattern('A', 4000)), userfile::seam::Abandoned);
  userfile::seam::stopSavesAfter(-1);
  ASSERT_EQ(backups(tmp.path("cache")).size(), 1);
  userfile::replace(tmp.path("a.ini"), "newer");
  EXPECT_EQ(notices(), QStringList{"前回、" + tmp.path("b.ini") +
                                   " の保存が途中で止まったため、ファイルを保存前の内容に戻しました。"});
  EXPECT_EQ(backups(tmp.path("cache")), QStringList());
  EXPECT_TRUE(userfile::restoreInterruptedSaves().isEmpty());
  EXPECT_EQ(readBytes(tmp.path("b.ini")), "newer");
  userfile::setNoticeHandler(nullptr);
}

// The file was saved anew after the stop (by another user, or through another program folder sharing
// it): that save stays, the old bytes are kept as a file of their own, and the user is told where.
TEST(UserFileInPlace, ASaveAfterTheStopIsLeftAsItIs) {
  testsupport::TempDir tmp;
  const QByteArray old = pattern('a', 3000), data = pattern('A', 5000);
  const struct Case {
    const char* name;
    QByteArray theirs;
    bool renamed;  // put in place as a new file
  } cases[] = {
      {"other bytes written over it", "someone else's save", false},
      {"the new bytes' start, then others", data.left(4000) + QByteArray(500, 'x'), false},
      {"as long as the old bytes, ending otherwise", data.left(1500) + old.mid(1500, 1498) + "zz", false},
      {"a new file put in its place", "someone else's save", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString cache = tmp.path(QStringLiteral("cache%1").arg(++n));
    const CacheIn here(cache);
    const QString path = tmp.path(QStringLiteral("%1.dat").arg(n));
    writeBytes(path, old);
    hardLink(path, path + ".link");
    userfile::seam::stopSavesAfter(9000);  // the backup whole, the file part-way
    EXPECT_THROW(userfile::replace(path, data), userfile::seam::Abandoned);
    userfile::seam::stopSavesAfter(-1);
    const QByteArray torn = readBytes(path);
    ASSERT_TRUE(torn != old && torn != data) << c.name;
    if (c.renamed) {
      writeBytes(tmp.path("theirs"), c.theirs);
      ASSERT_EQ(rename(QFile::encodeName(tmp.path("theirs")).constData(), QFile::encodeName(path).constData()), 0);
    } else {
      writeBytes(path, c.theirs);
    }
    const QStringList told = userfile::restoreInterruptedSaves();
    EXPECT_EQ(readBytes(path), c.theirs) << c.name;
    const QStringList left = backups(cache);
    ASSERT_EQ(left.size(), 1) << c.name;
    const QString copy = cache + "/tolvernaxis/saves/" + left[0];
    EXPECT_EQ(readBytes(copy), old) << c.name;
    EXPECT_EQ(told, QStringList{"前回、" + path +
                                " の保存が途中で止まりましたが、その後に別の保存で内容が変わっているため、"
                                "保存前の内容には戻していません。保存前の内容は " + copy + " に残してあります。"})
        << c.name;
    EXPECT_TRUE(userfile::restoreInterruptedSaves().isEmpty()) << c.name << ": told twice";
  }
}

// A real kill -9 of a process saving in place over and over, at the moment its backup exists (the file
// is being rewritten): the restore leaves one whole version.
TEST(UserFileInPlace, AKilledSaverLeavesAWholeFile) {
  testsupport::TempDir tmp;
  const QString cache = tmp.path("cache");
  const CacheIn here(cache);
  const QByteArray versions[] = {pattern('a', 3 << 20), pattern('A', 2 << 20)};
  writeBytes(tmp.path("m.xls"), versions[0]);
  hardLink(tmp.path("m.xls"), tmp.path("other.xls"));
  for (int round = 0; round < 5; ++round) {
    const pid_t child = fork();
    if (child == 0) {
      for (int n = 1;; ++n) userfile::replace(tmp.path("m.xls"), versions[n % 2]);
    }
    ASSERT_GT(child, 0);
    const QDeadlineTimer deadline(30000);
    while (backups(cache).filter(".rewrite").isEmpty() && !deadline.hasExpired()) QThread::usleep(200);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(deadline.hasExpired()) << "no in-place save seen";
    userfile::restoreInterruptedSaves();
    const QByteArray after = readBytes(tmp.path("other.xls"));
    EXPECT_TRUE(after == versions[0] || after == versions[1]) << "round " << round << ": " << after.size() << " bytes";
    EXPECT_EQ(backups(cache), QStringList());
  }
}

// Without a folder of the user's own for the backup, nothing is rewritten in place.
TEST(UserFileInPlace, NoBackupFolderOfTheUsersOwnNoRewrite) {
  testsupport::TempDir tmp;
  writeBytes(tmp.path("a.ini"), "old");
  hardLink(tmp.path("a.ini"), tmp.path("b.ini"));
  ASSERT_TRUE(QDir().mkpath(tmp.path("elsewhere")));
  struct Case {
    const char* name;
    bool asRoot;  // another user's folder can only be made by root
    std::function<void(const QString& cache)> make;
  };
  const Case cases[] = {
      {"a link", false, [&](const QString& cache) { makeLink(tmp.path("elsewhere"), cache + "/tolvernaxis"); }},
      {"another user's folder", true,
       [&](const QString& cache) {
         ASSERT_TRUE(QDir().mkpath(cache + "/tolvernaxis"));
         own(cache + "/tolvernaxis", kAlice, kAlice);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    if (c.asRoot && geteuid() != 0) continue;
    const QString cache = tmp.path(QStringLiteral("cache%1").arg(++n));
    ASSERT_TRUE(QDir().mkpath(cache));
    c.make(cache);
    const CacheIn here(cache);
    EXPECT_EQ(rewriteReason(tmp.path("a.ini"), "new"),
              "保存前の内容の控えを " + cache + "/tolvernaxis/saves に作れないため、書き換えていません")
        << c.name;
    EXPECT_EQ(readBytes(tmp.path("b.ini")), "old") << c.name;
    EXPECT_EQ(entries(tmp.path("elsewhere")), QStringList()) << c.name;
  }
}

// An ACL or attribute that cannot go to a new file: the file is rewritten where it is and keeps them.
TEST(UserFileInPlace, TraitsThatCannotGoToANewFileAreKeptInPlace) {
  testsupport::TempDir tmp;
  const CacheIn cache(tmp.path("cache"));
  const QString path = tmp.path("shared.ini");
  writeBytes(path, "old");
  acl_t acl = acl_from_text("u::rw-,u:4321:rw-,g::r--,m::rw-,o::---");
  const bool acls = acl_set_file(QFile::encodeName(path).constData(), ACL_TYPE_ACCESS, acl) == 0;
  acl_free(acl);
  if (!acls || setxattr(QFile::encodeName(path).constData(), "user.origin", "案件A", strlen("案件A"), 0) != 0)
    GTEST_SKIP() << "the temporary folder's file system holds no ACLs or user attributes";
  const QString acl0 = aclText(path);
  const ino_t inode = statOf(path).st_ino;
  userfile::seam::refuseTraitCopies(true);
  EXPECT_EQ(rewriteReason(path, "new"), "");
  userfile::seam::refuseTraitCopies(false);
  EXPECT_EQ(readBytes(path), "new");
  EXPECT_EQ(statOf(path).st_ino, inode);
  EXPECT_EQ(aclText(path), acl0);
  EXPECT_EQ(attribute(path, "user.origin"), "案件A");
  EXPECT_EQ(entries(tmp.path()), QStringList{"shared.ini"});
  EXPECT_EQ(backups(tmp.path("cache")), QStringList());
}

// Another user's save (bob, in the design group) of alice's files: what they share stays shared.
class UserFileSecondUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a second user can only be taken on by root";
    setMode(tmp.path(), 0755);
    cache = cacheFolder(tmp, kNobody);
  }
  // Bob saves data at path: "" or why not, then the notices after it.
  QString bobSaves(const QString& path, const QByteArray& data, const std::vector<gid_t>& groups) {
    return inChild([&] {
      if (!becomeUser(kNobody, kNobody, groups, cache)) return QStringLiteral("no second user");
      collectNotices();
      const QString reason = rewriteReason(path, data);
      return reason + notices().join('|');
    });
  }
  testsupport::TempDir tmp;
  QString cache;
};

// The owner cannot be kept by another user: the group is, so the others of the group keep writing the
// file; when neither is kept of a file the group could write and the others could not, the user is told.
TEST_F(UserFileSecondUser, KeepsTheGroupWhenTheOwnerCannotBeKept) {
  const QString lost = "ほかの人がこのファイルに書き込めなくなっていることがあります。";
  const struct Case {
    const char* name;
    uid_t owner;
    mode_t mode;
    std::vector<gid_t> bobsGroups;
    gid_t group;
    QString told;  // after the path
  } cases[] = {
      {"bob in the group", kAlice, 0664, {kDesign}, kDesign, ""},
      {"bob outside the group, the file open to all", kAlice, 0666, {}, kNobody, ""},
      {"bob's own file of a group he left", kNobody, 0664, {}, kNobody,
       " を保存しましたが、グループ(4322)を元のままにできませんでした。" + lost},
      {"bob's own file of a group he left, open to all", kNobody, 0666, {}, kNobody, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString folder = tmp.path(QString::number(++n));
    ASSERT_TRUE(QDir().mkdir(folder));
    setMode(folder, 0777);
    const QString path = folder + "/master.xls";
    writeBytes(path, "old");
    own(path, c.owner, kDesign);
    setMode(path, c.mode);
    EXPECT_EQ(bobSaves(path, "new", c.bobsGroups), c.told.isEmpty() ? "" : path + c.told) << c.name;
    EXPECT_EQ(readBytes(path), "new") << c.name;
    const struct stat st = statOf(path);
    EXPECT_EQ(st.st_uid, kNobody) << c.name;
    EXPECT_EQ(st.st_gid, c.group) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
  }
}

// The ACL and the user attributes go to the new file; a folder's default ACL does not join a file
// that had none.
TEST_F(UserFileSecondUser, KeepsTheAclAndTheUserAttributes) {
  const QString folder = tmp.path("prog");
  ASSERT_TRUE(QDir().mkdir(folder));
  writeBytes(tmp.path("probe"), "");
  const QByteArray probe = QFile::encodeName(tmp.path("probe"));
  acl_t acl = acl_from_text("u::rw-,u:4321:rw-,g::r--,m::rw-,o::---");
  const bool acls = acl_set_file(probe.constData(), ACL_TYPE_ACCESS, acl) == 0;
  acl_free(acl);
  if (!acls || setxattr(probe.constData(), "user.probe", "1", 1, 0) != 0)
    GTEST_SKIP() << "the temporary folder's file system holds no ACLs or user attributes";
  own(folder, kNobody, kNobody);
  setAcl(folder, "u::rwx,u:4321:rwx,g::r-x,m::rwx,o::r-x", ACL_TYPE_DEFAULT);
  const QString shared = folder + "/shared.ini", plain = folder + "/plain.ini";
  for (const QString& path : {shared, plain}) {
    writeBytes(path, "old");
    own(path, kNobody, kNobody);
    setAcl(path, "u::rw-,g::r--,o::r--");
  }
  setAcl(shared, "u::rw-,u:4321:rw-,g::r--,m::rw-,o::---");
  ASSERT_EQ(setxattr(QFile::encodeName(shared).constData(), "user.origin", "案件A", strlen("案件A"), 0), 0);
  const QString sharedAcl = aclText(shared), plainAcl = aclText(plain);
  ASSERT_EQ(sharedAcl, "user::rw-,user:4321:rw-,group::r--,mask::rw-,other::---");
  for (const QString& path : {shared, plain}) EXPECT_EQ(bobSaves(path, "new", {}), "") << path.toStdString();
  EXPECT_EQ(readBytes(shared), "new");
  EXPECT_EQ(aclText(shared), sharedAcl);  // alice still writes it, the group still does not
  EXPECT_EQ(attribute(shared, "user.origin"), "案件A");
  EXPECT_EQ(aclText(plain), plainAcl);
  EXPECT_EQ(modeOf(plain), mode_t(0644));
  EXPECT_EQ(entries(folder), QStringList({"plain.ini", "shared.ini"}));
}

// Two program folders share one file by hard links: a save through either name is seen through both,
// with owner and group as they were.
TEST_F(UserFileSecondUser, KeepsHardLinksOneFile) {
  for (const char* folder : {"a", "b"}) {
    ASSERT_TRUE(QDir().mkdir(tmp.path(folder)));
    own(tmp.path(folder), kNobody, kNobody);
  }
  writeBytes(tmp.path("a/master.xls"), "old");
  own(tmp.path("a/master.xls"), kAlice, kDesign);
  setMode(tmp.path("a/master.xls"), 0664);
  hardLink(tmp.path("a/master.xls"), tmp.path("b/master.xls"));
  const ino_t inode = statOf(tmp.path("a/master.xls")).st_ino;
  EXPECT_EQ(bobSaves(tmp.path("b/master.xls"), "new", {kDesign}), "");
  for (const char* name : {"a/master.xls", "b/master.xls"}) {
    EXPECT_EQ(readBytes(tmp.path(name)), "new") << name;
    const struct stat st = statOf(tmp.path(name));
    EXPECT_EQ(st.st_ino, inode) << name;
    EXPECT_EQ(st.st_nlink, 2u) << name;
    EXPECT_EQ(st.st_uid, kAlice) << name;
    EXPECT_EQ(st.st_gid, kDesign) << name;
  }
  EXPECT_EQ(entries(tmp.path("b")), QStringList{"master.xls"});
  EXPECT_EQ(backups(cache), QStringList());
}
