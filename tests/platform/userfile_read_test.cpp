/*
 * Checks that userfile::read returns the bytes of plain files up to userfile::kMaxReadBytes, and
 * of links to them. For anything else it must return no value and fill the reason string: a file
 * one byte too large, a fifo, an endless device, a folder, a missing path or links in a circle.
 * The reads run one after another under the NoHang guard, so a fifo or device that blocks fails
 * the test rather than stalling it.
 */
#include "platform/UserFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testsupport::Special;

// Whatever sits at the path, reading answers at once: the bytes, or a plain reason.
TEST(UserFileRead, OnlyPlainFilesOfASaneSizeAreRead) {
  testsupport::TempDir tmp;
  const auto plain = [&](const QString& name, qint64 size) {
    QFile f(tmp.path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\n");
    // resize truncates a 4-byte request to exactly the header written above.
    f.resize(size);  // sparse beyond the first bytes
  };
  plain("small.ini", 4);
  // limit.ini sits exactly on kMaxReadBytes and must be read, while large.ini, one byte more, must
  // be refused.
  plain("limit.ini", userfile::kMaxReadBytes);
  plain("large.ini", userfile::kMaxReadBytes + 1);
  ASSERT_TRUE(QDir(tmp.path()).mkdir("folder"));
  testsupport::makeSpecial(tmp.path("fifo"), Special::Fifo);
  testsupport::makeSpecial(tmp.path("zero"), Special::EndlessDevice);
  // The link text is relative, so it resolves against the link's own folder to small.ini.
  ASSERT_TRUE(QFile::link("small.ini", tmp.path("link.ini")));
  // loop1 and loop2 point at each other, so following either never reaches a file.
  ASSERT_TRUE(QFile::link("loop2", tmp.path("loop1")));
  ASSERT_TRUE(QFile::link("loop1", tmp.path("loop2")));
  const struct Case {
    const char* name;
    qint64 size;  // -1: refused
    QString why;
  } cases[] = {
      {"small.ini", 4, ""},
      {"link.ini", 4, ""},
      {"limit.ini", userfile::kMaxReadBytes, ""},
      {"large.ini", -1, "4 MB を超える大きさです"},
      {"fifo", -1, "普通のファイルではありません"},
      {"zero", -1, "普通のファイルではありません"},
      {"folder", -1, "フォルダです"},
      {"missing", -1, "見つかりません"},
      {"loop1", -1, "リンクをたどれません"},  // links in a circle: no permission is missing
  };
  const testsupport::NoHang guard(10);
  for (const Case& c : cases) {
    QString why;
    const std::optional<QByteArray> got = userfile::read(tmp.path(c.name), why);
    if (c.size < 0) {
      EXPECT_FALSE(got) << c.name;
      EXPECT_EQ(why, c.why) << c.name;
    } else {
      // ASSERT stops here before got is dereferenced when the read failed, and prints the reason
      // it gave.
      ASSERT_TRUE(got) << c.name << ": " << why.toStdString();
      EXPECT_EQ(got->size(), c.size) << c.name;
      EXPECT_TRUE(got->startsWith("[S]\n")) << c.name;
    }
  }
}
