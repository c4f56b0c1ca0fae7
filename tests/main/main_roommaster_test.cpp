/*
 * Tests the room-master editor dialog against a three-sheet workbook and checks what it shows,
 * what it saves and what it refuses. The fixture writes an .xls file and loads the same cells into
 * the fake office, so the editor sees the same rows whether it reads through the fake or through
 * the program's own reader. Tests drive the dialog either directly (show, onOk) or through
 * modal.play when the main window opens it modally. The script answers each question and records
 * every box shown. OwnFiles and RoomMasterRestart move from the fake to real file reads and
 * writes.
 */
#include <QDir>
#include <QFile>

#include "automation/FakeOffice.h"
#include "automation/MasterSave.h"
#include "dialogs/ModalRun.h"
#include "dialogs/RoomMasterUnit.h"
#include "main/steps/House.h"
#include "platform/XlsReader.h"
#include "tests/main/MainFixture.h"
#include "tests/platform/UserFileFixture.h"
#include "tests/platform/XlsBuild.h"
#include "tests/support/TestSupport.h"

using msg::Answer;

namespace {
// Name of the sheet the editor edits; the missing-sheet case also expects it inside its message.
const QString kSheet = "居室マスタ";
// A header row and three rooms; the last room has every mark blank, which the OK test later
// changes.
const QList<QStringList> kRooms = {{"室名", "居室区分", "換気対象", "個室", "使用区分"},
                                   {"居間", "○", "○", "", "○"},
                                   {"便所", "", "○", "○", "○"},
                                   {"物置", "", "", "", ""}};

// Reads through the office passed in, so a check sees the stored cells of that backend rather than
// the file's bytes.
QList<QStringList> sheetRows(automation::FakeOffice& office, const QString& path, const QString& sheet) {
  return office.readSheet(path, sheet);
}

// An unopenable file gives an empty array, so a byte comparison fails rather than throwing.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sheets as an .xls file, rooms and all, for what the editor reads and writes itself.
QByteArray masterFile() {
  using namespace xlsbuild;
  // Sheet order and names match the fake book added in SetUp; the colour sheet stays empty, and
  // label takes row then column, so the two fan cells are A1 and B2.
  std::vector<Sheet> sheets(3);
  sheets[0].wideName = QStringLiteral("ファンマスタ");
  sheets[0].cells = label(0, 0, "CD") + label(1, 1, "AB-1");
  sheets[1].wideName = kSheet;
  // Empty strings are skipped here and in SetUp, so both copies hold exactly the same cells and
  // blanks exist only as gaps.
  for (int r = 0; r < kRooms.size(); ++r)
    for (int c = 0; c < kRooms[r].size(); ++c)
      if (!kRooms[r][c].isEmpty()) sheets[1].cells += label(r, c, kRooms[r][c]);
  sheets[2].wideName = QStringLiteral("色マスタ");
  return compound(workbook(sheets), QStringLiteral("Workbook"), true);
}

// Sheets read and saved as the program itself does, without an office.
class OwnFiles : public automation::FakeOffice {
 public:
  // Copies every cell as text into a rowCount × colCount rectangle, with blanks as empty strings;
  // the sheet is expected to exist.
  QList<QStringList> readSheet(const QString& path, const QString& sheet) override {
    const XlsWorkbook book = XlsWorkbook::load(path);
    const XlsSheet* s = book.findSheet(sheet);
    QList<QStringList> rows;
    for (int r = 0; r < s->rowCount(); ++r) {
      QStringList row;
      for (int c = 0; c < s->colCount(); ++c) row << s->text(r, c);
      rows << row;
    }
    return rows;
  }
  // Saves through the program's own writeMasterSheet, so a refused save in the two-editor tests
  // comes from that code and not from a fake.
  void replaceSheet(const QString& path, const QString& sheet, const QList<QStringList>& rows) override {
    automation::writeMasterSheet(path, sheet, rows);
  }
};
}  // namespace

class RoomMaster : public MainFixture {
 protected:
  void SetUp() override {
    MainFixture::SetUp();
    // The real file is written first, so reads through OwnFiles and byte comparisons have
    // something on disk.
    master = dir.path("master.xls");
    QFile file(master);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(masterFile());
    file.close();
    // The fake book mirrors the file: fan cells by A1-style names, room cells by {row, column}
    // keys.
    automation::FakeBook& book = office.addFile(master, {"ファンマスタ", kSheet, "色マスタ"});
    book.sheet("ファンマスタ")->setCell("A1", "CD");
    book.sheet("ファンマスタ")->setCell("B2", "AB-1");
    for (int r = 0; r < kRooms.size(); ++r)
      for (int c = 0; c < kRooms[r].size(); ++c)
        if (!kRooms[r][c].isEmpty()) book.sheet(kSheet)->cells[{r, c}] = kRooms[r][c];
    // The window is built before MasterDirectory points at the file; boxes and office calls from
    // start-up are then cleared, so each test counts only its own.
    MainWindow& f = create();
    f.MasterDirectory = master;
    script->shown.clear();
    office.clearLog();
  }
  void TearDown() override {
    // Failures recorded by the modal script while a played dialog ran are reported here.
    EXPECT_TRUE(modal.failures.isEmpty()) << modal.failures.join('|').toStdString();
    MainFixture::TearDown();
  }
  // True once any ReplaceSheet call is logged after SetUp cleared the log.
  bool replaced() const { return office.log().filter("ReplaceSheet").size() > 0; }
  automation::FakeOffice office;
  // Declared after office, so it is destroyed first and the fake never outlives its use as the
  // backend.
  automation::ScopedBackend use{office};
  dialogs::ModalScript modal;
  QString master;
};

// The grid is 5 × 5: the header, three rooms and one empty row for a new room.
TEST_F(RoomMaster, OpensOnTheSheetWithOneEmptyRowBelow) {
  RoomMasterDialog d(*form);
  d.show();
  TextGrid* g = d.roomMasterTable;
  ASSERT_EQ(g->colCount(), 5);
  ASSERT_EQ(g->rowCount(), 5);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(g->rowTexts(r), kRooms[r]) << r;
  EXPECT_EQ(g->rowTexts(4), QStringList(5, ""));
  EXPECT_EQ(g->fixedRows(), 1);
  EXPECT_EQ(g->fixedCols(), 0);
  EXPECT_TRUE(d.okButton->isEnabled());
  EXPECT_EQ(d.windowTitle(), "居室マスタ設定");
  // Names are typed; the four marks offer "○" and a blank, and take typed text too.
  EXPECT_EQ(d.roomMasterEditorType(0, 1), TextGrid::Editor::Text);
  // TextGrid takes (column, row): each mark column of the empty row offers "○" and a single space.
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(d.roomMasterEditorType(c, 4), TextGrid::Editor::DropDownEdit) << c;
    EXPECT_EQ(g->editorItems(c, 4), QStringList({"○", " "})) << c;
  }
  // Column 0, row 0 is the fixed header, so the edit is refused; row 2 is an ordinary cell.
  EXPECT_FALSE(g->userEdit(0, 0, "名前"));  // the header row
  EXPECT_TRUE(g->userEdit(3, 2, "x"));
}

// Edits: a new room name in the empty row, a space as its use mark, and "○" as the use mark of the
// room with no marks.
TEST_F(RoomMaster, OkWritesTheSheetKeepsTheOthersAndTellsToRestart) {
  modal.play<RoomMasterDialog>([&](RoomMasterDialog& d) {
    TextGrid* g = d.roomMasterTable;
    ASSERT_TRUE(g->userEdit(0, 4, "書斎"));
    ASSERT_TRUE(g->userEdit(4, 4, " "));
    ASSERT_TRUE(g->userEdit(4, 3, "○"));
    // "No" keeps the editor open and the file as it was.
    script->answer(Answer::No);
    d.onOk();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(replaced());
    script->answer(Answer::Yes);
    d.onOk();
  });
  form->openRoomMaster();
  // The space is saved as a space, not trimmed to empty.
  const QList<QStringList> expected = {kRooms[0], kRooms[1], kRooms[2],
                                       {"物置", "", "", "", "○"}, {"書斎", "", "", "", " "}};
  EXPECT_EQ(sheetRows(office, master, kSheet), expected);
  // The fan sheet reads back as a 2 × 2 rectangle with its gaps filled, unchanged by the save.
  EXPECT_EQ(sheetRows(office, master, "ファンマスタ"), (QList<QStringList>{{"CD", ""}, {"", "AB-1"}}));
  ASSERT_NE(office.file(master)->sheet("色マスタ"), nullptr);
  // Three boxes: the first question, the second question after No, and the restart notice.
  ASSERT_EQ(script->shown.size(), 3u);
  EXPECT_EQ(script->shown[0].text, "変更を保存しますか?");
  EXPECT_EQ(script->shown[0].caption, "確認");
  EXPECT_EQ(script->shown[0].buttons, msg::Buttons::YesNo);
  EXPECT_EQ(script->shown[2].text, "居室マスタが更新されました。\n更新を反映させるためにソフトの再起動を行ってください。");
  EXPECT_EQ(script->shown[2].caption, "確認");
  EXPECT_EQ(script->shown[2].icon, msg::Icon::Information);
}

TEST_F(RoomMaster, CancelLeavesTheFileAlone) {
  modal.play<RoomMasterDialog>([&](RoomMasterDialog& d) {
    ASSERT_TRUE(d.roomMasterTable->userEdit(0, 1, "リビング"));
    d.onCancel();
  });
  form->openRoomMaster();
  EXPECT_FALSE(replaced());
  EXPECT_TRUE(script->shown.empty());  // no restart notice
  EXPECT_EQ(sheetRows(office, master, kSheet), kRooms);
}

// failOn is never cleared, yet the second onOk saves, so the test relies on one failed
// ReplaceSheet only.
TEST_F(RoomMaster, AFailedWriteKeepsTheEditorAndItsEdits) {
  RoomMasterDialog d(*form);
  d.show();
  ASSERT_TRUE(d.roomMasterTable->userEdit(0, 4, "書斎"));
  office.failOn("ReplaceSheet");
  script->answer(Answer::Yes);
  d.onOk();
  EXPECT_TRUE(d.isVisible());
  // The question and the error box.
  ASSERT_EQ(script->shown.size(), 2u);
  EXPECT_EQ(script->shown[1].caption, "エラー");
  EXPECT_EQ(d.roomMasterTable->cell(0, 4), "書斎");
  EXPECT_EQ(sheetRows(office, master, kSheet), kRooms);
  // Once the file can be written again the same edits go in.
  script->answer(Answer::Yes);
  d.onOk();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(sheetRows(office, master, kSheet).value(4).value(0), "書斎");
}

// Each case breaks either the master's path or the read, opens the editor, and checks the error
// text's tail, a disabled OK, and that no write happens.
TEST_F(RoomMaster, AnUnreadableSheetIsReportedWithItsReasonAndNeverOverwritten) {
  const QString other = dir.path("other");
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    QString reason;  // the end of the message; empty: the office's own
  };
  const Case cases[] = {
      {"missing file", [&] { form->MasterDirectory = dir.path("none.xls"); }, "(ファイルがありません)"},
      {"a folder", [&] { QDir().mkpath(other); form->MasterDirectory = other; }, "(ファイルではありません)"},
      {"a pipe", [&] { testsupport::makeSpecial(other, testsupport::Special::Fifo); form->MasterDirectory = other; },
       "(ファイルではありません)"},
      {"a device", [&] { form->MasterDirectory = "/dev/zero"; }, "(ファイルではありません)"},
      {"a text file", [&] {
         // A plain text file with comma-separated content, not a workbook.
         QFile f(other);
         f.open(QIODevice::WriteOnly);
         f.write("室名,居室区分\n");
         form->MasterDirectory = other;
       }, "(Excel 97-2003 ブック(.xls)ではありません)"},
      {"no room sheet", [&] {
         QFile f(other);
         f.open(QIODevice::WriteOnly);
         // A valid workbook whose only sheet is "Fans", so the message names the room sheet and
         // ends with the path.
         f.write(xlsbuild::compound(xlsbuild::workbook({xlsbuild::Sheet{"Fans", {}, 0, {}}})));
         form->MasterDirectory = other;
       }, "シート「居室マスタ」がありません: " + other},
      {"read fails", [this] { office.failOn("ReadSheet"); }, ""},
  };
  // Each pass clears the boxes and removes the file or folder the previous case left at other, so
  // cases never see each other's leftovers.
  for (const Case& c : cases) {
    script->shown.clear();
    QDir(other).removeRecursively();
    QFile::remove(other);
    const testsupport::NoHang noHang(20);
    c.breakIt();
    RoomMasterDialog d(*form);
    d.show();
    ASSERT_EQ(script->shown.size(), 1u) << c.name;
    EXPECT_EQ(script->shown[0].caption, "エラー") << c.name;
    EXPECT_TRUE(script->shown[0].text.endsWith(c.reason)) << c.name << ": " << script->shown[0].text.toStdString();
    EXPECT_FALSE(d.okButton->isEnabled()) << c.name;
    d.onOk();  // even if reached: no question, no write
    EXPECT_EQ(script->shown.size(), 1u) << c.name;
    EXPECT_FALSE(replaced()) << c.name;
    EXPECT_TRUE(d.isVisible()) << c.name;
    // Restores the real master path before the next case.
    form->MasterDirectory = master;
  }
  // After every case the real master still holds the original rooms.
  EXPECT_EQ(sheetRows(office, master, kSheet), kRooms);
}

// A and B edit one master; B saves first. A's save is refused and keeps A's rows; reopened, A's
// editor shows B's room and A's room goes in beside it.
TEST_F(RoomMaster, TwoEditorsOnOneMasterNeverSaveOverEachOther) {
  // Within this scope both dialogs read and save the real file through the program's own code.
  OwnFiles files;
  const automation::ScopedBackend own{files};
  RoomMasterDialog a(*form);
  a.show();
  ASSERT_TRUE(a.roomMasterTable->userEdit(0, 4, "書斎"));
  RoomMasterDialog b(*form);
  b.show();
  ASSERT_TRUE(b.roomMasterTable->userEdit(0, 4, "趣味室"));
  script->answer(Answer::Yes);
  b.onOk();
  EXPECT_EQ(b.result(), QDialog::Accepted);
  // The bytes after B's save; A's refused save must leave them exactly.
  const QByteArray saved = fileBytes(master);

  script->shown.clear();
  script->answer(Answer::Yes);
  a.onOk();
  EXPECT_TRUE(a.isVisible());
  ASSERT_EQ(script->shown.size(), 2u);
  EXPECT_EQ(script->shown[1].caption, "エラー");
  EXPECT_EQ(script->shown[1].text,
            master + " を書き換えられません。(この画面を開いた後に、ほかの人がマスタファイルを変更しました。"
                     "マスタファイルはその変更のままです。この画面を開き直すと今の居室が表示されます)");
  EXPECT_EQ(a.roomMasterTable->cell(0, 4), "書斎");
  EXPECT_EQ(fileBytes(master), saved);

  // A fresh editor reads B's room in row 4, and A's room goes into the new empty row 5 below it.
  RoomMasterDialog again(*form);
  again.show();
  ASSERT_EQ(again.roomMasterTable->cell(0, 4), "趣味室");
  ASSERT_TRUE(again.roomMasterTable->userEdit(0, 5, "書斎"));
  script->answer(Answer::Yes);
  again.onOk();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  // Read back with XlsWorkbook directly rather than through any backend.
  const XlsSheet rooms = *XlsWorkbook::load(master).findSheet(kSheet);
  EXPECT_EQ(rooms.text(4, 0), "趣味室");
  EXPECT_EQ(rooms.text(5, 0), "書斎");
}

// Two program folders share one master by a hard link: a save from one is what the other reads, and an
// editor opened in the other before that save is refused as on one name.
TEST_F(RoomMaster, ProgramFoldersSharingTheMasterByAHardLinkNeverSaveOverEachOther) {
  const userfiletest::CacheIn cache(dir.path("cache"));
  const QString other = dir.path("other/master.xls");
  ASSERT_TRUE(QDir().mkpath(dir.path("other")));
  // POSIX link makes a second name for the same file and returns 0 on success.
  ASSERT_EQ(link(QFile::encodeName(master).constData(), QFile::encodeName(other).constData()), 0);
  OwnFiles files;
  const automation::ScopedBackend own{files};
  RoomMasterDialog a(*form);
  a.show();
  ASSERT_TRUE(a.roomMasterTable->userEdit(0, 4, "書斎"));
  // B opens the master through the second name.
  form->MasterDirectory = other;
  RoomMasterDialog b(*form);
  b.show();
  ASSERT_TRUE(b.roomMasterTable->userEdit(0, 4, "趣味室"));
  script->answer(Answer::Yes);
  b.onOk();
  EXPECT_EQ(b.result(), QDialog::Accepted);
  const QByteArray saved = fileBytes(other);
  // Identical bytes under both names show that the save went into the shared file.
  EXPECT_EQ(fileBytes(master), saved);

  // A saves under the first name and is still refused, although its path differs from B's.
  form->MasterDirectory = master;
  script->shown.clear();
  script->answer(Answer::Yes);
  a.onOk();
  EXPECT_TRUE(a.isVisible());
  ASSERT_EQ(script->shown.size(), 2u);
  EXPECT_EQ(script->shown[1].text,
            master + " を書き換えられません。(この画面を開いた後に、ほかの人がマスタファイルを変更しました。"
                     "マスタファイルはその変更のままです。この画面を開き直すと今の居室が表示されます)");
  EXPECT_EQ(fileBytes(master), saved);
  EXPECT_EQ(fileBytes(other), saved);
}

// Through the real office and the sample master: what the editor saves is what the next start offers.
class RoomMasterRestart : public MainFixture {
 protected:
  void SetUp() override {
    MainFixture::SetUp();
    master = dir.path("Tolvernaxis_Master.xls");
    // The sample master is copied from the program folder, and the owner is given read and write
    // so the editor can save the copy.
    ASSERT_TRUE(QFile::copy(TV_PROGRAM_DIR "/MasterData/Tolvernaxis_Master.xls", master));
    QFile(master).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The settings file points the next start at this copy.
    IniFile ini(dir.path("Tolvernaxis.ini"));
    ini.writeString("SetUp", "MasterDirectory", master);
    ini.save();
  }
  void TearDown() override {
    EXPECT_TRUE(modal.failures.isEmpty()) << modal.failures.join('|').toStdString();
    MainFixture::TearDown();
  }
  // Starts the program again and returns the room names the house page offers.
  QStringList restartAndOfferedRooms() {
    // Destroys the current window, so create builds a new one that reads the settings and master
    // again.
    form.reset();
    MainWindow& f = create();
    EXPECT_TRUE(script->shown.empty()) << "the master must load";
    // Showing the house page fills RoomNameChoices from the room sheet.
    f.House->onHousePageShown();
    return f.RoomNameChoices;
  }
  void edit(const std::function<void(TextGrid*)>& edits) {
    modal.play<RoomMasterDialog>([&](RoomMasterDialog& d) {
      edits(d.roomMasterTable);
      script->answer(Answer::Yes);
      d.onOk();
    });
    form->openRoomMaster();
    // With Yes, only the question and the restart notice appear.
    EXPECT_EQ(script->shown.size(), 2u);  // the question and the restart notice
    script->shown.clear();
  }
  // Finds the row by the name in column 0; -1 when absent.
  static int rowOf(const TextGrid* g, const QString& name) { return g->colTexts(0).indexOf(name); }
  dialogs::ModalScript modal;
  QString master;
};

TEST_F(RoomMasterRestart, SavedRoomsReachTheHousePageAfterARestart) {
  const QStringList before = restartAndOfferedRooms();
  ASSERT_TRUE(before.contains("納戸"));
  ASSERT_TRUE(before.contains("ホール"));
  const int rooms = before.size();

  edit([](TextGrid* g) {
    // The last grid row is the empty row for a new room.
    const int last = g->rowCount() - 1;
    ASSERT_TRUE(g->cell(0, last).isEmpty());
    ASSERT_TRUE(g->userEdit(0, last, "趣味室"));
    ASSERT_TRUE(g->userEdit(1, last, "○"));
    ASSERT_TRUE(g->userEdit(4, last, " "));  // the blank still counts as offered
    // Emptying a room's use mark drops it from the offered names, unlike the single space above.
    ASSERT_TRUE(g->userEdit(4, rowOf(g, "納戸"), ""));
  });
  QStringList offered = restartAndOfferedRooms();
  EXPECT_TRUE(offered.contains("趣味室"));
  EXPECT_FALSE(offered.contains("納戸"));
  // One room added and one dropped, so the count is unchanged.
  EXPECT_EQ(offered.size(), rooms);
  EXPECT_EQ(form->fanMaster->rowCount() > 1, true);  // the other sheets still load

  // A name emptied in the middle hides every room below it.
  edit([](TextGrid* g) { ASSERT_TRUE(g->userEdit(0, rowOf(g, "廊下"), "")); });
  offered = restartAndOfferedRooms();
  EXPECT_TRUE(offered.contains("洗面所"));
  EXPECT_FALSE(offered.contains("ホール"));
  EXPECT_FALSE(offered.contains("趣味室"));
}
