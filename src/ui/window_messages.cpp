/*
 * Catches page-change messages from the host in Qt's native event stream and hands them to the
 * form they are meant for. The platform's filter recognises its kind of event, takes out window,
 * message number and parameter, and passes them to DeliverWindowMessage, which finds the form by
 * its native window. The one filter object lives in gFilter from installation to removal, and a
 * null there means none is installed.
 */
#include "ui/window_messages.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstring>

#include "ui/module_form.h"

#if defined(PT_HAVE_XCB)
#include <xcb/xcb.h>
#endif
#if defined(_WIN32)
#define NOMINMAX
#include <windows.h>

#include "pt_module.h"
#endif

namespace pt {
namespace {

#if defined(PT_HAVE_XCB)
class X11MessageFilter : public QAbstractNativeEventFilter {
 public:
  explicit X11MessageFilter(xcb_connection_t* connection) {
    // The 0 makes the server create the atom if it does not exist yet. The reply belongs to the
    // caller and is freed here; without one atom_ stays XCB_NONE and the filter lets every event
    // pass.
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, 0, static_cast<uint16_t>(std::strlen(kWindowMessageAtom)), kWindowMessageAtom);
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
      atom_ = reply->atom;
      std::free(reply);
    }
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (atom_ == XCB_NONE || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off: 0xA1 becomes 0x21,
    // which is XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (client->type != atom_ || client->format != 32) return false;
    // True ends the processing of the event; false leaves it to Qt.
    return DeliverWindowMessage(client->window, client->data.data32[0], client->data.data32[1]);
  }

 private:
  xcb_atom_t atom_ = XCB_NONE;
};
#endif

#if defined(_WIN32)
// On Windows the host posts the message itself to the form's window.
class WindowsMessageFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "windows_generic_MSG") return false;
    const auto* msg = static_cast<const MSG*>(message);
    if (msg->message != PT_WM_NEXT_PAGE) return false;
    return DeliverWindowMessage(reinterpret_cast<uintptr_t>(msg->hwnd), msg->message,
                                static_cast<uintptr_t>(msg->wParam));
  }
};
#endif

QAbstractNativeEventFilter* gFilter = nullptr;

}  // namespace

void InstallWindowMessageFilter() {
#if defined(PT_HAVE_XCB)
  if (gFilter != nullptr || QCoreApplication::instance() == nullptr) return;
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // gFilter stays null here, so a later call can try again.
  if (x11 == nullptr || x11->connection() == nullptr) return;
  gFilter = new X11MessageFilter(x11->connection());
  QCoreApplication::instance()->installNativeEventFilter(gFilter);
#elif defined(_WIN32)
  if (gFilter != nullptr || QCoreApplication::instance() == nullptr) return;
  gFilter = new WindowsMessageFilter();
  QCoreApplication::instance()->installNativeEventFilter(gFilter);
#endif
}

void RemoveWindowMessageFilter() {
  if (gFilter == nullptr) return;
  // The application may already be gone. While it exists, the filter must be taken off before the
  // delete, or Qt would keep calling a dead object.
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(gFilter);
  }
  delete gFilter;
  gFilter = nullptr;
}

bool DeliverWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam) {
  // QWidget::find knows just this process's widgets, and the cast gives null for a missing widget
  // or one of another class.
  auto* form = qobject_cast<TModuleForm*>(QWidget::find(static_cast<WId>(window)));
  return form != nullptr && form->WindowMessage(message, wParam);
}

}  // namespace pt
