#pragma once
#include <QComboBox>
#include <QRadioButton>
#include <QCheckBox>
#include <functional>

// Width the list of `combo` needs to show its widest item whole: the item as its view draws it (text and
// the style's item margins), the view's frame and, when the list scrolls, its scroll bar.
int FittedListWidth(const QComboBox* combo);
// Raises the list's minimum width to FittedListWidth (a wider minimum set before is kept).
void FitListWidth(QComboBox* combo);

// Choice list with the event semantics the design steps rely on:
//  onDropDown before the list opens (items may be rebuilt there),
//  onClick for a user's pick only (re-picking the same item too), then onChange,
//  onExit when focus leaves the control (not to its own popup).
// Code that sets the selection or the items fires nothing.
class ChoiceBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceBox(QWidget* parent = nullptr);
  std::function<void()> onClick;
  std::function<void()> onChange;
  std::function<void()> onDropDown;
  std::function<void()> onExit;
  std::function<void()> onEnter;

  int itemIndex() const { return currentIndex(); }
  void setItemIndex(int i);             // fires nothing; -1 for no selection (empty text)
  void setItems(const QStringList& items);  // fires nothing; leaves no selection
  QStringList items() const;
  QString text() const;                 // the shown text ("" without selection)
  void setText(const QString& t);       // fires nothing; selects the matching item or shows the text

  // The roads a user takes, for tests.
  void userPick(int index);  // onDropDown, then select, onClick, onChange
  void userLeave();          // onExit
  void showPopup() override;  // onDropDown, then the list opens

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

// Radio button: onClick when the user checks it; onEnter when the user moves the focus onto it
// (a window regaining focus after a message box is not such a move). Code that checks it fires nothing.
// The checked button of a group is the one Tab comes to.
class RadioChoice : public QRadioButton {
  Q_OBJECT
 public:
  explicit RadioChoice(QWidget* parent = nullptr);
  explicit RadioChoice(const QString& text, QWidget* parent = nullptr);
  std::function<void()> onClick;
  std::function<void()> onEnter;
  void setCheckedSilently(bool on);
  void userEnter();  // onEnter
  void userClick();  // check, then onClick (nothing when it was checked already)

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void nextCheckState() override;
  void checkStateSet() override;

 private:
  void takeTabStop();
  bool userChecked_ = false;  // the running click checked it
};

// Tick box with the same rule: onClick for a user's tick only.
class TickBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TickBox(QWidget* parent = nullptr);
  std::function<void()> onClick;
  void setCheckedSilently(bool on);
  void userClick();
};
