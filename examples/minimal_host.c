/* minimal_host.c: the smallest host of the "Incoming" blank module, written against
   include/pt_module.h alone. It loads the module with dlopen, starts it with a callback that
   answers what a new blank asks of its host (the operator, the order's number and time) and
   refuses every other request, so that the module keeps its defaults. Then it creates a
   blank for an order, fills the talk duration, reads two fields back, saves the blank's state,
   prints the state text, frees the blank and stops the module.

   Usage: minimal_host MODULE.so
   Exit status 0 when every step did what was asked, 1 otherwise.
   docs/protocol.md describes every record used here. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pt_module.h"

/* The order as the host keeps it. Host handles lie in 1..0x7FFFFFFF. */
enum {
  kOrderHandle = 100,  /* the host's handle of the order */
  kSessionHandle = 7,  /* the operator session the order belongs to */
  kOperator = 12,      /* the operator at the workstation */
  kOrderNumber = 42,   /* the order's number */
  kOrderRecord = 4242, /* the order's database key: record 4242 of database 0 */
  kTalkDuration = 95   /* seconds, filled in by the host */
};

static int requests = 0;

/* ---- Little-endian access to records (they are packed: no struct is cast onto one) ---- */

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

static void PutF64(unsigned char* p, double v) {
  uint64_t u;
  int i;
  memcpy(&u, &v, sizeof u);
  for (i = 0; i < 8; ++i) p[i] = (unsigned char)(u >> (8 * i));
}

/* A record of `size` bytes, zero-filled, with its Size set. */
static unsigned char* NewRecord(size_t size) {
  unsigned char* r = calloc(1, size);
  if (r != NULL) Put32(r + PT_HDR_SIZE, (int32_t)size);
  return r;
}

/* ---- Date-times: days since 30 December 1899, the time of day as the fraction ---- */

/* Days from 1 March of year 0 (proleptic Gregorian calendar) to the given date. */
static long DaysFromCivil(long y, long m, long d) {
  long era, yoe, doy, doe;
  y -= m <= 2;
  era = (y >= 0 ? y : y - 399) / 400;
  yoe = y - era * 400;
  doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

static double DateTime(long y, long mo, long d, long h, long mi, long s) {
  return (double)(DaysFromCivil(y, mo, d) - DaysFromCivil(1899, 12, 30)) +
         (double)(h * 3600 + mi * 60 + s) / 86400.0;
}

/* ---- The host callback ----
   True (1) means: done, and the out fields are filled. False (0) makes the module use its
   default. The record belongs to the module and is used only here, during the call. */
static int32_t PT_CALL HostCallback(int32_t typeId, uint32_t handle, int32_t code, void* record,
                                    int32_t* resultCode) {
  unsigned char* r = record;
  (void)typeId;
  ++requests;
  if (resultCode != NULL) *resultCode = PT_RC_OK;
  if (r == NULL) return 0;
  switch (code) {
    case PT_REQ_GET_PARAM: {
      const int32_t number = Get32(r + PT_R_GET_PARAM_NUMBER);
      const int32_t room = Get32(r + PT_R_GET_PARAM_ROOM);
      if (number == PT_PARAM_OPERATOR_ID && room == PT_R_GET_PARAM_INT_ROOM) {
        Put32(r + PT_R_GET_PARAM_VALUE, kOperator);
        return 1;
      }
      if (number == PT_PARAM_ACCESS_PREFIX && room == PT_R_GET_PARAM_TEXT_ROOM) {
        memcpy(r + PT_R_GET_PARAM_VALUE, "8", 2); /* the text and its NUL */
        return 1;
      }
      return 0;
    }
    case PT_REQ_BLANK_GET_ORDER_NUMBER:
      if (handle != kOrderHandle) return 0;
      Put32(r + PT_R_VALUE, kOrderNumber);
      return 1;
    case PT_REQ_BLANK_GET_ORDER_TIME:
      if (handle != kOrderHandle) return 0;
      PutF64(r + PT_R_VALUE, DateTime(2024, 3, 1, 10, 30, 0));
      return 1;
    default:
      /* Directory and tariff queries, calls, printing: not in this host. */
      return 0;
  }
}

/* ---- The module ---- */

static PT_ProcessMessageFn Process = NULL;

/* Sends a message and reports a failure by name. */
static int Send(const char* what, uint32_t handle, int32_t code, unsigned char* record) {
  int32_t rc = -1;
  if (Process(handle, code, record, &rc) != 1) {
    fprintf(stderr, "%s failed: result code %d\n", what, (int)rc);
    return 0;
  }
  return 1;
}

/* Sets an int32 field of the blank (PT_MSG_BLANK_SET_FIELD). */
static int SetIntField(uint32_t blank, int32_t type, int32_t value) {
  unsigned char* r = NewRecord(PT_SIZE_BLANK_FIELD + 4);
  int ok;
  if (r == NULL) return 0;
  Put32(r + PT_M_BLANK_FIELD_TYPE, type);
  Put32(r + PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD); /* the data right behind */
  Put32(r + PT_SIZE_BLANK_FIELD, value);
  ok = Send("PT_MSG_BLANK_SET_FIELD", blank, PT_MSG_BLANK_SET_FIELD, r);
  free(r);
  return ok;
}

/* Reads an int32 field of the blank (PT_MSG_BLANK_GET_FIELD). */
static int GetIntField(uint32_t blank, int32_t type, int32_t* value) {
  unsigned char* r = NewRecord(PT_SIZE_BLANK_FIELD + 4);
  int ok;
  if (r == NULL) return 0;
  Put32(r + PT_M_BLANK_FIELD_TYPE, type);
  Put32(r + PT_M_BLANK_FIELD_LENGTH, 4); /* the room of the data area */
  Put32(r + PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  ok = Send("PT_MSG_BLANK_GET_FIELD", blank, PT_MSG_BLANK_GET_FIELD, r);
  if (ok) *value = Get32(r + PT_SIZE_BLANK_FIELD);
  free(r);
  return ok;
}

/* Saves the blank's state (PT_MSG_BLANK_SAVE) and prints it. A first call without room asks for
   the length; the second one brings the text. */
static int SaveAndPrint(uint32_t blank) {
  unsigned char* r = NewRecord(PT_SIZE_BLANK_SAVE);
  int32_t length, rc = -1;
  int ok = 0;
  if (r == NULL) return 0;
  Put32(r + PT_M_BLANK_SAVE_LENGTH, 0);
  Process(blank, PT_MSG_BLANK_SAVE, r, &rc); /* Success 0: the text does not fit */
  if (rc != PT_RC_OK) {
    fprintf(stderr, "PT_MSG_BLANK_SAVE without room: result code %d\n", (int)rc);
    free(r);
    return 0;
  }
  length = Get32(r + PT_M_BLANK_SAVE_LENGTH);
  free(r);
  r = NewRecord(PT_M_BLANK_SAVE_BUFFER + (size_t)length);
  if (r == NULL) return 0;
  Put32(r + PT_M_BLANK_SAVE_LENGTH, length);
  if (Send("PT_MSG_BLANK_SAVE", blank, PT_MSG_BLANK_SAVE, r)) {
    length = Get32(r + PT_M_BLANK_SAVE_LENGTH);
    printf("saved state, %d bytes:\n", (int)length);
    fwrite(r + PT_M_BLANK_SAVE_BUFFER, 1, (size_t)length, stdout);
    ok = 1;
  }
  free(r);
  return ok;
}

int main(int argc, char** argv) {
  void* library;
  PT_InitializeFn initialize;
  PT_FinalizeFn finalize;
  int32_t typeId = 0, rc = -1, value = 0;
  const char* typeName = NULL;
  unsigned char* create;
  uint32_t blank;
  int ok;

  if (argc != 2) {
    fprintf(stderr, "usage: %s MODULE.so\n", argv[0]);
    return 1;
  }
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  *(void**)(&initialize) = dlsym(library, "PT_Initialize");
  *(void**)(&finalize) = dlsym(library, "PT_Finalize");
  *(void**)(&Process) = dlsym(library, "PT_ProcessMessage");
  if (initialize == NULL || finalize == NULL || Process == NULL) {
    fprintf(stderr, "%s is not a blank module\n", argv[1]);
    return 1;
  }

  /* Start: the module answers its blank type and keeps the callback. */
  if (initialize(0, &typeId, &typeName, HostCallback, &rc) != 1) {
    fprintf(stderr, "PT_Initialize failed: result code %d\n", (int)rc);
    return 1;
  }
  printf("module started: blank type %d\n", (int)typeId);

  /* A new blank for the order: no saved state (data length and offset 0). */
  create = NewRecord(PT_SIZE_CREATE_BLANK);
  if (create == NULL) return 1;
  Put32(create + PT_M_CREATE_BLANK_HOST_HANDLE, kOrderHandle);
  Put32(create + PT_M_CREATE_BLANK_SESSION, kSessionHandle);
  Put32(create + PT_M_CREATE_BLANK_KEY_LO, kOrderRecord);
  Put32(create + PT_M_CREATE_BLANK_KEY_HI, 0);
  ok = Send("PT_MSG_CREATE_BLANK", 0, PT_MSG_CREATE_BLANK, create);
  blank = (uint32_t)Get32(create + PT_M_CREATE_BLANK_HANDLE);
  free(create);
  if (!ok) return 1;
  printf("blank created: handle 0x%08lX\n", (unsigned long)blank);

  /* Fill, read back, save. */
  ok = SetIntField(blank, PT_FIELD_TALK_DURATION, kTalkDuration) &&
       GetIntField(blank, PT_FIELD_TALK_DURATION, &value);
  if (ok) printf("talk duration: %d s\n", (int)value);
  ok = ok && GetIntField(blank, PT_FIELD_TALK_LIMIT, &value);
  if (ok) printf("talk limit: %d s\n", (int)value);
  ok = ok && SaveAndPrint(blank);

  /* Free the blank (no record) and stop. */
  ok = Send("PT_MSG_FREE_OBJECT", blank, PT_MSG_FREE_OBJECT, NULL) && ok;
  if (finalize(&rc) != 1) {
    fprintf(stderr, "PT_Finalize failed: result code %d\n", (int)rc);
    ok = 0;
  }
  dlclose(library);
  printf("module stopped after %d host requests\n", requests);
  return ok ? 0 : 1;
}
