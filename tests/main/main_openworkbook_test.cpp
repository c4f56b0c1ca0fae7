/*
 * Tests OpenWorkbookInExcel against a fake office: each pass builds a fresh window, writes a
 * placeholder workbook inside a folder of its own, and registers it with the fake. On success the
 * workbook is shown read-only, the instance is released but not quit, and the save dialog opens
 * only when AutoPrintSaveFlag is set; afterwards both the file and its folder are gone. If any
 * step fails, the error reaches the caller, the file stays, and no message is shown.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "automation/FakeOffice.h"
#include "energy/EnergyWorkbook.h"
#include "tests/main/MainFixture.h"

class OpenWorkbook : public MainFixture {
 protected:
  MainWindow& ready() {
    MainWindow& f = create();
    script->shown.clear();  // the missing master workbook
    // The file gets a folder of its own so the test can check that the folder is removed along
    // with the file.
    QDir().mkpath(dir.path("tolvernaxis-energy-1"));  // the folder of one build
    path = dir.path("tolvernaxis-energy-1/エネルギー消費性能計算表.xlsx");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("xlsx");
    file.close();
    // Only the fake reads these two sheet names; the bytes are written just so the file exists on
    // disk.
    office.addFile(path, {"第1種表紙", "第1種データ"});
    return f;
  }
  QString path;
  automation::FakeOffice office;
  // Declared after office, so the backend switch is made after the fake exists and undone before
  // it is destroyed.
  automation::ScopedBackend use{office};
};

TEST_F(OpenWorkbook, ShownReadOnlyThenTheFileIsDeleted) {
  struct Case {
    bool saveDialog;
  };
  for (const Case& c : std::vector<Case>{{false}, {true}}) {
    MainWindow& f = ready();
    f.AutoPrintSaveFlag = c.saveDialog;
    OpenWorkbookInExcel(f, path);
    QStringList expected = {R"(CreateObject("Excel.Application"))", QString(R"(Workbooks.Open("%1", 0, true))").arg(path),
                            "Application.Visible = true"};
    if (c.saveDialog) expected << "Application.Dialogs(5).Show";
    EXPECT_EQ(office.log(), expected) << c.saveDialog;
    // Instances are numbered from 1 and kept across passes, so the highest number is the one this
    // pass started.
    const automation::FakeInstance& app = office.instance(office.instanceCount());
    EXPECT_TRUE(app.visible);
    EXPECT_TRUE(app.released);  // let go of, and left open for the user
    EXPECT_FALSE(app.quit);
    EXPECT_EQ(app.saveAsDialogs, c.saveDialog ? 1 : 0);
    ASSERT_EQ(app.books.size(), 1);
    EXPECT_TRUE(app.books[0]->readOnly);
    EXPECT_TRUE(app.books[0]->open);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFileInfo::exists(dir.path("tolvernaxis-energy-1")));  // the build's folder went with it
    form.reset();
    office.clearLog();
  }
}

TEST_F(OpenWorkbook, EachCallStartsItsOwnInstance) {
  MainWindow& f = ready();
  OpenWorkbookInExcel(f, path);
  EXPECT_NO_THROW(OpenWorkbookInExcel(f, path));  // the file is gone already: its deletion is not checked
  EXPECT_EQ(office.instanceCount(), 2);
  EXPECT_TRUE(office.instance(1).visible);
  EXPECT_TRUE(office.instance(1).books[0]->open);
}

TEST_F(OpenWorkbook, FailureReachesTheCallerAndKeepsTheFile) {
  struct Case {
    const char* name;
    std::function<void(automation::FakeOffice&)> fail;
  };
  const std::vector<Case> cases = {
      {"start", [](automation::FakeOffice& o) { o.failAt(1); }},
      {"open", [](automation::FakeOffice& o) { o.failOn("Workbooks.Open"); }},
      {"show", [](automation::FakeOffice& o) { o.failOn("Application.Visible"); }},
      {"dialog", [](automation::FakeOffice& o) { o.failOn("Dialogs(5)"); }},
  };
  for (const Case& c : cases) {
    MainWindow& f = ready();
    f.AutoPrintSaveFlag = true;
    // Each case makes a different step fail, from starting the instance through to the save
    // dialog.
    c.fail(office);
    EXPECT_THROW(OpenWorkbookInExcel(f, path), automation::Error) << c.name;
    EXPECT_TRUE(QFile::exists(path)) << c.name;
    EXPECT_TRUE(script->shown.empty()) << c.name;  // no message of its own
    form.reset();
    office.clearLog();
  }
}
