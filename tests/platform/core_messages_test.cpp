/*
 * Tests the msg layer two ways. While a msg::Script lives, boxes, plain messages and file or
 * folder dialogs are recorded in its shown list and answered from what was queued, and one with no
 * usable answer calls Script::onUnscripted, which HookFixture points at a list. With no script,
 * real Qt boxes open modally; a 10 ms timer finds the active modal widget, reads what it shows and
 * presses a button, so each call returns.
 */
#include "platform/Messages.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

using msg::Answer;
using msg::Buttons;
using msg::Icon;

namespace {

// Texts passed to the hook, cleared in each SetUp so counts are per test.
QStringList unscripted;
void recordUnscripted(const QString& what) { unscripted << what; }

// Routes the failure hook into a list the test reads.
struct HookFixture : ::testing::Test {
  void SetUp() override {
    unscripted.clear();
    // The previous hook is kept so TearDown can put it back for other tests.
    saved = msg::Script::onUnscripted;
    msg::Script::onUnscripted = recordUnscripted;
  }
  void TearDown() override { msg::Script::onUnscripted = saved; }
  void (*saved)(const QString&) = nullptr;
};

}  // namespace

using MessageScript = HookFixture;

TEST_F(MessageScript, AnswersInOrderAndRecordsEveryBox) {
  msg::Script s;
  // The two answers go to the two question boxes in order, and the path to the open dialog.
  s.answer(Answer::Yes).answer(Answer::Cancel).file("/x/rooms.csv");
  EXPECT_EQ(msg::box("再設計?", "確認", Buttons::YesNo, Icon::Question), Answer::Yes);
  // An OK-only box takes no queued answer: the Cancel stays for the next question.
  EXPECT_EQ(msg::box("保存しました", "確認", Buttons::Ok, Icon::Information), Answer::Ok);
  // With autoOk at its default, a plain message, like an OK-only box, needs nothing queued and
  // calls no hook.
  msg::plain("すでに起動されています");
  EXPECT_EQ(msg::box("終了してもよろしいですか？", "確認", Buttons::OkCancel, Icon::Question), Answer::Cancel);
  EXPECT_EQ(msg::openFile("開く", "/x", "CSV (*.csv *.CSV)"), "/x/rooms.csv");
  EXPECT_TRUE(unscripted.isEmpty()) << unscripted.join('|').toStdString();

  // Every call is recorded, whether or not it took a queued answer: five calls, five entries.
  ASSERT_EQ(s.shown.size(), 5u);
  struct Expect { msg::Shown::Kind kind; const char* text; const char* caption; Buttons buttons; Icon icon; };
  // A plain message carries the program's title as caption; the open dialog records its title as
  // text and its start folder as caption.
  const Expect expected[] = {
      {msg::Shown::Box, "再設計?", "確認", Buttons::YesNo, Icon::Question},
      {msg::Shown::Box, "保存しました", "確認", Buttons::Ok, Icon::Information},
      {msg::Shown::Plain, "すでに起動されています", "トルヴェルナ簡易設計見積システム", Buttons::Ok, Icon::None},
      {msg::Shown::Box, "終了してもよろしいですか？", "確認", Buttons::OkCancel, Icon::Question},
      {msg::Shown::OpenFile, "開く", "/x", Buttons::OkCancel, Icon::None},
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s.shown[i].kind, expected[i].kind) << i;
    EXPECT_EQ(s.shown[i].text, QString::fromUtf8(expected[i].text)) << i;
    EXPECT_EQ(s.shown[i].caption, QString::fromUtf8(expected[i].caption)) << i;
    EXPECT_EQ(s.shown[i].buttons, expected[i].buttons) << i;
    EXPECT_EQ(s.shown[i].icon, expected[i].icon) << i;
  }
  // Only the file dialog entry carries a filter, so it is checked on its own.
  EXPECT_EQ(s.shown[4].filter, "CSV (*.csv *.CSV)");
  EXPECT_EQ(s.texts().first(), "再設計?");
}

TEST_F(MessageScript, UnscriptedBoxesCallTheHookAndAnswerNegatively) {
  msg::Script s;
  // With nothing queued the negative choice comes back: No for Yes/No, Cancel for OK/Cancel, an
  // empty path for a save dialog.
  EXPECT_EQ(msg::box("q", "確認", Buttons::YesNo, Icon::Question), Answer::No);
  EXPECT_EQ(msg::box("q", "確認", Buttons::OkCancel, Icon::Question), Answer::Cancel);
  EXPECT_EQ(msg::saveFile("保存", "/x", "*.csv"), "");
  s.answer(Answer::Yes);  // does not fit OK/Cancel
  // The answer that does not fit is not used: the box falls back to Cancel and the hook is called.
  EXPECT_EQ(msg::box("q", "確認", Buttons::OkCancel, Icon::Question), Answer::Cancel);
  // With autoOk off, OK-only boxes and plain messages also want a queued answer; without one they
  // still give OK but call the hook.
  s.autoOk = false;
  EXPECT_EQ(msg::box("info", "確認", Buttons::Ok, Icon::Information), Answer::Ok);
  msg::plain("plain");
  // Six hook calls: the three fallbacks, the unfit Yes, and the two OK-only messages with autoOk
  // off.
  EXPECT_EQ(unscripted.size(), 6);
  EXPECT_EQ(s.shown.size(), 6u);

  unscripted.clear();
  // Two queued Ok answers let both OK-only messages pass with autoOk still off.
  s.answer(Answer::Ok).answer(Answer::Ok);
  msg::box("info", "確認", Buttons::Ok, Icon::Information);
  msg::plain("plain");
  EXPECT_TRUE(unscripted.isEmpty());
}

TEST_F(MessageScript, FolderDialogsTakeTheQueuedPaths) {
  msg::Script s;
  // An empty queued path makes the second dialog return "" as a cancel would, without calling the
  // hook.
  s.file("/x/雛形").file("");
  EXPECT_EQ(msg::selectFolder("フォルダ", "/x"), "/x/雛形");
  EXPECT_EQ(msg::selectFolder("フォルダ", "/y"), "");  // cancelled
  EXPECT_TRUE(unscripted.isEmpty());
  // The queue is empty now, so this third dialog calls the hook once and returns "".
  EXPECT_EQ(msg::selectFolder("フォルダ", "/z"), "");
  EXPECT_EQ(unscripted.size(), 1);
  ASSERT_EQ(s.shown.size(), 3u);
  EXPECT_EQ(s.shown[0].kind, msg::Shown::SelectFolder);
  EXPECT_EQ(s.shown[0].text, "フォルダ");
  // A folder dialog records its start folder as the caption.
  EXPECT_EQ(s.shown[1].caption, "/y");
}

TEST_F(MessageScript, LineBreaksAreNewlines) {
  msg::Script s;
  msg::box("一行目\r\n二行目\r三行目\n四行目", "確認", Buttons::Ok, Icon::Information);
  // Each of \r\n, a lone \r and \n becomes a single \n.
  EXPECT_EQ(s.shown.at(0).text, "一行目\n二行目\n三行目\n四行目");
}

TEST_F(MessageScript, NestedScriptsRestoreTheOuterOne) {
  msg::Script outer;
  outer.answer(Answer::No);
  {
    // The inner script is the active one until it is destroyed; the outer's queued No is left for
    // the box after it, and only that box is in the outer list.
    msg::Script inner;
    inner.answer(Answer::Yes);
    EXPECT_EQ(msg::box("inner", "確認", Buttons::YesNo, Icon::Question), Answer::Yes);
  }
  EXPECT_EQ(msg::box("outer", "確認", Buttons::YesNo, Icon::Question), Answer::No);
  EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

// The real boxes: a timer reads the box that opened and presses one of its buttons.
TEST(MessageBoxes, RealBoxesShowWhatWasAsked) {
  testsupport::ensureApp();
  struct Case {
    Buttons buttons; Icon icon; QMessageBox::StandardButtons offered; QMessageBox::Icon qtIcon;
    QMessageBox::StandardButton press; Answer answer;
  };
  const Case cases[] = {
      {Buttons::YesNo, Icon::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
       QMessageBox::Yes, Answer::Yes},
      {Buttons::YesNo, Icon::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
       QMessageBox::No, Answer::No},
      {Buttons::OkCancel, Icon::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question,
       QMessageBox::Cancel, Answer::Cancel},
      {Buttons::Ok, Icon::Stop, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, Answer::Ok},
      {Buttons::Ok, Icon::Information, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok, Answer::Ok},
  };
  for (const auto& c : cases) {
    QString title, text;
    QMessageBox::StandardButtons offered;
    // Starts at NoIcon, which no case expects, so a box that never opened fails the icon check.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The timer fires inside the box's modal loop; until a QMessageBox is the active modal
      // widget it waits for the next tick.
      if (!b) return;
      timer.stop();
      title = b->windowTitle();
      text = b->text();
      offered = b->standardButtons();
      icon = b->icon();
      b->button(c.press)->click();
    });
    timer.start(10);
    // Returns only after the timer clicks c.press, so the Answer shows how that button maps back.
    EXPECT_EQ(msg::box("一行目\n二行目", "警告", c.buttons, c.icon), c.answer);
    EXPECT_EQ(title, "警告");
    EXPECT_EQ(text, "一行目\n二行目");
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(icon, c.qtIcon);
  }

  QString title;
  int roomForTitle = -1;
  // Starts at Warning so that NoIcon afterwards proves the plain box set no icon.
  QMessageBox::Icon icon = QMessageBox::Warning;
  QMessageBox::StandardButtons offered;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!b) return;
    timer.stop();
    title = b->windowTitle();
    icon = b->icon();
    offered = b->standardButtons();
    // Box width minus the width msg::captionWidth reports for the caption; below zero the title
    // bar would cut the caption.
    roomForTitle = b->width() - msg::captionWidth(*b);
    b->button(QMessageBox::Ok)->click();
  });
  timer.start(10);
  msg::plain("すでに起動されています");
  EXPECT_EQ(title, "トルヴェルナ簡易設計見積システム");
  EXPECT_GE(roomForTitle, 0) << "the caption is cut in the title bar of a box with a short text";
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(offered, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Esc and the window's close button never answer a Yes/No question (「いいえ」 moves a design on); where the
// box offers a way out (Cancel, or OK alone) they take it.
TEST(MessageBoxes, EscAndCloseAnswerOnlyWhereTheBoxOffersAWayOut) {
  testsupport::ensureApp();
  enum How { Esc, CloseButton };
  struct Case { Buttons buttons; How how; bool staysOpen; Answer answer; };
  const Case cases[] = {
      {Buttons::YesNo, Esc, true, Answer::Yes},
      {Buttons::YesNo, CloseButton, true, Answer::Yes},
      {Buttons::OkCancel, Esc, false, Answer::Cancel},
      {Buttons::OkCancel, CloseButton, false, Answer::Cancel},
      {Buttons::Ok, Esc, false, Answer::Ok},
  };
  for (const auto& c : cases) {
    bool seen = false, openAfter = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!b) return;
      timer.stop();
      seen = true;
      if (c.how == Esc) {
        // To the widget with the focus (a button), as a key press goes.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : b;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
      } else {
        b->close();
      }
      // Lets the box act on the key or close request, and hide if it will, before its visibility
      // is read.
      QApplication::processEvents();
      openAfter = b->isVisible();
      // A question still open is answered by its button, as the user then must.
      if (openAfter) b->button(QMessageBox::Yes)->click();
    });
    timer.start(10);
    // Returns when the box closes: by Esc or close where a way out is offered, otherwise by the
    // Yes click.
    const Answer a = msg::box("ダクトの設計を行いますか?", "確認", c.buttons, Icon::Question);
    EXPECT_TRUE(seen);
    EXPECT_EQ(openAfter, c.staysOpen) << int(c.buttons) << ' ' << c.how;
    EXPECT_EQ(a, c.answer) << int(c.buttons) << ' ' << c.how;
  }
}

// A long line is not broken: the box is as wide as its widest line.
TEST(MessageBoxes, RealBoxesBreakNoLine) {
  testsupport::ensureApp();
  const QString texts[] = {
      "設計済みのデータを変更する場合、ダクト設計から再設計する必要があります。\n"
      "再設計を行う場合、ダクト設計以降に入力したデータがすべてクリアされます。\n再設計を行ってもよろしいですか?",
      "設定を保存できません。\n/home/user/トルヴェルナ/Tolvernaxis.ini に書き込めません(読み取り専用のファイルです)\n"
      "設定を保存せずに終了しますか？"};
  for (const QString& text : texts) {
    QStringList cut;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!b) return;
      timer.stop();
      // The text label, found by the object name QMessageBox gives it.
      const auto* label = b->findChild<QLabel*>("qt_msgbox_label");
      const QFontMetrics fm(label->font());
      for (const QString& line : text.split('\n'))
        if (fm.horizontalAdvance(line) > label->contentsRect().width()) cut << line;
      // Both texts are Yes/No questions, so a Yes button is there to press.
      b->button(QMessageBox::Yes)->click();
    });
    timer.start(10);
    msg::box(text, "確認", Buttons::YesNo, Icon::Question);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('|').toStdString();
  }
}

// The real folder dialog: opens at the start folder with the title asked, and a cancel gives "".
TEST(MessageBoxes, RealFolderDialogStartsWhereAsked) {
  testsupport::ensureApp();
  testsupport::TempDir dir;
  QString title, folder;
  bool foldersOnly = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The dialog is found only if it is a QFileDialog widget and the active modal one.
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    timer.stop();
    title = d->windowTitle();
    folder = d->directory().absolutePath();
    foldersOnly = d->fileMode() == QFileDialog::Directory;
    // Rejecting is a cancel, so selectFolder must return "".
    d->reject();
  });
  timer.start(10);
  EXPECT_EQ(msg::selectFolder("印刷用雛形ファイルフォルダ", dir.path()), "");
  EXPECT_EQ(title, "印刷用雛形ファイルフォルダ");
  // Both sides are made absolute, so the folder is compared, not how its path is spelt.
  EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
  EXPECT_TRUE(foldersOnly);
}
