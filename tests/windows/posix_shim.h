// What the test programs use of POSIX beyond the C library, for their Windows build (included
// before every source by cmake/windows/windows_tests.cmake): the environment, the process id and
// the local time.
#pragma once

#ifdef _WIN32
#include <process.h>
#include <stdlib.h>
#include <time.h>

#ifdef __cplusplus
inline int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}
// Windows has no empty variable: setting one to "" removes it.
inline int unsetenv(const char* name) {
  return _putenv_s(name, "") == 0 ? 0 : -1;
}
// Windows has no POSIX file modes to refuse a folder with: the tests take the path they take as
// root, which does not rely on them.
inline int geteuid() {
  return 0;
}
inline tm* localtime_r(const time_t* time, tm* local) {
  return localtime_s(local, time) == 0 ? local : nullptr;
}
#endif
#endif
