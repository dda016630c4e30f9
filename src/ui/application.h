// The Qt application the module's windows run in. At start the module uses the host's
// QApplication when the host is a Qt program, otherwise creates its own on the calling thread
// (the host's user-interface thread); with no display and QT_QPA_PLATFORM unset it picks the
// `offscreen` platform. Its own application leaves the host's locale and environment as they were
// and sends Qt's messages to the module's log. Stopping destroys only what the module created
// (the locale again kept, the previous message handler back); both may repeat.
#pragma once

namespace pt {

// False when no application could be had (the module then has no windows).
bool StartUi();
void StopUi();
// True while the module's own application (not the host's) is running.
bool OwnsApplication();
// True when no operator can see the windows (the `offscreen` platform).
bool HeadlessPlatform();

}  // namespace pt
