#include "platform/library.h"

#include <dlfcn.h>

namespace pt {

std::string PlatformLibraryName(std::string_view base) {
  std::string name(base);
#ifdef _WIN32
  name += ".dll";
#else
  name += ".so";
#endif
  return name;
}

LibraryHandle LoadLibraryFile(const std::string& fileName) {
  if (fileName.empty()) return nullptr;
  return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetLibraryFunction(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return dlsym(library, name);
}

void FreeLibraryFile(LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

std::string GetModulePath() {
  Dl_info info{};
  static const int kAnchor = 0;
  if (dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path(info.dli_fname);
  if (path.size() > 1024) path.resize(1024);
  return path;
}

}  // namespace pt
