#include "dialogs/RoomMasterUnit.h"

#include <algorithm>

#include <QScrollBar>

#include "automation/Automation.h"
#include "automation/MasterSave.h"
#include "main/MainWindow.h"
#include "main/LongOperation.h"
#include "main/Marks.h"
#include "main/MasterColumns.h"
#include "platform/ErrorDisplay.h"
#include "platform/Messages.h"
#include "platform/XlsReader.h"

namespace {
const QString kSheet = QStringLiteral("居室マスタ");
constexpr int kLongName = 20;       // characters of the longest room name shown whole
constexpr int kBesideTable = 368;  // the window's width beside the table: margins and the note
}

RoomMasterDialog::RoomMasterDialog(MainWindow& form) : QDialog(&form), f(form) {
  setupUi(this);
  setMinimumSize(560, 420);

  TextGrid* g = roomMasterTable;
  g->setColCount(RoomMasterCol::Count);
  g->setRowCount(2);
  g->setFixedRows(1);
  const QStringList headers = {QStringLiteral("室名"), QStringLiteral("居室区分"), QStringLiteral("換気対象"),
                               QStringLiteral("個室"), QStringLiteral("使用区分")};
  for (int c = 0; c < headers.size(); ++c) g->setCell(c, MasterRow::Header, headers[c]);
  g->setDefaultRowHeight(22);
  // The mark columns.
  for (int c = RoomMasterCol::Habitable; c < RoomMasterCol::Count; ++c) g->setColWidth(c, 72);
  // The name column never narrower than a name of twenty full-width characters; the window opens wide
  // enough to show it beside the note.
  const int nameWidth = g->fontMetrics().horizontalAdvance(QString(kLongName, QChar(0x5BA4))) + 12;
  g->setColWidth(RoomMasterCol::Name, nameWidth);
  g->setStretchCol(RoomMasterCol::Name);
  const int tableWidth = nameWidth + (RoomMasterCol::Count - 1) * 72 + 2 * g->frameWidth() +
                         g->verticalScrollBar()->sizeHint().width();
  resize(std::max(width(), tableWidth + kBesideTable), height());
  g->editorKind = [this](int col, int row) { return roomMasterEditorType(col, row); };
  g->listItems = [](int, int) { return QStringList{kCircle, QStringLiteral(" ")}; };

  connect(okButton, &QPushButton::clicked, this, [this] { onOk(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
}

void RoomMasterDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first showing: a re-activation after the question box must not reload over the edits.
  if (!activated_) {
    activated_ = true;
    onActivate();
  }
}

void RoomMasterDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  const int w = width(), h = height();
  roomMasterTable->setGeometry(8, 8, std::max(100, w - kBesideTable), std::max(100, h - 16));
  noteGroup->move(w - 348, 8);
  okButton->move(w - 220, h - 40);
  cancelButton->move(w - 112, h - 40);
}

void RoomMasterDialog::onActivate() {
  TextGrid* g = roomMasterTable;
  try {
    // Read by the program first: a folder, a pipe or a file that is no workbook is refused with its reason.
    if (!XlsWorkbook::load(f.MasterDirectory).findSheet(kSheet))
      throw automation::Error(QStringLiteral("シート「%1」がありません: %2").arg(kSheet, f.MasterDirectory));
    // Before the office reads: a save by someone else from now on is noticed when this one saves.
    Opened = automation::masterBytes(f.MasterDirectory);
    const QList<QStringList> rows = automation::readSheet(f.MasterDirectory, kSheet);
    int cols = 0;
    for (const QStringList& row : rows) cols = std::max(cols, static_cast<int>(row.size()));
    g->beginUpdate();
    // The sheet from its first row (its header row becomes the table's header) and one empty row below.
    g->setColCount(std::max(cols, 1));
    g->setRowCount(static_cast<int>(rows.size()) + 1);
    g->clearRowsFrom(0);
    for (int r = 0; r < rows.size(); ++r)
      for (int c = 0; c < rows[r].size(); ++c) g->setCell(c, r, rows[r][c]);
    g->endUpdate();
    SheetLoaded = true;
  } catch (const std::exception& e) {
    Application::showException(&e);
  }
  okButton->setEnabled(SheetLoaded);
  g->setFocus();
}

TextGrid::Editor RoomMasterDialog::roomMasterEditorType(int col, int row) const {
  const bool mark = col >= RoomMasterCol::Habitable && col <= RoomMasterCol::Offered && row >= MasterRow::FirstData;
  return mark ? TextGrid::Editor::DropDownEdit : TextGrid::Editor::Text;
}

void RoomMasterDialog::onOk() {
  if (!SheetLoaded) return;
  if (msg::box(QStringLiteral("変更を保存しますか?"), QStringLiteral("確認"), msg::Buttons::YesNo,
               msg::Icon::Question) != msg::Answer::Yes)
    return;
  const TextGrid* g = roomMasterTable;
  QList<QStringList> rows;
  for (int r = 0; r < g->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < g->colCount(); ++c) row << g->cell(c, r);
    rows << row;
  }
  try {
    const LongOperation busy;
    // Two saves never interleave, and one never goes over a save made since this editor read the sheet.
    const automation::MasterLock lock(f.MasterDirectory);
    if (lock.bytes() != Opened)
      throw automation::Error(QStringLiteral("%1 を書き換えられません。(この画面を開いた後に、ほかの人がマスタファイルを"
                                             "変更しました。マスタファイルはその変更のままです。この画面を開き直すと"
                                             "今の居室が表示されます)")
                                  .arg(f.MasterDirectory));
    automation::replaceSheet(f.MasterDirectory, kSheet, rows);
  } catch (const std::exception& e) {
    Application::showException(&e);  // e.g. the file is open elsewhere: the edits stay for another try
    return;
  }
  accept();
}

void RoomMasterDialog::onCancel() { reject(); }
