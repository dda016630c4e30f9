/* order_host.c: a host that works one incoming order from start to end the way
   docs/host-guide.md, section 1, tells it, and checks what that guide says the module does.

   The host plays a workstation with one operator (12), one order (host handle 100, number 42),
   the calling party's call on channel 3 (handle 21) and the called party's call on channel 7
   (handle 22) joined by a connection (handle 31). It answers the tariff subsystem's and the
   directory's queries itself: the services EXPRESS and the note CHECKED are on offer, the
   calling point of the calling number is code 4822, the directory names it "Tver,Tverskaya".

   Steps: start; create a new order and show it; fill it through its state text (the blank made
   again from the state); attach the calling party; connect the called party; talk 95 seconds;
   end the talk; the refusals of annulling and postponing an order with a talk; archive; save;
   read the print placeholders; free. Then a second order that is never shown: the calling
   point not found, a called party busy when dialling starts, and the refusals a host without a
   form reads in the module's log. Stop, and what the module answers after it.

   Usage: order_host MODULE.so [PLACEHOLDER...]
   With names given, it also prints the value type the module answers for each of them after
   the order is archived ("placeholder NAME type T length N"), for the guide's check.
   Exit status 0 when every step did what the guide says, 1 on the first mismatch. */
#define _POSIX_C_SOURCE 200809L /* readlink, opendir */
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <unistd.h>

#include "pt_module.h"

enum {
  kOrder = 100,      /* the host's handle of the order */
  kSession = 7,      /* the operator session */
  kOperator = 12,    /* the operator */
  kOrderNumber = 42, /* the order's number */
  kOrderRecord = 4242,
  kCallA = 21,      /* the calling party's call */
  kCallB = 22,      /* the called party's call */
  kConnection = 31, /* the connection between them */
  kTalkSeconds = 95,
  kOrderedSeconds = 180,
  kDialValue = 5 /* the host's PT_PARAM_DIAL_VALUE */
};

/* ---- Little-endian access to records ---- */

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

static void Put64(unsigned char* p, int64_t v) {
  Put32(p, (int32_t)(v & 0xFFFFFFFF));
  Put32(p + 4, (int32_t)(v >> 32));
}

static void PutF64(unsigned char* p, double v) {
  uint64_t u;
  int i;
  memcpy(&u, &v, sizeof u);
  for (i = 0; i < 8; ++i) p[i] = (unsigned char)(u >> (8 * i));
}

static void PutText(unsigned char* p, const char* text) {
  memcpy(p, text, strlen(text) + 1);
}

static unsigned char* NewRecord(size_t size) {
  unsigned char* r = calloc(1, size);
  if (r == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(1);
  }
  Put32(r + PT_HDR_SIZE, (int32_t)size);
  return r;
}

/* ---- Checks ---- */

static void Fail(const char* what) {
  fprintf(stderr, "mismatch: %s\n", what);
  exit(1);
}

#define CHECK(cond, what)    \
  do {                       \
    if (!(cond)) Fail(what); \
  } while (0)

/* ---- The module's log (docs/host-guide.md, sections 4 and 7) ---- */

/* The module's texts, Windows-1251. */
#define TEXT_NO_ANNUL_WITH_TALK                                                \
  "\xcd\xe5\xeb\xfc\xe7\xff \xe0\xed\xed\xf3\xeb\xe8\xf0\xee\xe2\xe0\xf2\xfc " \
  "\xe1\xeb\xe0\xed\xea\xe8 \xf1 "                                             \
  "\xf0\xe0\xe7\xe3\xee\xe2\xee\xf0\xee\xec!"
#define TEXT_NO_POSTPONE_WITH_TALK                                                           \
  "\xcd\xe5\xeb\xfc\xe7\xff \xf1\xf2\xe0\xe2\xe8\xf2\xfc \xe2 \xee\xf7\xe5\xf0\xe5\xe4\xfc " \
  "\xe1\xeb\xe0\xed\xea\xe8 "                                                                \
  "\xf1 \xf0\xe0\xe7\xe3\xee\xe2\xee\xf0\xee\xec!"
#define TEXT_NO_ANNUL_WITHOUT_MARKS                                            \
  "\xcd\xe5\xeb\xfc\xe7\xff \xe0\xed\xed\xf3\xeb\xe8\xf0\xee\xe2\xe0\xf2\xfc " \
  "\xe1\xeb\xe0\xed\xea\xe8 \xe1\xe5\xe7 "                                     \
  "\xee\xf2\xec\xe5\xf2\xee\xea!"

/* The log's line of a refused command: the command, the order's host handle, the reason. */
#define REFUSED_ANNUL "Refused: PT_MSG_BLANK_ANNULATE of order 100"
#define REFUSED_POSTPONE "Refused: PT_MSG_BLANK_POSTPONE of order 100"
/* "Зависших объектов: 4", the objects still held at the stop */
#define TEXT_LEFT_AT_STOP "\xc7\xe0\xe2\xe8\xf1\xf8\xe8\xf5 \xee\xe1\xfa\xe5\xea\xf2\xee\xe2: 4"

/* The Logs folder beside the host executable: PT_HOST_EXE, else this program. */
static void LogFolder(char* out, size_t room) {
  const char* exe = getenv("PT_HOST_EXE");
  char self[1024];
  char* slash;
  if (exe == NULL || *exe == 0) {
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    exe = self;
  }
  snprintf(out, room, "%s", exe);
  slash = strrchr(out, '/');
  if (slash != NULL) {
    slash[1] = 0;
  } else {
    out[0] = 0;
  }
  strncat(out, "Logs", room - strlen(out) - 1);
}

static int CountInFile(const char* path, const char* text) {
  FILE* f = fopen(path, "rb");
  char* all;
  const char* at;
  long size;
  int n = 0;
  if (f == NULL) return 0;
  fseek(f, 0, SEEK_END);
  size = ftell(f);
  fseek(f, 0, SEEK_SET);
  all = calloc(1, (size_t)(size > 0 ? size : 0) + 1);
  if (all != NULL && size > 0 && fread(all, 1, (size_t)size, f) == (size_t)size) {
    for (at = all; (at = strstr(at, text)) != NULL; at += strlen(text)) ++n;
  }
  free(all);
  fclose(f);
  return n;
}

/* How often `text` stands in the module's log: every Logs/YYYY_MM_DD/HH_MODULE.log. */
static int LogCount(const char* text) {
  char logs[1200], day[1500], file[1800];
  DIR* days;
  struct dirent* d;
  int n = 0;
  LogFolder(logs, sizeof logs);
  days = opendir(logs);
  if (days == NULL) return 0;
  while ((d = readdir(days)) != NULL) {
    DIR* hours;
    struct dirent* h;
    if (d->d_name[0] == '.') continue;
    snprintf(day, sizeof day, "%s/%s", logs, d->d_name);
    hours = opendir(day);
    if (hours == NULL) continue;
    while ((h = readdir(hours)) != NULL) {
      if (h->d_name[0] == '.') continue;
      snprintf(file, sizeof file, "%s/%s", day, h->d_name);
      n += CountInFile(file, text);
    }
    closedir(hours);
  }
  closedir(days);
  return n;
}

/* ---- The workstation's state ---- */

static struct {
  uint32_t callA, callB;   /* the order's calls by party, 0: none */
  uint32_t connection;     /* the order's connection, 0: none */
  unsigned char stateB;    /* the called party's call state: 2 connected */
  int32_t connectionState; /* 1 while the parties talk */
  int32_t limitFlag;       /* 1: the talk is within the warning time of its limit */
  int archived;            /* the host moved the order to the archive */
  int annulled;            /* the host annulled the order */
  unsigned char dialAddress[PT_DIAL_ADDRESS_SIZE];
  int hasDialAddress;
  int32_t warnTime;          /* PT_PARAM_WARN_TIME, 0: not answered (the module takes 30) */
  int32_t callParam;         /* the last PT_REQ_CALL_SET_PARAM value, -1: none */
  int settlement;            /* the directory: 0 finds the code, 1 answers "not found", 2 no
                                answer */
  char openServices[1026];   /* the services text of the last PT_QF_OPEN_SERVICE */
  char finishServices[1026]; /* and of the last PT_QF_FINISH_SERVICE */
  char shown[PT_R_SHOW_MESSAGE_CHARS + 1]; /* the last PT_REQ_BLANK_SHOW_MESSAGE text */
} ws;

/* The requests the module made since the last Mark(). */
enum { kMaxAsked = 8192 };
static struct {
  int32_t code;
  uint32_t handle;
  int32_t detail; /* query function, party letter or parameter number, or 0 */
} asked[kMaxAsked];
static int askedCount = 0;
static char lastSettlementCode[32];

static void Mark(void) {
  askedCount = 0;
}

/* How often the module asked `code` (with `detail` when it is not -1) since Mark(). */
static int Asked(int32_t code, uint32_t handle, int32_t detail) {
  int i, n = 0;
  for (i = 0; i < askedCount && i < kMaxAsked; ++i) {
    if (asked[i].code == code && asked[i].handle == handle &&
        (detail == -1 || asked[i].detail == detail)) {
      ++n;
    }
  }
  return n;
}

static void CopyText(char* to, size_t room, const unsigned char* from) {
  size_t n = strlen((const char*)from);
  if (n >= room) n = room - 1;
  memcpy(to, from, n);
  to[n] = 0;
}

static void Answered(unsigned char* q) {
  Put32(q + PT_Q_RESULT, 0);
  Put32(q + PT_Q_STATUS, PT_QSTATUS_ANSWERED);
}

static void ServiceElement(unsigned char* q, int index, int number, const char* code,
                           const char* name) {
  unsigned char* e = q + PT_Q_SERVICE_LIST_ELEMENTS + index * PT_Q_SERVICE_EL_SIZE;
  e[PT_Q_SERVICE_EL_NUMBER] = (unsigned char)number;
  e[PT_Q_SERVICE_EL_NUMBER + 1] = (unsigned char)(number >> 8);
  PutText(e + PT_Q_SERVICE_EL_CODE, code);
  PutText(e + PT_Q_SERVICE_EL_NAME, name);
}

/* The tariff subsystem and the directory. */
static int AnswerQuery(unsigned char* q) {
  switch (Get32(q + PT_Q_FUNCTION)) {
    case PT_QF_OPEN_SESSION:
      break;
    case PT_QF_SERVICE_LIST: /* item numbers 16..999 are services, 1000..1999 notes */
      ServiceElement(q, 0, 16, "EXPRESS", "Express delivery");
      ServiceElement(q, 1, 1000, "CHECKED", "!1Checked by the operator");
      Put32(q + PT_Q_SERVICE_LIST_COUNT, 2);
      break;
    case PT_QF_CALLING_POINT:
      Put32(q + PT_Q_CALLING_POINT_TARIFF_PARAM, 1);
      PutText(q + PT_Q_CALLING_POINT_TARIFF_CODE, "4822");
      break;
    case PT_QF_SETTLEMENT: {
      unsigned char* e = q + PT_Q_SETTLEMENT_ELEMENTS;
      CopyText(lastSettlementCode, sizeof lastSettlementCode, q + PT_Q_SETTLEMENT_SEARCH_TEXT);
      if (Get32(q + PT_Q_SETTLEMENT_SEARCH_BY) != PT_Q_SETTLEMENT_BY_CODE) return 0;
      if (ws.settlement == 2) return 0;
      if (ws.settlement == 1) break; /* answered, no element counted: "not found" */
      PutText(e + PT_Q_SETTLEMENT_EL_CODE, "84822");
      PutText(e + PT_Q_SETTLEMENT_EL_NAMES, "Tver,Tverskaya");
      Put32(e + PT_Q_SETTLEMENT_EL_DIR_VALUE, 77);
      Put32(q + PT_Q_SETTLEMENT_COUNT, 1);
      break;
    }
    case PT_QF_PERMITTED_DURATION:
      Put32(q + PT_Q_PERMITTED_DURATION_DURATION, 3600);
      break;
    case PT_QF_TALK_COST: /* 12 for any talk, nothing for none */
      Put64(q + PT_Q_TALK_COST_COST,
            Get32(q + PT_Q_TALK_COST_DURATION) > 0 ? 12 * PT_MONEY_SCALE : 0);
      break;
    case PT_QF_SERVICES_COST:
      Put64(q + PT_Q_SERVICES_COST_COST, 2 * PT_MONEY_SCALE);
      break;
    case PT_QF_OPEN_SERVICE:
      CopyText(ws.openServices, sizeof ws.openServices, q + PT_Q_OPEN_SERVICE_SERVICES);
      Put32(q + PT_Q_OPEN_SERVICE_SERVICE_ID, 5);
      Put32(q + PT_Q_OPEN_SERVICE_UPDATE_PERIOD, 30);
      Put32(q + PT_Q_OPEN_SERVICE_PERMITTED, 3600);
      break;
    case PT_QF_START_SERVICE:
      Put32(q + PT_Q_START_SERVICE_PERMITTED, 3600);
      break;
    case PT_QF_UPDATE_SERVICE:
      Put32(q + PT_Q_UPDATE_SERVICE_PERMITTED, 3600);
      Put64(q + PT_Q_UPDATE_SERVICE_COST, 3 * PT_MONEY_SCALE);
      break;
    case PT_QF_FINISH_SERVICE: /* 95 seconds and the express service: 15.5 */
      CopyText(ws.finishServices, sizeof ws.finishServices, q + PT_Q_FINISH_SERVICE_SERVICES);
      Put64(q + PT_Q_FINISH_SERVICE_COST, 155 * PT_MONEY_SCALE / 10);
      break;
    default: /* number translation and the rest: not here, the module keeps the number */
      return 0;
  }
  Answered(q);
  return 1;
}

static int32_t PT_CALL HostCallback(int32_t typeId, uint32_t handle, int32_t code, void* record,
                                    int32_t* resultCode) {
  unsigned char* r = record;
  int32_t detail = 0;
  (void)typeId;
  if (resultCode != NULL) *resultCode = PT_RC_OK;
  if (code == PT_REQ_QUERY && r != NULL) detail = Get32(r + PT_R_QUERY_RECORD + PT_Q_FUNCTION);
  if (code == PT_REQ_BLANK_GET_CALL && r != NULL) detail = r[PT_R_BLANK_GET_CALL_PARTY];
  if (code == PT_REQ_GET_PARAM && r != NULL) detail = Get32(r + PT_R_GET_PARAM_NUMBER);
  if (askedCount < kMaxAsked) {
    asked[askedCount].code = code;
    asked[askedCount].handle = handle;
    asked[askedCount].detail = detail;
  }
  ++askedCount;
  if (getenv("ORDER_HOST_TRACE") != NULL) {
    fprintf(stderr, "request 0x%05lX handle %lu detail %ld\n", (unsigned long)code,
            (unsigned long)handle, (long)detail);
  }
  switch (code) {
    case PT_REQ_GET_PARAM:
      if (detail == PT_PARAM_OPERATOR_ID) {
        Put32(r + PT_R_GET_PARAM_VALUE, kOperator);
        return 1;
      }
      if (detail == PT_PARAM_DIAL_VALUE) {
        Put32(r + PT_R_GET_PARAM_VALUE, kDialValue);
        return 1;
      }
      if (detail == PT_PARAM_WARN_TIME && ws.warnTime > 0) {
        Put32(r + PT_R_GET_PARAM_VALUE, ws.warnTime);
        return 1;
      }
      return 0; /* the access prefix and the rest: the module's defaults */
    case PT_REQ_BLANK_SHOW_MESSAGE:
      CopyText(ws.shown, sizeof ws.shown, r + PT_R_SHOW_MESSAGE_TEXT);
      return 1;
    case PT_REQ_QUERY:
      return AnswerQuery(r + PT_R_QUERY_RECORD);
    /* The order. */
    case PT_REQ_BLANK_GET_ORDER_NUMBER:
      Put32(r + PT_R_VALUE, kOrderNumber);
      return handle == kOrder;
    case PT_REQ_BLANK_GET_ORDER_TIME:
      PutF64(r + PT_R_VALUE, 45352.4375); /* 1 March 2024, 10:30 */
      return handle == kOrder;
    case PT_REQ_BLANK_GET_CALL: {
      /* The module does not remember the calls attached to it: it asks for each party. */
      const uint32_t call = detail == 'A' ? ws.callA : detail == 'B' ? ws.callB : 0;
      Put32(r + PT_R_BLANK_GET_CALL_HANDLE, (int32_t)call);
      return handle == kOrder && call != 0;
    }
    case PT_REQ_BLANK_GET_CONNECTION:
      Put32(r + PT_R_VALUE, (int32_t)ws.connection);
      return handle == kOrder && ws.connection != 0;
    case PT_REQ_BLANK_ARCHIVATE:
      ws.archived = 1;
      return 1;
    case PT_REQ_BLANK_ANNULATE:
      ws.annulled = 1;
      return 1;
    case PT_REQ_BLANK_POSTPONE: /* this workstation keeps no queue of postponed orders */
      return 0;
    case PT_REQ_BLANK_GET_DB_KEY:
      Put32(r + PT_R_DB_KEY_VALUE, kOrderRecord);
      Put32(r + PT_R_DB_KEY_VALUE + 4, 0);
      return 1;
    /* The calls: which party each one is, its state, channel and numbers. */
    case PT_REQ_CALL_GET_PARTY:
      if (handle != kCallA && handle != kCallB) return 0;
      r[PT_R_VALUE] = handle == kCallA ? 'A' : 'B';
      return 1;
    case PT_REQ_CALL_GET_STATE:
      if (handle != kCallA && handle != kCallB) return 0;
      r[PT_R_VALUE] = handle == kCallA ? 2 : ws.stateB;
      return 1;
    case PT_REQ_CALL_GET_CHANNEL:
      if (handle != kCallA && handle != kCallB) return 0;
      Put32(r + PT_R_VALUE, handle == kCallA ? 3 : 7);
      return 1;
    case PT_REQ_CALL_HAS_LINE_DATA: /* the calling party's call carries its number */
      Put32(r + PT_R_VALUE, handle == kCallA);
      return handle == kCallA;
    case PT_REQ_CALL_GET_ANI:
      if (handle != kCallA) return 0;
      PutText(r + PT_R_CALL_TEXT, "4822555555");
      return 1;
    case PT_REQ_CALL_GET_DIAL_ADDRESS:
      if (handle != kCallB || !ws.hasDialAddress) return 0;
      r[PT_R_DIAL_ADDRESS_FLAG] = 0;
      memcpy(r + PT_R_DIAL_ADDRESS_ENTRY, ws.dialAddress, PT_DIAL_ADDRESS_SIZE);
      return 1;
    case PT_REQ_CALL_GET_DIALLED_NUMBER:
      if (handle != kCallB || !ws.hasDialAddress) return 0;
      memcpy(r + PT_R_CALL_TEXT, ws.dialAddress + PT_DIAL_NUMBER + 1,
             ws.dialAddress[PT_DIAL_NUMBER]);
      r[PT_R_CALL_TEXT + ws.dialAddress[PT_DIAL_NUMBER]] = 0;
      return 1;
    case PT_REQ_CALL_SET_PARAM:
      ws.callParam = Get32(r + PT_R_VALUE);
      return 1;
    case PT_REQ_CALL_RELEASE:
      if (handle == kCallB) ws.stateB = 0;
      return 1;
    /* The connection. */
    case PT_REQ_CONN_GET_STATE:
      if (handle != kConnection) return 0;
      Put32(r + PT_R_VALUE, ws.connectionState);
      return 1;
    case PT_REQ_CONN_SET_LIMIT_FLAG:
      ws.limitFlag = Get32(r + PT_R_VALUE);
      return 1;
    case PT_REQ_CONN_BREAK:
      ws.connectionState = 0;
      return 1;
    default:
      return 0; /* the rest: the module's defaults */
  }
}

/* ---- Messages ---- */

static PT_ProcessMessageFn Process = NULL;

static int Send(uint32_t handle, int32_t code, unsigned char* record) {
  int32_t rc = -1;
  if (getenv("ORDER_HOST_TRACE") != NULL) fprintf(stderr, "message 0x%05lX\n", (unsigned long)code);
  return Process(handle, code, record, &rc) == 1 && rc == PT_RC_OK;
}

/* A blank command whose answer is the int32 at PT_M_BLANK_VALUE (a Boolean, mostly). */
static int32_t Ask(uint32_t blank, int32_t code, int32_t in) {
  unsigned char r[PT_SIZE_BLANK_VALUE];
  memset(r, 0, sizeof r);
  Put32(r + PT_HDR_SIZE, PT_SIZE_BLANK_VALUE);
  Put32(r + PT_M_BLANK_VALUE, in);
  if (!Send(blank, code, r)) return -1;
  return Get32(r + PT_M_BLANK_VALUE);
}

static int SetInt(uint32_t blank, int32_t type, const unsigned char* data, int width) {
  unsigned char r[PT_SIZE_BLANK_FIELD + 8];
  memset(r, 0, sizeof r);
  Put32(r + PT_HDR_SIZE, (int32_t)sizeof r);
  Put32(r + PT_M_BLANK_FIELD_TYPE, type);
  Put32(r + PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  memcpy(r + PT_SIZE_BLANK_FIELD, data, (size_t)width);
  return Send(blank, PT_MSG_BLANK_SET_FIELD, r);
}

/* Reads a field into `out` (room bytes); answers the module's Boolean. */
static int GetField(uint32_t blank, int32_t type, unsigned char* out, int room) {
  unsigned char r[PT_SIZE_BLANK_FIELD + 64];
  int ok;
  memset(r, 0, sizeof r);
  Put32(r + PT_HDR_SIZE, (int32_t)sizeof r);
  Put32(r + PT_M_BLANK_FIELD_TYPE, type);
  Put32(r + PT_M_BLANK_FIELD_LENGTH, room);
  Put32(r + PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  if (out[0] != 0) memcpy(r + PT_SIZE_BLANK_FIELD, out, (size_t)room); /* party letter in */
  ok = Send(blank, PT_MSG_BLANK_GET_FIELD, r);
  memcpy(out, r + PT_SIZE_BLANK_FIELD, (size_t)room);
  return ok;
}

/* The blank's state text, NUL-terminated (the caller frees it). */
static char* Save(uint32_t blank) {
  unsigned char* r = NewRecord(PT_SIZE_BLANK_SAVE);
  int32_t length;
  char* text;
  Process(blank, PT_MSG_BLANK_SAVE, r, NULL); /* no room: Success 0 and the length */
  length = Get32(r + PT_M_BLANK_SAVE_LENGTH);
  free(r);
  CHECK(length > 0, "PT_MSG_BLANK_SAVE without room tells the length");
  r = NewRecord(PT_M_BLANK_SAVE_BUFFER + (size_t)length);
  Put32(r + PT_M_BLANK_SAVE_LENGTH, length);
  CHECK(Send(blank, PT_MSG_BLANK_SAVE, r), "PT_MSG_BLANK_SAVE with room");
  text = malloc((size_t)length + 1);
  if (text == NULL) exit(1);
  memcpy(text, r + PT_M_BLANK_SAVE_BUFFER, (size_t)length);
  text[length] = 0;
  free(r);
  return text;
}

/* Whether the state has the line "key=value" (CR LF after it). */
static int HasLine(const char* state, const char* line) {
  const size_t n = strlen(line);
  const char* at = state;
  while ((at = strstr(at, line)) != NULL) {
    if ((at == state || at[-1] == '\n') && at[n] == '\r') return 1;
    ++at;
  }
  return 0;
}

/* Whether the state has a line that starts with "key=". */
static int HasKey(const char* state, const char* key) {
  char line[64];
  const char* at = state;
  snprintf(line, sizeof line, "%s=", key);
  while ((at = strstr(at, line)) != NULL) {
    if (at == state || at[-1] == '\n') return 1;
    ++at;
  }
  return 0;
}

/* Copies the state's lines into `out` except those of the keys named in `keys` (a list of
   "key=" texts ended by NULL), then appends `added`. The first line of a key counts, so a host
   replaces a key's line rather than appending another. */
static void Replace(const char* state, const char* const* keys, const char* added, char* out,
                    size_t room) {
  size_t used = 0;
  const char* line = state;
  while (*line != 0) {
    const char* end = strstr(line, "\r\n");
    const size_t n = end != NULL ? (size_t)(end - line) + 2 : strlen(line);
    const char* const* k;
    int drop = 0;
    for (k = keys; *k != NULL; ++k) drop = drop || strncmp(line, *k, strlen(*k)) == 0;
    if (!drop && used + n < room) {
      memcpy(out + used, line, n);
      used += n;
    }
    line += n;
  }
  out[used] = 0;
  CHECK(used + strlen(added) < room, "room for the filled state");
  strcat(out, added);
}

static uint32_t Create(const char* state) {
  const size_t length = state != NULL ? strlen(state) : 0;
  unsigned char* r = NewRecord(PT_SIZE_CREATE_BLANK + length);
  uint32_t blank;
  Put32(r + PT_M_CREATE_BLANK_HOST_HANDLE, kOrder);
  Put32(r + PT_M_CREATE_BLANK_SESSION, kSession);
  Put32(r + PT_M_CREATE_BLANK_KEY_LO, kOrderRecord);
  Put32(r + PT_M_CREATE_BLANK_KEY_HI, 0);
  if (length > 0) {
    Put32(r + PT_M_CREATE_BLANK_DATA_LENGTH, (int32_t)length);
    Put32(r + PT_M_CREATE_BLANK_DATA_OFFSET, PT_SIZE_CREATE_BLANK);
    memcpy(r + PT_SIZE_CREATE_BLANK, state, length);
  }
  CHECK(Send(0, PT_MSG_CREATE_BLANK, r), "PT_MSG_CREATE_BLANK");
  blank = (uint32_t)Get32(r + PT_M_CREATE_BLANK_HANDLE);
  free(r);
  CHECK((blank & 0x80000000u) != 0, "a blank handle has its high bit set");
  return blank;
}

/* One placeholder: its type, the bytes written and the data (a text is NUL-terminated here). */
typedef struct {
  int ok;
  int type;
  int length;
  unsigned char data[512];
} Value;

static Value Placeholder(uint32_t blank, const char* name, int room) {
  unsigned char* r = NewRecord(PT_SIZE_GET_TEMPLATE_VALUE + PT_VALUE_HEADER_SIZE + 512);
  unsigned char* v = r + PT_SIZE_GET_TEMPLATE_VALUE;
  Value out;
  memset(&out, 0, sizeof out);
  Put32(r + PT_M_GET_TEMPLATE_VALUE_BLANK, (int32_t)blank);
  strncpy((char*)r + PT_M_GET_TEMPLATE_VALUE_NAME, name, PT_M_GET_TEMPLATE_VALUE_NAME_CHARS - 1);
  Put32(r + PT_M_GET_TEMPLATE_VALUE_BUFFER_SIZE, PT_VALUE_HEADER_SIZE + 512);
  Put32(r + PT_M_GET_TEMPLATE_VALUE_BUFFER, PT_SIZE_GET_TEMPLATE_VALUE);
  Put32(r + PT_M_GET_TEMPLATE_VALUE_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
  v[PT_VALUE_TYPE] = 0xEE; /* a mark: the module leaves the value record of an unknown name */
  v[PT_VALUE_LENGTH] = (unsigned char)room;
  v[PT_VALUE_LENGTH + 1] = (unsigned char)(room >> 8);
  out.ok = Send(0, PT_MSG_GET_TEMPLATE_VALUE, r);
  out.type = v[PT_VALUE_TYPE];
  out.length = v[PT_VALUE_LENGTH] | v[PT_VALUE_LENGTH + 1] << 8;
  memcpy(out.data, v + PT_VALUE_DATA, out.length < 511 ? (size_t)out.length : 511);
  free(r);
  return out;
}

/* The names the module's help text lists for the template, one "%NAME" at each line's start. */
static void PrintHelpNames(void) {
  enum { kRoom = 4096 };
  unsigned char* r = NewRecord(PT_SIZE_GET_TEMPLATE_HELP + kRoom + 1);
  const char* at;
  Put32(r + PT_M_GET_TEMPLATE_HELP_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
  Put32(r + PT_M_GET_TEMPLATE_HELP_CAPACITY, kRoom);
  Put32(r + PT_M_GET_TEMPLATE_HELP_TEXT, PT_SIZE_GET_TEMPLATE_HELP);
  CHECK(Send(0, PT_MSG_GET_TEMPLATE_HELP, r), "PT_MSG_GET_TEMPLATE_HELP");
  for (at = (const char*)r + PT_SIZE_GET_TEMPLATE_HELP; (at = strchr(at, '%')) != NULL;) {
    int n = 0;
    ++at;
    while (at[n] >= 'A' && at[n] <= 'Z') ++n;
    printf("help names %.*s\n", n, at);
    at += n;
  }
  free(r);
}

/* PT_MSG_GET_TEMPLATE_HELP with room for 10 characters: answered, the text cut to them, the
   capacity back unchanged. */
static int HelpCutToTen(void) {
  int32_t rc = -1;
  unsigned char* r = NewRecord(PT_SIZE_GET_TEMPLATE_HELP + 11);
  int ok;
  Put32(r + PT_M_GET_TEMPLATE_HELP_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
  Put32(r + PT_M_GET_TEMPLATE_HELP_CAPACITY, 10);
  Put32(r + PT_M_GET_TEMPLATE_HELP_TEXT, PT_SIZE_GET_TEMPLATE_HELP);
  ok = Process(0, PT_MSG_GET_TEMPLATE_HELP, r, &rc) == 1 && rc == PT_RC_OK &&
       Get32(r + PT_M_GET_TEMPLATE_HELP_CAPACITY) == 10 &&
       strlen((const char*)r + PT_SIZE_GET_TEMPLATE_HELP) == 10;
  free(r);
  return ok;
}

/* How each message tells a host that its room was too small (docs/host-guide.md, section 7). */
static void RoomChecks(uint32_t blank) {
  int32_t rc = -1;
  unsigned char* r = NewRecord(PT_SIZE_BLANK_SAVE);
  /* The state text: Boolean 0, PT_RC_OK, Success 0 and the length it needs. */
  CHECK(Process(blank, PT_MSG_BLANK_SAVE, r, &rc) == 0 && rc == PT_RC_OK &&
            r[PT_HDR_SUCCESS] == 0 && Get32(r + PT_M_BLANK_SAVE_LENGTH) > 0,
        "PT_MSG_BLANK_SAVE without room");
  free(r);
  /* A field: Boolean 0, PT_RC_BAD_RECORD, nothing written, the length it needs ("AB": 2). */
  r = NewRecord(PT_SIZE_BLANK_FIELD + 2);
  Put32(r + PT_M_BLANK_FIELD_TYPE, PT_FIELD_PARTIES);
  Put32(r + PT_M_BLANK_FIELD_LENGTH, 2);
  Put32(r + PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
  CHECK(Process(blank, PT_MSG_BLANK_GET_FIELD, r, &rc) == 0 && rc == PT_RC_BAD_RECORD &&
            Get32(r + PT_M_BLANK_FIELD_LENGTH) == 2 && r[PT_SIZE_BLANK_FIELD] == 0,
        "PT_MSG_BLANK_GET_FIELD with a text's room short of its NUL");
  free(r);
  /* The template ids: Boolean 0, PT_RC_FAILED, the bytes it needs. */
  r = NewRecord(PT_SIZE_GET_TEMPLATE_IDS);
  Put32(r + PT_M_GET_TEMPLATE_IDS_BYTES, 0);
  CHECK(Process(0, PT_MSG_GET_TEMPLATE_IDS, r, &rc) == 0 && rc == PT_RC_FAILED &&
            Get32(r + PT_M_GET_TEMPLATE_IDS_BYTES) == 4,
        "PT_MSG_GET_TEMPLATE_IDS without room");
  free(r);
  /* The help text: cut to the capacity, Boolean 1; the capacity comes back unchanged (it comes
     back as the text's length only when the text is shorter). */
  CHECK(HelpCutToTen(), "PT_MSG_GET_TEMPLATE_HELP cut to its capacity");
}

/* A second order (the host's handle 100 again: the first is gone), never shown. It is left to
   the stop. */
static uint32_t SecondOrder(void) {
  static const char* const noKeys[] = {NULL};
  static const char* const noteKeys[] = {"15=", NULL};
  char filled[2048];
  char* state;
  uint32_t blank;
  int before, i;
  Replace("1=42\r\n4=0\r\n5=somewhere\r\n6=000\r\n10=4822123456\r\n30=77\r\n", noKeys, "", filled,
          sizeof filled);
  blank = Create(filled);
  ws.shown[0] = 0;
  /* Attaching party A identifies the calling point: key 6 takes its code. The directory does
     not answer that code: keys 5 and 30 stay as they were. It answers "not found" (no element):
     key 5 stays, key 30 becomes 0. */
  ws.callA = kCallA;
  for (i = 0; i < 2; ++i) {
    static const struct {
      int settlement;
      const char* key30;
      const char* what;
    } lookups[] = {{2, "30=77", "no answer from the directory: keys 5 and 30 kept"},
                   {1, "30=0", "\"not found\": key 5 kept, key 30 becomes 0"}};
    ws.settlement = lookups[i].settlement;
    CHECK(Ask(blank, PT_MSG_BLANK_ATTACH_CALL, kCallA) >= 0, "attach party A");
    state = Save(blank);
    CHECK(HasLine(state, "6=4822") && HasLine(state, "5=somewhere") &&
              HasLine(state, lookups[i].key30),
          lookups[i].what);
    free(state);
    CHECK(Ask(blank, PT_MSG_BLANK_DETACH_CALL, kCallA) >= 0, "detach party A");
  }
  ws.settlement = 0;

  /* Party B's call is not idle (state 1, the exchange already dialling) when dialling starts:
     the module asks nothing and gives the call nothing. */
  ws.callB = kCallB;
  ws.stateB = 1;
  CHECK(Ask(blank, PT_MSG_BLANK_ATTACH_CALL, kCallB) >= 0, "attach party B");
  ws.callParam = -1;
  Mark();
  CHECK(Send(blank, PT_MSG_BLANK_DIAL_START, NULL), "PT_MSG_BLANK_DIAL_START");
  CHECK(Asked(PT_REQ_GET_PARAM, 0, PT_PARAM_DIAL_VALUE) == 0 && ws.callParam == -1 &&
            Asked(PT_REQ_CALL_SET_FLAG_1D, kCallB, -1) == 0,
        "a party B in state 1 at the dial start is given nothing");
  ws.stateB = 0;
  CHECK(Ask(blank, PT_MSG_BLANK_CALL_STATE, kCallB) >= 0, "party B released");
  CHECK(Ask(blank, PT_MSG_BLANK_DETACH_CALL, kCallB) >= 0, "party B detached");
  ws.callB = 0;

  /* Notes are on offer (CHECKED) and the order has none: no annul. No form is shown, so the
     operator hears nothing; the reason is in the module's log. */
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_ANNULATE, 0) == 1, "PT_MSG_BLANK_CAN_ANNULATE answers 1");
  before = LogCount(REFUSED_ANNUL ": " TEXT_NO_ANNUL_WITHOUT_MARKS "\r\n");
  CHECK(Ask(blank, PT_MSG_BLANK_ANNULATE, 0) == 0, "an order without a note is not annulled");
  CHECK(LogCount(REFUSED_ANNUL ": " TEXT_NO_ANNUL_WITHOUT_MARKS "\r\n") == before + 1,
        "the log tells why the annul was refused");
  CHECK(ws.shown[0] == 0, "no form: no message for the operator");

  /* The host refuses its own part of a postponement: the log names the command, no reason. */
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_POSTPONE, 0) == 1, "an order without a talk may be postponed");
  before = LogCount(REFUSED_POSTPONE "\r\n");
  CHECK(Ask(blank, PT_MSG_BLANK_POSTPONE, 0) == 0, "the host did not postpone it");
  CHECK(LogCount(REFUSED_POSTPONE "\r\n") == before + 1, "the log names the refused command");
  /* The blank changed before it asked the host: it carries the status all the same. */
  state = Save(blank);
  CHECK(HasLine(state, "99.-1=1"), "status postponed although the host refused");
  free(state);

  /* With a note the order is annulled. */
  state = Save(blank);
  Replace(state, noteKeys, "15=CHECKED\r\n", filled, sizeof filled);
  free(state);
  CHECK(Send(blank, PT_MSG_FREE_OBJECT, NULL), "free the second order");
  blank = Create(filled);
  CHECK(Ask(blank, PT_MSG_BLANK_ANNULATE, 0) == 1 && ws.annulled, "annulled with a note");
  state = Save(blank);
  CHECK(HasLine(state, "99.-1=6"), "status annulled");
  free(state);
  return blank;
}

int main(int argc, char** argv) {
  void* library;
  PT_InitializeFn initialize;
  PT_FinalizeFn finalize;
  int32_t typeId = 0, rc = -1;
  const char* typeName = NULL;
  uint32_t blank;
  char* state;
  char filled[2048];
  unsigned char field[16];
  Value v;
  int i, t, before;

  if (argc < 2) {
    fprintf(stderr, "usage: %s MODULE.so [PLACEHOLDER...]\n", argv[0]);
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
  CHECK(initialize != NULL && finalize != NULL && Process != NULL, "the three exports");

  /* 1. Start. Without a display and with QT_QPA_PLATFORM unset, the module puts its windows on
     Qt's offscreen platform and leaves the process's environment as it found it. */
  {
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const char* platform = getenv("QT_QPA_PLATFORM");
    const int headless = (display == NULL || *display == 0) && (wayland == NULL || *wayland == 0) &&
                         (platform == NULL || *platform == 0);
    CHECK(initialize(0, &typeId, &typeName, HostCallback, &rc) == 1, "PT_Initialize");
    platform = getenv("QT_QPA_PLATFORM");
    CHECK(!headless || platform == NULL, "QT_QPA_PLATFORM left unset without a display");
  }
  CHECK(typeId == PT_INCOMING_TYPE_ID, "blank type 3");

  /* 2. Create a new order: the module asks its number and time and opens the order's tariff
     session for queries, which asks for the services on offer. */
  Mark();
  blank = Create(NULL);
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_OPEN_SESSION) == 1, "a new blank opens a tariff session");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_SERVICE_LIST) == 1, "a new blank asks the service list");
  /* The order's number and time are the host's: asked whenever they are needed, never kept. */
  CHECK(Asked(PT_REQ_BLANK_GET_ORDER_NUMBER, kOrder, -1) == 0, "the number is not asked yet");
  state = Save(blank);
  CHECK(Asked(PT_REQ_BLANK_GET_ORDER_NUMBER, kOrder, -1) > 0, "saving asks the number");
  CHECK(Asked(PT_REQ_BLANK_GET_ORDER_TIME, kOrder, -1) > 0, "saving asks the time");
  CHECK(HasLine(state, "1=42") && HasLine(state, "99.-10=12"), "number and first operator");
  free(state);

  /* 3. Show it in the module's form. */
  CHECK(Ask(blank, PT_MSG_BLANK_SHOW, 0) >= 0, "PT_MSG_BLANK_SHOW");
  memset(field, 0, sizeof field);
  CHECK(GetField(blank, PT_FIELD_IS_SHOWN, field, 4) && Get32(field) == 1, "the blank is shown");

  /* 4. Fill it: the saved state with the order's keys added, made into the blank again. The
     service GONE and the note LOST are not on offer: loading drops them. */
  state = Save(blank);
  {
    static const char* const keys[] = {"4=", "14=", NULL};
    Replace(state, keys,
            "4=0\r\n5=somewhere\r\n6=000\r\n7=Ivanova\r\n8=17\r\n"
            "10=4822123456,4822654321\r\n11=Petrov\r\n14=180\r\n15=CHECKED,LOST\r\n"
            "16=express,GONE\r\n",
            filled, sizeof filled);
  }
  free(state);
  CHECK(Send(blank, PT_MSG_FREE_OBJECT, NULL), "free the empty blank");
  Mark();
  blank = Create(filled);
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_SERVICE_LIST) == 1, "loading asks the service list");
  state = Save(blank);
  CHECK(HasLine(state, "16=express"), "a service on offer is kept as written (case ignored)");
  CHECK(HasLine(state, "15=CHECKED"), "a note on offer is kept, LOST dropped");
  CHECK(HasLine(state, "14=180") && HasLine(state, "11=Petrov"), "ordered duration, surname");
  /* The history line of the operator who took the order: "Взят оператором 12". */
  CHECK(strstr(state, "\xc2\xe7\xff\xf2 \xee\xef\xe5\xf0\xe0\xf2\xee\xf0\xee\xec 12") != NULL,
        "loading adds the taking operator's history line");
  CHECK(!HasKey(state, "19") && !HasKey(state, "22"), "no talk yet");
  free(state);
  CHECK(Ask(blank, PT_MSG_BLANK_SHOW, 0) >= 0, "show the filled blank");

  /* The fields of the host: user values are kept by the blank but not saved; the party value
     of this blank kind is always 0. */
  Put32(field, 9191);
  CHECK(SetInt(blank, PT_FIELD_USER_VALUE1, field, 4), "set a user value");
  memset(field, 0, sizeof field);
  CHECK(GetField(blank, PT_FIELD_USER_VALUE1, field, 4) && Get32(field) == 9191, "user value");
  state = Save(blank);
  CHECK(strstr(state, "9191") == NULL, "no key saves a user value");
  free(state);
  Put32(field, 5);
  field[4] = 'A';
  CHECK(SetInt(blank, PT_FIELD_PARTY_VALUE, field, 5), "a party value is taken");
  Put32(field, -1);
  field[4] = 'A';
  field[5] = 0;
  CHECK(GetField(blank, PT_FIELD_PARTY_VALUE, field, 6) && Get32(field) == 0,
        "a party value reads 0");
  Put32(field, -1);
  field[4] = 'B';
  field[5] = 0;
  CHECK(GetField(blank, PT_FIELD_PARTY_VALUE2, field, 6) && Get32(field) == 0,
        "the second party value reads 0");

  /* 5. Attach the calling party. The host first makes the call the order's party A in its own
     books (REQ_BLANK_GET_CALL answers it from now on), then tells the blank. The module asks
     the call's party, identifies the calling point from the calling number and looks its
     code up in the directory. */
  CHECK(Ask(blank, PT_MSG_BLANK_HAS_CALL, 'A') == 0, "no party A yet");
  ws.callA = kCallA;
  Mark();
  CHECK(Ask(blank, PT_MSG_BLANK_ATTACH_CALL, kCallA) >= 0, "PT_MSG_BLANK_ATTACH_CALL");
  CHECK(Asked(PT_REQ_CALL_GET_PARTY, kCallA, -1) > 0, "attaching asks the call's party");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_CALLING_POINT) == 1, "the calling point identified");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_SETTLEMENT) == 1, "its code looked up");
  CHECK(strcmp(lastSettlementCode, "84822") == 0, "the code is looked up with the prefix");
  CHECK(Ask(blank, PT_MSG_BLANK_HAS_CALL, 'A') == 1, "party A present");
  ws.callA = 0; /* the module keeps no call of its own: it asks every time */
  CHECK(Ask(blank, PT_MSG_BLANK_HAS_CALL, 'A') == 0, "the module asks the host for party A");
  ws.callA = kCallA;
  state = Save(blank);
  CHECK(HasLine(state, "5=TVER") && HasLine(state, "6=4822") && HasLine(state, "30=77"),
        "attaching overwrites the settlement (upper-cased), its code and directory value");
  CHECK(HasLine(state, "7=Ivanova") && HasLine(state, "8=17"), "the other fields are kept");
  free(state);

  /* 6. Connect the called party: the number from the blank's dial list, a call on a free
     channel attached as party B, asked whether it may be connected, dialled, answered. */
  {
    unsigned char* list = NewRecord(PT_SIZE_BLANK_GET_DIAL_LIST);
    const unsigned char* entry = list + PT_M_BLANK_GET_DIAL_LIST_LIST + PT_DIAL_LIST_ENTRIES;
    list[PT_M_BLANK_GET_DIAL_LIST_PARTY] = 'B';
    CHECK(Send(blank, PT_MSG_BLANK_GET_DIAL_LIST, list), "PT_MSG_BLANK_GET_DIAL_LIST");
    CHECK(Get32(list + PT_M_BLANK_GET_DIAL_LIST_LIST + PT_DIAL_LIST_COUNT) == 2,
          "one entry per phone");
    CHECK(entry[PT_DIAL_NUMBER] == 10 && memcmp(entry + PT_DIAL_NUMBER + 1, "4822123456", 10) == 0,
          "the first phone first");
    memcpy(ws.dialAddress, entry, PT_DIAL_ADDRESS_SIZE);
    ws.hasDialAddress = 1;
    free(list);
  }
  ws.callB = kCallB;
  Mark();
  CHECK(Ask(blank, PT_MSG_BLANK_ATTACH_CALL, kCallB) >= 0, "attach party B");
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_CONNECT_CALL, kCallB) == 1, "party B may be connected");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_OPEN_SERVICE) == 1, "the tariff service opened");
  CHECK(strcmp(ws.openServices, "CHECKED,express") == 0,
        "the services text: the notes (key 15) first, then the services (key 16)");
  /* Party B's call is idle (state 0) when dialling starts: the module hands it the host's
     PT_PARAM_DIAL_VALUE and clears its flag 1D. */
  ws.connection = kConnection;
  ws.callParam = -1;
  Mark();
  CHECK(Send(blank, PT_MSG_BLANK_DIAL_START, NULL), "PT_MSG_BLANK_DIAL_START");
  CHECK(Asked(PT_REQ_GET_PARAM, 0, PT_PARAM_DIAL_VALUE) == 1 && ws.callParam == kDialValue &&
            Asked(PT_REQ_CALL_SET_FLAG_1D, kCallB, -1) == 1,
        "an idle party B is given the dial value at the dial start");
  /* B answers: the module asks the call's charge information for the tariff service. */
  ws.stateB = 2;
  Mark();
  CHECK(Ask(blank, PT_MSG_BLANK_CALL_STATE, kCallB) >= 0, "party B answered");
  CHECK(Asked(PT_REQ_CALL_GET_CHARGE_INFO, kCallB, -1) == 1, "the charge information asked");
  /* The end of dialling opens the tariff session for queries again and asks the offer. */
  Mark();
  CHECK(Send(blank, PT_MSG_BLANK_DIAL_END, NULL), "PT_MSG_BLANK_DIAL_END");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_OPEN_SESSION) == 1 &&
            Asked(PT_REQ_QUERY, 0, PT_QF_SERVICE_LIST) == 1,
        "the dial's end opens the tariff session again and asks the service list");
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_START_TALK, 0) == 1, "the talk may start");
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_CHANGE_CALL, 'B') == 1, "no talk yet: B's call may change");
  ws.connectionState = 1;
  Mark();
  CHECK(Send(blank, PT_MSG_BLANK_TALK_START, NULL), "PT_MSG_BLANK_TALK_START");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_START_SERVICE) == 1, "the charging started");
  CHECK(ws.connectionState == 1, "the connection is not broken");

  /* 7. Talk: each second the host sets the duration and ticks the blank's timer. */
  Mark();
  for (t = 1; t <= kTalkSeconds; ++t) {
    Put32(field, t);
    CHECK(SetInt(blank, PT_FIELD_TALK_DURATION, field, 4), "set the talk duration");
    CHECK(Send(blank, PT_MSG_BLANK_TIMER, NULL), "PT_MSG_BLANK_TIMER");
    CHECK(Ask(blank, PT_MSG_BLANK_CHECK_TALK_LIMIT, 0) == 1, "the limit checked");
    CHECK(ws.limitFlag == 0, "95 of 180 s: not within 30 s of the limit");
  }
  CHECK(Asked(PT_REQ_CONN_SET_LIMIT_FLAG, kConnection, -1) == kTalkSeconds, "a flag each check");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_UPDATE_SERVICE) >= 3, "updates every period (30 s)");
  /* The edge: the flag is 1 once fewer seconds are left than the warning time. 95 of 180 s
     leave 85: a warning time of 85 s gives 0, one of 86 s gives 1. */
  ws.warnTime = 85;
  CHECK(Ask(blank, PT_MSG_BLANK_CHECK_TALK_LIMIT, 0) == 1 && ws.limitFlag == 0,
        "exactly the warning time left: no flag");
  ws.warnTime = 86;
  CHECK(Ask(blank, PT_MSG_BLANK_CHECK_TALK_LIMIT, 0) == 1 && ws.limitFlag == 1,
        "less than the warning time left: the flag");
  ws.warnTime = 0;
  memset(field, 0, sizeof field);
  CHECK(GetField(blank, PT_FIELD_TALK_LIMIT, field, 4) && Get32(field) == kOrderedSeconds,
        "the talk limit is the ordered duration");

  /* 8. End the talk: the parties hang up, the called party's call is released. The value and
     flag of PT_MSG_BLANK_TALK_END are the host's own: the talk stays 95 s (key 22, below). */
  {
    unsigned char end[PT_SIZE_BLANK_TALK_END];
    memset(end, 0, sizeof end);
    Put32(end + PT_HDR_SIZE, PT_SIZE_BLANK_TALK_END);
    Put32(end + PT_M_BLANK_TALK_END_VALUE, 99999);
    end[PT_M_BLANK_TALK_END_FLAG] = 1;
    CHECK(Send(blank, PT_MSG_BLANK_TALK_END, end), "PT_MSG_BLANK_TALK_END");
  }
  ws.stateB = 0;
  ws.connectionState = 0;
  CHECK(Ask(blank, PT_MSG_BLANK_CALL_STATE, kCallB) >= 0, "party B released");
  ws.connection = 0;
  /* PT_MSG_BLANK_EVENT17 is taken and changes nothing. */
  state = Save(blank);
  Mark();
  CHECK(Ask(blank, PT_MSG_BLANK_EVENT17, 12345) == 12345, "PT_MSG_BLANK_EVENT17 is taken");
  CHECK(askedCount == 0, "PT_MSG_BLANK_EVENT17 asks nothing");
  {
    char* after = Save(blank);
    CHECK(strcmp(state, after) == 0, "PT_MSG_BLANK_EVENT17 changes nothing");
    free(after);
  }
  free(state);

  /* An order with a talk may be neither annulled nor postponed. PT_MSG_BLANK_CAN_ANNULATE
     answers 1 (it checks nothing); PT_MSG_BLANK_ANNULATE checks and tells why: the shown
     form's operator through PT_REQ_BLANK_SHOW_MESSAGE, and the module's log in every case. */
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_ANNULATE, 0) == 1, "PT_MSG_BLANK_CAN_ANNULATE answers 1");
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_CHANGE_CALL, 'B') == 0, "after a talk B's call may not change");
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_CLOSE, 0) == 1, "PT_MSG_BLANK_CAN_CLOSE answers 1");
  before = LogCount(REFUSED_ANNUL ": " TEXT_NO_ANNUL_WITH_TALK "\r\n");
  ws.shown[0] = 0;
  Mark();
  CHECK(Ask(blank, PT_MSG_BLANK_ANNULATE, 0) == 0, "an order with a talk is not annulled");
  CHECK(strcmp(ws.shown, TEXT_NO_ANNUL_WITH_TALK) == 0, "the form's operator is told why");
  CHECK(Asked(PT_REQ_FORM_HIDDEN, 0, -1) == 1 && Asked(PT_REQ_FORM_SHOWN, 0, -1) == 1,
        "the form lets the order go and shows it again");
  CHECK(LogCount(REFUSED_ANNUL ": " TEXT_NO_ANNUL_WITH_TALK "\r\n") == before + 1,
        "the log tells why the annul was refused");
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_POSTPONE, 0) == 0,
        "PT_MSG_BLANK_CAN_POSTPONE: not with a talk");
  before = LogCount(REFUSED_POSTPONE ": " TEXT_NO_POSTPONE_WITH_TALK "\r\n");
  CHECK(Ask(blank, PT_MSG_BLANK_POSTPONE, 0) == 0, "an order with a talk is not postponed");
  CHECK(LogCount(REFUSED_POSTPONE ": " TEXT_NO_POSTPONE_WITH_TALK "\r\n") == before + 1,
        "the log tells why the postponement was refused");

  /* 9. Archive: the module settles the money (the tariff service finished) and asks the host
     to move the order. */
  CHECK(Ask(blank, PT_MSG_BLANK_CAN_ARCHIVATE, 0) == 1, "the order may be archived");
  Mark();
  CHECK(Ask(blank, PT_MSG_BLANK_ARCHIVATE, 0) == 1, "archived");
  CHECK(ws.archived && Asked(PT_REQ_BLANK_ARCHIVATE, kOrder, -1) == 1, "the host archived it");
  CHECK(Asked(PT_REQ_QUERY, 0, PT_QF_FINISH_SERVICE) == 1, "the tariff service finished");
  CHECK(strcmp(ws.finishServices, "CHECKED,express") == 0, "the services text at the finish");
  CHECK(Asked(PT_REQ_BLANK_GET_TAR_ERROR, kOrder, -1) == 1 &&
            Asked(PT_REQ_GET_TARIFF_ERROR_TEXT, 0, -1) == 1,
        "archiving asks the tariff error and its text, also when nothing failed");

  /* 10. Save. */
  state = Save(blank);
  CHECK(HasLine(state, "22=95") && HasLine(state, "19=4822123456"), "talk and dialled number");
  CHECK(HasLine(state, "23=15.50000"), "the final sum fixed at archiving");
  CHECK(HasLine(state, "99.-1=5") && HasLine(state, "99.-11=12"), "status archived, operator");
  CHECK(HasKey(state, "20") && HasKey(state, "21") && HasKey(state, "99.-12"), "talk times");
  RoomChecks(blank);
  printf("saved state:\n%s", state);
  free(state);

  /* 11. Print: the placeholders' values. */
  v = Placeholder(blank, "NORDER", 512);
  CHECK(v.ok && v.type == PT_VALUE_INT && v.length == 4 && Get32(v.data) == 42, "NORDER");
  v = Placeholder(blank, "nOrDeR", 512);
  CHECK(v.ok && v.type == PT_VALUE_INT && Get32(v.data) == 42, "names ignore letter case");
  v = Placeholder(blank, "SOURCEPLACE", 512);
  CHECK(v.ok && v.type == PT_VALUE_TEXT && v.length == 4 && memcmp(v.data, "TVER", 4) == 0,
        "SOURCEPLACE");
  v = Placeholder(blank, "SOURCEPLACE", 3);
  CHECK(v.ok && v.length == 3 && memcmp(v.data, "TVE", 3) == 0, "a value cut to the room");
  v = Placeholder(blank, "SERVICES", 512);
  CHECK(v.ok && v.type == PT_VALUE_TEXT && v.length == 7, "SERVICES");
  v = Placeholder(blank, "NO_SUCH_NAME", 512);
  CHECK(v.ok && v.type == 0xEE && v.length == 512, "an unknown name leaves the value record");
  v = Placeholder(blank, "ZAKDUR", 512);
  CHECK(v.ok && v.type == PT_VALUE_INT && Get32(v.data) == kOrderedSeconds, "ZAKDUR");
  v = Placeholder(blank, "CLOSETIME", 512);
  CHECK(v.ok && v.type == PT_VALUE_DATE_TIME && v.length == 8, "CLOSETIME");
  v = Placeholder(blank, "HISTORY", 512);
  CHECK(v.ok && v.type == PT_VALUE_TEXT && v.length > 0, "HISTORY writes its text");
  PrintHelpNames();
  for (i = 2; i < argc; ++i) {
    v = Placeholder(blank, argv[i], 512);
    CHECK(v.ok, "PT_MSG_GET_TEMPLATE_VALUE");
    printf("placeholder %s type %d length %d", argv[i], v.type, v.length);
    if (v.type == PT_VALUE_INT) printf(": %ld", (long)Get32(v.data));
    if (v.type == PT_VALUE_TEXT) {
      int k;
      printf(": ");
      for (k = 0; k < v.length && k < 511; ++k) putchar(v.data[k] < ' ' ? '|' : v.data[k]);
    }
    printf("\n");
  }

  /* 12. Free the order and stop. */
  CHECK(Send(blank, PT_MSG_FREE_OBJECT, NULL), "free the order");
  CHECK(Ask(blank, PT_MSG_BLANK_HAS_CALL, 'A') == -1, "a freed blank is gone");
  /* The module keeps an object for every host handle it met (the session, the calls, the
     connection); the host frees each when its own object goes. One left at the stop is logged. */
  Mark();
  CHECK(Process(kCallA, PT_MSG_FREE_OBJECT, NULL, &rc) == 1, "free the call of party A");
  CHECK(Process(kCallB, PT_MSG_FREE_OBJECT, NULL, &rc) == 1, "free the call of party B");
  CHECK(Process(kConnection, PT_MSG_FREE_OBJECT, NULL, &rc) == 1, "free the connection");
  CHECK(Process(kSession, PT_MSG_FREE_OBJECT, NULL, &rc) == 1, "free the session");
  CHECK(Asked(PT_REQ_SESSION_RELEASE, kSession, -1) == 1, "the session's object released");
  CHECK(Process(kSession, PT_MSG_FREE_OBJECT, NULL, &rc) == 0 && rc == PT_RC_OK,
        "a handle without an object answers 0");

  /* 13. A second order, never shown; left to the stop with the objects it met. */
  blank = SecondOrder();
  before = LogCount(TEXT_LEFT_AT_STOP "\r\n");
  CHECK(finalize(&rc) == 1, "PT_Finalize");
  CHECK(LogCount(TEXT_LEFT_AT_STOP "\r\n") == before + 1,
        "the blank, the calls and the session left at the stop are freed and counted");

  /* 14. After the stop, before a new start: no blank is made, the class messages answer, the
     old blank handle names nothing, and the module may be started again. */
  {
    unsigned char* r = NewRecord(PT_SIZE_CREATE_BLANK);
    Put32(r + PT_M_CREATE_BLANK_HOST_HANDLE, kOrder);
    Put32(r + PT_M_CREATE_BLANK_KEY_LO, kOrderRecord);
    CHECK(Process(0, PT_MSG_CREATE_BLANK, r, &rc) == 0 && rc == PT_RC_CREATE_FAILED &&
              Get32(r + PT_M_CREATE_BLANK_HANDLE) == 0,
          "no blank after the stop");
    free(r);
    r = NewRecord(PT_SIZE_GET_TEMPLATE_IDS + 4);
    Put32(r + PT_M_GET_TEMPLATE_IDS_BYTES, 4);
    CHECK(Process(0, PT_MSG_GET_TEMPLATE_IDS, r, &rc) == 1 && rc == PT_RC_OK &&
              Get32(r + PT_M_GET_TEMPLATE_IDS_LIST) == PT_INCOMING_TEMPLATE_ID,
          "the template ids after the stop");
    free(r);
    CHECK(HelpCutToTen(), "the template help after the stop");
    r = NewRecord(PT_SIZE_GET_TYPE_OPTION);
    CHECK(Process(0, PT_MSG_GET_TYPE_OPTION, r, &rc) == 1 && rc == PT_RC_OK &&
              Get32(r + PT_M_GET_TYPE_OPTION_VALUE) == -1,
          "the type option after the stop");
    free(r);
    CHECK(Ask(blank, PT_MSG_BLANK_HAS_CALL, 'A') == -1, "the old blank is gone");
    CHECK(Process(blank, PT_MSG_BLANK_HAS_CALL, NULL, &rc) == 0 && rc == PT_RC_NO_OBJECT,
          "an old blank handle answers PT_RC_NO_OBJECT");
    CHECK(initialize(0, &typeId, &typeName, HostCallback, &rc) == 1, "a new start");
    CHECK(finalize(&rc) == 1, "its stop");
  }
  dlclose(library);
  /* The module's own code is unloaded; Qt stays loaded for the next load. */
  CHECK(dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) == NULL, "the module unloaded");
  library = dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD);
  CHECK(library != NULL, "Qt kept loaded after dlclose");
  dlclose(library);
  printf("order worked through: %d\n", kOrderNumber);
  return 0;
}
