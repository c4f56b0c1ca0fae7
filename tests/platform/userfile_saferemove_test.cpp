// Removing the program's leftovers: a link goes itself and what it points to stays whole, wherever it
// sits in the tree or the path; entries of other users stay.
#include "platform/SafeRemove.h"
#include "platform/UserFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

constexpr uid_t kNobody = 65534;

void write(const QString& path, const QByteArray& bytes = "data") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

void link(const QString& target, const QString& at) {
  ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

bool present(const QString& path) {
  struct stat st {};
  return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A folder others' files are planted in: its files, as they must stay.
struct Victim {
  testsupport::TempDir dir;
  Victim() {
    write(dir.path("a.txt"), "a");
    write(dir.path("sub/b.txt"), "b");
  }
  void expectWhole() const {
    EXPECT_TRUE(QFileInfo(dir.path("a.txt")).isFile()) << "a file the link led to was removed";
    EXPECT_TRUE(QFileInfo(dir.path("sub/b.txt")).isFile()) << "a file the link led to was removed";
  }
};

void chownTree(const QString& path, uid_t uid) {
  ASSERT_EQ(lchown(QFile::encodeName(path).constData(), uid, uid), 0) << path.toStdString();
  if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) return;
  for (const QString& e : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    chownTree(path + '/' + e, uid);
}

}  // namespace

TEST(SafeRemove, LinksGoThemselvesAndWhatTheyLeadToStays) {
  Victim victim;
  testsupport::TempDir tmp;
  // A tree of ours with links to the victim at every level, and a link standing where a folder of ours would be.
  write(tmp.path("left/file"));
  write(tmp.path("left/deep/er/file"));
  link(victim.dir.path(), tmp.path("left/folder-link"));
  link(victim.dir.path("a.txt"), tmp.path("left/deep/file-link"));
  link(victim.dir.path(), tmp.path("planted"));

  EXPECT_TRUE(saferemove::remove(tmp.path(), "left"));
  EXPECT_FALSE(present(tmp.path("left")));
  EXPECT_TRUE(saferemove::remove(tmp.path(), "planted"));
  EXPECT_FALSE(present(tmp.path("planted")));
  // A part of the path that is a link is not passed through.
  link(victim.dir.path(), tmp.path("through"));
  EXPECT_FALSE(saferemove::remove(tmp.path(), "through/a.txt"));
  EXPECT_FALSE(saferemove::remove(tmp.path(), "through/sub"));
  victim.expectWhole();
}

TEST(SafeRemove, EntriesOfAnotherUserStay) {
  if (geteuid() != 0) GTEST_SKIP() << "entries of another user can only be made by root";
  testsupport::TempDir tmp;
  write(tmp.path("theirs/file"));
  chownTree(tmp.path("theirs"), kNobody);
  write(tmp.path("ours/mine"));
  write(tmp.path("ours/their-file"));
  chownTree(tmp.path("ours/their-file"), kNobody);
  write(tmp.path("ours/sub/their-folder/file"));
  chownTree(tmp.path("ours/sub/their-folder"), kNobody);

  EXPECT_FALSE(saferemove::remove(tmp.path(), "theirs"));
  EXPECT_TRUE(QFileInfo(tmp.path("theirs/file")).isFile());
  EXPECT_FALSE(saferemove::remove(tmp.path(), "theirs/file")) << "passed through another user's folder";
  EXPECT_TRUE(QFileInfo(tmp.path("theirs/file")).isFile());
  // Ours goes as far as it can: the other user's entries and the folders holding them stay.
  EXPECT_FALSE(saferemove::remove(tmp.path(), "ours"));
  EXPECT_FALSE(present(tmp.path("ours/mine")));
  EXPECT_TRUE(QFileInfo(tmp.path("ours/their-file")).isFile());
  EXPECT_TRUE(QFileInfo(tmp.path("ours/sub/their-folder/file")).isFile());
}

TEST(SafeRemove, StaleTemporariesOfAnotherUserStay) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another user can only be made by root";
  testsupport::TempDir tmp;
  const QString ours = tmp.path(".Tolvernaxis.ini.Ab12Cd"), theirs = tmp.path(".Tolvernaxis.ini.Xy34Zw");
  for (const QString& file : {ours, theirs}) {
    write(file);
    const struct utimbuf old = {time(nullptr) - 3600, time(nullptr) - 3600};
    ASSERT_EQ(utime(QFile::encodeName(file).constData(), &old), 0);
  }
  chownTree(theirs, kNobody);
  userfile::removeStaleTemporaries(tmp.path(), {"Tolvernaxis.ini"});
  EXPECT_FALSE(present(ours));
  EXPECT_TRUE(present(theirs)) << "another user's file was taken for a temporary file of ours";
}
