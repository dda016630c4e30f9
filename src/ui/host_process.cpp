#include "ui/host_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <clocale>

#include "support/log.h"
#include "ui/qt_text.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace pt {
namespace {

QtMessageHandler gPreviousHandler = nullptr;
bool gRouted = false;

void LogQtMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  // Writing the line must not bring Qt's next message back here.
  static thread_local bool writing = false;
  if (writing) return;
  writing = true;
  LogMessage("Qt: " + ToCp1251(message));
  writing = false;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// A runtime folder as Qt wants it: a folder (not a link) of this user that only he may enter.
bool PrivateFolder(const QString& path) {
  const QFileInfo info(path);
  constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
  return info.isDir() && !info.isSymLink() && info.ownerId() == geteuid() &&
         info.permissions() == kOwnerOnly;
}
#endif

}  // namespace

HostLocaleGuard::HostLocaleGuard() {
  if (const char* current = std::setlocale(LC_ALL, nullptr)) saved_ = current;
}

HostLocaleGuard::~HostLocaleGuard() {
  if (!saved_.empty()) std::setlocale(LC_ALL, saved_.c_str());
}

ScopedVariable::ScopedVariable(const char* name, const QByteArray& value)
    : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
  qputenv(name_, value);
}

ScopedVariable::~ScopedVariable() {
  if (wasSet_) {
    qputenv(name_, old_);
  } else {
    qunsetenv(name_);
  }
}

StartRuntimeFolder::StartRuntimeFolder(const QString& fallback) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  wasSet_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  QString folder = QStringLiteral("/run/user/%1").arg(geteuid());
  if (!PrivateFolder(folder)) {
    folder = fallback;
    if (folder.isEmpty() || QFileInfo::exists(folder)) return;
    QStringList missing;
    for (QString f = folder; !QFileInfo::exists(f);) {
      missing << f;
      const QString up = QFileInfo(f).path();
      if (up == f) break;  // a root that is not there: nothing above it to make
      f = up;
    }
    if (!QDir().mkpath(folder)) return;
    made_ = missing;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!PrivateFolder(folder)) return;
  }
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
  set_ = true;
#else
  Q_UNUSED(fallback);
#endif
}

StartRuntimeFolder::~StartRuntimeFolder() {
  // Only an unset or empty variable was replaced.
  if (set_ && wasSet_) qputenv("XDG_RUNTIME_DIR", QByteArray());
  if (set_ && !wasSet_) qunsetenv("XDG_RUNTIME_DIR");
  // A folder that holds something now (the log written while Qt started) stays, and so do
  // the folders around it.
  for (const QString& f : made_) {
    if (!QDir().rmdir(f)) break;
  }
}

void RouteQtMessagesToLog() {
  if (gRouted) return;
  gPreviousHandler = qInstallMessageHandler(&LogQtMessage);
  gRouted = true;
}

void RestoreQtMessages() {
  if (!gRouted) return;
  qInstallMessageHandler(gPreviousHandler);
  gPreviousHandler = nullptr;
  gRouted = false;
}

}  // namespace pt
