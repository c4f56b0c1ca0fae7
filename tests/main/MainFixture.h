#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "main/FormMain.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "tests/support/TestSupport.h"

// A main window over a program folder of the test's own, with scripted message boxes.
class MainFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ensureApp();
    msg::Script::onUnscripted = [](const QString& what) { ADD_FAILURE() << "unscripted box: " << what.toStdString(); };
    script = std::make_unique<msg::Script>();
  }
  void TearDown() override {
    form.reset();
    script.reset();
  }
  // Creates the window the way the program does; the settings file may be written before.
  TFormMain& create() {
    form = std::make_unique<TFormMain>(dir.path());
    form->FormCreate();
    return *form;
  }
  // A small room master: name, habitable, ventilated, private, offered.
  void roomMaster(const std::vector<QStringList>& rows) {
    TextGrid* m = form->AdvStringGrid20;
    m->setColCount(5);
    m->setRowCount(static_cast<int>(rows.size()) + 1);
    const QStringList head = {"室名", "居室区分", "換気対象", "個室", "使用区分"};
    for (int c = 0; c < 5; ++c) m->setCell(c, 0, head[c]);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < rows[r].size(); ++c) m->setCell(c, r + 1, rows[r][c]);
  }
  testsupport::TempDir dir;
  std::unique_ptr<msg::Script> script;
  std::unique_ptr<TFormMain> form;
};
