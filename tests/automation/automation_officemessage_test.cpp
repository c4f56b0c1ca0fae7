// Office failures as the user reads them: the kind of failure in words, real paths, no source locations.
#include "WorkbookFiles.h"
#include "automation/LibreOffice.h"
#include "automation/OfficeMessage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace automation {
namespace {

TEST(OfficeMessage, ReportsInPlainWords) {
  struct Case {
    QString reported, plain;
  };
  const std::vector<Case> cases = {
      {"SfxBaseModel::impl_store <file:///tmp/q/%E5%87%BA%E5%8A%9B.xlsx> failed: 0x440a(Error Area:Sfx "
       "Class:AlreadyExists Code:10) at ./sfx2/source/doc/sfxbasemodel.cxx:3207 at ./sfx2/source/doc/sfxbasemodel.cxx:1783",
       "同じ名前のファイルが表計算アプリケーションで開かれているか、すでにあります。"},
      {"failed: 0x507(Error Area:Io Class:Access Code:7)",
       "ファイルにアクセスできません(権限がないか、ほかのアプリケーションが使っています)。"},
      {"Unsupported URL <file:///tmp/%E9%9B%9B.xlsx>: \"type detection failed\"", "ファイルの形式を判別できません。"},
      {"cannot do <file:///tmp/%E9%9B%9B%20a.xlsx> at ./sc/source/ui/unoobj/docuno.cxx:12",
       "表計算アプリケーションからの報告: cannot do /tmp/雛 a.xlsx"},
      {" at ./sc/x.cxx:1", "表計算アプリケーションが理由を示しませんでした。"},
  };
  for (const Case& c : cases) EXPECT_EQ(plainOfficeReason(c.reported), c.plain) << c.reported.toStdString();
}

class OfficeMessageOffice : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { shutdownOffice(); }
  testsupport::TempDir dir;
};

// The failure users met: a workbook stored where the office still shows another one.
TEST_F(OfficeMessageOffice, StoreOverAnOpenWorkbook) {
  const QString source = dir.path("雛形.xlsx");
  testing::makeWorkbook(source, {{"表紙", {{"a"}}}});
  const QString shown = dir.path("出力 1.xlsx");
  openHiddenWorkbook(source)->saveAs(shown);
  auto app = newApplication();
  app->workbooks().open(shown, 0, true);
  app->setVisible(true);
  try {
    openHiddenWorkbook(source)->saveAs(shown);
    ADD_FAILURE() << "stored over the open workbook";
  } catch (const Error& e) {
    const QString text = e.message();
    EXPECT_TRUE(text.contains(shown)) << text.toStdString();
    EXPECT_TRUE(text.contains("同じ名前のファイルが表計算アプリケーションで開かれているか")) << text.toStdString();
    for (const char* raw : {"file:", "%E", ".cxx", "0x"}) EXPECT_FALSE(text.contains(raw)) << text.toStdString();
  }
  app->quit();
}

}  // namespace
}  // namespace automation
