/*
 * Wraps the Windows loader and keeps one pending failure in static storage, which dlerror reports
 * once.
 */
#include "dlfcn.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

static char lastError[512];
static int hasError = 0;

static void SetLastFailure(const char* what, const char* name) {
  /* Code 126 for x.dll gives "cannot load x.dll: error 126"; longer text is cut to 511 characters. */
  snprintf(lastError, sizeof lastError, "%s %s: error %lu", what, name != NULL ? name : "(null)",
           (unsigned long)GetLastError());
  hasError = 1;
}

void* dlopen(const char* file, int flags) {
  HMODULE library;
  UINT previous;
  if (file == NULL) return (void*)GetModuleHandleA(NULL);
  if (flags & RTLD_NOLOAD) {
    if (!GetModuleHandleExA(0, file, &library)) library = NULL;
    return (void*)library;
  }
  /* Keeps a failed load from stopping at a system dialog; the mode is process-wide, so it is put
     back afterwards. */
  previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  library = LoadLibraryA(file);
  SetErrorMode(previous);
  if (library == NULL) SetLastFailure("cannot load", file);
  return (void*)library;
}

void* dlsym(void* library, const char* name) {
  FARPROC function = GetProcAddress((HMODULE)library, name);
  if (function == NULL) SetLastFailure("no function", name);
  /* A function pointer as an object pointer, as dlsym answers it. */
  {
    void* result;
    memcpy(&result, &function, sizeof result);
    return result;
  }
}

int dlclose(void* library) {
  return FreeLibrary((HMODULE)library) ? 0 : -1;
}

char* dlerror(void) {
  if (!hasError) return NULL;
  /* The text itself stays until the next recorded failure overwrites it. */
  hasError = 0;
  return lastError;
}
