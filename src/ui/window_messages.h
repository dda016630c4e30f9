// Window messages the host sends to the module's forms. On X11 a message is a ClientMessage event
// sent to the form's window (the handle the module gives the host): message type the atom
// "_PT_WINDOW_MESSAGE", format 32, data.l[0] the message number (0x07E8: next or previous page),
// data.l[1] its WParam. The module's forms receive them through a native event filter.
#pragma once

#include <cstdint>

#include "pt_module.h"

class QWidget;

namespace pt {

inline constexpr char kWindowMessageAtom[] = PT_WINDOW_MESSAGE_ATOM;

// Installs the filter on the running application (once; nothing on platforms without X11).
void InstallWindowMessageFilter();
void RemoveWindowMessageFilter();
// Delivers a message to the module's form whose native window is `window`; false when there is
// none or it does not handle the message.
bool DeliverWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam);

}  // namespace pt
