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

#if defined(_WIN32) && !defined(_WIN64)
#define PT_CALL __stdcall
#else
#define PT_CALL
#endif

#if defined(_WIN32)
#if defined(PT_BUILDING_MODULE)
#define PT_EXPORT __declspec(dllexport)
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
   (valid while the library is loaded; never freed by the host). */
PT_EXPORT int32_t PT_CALL PT_Initialize(uintptr_t appHandle, int32_t* typeId, const char** typeName,
                                        PT_HostCallback hostCallback, int32_t* resultCode);
/* Stops the module: drops the callback, frees the form and every object still
   registered, closes the log. */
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
enum {
  PT_SIZE_CREATE_BLANK = 37,
  PT_SIZE_GET_TEMPLATE_VALUE = 66,
  PT_SIZE_GET_TEMPLATE_IDS = 14,
  PT_SIZE_GET_TEMPLATE_HELP = 21,
  PT_SIZE_GET_TYPE_OPTION = 13
};

/* ---- Form messages ---- */
enum {
  PT_MSG_VIEW_BLANK_DATA = 0x50001,    /* min 21 */
  PT_MSG_HIDE_FORM = 0x50002,          /* record not read */
  PT_MSG_GET_FORM_ORIGIN = 0x50003,    /* min 17 */
  PT_MSG_DESCRIBE_BLANK_DATA = 0x50004 /* min 1046 */
};
enum {
  PT_SIZE_VIEW_BLANK_DATA = 21,
  PT_SIZE_GET_FORM_ORIGIN = 17,
  PT_SIZE_DESCRIBE_BLANK_DATA = 1046
};

/* ---- Blank commands (handle: the blank handle from PT_MSG_CREATE_BLANK) ---- */
enum {
  PT_MSG_BLANK_SAVE = 0x30001,              /* min 14 */
  PT_MSG_BLANK_GET_FIELD = 0x30002,         /* min 21 */
  PT_MSG_BLANK_SET_FIELD = 0x30003,         /* min 21 */
  PT_MSG_BLANK_CAN_CLOSE = 0x3000F,         /* min 13 */
  PT_MSG_BLANK_CAN_CHANGE_CALL = 0x30010,   /* min 13 */
  PT_MSG_BLANK_HAS_CALL = 0x30011,          /* min 13 */
  PT_MSG_BLANK_TRANSLATE_NUMBER = 0x30012,  /* min 204 */
  PT_MSG_BLANK_UPDATE_FORM_STATE = 0x30014, /* no record */
  PT_MSG_BLANK_REFRESH_FORM = 0x30015,      /* no record */
  PT_MSG_BLANK_TIMER = 0x30016,             /* no record */
  PT_MSG_BLANK_EVENT17 = 0x30017,           /* min 13 */
  PT_MSG_BLANK_ATTACH_CALL = 0x30018,       /* min 13 */
  PT_MSG_BLANK_DETACH_CALL = 0x30019,       /* min 13 */
  PT_MSG_BLANK_CALL_EVENT = 0x3001A,        /* min 17 */
  PT_MSG_BLANK_CALL_INFO = 0x3001B,         /* min 13 */
  PT_MSG_BLANK_CALL_STATE = 0x3001C,        /* min 13 */
  PT_MSG_BLANK_CALL_KIND = 0x3001D,         /* min 13 */
  PT_MSG_BLANK_CAN_CONNECT_CALL = 0x3001E,  /* min 13 */
  PT_MSG_BLANK_GET_DIAL_LIST = 0x3001F,     /* min 4425 */
  PT_MSG_BLANK_CAN_PROCEED = 0x30020,       /* min 13 */
  PT_MSG_BLANK_DIAL_START = 0x30021,        /* no record */
  PT_MSG_BLANK_CHECK_TALK_LIMIT = 0x30022,  /* min 13 */
  PT_MSG_BLANK_DIAL_END = 0x30023,          /* no record */
  PT_MSG_BLANK_CAN_START_TALK = 0x30024,    /* min 13 */
  PT_MSG_BLANK_TALK_START = 0x30025,        /* no record */
  PT_MSG_BLANK_TALK_CONTINUE = 0x30026,     /* min 13 */
  PT_MSG_BLANK_TALK_END = 0x30027,          /* min 14 */
  PT_MSG_BLANK_SHOW = 0x30028,              /* min 13 */
  PT_MSG_BLANK_RELEASE_FORM = 0x30029,      /* no record */
  PT_MSG_BLANK_GET_CAPTION = 0x3002A,       /* min 114 */
  PT_MSG_BLANK_GET_PARTY_INFO = 0x3002B,    /* min 119 */
  PT_MSG_BLANK_EVENT2C = 0x3002C,           /* no record */
  PT_MSG_BLANK_CALL_EVENT2D = 0x3002D,      /* min 13 */
  PT_MSG_BLANK_GET_EXTRA_VALUE = 0x3002E,   /* min 13 */
  PT_MSG_BLANK_CAN_ARCHIVATE = 0x30033,     /* min 13 */
  PT_MSG_BLANK_CAN_ANNULATE = 0x30034,      /* min 13 */
  PT_MSG_BLANK_CAN_POSTPONE = 0x30035,      /* min 13 */
  PT_MSG_BLANK_ARCHIVATE = 0x3003D,         /* min 13 */
  PT_MSG_BLANK_ANNULATE = 0x3003E,          /* min 13 */
  PT_MSG_BLANK_POSTPONE = 0x3003F,          /* min 13 */
  PT_MSG_BLANK_VALUES = 0x30040,            /* min 22, and 18 + 4 * count */
  PT_MSG_BLANK_GET_STATE_CODE = 0x30041,    /* min 13 */
  PT_MSG_BLANK_CAN_ACCEPT_CALL = 0x30042    /* min 13 */
};

/* Field types of PT_MSG_BLANK_GET_FIELD / PT_MSG_BLANK_SET_FIELD
   (+9 type, +13 capacity/length, +17 data offset). */
enum {
  PT_FIELD_PROC_TIME = 2,
  PT_FIELD_HOST_TAG = 3,
  PT_FIELD_TALK_DURATION = 4,
  PT_FIELD_TALK_LIMIT = 5,
  PT_FIELD_IS_SHOWN = 6,
  PT_FIELD_PARTIES = 7,
  PT_FIELD_USER_VALUE1 = 8,
  PT_FIELD_USER_VALUE2 = 9,
  PT_FIELD_SESSION_HANDLE = 10,
  PT_FIELD_DEST_NUMBER = 11,
  PT_FIELD_SOURCE_NUMBER = 12,
  PT_FIELD_COST = 13,
  PT_FIELD_STATUS = 14,
  PT_FIELD_ZAK_DUR = 15,
  PT_FIELD_EXEC_TIME = 16,
  PT_FIELD_PARTY_VALUE = 17,
  PT_FIELD_PARTY_VALUE2 = 18
};

/* ---- Host requests: module level (handle 0 unless said) ---- */
enum {
  PT_REQ_KEY = 1,                        /* size 16 */
  PT_REQ_IS_HOST_BUSY = 2,               /* size 13 */
  PT_REQ_GET_SESSION = 3,                /* size 13 */
  PT_REQ_GET_PARAM = 5,                  /* size 21 (number) or 32790 (text) */
  PT_REQ_FORM_SHOWN = 6,                 /* no record */
  PT_REQ_FORM_HIDDEN = 7,                /* no record */
  PT_REQ_PRINT_BLANK = 8,                /* size 17; handle: the blank's host handle */
  PT_REQ_PRINT_BLANK_WITH = 11,          /* size 17 */
  PT_REQ_QUERY = 0x50001,                /* size QSize + 14 */
  PT_REQ_GET_TARIFF_ERROR_TEXT = 0x50002 /* size 1046 */
};
enum {
  PT_SIZE_REQ_KEY = 16,
  PT_SIZE_REQ_INT = 13, /* every request answering or giving one int32/handle/byte at 9 */
  PT_SIZE_REQ_DATE = 17,
  PT_SIZE_REQ_GET_PARAM = 21,
  PT_SIZE_REQ_GET_PARAM_TEXT = 32790,
  PT_SIZE_REQ_PRINT_BLANK = 17,
  PT_SIZE_REQ_TARIFF_ERROR_TEXT = 1046,
  PT_QUERY_HEADER_SIZE = 48,
  PT_QUERY_MESSAGE_EXTRA = 14
};
/* Host parameters asked with PT_REQ_GET_PARAM. */
enum {
  PT_PARAM_OPERATOR_ID = 1,     /* default -1 */
  PT_PARAM_OPERATOR_VALUE2 = 3, /* default -1 */
  PT_PARAM_CALLING_POINT = 4,   /* default 0 */
  PT_PARAM_WARN_TIME = 101,     /* default 30 seconds */
  PT_PARAM_DIAL_VALUE = 103,    /* default -1 */
  PT_PARAM_ACCESS_PREFIX = 111  /* text, default "8" */
};

/* ---- Host requests: session (handle: the session's host handle) ---- */
enum {
  PT_REQ_SESSION_RELEASE = 0x10001,
  PT_REQ_SESSION_GET_CALL = 0x10005,    /* size 13 */
  PT_REQ_SESSION_SELECT_CALL = 0x10006, /* size 13 */
  PT_REQ_SESSION_LOCK = 0x10007,
  PT_REQ_SESSION_UNLOCK = 0x10008,
  PT_REQ_SESSION_TO_OPEN_QUEUE = 0x1000B,
  PT_REQ_SESSION_ATTACH_CALL = 0x1000C, /* size 14 */
  PT_REQ_SESSION_CONN_DONE = 0x1000F,
  PT_REQ_SESSION_GET_CURRENT_CALL = 0x1001F /* size 13 */
};

/* ---- Host requests: call (handle: the call's host handle) ---- */
enum {
  PT_REQ_CALL_GET_KIND = 0x20003,
  PT_REQ_CALL_GET_STATE = 0x20004,
  PT_REQ_CALL_GET_SELECT_FLAG = 0x20005,
  PT_REQ_CALL_GET_PARTY = 0x20006,
  PT_REQ_CALL_GET_LINE_PARAM = 0x2000B,
  PT_REQ_CALL_GET_TIME = 0x2000C, /* size 17 */
  PT_REQ_CALL_GET_CHANNEL = 0x2000D,
  PT_REQ_CALL_GET_DIALLED_NUMBER = 0x2000E, /* size 146 */
  PT_REQ_CALL_GET_ADDR_ID1 = 0x2000F,
  PT_REQ_CALL_GET_ADDR_ID2 = 0x20010,
  PT_REQ_CALL_SET_PARAM = 0x20014,
  PT_REQ_CALL_GET_DIAL_ADDRESS = 0x20015, /* size 411 */
  PT_REQ_CALL_SET_DIAL_ADDRESS = 0x20016, /* size 411 */
  PT_REQ_CALL_SET_FLAG_18 = 0x20018,
  PT_REQ_CALL_HAS_LINE_DATA = 0x20019,
  PT_REQ_CALL_SET_FLAG_1D = 0x2001D,
  PT_REQ_CALL_RELEASE = 0x2001E,
  PT_REQ_CALL_RESET = 0x2001F,
  PT_REQ_CALL_GET_ROUTE_TEXT = 0x20022, /* size 146 */
  PT_REQ_CALL_GET_CATEGORY = 0x20023,
  PT_REQ_CALL_GET_ANI = 0x20024,         /* size 146 */
  PT_REQ_CALL_GET_CHARGE_INFO = 0x20025, /* size 33 */
  PT_REQ_CALL_GET_INFO = 0x20026         /* size 14, 32782 bytes in all */
};
enum {
  PT_SIZE_REQ_CALL_TEXT = 146,
  PT_SIZE_REQ_DIAL_ADDRESS = 411,
  PT_SIZE_REQ_CHARGE_INFO = 33,
  PT_SIZE_REQ_CALL_INFO = 14,
  PT_ROOM_REQ_CALL_INFO = 32782,
  PT_DIAL_ADDRESS_SIZE = 401,
  PT_DIAL_ADDRESS_LIST_SIZE = 4415,
  PT_DIAL_ADDRESS_LIST_MAX = 10
};

/* ---- Host requests: blank (handle: the blank's host handle) ---- */
enum {
  PT_REQ_BLANK_GET_ORDER_NUMBER = 0x30001,
  PT_REQ_BLANK_GET_ORDER_TIME = 0x30002, /* size 17 */
  PT_REQ_BLANK_STORE = 0x30003,
  PT_REQ_BLANK_GET_STATE = 0x30004,    /* size 8206 */
  PT_REQ_BLANK_SHOW_MESSAGE = 0x3000A, /* size 274 */
  PT_REQ_BLANK_GET_CALL = 0x3000E,     /* size 14 */
  PT_REQ_BLANK_GET_CONNECTION = 0x3000F,
  PT_REQ_BLANK_ARCHIVATE = 0x30015,
  PT_REQ_BLANK_ANNULATE = 0x30016,
  PT_REQ_BLANK_POSTPONE = 0x30017,
  PT_REQ_BLANK_DUPLICATE = 0x30018,
  PT_REQ_BLANK_EXECUTE = 0x30019,
  PT_REQ_BLANK_GET_TAR_ERROR = 0x3001A,
  PT_REQ_BLANK_GET_TAR_PARAM = 0x3001B,
  PT_REQ_BLANK_GET_TAR_CODE = 0x3001C, /* size 82 */
  PT_REQ_BLANK_GET_TIME = 0x3001D,     /* size 17 */
  PT_REQ_BLANK_GET_DB_KEY = 0x3001E    /* size 25 */
};
enum {
  PT_SIZE_REQ_BLANK_STATE = 8206,
  PT_SIZE_REQ_SHOW_MESSAGE = 274,
  PT_SIZE_REQ_BLANK_GET_CALL = 14,
  PT_SIZE_REQ_TAR_CODE = 82,
  PT_SIZE_REQ_DB_KEY = 25
};

/* ---- Host requests: connection (handle: the connection's host handle) ---- */
enum {
  PT_REQ_CONN_GET_STATE = 0x40002,
  PT_REQ_CONN_SET_LIMIT_FLAG = 0x40008,
  PT_REQ_CONN_BREAK = 0x4000E
};

/* ---- Query record (payload of PT_REQ_QUERY) ---- */
enum {
  PT_Q_SIZE = 0,
  PT_Q_FUNCTION = 4,
  PT_Q_LIMIT = 12,
  PT_Q_KEY_LO = 16,
  PT_Q_KEY_HI = 20,
  PT_Q_RESULT = 24,
  PT_Q_STATUS = 28,
  PT_Q_PAYLOAD = 48
};

/* Blank type of this module. */
enum { PT_INCOMING_TYPE_ID = 3, PT_INCOMING_TEMPLATE_ID = 1300 };

#ifdef __cplusplus
}
#endif

#endif /* PT_MODULE_H */
