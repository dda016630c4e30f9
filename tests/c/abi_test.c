/* The public header from C: load the module, start it with a host callback,
   create and free a blank, stop it. Exit status 0 on success. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "pt_module.h"

/* Drives the library from plain C through three exported functions, looked up by name in the file
   given as the first argument. main takes one blank through its life in order: start, create,
   free, stop, unload. The first step that answers wrongly ends the program with status 1; a
   missing argument gives 2. The callback counts the requests made meanwhile, and the total is
   printed at the end. */
static int requests = 0;

static int32_t PT_CALL Callback(int32_t typeId, uint32_t handle, int32_t code, void* record,
                                int32_t* resultCode) {
  (void)typeId;
  (void)handle;
  (void)code;
  (void)record;
  (void)resultCode;
  ++requests;
  return 0;
}

/* Least significant byte first: 100 becomes 64 00 00 00 in hex. Going through uint32_t keeps the
   shifts defined for negative values. */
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

int main(int argc, char** argv) {
  void* lib;
  PT_InitializeFn init;
  PT_FinalizeFn fin;
  PT_ProcessMessageFn process;
  int32_t typeId = 0, rc = -1;
  const char* typeName = NULL;
  unsigned char create[PT_SIZE_CREATE_BLANK];
  uint32_t blank;

  if (argc < 2) return 2;
  lib = dlopen(argv[1], RTLD_NOW);
  if (lib == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  *(void**)(&init) = dlsym(lib, "PT_Initialize");
  *(void**)(&fin) = dlsym(lib, "PT_Finalize");
  *(void**)(&process) = dlsym(lib, "PT_ProcessMessage");
  if (init == NULL || fin == NULL || process == NULL) return 1;

  if (init(0, &typeId, &typeName, Callback, &rc) != 1 || rc != PT_RC_OK) return 1;
  if (typeId != PT_INCOMING_TYPE_ID || typeName == NULL) return 1;

  memset(create, 0, sizeof create);
  Put32(create + PT_HDR_SIZE, PT_SIZE_CREATE_BLANK);
  Put32(create + PT_M_CREATE_BLANK_HOST_HANDLE, 100);
  Put32(create + PT_M_CREATE_BLANK_SESSION, 7);
  Put32(create + PT_M_CREATE_BLANK_KEY_LO, 1);
  if (process(0, PT_MSG_CREATE_BLANK, create, &rc) != 1 || rc != PT_RC_OK) return 1;
  blank = (uint32_t)Get32(create + PT_M_CREATE_BLANK_HANDLE);
  /* The new handle comes back in the record that was sent, and its top bit has to be set. */
  if ((blank & 0x80000000u) == 0) return 1;
  if (create[PT_HDR_SUCCESS] != 1 || Get32(create + PT_HDR_RESULT_CODE) != PT_RC_OK) return 1;
  if (process(blank, PT_MSG_FREE_OBJECT, NULL, &rc) != 1 || rc != PT_RC_OK) return 1;
  /* The first free ended the handle, so the second must answer 0, here without a place for a
     result code. */
  if (process(blank, PT_MSG_FREE_OBJECT, NULL, NULL) != 0) return 1;
  if (fin(&rc) != 1 || rc != PT_RC_OK) return 1;
  dlclose(lib);
  printf("C host: type %d, %d host requests\n", typeId, requests);
  return 0;
}
