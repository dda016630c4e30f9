/*
 * Splits and rebuilds paths purely as text, and turns to the system only for the host executable's
 * path and for creating folders. Failures of those system calls come back as an empty string or
 * false.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace pt {

std::string ExtractFilePath(std::string_view path) {
  size_t pos = path.find_last_of(kPathDelims);
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t pos = path.find_last_of(kPathDelims);
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  size_t slash = path.find_last_of(kPathDelims);
  size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder, not to an extension: with ".txt",
  // "/a.b/c" becomes "/a.b/c.txt", while "/a/c.old" becomes "/a/c.txt".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::string(path) + std::string(ext);
  }
  return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string HostExePath() {
  if (const char* env = std::getenv("PT_HOST_EXE"); env != nullptr && *env != '\0') return env;
#ifdef _WIN32
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path that does not fit is cut and answered with the buffer size passed in, so a length of
  // MAX_PATH counts as failure.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(path, length);
#else
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
#endif
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
#ifdef _WIN32
  // The ANSI functions, since the module's paths are in the ANSI code page (std::filesystem would
  // read them as UTF-8). Each missing folder from the top down.
  auto isFolder = [](const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  std::string path = dir;
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  if (isFolder(path)) return true;
  // For "C:\a\b" the parts are "C:", skipped as a drive, and "C:\a"; the full path has no
  // separator after it and is left to the call below the loop. A leading separator gives an empty
  // part, skipped too.
  for (size_t at = path.find_first_of("\\/", 0); at != std::string::npos;
       at = path.find_first_of("\\/", at + 1)) {
    const std::string part = path.substr(0, at);
    if (!part.empty() && part.back() != ':' && !isFolder(part))
      CreateDirectoryA(part.c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
  return isFolder(path);
#else
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // This check alone decides the answer, so a folder that already existed counts as success.
  return std::filesystem::is_directory(dir, ec);
#endif
}

}  // namespace pt
