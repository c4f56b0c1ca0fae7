#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

// A path typed as text, with a browse button that opens a file or folder dialog.
class PathEdit : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { File, Folder };
  explicit PathEdit(QWidget* parent = nullptr);

  void setKind(Kind kind) { kind_ = kind; }
  void setDialogTitle(const QString& title) { title_ = title; }
  void setFilter(const QString& filter) { filter_ = filter; }  // file dialogs only

  QString text() const;
  void setText(const QString& text);
  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* browseButton() const { return button_; }

  // The browse button's action: a chosen path replaces the text, a cancelled dialog keeps it.
  void browse();
  // How much wider the field must be to show its whole text (0 when it does).
  int missingWidth() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  Kind kind_ = Kind::File;
  QString title_;
  QString filter_;
};
