/* dlopen, dlsym, dlclose and dlerror over LoadLibrary, GetProcAddress and FreeLibrary, so that the
   test hosts and the example host load the module on Windows with the same code. Only what they
   use: a library is always bound at once, RTLD_NOLOAD is kept, the other flags are ignored. */
#ifndef PT_WIN32_DLFCN_H
#define PT_WIN32_DLFCN_H

#define RTLD_LAZY 0x1
#define RTLD_NOW 0x2
#define RTLD_LOCAL 0x0
#define RTLD_GLOBAL 0x100
/* Only a library already loaded (its count of users goes up as with a load). */
#define RTLD_NOLOAD 0x4

#ifdef __cplusplus
extern "C" {
#endif

void* dlopen(const char* file, int flags);
void* dlsym(void* library, const char* name);
int dlclose(void* library);
/* The last failure's text, once; NULL when none. */
char* dlerror(void);

#ifdef __cplusplus
}
#endif

#endif
