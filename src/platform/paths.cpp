#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace pt {

std::string ExtractFilePath(std::string_view path) {
  size_t pos = path.find_last_of(kPathDelim);
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t pos = path.find_last_of(kPathDelim);
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  size_t slash = path.find_last_of(kPathDelim);
  size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::string(path) + std::string(ext);
  }
  return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string HostExePath() {
  if (const char* env = std::getenv("PT_HOST_EXE"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return std::filesystem::is_directory(dir, ec);
}

}  // namespace pt
