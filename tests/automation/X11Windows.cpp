/*
 * Lists and drives the windows of an X display for tests. each opens the display and walks the
 * whole window tree from the root, depth first, under a temporary error handler that drops
 * BadWindow, and hands every viewable window with a non-empty title to a callback. titles filters
 * those by _NET_WM_PID, close sends WM_DELETE_WINDOW client messages, and controlKey focuses a
 * window and sends it a synthetic Ctrl key press and release. The saved previous handler is one
 * file-level variable, so it holds one walk's handler at a time.
 */
#include "tests/automation/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <string>

namespace x11windows {
namespace {

// Windows come and go while they are walked: one that vanished meanwhile (BadWindow) is not an error.
// Any other error goes to the handler that was there before.
XErrorHandler previousHandler = nullptr;
// Xlib ignores the handler's return value; what matters is that BadWindow is not passed on to the
// previous handler, which, if it is Xlib's default, would end the process.
int ignoreVanished(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow) return 0;
  return previousHandler ? previousHandler(d, e) : 0;
}
class VanishedWindowsIgnored {
 public:
  explicit VanishedWindowsIgnored(Display* d) : d_(d) { previousHandler = XSetErrorHandler(ignoreVanished); }
  ~VanishedWindowsIgnored() {
    XSync(d_, False);  // errors of the requests above arrive while still ignored
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
  }

 private:
  Display* d_;
};

QString title(Display* d, Window w) {
  // _NET_WM_NAME is requested as UTF8_STRING, up to 1024 32-bit units (4096 bytes); a longer title
  // is cut there, and count is in bytes for this 8-bit property.
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False), netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  QString out;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
    out = QString::fromUtf8(reinterpret_cast<char*>(data), static_cast<int>(count));
    XFree(data);
  }
  // When _NET_WM_NAME is absent or empty, the title falls back to the older WM_NAME property.
  if (out.isEmpty()) {
    XTextProperty text;
    if (XGetWMName(d, w, &text) && text.value) {
      out = QString::fromUtf8(reinterpret_cast<char*>(text.value), static_cast<int>(text.nitems));
      XFree(text.value);
    }
  }
  return out;
}

qint64 pidOf(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  // A window without _NET_WM_PID gives 0, so titles with a nonzero pid never matches it.
  qint64 pid = 0;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success && data) {
    // Xlib returns 32-bit-format properties as C longs, so the pid is read as an unsigned long
    // even on 64-bit systems.
    if (count == 1) pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

// Every mapped window under `w`, with its title.
void walk(Display* d, Window w, const std::function<void(Display*, Window, const QString&)>& f) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  // XQueryTree fails for a window that vanished meanwhile, and its subtree is then skipped.
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    // Only viewable, titled windows reach f, but the walk still descends into every child, so a
    // titled client inside an untitled frame window is found.
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
      const QString t = title(d, children[i]);
      if (!t.isEmpty()) f(d, children[i], t);
    }
    walk(d, children[i], f);
  }
  if (children) XFree(children);
}

void each(const QString& display, const std::function<void(Display*, Window, const QString&)>& f) {
  // A display that cannot be opened yields no windows: titles is then empty, and close and
  // controlKey return 0.
  Display* d = XOpenDisplay(display.toLocal8Bit().constData());
  if (!d) return;
  {
    const VanishedWindowsIgnored vanished(d);
    walk(d, DefaultRootWindow(d), f);
  }
  XCloseDisplay(d);
}
}  // namespace

QStringList titles(const QString& display, qint64 pid) {
  QStringList out;
  each(display, [&](Display* d, Window w, const QString& t) {
    if (pid == 0 || pidOf(d, w) == pid) out << t;
  });
  return out;
}

int close(const QString& display, const QString& part) {
  int asked = 0;
  each(display, [&](Display* d, Window w, const QString& t) {
    // The title match is a case-sensitive substring test, so an empty part matches every titled
    // window.
    if (!t.contains(part)) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    // The second data word carries the timestamp that the WM_DELETE_WINDOW protocol expects.
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes to the client that created the window; the count is of
    // requests sent, not of windows that closed, and XCloseDisplay in each flushes them.
    XSendEvent(d, w, False, NoEventMask, &e);
    ++asked;
  });
  return asked;
}
int controlKey(const QString& display, const QString& part, char key) {
  int sent = 0;
  each(display, [&](Display* d, Window w, const QString& t) {
    if (!t.contains(part)) return;
    // XSync makes the server handle the focus change before the key events are sent.
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    for (int type : {KeyPress, KeyRelease}) {
      XEvent e{};
      e.xkey.type = type;
      e.xkey.display = d;
      e.xkey.window = w;
      e.xkey.root = DefaultRootWindow(d);
      e.xkey.subwindow = None;
      e.xkey.time = CurrentTime;
      e.xkey.same_screen = True;
      e.xkey.state = ControlMask;
      // The character is taken as a keysym name, e.g. 's' gives the "s" key; a character with no
      // such name gives keycode 0.
      e.xkey.keycode = XKeysymToKeycode(d, XStringToKeysym(std::string(1, key).c_str()));
      // The server marks these events as sent, so a client can tell them apart from real typing.
      XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    ++sent;
  });
  return sent;
}
}  // namespace x11windows
