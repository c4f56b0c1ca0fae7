#include "platform/Messages.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>
#include <QPointer>
#include <cstdio>

namespace msg {

namespace {

QPointer<QWidget> parentWindow;
Service* installed = nullptr;
bool endingRun = false;

// The answer that changes nothing: what a box takes when nobody is there to answer it.
Answer unchanged(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel: return Answer::Cancel;
    case Buttons::YesNo: return Answer::No;
  }
  return Answer::Cancel;
}

void toStandardError(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
constexpr int kTitleBarRoom = 120;  // the title bar's icon and its three buttons

QMessageBox::Icon qtIcon(Icon icon) {
  switch (icon) {
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

// The program's file and folder dialogs: Qt's own, prepared as prepareFileDialog says.
QString runFileDialog(const QString& title, const QString& startDir, const QString& filter,
                      QFileDialog::FileMode mode, QFileDialog::AcceptMode accept) {
  QFileDialog dialog(parentWindow.data(), title, startDir, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setFileMode(mode);
  if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setAcceptMode(accept);
  prepareFileDialog(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

void prepareFileDialog(QFileDialog& dialog) {
  // Qt's own dialog gives its side bar and its columns a width of their own, too narrow for Japanese.
  dialog.setViewMode(QFileDialog::Detail);
  if (auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
    auto* split = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    const int need = side->sizeHintForColumn(0) + 2 * side->frameWidth() + 4;
    if (split && split->sizes().size() == 2) {
      const int all = split->sizes()[0] + split->sizes()[1];
      side->setMinimumWidth(need);
      split->setSizes({need, std::max(all - need, 0)});
    }
  }
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  dialog.resize(std::max(dialog.width(), 860), std::max(dialog.height(), 480));
}

int captionWidth(const QWidget& window) {
  QFont bold = window.font();
  bold.setBold(true);  // title bars draw their caption bold
  return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

namespace {

// Qt wraps a message wider than about half the screen anywhere in a line, which breaks Japanese words
// apart: the box is made as wide as its widest line, as far as the screen allows.
class WideBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  // A Yes/No question has no way out but its answers: Esc and the window's close button leave it open
  // (Qt would take them for 「いいえ」, which moves a design on).
  bool answerOnly = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (answerOnly && e->matches(QKeySequence::Cancel)) {
      e->accept();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (answerOnly) {
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }
  void reject() override {
    if (!answerOnly) QMessageBox::reject();
  }
  void showEvent(QShowEvent* e) override {
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      const QFontMetrics fm(label->font());
      int widest = 0;
      for (const QString& line : text().split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
      // Beyond Qt's own limit for a box the width would be cut again; the icon and margins take the rest.
      const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
      const int screenWidth = s ? s->availableGeometry().width() : 1024;
      const int hardLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
      label->setMinimumWidth(std::min(widest + 2 * label->margin() + 4, hardLimit - 120));
    }
    QMessageBox::showEvent(e);
    fitCaption();
  }
  // The box fixes its own size again on every layout request: the caption's width is kept after each.
  bool event(QEvent* e) override {
    const bool done = QMessageBox::event(e);
    if (e->type() == QEvent::LayoutRequest) fitCaption();
    return done;
  }

 private:
  // A short message would leave the caption cut in the title bar: the box is as wide as the caption.
  void fitCaption() {
    if (const int caption = captionWidth(*this); width() < caption) setFixedSize(caption, height());
  }
};

class RealService : public Service {
 public:
  Answer box(const QString& text, const QString& caption, Buttons buttons, Icon icon) override {
    WideBox b(qtIcon(icon), caption, text, QMessageBox::NoButton, parentWindow.data());
    b.setTextFormat(Qt::PlainText);  // an error text with "<" is no markup
    switch (buttons) {
      case Buttons::Ok:
        b.setStandardButtons(QMessageBox::Ok);
        break;
      case Buttons::OkCancel:
        b.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        b.setEscapeButton(QMessageBox::Cancel);
        break;
      case Buttons::YesNo:
        b.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        b.answerOnly = true;
        break;
    }
    // Japanese captions whatever Qt translations are installed.
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "キャンセル"}, {QMessageBox::Yes, "はい(&Y)"},
        {QMessageBox::No, "いいえ(&N)"}};
    for (const auto& [button, label] : texts)
      if (QAbstractButton* ab = b.button(button)) ab->setText(QString::fromUtf8(label));
    const int clicked = b.exec();
    if (endingRun) return unchanged(buttons);  // the box was left by the end of the run, not by the user
    switch (clicked) {
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      case QMessageBox::Cancel: return Answer::Cancel;
      default: return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
  }
  void plain(const QString& text) override { box(text, appTitle(), Buttons::Ok, Icon::None); }
  QString openFile(const QString& title, const QString& startDir, const QString& filter) override {
    return runFileDialog(title, startDir, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
  }
  QString saveFile(const QString& title, const QString& startDir, const QString& filter) override {
    // The callers ask their own overwrite question.
    return runFileDialog(title, startDir, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave);
  }
};

Service& current() {
  static RealService real;
  return installed ? *installed : real;
}

// Texts written with "\r\n" or "\r" show the same as with "\n".
QString lines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

const char* name(Answer a) {
  switch (a) {
    case Answer::Ok: return "Ok";
    case Answer::Cancel: return "Cancel";
    case Answer::Yes: return "Yes";
    case Answer::No: return "No";
  }
  return "?";
}

bool fits(Answer a, Buttons b) {
  switch (b) {
    case Buttons::Ok: return a == Answer::Ok;
    case Buttons::OkCancel: return a == Answer::Ok || a == Answer::Cancel;
    case Buttons::YesNo: return a == Answer::Yes || a == Answer::No;
  }
  return false;
}

void printUnscripted(const QString& what) {
  std::fprintf(stderr, "unscripted message box: %s\n", what.toUtf8().constData());
}

}  // namespace

QString appTitle() { return QStringLiteral("トルヴェルナ簡易設計見積システム"); }

void setEnding() { endingRun = true; }
bool ending() { return endingRun; }

Answer box(const QString& text, const QString& caption, Buttons buttons, Icon icon) {
  if (endingRun) {
    toStandardError(caption + QStringLiteral(": ") + lines(text));
    return unchanged(buttons);
  }
  return current().box(lines(text), caption, buttons, icon);
}
void plain(const QString& text) {
  if (endingRun) return toStandardError(lines(text));
  current().plain(lines(text));
}
QString openFile(const QString& title, const QString& startDir, const QString& filter) {
  return endingRun ? QString() : current().openFile(title, startDir, filter);
}
QString saveFile(const QString& title, const QString& startDir, const QString& filter) {
  return endingRun ? QString() : current().saveFile(title, startDir, filter);
}
QString selectFolder(const QString& title, const QString& startDir) {
  return endingRun ? QString() : current().selectFolder(title, startDir);
}

QString Service::selectFolder(const QString& title, const QString& startDir) {
  return runFileDialog(title, startDir, {}, QFileDialog::Directory, QFileDialog::AcceptOpen);
}

Service* install(Service* service) {
  Service* previous = installed;
  installed = service;
  return previous;
}

void setParentWindow(QWidget* parent) { parentWindow = parent; }

// ---- Script ----

void (*Script::onUnscripted)(const QString& what) = printUnscripted;

Script::Script() { previous_ = install(this); }
Script::~Script() { install(previous_); }

Script& Script::answer(Answer a) {
  answers_.push_back(a);
  return *this;
}

Script& Script::file(const QString& path) {
  files_.push_back(path);
  return *this;
}

Answer Script::box(const QString& text, const QString& caption, Buttons buttons, Icon icon) {
  shown.push_back({Shown::Box, text, caption, {}, buttons, icon});
  // OK-only boxes never take a queued answer meant for a later question.
  if (buttons == Buttons::Ok && autoOk) return Answer::Ok;
  const Answer fallback = buttons == Buttons::Ok ? Answer::Ok
                          : buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
  if (answers_.empty()) {
    onUnscripted(QStringLiteral("%1 [%2]").arg(text, caption));
    return fallback;
  }
  const Answer a = answers_.front();
  answers_.pop_front();
  if (!fits(a, buttons)) {
    onUnscripted(QStringLiteral("answer %1 does not fit the box: %2 [%3]")
                     .arg(QLatin1String(name(a)), text, caption));
    return fallback;
  }
  return a;
}

void Script::plain(const QString& text) {
  shown.push_back({Shown::Plain, text, appTitle(), {}, Buttons::Ok, Icon::None});
  if (autoOk) return;
  if (answers_.empty()) {
    onUnscripted(text);
    return;
  }
  const Answer a = answers_.front();
  answers_.pop_front();
  if (a != Answer::Ok) onUnscripted(QStringLiteral("answer %1 does not fit the box: %2").arg(QLatin1String(name(a)), text));
}

QString Script::openFile(const QString& title, const QString& startDir, const QString& filter) {
  shown.push_back({Shown::OpenFile, title, startDir, filter, Buttons::OkCancel, Icon::None});
  if (files_.empty()) {
    onUnscripted(QStringLiteral("open file: %1").arg(title));
    return {};
  }
  const QString f = files_.front();
  files_.pop_front();
  return f;
}

QString Script::saveFile(const QString& title, const QString& startDir, const QString& filter) {
  shown.push_back({Shown::SaveFile, title, startDir, filter, Buttons::OkCancel, Icon::None});
  if (files_.empty()) {
    onUnscripted(QStringLiteral("save file: %1").arg(title));
    return {};
  }
  const QString f = files_.front();
  files_.pop_front();
  return f;
}

QString Script::selectFolder(const QString& title, const QString& startDir) {
  shown.push_back({Shown::SelectFolder, title, startDir, {}, Buttons::OkCancel, Icon::None});
  if (files_.empty()) {
    onUnscripted(QStringLiteral("select folder: %1").arg(title));
    return {};
  }
  const QString f = files_.front();
  files_.pop_front();
  return f;
}

QStringList Script::texts() const {
  QStringList out;
  for (const auto& s : shown) out << s.text;
  return out;
}

}  // namespace msg
