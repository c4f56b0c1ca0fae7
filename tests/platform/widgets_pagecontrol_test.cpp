#include <gtest/gtest.h>

#include "platform/PageControl.h"
#include "tests/support/TestSupport.h"

TEST(PageControl, ShowsTheFirstVisiblePageAndRunsItsHandlerOnChange) {
  testsupport::ensureApp();
  PageControl pc;
  std::vector<QWidget*> pages;
  QStringList shown;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(new QWidget);
    EXPECT_EQ(pc.addPage(pages.back(), QString("p%1").arg(i)), i);
    pc.setShowHandler(i, [&shown, i] { shown << QString::number(i); });
  }
  EXPECT_EQ(pc.activePage(), 0);
  EXPECT_EQ(pc.caption(2), "p2");
  EXPECT_EQ(pc.caption(3), "");

  struct Case {
    const char* name;
    std::function<void()> act;
    int active;
    QStringList handlers;
  };
  const std::vector<Case> cases = {
      {"hide the shown page", [&] { pc.setTabVisible(0, false); }, 1, {"1"}},
      {"a later page appears", [&] { pc.setTabVisible(0, false); pc.setTabVisible(2, true); }, 1, {}},
      {"an earlier page appears", [&] { pc.setTabVisible(0, true); }, 0, {"0"}},
      // Each page that becomes the shown one on the way runs its handler.
      {"hide all, first to last", [&] { for (int i = 0; i < 3; ++i) pc.setTabVisible(i, false); }, -1, {"1", "2"}},
      {"the same page again after none", [&] { pc.setTabVisible(0, true); }, 0, {"0"}},
      {"out of range", [&] { pc.setTabVisible(7, false); pc.setTabVisible(-1, true); }, 0, {}},
  };
  for (const auto& c : cases) {
    shown.clear();
    c.act();
    EXPECT_EQ(pc.activePage(), c.active) << c.name;
    EXPECT_EQ(shown, c.handlers) << c.name;
    if (c.active >= 0) EXPECT_EQ(pc.currentWidget(), pages[c.active]) << c.name;
    else EXPECT_FALSE(std::count(pages.begin(), pages.end(), pc.currentWidget())) << c.name;
  }
}

TEST(PageControl, HandlerMayChangeThePages) {
  testsupport::ensureApp();
  PageControl pc;
  for (int i = 0; i < 3; ++i) pc.addPage(new QWidget, {});
  QStringList shown;
  // Showing page 1 sends the user on to page 2 at once.
  pc.setShowHandler(1, [&] { shown << "1"; pc.setTabVisible(1, false); });
  pc.setShowHandler(2, [&] { shown << "2"; });
  pc.setTabVisible(0, false);
  EXPECT_EQ(shown, QStringList({"1", "2"}));
  EXPECT_EQ(pc.activePage(), 2);
}
