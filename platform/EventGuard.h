#pragma once
#include <exception>

#include "platform/ErrorDisplay.h"

namespace eventguard {
// Runs a callback that Qt called: an exception must not unwind through Qt's frames, so it is shown here
// the way the event loop shows it.
template <class F>
void run(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Application::showException(&e);
  } catch (...) {
    Application::showException(nullptr);
  }
}
}  // namespace eventguard
