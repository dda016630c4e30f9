/*
 * Finds the module and the templates by walking candidate folders in order and taking the first
 * that holds the expected file. The candidates are rebuilt from the program's folder and the
 * environment on each call, so a changed variable takes effect at the next search. When none
 * matches, the path under the install prefix is returned untested.
 */
#include "link/host_paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pt::host {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kModuleFile = "pt_Incoming.dll";
#else
constexpr const char* kModuleFile = "pt_Incoming.so";
#endif
constexpr const char* kTemplateFile = "Incoming.fmt";

// Unset and empty variables both come back as an empty string, so callers need a single test.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsFile(const fs::path& path) {
  // The error_code overload makes a missing or unreadable path count as no file; the other one
  // could throw and end the search.
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// The folders to search, in order; `installedFromBin` is the installed folder as seen from bin/.
std::vector<fs::path> Candidates(const fs::path& buildTreeFolder, const char* installedFromBin) {
  std::vector<fs::path> folders;
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    folders.push_back(fs::path(program) / buildTreeFolder);
    // Folds ".." by text alone, without following symbolic links.
    folders.push_back((fs::path(program) / installedFromBin).lexically_normal());
  }
  if (const std::string build = Environment("PT_BUILD_DIR"); !build.empty()) {
    folders.push_back(fs::path(build) / buildTreeFolder);
  }
  return folders;
}

}  // namespace

std::string ProgramFolder() {
#ifdef _WIN32
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return fs::path(std::string(path, length)).parent_path().string();
#else
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator and cuts a long path silently, so a completely filled buffer is
  // treated as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return {};
  return fs::path(std::string(buffer.data(), static_cast<size_t>(n))).parent_path().string();
#endif
}

std::string FindModulePath() {
  // Returned without a check, so a wrong path shows up when loading and no other module is quietly
  // used instead.
  if (std::string module = Environment("PT_MODULE"); !module.empty()) return module;
  for (const fs::path& folder : Candidates(".", PT_BIN_TO_MODULEDIR)) {
    if (IsFile(folder / kModuleFile)) return (folder / kModuleFile).lexically_normal().string();
  }
  return (fs::path(PT_INSTALLED_MODULEDIR) / kModuleFile).string();
}

std::string FindTemplateDir() {
  for (const fs::path& folder : Candidates("templates", PT_BIN_TO_TEMPLATEDIR)) {
    if (IsFile(folder / kTemplateFile)) return folder.lexically_normal().string();
  }
  return PT_INSTALLED_TEMPLATEDIR;
}

}  // namespace pt::host
