// pt-host: the reference host. `pt-host demo` loads the module, starts it,
// creates and frees an incoming blank and stops it, telling what happened.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "harness.h"
#include "support/cp1251.h"

namespace {

int Demo(const std::string& modulePath) {
  using pt::host::Harness;
  Harness host(modulePath);
  std::printf("Loaded %s\n", modulePath.c_str());
  int32_t rc = -1;
  int32_t ok = host.Initialize(&rc);
  std::printf("PT_Initialize -> %d (result code %d): blank type %d \"%s\"\n", ok, rc,
              host.TypeId(), host.TypeName() ? pt::Cp1251ToUtf8(host.TypeName()).c_str() : "");
  if (!ok) return 1;
  uint32_t blank = host.CreateBlank(/*hostHandle=*/101, /*session=*/7, 1, 0, {}, &rc);
  std::printf("Create blank (message 2) -> handle 0x%08X (result code %d)\n", blank, rc);
  std::printf("Host requests during creation: %zu\n", host.requests.size());
  bool freed = host.FreeObject(blank, &rc);
  std::printf("Free blank (message 1) -> %s (result code %d)\n", freed ? "freed" : "not found", rc);
  ok = host.Finalize(&rc);
  std::printf("PT_Finalize -> %d (result code %d)\n", ok, rc);
  return freed ? 0 : 1;
}

void Usage() { std::fprintf(stderr, "usage: pt-host demo [--module PATH]\n"); }

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  std::string module = pt::host::ModuleLibrary::DefaultModulePath();
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--module") == 0) module = argv[++i];
  }
  try {
    if (command == "demo") return Demo(module);
    Usage();
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
    return 1;
  }
}
