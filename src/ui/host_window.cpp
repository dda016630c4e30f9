#include "ui/host_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "support/log.h"

#if defined(PT_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace pt {
namespace {

constexpr char kModuleWindowProperty[] = "ptModuleWindow";
QPointer<QWindow> gHostWindow;
bool gOwnWrapper = false;  // gHostWindow is the module's wrapper of a foreign window

// Whether a window with that id exists on the X server the application talks to.
bool X11WindowExists(uintptr_t handle) {
#if defined(PT_HAVE_XCB)
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || handle > UINT32_MAX) return false;
  xcb_connection_t* c = x11->connection();
  xcb_generic_error_t* error = nullptr;
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(handle)), &error);
  const bool exists = reply != nullptr;
  free(reply);
  free(error);
  return exists;
#else
  Q_UNUSED(handle);
  return false;
#endif
}

// Sets the host's window as the transient parent of a module window just before it is mapped
// (the show event comes before the platform shows the window).
class TransientParentSetter : public QObject {
 public:
  explicit TransientParentSetter(QWidget* window) : QObject(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      QWindow* own = static_cast<QWidget*>(watched)->windowHandle();
      if (own != nullptr && gHostWindow != nullptr && own != gHostWindow) {
        own->setTransientParent(gHostWindow);
      }
    }
    return false;
  }
};

}  // namespace

void AdoptHostWindow(uintptr_t handle) {
  ReleaseHostWindow();
  if (handle == 0 || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  // A host that is a Qt program may give a window of its own.
  if (QWidget* widget = QWidget::find(static_cast<WId>(handle))) {
    gHostWindow = widget->window()->windowHandle();
    return;
  }
  if (!X11WindowExists(handle)) {
    LogMessage("UI: the host's window " + std::to_string(handle) + " does not exist");
    return;
  }
  gHostWindow = QWindow::fromWinId(static_cast<WId>(handle));
  gOwnWrapper = gHostWindow != nullptr;
}

void ReleaseHostWindow() {
  if (gOwnWrapper) delete gHostWindow.data();
  gHostWindow = nullptr;
  gOwnWrapper = false;
}

QWindow* HostWindow() {
  return gHostWindow;
}

Qt::WindowFlags OwnedWindowFlags(Qt::WindowFlags flags) {
  if (gHostWindow == nullptr || (flags & Qt::WindowType_Mask) != Qt::Window) return flags;
  return (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
}

void BelongToHostWindow(QWidget* window) {
  if (window == nullptr) return;
  window->setProperty(kModuleWindowProperty, true);
  window->installEventFilter(new TransientParentSetter(window));
}

bool IsModuleWindow(const QWidget* window) {
  return window != nullptr && window->property(kModuleWindowProperty).toBool();
}

}  // namespace pt
