// What the module's own Qt application leaves of the host's process as it found it: the C
// locale (Qt's application sets it from the environment), the environment variables the start
// needs for a moment, and stderr (Qt's messages go to the module's log instead).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>

namespace pt {

// Puts the process's C locale (every category) back as it was when the guard was made.
class HostLocaleGuard {
 public:
  HostLocaleGuard();
  ~HostLocaleGuard();
  HostLocaleGuard(const HostLocaleGuard&) = delete;
  HostLocaleGuard& operator=(const HostLocaleGuard&) = delete;

 private:
  std::string saved_;
};

// Sets an environment variable for the guard's life; afterwards it is again as it was (unset,
// empty or its old value).
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool wasSet_;
  QByteArray old_;
};

// While the module's application starts, a runtime folder that Qt takes without a word when the
// host's XDG_RUNTIME_DIR is unset (Qt would print a warning and create /tmp/runtime-<user>): the
// user's own /run/user/<uid>, else `fallback` made for the start (inside the log folder) and
// removed again, with every folder made for it that is then empty (the log folder itself when
// nothing was logged). Nothing happens when the variable is set or the platform has none.
class StartRuntimeFolder {
 public:
  explicit StartRuntimeFolder(const QString& fallback);
  ~StartRuntimeFolder();
  StartRuntimeFolder(const StartRuntimeFolder&) = delete;
  StartRuntimeFolder& operator=(const StartRuntimeFolder&) = delete;

 private:
  // The folders made for the start, innermost first.
  QStringList made_;
  bool set_ = false;
  bool wasSet_ = false;
};

// Qt's messages (warnings, debug lines) go to the module's log until RestoreQtMessages, which
// puts the handler that was installed before back. Both may repeat.
void RouteQtMessagesToLog();
void RestoreQtMessages();

}  // namespace pt
