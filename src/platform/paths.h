// File names and folders: the platform's separator, splitting paths, the host
// executable's path (PT_HOST_EXE when set, else the running executable) and
// creating missing folders.
#pragma once

#include <string>
#include <string_view>

namespace pt {

#ifdef _WIN32
constexpr char kPathDelim = '\\';
// What ends a folder in a path: Windows takes '/' as well, and a drive ("C:") is a folder too.
constexpr const char* kPathDelims = "\\/:";
#else
constexpr char kPathDelim = '/';
constexpr const char* kPathDelims = "/";
#endif

// The folder part with its trailing separator ("" when there is none).
std::string ExtractFilePath(std::string_view path);
// The part after the last separator.
std::string ExtractFileName(std::string_view path);
// Replaces the extension of the file part (or appends `ext` when it has none).
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// The host executable's full path: the environment variable PT_HOST_EXE when
// set and not empty, else the running executable.
std::string HostExePath();

// Creates every missing folder of `dir`; true when the folder exists afterwards.
bool ForceDirectories(const std::string& dir);

}  // namespace pt
