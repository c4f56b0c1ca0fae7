// The program started with a master workbook it cannot read: the error is shown, and the program opens
// with empty master tables, whatever the file holds.
#include <QFile>

#include "energy/EnergyWindow.h"
#include "main/MasterTables.h"
#include "tests/main/MainFixture.h"

namespace {
QByteArray sampleMaster() {
  QFile f(QStringLiteral(TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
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
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"no file", {}, "ファイルがありません"},
      // eight bytes of the sample changed: the file that ended the program at start before
      {"bytes changed", corpusFile("sample-master-8-bytes-changed.xls"), "ファイルが壊れています"},
      {"cut off", [] {
         const QByteArray whole = sampleMaster();
         return whole.left(whole.size() / 2);
       }(),
       "ファイルが壊れています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path);
    if (!c.bytes.isEmpty()) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
    }
    form.reset();
    script->shown.clear();
    TFormMain& f = create();
    ASSERT_EQ(f.MasterDirectory, path);
    // the main window's creation and the energy window's, each once
    const QString error = "マスタファイルを読み込めません: " + path + " (" + QString::fromUtf8(c.reason) + ")";
    EXPECT_EQ(script->texts(), QStringList({error, error}));
    for (const auto& shown : script->shown) EXPECT_EQ(shown.caption, "エラー");
    // the tables keep their initial state, the windows are there and the program goes on
    EXPECT_EQ(f.AdvStringGrid20->rowTexts(0), QStringList({masterSheetName(MasterTable::Room)}));
    EXPECT_EQ(f.AdvStringGrid15->rowCount(), 1);
    ASSERT_NE(FormEnergy, nullptr);
    EXPECT_EQ(FormEnergy->dxSpreadSheet1, nullptr);
    f.show();
    EXPECT_TRUE(f.isVisible());
  }
}
