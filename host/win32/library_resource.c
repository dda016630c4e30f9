/*
 * Finds a resource in an already loaded module and hands out its bytes in place, without copying.
 */
#include "library_resource.h"

#include <windows.h>

const void* pt_ReadLibraryResource(const char* libraryFile, const char* type, const char* name,
                                   uint16_t language, uint32_t* size) {
  HMODULE library = GetModuleHandleA(libraryFile);
  HRSRC found;
  HGLOBAL loaded;
  *size = 0;
  if (library == NULL) return NULL;
  found = FindResourceExA(library, type, name, language);
  if (found == NULL) return NULL;
  loaded = LoadResource(library, found);
  if (loaded == NULL) return NULL;
  *size = (uint32_t)SizeofResource(library, found);
  /* Nothing to free: the pointer lasts while the library stays loaded. */
  return LockResource(loaded);
}
