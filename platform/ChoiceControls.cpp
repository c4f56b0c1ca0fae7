#include "platform/ChoiceControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "platform/EventGuard.h"

namespace {
// Focus moved onto a control by the user, not handed back after a popup or a message box.
bool userMovedFocus(Qt::FocusReason r) {
  return r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
         r == Qt::ShortcutFocusReason;
}

void fire(const std::function<void()>& f) {
  if (f) eventguard::run(f);
}
}  // namespace

int FittedListWidth(const QComboBox* combo) {
  const QAbstractItemView* v = combo->view();
  int width = std::max(v->sizeHintForColumn(0), 0) + 2 * v->frameWidth();
  if (combo->count() > combo->maxVisibleItems())
    width += v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
  return width;
}

void FitListWidth(QComboBox* combo) {
  QAbstractItemView* v = combo->view();
  v->setMinimumWidth(std::max(v->minimumWidth(), FittedListWidth(combo)));
}

// ---- ChoiceBox ----

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
  // activated comes for a user's pick alone, re-picks of the shown item included.
  connect(this, &QComboBox::activated, this, [this] {
    fire(onClick);
    fire(onChange);
  });
}

void ChoiceBox::setItemIndex(int i) {
  const QSignalBlocker block(this);
  setCurrentIndex(i >= 0 && i < count() ? i : -1);
}

void ChoiceBox::setItems(const QStringList& items) {
  const QSignalBlocker block(this);
  clear();
  addItems(items);
  setCurrentIndex(-1);
}

QStringList ChoiceBox::items() const {
  QStringList out;
  for (int i = 0; i < count(); ++i) out << itemText(i);
  return out;
}

QString ChoiceBox::text() const { return currentText(); }

void ChoiceBox::setText(const QString& t) {
  const QSignalBlocker block(this);
  const int i = findText(t, Qt::MatchExactly);
  setCurrentIndex(i);
  if (i < 0 && isEditable()) setEditText(t);
}

void ChoiceBox::userPick(int index) {
  if (onDropDown) onDropDown();
  if (index < 0 || index >= count()) return;
  {
    const QSignalBlocker block(this);
    setCurrentIndex(index);
  }
  if (onClick) onClick();
  if (onChange) onChange();
}

void ChoiceBox::userLeave() {
  if (onExit) onExit();
}

void ChoiceBox::showPopup() {
  if (onDropDown) {
    // The list may be rebuilt here; a rebuild with signals blocked keeps the shown text the callback chose.
    fire(onDropDown);
  }
  FitListWidth(this);
  QComboBox::showPopup();
}

void ChoiceBox::focusInEvent(QFocusEvent* e) {
  QComboBox::focusInEvent(e);
  if (userMovedFocus(e->reason())) fire(onEnter);
}

void ChoiceBox::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  // Opening the list, or the window losing the focus to a message box, is no leaving.
  if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
  const QWidget* now = QApplication::focusWidget();
  if (now && (now == this || isAncestorOf(now) || now == view() || view()->isAncestorOf(now))) return;
  fire(onExit);
}

// ---- RadioChoice ----

RadioChoice::RadioChoice(QWidget* parent) : RadioChoice(QString(), parent) {}

RadioChoice::RadioChoice(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  connect(this, &QAbstractButton::clicked, this, [this] {
    const bool checkedNow = userChecked_;
    userChecked_ = false;
    if (checkedNow) fire(onClick);
  });
}

void RadioChoice::nextCheckState() {
  const bool before = isChecked();
  QRadioButton::nextCheckState();
  userChecked_ = !before && isChecked();
  takeTabStop();
}

void RadioChoice::checkStateSet() {
  QRadioButton::checkStateSet();
  takeTabStop();
}

void RadioChoice::takeTabStop() {
  // Qt leaves the stop with the button that last had the focus, which need not be the checked one.
  if (!isChecked() || !autoExclusive() || !parentWidget()) return;
  for (QAbstractButton* b : parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    if (b->autoExclusive() && b->isCheckable())
      b->setFocusPolicy(b == this ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                  : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
}

void RadioChoice::setCheckedSilently(bool on) {
  const QSignalBlocker block(this);
  // Qt keeps an exclusive radio checked; unchecking it by code must still work.
  const bool exclusive = autoExclusive();
  if (!on) setAutoExclusive(false);
  setChecked(on);
  setAutoExclusive(exclusive);
}

void RadioChoice::userEnter() {
  if (onEnter) onEnter();
}

void RadioChoice::userClick() {
  if (isChecked()) return;
  setCheckedSilently(true);
  if (onClick) onClick();
}

void RadioChoice::focusInEvent(QFocusEvent* e) {
  QRadioButton::focusInEvent(e);
  if (userMovedFocus(e->reason())) fire(onEnter);
}

// ---- TickBox ----

TickBox::TickBox(QWidget* parent) : QCheckBox(parent) {
  connect(this, &QAbstractButton::clicked, this, [this] { fire(onClick); });
}

void TickBox::setCheckedSilently(bool on) {
  const QSignalBlocker block(this);
  setChecked(on);
}

void TickBox::userClick() {
  setCheckedSilently(!isChecked());
  if (onClick) onClick();
}
