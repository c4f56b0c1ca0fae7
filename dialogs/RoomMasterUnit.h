#pragma once
#include <QDialog>

#include "platform/TextGrid.h"
#include "ui_FormRoomMaster.h"

class TFormMain;

// Edits the sheet "居室マスタ" of the master workbook file in place. The main window keeps the room
// master it read at start-up until the next start.
class TFormRoomMaster : public QDialog, public Ui::RoomMasterForm {
  Q_OBJECT
 public:
  explicit TFormRoomMaster(TFormMain& form);

  void FormActivate();
  void Button1Click();
  void Button2Click();
  TextGrid::Editor AdvStringGrid1GetEditorType(int col, int row) const;

  // The sheet was read; without it OK would write an empty table over the user's rooms.
  bool SheetLoaded = false;
  // The master file's bytes when the sheet was read.
  QByteArray Opened;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TFormMain& f;
  bool activated_ = false;
};
