// Qt's own texts in Japanese: the standard file dialog and the edit menu of a text field.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <optional>

#include "platform/QtJapanese.h"
#include "tests/support/TestSupport.h"

namespace {
std::optional<QByteArray> setting(const char* name) {
  return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}
// As the program starts: the settings as the system had them, then the application.
const std::optional<QByteArray> systemTimeSetting = setting("LC_TIME");
const std::optional<QByteArray> systemMessagesSetting = setting("LC_MESSAGES");
const bool japaneseDates = (useJapaneseDatesAndSizes(), true);

// Japanese texts hold kana or kanji; Qt's English ones never do.
bool japanese(const QString& text) {
  static const QRegularExpression kanaKanji(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"));
  return text.contains(kanaKanji);
}
}  // namespace

TEST(QtJapanese, StandardDialogsAndMenusReadJapanese) {
  testsupport::ensureApp();
  ASSERT_TRUE(installQtJapanese(*qApp)) << "qt6-translations-l10n must be installed";

  for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
    QFileDialog d(nullptr, QStringLiteral("開く"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(mode);
    auto* buttons = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    const QList<QAbstractButton*> all = buttons->buttons();
    ASSERT_FALSE(all.isEmpty());
    for (const QAbstractButton* b : all) EXPECT_TRUE(japanese(b->text())) << b->text().toStdString();
    QStringList labels;
    for (const QLabel* l : d.findChildren<QLabel*>())
      if (!l->text().isEmpty()) labels << l->text();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& l : labels) EXPECT_TRUE(japanese(l)) << l.toStdString();  // "Look in:", "File name:"
  }

  QLineEdit edit(QStringLiteral("abc"));
  edit.selectAll();
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  ASSERT_FALSE(texts.isEmpty());
  for (const QString& t : texts) EXPECT_TRUE(japanese(t)) << t.toStdString();
}

// The file dialog's dates ("13 Dec 2026" on an English system) in the Japanese way and its kinds of file
// ("Microsoft Excel worksheet") and sizes ("0 bytes") in Japanese, while the environment programs started
// from here inherit stays the system's own.
TEST(QtJapanese, FileDialogDatesSizesAndKindsReadJapanese) {
  ASSERT_TRUE(japaneseDates);
  testsupport::ensureApp();
  installQtJapanese(*qApp);
  EXPECT_EQ(setting("LC_TIME"), systemTimeSetting);
  EXPECT_EQ(setting("LC_MESSAGES"), systemMessagesSetting);

  testsupport::TempDir dir;
  QFile file(dir.path("見積.xls"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QFileSystemModel model;  // what the file dialog lists
  const QModelIndex root = model.setRootPath(dir.path());
  QElapsedTimer clock;
  clock.start();
  while (model.rowCount(root) == 0 && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(model.rowCount(root), 1);
  for (const int col : {1, 2}) {
    const QString text = model.index(0, col, root).data().toString();
    EXPECT_TRUE(japanese(text)) << text.toStdString();
  }
  const QString date = model.index(0, 3, root).data().toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}$")).match(date).hasMatch())
      << date.toStdString();
}
