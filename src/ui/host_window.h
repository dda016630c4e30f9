// The host's application window as the owner of the module's windows. On X11, when the host gave
// PT_Initialize an existing window, the editing form, the message dialogs and the list chooser are
// transient for it (WM_TRANSIENT_FOR): they stay above it and have no task-bar entry of their own.
// Elsewhere, or with no such window, the module's windows stand alone.
#pragma once

#include <QtCore/qnamespace.h>
#include <cstdint>

class QWidget;
class QWindow;

namespace pt {

// Takes the host's window by its handle (an X11 window id); 0, a window that does not exist or a
// platform other than X11 leaves the module without one. Replaces an earlier one.
void AdoptHostWindow(uintptr_t handle);
// Lets the host's window go (before the module's own application goes).
void ReleaseHostWindow();
// The host's window, or nullptr.
QWindow* HostWindow();

// The window flags of a top-level window of the module: with a host window, a plain window
// becomes a dialog, the kind of window the platform makes transient.
Qt::WindowFlags OwnedWindowFlags(Qt::WindowFlags flags);
// Makes `window`, a top-level widget of the module, transient for the host's window each time it
// is shown (while there is one), and marks it as the module's.
void BelongToHostWindow(QWidget* window);
// True for a top-level window of the module (the form, its dialogs, the chooser); false for the
// host's own windows, which live in the same application when the host is a Qt program.
bool IsModuleWindow(const QWidget* window);

}  // namespace pt
