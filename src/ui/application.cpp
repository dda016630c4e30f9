#include "ui/application.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/app_window.h"
#include "platform/timer.h"
#include "support/log.h"
#include "support/message_dialog.h"
#include "ui/fonts.h"
#include "ui/host_process.h"
#include "ui/host_window.h"
#include "ui/message_form.h"
#include "ui/qt_timer_port.h"
#include "ui/window_messages.h"

namespace pt {
namespace {

// The module's own application and what it must keep alive: Qt keeps argc and argv by reference.
struct OwnApplication {
  int argc = 1;
  char name[16] = "pt_Incoming";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
};

OwnApplication* gOwn = nullptr;
QtTimerPort* gTimers = nullptr;
tTimerPort* gPreviousTimers = nullptr;
bool gAnswererInstalled = false;
MessageDialogAnswerer gPreviousAnswerer;

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

// Makes the module's own application. The host's process keeps its locale and environment, and
// Qt's messages, from the first one on, go to the module's log rather than the host's stderr.
void MakeOwnApplication() {
  const HostLocaleGuard locale;
  std::optional<ScopedVariable> platform;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasDisplay()) {
    platform.emplace("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
  const std::string logFolder = ModuleLogFolder();
  const StartRuntimeFolder runtime(
      logFolder.empty() ? QString()
                        : QFile::decodeName(QByteArray::fromStdString(logFolder + "runtime")));
  RouteQtMessagesToLog();
  gOwn = new OwnApplication();
  gOwn->app = std::make_unique<QApplication>(gOwn->argc, gOwn->argv);
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace

bool StartUi() {
  if (QApplication::instance() == nullptr) {
    MakeOwnApplication();
  } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // A console Qt host: widgets cannot live without a QApplication.
    LogMessage("UI: the host's application has no widgets");
    return false;
  }
  InstallFontSubstitutions();
  InstallWindowMessageFilter();
  AdoptHostWindow(GetApplicationHandle());
  // An operator answers the module's questions in its dialogs; with no one to see them (the
  // offscreen platform) the automatic answer is given at once.
  if (!HeadlessPlatform() && !gAnswererInstalled) {
    gPreviousAnswerer = SetMessageDialogAnswerer(&ShowMessageDialog);
    gAnswererInstalled = true;
  }
  if (gTimers == nullptr) {
    gTimers = new QtTimerPort();
    gPreviousTimers = SetTimerPort(gTimers);
  }
  return true;
}

void StopUi() {
  if (gAnswererInstalled) {
    SetMessageDialogAnswerer(std::move(gPreviousAnswerer));
    gAnswererInstalled = false;
  }
  RemoveWindowMessageFilter();
  ReleaseHostWindow();
  if (gTimers != nullptr) {
    SetTimerPort(gPreviousTimers);
    delete gTimers;
    gTimers = nullptr;
  }
  if (gOwn != nullptr) {
    const HostLocaleGuard locale;
    gOwn->app.reset();
    delete gOwn;
    gOwn = nullptr;
    RestoreQtMessages();
  }
}

bool OwnsApplication() {
  return gOwn != nullptr;
}

bool HeadlessPlatform() {
  return QGuiApplication::platformName() == QLatin1String("offscreen") ||
         QGuiApplication::platformName() == QLatin1String("minimal");
}

}  // namespace pt
