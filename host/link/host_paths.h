// Where the reference host and the test harness find the module library and the print templates.
// Nothing of the machine that built them is compiled in but the install prefix: they look beside
// the running program (a build tree), then in the installed layout relative to it (bin/ beside
// lib/pt_module/ and share/pt_module/templates/), then in the build folder PT_BUILD_DIR names
// (test programs), then under the install prefix.
#pragma once

#include <string>

namespace pt::host {

// The folder of the running program (/proc/self/exe), without a trailing separator; empty when
// it cannot be read.
std::string ProgramFolder();

// PT_MODULE when it is set and not empty, else the first place above that holds pt_Incoming.so,
// else the installed one (which may not exist: loading it then names it in the error).
std::string FindModulePath();

// The first place above whose templates/ folder holds Incoming.fmt, else the installed folder.
std::string FindTemplateDir();

}  // namespace pt::host
