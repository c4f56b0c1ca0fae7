/*
 * Tests saving the rooms table to a CSV file and opening it again through the Rooms step, with
 * file choices and message-box answers queued on the fixture's script before each call. ready()
 * builds a window whose eight-column table holds three rooms, and for plan 3 it hides two columns.
 * Each test queues a path, and an answer where an overwrite prompt is expected, then calls
 * saveRoomsFile or loadRoomsFile. It then checks the bytes on disk, the cells and hidden columns,
 * the text of a thrown std::runtime_error, or that the table is unchanged after a refusal.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <stdexcept>

#include "main/steps/RoomsFile.h"
#include "tests/main/MainFixture.h"

class RoomsFileTest : public MainFixture {
 protected:
  // Clears the recorded messages so a test sees only its own, then fills rows 1..3 of columns 0..7
  // and leaves row 0 and rows 4..59 empty.
  MainWindow& ready(int plan = 0) {
    MainWindow& f = create();
    script->shown.clear();
    f.PlanTypeFlag = plan;
    TextGrid* g = f.roomsTable;
    // The second room's name holds a comma and quotes, and its column 5 is a single space, so
    // quoting and blank-but-not-empty cells are both exercised.
    const QStringList rows[3] = {{"1階", "リビング", "2.4", "16.56", "39.74", "○", "○", ""},
                                 {"1階", "書斎,\"A\"", "2.4", "5", "12.00", " ", "○", ""},
                                 {"2階", "寝室", "2.5", "10", "25.00", "○", "○", "○"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 8; ++c) g->setCell(c, r + 1, rows[r][c]);
    // Hiding columns 5 and 7 leaves their cells filled, so the plan 3 tests can check that hidden
    // data is still saved and loaded.
    if (plan == 3) { g->setColHidden(5, true); g->setColHidden(7, true); }
    return f;
  }
  // An ASSERT in this void helper only returns from the helper; the calling test goes on after the
  // failure is recorded.
  void write(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  // Every cell of rows 1..59.
  std::vector<QStringList> rooms(MainWindow& f) {
    std::vector<QStringList> rows;
    // Index r-1 of the result holds table row r, which the comparisons below rely on.
    for (int r = 1; r < 60; ++r) rows.push_back(f.roomsTable->rowTexts(r));
    return rows;
  }
  QByteArray read(const QString& path) {
    QFile in(path);
    // EXPECT rather than ASSERT, so a missing file yields empty bytes and a mismatch instead of
    // stopping the test.
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
  }
};

// The expected file is a UTF-8 BOM, then 60 CRLF lines: row 0, three rooms and 56 empty rows
// (1+3+56=60). Empty cells are written as "", fields with commas or quotes are quoted with doubled
// quotes, and other text is written bare.
TEST_F(RoomsFileTest, SavedFileByteForByte) {
  MainWindow& f = ready();
  script->file(dir.path("家"));
  f.Rooms->saveRoomsFile();
  const QByteArray bytes = read(dir.path("家.csv"));
  QByteArray empty = "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
  QByteArray expected = "\xEF\xBB\xBF" + empty;
  expected += QString("1階,リビング,2.4,16.56,39.74,○,○,\"\"\r\n").toUtf8();
  // 書斎,"A" must come out as "書斎,""A""", while the lone space in column 5 stays unquoted.
  expected += QString("1階,\"書斎,\"\"A\"\"\",2.4,5,12.00, ,○,\"\"\r\n").toUtf8();
  expected += QString("2階,寝室,2.5,10,25.00,○,○,○\r\n").toUtf8();
  for (int i = 0; i < 56; ++i) expected += empty;
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.count("\r\n"), 60);
}

TEST_F(RoomsFileTest, ExtensionRule) {
  // Case by case: a bare name gains .csv; names ending in .csv or .CSV, and x.csv.bak, are kept as
  // chosen; a.Csv is not taken as having the extension and gains .csv.
  struct Case { QString chosen, written; } cases[] = {
      {"a", "a.csv"}, {"a.CSV", "a.CSV"}, {"a.csv", "a.csv"}, {"a.Csv", "a.Csv.csv"}, {"x.csv.bak", "x.csv.bak"}};
  for (const auto& c : cases) EXPECT_EQ(RoomsFile::WithCsvExtension(c.chosen), c.written);
}

// An existing file and a Cancel answer: the prompt must use OkCancel buttons and the old bytes
// must survive.
TEST_F(RoomsFileTest, OverwriteAsksAndCancelKeepsTheFile) {
  MainWindow& f = ready();
  QFile old(dir.path("x.csv"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  script->file(dir.path("x.csv")).answer(msg::Answer::Cancel);
  f.Rooms->saveRoomsFile();
  EXPECT_EQ(script->shown.back().text, "同じファイルがありますが、上書きしてもよろしいですか？");
  EXPECT_EQ(script->shown.back().buttons, msg::Buttons::OkCancel);
  EXPECT_EQ(read(dir.path("x.csv")), QByteArray("old"));
}

TEST_F(RoomsFileTest, RoundTripWithPlan3HiddenColumns) {
  MainWindow& f = ready(3);
  const QStringList before = f.roomsTable->rowTexts(3);
  script->file(dir.path("p3.csv"));
  f.Rooms->saveRoomsFile();
  // Saving must not change which columns are hidden.
  EXPECT_TRUE(f.roomsTable->isColHidden(5));
  f.roomsTable->clearRowsFrom(1);
  // A stray cell below the three rooms proves that loading empties rows the file leaves blank
  // instead of merging into them.
  f.roomsTable->setCell(0, 10, "残る");
  script->file(dir.path("p3.csv"));
  f.Rooms->loadRoomsFile();
  EXPECT_EQ(f.roomsTable->rowTexts(3), before);
  EXPECT_EQ(f.roomsTable->cell(1, 2), "書斎,\"A\"");
  EXPECT_EQ(f.roomsTable->cell(7, 3), "○");
  EXPECT_TRUE(f.roomsTable->isColHidden(7));
  EXPECT_EQ(f.roomsTable->cell(0, 10), "");  // the file's empty line 11 lands there
}

// A save into a missing folder must throw, create nothing, and restore the plan 3 layout it may
// have touched.
TEST_F(RoomsFileTest, UnwritableFolderRaisesAndLeavesNoFile) {
  MainWindow& f = ready(3);
  script->file(dir.path("no-such-folder/x"));
  EXPECT_ANY_THROW(f.Rooms->saveRoomsFile());
  EXPECT_FALSE(QFile::exists(dir.path("no-such-folder/x.csv")));
  EXPECT_TRUE(f.roomsTable->isColHidden(5));  // layout as before
}

// A zero-byte file must throw before any cell is replaced.
TEST_F(RoomsFileTest, EmptyFileRaisesAndKeepsTable) {
  MainWindow& f = ready();
  QFile e(dir.path("e.csv"));
  ASSERT_TRUE(e.open(QIODevice::WriteOnly));
  e.close();
  script->file(dir.path("e.csv"));
  EXPECT_ANY_THROW(f.Rooms->loadRoomsFile());
  EXPECT_EQ(f.roomsTable->cell(1, 1), "リビング");
}

TEST_F(RoomsFileTest, OpeningTakesEveryCellFromTheFileAndEmptiesTheRest) {
  const QByteArray bom = "\xEF\xBB\xBF";
  const QByteArray head = "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
  const QByteArray room = QString("1階,居間,2.4,20,48.00,○,○,\"\"\r\n").toUtf8();
  QByteArray longFile = bom + head;
  // Seventy rooms, but the table has rows 1..59, so the expected rows below stop at room 59 and
  // the rest of the file is dropped.
  for (int i = 1; i <= 70; ++i) longFile += QString("1階,室%1,2.4,1,2.40,○,,\r\n").arg(i).toUtf8();
  using Rows = std::map<int, QStringList>;  // rows 1..59 not named here are empty
  const QStringList living = {"1階", "居間", "2.4", "20", "48.00", "○", "○", ""};
  struct Case {
    const char* name;
    QByteArray bytes;
    Rows rows;
  };
  std::vector<Case> cases = {
      {"cut after the height of line 3", bom + head + room + QString("2階,寝室,2.4").toUtf8(),
       {{1, living}, {2, {"2階", "寝室", "2.4", "", "", "", "", ""}}}},
      {"two lines", bom + head + room, {{1, living}}},
      {"short and long lines", bom + head + QString("1階,居間\r\n1,2,3,4,5,6,7,8,9,10\r\n,,,,,,,\r\n").toUtf8(),
       {{1, {"1階", "居間", "", "", "", "", "", ""}}, {2, {"1", "2", "3", "4", "5", "6", "7", "8"}}}},
      {"without BOM, bare line feeds", QString("\n2階,寝室,2.5,10,25.00,○,○,○\n").toUtf8(),
       {{1, {"2階", "寝室", "2.5", "10", "25.00", "○", "○", "○"}}}},
      {"Windows Japanese code page", QByteArray(",,,,,,,\r\n\x32\x8A\x4B,\x90\x51\x8E\xBA,2.4,,,\x81\x9B,,\r\n"),
       {{1, {"2階", "寝室", "2.4", "", "", "○", "", ""}}}},
  };
  Rows seventy;
  for (int r = 1; r < 60; ++r) seventy[r] = {"1階", QString("室%1").arg(r), "2.4", "1", "2.40", "○", "", ""};
  cases.push_back({"more lines than the table has rows", longFile, seventy});

  for (const Case& c : cases) {
    MainWindow& f = ready();
    // Row 59 column 7 is set in every case, so each case also proves that the table's last row is
    // emptied.
    f.roomsTable->setCell(7, 59, "○");
    write(dir.path("in.csv"), c.bytes);
    script->file(dir.path("in.csv"));
    f.Rooms->loadRoomsFile();
    const std::vector<QStringList> got = rooms(f);
    for (int r = 1; r < 60; ++r) {
      // Rows missing from the case's map must hold eight empty strings.
      const QStringList want = c.rows.count(r) ? c.rows.at(r) : QStringList(8, QString());
      EXPECT_EQ(got[r - 1], want) << c.name << ", row " << r;
    }
  }
}

TEST_F(RoomsFileTest, AFileThatIsPlainlyNoRoomsFileIsRefusedAndTheTableStays) {
  const struct Case {
    const char* name;
    QByteArray bytes;
    QString why;
  } cases[] = {
      {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20), "テキストファイルではありません"},
      {"neither UTF-8 nor the Windows code page", "1\x81\x7F,\xFF,,,,,,\r\n", "テキストファイルではありません"},
      {"another comma-separated file", "name,price\r\nfan,1200\r\nhood,800\r\n", "8項目の行がありません"},
      {"one long line", "a,b,c,d,e,f,g,h,i", "8項目の行がありません"},
      // later rooms would run together into one field
      {"an unclosed quote", QString("\xEF\xBB\xBF\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n1階,\"リビング,2.4,16.56,39.74,○,○,\"\"\r\n"
                                   "2階,寝室,2.4,13,31.2,○,○,\"\"\r\n").toUtf8(),
       "2 行目で始まる「\"」が閉じられていません"},
  };
  for (const Case& c : cases) {
    MainWindow& f = ready();
    const std::vector<QStringList> before = rooms(f);
    write(dir.path("x.csv"), c.bytes);
    script->file(dir.path("x.csv"));
    // Reaching ADD_FAILURE means the load did not throw; an exception of another type would escape
    // and fail the test on its own.
    try {
      f.Rooms->loadRoomsFile();
      ADD_FAILURE() << c.name << ": opened";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QString("ファイル %1 は居室の保存ファイルではないため、開けません。(%2)").arg(dir.path("x.csv"), c.why))
          << c.name;
    }
    // Comparing all 59 rows with the copy taken before shows a refused file leaves no partial load
    // behind.
    EXPECT_EQ(rooms(f), before) << c.name;
  }
}

TEST_F(RoomsFileTest, EveryCellOfAFullHouseComesBack) {
  // 59 rooms whose texts hold what the file format must carry: commas, quotes, line breaks, blanks.
  const QStringList odd = {"", " ", "a,b", "\"", "\"\"", "二行\r\n目", "改行\n", "\r", " 前後 ", ",", "\"引用,\"\r\n"};
  // Both plans share one folder, so the plan 3 save finds the plan 0 file and must be answered Ok.
  for (int plan : {0, 3}) {
    MainWindow& f = ready(plan);
    std::vector<QStringList> house;
    for (int r = 1; r < 60; ++r) {
      QStringList row;
      // Every third row takes its texts from odd, starting at index (r+c) % 11; for example, row 3
      // column 0 gets odd[3], a lone quote. Other rows get texts such as r1c0.
      for (int c = 0; c < 8; ++c) row << (r % 3 == 0 ? odd[(r + c) % odd.size()] : QString("r%1c%2").arg(r).arg(c));
      for (int c = 0; c < 8; ++c) f.roomsTable->setCell(c, r, row[c]);
      house.push_back(row);
    }
    script->file(dir.path("full.csv"));
    if (plan == 3) script->answer(msg::Answer::Ok);  // overwriting the first plan's file
    f.Rooms->saveRoomsFile();
    f.roomsTable->clearRowsFrom(1);
    script->file(dir.path("full.csv"));
    f.Rooms->loadRoomsFile();
    const std::vector<QStringList> back = rooms(f);
    for (int r = 1; r < 60; ++r) EXPECT_EQ(back[r - 1], house[r - 1]) << "plan " << plan << ", row " << r;
  }
}

TEST_F(RoomsFileTest, SavingKeepsWhatTheUserSetOnTheFile) {
  MainWindow& f = ready();
  ASSERT_TRUE(QDir(dir.path()).mkdir("共有"));
  write(dir.path("共有/家.csv"), "old");
  // Group read is set on purpose, to check that the rewrite keeps permissions rather than
  // resetting them.
  ASSERT_TRUE(QFile::setPermissions(dir.path("共有/家.csv"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  // The link target is relative and resolves against the link's own folder.
  ASSERT_TRUE(QFile::link("共有/家.csv", dir.path("link.csv")));
  script->file(dir.path("link.csv")).answer(msg::Answer::Ok);
  f.Rooms->saveRoomsFile();
  EXPECT_TRUE(QFileInfo(dir.path("link.csv")).isSymLink());
  EXPECT_TRUE(read(dir.path("共有/家.csv")).contains(QString("2階,寝室,2.5").toUtf8()));
  // Run as the file's owner, the user flags match the owner flags, so the expected set is still
  // owner read/write plus group read.
  EXPECT_EQ(QFile::permissions(dir.path("共有/家.csv")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);

  // Made read-only by the user: refused, the file stays.
  write(dir.path("ro.csv"), "old");
  // With only read flags set, the save must refuse with the read-only reason even after Ok, and
  // the old bytes must stay.
  ASSERT_TRUE(QFile::setPermissions(dir.path("ro.csv"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  script->file(dir.path("ro.csv")).answer(msg::Answer::Ok);
  try {
    f.Rooms->saveRoomsFile();
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QString("ファイル %1 を保存できませんでした。(読み取り専用のファイルです)").arg(dir.path("ro.csv")));
  }
  EXPECT_EQ(read(dir.path("ro.csv")), QByteArray("old"));
}

// An office's layout: a folder of this year linked to the shared drive, the house file there a
// relative link into a common folder, and a folder of the same name beside the link. The save goes
// where opening the same path leads, and nothing appears anywhere else.
TEST_F(RoomsFileTest, ASaveThroughALinkedFolderRewritesTheFileOpeningReads) {
  MainWindow& f = ready();
  // home/u/共通 is the folder that "../共通" would reach if the path were resolved as text from
  // home/u/今年; it must stay empty (checked below), which shows the save follows the real links.
  for (const char* folder : {"nas/案件/2024", "nas/案件/共通", "home/u/共通"}) ASSERT_TRUE(QDir().mkpath(dir.path(folder)));
  write(dir.path("nas/案件/共通/家.csv"), "old");
  // The file link is relative, while the folder link below is absolute.
  ASSERT_TRUE(QFile::link("../共通/家.csv", dir.path("nas/案件/2024/家.csv")));
  ASSERT_TRUE(QFile::link(dir.path("nas/案件/2024"), dir.path("home/u/今年")));
  script->file(dir.path("home/u/今年/家.csv")).answer(msg::Answer::Ok);
  f.Rooms->saveRoomsFile();
  EXPECT_TRUE(read(dir.path("nas/案件/共通/家.csv")).contains(QString("2階,寝室,2.5").toUtf8()));
  EXPECT_EQ(read(dir.path("home/u/今年/家.csv")), read(dir.path("nas/案件/共通/家.csv")));
  const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
  EXPECT_EQ(QDir(dir.path("home/u/共通")).entryList(all), QStringList());
  EXPECT_EQ(QDir(dir.path("nas/案件/共通")).entryList(all), QStringList{"家.csv"});
  EXPECT_TRUE(QFileInfo(dir.path("nas/案件/2024/家.csv")).isSymLink());
}

// Something other than a file where one was chosen: refused at once with a reason, the table kept.
TEST_F(RoomsFileTest, APipeOrADeviceOrAnEmptyFileIsRefusedAtOnce) {
  const struct Case {
    const char* name;
    std::function<void(const QString&)> make;
    const char* message;
  } cases[] = {
      {"FIFO", [](const QString& p) { testsupport::makeSpecial(p, testsupport::Special::Fifo); },
       "ファイル %1 を開けませんでした。(普通のファイルではありません)"},
      {"/dev/zero", [](const QString& p) { testsupport::makeSpecial(p, testsupport::Special::EndlessDevice); },
       "ファイル %1 を開けませんでした。(普通のファイルではありません)"},
      {"empty", [this](const QString& p) { write(p, "\xEF\xBB\xBF"); }, "ファイル %1 を開けませんでした。(ファイルが空です)"},
  };
  // The FIFO and the endless device are cases a reader could block on or never finish, so the loop
  // runs under this guard.
  const testsupport::NoHang guard(10);
  for (const Case& c : cases) {
    MainWindow& f = ready();
    const std::vector<QStringList> before = rooms(f);
    const QString path = dir.path("in.csv");
    // Removes whatever node the previous case left at in.csv, so each case makes its own.
    QFile::remove(path);
    c.make(path);
    script->file(path);
    try {
      f.Rooms->loadRoomsFile();
      ADD_FAILURE() << c.name << ": opened";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString(c.message).arg(path)) << c.name;
    }
    EXPECT_EQ(rooms(f), before) << c.name;
  }
}
