// Loading shared libraries by name and finding their functions: dlopen/dlsym
// here, LoadLibrary/GetProcAddress on Windows. Also this module's own path.
#pragma once

#include <string>
#include <string_view>

// The calling convention of the functions other libraries export to this one (a log server's):
// the standard Windows one (stdcall) on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define PT_LIBRARY_CALL __stdcall
#else
#define PT_LIBRARY_CALL
#endif

namespace pt {

using LibraryHandle = void*;

// The platform's file name of a library called `base` ("LogClient" gives
// "LogClient.so" here, "LogClient.dll" on Windows).
std::string PlatformLibraryName(std::string_view base);

// Loads the library by the name as given; none (nullptr) when it fails.
LibraryHandle LoadLibraryFile(const std::string& fileName);
// The exported function of that name, or nullptr.
void* GetLibraryFunction(LibraryHandle library, const char* name);
void FreeLibraryFile(LibraryHandle library);

// Full path of the library (or executable) holding this code; empty when unknown.
std::string GetModulePath();

// Keeps the libraries that the library holding this code needs (run-time libraries, Qt and what
// they bring) loaded for the rest of the process, also once that library itself is unloaded: they
// were not made to be unloaded and loaded again. Answers how many it kept.
int KeepDependenciesLoaded();

}  // namespace pt
