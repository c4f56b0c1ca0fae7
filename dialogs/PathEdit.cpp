/*
 * A line edit with a square browse button on its right. The button never takes focus; it opens a
 * folder or file dialog by kind_, and a chosen path replaces the text. missingWidth tells how many
 * more pixels the field needs to show its text whole.
 */
#include "dialogs/PathEdit.h"

#include <QFileInfo>
#include <algorithm>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include "platform/Messages.h"

PathEdit::PathEdit(QWidget* parent) : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  button_->setText(QStringLiteral("..."));
  button_->setFocusPolicy(Qt::NoFocus);
  connect(button_, &QToolButton::clicked, this, [this] { browse(); });
}

QString PathEdit::text() const { return edit_->text(); }
// A long path shows from its start: where the file lies is what the user checks.
void PathEdit::setText(const QString& text) {
  edit_->setText(text);
  edit_->setCursorPosition(0);
}

void PathEdit::browse() {
  const QString current = edit_->text();
  QString chosen;
  if (kind_ == Kind::Folder) {
    chosen = msg::selectFolder(title_, current);
  } else {
    // An empty field leaves the starting folder to the dialog; otherwise the dialog starts in the
    // folder part of the typed path, whether or not it exists.
    const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    chosen = msg::openFile(title_, start, filter_);
  }
  if (!chosen.isEmpty()) setText(chosen);
}

int PathEdit::missingWidth() const {
  QStyleOptionFrame opt;
  opt.initFrom(edit_);
  // A frameless edit counts no frame width, so its content rect is wider.
  opt.lineWidth = edit_->hasFrame() ? edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit_) : 0;
  const int room = edit_->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit_).width();
  const int need = edit_->fontMetrics().horizontalAdvance(edit_->text()) + 6;  // the text's margins and the cursor
  // For example, text 250 px wide needs 256; with room 200 this returns 56, and any surplus room
  // gives 0.
  return std::max(need - room, 0);
}

void PathEdit::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The button is square, as wide as the widget is tall: at 300×24 the edit is 276 wide and the
  // button starts at x 276.
  const int b = height();
  edit_->setGeometry(0, 0, std::max(0, width() - b), height());
  button_->setGeometry(width() - b, 0, b, height());
}
