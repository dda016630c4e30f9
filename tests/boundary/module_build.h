// How the module under test was built: with its windows (Linux; Windows with Qt) or without them
// (Windows without Qt: no form, no application of its own). The Windows build's CMake says which;
// the tests of the form and of the module's application skip themselves without windows.
#pragma once

#include <gtest/gtest.h>

#ifndef PT_TEST_MODULE_WINDOWS
#define PT_TEST_MODULE_WINDOWS 1
#endif

namespace pt::host {
inline constexpr bool kModuleWithWindows = PT_TEST_MODULE_WINDOWS != 0;
}  // namespace pt::host

#define PT_SKIP_WITHOUT_WINDOWS()                                      \
  do {                                                                 \
    if (!::pt::host::kModuleWithWindows) {                             \
      GTEST_SKIP() << "the module was built without windows: no form"; \
    }                                                                  \
  } while (0)
