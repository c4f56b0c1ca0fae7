#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <map>
#include <memory>
#include <vector>

#include <QFontMetrics>

#include "main/MainWindow.h"
#include "platform/TextGridModel.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "tests/support/TestSupport.h"
#include "tests/main/TextsOnScreen.h"

// A master table with the given data rows from row 1 (row 0 emptied).
inline void FillRows(TextGrid* g, int cols, const std::vector<QStringList>& rows) {
  g->setColCount(cols);
  g->setRowCount(static_cast<int>(rows.size()) + 1);
  g->clearRowsFrom(0);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < rows[r].size(); ++c) g->setCell(c, r + 1, rows[r][c]);
}

// A master table with header texts "h0".. and only the given cells of its data rows.
using CellsRow = std::map<int, QString>;
inline void FillCells(TextGrid* t, int cols, const std::vector<CellsRow>& rows) {
  t->setColCount(cols);
  t->setRowCount(static_cast<int>(rows.size()) + 1);
  t->clearRowsFrom(0);
  for (int c = 0; c < cols; ++c) t->setCell(c, 0, QStringLiteral("h%1").arg(c));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (const auto& [c, text] : rows[r]) t->setCell(c, r + 1, text);
}
// Rows of a design table from `first` on; the row count ends with them.
inline void SetRowCells(TextGrid* t, int first, const std::vector<CellsRow>& rows) {
  t->setRowCount(first + static_cast<int>(rows.size()));
  t->clearRowsFrom(first);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (const auto& [c, text] : rows[r]) t->setCell(c, first + r, text);
}

// Header cells of a shown grid whose text is not drawn whole (merges as one): "" when all are.
inline QString CutHeaders(const TextGrid* g) {
  return texts::cutCells(g, std::min(g->fixedRows(), g->rowCount())).join(QLatin1Char(' '));
}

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
  MainWindow& create() {
    form = std::make_unique<MainWindow>(dir.path());
    form->onCreate();
    return *form;
  }
  // A small room master: name, habitable, ventilated, private, offered.
  void roomMaster(const std::vector<QStringList>& rows) {
    TextGrid* m = form->roomMaster;
    m->setColCount(5);
    m->setRowCount(static_cast<int>(rows.size()) + 1);
    const QStringList head = {"室名", "居室区分", "換気対象", "個室", "使用区分"};
    for (int c = 0; c < 5; ++c) m->setCell(c, 0, head[c]);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < rows[r].size(); ++c) m->setCell(c, r + 1, rows[r][c]);
  }
  testsupport::TempDir dir;
  std::unique_ptr<msg::Script> script;
  std::unique_ptr<MainWindow> form;
};
