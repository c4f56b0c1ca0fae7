// The rooms file as "開く" on the house page reads it into the rooms table, and "保存" writing that
// table back: a file the program saved must open again to the same table.
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "fuzz/WindowHarness.h"
#include "main/MainWindow.h"
#include "main/steps/RoomsFile.h"

namespace {
QList<QStringList> tableOf(MainWindow& f) {
  QList<QStringList> rows;
  for (int r = 0; r < f.roomsTable->rowCount(); ++r) rows << f.roomsTable->rowTexts(r);
  return rows;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MainWindow& f = fuzzMainWindow();
  fuzzsupport::answerFileDialog(fuzzsupport::writeInput(QStringLiteral("rooms.csv"), data, size));
  try {
    f.Rooms->loadRoomsFile();
  } catch (const std::runtime_error&) {
    return 0;  // refused with a message: the table stays as it was
  }
  const QList<QStringList> opened = tableOf(f);
  const QString saved = fuzzsupport::workDir() + QStringLiteral("/saved.csv");
  QFile::remove(saved);
  fuzzsupport::answerFileDialog(saved);
  f.Rooms->saveRoomsFile();
  fuzzsupport::answerFileDialog(saved);
  f.Rooms->loadRoomsFile();
  if (tableOf(f) != opened) {
    std::fprintf(stderr, "fuzz harness: the saved rooms file opens to another table\n");
    std::abort();
  }
  return 0;
}
