// The rooms file as "開く" on the house page reads it into the rooms table, and "保存" writing that
// table back: a file the program saved must open again to the same table.
#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "fuzz/FuzzSupport.h"
#include "fuzz/WindowHarness.h"
#include "main/FormMain.h"
#include "main/steps/RoomsFile.h"

namespace {
QList<QStringList> tableOf(TFormMain& f) {
  QList<QStringList> rows;
  for (int r = 0; r < f.AdvStringGrid3->rowCount(); ++r) rows << f.AdvStringGrid3->rowTexts(r);
  return rows;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFormMain& f = fuzzMainWindow();
  fuzzsupport::answerFileDialog(fuzzsupport::writeInput(QStringLiteral("rooms.csv"), data, size));
  try {
    f.Rooms->Button20Click();
  } catch (const std::runtime_error&) {
    return 0;  // refused with a message: the table stays as it was
  }
  const QList<QStringList> opened = tableOf(f);
  const QString saved = fuzzsupport::workDir() + QStringLiteral("/saved.csv");
  QFile::remove(saved);
  fuzzsupport::answerFileDialog(saved);
  f.Rooms->Button19Click();
  fuzzsupport::answerFileDialog(saved);
  f.Rooms->Button20Click();
  if (tableOf(f) != opened) {
    std::fprintf(stderr, "fuzz harness: the saved rooms file opens to another table\n");
    std::abort();
  }
  return 0;
}
