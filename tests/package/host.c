/* A host of an installed module: the header as the package gives it, the module loaded from the
   path the package gives (MODULE_PATH). Twice: loads the module, starts it, creates and frees a
   blank, stops it, unloads it. Prints the module's path and type; exit status 0 when all went as
   it should. */
#include <dlfcn.h>
#include <stdio.h>

#include "pt_module.h"

#if PT_MODULE_ABI_VERSION != ABI_VERSION
#error "the header's ABI version is not the package's"
#endif

/* Answers no request: the module takes its defaults. */
static int32_t PT_CALL Callback(int32_t typeId, uint32_t handle, int32_t code, void* record,
                                int32_t* resultCode) {
  (void)typeId;
  (void)handle;
  (void)code;
  (void)record;
  (void)resultCode;
  return 0;
}

static void Put32(unsigned char* p, int32_t v) {
  uint32_t u = (uint32_t)v;
  p[0] = (unsigned char)u;
  p[1] = (unsigned char)(u >> 8);
  p[2] = (unsigned char)(u >> 16);
  p[3] = (unsigned char)(u >> 24);
}

static int32_t Get32(const unsigned char* p) {
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                   (uint32_t)p[3] << 24);
}

/* One host session: load, start, create and free a blank, stop, unload. 0 when all went well. */
static int Session(void) {
  void* lib = dlopen(MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  PT_InitializeFn initialize;
  PT_FinalizeFn finalize;
  PT_ProcessMessageFn process;
  int32_t typeId = 0, rc = -1;
  const char* typeName = NULL;
  unsigned char create[PT_SIZE_CREATE_BLANK] = {0};
  uint32_t blank;

  if (lib == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  *(void**)(&initialize) = dlsym(lib, "PT_Initialize");
  *(void**)(&finalize) = dlsym(lib, "PT_Finalize");
  *(void**)(&process) = dlsym(lib, "PT_ProcessMessage");
  if (initialize == NULL || finalize == NULL || process == NULL) {
    fprintf(stderr, "%s: exports missing\n", MODULE_PATH);
    return 1;
  }
  if (initialize(0, &typeId, &typeName, Callback, &rc) != 1 || rc != PT_RC_OK ||
      typeId != PT_INCOMING_TYPE_ID || typeName == NULL) {
    fprintf(stderr, "PT_Initialize: rc %d, type %d\n", (int)rc, (int)typeId);
    return 1;
  }
  Put32(create + PT_HDR_SIZE, PT_SIZE_CREATE_BLANK);
  Put32(create + 9, 10); /* host handle of the order */
  Put32(create + 13, 1); /* operator session */
  Put32(create + 17, 1); /* database key, low half */
  if (process(0, PT_MSG_CREATE_BLANK, create, &rc) != 1 || rc != PT_RC_OK) {
    fprintf(stderr, "PT_MSG_CREATE_BLANK: rc %d\n", (int)rc);
    return 1;
  }
  blank = (uint32_t)Get32(create + 33);
  if ((blank & 0x80000000u) == 0 || process(blank, PT_MSG_FREE_OBJECT, NULL, &rc) != 1) {
    fprintf(stderr, "blank 0x%08x not freed: rc %d\n", (unsigned)blank, (int)rc);
    return 1;
  }
  if (finalize(&rc) != 1 || rc != PT_RC_OK) {
    fprintf(stderr, "PT_Finalize: rc %d\n", (int)rc);
    return 1;
  }
  if (dlclose(lib) != 0 || dlopen(MODULE_PATH, RTLD_NOW | RTLD_NOLOAD) != NULL) {
    fprintf(stderr, "%s stayed loaded\n", MODULE_PATH);
    return 1;
  }
  return 0;
}

/* Two sessions, the library unloaded in between; prints the module's path and type. */
int main(void) {
  if (Session() != 0 || Session() != 0) return 1;
  printf("%s: blank type %d\n", MODULE_PATH, PT_INCOMING_TYPE_ID);
  return 0;
}
