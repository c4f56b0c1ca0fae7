#pragma once
#include <QDialog>

#include "platform/TextGrid.h"
#include "ui_RoomMasterDialog.h"

class MainWindow;

// Edits the sheet "居室マスタ" of the master workbook file in place. The main window keeps the room
// master it read at start-up until the next start.
class RoomMasterDialog : public QDialog, public Ui::RoomMasterDialog {
  Q_OBJECT
 public:
  explicit RoomMasterDialog(MainWindow& form);

  void onActivate();
  void onOk();
  void onCancel();
  TextGrid::Editor roomMasterEditorType(int col, int row) const;

  // The sheet was read; without it OK would write an empty table over the user's rooms.
  bool SheetLoaded = false;
  // The master file's bytes when the sheet was read.
  QByteArray Opened;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  MainWindow& f;
  bool activated_ = false;
};
