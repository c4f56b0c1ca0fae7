#pragma once
#include <functional>

// SIGTERM and SIGHUP (what a logout or a shutdown sends) end the run the way a confirmed close does:
// `onEnd` runs on the event loop's thread, then every event loop, modal ones included, is left, so the
// program returns from its main loop and its windows are destroyed as on a normal close. Installed before
// the main window exists, a signal that comes during its creation is handled once the loop runs. A second
// signal while the first is still waiting ends the program at once.
// From the signal on no message box waits for an answer (msg::setEnding): notices go to standard error.
void InstallEndSignals();
void SetEndHandler(std::function<void()> onEnd);
