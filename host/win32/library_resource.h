/* A resource of a loaded library read with the system's own functions (FindResourceEx,
   LoadResource), as a Windows host reads the module's panel templates. */
#ifndef PT_WIN32_LIBRARY_RESOURCE_H
#define PT_WIN32_LIBRARY_RESOURCE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The bytes of the resource of this type, name and language in the loaded library of that file
   name, and their count in *size; NULL and 0 when there is none. */
const void* pt_ReadLibraryResource(const char* libraryFile, const char* type, const char* name,
                                   uint16_t language, uint32_t* size);

#ifdef __cplusplus
}
#endif

#endif
