// Qt's own texts in Japanese: the standard file dialog and the edit menu of a text field.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/QtJapanese.h"
#include "tests/support/TestSupport.h"

namespace {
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
