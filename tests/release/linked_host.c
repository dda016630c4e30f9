/* linked_host.c: a Windows host linked against pt_Incoming.dll through an import library of a
   release archive (libpt_Incoming.dll.a or pt_Incoming.lib) rather than loading it by name.
   It starts and stops the module and prints the DLL's version resource, both the fixed version
   and the FileVersion text:

     module: blank type 3
     version: 1.0.0.0 1.0.0

   Exit status 0 when the module started and stopped. tests/release/check_release.sh runs it. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "pt_module.h"

/* Every request refused: the module keeps its defaults. */
static int32_t PT_CALL Refuse(int32_t typeId, uint32_t handle, int32_t code, void* record,
                              int32_t* rc) {
  (void)typeId;
  (void)handle;
  (void)code;
  (void)record;
  (void)rc;
  return 0;
}

static void PrintVersion(void) {
  char path[MAX_PATH];
  DWORD ignored = 0, size;
  void* info;
  VS_FIXEDFILEINFO* fixed = NULL;
  char* text = NULL;
  UINT length = 0;
  if (GetModuleFileNameA(GetModuleHandleA("pt_Incoming.dll"), path, sizeof path) == 0) return;
  size = GetFileVersionInfoSizeA(path, &ignored);
  info = size != 0 ? malloc(size) : NULL;
  if (info == NULL || !GetFileVersionInfoA(path, 0, size, info)) {
    free(info);
    printf("version: none\n");
    return;
  }
  if (VerQueryValueA(info, "\\", (void**)&fixed, &length) && fixed != NULL &&
      VerQueryValueA(info, "\\StringFileInfo\\040904E4\\FileVersion", (void**)&text, &length)) {
    printf("version: %lu.%lu.%lu.%lu %s\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
           (unsigned long)LOWORD(fixed->dwFileVersionMS),
           (unsigned long)HIWORD(fixed->dwFileVersionLS),
           (unsigned long)LOWORD(fixed->dwFileVersionLS), text);
  }
  free(info);
}

int main(void) {
  int32_t typeId = 0, rc = 0;
  const char* typeName = NULL;
  if (PT_Initialize(0, &typeId, &typeName, Refuse, &rc) == 0) {
    printf("module: did not start (%ld)\n", (long)rc);
    return 1;
  }
  printf("module: blank type %ld\n", (long)typeId);
  PrintVersion();
  return PT_Finalize(&rc) != 0 ? 0 : 1;
}
