#include "platform/PageControl.h"

PageControl::PageControl(QWidget* parent) : QStackedWidget(parent), blank_(new QWidget(this)) {
  addWidget(blank_);
}

int PageControl::addPage(QWidget* page, const QString& caption) {
  addWidget(page);
  pages_.push_back({page, caption, true, {}});
  refresh();
  return static_cast<int>(pages_.size()) - 1;
}

void PageControl::setTabVisible(int index, bool visible) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  pages_[index].visible = visible;
  refresh();
}

bool PageControl::isTabVisible(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) && pages_[index].visible;
}

int PageControl::activePage() const { return active_; }

QString PageControl::caption(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index].caption : QString();
}

void PageControl::setShowHandler(int index, std::function<void()> handler) {
  if (index >= 0 && index < static_cast<int>(pages_.size())) pages_[index].onShow = std::move(handler);
}

void PageControl::refresh() {
  int first = -1;
  for (int i = 0; i < static_cast<int>(pages_.size()) && first < 0; ++i)
    if (pages_[i].visible) first = i;
  if (first == active_) return;
  active_ = first;
  setCurrentWidget(first < 0 ? blank_ : pages_[first].widget);
  // Copied: the handler may replace itself or add pages.
  const auto handler = first < 0 ? std::function<void()>() : pages_[first].onShow;
  if (handler) handler();
}
