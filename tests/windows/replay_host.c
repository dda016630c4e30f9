/* replay_host.c: a host in C that replays the record fuzz targets' corpora (fuzz/corpus/route and
   fuzz/corpus/host) through pt_Incoming.dll, reading each input as fuzz/module_driver.h does: a
   program of host actions (create and free blanks, send any message or blank command with a
   record built and bent by the input), with a host that answers every request well (route) or
   takes each answer from the input (host). Every object an input made is freed when it ends, and
   the window messages the module posted are pumped between inputs, as a workstation's loop does.

   Usage: replay_host MODULE.dll [--soak MESSAGES] [--growth KIB] route=DIR|host=DIR...
   Without --soak every input of every folder runs once. With --soak the inputs run round and
   round until MESSAGES messages have been sent; the process's private memory is measured once
   the first round has ended and again at the end, and more growth than KIB (1024) fails.
   Exit status 0 when every input ran to its end; a crash names the input it happened in. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

/* After windows.h, whose types it uses. */
#include <psapi.h>

#include "pt_module.h"

/* ---- Little-endian access to records ---- */

static void Put32(unsigned char* p, uint32_t u) {
  /* The bytes are stored one by one, lowest first, so the record's layout depends neither on the
     machine's byte order nor on p being aligned: 0x00000102 becomes 02 01 00 00. */
  p[0] = (unsigned char)u;
  p[1] = (unsigned char)(u >> 8);
  p[2] = (unsigned char)(u >> 16);
  p[3] = (unsigned char)(u >> 24);
}
static void Put16(unsigned char* p, uint16_t u) {
  p[0] = (unsigned char)u;
  p[1] = (unsigned char)(u >> 8);
}
static uint32_t Get32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static void PutF64(unsigned char* p, double v) {
  uint64_t u;
  int i;
  /* memcpy takes the double's bits without breaking C's aliasing rules; the loop then writes them
     lowest byte first. 1.0 has the bits 0x3FF0000000000000, so six zero bytes come first, then F0
     and 3F. */
  memcpy(&u, &v, sizeof u);
  for (i = 0; i < 8; ++i) p[i] = (unsigned char)(u >> (8 * i));
}

/* ---- Growing byte buffers ---- */

typedef struct {
  /* Owned by whoever declared the Bytes, which frees it after use. It may be NULL while size is 0. */
  unsigned char* data;
  size_t size;
} Bytes;

/* Sets the size exactly, with no spare capacity. The block may move, so a pointer taken from
   b->data earlier must not be used after this call. Bytes gained by growing read as zero; those
   below the old size are kept. */
static void Resize(Bytes* b, size_t size) {
  /* Asking for at least one byte avoids realloc with size 0, which may free the block and return
     NULL; that would look like running out of memory here. */
  unsigned char* data = realloc(b->data, size > 0 ? size : 1);
  if (data == NULL) {
    fprintf(stderr, "replay_host: out of memory\n");
    exit(2);
  }
  if (size > b->size) memset(data + b->size, 0, size - b->size);
  b->data = data;
  b->size = size;
}

/* ---- The input, read front to back; past its end every read answers zeros ---- */

typedef struct {
  const unsigned char* data;
  size_t size;
  /* Stays at or below size: U8 moves it only while a byte is left, and TakeBytes adds no more than
     what remains. */
  size_t pos;
} Input;

static int Empty(const Input* in) {
  return in->pos >= in->size;
}
static uint8_t U8(Input* in) {
  return in->pos < in->size ? in->data[in->pos++] : 0;
}
static uint16_t U16(Input* in) {
  /* The low byte is read in a statement of its own because C does not fix the order in which the
     two operands of | are evaluated. Bytes 34 12 give 0x1234; if only 34 is left, the result is
     0x0034. */
  uint16_t low = U8(in);
  return (uint16_t)(low | (uint16_t)(U8(in) << 8));
}
static uint32_t U32(Input* in) {
  uint32_t low = U16(in);
  return low | ((uint32_t)U16(in) << 16);
}
/* Up to n bytes (fewer at the end of the input), appended to out. */
static void TakeBytes(Input* in, size_t n, Bytes* out) {
  /* What is left of the input: with size 10 and pos 7 it is 3, so a request for 20 bytes appends
     3. */
  size_t left = in->size - (in->pos < in->size ? in->pos : in->size);
  size_t at = out->size;
  if (n > left) n = left;
  /* Called even when n is 0, so out->data is not NULL afterwards. */
  Resize(out, at + n);
  if (n > 0) memcpy(out->data + at, in->data + in->pos, n);
  in->pos += n;
}

/* ---- The module ---- */

static PT_InitializeFn Initialize;
static PT_FinalizeFn Finalize;
static PT_ProcessMessageFn ProcessMessage;
/* Counts each message sent, including those sent from inside a request and the frees that end an
   input. The soak in main runs until this reaches its target. */
static unsigned long messages = 0;

static int32_t Message(uint32_t handle, int32_t code, void* record) {
  /* The module's error code is received and dropped; callers go by the return value, where nonzero
     means the message was handled. */
  int32_t rc = 0;
  ++messages;
  return ProcessMessage(handle, code, record, &rc);
}

/* Every message code and blank command of the interface. */
static const int32_t kCodes[] = {
    PT_MSG_FREE_OBJECT,
    PT_MSG_CREATE_BLANK,
    PT_MSG_GET_TEMPLATE_VALUE,
    PT_MSG_GET_TEMPLATE_IDS,
    PT_MSG_GET_TEMPLATE_HELP,
    PT_MSG_GET_TYPE_OPTION,
    PT_MSG_VIEW_BLANK_DATA,
    PT_MSG_HIDE_FORM,
    PT_MSG_GET_FORM_ORIGIN,
    PT_MSG_DESCRIBE_BLANK_DATA,
    PT_MSG_BLANK_SAVE,
    PT_MSG_BLANK_GET_FIELD,
    PT_MSG_BLANK_SET_FIELD,
    PT_MSG_BLANK_CAN_CLOSE,
    PT_MSG_BLANK_CAN_CHANGE_CALL,
    PT_MSG_BLANK_HAS_CALL,
    PT_MSG_BLANK_TRANSLATE_NUMBER,
    PT_MSG_BLANK_UPDATE_FORM_STATE,
    PT_MSG_BLANK_REFRESH_FORM,
    PT_MSG_BLANK_TIMER,
    PT_MSG_BLANK_EVENT17,
    PT_MSG_BLANK_ATTACH_CALL,
    PT_MSG_BLANK_DETACH_CALL,
    PT_MSG_BLANK_CALL_EVENT,
    PT_MSG_BLANK_CALL_INFO,
    PT_MSG_BLANK_CALL_STATE,
    PT_MSG_BLANK_CALL_KIND,
    PT_MSG_BLANK_CAN_CONNECT_CALL,
    PT_MSG_BLANK_GET_DIAL_LIST,
    PT_MSG_BLANK_CAN_PROCEED,
    PT_MSG_BLANK_DIAL_START,
    PT_MSG_BLANK_CHECK_TALK_LIMIT,
    PT_MSG_BLANK_DIAL_END,
    PT_MSG_BLANK_CAN_START_TALK,
    PT_MSG_BLANK_TALK_START,
    PT_MSG_BLANK_TALK_CONTINUE,
    PT_MSG_BLANK_TALK_END,
    PT_MSG_BLANK_SHOW,
    PT_MSG_BLANK_RELEASE_FORM,
    PT_MSG_BLANK_GET_CAPTION,
    PT_MSG_BLANK_GET_PARTY_INFO,
    PT_MSG_BLANK_EVENT2C,
    PT_MSG_BLANK_CALL_EVENT2D,
    PT_MSG_BLANK_GET_EXTRA_VALUE,
    PT_MSG_BLANK_CAN_ARCHIVATE,
    PT_MSG_BLANK_CAN_ANNULATE,
    PT_MSG_BLANK_CAN_POSTPONE,
    PT_MSG_BLANK_ARCHIVATE,
    PT_MSG_BLANK_ANNULATE,
    PT_MSG_BLANK_POSTPONE,
    PT_MSG_BLANK_VALUES,
    PT_MSG_BLANK_GET_STATE_CODE,
    PT_MSG_BLANK_CAN_ACCEPT_CALL,
};
/* Works on true arrays; given a pointer it would compile and yield a wrong count. */
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

/* The smallest record a message takes (13 for those without one: a host may still send one). */
static uint32_t MinimumSize(int32_t code) {
  /* Send starts from this size and then enlarges or shrinks it. Codes taken raw from the input
     reach the default as well, unless they happen to equal a listed one. */
  switch (code) {
    case PT_MSG_CREATE_BLANK:
      return PT_SIZE_CREATE_BLANK;
    case PT_MSG_GET_TEMPLATE_VALUE:
      return PT_SIZE_GET_TEMPLATE_VALUE;
    case PT_MSG_GET_TEMPLATE_IDS:
      return PT_SIZE_GET_TEMPLATE_IDS;
    case PT_MSG_GET_TEMPLATE_HELP:
      return PT_SIZE_GET_TEMPLATE_HELP;
    case PT_MSG_VIEW_BLANK_DATA:
      return PT_SIZE_VIEW_BLANK_DATA;
    case PT_MSG_GET_FORM_ORIGIN:
      return PT_SIZE_GET_FORM_ORIGIN;
    case PT_MSG_DESCRIBE_BLANK_DATA:
      return PT_SIZE_DESCRIBE_BLANK_DATA;
    case PT_MSG_BLANK_SAVE:
      return PT_SIZE_BLANK_SAVE;
    case PT_MSG_BLANK_GET_FIELD:
    case PT_MSG_BLANK_SET_FIELD:
      return PT_SIZE_BLANK_FIELD;
    case PT_MSG_BLANK_TRANSLATE_NUMBER:
      return PT_SIZE_BLANK_TRANSLATE_NUMBER;
    case PT_MSG_BLANK_CALL_EVENT:
      return PT_SIZE_BLANK_CALL_EVENT;
    case PT_MSG_BLANK_GET_DIAL_LIST:
      return PT_SIZE_BLANK_GET_DIAL_LIST;
    case PT_MSG_BLANK_TALK_END:
      return PT_SIZE_BLANK_TALK_END;
    case PT_MSG_BLANK_GET_CAPTION:
      return PT_SIZE_BLANK_GET_CAPTION;
    case PT_MSG_BLANK_GET_PARTY_INFO:
      return PT_SIZE_BLANK_GET_PARTY_INFO;
    case PT_MSG_BLANK_VALUES:
      return PT_SIZE_BLANK_VALUES;
    default:
      return PT_SIZE_BLANK_VALUE;
  }
}

/* ---- The host's objects: a few handles of each kind, all freed when an input ends ---- */

static const uint32_t kSessions[] = {1, 2, 3};
/* The pools of sessions, calls, connections and orders do not overlap, so a handle tells its kind.
   The position in this pool matters too: AnswerWell treats the second call, 0x102, as the one of
   party B. */
static const uint32_t kCalls[] = {0x101, 0x102, 0x103, 0x104};
static const uint32_t kConnections[] = {0x201, 0x202};
static const uint32_t kOrders[] = {0x301, 0x302, 0x303, 0x304};
/* Zero and the values around the signed and unsigned limits, none of which is in the pools above. */
static const uint32_t kNothing[] = {0, 0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu};
/* Uses i once, so a read such as U8(in) may be passed as the index. It wraps round the pool: index
   6 in the four orders gives 6 % 4 = 2, which is 0x303. */
#define PICK(pool, i) ((pool)[(uint8_t)(i) % COUNT(pool)])

/* kMaxOps bounds the top-level steps of one input, and kMaxDepth how deeply requests answered from
   the input may nest. kMaxBlanks and kMaxStale are the capacities of the two tables below. */
enum { kMaxOps = 48, kMaxDepth = 2, kMaxBlanks = 4096, kMaxStale = 8 };

static int fromInput = 0; /* the host takes each answer from the input */
/* Set while RunInput performs an input's steps and NULL otherwise. Callback shares it, so nested
   steps consume bytes from the same position as the outer ones. */
static Input* input = NULL;
/* How many calls of Callback that take their answer from the input are now on the stack. */
static int depth = 0;
/* Blanks believed to be alive, oldest first, without zeros or duplicates. Callback relies on the
   order to find the latest one. */
static uint32_t blanks[kMaxBlanks];
static size_t blankCount = 0;
/* The first few handles the module has let go during this input, kept so that PickHandle can offer
   them again. Once the table is full, further ones are not recorded. */
static uint32_t stale[kMaxStale];
static size_t staleCount = 0;

static int Known(uint32_t blank) {
  size_t i;
  for (i = 0; i < blankCount; ++i)
    if (blanks[i] == blank) return 1;
  return 0;
}
static void Remember(uint32_t blank) {
  /* Zero means that no handle was written into the record. A blank already known is not added
     twice, since Forget removes a single entry. */
  if (blank != 0 && !Known(blank) && blankCount < kMaxBlanks) blanks[blankCount++] = blank;
}
/* A blank is forgotten only once the module has let it go. */
static void Forget(uint32_t handle) {
  size_t i;
  /* Stops at the handle or at blankCount; an unknown handle, such as a session's, leaves both
     tables unchanged. */
  for (i = 0; i < blankCount && blanks[i] != handle; ++i) {
  }
  if (i == blankCount) return;
  /* Closing the gap, rather than moving the last entry into it, keeps the blanks in order of
     creation. */
  memmove(blanks + i, blanks + i + 1, (blankCount - i - 1) * sizeof blanks[0]);
  --blankCount;
  if (staleCount < kMaxStale) stale[staleCount++] = handle;
}
static void Free(uint32_t handle) {
  /* The module may call back while it handles the message, and steps run there can change the
     tables. Forget therefore searches afresh once the call has returned. */
  if (Message(handle, PT_MSG_FREE_OBJECT, NULL) != 0) Forget(handle);
}

/* A handle for the message or a record field: a live or freed blank, a host handle, or one that
   names nothing. */
static uint32_t PickHandle(Input* in) {
  /* One byte chooses both the kind (b % 10) and the entry (b / 10). 47 gives kind 7 and entry 4,
     which wraps to the first order, 0x301; 255 gives kind 5 and entry 25, which wraps to the
     second call, 0x102. */
  uint8_t b = U8(in);
  switch (b % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
      /* Four of the ten kinds lead here, so blanks are picked more often than the rest. The test
         for an empty table also avoids a remainder by zero. */
      return blankCount == 0 ? 0 : blanks[(b / 10) % blankCount];
    case 4:
      return PICK(kSessions, b / 10);
    case 5:
      return PICK(kCalls, b / 10);
    case 6:
      return PICK(kConnections, b / 10);
    case 7:
      return PICK(kOrders, b / 10);
    case 8:
      /* Until something has been freed, a value outside the host's pools stands in for a freed
         handle. */
      return staleCount == 0 ? 0x80000001u : stale[(b / 10) % staleCount];
    default:
      return PICK(kNothing, b / 10);
  }
}

/* A saved state: bytes of the input, led by the two keys a state needs when the input says so. */
static void StateText(Input* in, Bytes* text) {
  uint8_t how = U8(in);
  /* Drops the old contents but keeps the block, which the next Resize reuses. */
  text->size = 0;
  if ((how & 1) != 0) {
    char head[32];
    int number = U8(in);
    /* Ranges from -1 to 5: a byte of 0 gives -1, a byte of 6 gives 5 and a byte of 7 gives -1
       again. */
    int state = (int)(U8(in) % 7) - 1;
    /* The longest text is 13 characters, with number 255 and state -1, so it fits in head and n is
       its true length. */
    int n = snprintf(head, sizeof head, "1=%d\r\n4=%d\r\n", number, state);
    Resize(text, (size_t)n);
    memcpy(text->data, head, (size_t)n);
  }
  /* Appends up to 4095 bytes after the two keys, or from the start when there are none. */
  TakeBytes(in, U16(in) % 4096, text);
}

/* Lays the input's patches over the first `room` bytes of a record. */
static void Patch(Input* in, unsigned char* rec, size_t room) {
  int patches, i;
  Bytes s = {NULL, 0};
  if (room == 0) return;
  /* At most five patches. They may overlap, in which case the later one wins. */
  patches = U8(in) % 6;
  for (i = 0; i < patches; ++i) {
    uint8_t kind = U8(in);
    /* The early return for an empty room keeps this from being a remainder by zero. A patch may
       land on the record's leading size field too; Send corrects that field afterwards. */
    size_t at = U16(in) % room;
    unsigned char value[8];
    const unsigned char* p = value;
    size_t n = 0;
    /* Each patch starts with an empty buffer; without this the bytes of an earlier patch would be
       written again in front of the new ones. */
    s.size = 0;
    switch (kind % 6) {
      case 0:
        Put32(value, PickHandle(in));
        n = 4;
        break;
      case 1:
        Put32(value, U32(in));
        n = 4;
        break;
      case 2:
        value[0] = U8(in);
        n = 1;
        break;
      case 3:
        TakeBytes(in, U8(in), &s);
        p = s.data;
        n = s.size;
        break;
      case 4: { /* a string[n]: its length byte, then the characters */
        size_t length;
        /* Reserves the length byte first, so that TakeBytes appends the characters behind it. The
           length is filled in afterwards because the input may end before the requested count is
           reached. */
        Resize(&s, 1);
        TakeBytes(in, U8(in) % 128, &s);
        length = s.size - 1;
        s.data[0] = (unsigned char)length;
        p = s.data;
        n = s.size;
        break;
      }
      default:
        /* Read as a signed number with eight fraction bits: 0x00000180 is 384 and gives 1.5, and
           0xFFFFFF00 is -256 and gives -1.0. */
        PutF64(value, (double)(int32_t)U32(in) / 256.0);
        n = 8;
        break;
    }
    /* Cuts the value at the end of the record: with room 20 and position 18, a four-byte value
       writes its first two bytes. */
    if (n > room - at) n = room - at;
    if (n > 0) memcpy(rec + at, p, n);
  }
  free(s.data);
}

/* A well-formed record for the message, filled from the input where a host chooses. */
static void Prefill(Input* in, int32_t code, Bytes* rec) {
  /* The size before a state is appended. FITS and the tests below keep using it after WITH_STATE
     has enlarged the record. */
  const size_t size = rec->size;
/* A record may be shorter than the fixed part of its message, so fields are written where they fit
   and skipped where they do not. */
#define FITS(at, n) ((size_t)(at) + (size_t)(n) <= size)
/* The value is evaluated before the test, so a read from the input consumes its bytes even when
   the field does not fit. */
#define I32(at, v)                                \
  do {                                            \
    uint32_t v_ = (uint32_t)(v);                  \
    if (FITS(at, 4)) Put32(rec->data + (at), v_); \
  } while (0)
/* Appends a state behind the fixed part. With a fixed size of S and 13 bytes of state, the length
   field gets 13, the offset field S and the record's leading size S + 13. It writes without FITS,
   so its users first check that the record has exactly the fixed size. Resize may move the record,
   hence the fresh use of rec->data in each line. */
#define WITH_STATE(lengthAt, offsetAt)                                       \
  do {                                                                       \
    Bytes state_ = {NULL, 0};                                                \
    StateText(in, &state_);                                                  \
    Resize(rec, size + state_.size);                                         \
    if (state_.size > 0) memcpy(rec->data + size, state_.data, state_.size); \
    Put32(rec->data + (lengthAt), (uint32_t)state_.size);                    \
    Put32(rec->data + (offsetAt), (uint32_t)size);                           \
    Put32(rec->data, (uint32_t)rec->size);                                   \
    free(state_.data);                                                       \
  } while (0)
  switch (code) {
    case PT_MSG_CREATE_BLANK:
      I32(PT_M_CREATE_BLANK_HOST_HANDLE, PICK(kOrders, U8(in)));
      I32(PT_M_CREATE_BLANK_SESSION, PICK(kSessions, U8(in)));
      I32(PT_M_CREATE_BLANK_KEY_LO, U8(in));
      /* The deciding byte is read only when the size matches; a record of another size consumes
         nothing here. */
      if (size == PT_SIZE_CREATE_BLANK && (U8(in) & 1) != 0)
        WITH_STATE(PT_M_CREATE_BLANK_DATA_LENGTH, PT_M_CREATE_BLANK_DATA_OFFSET);
      break;
    case PT_MSG_VIEW_BLANK_DATA:
      if (size == PT_SIZE_VIEW_BLANK_DATA)
        WITH_STATE(PT_M_VIEW_BLANK_DATA_DATA_LENGTH, PT_M_VIEW_BLANK_DATA_DATA_OFFSET);
      break;
    case PT_MSG_DESCRIBE_BLANK_DATA:
      if (size == PT_SIZE_DESCRIBE_BLANK_DATA)
        WITH_STATE(PT_M_DESCRIBE_BLANK_DATA_DATA_LENGTH, PT_M_DESCRIBE_BLANK_DATA_DATA_OFFSET);
      break;
    case PT_MSG_GET_TEMPLATE_VALUE: {
      Bytes name = {NULL, 0};
      /* Must come before the copy of the name, which has no bounds check of its own. */
      if (!FITS(0, PT_SIZE_GET_TEMPLATE_VALUE)) break;
      I32(PT_M_GET_TEMPLATE_VALUE_BLANK, PickHandle(in));
      /* Zero to 33 bytes, copied raw from the start of the name field. */
      TakeBytes(in, U8(in) % 34, &name);
      if (name.size > 0) memcpy(rec->data + PT_M_GET_TEMPLATE_VALUE_NAME, name.data, name.size);
      free(name.data);
      if (size > PT_SIZE_GET_TEMPLATE_VALUE) {
        /* Whatever lies beyond the fixed part is offered to the module as its value buffer, and
           the size announced is exactly the bytes present. */
        const size_t room = size - PT_SIZE_GET_TEMPLATE_VALUE;
        I32(PT_M_GET_TEMPLATE_VALUE_BUFFER_SIZE, room);
        I32(PT_M_GET_TEMPLATE_VALUE_BUFFER, PT_SIZE_GET_TEMPLATE_VALUE);
        if (room >= PT_VALUE_HEADER_SIZE) {
          /* The space behind the value's header, limited to 0xFFFF because the field has 16 bits
             and a larger length would wrap. */
          size_t length = room - PT_VALUE_HEADER_SIZE;
          Put16(rec->data + PT_SIZE_GET_TEMPLATE_VALUE + PT_VALUE_LENGTH,
                (uint16_t)(length < 0xFFFF ? length : 0xFFFF));
        }
      }
      I32(PT_M_GET_TEMPLATE_VALUE_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
      break;
    }
    case PT_MSG_GET_TEMPLATE_IDS:
      I32(PT_M_GET_TEMPLATE_IDS_BYTES, size - PT_M_GET_TEMPLATE_IDS_LIST);
      break;
    case PT_MSG_GET_TEMPLATE_HELP:
      I32(PT_M_GET_TEMPLATE_HELP_TEMPLATE, PT_INCOMING_TEMPLATE_ID);
      if (size > PT_SIZE_GET_TEMPLATE_HELP) {
        /* One less than the bytes present: ten extra bytes announce a capacity of nine. */
        I32(PT_M_GET_TEMPLATE_HELP_CAPACITY, size - PT_SIZE_GET_TEMPLATE_HELP - 1);
        I32(PT_M_GET_TEMPLATE_HELP_TEXT, PT_SIZE_GET_TEMPLATE_HELP);
      }
      break;
    case PT_MSG_BLANK_SAVE:
      I32(PT_M_BLANK_SAVE_LENGTH, size - PT_M_BLANK_SAVE_BUFFER);
      break;
    case PT_MSG_BLANK_GET_FIELD:
    case PT_MSG_BLANK_SET_FIELD:
      I32(PT_M_BLANK_FIELD_TYPE, U8(in) % 20);
      if (size > PT_SIZE_BLANK_FIELD) {
        I32(PT_M_BLANK_FIELD_LENGTH, size - PT_SIZE_BLANK_FIELD);
        I32(PT_M_BLANK_FIELD_DATA_OFFSET, PT_SIZE_BLANK_FIELD);
      }
      break;
    case PT_MSG_BLANK_TRANSLATE_NUMBER:
      if (FITS(0, PT_SIZE_BLANK_TRANSLATE_NUMBER)) {
        Bytes number = {NULL, 0};
        /* Up to 64 characters. The count actually taken goes into the length byte, with the
           characters directly behind it. */
        TakeBytes(in, U8(in) % 65, &number);
        rec->data[PT_M_BLANK_TRANSLATE_NUMBER_TEXT] = (unsigned char)number.size;
        if (number.size > 0)
          memcpy(rec->data + PT_M_BLANK_TRANSLATE_NUMBER_TEXT + 1, number.data, number.size);
        free(number.data);
      }
      break;
    case PT_MSG_BLANK_CAN_CHANGE_CALL:
    case PT_MSG_BLANK_HAS_CALL:
    case PT_MSG_BLANK_GET_DIAL_LIST:
      if (FITS(PT_M_BLANK_VALUE, 1)) rec->data[PT_M_BLANK_VALUE] = (U8(in) & 1) != 0 ? 'B' : 'A';
      break;
    case PT_MSG_BLANK_GET_PARTY_INFO:
      I32(PT_M_BLANK_GET_PARTY_INFO_LINE, U8(in) % 8);
      if (FITS(PT_M_BLANK_GET_PARTY_INFO_PARTY, 1))
        rec->data[PT_M_BLANK_GET_PARTY_INFO_PARTY] = (U8(in) & 1) != 0 ? 'B' : 'A';
      break;
    case PT_MSG_BLANK_GET_CAPTION:
    case PT_MSG_BLANK_SHOW:
    case PT_MSG_BLANK_EVENT17:
      I32(PT_M_BLANK_VALUE, U8(in) % 16);
      break;
    case PT_MSG_BLANK_ATTACH_CALL:
    case PT_MSG_BLANK_DETACH_CALL:
    case PT_MSG_BLANK_CALL_EVENT:
    case PT_MSG_BLANK_CALL_INFO:
    case PT_MSG_BLANK_CALL_STATE:
    case PT_MSG_BLANK_CALL_KIND:
    case PT_MSG_BLANK_CAN_CONNECT_CALL:
    case PT_MSG_BLANK_CALL_EVENT2D:
    case PT_MSG_BLANK_CAN_ACCEPT_CALL:
      I32(PT_M_BLANK_VALUE, PICK(kCalls, U8(in)));
      if (code == PT_MSG_BLANK_CALL_EVENT) I32(PT_M_BLANK_CALL_EVENT_VALUE, U8(in) % 16);
      break;
    case PT_MSG_BLANK_VALUES:
      /* Whole four-byte elements that fit behind the fixed part; a remainder of one to three bytes
         is not counted. */
      I32(PT_M_BLANK_VALUES_COUNT, (size - PT_M_BLANK_VALUES_ARRAY) / 4);
      break;
    default:
      break;
  }
#undef WITH_STATE
#undef I32
#undef FITS
}

static void Step(Input* in);

/* One message: its code, handle and record all from the input. */
static void Send(Input* in) {
  uint8_t c = U8(in);
  /* 248 of the 256 byte values choose from the table; the other eight take an arbitrary 32-bit
     code from the input. */
  int32_t code = c < 0xF8 ? kCodes[c % COUNT(kCodes)] : (int32_t)U32(in);
  uint32_t handle = PickHandle(in);
  uint8_t shape = U8(in);
  Bytes rec = {NULL, 0};
  int32_t handled;
  /* Zero sends no record at all. Otherwise the low two bits choose the size, 0x80 adds patches and
     0x40 replaces the claimed size. 0xC1, for example, gives the minimum plus up to 255 bytes,
     then both changes; 4 gives the bare minimum. */
  if (shape != 0) {
    size_t size = MinimumSize(code);
    switch (shape % 4) {
      case 0:
        break;
      case 1:
        size += U8(in);
        break;
      case 2:
        size = U16(in) % (size + 64); /* smaller than the minimum, header included */
        break;
      default:
        size += U16(in) % 8192;
        break;
    }
    /* At least four bytes are allocated so that the size field itself can be written. A chosen
       size of 2 is still claimed as 2, in a buffer of four bytes. */
    Resize(&rec, size > 4 ? size : 4);
    Put32(rec.data, (uint32_t)size);
    if (size >= PT_HDR_LENGTH) Prefill(in, code, &rec);
    if ((shape & 0x80) != 0) Patch(in, rec.data, rec.size);
    /* Size may claim less than the bytes there are, never more. */
    if ((shape & 0x40) != 0) Put32(rec.data, U16(in) % (rec.size + 1));
    /* Has to follow the patches, which can overwrite the size field. The comparison is unsigned,
       so a negative size counts as too large and is cut back as well. */
    if (Get32(rec.data) > rec.size) Put32(rec.data, (uint32_t)rec.size);
  }
  handled = Message(handle, code, rec.data);
  /* The code may also have come from the table, so a free sent this way needs the same bookkeeping
     as Free does. */
  if (code == PT_MSG_FREE_OBJECT && handled != 0) Forget(handle);
  /* Tests the bytes really allocated, not the claimed size, because the handle field is read from
     the buffer. */
  if (rec.data != NULL && code == PT_MSG_CREATE_BLANK && rec.size >= PT_SIZE_CREATE_BLANK)
    Remember(Get32(rec.data + PT_M_CREATE_BLANK_HANDLE));
  free(rec.data);
}

static void Step(Input* in) {
  /* Of each eight values one creates, one frees and six send. Bit 0x80 does not affect op % 8, so
     0x00 creates an empty blank and 0x80 one with a saved state. */
  uint8_t op = U8(in);
  switch (op % 8) {
    case 0: { /* a new blank, maybe from a saved state */
      Bytes state = {NULL, 0};
      unsigned char* rec;
      size_t size;
      if ((op & 0x80) != 0) StateText(in, &state);
      size = PT_SIZE_CREATE_BLANK + state.size;
      /* Zeroed memory makes a handle field the module did not write read as 0, which Remember
         ignores. */
      rec = calloc(1, size);
      if (rec == NULL) exit(2);
      Put32(rec, (uint32_t)size);
      Put32(rec + PT_M_CREATE_BLANK_HOST_HANDLE, PICK(kOrders, U8(in)));
      Put32(rec + PT_M_CREATE_BLANK_SESSION, PICK(kSessions, U8(in)));
      Put32(rec + PT_M_CREATE_BLANK_KEY_LO, U8(in));
      if (state.size > 0) {
        memcpy(rec + PT_SIZE_CREATE_BLANK, state.data, state.size);
        Put32(rec + PT_M_CREATE_BLANK_DATA_LENGTH, (uint32_t)state.size);
        Put32(rec + PT_M_CREATE_BLANK_DATA_OFFSET, PT_SIZE_CREATE_BLANK);
      }
      Message(0, PT_MSG_CREATE_BLANK, rec);
      Remember(Get32(rec + PT_M_CREATE_BLANK_HANDLE));
      free(rec);
      free(state.data);
      break;
    }
    case 1:
      Free(PickHandle(in));
      break;
    default:
      Send(in);
      break;
  }
}

/* ---- The host's answers ---- */

static void Text(unsigned char* record, size_t room, size_t at, const char* text) {
  /* Copies the text with its terminating zero or not at all, so no unterminated piece is left
     behind. "info" needs five bytes: with room 8 it fits at position 3 but not at 4. */
  size_t n = strlen(text);
  if (at + n + 1 <= room) memcpy(record + at, text, n + 1);
}

/* A tariff or directory query answered as the workstation's subsystems do: a short service
   list, no settlements or subscribers found, every other function answered as it came. */
static void AnswerQuery(unsigned char* q, size_t room) {
  static const char* const kServices[][2] = {
      {"1", "!1\xD3\xE2\xE5\xE4\xEE\xEC\xEB\xE5\xED\xE8\xE5"}, /* a notification */
      {"2", "\xC2\xFB\xE7\xEE\xE2"},                           /* a call-out */
      {"3", "@\xCA\xEE\xED\xF2\xF0\xEE\xEB\xFC"},              /* a note */
  };
/* Positions and room are relative to the query inside the request record, not to the request
   itself. */
#define Q32(at, v) \
  if ((size_t)(at) + 4 <= room) Put32(q + (at), (uint32_t)(v))
  Q32(PT_Q_STATUS, PT_QSTATUS_ANSWERED);
  Q32(PT_Q_RESULT, 0);
  /* Read without a bounds check; AnswerWell calls this function only when the query's header fits. */
  switch ((int32_t)Get32(q + PT_Q_FUNCTION)) {
    case PT_QF_SERVICE_LIST: {
      int32_t n = 0;
      size_t i;
      for (i = 0; i < COUNT(kServices); ++i) {
        const size_t at = PT_Q_SERVICE_LIST_ELEMENTS + (size_t)n * PT_Q_SERVICE_EL_SIZE;
        /* An element that would not fit whole ends the list, so the count reported below covers
           complete elements only. */
        if (at + PT_Q_SERVICE_EL_SIZE > room) break;
        /* Numbers start at 1, while the positions of the elements start at 0. */
        Put16(q + at + PT_Q_SERVICE_EL_NUMBER, (uint16_t)(n + 1));
        Text(q, room, at + PT_Q_SERVICE_EL_CODE, kServices[i][0]);
        Text(q, room, at + PT_Q_SERVICE_EL_NAME, kServices[i][1]);
        ++n;
      }
      Q32(PT_Q_SERVICE_LIST_COUNT, n);
      break;
    }
    case PT_QF_SETTLEMENT:
      Q32(PT_Q_SETTLEMENT_COUNT, 0);
      break;
    case PT_QF_SUBSCRIBER:
      Q32(PT_Q_SUBSCRIBER_COUNT, 0);
      break;
    default:
      break;
  }
#undef Q32
}

/* What a well-behaved workstation answers. */
static int AnswerWell(uint32_t handle, int32_t code, unsigned char* r, size_t room) {
  /* Counted in days from 30 December 1899, with the time as a fraction: 10.5 / 24 = 0.4375. Being
     constant, it gives repeated runs the same answers. */
  const double now = 45352.4375; /* 1 March 2024, 10:30 */
/* This and the two macros below skip a field that lies outside the record; the request still
   counts as answered. */
#define R32(at, v) \
  if ((size_t)(at) + 4 <= room) Put32(r + (at), (uint32_t)(v))
#define RF64(at, v) \
  if ((size_t)(at) + 8 <= room) PutF64(r + (at), v)
#define R8(at, v) \
  if ((size_t)(at) < room) r[at] = (unsigned char)(v)
  switch (code) {
    case PT_REQ_IS_HOST_BUSY:
      R32(PT_R_VALUE, 0);
      return 1;
    case PT_REQ_GET_SESSION:
      R32(PT_R_VALUE, kSessions[0]);
      return 1;
    case PT_REQ_GET_PARAM:
      /* The request comes with two record layouts, told apart by size: the larger one receives
         text, the smaller one a number. */
      if (room >= PT_SIZE_REQ_GET_PARAM_TEXT) {
        Text(r, room, PT_R_GET_PARAM_VALUE, "8");
      } else {
        R32(PT_R_GET_PARAM_VALUE, 12);
      }
      return 1;
    case PT_REQ_FORM_SHOWN:
    case PT_REQ_FORM_HIDDEN:
    case PT_REQ_PRINT_BLANK:
    case PT_REQ_PRINT_BLANK_WITH:
      return 1;
    case PT_REQ_QUERY:
      if (room >= (size_t)PT_R_QUERY_RECORD + PT_QUERY_HEADER_SIZE)
        AnswerQuery(r + PT_R_QUERY_RECORD, room - PT_R_QUERY_RECORD);
      return 1;
    case PT_REQ_GET_TARIFF_ERROR_TEXT:
      Text(r, room, PT_R_TARIFF_ERROR_TEXT, "no tariff");
      return 1;
    case PT_REQ_SESSION_GET_CALL:
    case PT_REQ_SESSION_GET_CURRENT_CALL:
      R32(PT_R_VALUE, kCalls[0]);
      return 1;
    case PT_REQ_CALL_GET_STATE:
      R8(PT_R_VALUE, 2);
      return 1;
    case PT_REQ_CALL_GET_PARTY:
      /* Matches the answer to PT_REQ_BLANK_GET_CALL below, which hands out kCalls[1] for party B
         and kCalls[0] otherwise. Change the two together. */
      R8(PT_R_VALUE, handle == kCalls[1] ? 'B' : 'A');
      return 1;
    case PT_REQ_CALL_GET_TIME:
      RF64(PT_R_VALUE, now);
      return 1;
    case PT_REQ_CALL_GET_CHANNEL:
      R32(PT_R_VALUE, 7);
      return 1;
    case PT_REQ_CALL_GET_DIALLED_NUMBER:
    case PT_REQ_CALL_GET_ROUTE_TEXT:
    case PT_REQ_CALL_GET_ANI:
      Text(r, room, PT_R_CALL_TEXT, "84951234567");
      return 1;
    case PT_REQ_CALL_GET_DIAL_ADDRESS:
      R8(PT_R_DIAL_ADDRESS_FLAG, 1);
      return 1;
    case PT_REQ_CALL_GET_CHARGE_INFO:
      R32(PT_R_CHARGE_INFO_NUMBER, 5);
      RF64(PT_R_CHARGE_INFO_END_TIME, now);
      return 1;
    case PT_REQ_CALL_GET_INFO:
      Text(r, room, PT_R_CALL_INFO_TEXT, "info");
      R32(PT_R_CALL_INFO_COUNT, 4);
      return 1;
    case PT_REQ_BLANK_GET_ORDER_NUMBER:
      R32(PT_R_VALUE, 42);
      return 1;
    case PT_REQ_BLANK_GET_ORDER_TIME:
    case PT_REQ_BLANK_GET_TIME:
      RF64(PT_R_VALUE, now);
      return 1;
    case PT_REQ_BLANK_GET_CALL:
      R32(PT_R_BLANK_GET_CALL_HANDLE,
          room > PT_R_BLANK_GET_CALL_PARTY && r[PT_R_BLANK_GET_CALL_PARTY] == 'B' ? kCalls[1]
                                                                                  : kCalls[0]);
      return 1;
    case PT_REQ_BLANK_GET_CONNECTION:
      R32(PT_R_VALUE, kConnections[0]);
      return 1;
    case PT_REQ_BLANK_GET_TAR_CODE:
      Text(r, room, PT_R_TAR_CODE_TEXT, "1");
      return 1;
    case PT_REQ_BLANK_GET_DB_KEY:
      /* The key takes eight bytes, low half first, so these two writes store the value 1. */
      R32(PT_R_DB_KEY_VALUE, 1);
      R32(PT_R_DB_KEY_VALUE + 4, 0);
      return 1;
    case PT_REQ_CONN_GET_STATE:
      R32(PT_R_VALUE, 1);
      return 1;
    case PT_REQ_KEY:
    case PT_REQ_BLANK_GET_STATE:
    case PT_REQ_BLANK_DUPLICATE:
      /* These requests are declined, with the record left as it came. */
      return 0;
    default:
      /* Codes not listed are reported as answered although nothing was written. */
      return 1;
  }
#undef R8
#undef RF64
#undef R32
}

static int32_t PT_CALL Callback(int32_t typeId, uint32_t handle, int32_t code, void* record,
                                int32_t* rc) {
  unsigned char* r = record;
  size_t room = 0;
  int answer;
  uint8_t how;
  (void)typeId;
  /* The bytes of the request record the host may write. */
  if (r != NULL) {
    int32_t size = (int32_t)Get32(r);
    /* A zero or negative size leaves no room, so nothing is written. PT_REQ_CALL_GET_INFO has a
       fixed room instead of the size its record states. */
    room = code == PT_REQ_CALL_GET_INFO ? PT_ROOM_REQ_CALL_INFO : size > 0 ? (size_t)size : 0;
  }
  /* The regular answer is written first, and the input then bends it. It stands as it is for a
     route input, between and after an input's steps, when the input is used up, and at the nesting
     limit. */
  answer = AnswerWell(handle, code, r, room);
  if (!fromInput || input == NULL || Empty(input) || depth >= kMaxDepth) return answer;
  /* Steps below can send messages that make the module call back again. This count ends that
     recursion, and the decrement before the single return after it keeps it balanced. */
  ++depth;
  /* Each bit switches one action. 0x08 frees the newest blank, or handle 0 if there is none; 0x88
     frees a handle chosen by PickHandle; 0x30 runs two further steps. */
  how = U8(input);
  if ((how & 1) != 0) answer = !answer;
  /* Applied over the regular answer and limited to the bytes the request allows; it can change the
     size field as well. */
  if ((how & 2) != 0 && room > 0) Patch(input, r, room);
  if ((how & 4) != 0 && rc != NULL) *rc = (int32_t)U32(input);
  /* From inside the request: free objects (the blank that asks among them, or else the blank
     the input made last), make new blanks, send further messages. */
  if ((how & 8) != 0)
    Free((how & 0x80) != 0 ? PickHandle(input) : blankCount == 0 ? 0 : blanks[blankCount - 1]);
  if ((how & 16) != 0) Step(input);
  if ((how & 32) != 0) Step(input);
  --depth;
  return answer;
}

/* ---- Inputs ---- */

static const char* currentInput = "(none)";

/* A crash in the module: the input it happened in, then the exception's code as exit status. */
static LONG WINAPI Crashed(EXCEPTION_POINTERS* e) {
  fprintf(stderr, "replay_host: exception 0x%08lX at %p in input %s\n",
          (unsigned long)e->ExceptionRecord->ExceptionCode, e->ExceptionRecord->ExceptionAddress,
          currentInput);
  fflush(stderr);
  /* The exit status is 3 for any exception; its code appears in the message above. ExitProcess
     does not return, so the line after it only satisfies the compiler. */
  ExitProcess(3);
  return EXCEPTION_EXECUTE_HANDLER;
}

/* The window messages the module's windows and timers posted, as the host's loop delivers them. */
static void Pump(void) {
  MSG msg;
  /* PeekMessageA does not wait, so the loop ends as soon as this thread's queue is empty. Requests
     the module makes while a message is dispatched get the regular answers, because input is NULL
     by then. */
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

static void RunInput(const unsigned char* data, size_t size) {
  Input in;
  size_t i;
  int op;
  in.data = data;
  in.size = size;
  in.pos = 0;
  input = &in;
  /* An input longer than its steps need is simply left unread after kMaxOps steps. */
  for (op = 0; op < kMaxOps && !Empty(&in); ++op) Step(&in);
  /* The host frees everything the input made: blanks and the objects of its handles. */
  input = NULL;
  while (blankCount > 0) {
    /* Copied first, because Forget shifts the table during the call to Free. */
    uint32_t blank = blanks[0];
    Free(blank);
    /* Removing a refused handle guarantees that the loop ends. Such handles can arise when Send
       reads back a handle field holding bytes from the input. */
    if (blankCount > 0 && blanks[0] == blank) Forget(blank); /* refused: forgotten all the same */
  }
  /* These four loops send 13 messages even for an empty input, so a soak makes progress whatever
     the corpus holds. */
  for (i = 0; i < COUNT(kSessions); ++i) Free(kSessions[i]);
  for (i = 0; i < COUNT(kCalls); ++i) Free(kCalls[i]);
  for (i = 0; i < COUNT(kConnections); ++i) Free(kConnections[i]);
  for (i = 0; i < COUNT(kOrders); ++i) Free(kOrders[i]);
  /* Cleared so that what PickHandle returns does not depend on the inputs run before. */
  staleCount = 0;
  /* Comes after the frees, so that messages posted while objects were being released are delivered
     before the next input. */
  Pump();
}

typedef struct {
  char path[MAX_PATH];
  int fromInput;
  /* Read once before the module starts and kept for all rounds, so file loading does not show up
     in the memory comparison. */
  unsigned char* data;
  size_t size;
} Corpus;

/* Returns 0 if the file cannot be opened or memory runs out. On success the caller owns *data,
   which is not NULL even for an empty file. */
static int ReadFile1(const char* path, unsigned char** data, size_t* size) {
  FILE* f = fopen(path, "rb");
  long n;
  if (f == NULL) return 0;
  fseek(f, 0, SEEK_END);
  n = ftell(f);
  fseek(f, 0, SEEK_SET);
  *data = malloc(n > 0 ? (size_t)n : 1);
  *size = *data != NULL && n > 0 ? fread(*data, 1, (size_t)n, f) : 0;
  fclose(f);
  return *data != NULL;
}

/* Every file of the folders named route=DIR (a well-behaved host) and host=DIR (answers taken
   from the input), in the order the file system lists them. */
static Corpus* LoadCorpora(int argc, char** argv, int first, size_t* count) {
  Corpus* all = NULL;
  size_t n = 0, capacity = 0;
  int a;
  for (a = first; a < argc; ++a) {
    const char* eq = strchr(argv[a], '=');
    char pattern[MAX_PATH];
    WIN32_FIND_DATAA found;
    HANDLE search;
    int answers;
    if (eq == NULL || (strncmp(argv[a], "route=", 6) != 0 && strncmp(argv[a], "host=", 5) != 0)) {
      fprintf(stderr, "replay_host: not route=DIR or host=DIR: %s\n", argv[a]);
      exit(2);
    }
    /* The check above has admitted only the two prefixes, so the first letter is enough to tell
       them apart. */
    answers = argv[a][0] == 'h';
    snprintf(pattern, sizeof pattern, "%s\\*", eq + 1);
    search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
      fprintf(stderr, "replay_host: no folder %s\n", eq + 1);
      exit(2);
    }
    do {
      Corpus* c;
      /* In a do-while loop, continue goes to the condition, so FindNextFileA still moves on. This
         also skips the "." and ".." entries. */
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      if (n == capacity) {
        /* Room for 256 entries at first, then 512, 1024 and so on. The entry's address is taken
           after this step because realloc may move the table. */
        capacity = capacity == 0 ? 256 : capacity * 2;
        all = realloc(all, capacity * sizeof *all);
        if (all == NULL) exit(2);
      }
      c = &all[n];
      snprintf(c->path, sizeof c->path, "%s\\%s", eq + 1, found.cFileName);
      c->fromInput = answers;
      if (!ReadFile1(c->path, &c->data, &c->size)) {
        fprintf(stderr, "replay_host: cannot read %s\n", c->path);
        exit(2);
      }
      ++n;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  *count = n;
  return all;
}

/* The process's private bytes (the commit charge), in KiB. */
static unsigned long PrivateKiB(void) {
  PROCESS_MEMORY_COUNTERS m;
  memset(&m, 0, sizeof m);
  m.cb = sizeof m;
  /* A failed query reports 0 rather than stopping the run. */
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof m)) return 0;
  return (unsigned long)(m.PagefileUsage / 1024);
}

int main(int argc, char** argv) {
  HMODULE library;
  int32_t typeId = 0, rc = 0;
  const char* typeName = NULL;
  unsigned long soak = 0, growthKiB = 1024, startedKiB = 0, startKiB = 0, endKiB = 0;
  unsigned long rounds = 0;
  Corpus* corpora;
  size_t count = 0, i;
  int first = 2;
  if (argc < 3) {
    fprintf(
        stderr,
        "usage: replay_host MODULE.dll [--soak MESSAGES] [--growth KIB] route=DIR|host=DIR...\n");
    return 2;
  }
  /* Options come in pairs before the folders. An option without a value at the very end leaves the
     loop and is then rejected by LoadCorpora as not being a folder. */
  while (first + 1 < argc && strncmp(argv[first], "--", 2) == 0) {
    if (strcmp(argv[first], "--soak") == 0) {
      soak = strtoul(argv[first + 1], NULL, 10);
    } else if (strcmp(argv[first], "--growth") == 0) {
      growthKiB = strtoul(argv[first + 1], NULL, 10);
    } else {
      fprintf(stderr, "replay_host: unknown option %s\n", argv[first]);
      return 2;
    }
    first += 2;
  }
  /* Done before the module is loaded, so a mistyped folder ends the run without starting it. */
  corpora = LoadCorpora(argc, argv, first, &count);
  if (count == 0) {
    fprintf(stderr, "replay_host: no inputs\n");
    return 2;
  }
  /* Installed before LoadLibraryA so that a crash while the module loads is reported too, with
     "(none)" as the input. */
  SetUnhandledExceptionFilter(Crashed);
  /* Suppresses the system's error dialogs, which would hold up an unattended run until someone
     closed them. */
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  library = LoadLibraryA(argv[1]);
  if (library == NULL) {
    fprintf(stderr, "replay_host: cannot load %s: error %lu\n", argv[1],
            (unsigned long)GetLastError());
    return 1;
  }
  /* The step through void (*)(void) avoids compiler warnings about casting between unlike function
     types. */
  Initialize = (PT_InitializeFn)(void (*)(void))GetProcAddress(library, "PT_Initialize");
  Finalize = (PT_FinalizeFn)(void (*)(void))GetProcAddress(library, "PT_Finalize");
  ProcessMessage =
      (PT_ProcessMessageFn)(void (*)(void))GetProcAddress(library, "PT_ProcessMessage");
  if (Initialize == NULL || Finalize == NULL || ProcessMessage == NULL) {
    fprintf(stderr, "replay_host: %s lacks an export\n", argv[1]);
    return 1;
  }
  /* From here on the module holds Callback and may use it; outside an input it receives the
     regular answers. */
  if (Initialize(0, &typeId, &typeName, Callback, &rc) == 0) {
    fprintf(stderr, "replay_host: the module did not start (%ld)\n", (long)rc);
    return 1;
  }
  startedKiB = PrivateKiB();
  do {
    /* The target is checked between inputs, so the last one runs to its end and the final count
       may exceed it. Without a soak the list runs through once. */
    for (i = 0; i < count && (soak == 0 || messages < soak); ++i) {
      currentInput = corpora[i].path;
      fromInput = corpora[i].fromInput;
      RunInput(corpora[i].data, corpora[i].size);
    }
    /* Measured after the first round, so memory the module takes once and keeps is not counted as
       growth. If the target is reached within that round, the baseline is taken at that point. */
    if (++rounds == 1) startKiB = PrivateKiB();
  } while (soak != 0 && messages < soak);
  /* Taken before PT_Finalize, whose clean-up could otherwise hide memory that had piled up. */
  endKiB = PrivateKiB();
  currentInput = "(stopping)";
  if (Finalize(&rc) == 0) {
    fprintf(stderr, "replay_host: the module did not stop (%ld)\n", (long)rc);
    return 1;
  }
  FreeLibrary(library);
  printf("replay_host: %lu inputs, %lu rounds, %lu messages, no crash\n", (unsigned long)count,
         rounds, messages);
  if (soak != 0) {
    printf(
        "replay_host: private memory once started: %lu KiB, after round 1: %lu KiB, after %lu "
        "messages: %lu KiB\n",
        startedKiB, startKiB, messages, endKiB);
    /* Written as a sum because the values are unsigned and memory may have shrunk; a difference
       would then wrap to a huge number. With 20000 KiB at the start and 1024 allowed, 21024 passes
       and 21025 fails. */
    if (endKiB > startKiB + growthKiB) {
      fprintf(stderr, "replay_host: memory grew by %lu KiB (more than %lu)\n", endKiB - startKiB,
              growthKiB);
      return 1;
    }
  }
  for (i = 0; i < count; ++i) free(corpora[i].data);
  free(corpora);
  return 0;
}
