#pragma once
#include <QStackedWidget>
#include <QString>
#include <functional>
#include <vector>

// Page control whose tabs are never drawn: a page is shown by making its tab visible and hidden by making
// it invisible. The control shows the first visible page and runs that page's show handler whenever the
// shown page changes.
class PageControl : public QStackedWidget {
  Q_OBJECT
 public:
  explicit PageControl(QWidget* parent = nullptr);
  int addPage(QWidget* page, const QString& caption);  // pages start visible
  void setTabVisible(int index, bool visible);
  bool isTabVisible(int index) const;
  int activePage() const;  // -1 when no page is visible
  QString caption(int index) const;
  void setShowHandler(int index, std::function<void()> handler);

 private:
  void refresh();
  struct Page { QWidget* widget; QString caption; bool visible = true; std::function<void()> onShow; };
  std::vector<Page> pages_;
  int active_ = -1;
  QWidget* blank_;  // shown while no page is visible
};
