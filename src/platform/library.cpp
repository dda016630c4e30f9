#include "platform/library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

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

#ifdef _WIN32

LibraryHandle LoadLibraryFile(const std::string& fileName) {
  if (fileName.empty()) return nullptr;
  // A missing library fails quietly: no error box.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE library = LoadLibraryA(fileName.c_str());
  SetErrorMode(previous);
  return reinterpret_cast<LibraryHandle>(library);
}

void* GetLibraryFunction(LibraryHandle library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeLibraryFile(LibraryHandle library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

std::string GetModulePath() {
  HMODULE self = nullptr;
  static const int kAnchor = 0;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&kAnchor), &self)) {
    return {};
  }
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::string(path, length);
}

// The module links its run-time libraries statically: it needs only system libraries, which stay
// loaded for the life of the process anyway.
int KeepDependenciesLoaded() {
  return 0;
}

#else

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

int KeepDependenciesLoaded() {
  Dl_info info{};
  link_map* self = nullptr;
  static const int kAnchor = 0;
  if (dladdr1(&kAnchor, &info, reinterpret_cast<void**>(&self), RTLD_DL_LINKMAP) == 0 ||
      self == nullptr || self->l_ld == nullptr) {
    return 0;
  }
  // The names of the libraries this one needs are offsets into its string table.
  auto strings = uintptr_t{0};
  for (const ElfW(Dyn)* d = self->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr;
  }
  if (strings == 0) return 0;
  // Where the loader leaves the table's address unrelocated, it is an offset into the library.
  if (strings < self->l_addr) strings += self->l_addr;
  int kept = 0;
  for (const ElfW(Dyn)* d = self->l_ld; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag != DT_NEEDED) continue;
    const char* name = reinterpret_cast<const char*>(strings + d->d_un.d_val);
    // Already loaded as a dependency: this only marks it never to be unloaded. The reference
    // taken here is kept on purpose.
    if (dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr) ++kept;
  }
  return kept;
}

#endif

}  // namespace pt
