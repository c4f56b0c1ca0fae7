// The program started with a master workbook it cannot read: the error is shown, and the program opens
// with empty master tables, whatever the file holds.
#include <QFile>
#include <sys/resource.h>

#include "energy/EnergyWindow.h"
#include "main/MasterTables.h"
#include "tests/main/MainFixture.h"

namespace {
QByteArray sampleMaster() {
  QFile f(QStringLiteral(TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}
// The process's peak resident memory so far.
long peakMemoryMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}
QByteArray corpusFile(const char* name) {
  QFile f(QStringLiteral(TV_SOURCE_DIR "/fuzz/corpus/xls/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}
}  // namespace

class DamagedMaster : public MainFixture {};

TEST_F(DamagedMaster, StartShowsTheErrorAndOpensWithEmptyTables) {
  const QString path = dir.path("MasterData/Tolvernaxis_Master.xls");
  ASSERT_TRUE(QDir().mkpath(dir.path("MasterData")));
  struct Case {
    const char* what;
    QByteArray bytes;  // empty: no file
    qint64 sparseTo;   // the file made this large with a hole, which costs no disk; 0: as written
    const char* reason;
  };
  const qint64 huge = 1536LL * 1024 * 1024;
  const std::vector<Case> cases = {
      {"no file", {}, 0, "ファイルがありません"},
      // eight bytes of the sample changed: the file that ended the program at start before
      {"bytes changed", corpusFile("sample-master-8-bytes-changed.xls"), 0, "ファイルが壊れています"},
      {"cut off", [] {
         const QByteArray whole = sampleMaster();
         return whole.left(whole.size() / 2);
       }(),
       0, "ファイルが壊れています"},
      // refused by their first bytes and by their size, never read whole
      {"huge file of anything", "x", huge, "Excel 97-2003 ブック(.xls)ではありません"},
      {"huge workbook", sampleMaster().left(512), huge, "ファイルが大きすぎます(1536 MB。読み込めるのは 256 MB までです)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    if (!c.bytes.isEmpty()) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
      if (c.sparseTo > 0) {
        ASSERT_TRUE(f.resize(c.sparseTo));
      }
    }
    const long peakBefore = peakMemoryMb();
    form.reset();
    script->shown.clear();
    MainWindow& f = create();
    ASSERT_EQ(f.MasterDirectory, path);
    EXPECT_LT(peakMemoryMb() - peakBefore, 256) << "the file was read whole";
    // one read for both windows, one message
    const QString error = "マスタファイルを読み込めません: " + path + " (" + QString::fromUtf8(c.reason) + ")";
    EXPECT_EQ(script->texts(), QStringList({error}));
    for (const auto& shown : script->shown) EXPECT_EQ(shown.caption, "エラー");
    // the tables keep their initial state, the windows are there and the program goes on
    EXPECT_EQ(f.roomMaster->rowTexts(0), QStringList({masterSheetName(MasterTable::Room)}));
    EXPECT_EQ(f.fanMaster->rowCount(), 1);
    ASSERT_NE(energyPlanWindow, nullptr);
    EXPECT_EQ(energyPlanWindow->masterWorkbook, nullptr);
    f.show();
    EXPECT_TRUE(f.isVisible());
  }
}
