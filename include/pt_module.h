/*
 * pt_module.h: the C interface between an operator workstation (the host) and
 * the "Incoming" blank-type module (pt_Incoming).
 *
 * Conventions
 *  1. Records. Every message and host request carries a message record: int32
 *     Size, int32 ResultCode, byte Success, then the message's own fields from
 *     byte 9. Records are packed (no alignment) and little-endian. Offsets count
 *     from the first byte of the record, header included.
 *  2. Ownership. The host owns the records of the messages it sends; the module
 *     reads and writes them only during PT_ProcessMessage. The module owns the
 *     records of its host requests; the host may use them only during the
 *     callback. Neither side keeps a pointer to the other's record.
 *  3. NULL. Every result-code pointer may be NULL. A message record may be NULL
 *     where a message does not read one (PT_MSG_FREE_OBJECT, PT_MSG_HIDE_FORM
 *     and the blank commands without a minimum size).
 *  4. Errors. No exception or fault crosses this interface. Every export returns
 *     a 32-bit Boolean (0 or 1) and reports through a PT_RC_* result code, both
 *     in the result-code argument and, when the record's header is readable, in
 *     its ResultCode and Success fields; PT_FindResource, which only looks up,
 *     answers NULL instead.
 *  5. Handles are 32-bit everywhere. A blank's handle is an opaque nonzero value
 *     issued by the module in answer to PT_MSG_CREATE_BLANK, always with the
 *     high bit set (0x80000000..0xFFFFFFFF). Host handles (sessions, calls,
 *     connections, orders) are the host's own values and must lie in
 *     1..0x7FFFFFFF; 0 means none.
 *  6. Untrusted records. Every offset, length and count in a record is checked
 *     against the record's Size before anything is read or written; a record
 *     that fails such a check is answered with PT_RC_BAD_RECORD.
 *  7. Texts are single-byte Windows-1251.
 *  8. Threads. The host calls the exports on one thread (its user-interface
 *     thread) and answers host requests on it; it may send messages from inside
 *     a host request, which the module handles at once.
 *  9. The callback's Boolean is read from the low byte of its return value only.
 * 10. Layouts. Every record is written down below as named offsets and sizes
 *     (PT_M_* message fields, PT_R_* host request fields, PT_Q_* query fields,
 *     PT_SIZE_* sizes); docs/protocol.md is the protocol reference built on them.
 *
 * Windows. The module shows its editing form inside the host's application. At
 * PT_Initialize it uses the host's QApplication when the host is a Qt program;
 * otherwise it creates its own on the calling thread (with no DISPLAY nor
 * WAYLAND_DISPLAY and QT_QPA_PLATFORM unset, on Qt's "offscreen" platform).
 * Qt runs on the thread's GLib main context, so a host drives the windows by
 * running any GLib main loop (every GTK program does), the Qt loop, or, in a
 * plain C host, by calling this whenever it is idle:
 *     while (g_main_context_iteration(NULL, FALSE)) {}
 * The host's window. appHandle of PT_Initialize is the host's application
 * window, on X11 its window id (a Qt host may give its own widget's winId()).
 * When it names an existing window, the module's form, its message dialogs and
 * its list chooser are transient for it (WM_TRANSIENT_FOR): they stay above it
 * and have no task-bar entry of their own. 0, or a window that does not exist,
 * leaves them standalone windows.
 * A guest in the host's process. When the module makes its own application,
 * PT_Initialize and PT_Finalize leave the C locale (setlocale) and the
 * environment as the host had them, Qt's own messages go to the module's log,
 * never to stderr (the host's message handler is back after PT_Finalize), and
 * the module writes nothing outside the Logs folder beside the host executable.
 * The window handle the module answers (PT_MSG_BLANK_SHOW, PT_MSG_VIEW_BLANK_DATA)
 * is the form's native window: an X11 window id on X11. The host turns the
 * form's pages with window message PT_WM_NEXT_PAGE, on X11 a ClientMessage
 * sent to that window: type the atom PT_WINDOW_MESSAGE_ATOM, format 32,
 * data.l[0] = PT_WM_NEXT_PAGE, data.l[1] = 0 for the next page, any other
 * value for the previous one (both wrap around).
 *
 * Settings. Key File of section [Language] in the host's settings file (the
 * host executable's path with the extension ".ini") names a language file that
 * translates the module's interface texts; empty or absent, the default, keeps
 * the Russian texts. A relative path is taken from the host executable's
 * folder. The file is read again for each window the module creates; its
 * layout is in docs/protocol.md, "The language file".
 */
#ifndef PT_MODULE_H
#define PT_MODULE_H

#include <stdint.h>

/* The version of this interface: the exports, their records and codes. It changes only when a
   host built against an older version could no longer load or drive the module. */
#define PT_MODULE_ABI_VERSION 1

/* The form's window message (see "Windows" above). */
#define PT_WM_NEXT_PAGE 0x07E8
#define PT_WINDOW_MESSAGE_ATOM "_PT_WINDOW_MESSAGE"

#if defined(_WIN32) && !defined(_WIN64)
#define PT_CALL __stdcall
#else
#define PT_CALL
#endif

#if defined(_WIN32)
#if defined(PT_BUILDING_MODULE)
/* The module's .def file exports these by their plain names (no PT_Initialize@20). */
#define PT_EXPORT
#else
#define PT_EXPORT __declspec(dllimport)
#endif
#else
#define PT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The host callback: a request about the object `handle` (0 for module-level
   requests and queries). Returns a Boolean in its low byte. */
typedef int32_t(PT_CALL* PT_HostCallback)(int32_t blankTypeId, uint32_t handle, int32_t requestCode,
                                          void* record, int32_t* resultCode);

/* Starts the module: opens its log, creates its registry and form, keeps the
   callback. Writes the blank type number and a pointer to its Windows-1251 name
   (valid while the library is loaded; never freed by the host). A start that
   fails leaves the module stopped, and the host may call it again; a start
   while the module runs is refused with PT_RC_FAILED and changes nothing. */
PT_EXPORT int32_t PT_CALL PT_Initialize(uintptr_t appHandle, int32_t* typeId, const char** typeName,
                                        PT_HostCallback hostCallback, int32_t* resultCode);
/* Stops the module: drops the callback, frees the form and every object still
   registered, closes the log. Until the next PT_Initialize, PT_MSG_CREATE_BLANK
   answers PT_RC_CREATE_FAILED, a blank handle from before answers
   PT_RC_NO_OBJECT, and the class messages (template ids and help, type option)
   answer as before. */
PT_EXPORT int32_t PT_CALL PT_Finalize(int32_t* resultCode);
/* Hands one message to the module. */
PT_EXPORT int32_t PT_CALL PT_ProcessMessage(uint32_t handle, int32_t messageCode,
                                            void* messageRecord, int32_t* resultCode);

typedef int32_t(PT_CALL* PT_InitializeFn)(uintptr_t, int32_t*, const char**, PT_HostCallback,
                                          int32_t*);
typedef int32_t(PT_CALL* PT_FinalizeFn)(int32_t*);
typedef int32_t(PT_CALL* PT_ProcessMessageFn)(uint32_t, int32_t, void*, int32_t*);

/* ---- Information-panel templates ----
   The module carries the HTML templates of the host's information panel as resources: under
   each of the types "TEMPLATE_HTML_800", "TEMPLATE_HTML_1024" and "TEMPLATE_HTML_1280" (one per
   screen width) the names "PT_ACCOUNT_NFO", "PT_CONFERENCE_NFO", "PT_CREDIT_NFO",
   "PT_CRMPROC_NFO", "PT_GSTKCHECK_NFO", "PT_GSTKPIN_NFO", "PT_PINCODE_NFO", "PT_SERVICEEX_NFO",
   "PT_SERVICE_NFO", "PT_SPRAVKACRE_NFO", "PT_SPRAVKAPIN_NFO", "PT_TICKET_NFO",
   "PT_TLGACCOUNT_NFO" and "PT_TLGCREDIT_NFO", all of language PT_PANEL_LANGUAGE. Each is an HTML
   document in Windows-1251, lines ended by LF, with no terminating NUL; the host fills its
   placeholders, a "%" and a name with an optional bracketed display format ("%Account_ID",
   "%Account_Summ[0.000]"). The module never reads them itself. */
enum { PT_PANEL_LANGUAGE = 1033 };
/* Answers the bytes of the resource of this type, name and language and writes their count to
   *size. Type and name are compared without regard to ASCII letter case. Answers NULL and writes
   0 when there is no such resource, or type or name is NULL; size may be NULL. The bytes are the
   module's: read-only, valid while the library is loaded. Callable at any time, before
   PT_Initialize and after PT_Finalize included. */
PT_EXPORT const void* PT_CALL PT_FindResource(const char* type, const char* name, uint16_t language,
                                              uint32_t* size);
typedef const void*(PT_CALL* PT_FindResourceFn)(const char*, const char*, uint16_t, uint32_t*);

/* ---- Result codes ---- */
enum {
  PT_RC_OK = 0,              /* done */
  PT_RC_EXCEPTION = 1,       /* an error was caught; for queries: the host did not answer */
  PT_RC_FAILED = 2,          /* no record, or the operation failed */
  PT_RC_NOT_HANDLED = 3,     /* message code not handled */
  PT_RC_NO_OBJECT = 4,       /* the addressed blank (or the blank class) is not there */
  PT_RC_UNKNOWN_FIELD = 6,   /* a field read or write named an unknown field type */
  PT_RC_BAD_RECORD = 7,      /* Size too small, or an offset/size in the record out of bounds */
  PT_RC_NO_HOST = 10,        /* a host request was refused: no host callback */
  PT_RC_VIEW_FAILED = 101,   /* showing blank data in the form failed */
  PT_RC_HIDE_FAILED = 102,   /* hiding the form failed */
  PT_RC_CREATE_FAILED = 201, /* a blank could not be created or loaded */
  PT_RC_FIELD_FAILED = 601   /* an error while evaluating a template value */
};

/* ---- Record layouts ----
   Every record is written down once below: its fields' offsets, counted from the record's first
   byte (header included), and its size. Names:
     PT_SIZE_<record>          the record's size, or the minimum Size the module accepts
     PT_M_<message>_<field>    a field of a message record (the host builds it, the module answers)
     PT_R_<request>_<field>    a field of a host request record (the module builds it, the host
                               answers)
     PT_Q_<function>_<field>   a field of a query record (the payload of PT_REQ_QUERY)
     <field>_CHARS             the most characters of a text field; the writer ends a shorter
                               text with a NUL where its area has room (a string[n] has its
                               length byte before them)
   Each field's comment gives its type and direction. Types: int32, uint32, uint16, byte, int64
   (all little-endian); handle (uint32); date-time (IEEE double: days since 30 December 1899, the
   fraction being the time of day; 2.5 is 1 January 1900, 12:00); money (int64 in 1/10000 of the
   currency unit); char[n] (n bytes of Windows-1251 text, read up to the first NUL or the n-th
   byte); string[n] (one length byte, then at most n characters; longer texts are cut). "in" is
   written by the side that builds the record, "out" by the side that answers it; "in/out" both.
   Bytes that no name covers are zero in records the module builds. */

/* Compile-time checks of the layouts (C++11 and C11; no check in C99). */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define PT_LAYOUT_CHECK(cond) static_assert(cond, #cond);
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define PT_LAYOUT_CHECK(cond) _Static_assert(cond, #cond);
#else
#define PT_LAYOUT_CHECK(cond)
#endif

/* ---- Record header ---- */
enum {
  PT_HDR_SIZE = 0,        /* int32 Size */
  PT_HDR_RESULT_CODE = 4, /* int32 ResultCode */
  PT_HDR_SUCCESS = 8,     /* byte Success */
  PT_HDR_LENGTH = 9       /* the smallest record */
};

/* ---- Object and class messages (handle: see each) ---- */
enum {
  PT_MSG_FREE_OBJECT = 1,        /* handle: any registered handle; record not read */
  PT_MSG_CREATE_BLANK = 2,       /* min 37 */
  PT_MSG_GET_TEMPLATE_VALUE = 3, /* min 66 */
  PT_MSG_GET_TEMPLATE_IDS = 4,   /* min 14 */
  PT_MSG_GET_TEMPLATE_HELP = 5,  /* min 21 */
  PT_MSG_GET_TYPE_OPTION = 6     /* min 13 */
};

/* PT_MSG_CREATE_BLANK: a new blank, or one loaded from its saved state. Handle not used. */
enum {
  PT_M_CREATE_BLANK_HOST_HANDLE = 9,  /* handle in: the host's handle of the order */
  PT_M_CREATE_BLANK_SESSION = 13,     /* handle in: the operator session the blank belongs to */
  PT_M_CREATE_BLANK_KEY_LO = 17,      /* int32 in: database key, low half (record number) */
  PT_M_CREATE_BLANK_KEY_HI = 21,      /* int32 in: database key, high half (bits 0-3: database) */
  PT_M_CREATE_BLANK_DATA_LENGTH = 25, /* int32 in: bytes of saved state; not positive: none */
  PT_M_CREATE_BLANK_DATA_OFFSET = 29, /* int32 in: their offset in this record; not positive:
                                         none */
  PT_M_CREATE_BLANK_HANDLE = 33,      /* handle out: the new blank's handle, 0 when it failed */
  PT_SIZE_CREATE_BLANK = 37
};
PT_LAYOUT_CHECK(PT_M_CREATE_BLANK_HANDLE + 4 == PT_SIZE_CREATE_BLANK)

/* PT_MSG_GET_TEMPLATE_VALUE: the value of one print-template placeholder. Handle not used. */
enum {
  PT_M_GET_TEMPLATE_VALUE_BLANK = 9,        /* handle in: the blank (from PT_MSG_CREATE_BLANK) */
  PT_M_GET_TEMPLATE_VALUE_NAME = 13,        /* char[33] in: the placeholder without its "%" */
  PT_M_GET_TEMPLATE_VALUE_NAME_CHARS = 33,  /* 46..53: not read */
  PT_M_GET_TEMPLATE_VALUE_BUFFER_SIZE = 54, /* int32 in: bytes of the value record, positive */
  PT_M_GET_TEMPLATE_VALUE_BUFFER = 58,      /* int32 in: offset of the value record, positive */
  PT_M_GET_TEMPLATE_VALUE_TEMPLATE = 62,    /* int32 in: template id (PT_INCOMING_TEMPLATE_ID) */
  PT_SIZE_GET_TEMPLATE_VALUE = 66
};
PT_LAYOUT_CHECK(PT_M_GET_TEMPLATE_VALUE_TEMPLATE + 4 == PT_SIZE_GET_TEMPLATE_VALUE)

/* The value record the host places at PT_M_GET_TEMPLATE_VALUE_BUFFER. */
enum {
  PT_VALUE_TYPE = 0,   /* byte out: PT_VALUE_TEXT, PT_VALUE_INT or PT_VALUE_DATE_TIME */
  PT_VALUE_LENGTH = 1, /* uint16 in: room for the data in bytes; out: data bytes written */
  PT_VALUE_DATA = 3,   /* out: the text's characters (no NUL), an int32 or a date-time */
  PT_VALUE_HEADER_SIZE = 3
};
enum { PT_VALUE_TEXT = 1, PT_VALUE_INT = 2, PT_VALUE_DATE_TIME = 5 };

/* PT_MSG_GET_TEMPLATE_IDS: the print templates the blank class offers. Handle not used. */
enum {
  PT_M_GET_TEMPLATE_IDS_BYTES = 9, /* int32 in: room at PT_M_GET_TEMPLATE_IDS_LIST in bytes;
                                      out: bytes used, or bytes needed when the room is short */
  PT_M_GET_TEMPLATE_IDS_LIST = 13, /* int32[] out: template ids */
  PT_SIZE_GET_TEMPLATE_IDS = 14
};

/* PT_MSG_GET_TEMPLATE_HELP: the text that lists a template's placeholders. Handle not used. */
enum {
  PT_M_GET_TEMPLATE_HELP_TEMPLATE = 9,  /* int32 in: template id */
  PT_M_GET_TEMPLATE_HELP_CAPACITY = 13, /* int32 in: most characters to write; out: the text's
                                           length when shorter */
  PT_M_GET_TEMPLATE_HELP_TEXT = 17,     /* int32 in: offset of a buffer of CAPACITY + 1 bytes;
                                           out there: the text and a NUL */
  PT_SIZE_GET_TEMPLATE_HELP = 21
};
PT_LAYOUT_CHECK(PT_M_GET_TEMPLATE_HELP_TEXT + 4 == PT_SIZE_GET_TEMPLATE_HELP)

/* PT_MSG_GET_TYPE_OPTION. Handle not used. */
enum {
  PT_M_GET_TYPE_OPTION_VALUE = 9, /* int32 out: the blank class's type option (-1) */
  PT_SIZE_GET_TYPE_OPTION = 13
};

/* ---- Form messages (handle not used) ---- */
enum {
  PT_MSG_VIEW_BLANK_DATA = 0x50001,    /* min 21 */
  PT_MSG_HIDE_FORM = 0x50002,          /* record not read */
  PT_MSG_GET_FORM_ORIGIN = 0x50003,    /* min 17 */
  PT_MSG_DESCRIBE_BLANK_DATA = 0x50004 /* min 1046 */
};

/* PT_MSG_VIEW_BLANK_DATA: shows a saved blank read-only in the module's form. */
enum {
  PT_M_VIEW_BLANK_DATA_WINDOW = 9,       /* uint32 out: the form's window handle */
  PT_M_VIEW_BLANK_DATA_DATA_LENGTH = 13, /* int32 in: bytes of saved state; not positive: none */
  PT_M_VIEW_BLANK_DATA_DATA_OFFSET = 17, /* int32 in: their offset in this record; 0: none */
  PT_SIZE_VIEW_BLANK_DATA = 21
};
PT_LAYOUT_CHECK(PT_M_VIEW_BLANK_DATA_DATA_OFFSET + 4 == PT_SIZE_VIEW_BLANK_DATA)

/* PT_MSG_GET_FORM_ORIGIN: the screen point where the form's content begins. */
enum {
  PT_M_GET_FORM_ORIGIN_X = 9,  /* int32 out */
  PT_M_GET_FORM_ORIGIN_Y = 13, /* int32 out */
  PT_SIZE_GET_FORM_ORIGIN = 17
};

/* PT_MSG_DESCRIBE_BLANK_DATA: a one-line description of a saved blank. */
enum {
  PT_M_DESCRIBE_BLANK_DATA_TEXT = 9,           /* char[1025] out: the description and a NUL */
  PT_M_DESCRIBE_BLANK_DATA_TEXT_CHARS = 1024,  /* 1034..1037: not used */
  PT_M_DESCRIBE_BLANK_DATA_DATA_LENGTH = 1038, /* int32 in: bytes of saved state */
  PT_M_DESCRIBE_BLANK_DATA_DATA_OFFSET = 1042, /* int32 in: their offset in this record; 0: none */
  PT_SIZE_DESCRIBE_BLANK_DATA = 1046
};
PT_LAYOUT_CHECK(PT_M_DESCRIBE_BLANK_DATA_DATA_OFFSET + 4 == PT_SIZE_DESCRIBE_BLANK_DATA)

/* ---- Blank commands (handle: the blank handle from PT_MSG_CREATE_BLANK) ----
   "min" is the smallest Size the command accepts; the records follow the codes. A Boolean answer
   is written as an int32 0 or 1 at PT_M_BLANK_VALUE. */
enum {
  PT_MSG_BLANK_SAVE = 0x30001,              /* min 14: PT_M_BLANK_SAVE_* */
  PT_MSG_BLANK_GET_FIELD = 0x30002,         /* min 21: PT_M_BLANK_FIELD_* */
  PT_MSG_BLANK_SET_FIELD = 0x30003,         /* min 21: PT_M_BLANK_FIELD_* */
  PT_MSG_BLANK_CAN_CLOSE = 0x3000F,         /* min 13: Boolean out */
  PT_MSG_BLANK_CAN_CHANGE_CALL = 0x30010,   /* min 13: byte party letter in; Boolean out */
  PT_MSG_BLANK_HAS_CALL = 0x30011,          /* min 13: byte party letter in; Boolean out */
  PT_MSG_BLANK_TRANSLATE_NUMBER = 0x30012,  /* min 204: PT_M_BLANK_TRANSLATE_NUMBER_* */
  PT_MSG_BLANK_UPDATE_FORM_STATE = 0x30014, /* no record */
  PT_MSG_BLANK_REFRESH_FORM = 0x30015,      /* no record */
  PT_MSG_BLANK_TIMER = 0x30016,             /* no record */
  PT_MSG_BLANK_EVENT17 = 0x30017,           /* min 13: int32 in; the incoming blank ignores it */
  PT_MSG_BLANK_ATTACH_CALL = 0x30018,       /* min 13: call handle in */
  PT_MSG_BLANK_DETACH_CALL = 0x30019,       /* min 13: call handle in */
  PT_MSG_BLANK_CALL_EVENT = 0x3001A,        /* min 17: PT_M_BLANK_CALL_EVENT_* */
  PT_MSG_BLANK_CALL_INFO = 0x3001B,         /* min 13: call handle in */
  PT_MSG_BLANK_CALL_STATE = 0x3001C,        /* min 13: call handle in */
  PT_MSG_BLANK_CALL_KIND = 0x3001D,         /* min 13: call handle in */
  PT_MSG_BLANK_CAN_CONNECT_CALL = 0x3001E,  /* min 13: call handle in; Boolean out */
  PT_MSG_BLANK_GET_DIAL_LIST = 0x3001F,     /* min 4425: PT_M_BLANK_GET_DIAL_LIST_* */
  PT_MSG_BLANK_CAN_PROCEED = 0x30020,       /* min 13: Boolean out */
  PT_MSG_BLANK_DIAL_START = 0x30021,        /* no record */
  PT_MSG_BLANK_CHECK_TALK_LIMIT = 0x30022,  /* min 13: Boolean out */
  PT_MSG_BLANK_DIAL_END = 0x30023,          /* no record */
  PT_MSG_BLANK_CAN_START_TALK = 0x30024,    /* min 13: Boolean out */
  PT_MSG_BLANK_TALK_START = 0x30025,        /* no record */
  PT_MSG_BLANK_TALK_CONTINUE = 0x30026,     /* min 13: byte in */
  PT_MSG_BLANK_TALK_END = 0x30027,          /* min 14: PT_M_BLANK_TALK_END_* */
  PT_MSG_BLANK_SHOW = 0x30028,              /* min 13: int32 field number in; window handle out */
  PT_MSG_BLANK_RELEASE_FORM = 0x30029,      /* no record */
  PT_MSG_BLANK_GET_CAPTION = 0x3002A,       /* min 114: PT_M_BLANK_GET_CAPTION_* */
  PT_MSG_BLANK_GET_PARTY_INFO = 0x3002B,    /* min 119: PT_M_BLANK_GET_PARTY_INFO_* */
  PT_MSG_BLANK_EVENT2C = 0x3002C,           /* no record */
  PT_MSG_BLANK_CALL_EVENT2D = 0x3002D,      /* min 13: call handle in */
  PT_MSG_BLANK_GET_EXTRA_VALUE = 0x3002E,   /* min 13: int32 out */
  PT_MSG_BLANK_CAN_ARCHIVATE = 0x30033,     /* min 13: Boolean out */
  PT_MSG_BLANK_CAN_ANNULATE = 0x30034,      /* min 13: Boolean out */
  PT_MSG_BLANK_CAN_POSTPONE = 0x30035,      /* min 13: Boolean out */
  PT_MSG_BLANK_ARCHIVATE = 0x3003D,         /* min 13: Boolean out (0 when it may not; logged) */
  PT_MSG_BLANK_ANNULATE = 0x3003E,          /* min 13: Boolean out (0 when it may not; logged) */
  PT_MSG_BLANK_POSTPONE = 0x3003F,          /* min 13: Boolean out (0 when it may not; logged) */
  PT_MSG_BLANK_VALUES = 0x30040,            /* min 22, and 18 + 4 * count: PT_M_BLANK_VALUES_* */
  PT_MSG_BLANK_GET_STATE_CODE = 0x30041,    /* min 13: int32 out */
  PT_MSG_BLANK_CAN_ACCEPT_CALL = 0x30042    /* min 13: call handle in; Boolean out */
};

/* The one field of the 13-byte blank commands: an int32, a call handle or a byte party letter
   ('A' the calling party, 'B' the called party) in, or an int32 or a Boolean out. */
enum { PT_M_BLANK_VALUE = 9, PT_SIZE_BLANK_VALUE = 13 };

/* PT_MSG_BLANK_SAVE: the blank's saved state (the state text, see docs/protocol.md). */
enum {
  PT_M_BLANK_SAVE_LENGTH = 9,  /* int32 in: bytes the host provides from PT_M_BLANK_SAVE_BUFFER;
                                  out: the text's length, also when it did not fit (Success 0) */
  PT_M_BLANK_SAVE_BUFFER = 13, /* out: the state text, Windows-1251, no NUL */
  PT_SIZE_BLANK_SAVE = 14
};

/* PT_MSG_BLANK_GET_FIELD and PT_MSG_BLANK_SET_FIELD: the field record. */
enum {
  PT_M_BLANK_FIELD_TYPE = 9,         /* int32 in: a PT_FIELD_* type */
  PT_M_BLANK_FIELD_LENGTH = 13,      /* int32 get: room of the data area in (a text needs its
                                        length + 1), the value's length out (also on refusal);
                                        set: not read */
  PT_M_BLANK_FIELD_DATA_OFFSET = 17, /* int32 in: offset of the data area in this record;
                                        get: 0 asks only for the length */
  PT_SIZE_BLANK_FIELD = 21
};
/* Field types. Get: the value written to the data area; set: the value read from it. */
enum {
  PT_FIELD_PROC_TIME = 2,       /* date-time (8 bytes); get only */
  PT_FIELD_HOST_TAG = 3,        /* int32; get only */
  PT_FIELD_TALK_DURATION = 4,   /* int32 seconds; get and set */
  PT_FIELD_TALK_LIMIT = 5,      /* int32 seconds, 2147483647: no limit; get only */
  PT_FIELD_IS_SHOWN = 6,        /* int32 1 or 0; get only */
  PT_FIELD_PARTIES = 7,         /* text and a NUL; get only */
  PT_FIELD_USER_VALUE1 = 8,     /* int32; get and set */
  PT_FIELD_USER_VALUE2 = 9,     /* int32; get and set */
  PT_FIELD_SESSION_HANDLE = 10, /* int32 session handle; set only */
  PT_FIELD_DEST_NUMBER = 11,    /* text and a NUL; get only */
  PT_FIELD_SOURCE_NUMBER = 12,  /* text and a NUL; get only */
  PT_FIELD_COST = 13,           /* double, whole currency units (8 bytes); get only */
  PT_FIELD_STATUS = 14,         /* int32; get only */
  PT_FIELD_ZAK_DUR = 15,        /* int32 seconds, -1: none; get only */
  PT_FIELD_EXEC_TIME = 16,      /* date-time (8 bytes); get only */
  PT_FIELD_PARTY_VALUE = 17,    /* int32 and party letter (5 bytes, a NUL after them on get);
                                   get and set */
  PT_FIELD_PARTY_VALUE2 = 18    /* as PT_FIELD_PARTY_VALUE; get only */
};
/* Inside the data area of PT_FIELD_PARTY_VALUE and PT_FIELD_PARTY_VALUE2. */
enum {
  PT_FIELD_DATA_PARTY_VALUE = 0,  /* int32: get out, set in */
  PT_FIELD_DATA_PARTY_LETTER = 4, /* byte in: the party letter */
  PT_FIELD_DATA_PARTY_WIDTH = 5
};

/* PT_MSG_BLANK_TRANSLATE_NUMBER: a number in the forms the exchange dials and tariffs. */
enum {
  PT_M_BLANK_TRANSLATE_NUMBER_TEXT = 9,            /* string[64] in: the number */
  PT_M_BLANK_TRANSLATE_NUMBER_THIRD_FORM = 74,     /* string[64] out */
  PT_M_BLANK_TRANSLATE_NUMBER_TARIFF_NUMBER = 139, /* string[64] out */
  PT_M_BLANK_TRANSLATE_NUMBER_CHARS = 64,
  PT_SIZE_BLANK_TRANSLATE_NUMBER = 204
};
PT_LAYOUT_CHECK(PT_M_BLANK_TRANSLATE_NUMBER_TEXT + 1 + PT_M_BLANK_TRANSLATE_NUMBER_CHARS ==
                PT_M_BLANK_TRANSLATE_NUMBER_THIRD_FORM)
PT_LAYOUT_CHECK(PT_M_BLANK_TRANSLATE_NUMBER_THIRD_FORM + 1 + PT_M_BLANK_TRANSLATE_NUMBER_CHARS ==
                PT_M_BLANK_TRANSLATE_NUMBER_TARIFF_NUMBER)
PT_LAYOUT_CHECK(PT_M_BLANK_TRANSLATE_NUMBER_TARIFF_NUMBER + 1 + PT_M_BLANK_TRANSLATE_NUMBER_CHARS ==
                PT_SIZE_BLANK_TRANSLATE_NUMBER)

/* PT_MSG_BLANK_CALL_EVENT. */
enum {
  PT_M_BLANK_CALL_EVENT_CALL = 9,   /* handle in: the call */
  PT_M_BLANK_CALL_EVENT_VALUE = 13, /* int32 in: the event */
  PT_SIZE_BLANK_CALL_EVENT = 17
};

/* PT_MSG_BLANK_GET_DIAL_LIST: the numbers to dial for one party. */
enum {
  PT_M_BLANK_GET_DIAL_LIST_PARTY = 9, /* byte in: party letter */
  PT_M_BLANK_GET_DIAL_LIST_LIST = 10, /* out: the dial-address list (PT_DIAL_LIST_*) */
  PT_SIZE_BLANK_GET_DIAL_LIST = 4425
};

/* PT_MSG_BLANK_TALK_END. */
enum {
  PT_M_BLANK_TALK_END_VALUE = 9, /* int32 in: the host's own; not read by the incoming blank */
  PT_M_BLANK_TALK_END_FLAG = 13, /* byte in: the host's own; not read by the incoming blank */
  PT_SIZE_BLANK_TALK_END = 14
};

/* PT_MSG_BLANK_GET_CAPTION: a caption of the blank for the host's lists. */
enum {
  PT_M_BLANK_GET_CAPTION_INDEX = 9, /* int32 in: which caption */
  PT_M_BLANK_GET_CAPTION_TEXT = 13, /* string[100] out */
  PT_M_BLANK_GET_CAPTION_CHARS = 100,
  PT_SIZE_BLANK_GET_CAPTION = 114
};
PT_LAYOUT_CHECK(PT_M_BLANK_GET_CAPTION_TEXT + 1 + PT_M_BLANK_GET_CAPTION_CHARS ==
                PT_SIZE_BLANK_GET_CAPTION)

/* PT_MSG_BLANK_GET_PARTY_INFO: one line about a party. */
enum {
  PT_M_BLANK_GET_PARTY_INFO_LINE = 9,   /* int32 in: line number */
  PT_M_BLANK_GET_PARTY_INFO_PARTY = 13, /* byte in: party letter */
  PT_M_BLANK_GET_PARTY_INFO_TEXT = 14,  /* string[100] out */
  PT_M_BLANK_GET_PARTY_INFO_CHARS = 100,
  PT_SIZE_BLANK_GET_PARTY_INFO = 119
};
PT_LAYOUT_CHECK(PT_M_BLANK_GET_PARTY_INFO_TEXT + 1 + PT_M_BLANK_GET_PARTY_INFO_CHARS <=
                PT_SIZE_BLANK_GET_PARTY_INFO)

/* PT_MSG_BLANK_VALUES: Size at least PT_M_BLANK_VALUES_ARRAY + 4 * count. */
enum {
  PT_M_BLANK_VALUES_VALUE = 9,  /* int32 in */
  PT_M_BLANK_VALUES_FLAG = 13,  /* byte in */
  PT_M_BLANK_VALUES_COUNT = 14, /* int32 in: number of values, not negative */
  PT_M_BLANK_VALUES_ARRAY = 18, /* int32[count] in */
  PT_SIZE_BLANK_VALUES = 22
};

/* ---- Dial-address entry and list ----
   The entry (401 bytes) describes one number to dial; it travels whole in
   PT_REQ_CALL_GET_DIAL_ADDRESS, PT_REQ_CALL_SET_DIAL_ADDRESS and the list of
   PT_MSG_BLANK_GET_DIAL_LIST. Bytes without a name are carried unchanged. */
enum {
  PT_DIAL_CHANNEL = 0,  /* int32: channel of the call that will dial, -1: none */
  PT_DIAL_ADDR_ID1 = 4, /* int32: first address identifier, -2: unknown */
  PT_DIAL_ADDR_ID2 = 8, /* int32: second address identifier, -2: unknown */
  PT_DIAL_NUMBER = 12,  /* string[32]: the number to dial */
  PT_DIAL_NUMBER_CHARS = 32,
  PT_DIAL_FLAG_45 = 45,     /* byte: 0 in entries the module builds; 0 in the host's entry of
                               a call: the blank takes the call's dialled number */
  PT_DIAL_LONG_NUMBER = 46, /* string[100]: the number to dial, long form */
  PT_DIAL_LONG_NUMBER_CHARS = 100,
  PT_DIAL_FLAG_147 = 147,     /* byte: 0 in entries the module builds; 148..197 not used */
  PT_DIAL_SHOWN_NUMBER = 198, /* string[50]: the number as shown */
  PT_DIAL_SHOWN_NUMBER_CHARS = 50,
  PT_DIAL_NAME = 249, /* string[50]: the party's name; 300..400 not used */
  PT_DIAL_NAME_CHARS = 50,
  PT_DIAL_ADDRESS_SIZE = 401
};
PT_LAYOUT_CHECK(PT_DIAL_NUMBER + 1 + PT_DIAL_NUMBER_CHARS == PT_DIAL_FLAG_45)
PT_LAYOUT_CHECK(PT_DIAL_LONG_NUMBER + 1 + PT_DIAL_LONG_NUMBER_CHARS == PT_DIAL_FLAG_147)
PT_LAYOUT_CHECK(PT_DIAL_SHOWN_NUMBER + 1 + PT_DIAL_SHOWN_NUMBER_CHARS == PT_DIAL_NAME)
PT_LAYOUT_CHECK(PT_DIAL_NAME + 1 + PT_DIAL_NAME_CHARS + 101 == PT_DIAL_ADDRESS_SIZE)
/* The list: the entries in use, then eleven slots of which at most ten are ever used. */
enum {
  PT_DIAL_LIST_COUNT = 0,   /* int32: entries in use */
  PT_DIAL_LIST_ENTRIES = 4, /* PT_DIAL_LIST_SLOTS entries of PT_DIAL_ADDRESS_SIZE bytes */
  PT_DIAL_LIST_SLOTS = 11,
  PT_DIAL_ADDRESS_LIST_MAX = 10,
  PT_DIAL_ADDRESS_LIST_SIZE = 4415
};
PT_LAYOUT_CHECK(PT_DIAL_LIST_ENTRIES + PT_DIAL_LIST_SLOTS * 401 == PT_DIAL_ADDRESS_LIST_SIZE)
PT_LAYOUT_CHECK(PT_M_BLANK_GET_DIAL_LIST_LIST + 4415 == PT_SIZE_BLANK_GET_DIAL_LIST)

/* ---- Host requests: module level (handle 0 unless said) ----
   The module builds every request record zero-filled with its Size set. A request the host
   answers false (or does not know) leaves the module's default; out fields are read only after
   true. */
enum {
  PT_REQ_KEY = 1,                        /* size 16: PT_R_KEY_* */
  PT_REQ_IS_HOST_BUSY = 2,               /* size 13: int32 out, nonzero: busy */
  PT_REQ_GET_SESSION = 3,                /* size 13: session handle out */
  PT_REQ_GET_PARAM = 5,                  /* size 21 (number) or 32790 (text): PT_R_GET_PARAM_* */
  PT_REQ_FORM_SHOWN = 6,                 /* no record */
  PT_REQ_FORM_HIDDEN = 7,                /* no record */
  PT_REQ_PRINT_BLANK = 8,                /* size 17; handle: the blank's host handle */
  PT_REQ_PRINT_BLANK_WITH = 11,          /* size 17 */
  PT_REQ_QUERY = 0x50001,                /* size QSize + 14: PT_R_QUERY_* */
  PT_REQ_GET_TARIFF_ERROR_TEXT = 0x50002 /* size 1046: PT_R_TARIFF_ERROR_* */
};
enum {
  PT_SIZE_REQ_KEY = 16,
  PT_SIZE_REQ_INT = 13, /* every request answering or giving one int32/handle/byte at 9 */
  PT_SIZE_REQ_DATE = 17,
  PT_SIZE_REQ_GET_PARAM = 21,
  PT_SIZE_REQ_GET_PARAM_TEXT = 32790,
  PT_SIZE_REQ_PRINT_BLANK = 17,
  PT_SIZE_REQ_TARIFF_ERROR_TEXT = 1046,
};

/* The one field of every request of PT_SIZE_REQ_INT bytes (an int32, a handle or a byte, in or
   out as the request says) and of PT_SIZE_REQ_DATE bytes (a date-time out). */
enum { PT_R_VALUE = 9 };

/* PT_REQ_KEY: a key the module's form does not handle itself. */
enum {
  PT_R_KEY_CODE = 9,    /* uint16 in/out: the virtual key code; the host may change or clear it */
  PT_R_KEY_SHIFT = 11,  /* int32 in: PT_SHIFT_* bits */
  PT_R_KEY_HANDLED = 15 /* byte out: 1 when the host consumed the key */
};
PT_LAYOUT_CHECK(PT_R_KEY_HANDLED + 1 == PT_SIZE_REQ_KEY)
enum {
  PT_SHIFT_SHIFT = 1,
  PT_SHIFT_ALT = 2,
  PT_SHIFT_CTRL = 4,
  PT_SHIFT_LEFT_BUTTON = 8,
  PT_SHIFT_RIGHT_BUTTON = 16,
  PT_SHIFT_MIDDLE_BUTTON = 32,
  PT_SHIFT_DOUBLE_CLICK = 64
};

/* PT_REQ_GET_PARAM: one host parameter, numeric (PT_SIZE_REQ_GET_PARAM) or text
   (PT_SIZE_REQ_GET_PARAM_TEXT; the last four bytes stay 0). */
enum {
  PT_R_GET_PARAM_NUMBER = 9, /* int32 in: a PT_PARAM_* number */
  PT_R_GET_PARAM_ROOM = 13,  /* int32 in: PT_R_GET_PARAM_INT_ROOM or PT_R_GET_PARAM_TEXT_ROOM */
  PT_R_GET_PARAM_VALUE = 17, /* int32 out, or char[32768] out: a text and a NUL */
  PT_R_GET_PARAM_INT_ROOM = 4,
  PT_R_GET_PARAM_TEXT_ROOM = 32768
};
PT_LAYOUT_CHECK(PT_R_GET_PARAM_VALUE + 4 == PT_SIZE_REQ_GET_PARAM)
PT_LAYOUT_CHECK(PT_R_GET_PARAM_VALUE + PT_R_GET_PARAM_TEXT_ROOM + 1 + 4 ==
                PT_SIZE_REQ_GET_PARAM_TEXT)
/* Host parameters asked with PT_REQ_GET_PARAM. */
enum {
  PT_PARAM_OPERATOR_ID = 1,     /* default -1 */
  PT_PARAM_OPERATOR_VALUE2 = 3, /* default -1 */
  PT_PARAM_CALLING_POINT = 4,   /* default 0 */
  PT_PARAM_WARN_TIME = 101,     /* default 30 seconds */
  PT_PARAM_DIAL_VALUE = 103,    /* default -1 */
  PT_PARAM_ACCESS_PREFIX = 111  /* text, default "8" */
};

/* PT_REQ_PRINT_BLANK and PT_REQ_PRINT_BLANK_WITH. */
enum {
  PT_R_PRINT_BLANK_HANDLE = 9,   /* handle in: the module's blank handle (as from
                                    PT_MSG_CREATE_BLANK), for PT_MSG_GET_TEMPLATE_VALUE */
  PT_R_PRINT_BLANK_TEMPLATE = 13 /* int32 in: template id (PT_REQ_PRINT_BLANK) or the caller's
                                    value (PT_REQ_PRINT_BLANK_WITH) */
};
PT_LAYOUT_CHECK(PT_R_PRINT_BLANK_TEMPLATE + 4 == PT_SIZE_REQ_PRINT_BLANK)

/* PT_REQ_QUERY: a directory or tariff query. */
enum {
  PT_R_QUERY_QSIZE = 9,       /* int32 in: QSize; out: bytes of the answer from PT_R_QUERY_RECORD
                                 (never more than QSize) */
  PT_R_QUERY_RECORD = 13,     /* in/out: the query record (PT_Q_*), QSize bytes */
  PT_QUERY_MESSAGE_EXTRA = 14 /* Size = QSize + PT_QUERY_MESSAGE_EXTRA */
};

/* PT_REQ_GET_TARIFF_ERROR_TEXT. */
enum {
  PT_R_TARIFF_ERROR_DB_INDEX = 9, /* int32 in: database index */
  PT_R_TARIFF_ERROR_CODE = 13,    /* int32 in: the tariff error code */
  PT_R_TARIFF_ERROR_TEXT = 17,    /* char[1025] out: the text and a NUL */
  PT_R_TARIFF_ERROR_TEXT_CHARS = 1024,
  PT_R_TARIFF_ERROR_TAIL = 1042 /* int32 0 */
};
PT_LAYOUT_CHECK(PT_R_TARIFF_ERROR_TEXT + PT_R_TARIFF_ERROR_TEXT_CHARS + 1 == PT_R_TARIFF_ERROR_TAIL)
PT_LAYOUT_CHECK(PT_R_TARIFF_ERROR_TAIL + 4 == PT_SIZE_REQ_TARIFF_ERROR_TEXT)

/* ---- Host requests: session (handle: the session's host handle) ---- */
enum {
  PT_REQ_SESSION_RELEASE = 0x10001,         /* no record */
  PT_REQ_SESSION_GET_CALL = 0x10005,        /* size 13: call handle out */
  PT_REQ_SESSION_SELECT_CALL = 0x10006,     /* size 13: call handle in */
  PT_REQ_SESSION_LOCK = 0x10007,            /* no record */
  PT_REQ_SESSION_UNLOCK = 0x10008,          /* no record */
  PT_REQ_SESSION_TO_OPEN_QUEUE = 0x1000B,   /* no record */
  PT_REQ_SESSION_ATTACH_CALL = 0x1000C,     /* size 14: PT_R_ATTACH_CALL_* */
  PT_REQ_SESSION_CONN_DONE = 0x1000F,       /* no record */
  PT_REQ_SESSION_GET_CURRENT_CALL = 0x1001F /* size 13: call handle out */
};
/* PT_REQ_SESSION_ATTACH_CALL. */
enum {
  PT_R_ATTACH_CALL_PARTY = 9,   /* byte in: party letter 'A' or 'B' */
  PT_R_ATTACH_CALL_HANDLE = 10, /* handle in: the call */
  PT_SIZE_REQ_ATTACH_CALL = 14
};

/* ---- Host requests: call (handle: the call's host handle) ---- */
enum {
  PT_REQ_CALL_GET_KIND = 0x20003,           /* size 13: int32 out; default 0 */
  PT_REQ_CALL_GET_STATE = 0x20004,          /* size 13: byte out: 0 idle, 2 connected, other
                                               busy; default 0 */
  PT_REQ_CALL_GET_SELECT_FLAG = 0x20005,    /* size 13: byte out; default 0 */
  PT_REQ_CALL_GET_PARTY = 0x20006,          /* size 13: byte out 'A' or 'B'; default ' ' */
  PT_REQ_CALL_GET_LINE_PARAM = 0x2000B,     /* size 13: int32 out; default -1 */
  PT_REQ_CALL_GET_TIME = 0x2000C,           /* size 17: date-time out; default -1.0 */
  PT_REQ_CALL_GET_CHANNEL = 0x2000D,        /* size 13: int32 out; default -1 */
  PT_REQ_CALL_GET_DIALLED_NUMBER = 0x2000E, /* size 146: PT_R_CALL_TEXT_* */
  PT_REQ_CALL_GET_ADDR_ID1 = 0x2000F,       /* size 13: int32 out; default -1 */
  PT_REQ_CALL_GET_ADDR_ID2 = 0x20010,       /* size 13: int32 out; default -1 */
  PT_REQ_CALL_SET_PARAM = 0x20014,          /* size 13: int32 in */
  PT_REQ_CALL_GET_DIAL_ADDRESS = 0x20015,   /* size 411: PT_R_DIAL_ADDRESS_* */
  PT_REQ_CALL_SET_DIAL_ADDRESS = 0x20016,   /* size 411: PT_R_DIAL_ADDRESS_* */
  PT_REQ_CALL_SET_FLAG_18 = 0x20018,        /* size 13: int32 in; the module sends only 0 */
  PT_REQ_CALL_HAS_LINE_DATA = 0x20019,      /* size 13: int32 out; default 0 */
  PT_REQ_CALL_SET_FLAG_1D = 0x2001D,        /* size 13: int32 in; the module sends only 0 */
  PT_REQ_CALL_RELEASE = 0x2001E,            /* no record */
  PT_REQ_CALL_RESET = 0x2001F,              /* no record */
  PT_REQ_CALL_GET_ROUTE_TEXT = 0x20022,     /* size 146: PT_R_CALL_TEXT_* */
  PT_REQ_CALL_GET_CATEGORY = 0x20023,       /* size 13: int32 out; default -1 */
  PT_REQ_CALL_GET_ANI = 0x20024,            /* size 146: PT_R_CALL_TEXT_* */
  PT_REQ_CALL_GET_CHARGE_INFO = 0x20025,    /* size 33: PT_R_CHARGE_INFO_* */
  PT_REQ_CALL_GET_INFO = 0x20026            /* size 14, 32782 bytes in all: PT_R_CALL_INFO_* */
};
enum {
  PT_SIZE_REQ_CALL_TEXT = 146,
  PT_SIZE_REQ_DIAL_ADDRESS = 411,
  PT_SIZE_REQ_CHARGE_INFO = 33,
  PT_SIZE_REQ_CALL_INFO = 14,
  PT_ROOM_REQ_CALL_INFO = 32782
};

/* The call texts: dialled number, route text, calling number (ANI). */
enum {
  PT_R_CALL_TEXT_ROOM = 9, /* int32 in: PT_R_CALL_TEXT_CHARS */
  PT_R_CALL_TEXT = 13,     /* char[129] out: the text and a NUL */
  PT_R_CALL_TEXT_CHARS = 128,
  PT_R_CALL_TEXT_TAIL = 142 /* int32 0 */
};
PT_LAYOUT_CHECK(PT_R_CALL_TEXT + PT_R_CALL_TEXT_CHARS + 1 == PT_R_CALL_TEXT_TAIL)
PT_LAYOUT_CHECK(PT_R_CALL_TEXT_TAIL + 4 == PT_SIZE_REQ_CALL_TEXT)

/* PT_REQ_CALL_GET_DIAL_ADDRESS and PT_REQ_CALL_SET_DIAL_ADDRESS. */
enum {
  PT_R_DIAL_ADDRESS_FLAG = 9,  /* byte; get: out, 0 when there is an address; set: in, 1 clears
                                  the call's address, 0 sets it */
  PT_R_DIAL_ADDRESS_ENTRY = 10 /* get: out, set: in: a dial-address entry (PT_DIAL_*) */
};
PT_LAYOUT_CHECK(PT_R_DIAL_ADDRESS_ENTRY + 401 == PT_SIZE_REQ_DIAL_ADDRESS)

/* PT_REQ_CALL_GET_CHARGE_INFO: charging data, handed on to the tariff service. */
enum {
  PT_R_CHARGE_INFO_NUMBER2 = 9,  /* int32 out */
  PT_R_CHARGE_INFO_NUMBER = 13,  /* int32 out */
  PT_R_CHARGE_INFO_VALUE = 17,   /* 8 bytes out, carried as they are */
  PT_R_CHARGE_INFO_END_TIME = 25 /* date-time out */
};
PT_LAYOUT_CHECK(PT_R_CHARGE_INFO_END_TIME + 8 == PT_SIZE_REQ_CHARGE_INFO)

/* PT_REQ_CALL_GET_INFO: Size says 14, but the record runs to PT_ROOM_REQ_CALL_INFO bytes. */
enum {
  PT_R_CALL_INFO_COUNT = 9, /* int32 in: PT_R_CALL_INFO_ROOM; out: bytes answered */
  PT_R_CALL_INFO_TEXT = 13, /* out: the text's bytes, cut at the first NUL */
  PT_R_CALL_INFO_ROOM = 32769
};
PT_LAYOUT_CHECK(PT_R_CALL_INFO_TEXT + PT_R_CALL_INFO_ROOM == PT_ROOM_REQ_CALL_INFO)

/* ---- Host requests: blank (handle: the blank's host handle) ---- */
enum {
  PT_REQ_BLANK_GET_ORDER_NUMBER = 0x30001, /* size 13: int32 out; default -1 */
  PT_REQ_BLANK_GET_ORDER_TIME = 0x30002,   /* size 17: date-time out; default now */
  PT_REQ_BLANK_STORE = 0x30003,            /* no record */
  PT_REQ_BLANK_GET_STATE = 0x30004,        /* size 8206: PT_R_BLANK_STATE_* */
  PT_REQ_BLANK_SHOW_MESSAGE = 0x3000A,     /* size 274: PT_R_SHOW_MESSAGE_* */
  PT_REQ_BLANK_GET_CALL = 0x3000E,         /* size 14: PT_R_BLANK_GET_CALL_* */
  PT_REQ_BLANK_GET_CONNECTION = 0x3000F,   /* size 13: connection handle out */
  PT_REQ_BLANK_ARCHIVATE = 0x30015,        /* no record; the Boolean: done */
  PT_REQ_BLANK_ANNULATE = 0x30016,         /* no record; the Boolean: done */
  PT_REQ_BLANK_POSTPONE = 0x30017,         /* no record; the Boolean: done */
  PT_REQ_BLANK_DUPLICATE = 0x30018,        /* size 13: the new blank's handle out */
  PT_REQ_BLANK_EXECUTE = 0x30019,          /* no record; the Boolean: done */
  PT_REQ_BLANK_GET_TAR_ERROR = 0x3001A,    /* size 13: int32 out; default 0 */
  PT_REQ_BLANK_GET_TAR_PARAM = 0x3001B,    /* size 13: int32 out; default -1 */
  PT_REQ_BLANK_GET_TAR_CODE = 0x3001C,     /* size 82: PT_R_TAR_CODE_* */
  PT_REQ_BLANK_GET_TIME = 0x3001D,         /* size 17: date-time out; default now */
  PT_REQ_BLANK_GET_DB_KEY = 0x3001E        /* size 25: PT_R_DB_KEY_* */
};
enum {
  PT_SIZE_REQ_BLANK_STATE = 8206,
  PT_SIZE_REQ_SHOW_MESSAGE = 274,
  PT_SIZE_REQ_BLANK_GET_CALL = 14,
  PT_SIZE_REQ_TAR_CODE = 82,
  PT_SIZE_REQ_DB_KEY = 25
};

/* PT_REQ_BLANK_GET_STATE: the blank's saved state from the host's database. */
enum {
  PT_R_BLANK_STATE_LENGTH = 9, /* int32 in: PT_R_BLANK_STATE_ASK; out: bytes of state */
  PT_R_BLANK_STATE_DATA = 13,  /* out: the state text, no NUL */
  PT_R_BLANK_STATE_ASK = 2,
  PT_R_BLANK_STATE_ROOM = 8192
};
PT_LAYOUT_CHECK(PT_R_BLANK_STATE_DATA + PT_R_BLANK_STATE_ROOM + 1 <= PT_SIZE_REQ_BLANK_STATE)

/* PT_REQ_BLANK_SHOW_MESSAGE: a message for the operator. */
enum {
  PT_R_SHOW_MESSAGE_COUNT = 9, /* int32 in: characters sent + 1 */
  PT_R_SHOW_MESSAGE_TEXT = 13, /* char[257] in: the text and a NUL */
  PT_R_SHOW_MESSAGE_CHARS = 256,
  PT_R_SHOW_MESSAGE_TAIL = 270 /* int32 0 */
};
PT_LAYOUT_CHECK(PT_R_SHOW_MESSAGE_TEXT + PT_R_SHOW_MESSAGE_CHARS + 1 == PT_R_SHOW_MESSAGE_TAIL)
PT_LAYOUT_CHECK(PT_R_SHOW_MESSAGE_TAIL + 4 == PT_SIZE_REQ_SHOW_MESSAGE)

/* PT_REQ_BLANK_GET_CALL: the blank's call of one party. */
enum {
  PT_R_BLANK_GET_CALL_PARTY = 9,  /* byte in: party letter */
  PT_R_BLANK_GET_CALL_HANDLE = 10 /* handle in 0; out: the call */
};
PT_LAYOUT_CHECK(PT_R_BLANK_GET_CALL_HANDLE + 4 == PT_SIZE_REQ_BLANK_GET_CALL)

/* PT_REQ_BLANK_GET_TAR_CODE: the blank's tariff code text. */
enum {
  PT_R_TAR_CODE_ROOM = 9,  /* int32 in: PT_R_TAR_CODE_CHARS */
  PT_R_TAR_CODE_TEXT = 13, /* out: a text, read up to its NUL, at most 65 characters */
  PT_R_TAR_CODE_CHARS = 64,
  PT_R_TAR_CODE_READ_CHARS = 65,
  PT_R_TAR_CODE_TAIL = 78 /* int32 0 */
};
PT_LAYOUT_CHECK(PT_R_TAR_CODE_TEXT + PT_R_TAR_CODE_READ_CHARS == PT_R_TAR_CODE_TAIL)
PT_LAYOUT_CHECK(PT_R_TAR_CODE_TAIL + 4 == PT_SIZE_REQ_TAR_CODE)

/* PT_REQ_BLANK_GET_DB_KEY: the blank's database key. */
enum {
  PT_R_DB_KEY_ROOM = 9,   /* int32 in: PT_R_DB_KEY_WIDTH */
  PT_R_DB_KEY_VALUE = 13, /* int64 in -1 (both halves); out: the key, low half first */
  PT_R_DB_KEY_SPARE = 21, /* int32, not used */
  PT_R_DB_KEY_WIDTH = 8
};
PT_LAYOUT_CHECK(PT_R_DB_KEY_SPARE + 4 == PT_SIZE_REQ_DB_KEY)

/* ---- Host requests: connection (handle: the connection's host handle) ---- */
enum {
  PT_REQ_CONN_GET_STATE = 0x40002,      /* size 13: int32 out, 1: talking, 0: ended; default -1 */
  PT_REQ_CONN_SET_LIMIT_FLAG = 0x40008, /* size 13: int32 in, 1: within the warning time */
  PT_REQ_CONN_BREAK = 0x4000E           /* no record */
};

/* ---- Query record (payload of PT_REQ_QUERY) ----
   The 48-byte header, then the function's own fields. The module zero-fills the record and sets
   QSize; the header's other fields are set when the query is sent. */
enum {
  PT_Q_SIZE = 0,     /* int32 in: QSize, the query record's size, header included */
  PT_Q_FUNCTION = 4, /* int32 in: a PT_QF_* function */
  PT_Q_LIMIT = 12,   /* int32 in: PT_QUERY_LIMIT */
  PT_Q_KEY_LO = 16,  /* int32 in: database key, low half, or -1 */
  PT_Q_KEY_HI = 20,  /* int32 in: database key, high half (bits 0-3: the database), or -1 */
  PT_Q_RESULT = 24,  /* int32 in 1; out: the answering side's result code */
  PT_Q_STATUS = 28,  /* int32 in 3; out: PT_QSTATUS_ANSWERED when answered */
  PT_Q_PAYLOAD = 48, /* the function's own fields */
  PT_QUERY_HEADER_SIZE = 48
};
enum { PT_QUERY_LIMIT = 0x7FFFFFFF };
/* Query statuses: 0 answered; anything else failed. The module itself gives 1 to a missing or
   short query record and 3 to a query the host did not answer. */
enum { PT_QSTATUS_ANSWERED = 0, PT_QSTATUS_NO_RECORD = 1, PT_QSTATUS_NOT_ANSWERED = 3 };

/* Query functions. */
enum {
  PT_QF_CALLING_POINT = 5,       /* tariff: identify the calling point of a call */
  PT_QF_OPEN_SESSION = 20,       /* tariff: open a blank's tariff context */
  PT_QF_SESSION_INFO = 21,       /* tariff: the session's own record */
  PT_QF_TRANSLATION = 25,        /* directory: number translation */
  PT_QF_OPEN_SERVICE = 30,       /* tariff: open a charged conversation */
  PT_QF_SERVICES_COST = 31,      /* tariff: cost of ordered services */
  PT_QF_START_SERVICE = 40,      /* tariff: start the charging */
  PT_QF_UPDATE_SERVICE = 50,     /* tariff: bring the charging up to date */
  PT_QF_FINISH_SERVICE = 60,     /* tariff: close the conversation */
  PT_QF_SERVICE_LIST = 70,       /* tariff: services and service notes on offer */
  PT_QF_PERMITTED_DURATION = 71, /* tariff: talk seconds the money and the tariff allow */
  PT_QF_TALK_COST = 72,          /* tariff: cost of a talk */
  PT_QF_ITEM_CHARGES = 80,       /* tariff: charges of up to two items */
  PT_QF_SETTLEMENT = 300,        /* directory: settlements by code or by name */
  PT_QF_SUBSCRIBER = 305         /* directory: subscribers by name */
};
/* Text areas the tariff records share: a tariff number and a services list (comma list). */
enum { PT_Q_TARIFF_NUMBER_CHARS = 64, PT_Q_SERVICES_CHARS = 1024 };
/* Money: int64 in 1/10000 of the currency unit; PT_MONEY_NO_PRICE from a cost query: no price. */
enum { PT_MONEY_SCALE = 10000, PT_MONEY_NO_PRICE = -10000 };

/* PT_QF_CALLING_POINT. */
enum {
  PT_Q_CALLING_POINT_TIME = 48,     /* date-time in */
  PT_Q_CALLING_POINT_CATEGORY = 56, /* int32 in */
  PT_Q_CALLING_POINT_CHANNEL = 60,  /* int32 in */
  PT_Q_CALLING_POINT_NUMBER = 64,   /* char[33] in: the calling number */
  PT_Q_CALLING_POINT_NUMBER_CHARS = 32,
  PT_Q_CALLING_POINT_PARAMETER = 101,  /* int32 in: host parameter PT_PARAM_CALLING_POINT */
  PT_Q_CALLING_POINT_LINE_PARAM = 105, /* int32 in */
  PT_Q_CALLING_POINT_ROUTE_TEXT = 109, /* char[65] in */
  PT_Q_CALLING_POINT_ROUTE_TEXT_CHARS = 64,
  PT_Q_CALLING_POINT_SPARE = 178,        /* int32 in */
  PT_Q_CALLING_POINT_TARIFF_PARAM = 182, /* int32 out */
  PT_Q_CALLING_POINT_TARIFF_CODE = 190,  /* char[65] out, read as at most 65 characters */
  PT_Q_CALLING_POINT_TARIFF_CODE_CHARS = 65,
  PT_SIZE_Q_CALLING_POINT = 263
};
PT_LAYOUT_CHECK(PT_Q_CALLING_POINT_NUMBER + PT_Q_CALLING_POINT_NUMBER_CHARS + 1 <=
                PT_Q_CALLING_POINT_PARAMETER)
PT_LAYOUT_CHECK(PT_Q_CALLING_POINT_ROUTE_TEXT + PT_Q_CALLING_POINT_ROUTE_TEXT_CHARS + 1 <=
                PT_Q_CALLING_POINT_SPARE)
PT_LAYOUT_CHECK(PT_Q_CALLING_POINT_TARIFF_CODE + PT_Q_CALLING_POINT_TARIFF_CODE_CHARS <=
                PT_SIZE_Q_CALLING_POINT)

/* PT_QF_OPEN_SESSION. */
enum {
  PT_Q_OPEN_SESSION_TIME = 48,        /* date-time in: now */
  PT_Q_OPEN_SESSION_MODE = 56,        /* int32 in: 1 open for queries, 0 open for charging */
  PT_Q_OPEN_SESSION_BLANK_TYPE = 60,  /* int32 in: PT_INCOMING_TYPE_ID */
  PT_Q_OPEN_SESSION_ZERO_BYTE = 64,   /* byte in: 0 */
  PT_Q_OPEN_SESSION_ZERO = 97,        /* int32 in: 0 */
  PT_Q_OPEN_SESSION_FOUR_1 = 109,     /* int32 in: 4 */
  PT_Q_OPEN_SESSION_FOUR_2 = 113,     /* int32 in: 4 */
  PT_Q_OPEN_SESSION_ELEMENT_AT = 117, /* int32 in: PT_Q_OPEN_SESSION_ELEMENT */
  PT_Q_OPEN_SESSION_ELEMENT = 133,    /* int32 in: 0 */
  PT_SIZE_Q_OPEN_SESSION = 137
};
PT_LAYOUT_CHECK(PT_Q_OPEN_SESSION_ELEMENT + 4 == PT_SIZE_Q_OPEN_SESSION)

/* PT_QF_SESSION_INFO: the session's own record, sent as it stands; its payload is the tariff
   subsystem's. */
enum { PT_SIZE_Q_SESSION_INFO = 109 };

/* PT_QF_TRANSLATION: always about database 0. Every text area holds at most 64 characters. */
enum {
  PT_Q_TRANSLATION_CALLING_POINT = 48,  /* int32 in: the calling point's number */
  PT_Q_TRANSLATION_ZERO = 52,           /* int32 in: 0 */
  PT_Q_TRANSLATION_NUMBER = 56,         /* char[69] in: the number to translate */
  PT_Q_TRANSLATION_PREFIX = 125,        /* char[69] out: the prefix the rule matched */
  PT_Q_TRANSLATION_THIRD_PREFIX = 194,  /* char[69] out: replacement for the third form */
  PT_Q_TRANSLATION_TARIFF_PREFIX = 263, /* char[69] out: replacement for the tariff number */
  PT_Q_TRANSLATION_SECOND_PREFIX = 332, /* char[69] out: replacement for the second form */
  PT_Q_TRANSLATION_AREA = 69,
  PT_Q_TRANSLATION_CHARS = 64,
  PT_SIZE_Q_TRANSLATION = 401
};
PT_LAYOUT_CHECK(PT_Q_TRANSLATION_SECOND_PREFIX + PT_Q_TRANSLATION_AREA == PT_SIZE_Q_TRANSLATION)

/* PT_QF_OPEN_SERVICE. */
enum {
  PT_Q_OPEN_SERVICE_MODE = 48,            /* int32 in: 2 or 0 */
  PT_Q_OPEN_SERVICE_TARIFF_KIND = 52,     /* int32 in: 12 from the incoming blank */
  PT_Q_OPEN_SERVICE_TIME = 56,            /* date-time in, cut to the second */
  PT_Q_OPEN_SERVICE_TARIFF_NUMBER = 64,   /* char[65] in */
  PT_Q_OPEN_SERVICE_SERVICES = 133,       /* char[1025] in */
  PT_Q_OPEN_SERVICE_CHANNEL = 1162,       /* int32 in */
  PT_Q_OPEN_SERVICE_SERVICE_ID = 1166,    /* int32 out: sent back by every later query */
  PT_Q_OPEN_SERVICE_UPDATE_PERIOD = 1170, /* int32 out: seconds between updates */
  PT_Q_OPEN_SERVICE_ANSWER3 = 1174,       /* int32 out, carried */
  PT_Q_OPEN_SERVICE_ANSWER4 = 1178,       /* int32 out, carried */
  PT_Q_OPEN_SERVICE_PERMITTED = 1182,     /* int32 out: talk seconds the money allows */
  PT_Q_OPEN_SERVICE_CALLED_NUMBER = 1190, /* char[65] in: the number as dialled */
  PT_Q_OPEN_SERVICE_CALLED_NUMBER_CHARS = 64,
  PT_SIZE_Q_OPEN_SERVICE = 1328
};
PT_LAYOUT_CHECK(PT_Q_OPEN_SERVICE_SERVICES + 1025 <= PT_Q_OPEN_SERVICE_CHANNEL)
PT_LAYOUT_CHECK(PT_Q_OPEN_SERVICE_CALLED_NUMBER + PT_Q_OPEN_SERVICE_CALLED_NUMBER_CHARS + 1 <=
                PT_SIZE_Q_OPEN_SERVICE)

/* PT_QF_SERVICES_COST. */
enum {
  PT_Q_SERVICES_COST_RECORD_NUMBER = 48,  /* int32 in: low half of the blank's database key */
  PT_Q_SERVICES_COST_TARIFF_KIND = 52,    /* int32 in */
  PT_Q_SERVICES_COST_TIME = 56,           /* date-time in, the middle of its minute */
  PT_Q_SERVICES_COST_TARIFF_NUMBER = 64,  /* char[65] in */
  PT_Q_SERVICES_COST_SERVICES = 133,      /* char[1025] in */
  PT_Q_SERVICES_COST_SECOND_VALUE = 1162, /* int32 in */
  PT_Q_SERVICES_COST_FIRST_VALUE = 1166,  /* int32 in */
  PT_Q_SERVICES_COST_COST = 1178,         /* money out */
  PT_SIZE_Q_SERVICES_COST = 1190
};
PT_LAYOUT_CHECK(PT_Q_SERVICES_COST_SERVICES + 1025 <= PT_Q_SERVICES_COST_SECOND_VALUE)
PT_LAYOUT_CHECK(PT_Q_SERVICES_COST_COST + 8 <= PT_SIZE_Q_SERVICES_COST)

/* PT_QF_START_SERVICE. */
enum {
  PT_Q_START_SERVICE_SERVICE_ID = 48,    /* int32 in */
  PT_Q_START_SERVICE_START_TIME = 52,    /* date-time in: now cut to the second; -1.0: a
                                            reservation only */
  PT_Q_START_SERVICE_CHANNEL = 60,       /* int32 in */
  PT_Q_START_SERVICE_ZERO = 64,          /* int32 in: 0 */
  PT_Q_START_SERVICE_TIME = 68,          /* date-time in, cut to the second */
  PT_Q_START_SERVICE_VALUE = 76,         /* int32 in */
  PT_Q_START_SERVICE_TARIFF_NUMBER = 80, /* char[65] in */
  PT_Q_START_SERVICE_SERVICES = 149,     /* char[1025] in */
  PT_Q_START_SERVICE_ANSWER3 = 1178,     /* int32 out, carried */
  PT_Q_START_SERVICE_ANSWER4 = 1182,     /* int32 out, carried */
  PT_Q_START_SERVICE_PERMITTED = 1186,   /* int32 out: talk seconds the money allows */
  PT_SIZE_Q_START_SERVICE = 1194
};
PT_LAYOUT_CHECK(PT_Q_START_SERVICE_SERVICES + 1025 <= PT_Q_START_SERVICE_ANSWER3)

/* PT_QF_UPDATE_SERVICE. */
enum {
  PT_Q_UPDATE_SERVICE_SERVICE_ID = 48,  /* int32 in */
  PT_Q_UPDATE_SERVICE_DURATION = 52,    /* int32 in: talk seconds so far */
  PT_Q_UPDATE_SERVICE_TIME = 56,        /* date-time in: now cut to the second */
  PT_Q_UPDATE_SERVICE_FIX = 64,         /* byte in: 1 fixes the services */
  PT_Q_UPDATE_SERVICE_LAST_TIME = 65,   /* date-time in: the time of the last update */
  PT_Q_UPDATE_SERVICE_SERVICES = 73,    /* char[1025] in */
  PT_Q_UPDATE_SERVICE_VALUE = 1102,     /* int32 in */
  PT_Q_UPDATE_SERVICE_ANSWER3 = 1110,   /* int32 out, carried */
  PT_Q_UPDATE_SERVICE_ANSWER4 = 1114,   /* int32 out, carried */
  PT_Q_UPDATE_SERVICE_PERMITTED = 1118, /* int32 out: talk seconds the money allows */
  PT_Q_UPDATE_SERVICE_COST = 1126,      /* money out: the cost so far */
  PT_Q_UPDATE_SERVICE_ANSWER5 = 1134,   /* int32 out, carried */
  PT_Q_UPDATE_SERVICE_ZERO = 1138,      /* int32 in: 0 */
  PT_SIZE_Q_UPDATE_SERVICE = 1146
};
PT_LAYOUT_CHECK(PT_Q_UPDATE_SERVICE_SERVICES + 1025 <= PT_Q_UPDATE_SERVICE_VALUE)

/* PT_QF_FINISH_SERVICE. */
enum {
  PT_Q_FINISH_SERVICE_SERVICE_ID = 48,      /* int32 in */
  PT_Q_FINISH_SERVICE_DURATION = 52,        /* int32 in: talk seconds */
  PT_Q_FINISH_SERVICE_TIME = 56,            /* date-time in */
  PT_Q_FINISH_SERVICE_CLOSE_CODE = 64,      /* int32 in: 0, 9 after talk start, 8 after its end */
  PT_Q_FINISH_SERVICE_VALUE = 68,           /* int32 in */
  PT_Q_FINISH_SERVICE_SERVICES = 72,        /* char[1025] in */
  PT_Q_FINISH_SERVICE_COST = 1105,          /* money out: the final cost */
  PT_Q_FINISH_SERVICE_ANSWER5 = 1113,       /* int32 out, carried */
  PT_Q_FINISH_SERVICE_ZERO = 1121,          /* int32 in: 0 */
  PT_Q_FINISH_SERVICE_CHARGE_VALUE = 1129,  /* 8 bytes in: PT_R_CHARGE_INFO_VALUE of the call */
  PT_Q_FINISH_SERVICE_END_TIME = 1137,      /* date-time in: the call's end, or now */
  PT_Q_FINISH_SERVICE_CHARGE_NUMBER = 1145, /* int32 in: PT_R_CHARGE_INFO_NUMBER of the call */
  PT_Q_FINISH_SERVICE_ZERO_AREA = 1149,     /* 16 bytes in: 0 */
  PT_SIZE_Q_FINISH_SERVICE = 1270
};
PT_LAYOUT_CHECK(PT_Q_FINISH_SERVICE_SERVICES + 1025 <= PT_Q_FINISH_SERVICE_COST)

/* PT_QF_SERVICE_LIST. */
enum {
  PT_Q_SERVICE_LIST_BLANK_TYPE = 48,  /* int32 in: PT_INCOMING_TYPE_ID */
  PT_Q_SERVICE_LIST_COUNT = 52,       /* int32 in: PT_Q_SERVICE_LIST_ROOM; out: elements answered */
  PT_Q_SERVICE_LIST_ELEMENTS_AT = 56, /* int32 in: PT_Q_SERVICE_LIST_ELEMENTS */
  PT_Q_SERVICE_LIST_ELEMENTS = 60,    /* PT_Q_SERVICE_LIST_ROOM elements */
  PT_Q_SERVICE_LIST_ROOM = 100,
  PT_SIZE_Q_SERVICE_LIST = 7660,
  /* Inside an element: */
  PT_Q_SERVICE_EL_LENGTH = 0, /* int32 in: PT_Q_SERVICE_EL_SIZE */
  PT_Q_SERVICE_EL_NUMBER = 4, /* uint16 out: the item number */
  PT_Q_SERVICE_EL_CODE = 8,   /* char[12] out: the item code */
  PT_Q_SERVICE_EL_CODE_CHARS = 12,
  PT_Q_SERVICE_EL_NAME = 24, /* char[48] out: the name, led by markers: "!" and a group number,
                                or any of "@", "^", "~" (flags 1, 2, 4) */
  PT_Q_SERVICE_EL_NAME_CHARS = 48,
  PT_Q_SERVICE_EL_SIZE = 76
};
PT_LAYOUT_CHECK(PT_Q_SERVICE_LIST_ELEMENTS + PT_Q_SERVICE_LIST_ROOM * 76 == PT_SIZE_Q_SERVICE_LIST)

/* PT_QF_PERMITTED_DURATION. */
enum {
  PT_Q_PERMITTED_DURATION_TARIFF_KIND = 48,     /* int32 in */
  PT_Q_PERMITTED_DURATION_TIME = 52,            /* date-time in, the middle of its minute */
  PT_Q_PERMITTED_DURATION_SERVICES = 60,        /* char[1025] in */
  PT_Q_PERMITTED_DURATION_TARIFF_NUMBER = 1089, /* char[65] in */
  PT_Q_PERMITTED_DURATION_MODE = 1158,          /* int32 in */
  PT_Q_PERMITTED_DURATION_DURATION = 1162,      /* int32 out: seconds */
  PT_Q_PERMITTED_DURATION_CHANNEL = 1170,       /* int32 in */
  PT_SIZE_Q_PERMITTED_DURATION = 1174
};
PT_LAYOUT_CHECK(PT_Q_PERMITTED_DURATION_SERVICES + 1025 <= PT_Q_PERMITTED_DURATION_TARIFF_NUMBER)
PT_LAYOUT_CHECK(PT_Q_PERMITTED_DURATION_CHANNEL + 4 == PT_SIZE_Q_PERMITTED_DURATION)

/* PT_QF_TALK_COST: one time, one duration, one cost. */
enum {
  PT_Q_TALK_COST_TARIFF_KIND = 48,      /* int32 in */
  PT_Q_TALK_COST_MODE = 52,             /* int32 in */
  PT_Q_TALK_COST_TARIFF_NUMBER = 56,    /* char[65] in */
  PT_Q_TALK_COST_SERVICES = 125,        /* char[1025] in */
  PT_Q_TALK_COST_TIME_COUNT = 1162,     /* int32 in: 1 */
  PT_Q_TALK_COST_DURATION_COUNT = 1166, /* int32 in: 1 */
  PT_Q_TALK_COST_CHANNEL = 1170,        /* int32 in */
  PT_Q_TALK_COST_TIMES_AT = 1174,       /* int32 in: PT_Q_TALK_COST_TIME */
  PT_Q_TALK_COST_DURATIONS_AT = 1178,   /* int32 in: PT_Q_TALK_COST_DURATION */
  PT_Q_TALK_COST_COSTS_AT = 1182,       /* int32 in: PT_Q_TALK_COST_COST */
  PT_Q_TALK_COST_TIME = 1186,           /* date-time in, the middle of its minute */
  PT_Q_TALK_COST_DURATION = 1194,       /* int32 in: seconds, not negative */
  PT_Q_TALK_COST_COST = 1198,           /* money in: PT_MONEY_NO_PRICE; out: the cost */
  PT_SIZE_Q_TALK_COST = 1206
};
PT_LAYOUT_CHECK(PT_Q_TALK_COST_SERVICES + 1025 <= PT_Q_TALK_COST_TIME_COUNT)
PT_LAYOUT_CHECK(PT_Q_TALK_COST_COST + 8 == PT_SIZE_Q_TALK_COST)

/* PT_QF_ITEM_CHARGES. */
enum {
  PT_Q_ITEM_CHARGES_RECORD_NUMBER = 48, /* int32 in: low half of the blank's database key */
  PT_Q_ITEM_CHARGES_VALUE = 52,         /* int32 in */
  PT_Q_ITEM_CHARGES_TIME = 56,          /* date-time in, the middle of its minute */
  PT_Q_ITEM_CHARGES_ANSWER = 64,        /* int32 out */
  PT_Q_ITEM_CHARGES_COUNT = 72,         /* int32 in: items, 1 or 2 */
  PT_Q_ITEM_CHARGES_ITEMS_AT = 76,      /* int32 in: PT_Q_ITEM_CHARGES_ITEMS */
  PT_Q_ITEM_CHARGES_ITEMS = 80,         /* PT_Q_ITEM_CHARGES_ROOM items */
  PT_Q_ITEM_CHARGES_ROOM = 2,
  PT_SIZE_Q_ITEM_CHARGES = 2300,
  /* Inside an item: */
  PT_Q_ITEM_LENGTH = 0,     /* int32 in: PT_Q_ITEM_SIZE */
  PT_Q_ITEM_FIRST_TEXT = 4, /* char[65] in */
  PT_Q_ITEM_FIRST_TEXT_CHARS = 64,
  PT_Q_ITEM_SECOND_TEXT = 73, /* char[1025] in */
  PT_Q_ITEM_SECOND_TEXT_CHARS = 1024,
  PT_Q_ITEM_FIRST_VALUE = 1102,  /* int32 in */
  PT_Q_ITEM_SECOND_VALUE = 1106, /* int32 in */
  PT_Q_ITEM_SIZE = 1110
};
PT_LAYOUT_CHECK(PT_Q_ITEM_SECOND_VALUE + 4 == PT_Q_ITEM_SIZE)
PT_LAYOUT_CHECK(PT_Q_ITEM_CHARGES_ITEMS + PT_Q_ITEM_CHARGES_ROOM * 1110 == PT_SIZE_Q_ITEM_CHARGES)

/* PT_QF_SETTLEMENT: settlements by code (PT_SIZE_Q_SETTLEMENT_BY_CODE bytes, two full elements)
   or by name (PT_SIZE_Q_SETTLEMENT_BY_NAME bytes, 100 announced, room for 101 short ones). */
enum {
  PT_Q_SETTLEMENT_SEARCH_TEXT = 48, /* char[129] in: the code (at most 16 characters) or the
                                       beginning of a name (at most 128; "%" matches all) */
  PT_Q_SETTLEMENT_CODE_CHARS = 16,
  PT_Q_SETTLEMENT_NAME_CHARS = 128,
  PT_Q_SETTLEMENT_ZERO = 177,        /* int32 in: 0 */
  PT_Q_SETTLEMENT_SEARCH_BY = 181,   /* int32 in: PT_Q_SETTLEMENT_BY_CODE or _BY_NAME */
  PT_Q_SETTLEMENT_COUNT = 185,       /* int32 in: elements announced; out: elements answered */
  PT_Q_SETTLEMENT_ELEMENTS_AT = 189, /* int32 in: PT_Q_SETTLEMENT_ELEMENTS */
  PT_Q_SETTLEMENT_ELEMENTS = 193,
  PT_Q_SETTLEMENT_BY_CODE = 0,
  PT_Q_SETTLEMENT_BY_NAME = 1,
  PT_Q_SETTLEMENT_BY_CODE_ROOM = 2,
  PT_Q_SETTLEMENT_BY_NAME_ANNOUNCED = 100,
  PT_Q_SETTLEMENT_BY_NAME_ROOM = 101,
  PT_SIZE_Q_SETTLEMENT_BY_CODE = 1205,
  PT_SIZE_Q_SETTLEMENT_BY_NAME = 16151,
  /* Inside an element (the short element is the first PT_Q_SETTLEMENT_EL_SHORT_SIZE bytes of the
     full one; each text area is followed by an int32 the module does not read): */
  PT_Q_SETTLEMENT_EL_LENGTH = 0, /* int32 in: the element's size */
  PT_Q_SETTLEMENT_EL_CODE = 4,   /* char[17] out: the code, with the access prefix */
  PT_Q_SETTLEMENT_EL_CODE_CHARS = 17,
  PT_Q_SETTLEMENT_EL_NAMES = 25, /* char[129] out: the names, separated by commas */
  PT_Q_SETTLEMENT_EL_NAMES_CHARS = 129,
  PT_Q_SETTLEMENT_EL_TEXT1 = 158, /* char[81] out (full element only) */
  PT_Q_SETTLEMENT_EL_TEXT2 = 243, /* char[81] out (full element only) */
  PT_Q_SETTLEMENT_EL_TEXT3 = 328, /* char[81] out (full element only) */
  PT_Q_SETTLEMENT_EL_TEXT4 = 413, /* char[81] out (full element only) */
  PT_Q_SETTLEMENT_EL_TEXT_CHARS = 81,
  PT_Q_SETTLEMENT_EL_FURTHER_VALUE = 498, /* int32 out (full element only) */
  PT_Q_SETTLEMENT_EL_DIR_VALUE = 502,     /* int32 out (full element only): directory value */
  PT_Q_SETTLEMENT_EL_SHORT_SIZE = 158,
  PT_Q_SETTLEMENT_EL_FULL_SIZE = 506
};
PT_LAYOUT_CHECK(PT_Q_SETTLEMENT_EL_CODE + PT_Q_SETTLEMENT_EL_CODE_CHARS <= PT_Q_SETTLEMENT_EL_NAMES)
PT_LAYOUT_CHECK(PT_Q_SETTLEMENT_EL_NAMES + PT_Q_SETTLEMENT_EL_NAMES_CHARS <=
                PT_Q_SETTLEMENT_EL_SHORT_SIZE)
PT_LAYOUT_CHECK(PT_Q_SETTLEMENT_EL_DIR_VALUE + 4 == PT_Q_SETTLEMENT_EL_FULL_SIZE)
PT_LAYOUT_CHECK(PT_Q_SETTLEMENT_ELEMENTS + PT_Q_SETTLEMENT_BY_CODE_ROOM * 506 ==
                PT_SIZE_Q_SETTLEMENT_BY_CODE)
PT_LAYOUT_CHECK(PT_Q_SETTLEMENT_ELEMENTS + PT_Q_SETTLEMENT_BY_NAME_ROOM * 158 ==
                PT_SIZE_Q_SETTLEMENT_BY_NAME)

/* PT_QF_SUBSCRIBER: subscribers by name. */
enum {
  PT_Q_SUBSCRIBER_PATTERN = 48,      /* in: laid out as an element up to its offset 418: int32
                                        1, then the name; every other field 0 */
  PT_Q_SUBSCRIBER_COUNT = 466,       /* int32 in: PT_Q_SUBSCRIBER_ANNOUNCED; out: answered */
  PT_Q_SUBSCRIBER_ELEMENTS_AT = 470, /* int32 in: PT_Q_SUBSCRIBER_ELEMENTS */
  PT_Q_SUBSCRIBER_ELEMENTS = 474,
  PT_Q_SUBSCRIBER_ANNOUNCED = 100,
  PT_Q_SUBSCRIBER_ROOM = 101,
  PT_Q_SUBSCRIBER_PATTERN_LENGTH = 1, /* the int32 at the pattern's offset 0 */
  PT_Q_SUBSCRIBER_PATTERN_NAME_CHARS = 100,
  PT_SIZE_Q_SUBSCRIBER = 53297,
  /* Inside an element (each text area is followed by an int32 the module does not read, 0 in the
     pattern): */
  PT_Q_SUBSCRIBER_EL_LENGTH = 0, /* int32 in: PT_Q_SUBSCRIBER_EL_SIZE */
  PT_Q_SUBSCRIBER_EL_NAME = 4,   /* char[101] out: the subscriber's name */
  PT_Q_SUBSCRIBER_EL_NAME_CHARS = 101,
  PT_Q_SUBSCRIBER_EL_PHONE = 109, /* char[65] out: the phone number */
  PT_Q_SUBSCRIBER_EL_PHONE_CHARS = 65,
  PT_Q_SUBSCRIBER_EL_NOTE = 178, /* char[101] out, not read by the module */
  PT_Q_SUBSCRIBER_EL_NOTE_CHARS = 101,
  PT_Q_SUBSCRIBER_EL_STREET = 283, /* char[101] out: the address without house and flat */
  PT_Q_SUBSCRIBER_EL_STREET_CHARS = 101,
  PT_Q_SUBSCRIBER_EL_HOUSE = 388, /* char[11] out */
  PT_Q_SUBSCRIBER_EL_HOUSE_CHARS = 11,
  PT_Q_SUBSCRIBER_EL_FLAT = 403, /* char[11] out */
  PT_Q_SUBSCRIBER_EL_FLAT_CHARS = 11,
  PT_Q_SUBSCRIBER_EL_LAST = 414, /* int32, the element's last field; 0 in the pattern */
  PT_Q_SUBSCRIBER_EL_SIZE = 523
};
PT_LAYOUT_CHECK(PT_Q_SUBSCRIBER_PATTERN + PT_Q_SUBSCRIBER_EL_LAST + 4 == PT_Q_SUBSCRIBER_COUNT)
PT_LAYOUT_CHECK(PT_Q_SUBSCRIBER_ELEMENTS + PT_Q_SUBSCRIBER_ROOM * 523 == PT_SIZE_Q_SUBSCRIBER)

/* Blank type of this module. */
enum { PT_INCOMING_TYPE_ID = 3, PT_INCOMING_TEMPLATE_ID = 1300 };

#undef PT_LAYOUT_CHECK

#ifdef __cplusplus
}
#endif

#endif /* PT_MODULE_H */
