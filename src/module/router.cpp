/*
 * Takes host messages apart and turns them into calls on the object registry, the blank class and
 * the form. RouteMessage picks a family handler, which checks the record's size for the message
 * and calls one function per message. That function checks offsets and lengths found in the
 * record, does the work and writes answers back into the same record. Outcomes travel twice, as a
 * Boolean and as a result code, and exceptions are turned into codes on the way out.
 */
#include "module/router.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "blank/blank_class.h"
#include "blank/blank_lookup.h"
#include "blank/rmt_blank.h"
#include "module/blank_factory.h"
#include "module/descriptor.h"
#include "pt_module.h"
#include "registry/object_manager.h"
#include "wire/record.h"

namespace pt {
namespace {

// Throws instead of returning null; the caller's nearest catch picks the code. In
// CreateBlankMessage that gives RC_CREATE_FAILED, in FreeObjectMessage RC_FAILED from
// HandleObjectMessage.
tObjectManager& Registry() {
  if (ObjectManager == nullptr) throw std::runtime_error("the module is not running");
  return *ObjectManager;
}

// The handlers call this inside their own try, so a missing form is answered with their own code,
// such as RC_VIEW_FAILED or RC_HIDE_FAILED.
tModuleFormView& Form() {
  tModuleFormView* form = ModuleDescriptor().Form.get();
  if (form == nullptr) throw std::runtime_error("the module has no form");
  return *form;
}

// A data block given by a length and an offset: used when both are positive
// and it lies inside the record. `ok` turns false when it is given but does
// not fit.
struct DataBlock {
  const char* data = nullptr;
  int32_t length = 0;
  bool ok = true;
};

// The flag decides what a negative offset means. With length 10 and offset -4, true treats the
// block as not given and the message goes on without data; false treats it as given, and the
// header check below then refuses it.
DataBlock DataOf(const Record& r, size_t lengthAt, size_t offsetAt, bool offsetMustBePositive) {
  DataBlock block;
  int32_t length = r.I32(lengthAt);
  int32_t offset = r.I32(offsetAt);
  bool given = length > 0 && (offsetMustBePositive ? offset > 0 : offset != 0);
  if (!given) return block;
  // An offset below kHeaderSize would make the data overlap the record's own header.
  if (offset < static_cast<int32_t>(kHeaderSize) || !r.Fits(offset, length)) {
    block.ok = false;
    return block;
  }
  // The block points into the record and copies nothing, so it is usable only as long as the
  // record's memory is.
  block.data = reinterpret_cast<const char*>(r.Bytes() + offset);
  block.length = length;
  return block;
}

// An unknown handle still answers RC_OK; only the returned Boolean tells whether an object was
// found.
bool FreeObjectMessage(uint32_t handle, int32_t* rc) {
  bool found = Registry().FreeObject(handle);
  SetResultCode(rc, RC_OK);
  return found;
}

bool CreateBlankMessage(const Record& r, int32_t* rc) {
  DataBlock block = DataOf(r, PT_M_CREATE_BLANK_DATA_LENGTH, PT_M_CREATE_BLANK_DATA_OFFSET, true);
  if (!block.ok) {
    SetResultCode(rc, RC_BAD_RECORD);
    return false;
  }
  try {
    auto blank = CreateBlank(Registry(), r.U32At(PT_M_CREATE_BLANK_HOST_HANDLE),
                             r.U32At(PT_M_CREATE_BLANK_SESSION), r.I32(PT_M_CREATE_BLANK_KEY_LO),
                             r.I32(PT_M_CREATE_BLANK_KEY_HI), block.data, block.length);
    // A null blank clears the handle field, while an exception from CreateBlank leaves the field
    // as the host sent it. Both answer RC_CREATE_FAILED.
    if (blank == nullptr) {
      r.SetI32(PT_M_CREATE_BLANK_HANDLE, 0);
      SetResultCode(rc, RC_CREATE_FAILED);
      return false;
    }
    r.SetI32(PT_M_CREATE_BLANK_HANDLE, static_cast<int32_t>(Registry().BlankKey(blank.get())));
    SetResultCode(rc, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(rc, RC_CREATE_FAILED);
    return false;
  }
}

bool TemplateValueMessage(const Record& r, int32_t* rc) {
  uint32_t blankHandle = r.U32At(PT_M_GET_TEMPLATE_VALUE_BLANK);
  // Handle 0 is refused before the buffer is looked at, but any other handle is looked up only
  // after the buffer checks, so a bad buffer with an unknown blank answers RC_BAD_RECORD.
  if (blankHandle == 0) {
    SetResultCode(rc, RC_NO_OBJECT);
    return false;
  }
  int32_t bufferSize = r.I32(PT_M_GET_TEMPLATE_VALUE_BUFFER_SIZE);
  int32_t bufferOffset = r.I32(PT_M_GET_TEMPLATE_VALUE_BUFFER);
  if (bufferSize <= 0 || bufferOffset <= 0 || bufferOffset < static_cast<int32_t>(kHeaderSize) ||
      !r.Fits(bufferOffset, bufferSize) || bufferSize < static_cast<int32_t>(kValueHeaderSize)) {
    SetResultCode(rc, RC_BAD_RECORD);
    return false;
  }
  uint8_t* value = r.Bytes() + bufferOffset;
  // The length can be read only now, when the buffer is known to hold a value header. A buffer of
  // kValueHeaderSize + 20 bytes accepts a length of 20 and refuses 21.
  if (LoadU16(value + PT_VALUE_LENGTH) > bufferSize - static_cast<int32_t>(kValueHeaderSize)) {
    SetResultCode(rc, RC_BAD_RECORD);
    return false;
  }
  auto blank = BlankByKey(Registry(), blankHandle);
  if (blank == nullptr) {
    SetResultCode(rc, RC_NO_OBJECT);
    return false;
  }
  try {
    try {
      blank->GetTemplateValue(
          r.I32(PT_M_GET_TEMPLATE_VALUE_TEMPLATE),
          r.Chars(PT_M_GET_TEMPLATE_VALUE_NAME, PT_M_GET_TEMPLATE_VALUE_NAME_CHARS), nullptr,
          value);
    } catch (...) {
      SetResultCode(rc, RC_NO_OBJECT);
      return false;
    }
    SetResultCode(rc, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(rc, RC_FIELD_FAILED);
    return false;
  }
}

bool TemplateIdsMessage(const Record& r, int32_t* rc) {
  const tBlankClass* cls = ModuleDescriptor().BlankClass;
  if (cls == nullptr) {
    SetResultCode(rc, RC_NO_OBJECT);
    return false;
  }
  // This field works both ways: the host gives the list's room in bytes, and the answer replaces
  // it with the bytes that count stands for.
  int32_t byteCount = r.I32(PT_M_GET_TEMPLATE_IDS_BYTES);
  if (byteCount > 0 && !r.Fits(PT_M_GET_TEMPLATE_IDS_LIST, byteCount)) {
    SetResultCode(rc, RC_BAD_RECORD);
    return false;
  }
  int32_t count = 0;
  // Only whole four-byte ids count as room: 10 bytes give room for 2.
  bool ok = cls->GetTemplateIds(r.Bytes() + PT_M_GET_TEMPLATE_IDS_LIST, byteCount / 4, count);
  // Written on failure too, with whatever count GetTemplateIds left.
  r.SetI32(PT_M_GET_TEMPLATE_IDS_BYTES, count * 4);
  SetResultCode(rc, ok ? RC_OK : RC_FAILED);
  return ok;
}

bool TemplateHelpMessage(const Record& r, int32_t* rc) {
  const tBlankClass* cls = ModuleDescriptor().BlankClass;
  if (cls == nullptr) {
    SetResultCode(rc, RC_NO_OBJECT);
    return false;
  }
  int32_t capacity = r.I32(PT_M_GET_TEMPLATE_HELP_CAPACITY);
  int32_t offset = r.I32(PT_M_GET_TEMPLATE_HELP_TEXT);
  // Capacity leaves out the terminator, so a capacity of 100 needs 101 bytes. The sum is done in
  // 64 bits because adding 1 to the largest int32_t would overflow.
  if (capacity < 0 || offset < static_cast<int32_t>(kHeaderSize) ||
      !r.Fits(offset, int64_t{capacity} + 1)) {
    SetResultCode(rc, RC_BAD_RECORD);
    return false;
  }
  try {
    std::string text = cls->GetTemplateHelp(r.I32(PT_M_GET_TEMPLATE_HELP_TEMPLATE));
    size_t n = std::min(text.size(), static_cast<size_t>(capacity));
    std::memcpy(r.Bytes() + offset, text.data(), n);
    r.Bytes()[offset + n] = 0;
    // The field shrinks only for a text shorter than the capacity. With capacity 100, a
    // 40-character text sets it to 40, while one of 130 is cut to 100 and the field stays 100.
    if (text.size() < static_cast<size_t>(capacity))
      r.SetI32(PT_M_GET_TEMPLATE_HELP_CAPACITY, static_cast<int32_t>(text.size()));
    SetResultCode(rc, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(rc, RC_FAILED);
    return false;
  }
}

bool TypeOptionMessage(const Record& r, int32_t* rc) {
  const tBlankClass* cls = ModuleDescriptor().BlankClass;
  if (cls == nullptr) {
    SetResultCode(rc, RC_NO_OBJECT);
    return false;
  }
  r.SetI32(PT_M_GET_TYPE_OPTION_VALUE, cls->GetTypeOption());
  SetResultCode(rc, RC_OK);
  return true;
}

// The minimum Size of each object message with a record.
uint32_t ObjectMessageMinimum(int32_t code) {
  // The handlers use their fixed fields without checking them again, so a new message with a
  // record needs its minimum here as well as its case in HandleObjectMessage.
  switch (code) {
    case PT_MSG_CREATE_BLANK:
      return PT_SIZE_CREATE_BLANK;
    case PT_MSG_GET_TEMPLATE_VALUE:
      return PT_SIZE_GET_TEMPLATE_VALUE;
    case PT_MSG_GET_TEMPLATE_IDS:
      return PT_SIZE_GET_TEMPLATE_IDS;
    case PT_MSG_GET_TEMPLATE_HELP:
      return PT_SIZE_GET_TEMPLATE_HELP;
    case PT_MSG_GET_TYPE_OPTION:
      return PT_SIZE_GET_TYPE_OPTION;
    default:
      return 0;
  }
}

bool ViewBlankDataMessage(const Record& r, int32_t* rc) {
  DataBlock block =
      DataOf(r, PT_M_VIEW_BLANK_DATA_DATA_LENGTH, PT_M_VIEW_BLANK_DATA_DATA_OFFSET, false);
  if (!block.ok) {
    SetResultCode(rc, RC_BAD_RECORD);
    return false;
  }
  try {
    tModuleFormView& form = Form();
    // Without a data block the form is called with a null pointer and length 0.
    form.ShowBlankData(block.data, block.length);
    r.SetI32(PT_M_VIEW_BLANK_DATA_WINDOW, static_cast<int32_t>(form.WindowHandle()));
    SetResultCode(rc, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(rc, RC_VIEW_FAILED);
    return false;
  }
}

bool HideFormMessage(int32_t* rc) {
  try {
    Form().Hide();
    SetResultCode(rc, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(rc, RC_HIDE_FAILED);
    return false;
  }
}

bool FormOriginMessage(const Record& r, int32_t* rc) {
  try {
    // Both coordinates are fetched before either is stored, so a missing form leaves X and Y as
    // they were.
    ScreenPoint p = Form().GetContentOrigin();
    r.SetI32(PT_M_GET_FORM_ORIGIN_X, p.x);
    r.SetI32(PT_M_GET_FORM_ORIGIN_Y, p.y);
    SetResultCode(rc, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(rc, RC_EXCEPTION);
    return false;
  }
}

bool DescribeBlankDataMessage(const Record& r, int32_t* rc) {
  DataBlock block =
      DataOf(r, PT_M_DESCRIBE_BLANK_DATA_DATA_LENGTH, PT_M_DESCRIBE_BLANK_DATA_DATA_OFFSET, false);
  if (!block.ok) {
    SetResultCode(rc, RC_BAD_RECORD);
    return false;
  }
  try {
    const tBlankClass* cls = ModuleDescriptor().BlankClass;
    // Thrown so that a missing class shares the RC_EXCEPTION answer below; the template id, help
    // and option messages answer RC_NO_OBJECT instead.
    if (cls == nullptr) throw std::runtime_error("no blank class");
    std::string text = cls->DescribeState(block.data, block.length);
    size_t n = std::min<size_t>(text.size(), PT_M_DESCRIBE_BLANK_DATA_TEXT_CHARS);
    std::memcpy(r.Bytes() + PT_M_DESCRIBE_BLANK_DATA_TEXT, text.data(), n);
    // The terminator goes behind the copied characters, so a text of full length needs one byte
    // more than PT_M_DESCRIBE_BLANK_DATA_TEXT_CHARS.
    r.Bytes()[PT_M_DESCRIBE_BLANK_DATA_TEXT + n] = 0;
    SetResultCode(rc, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(rc, RC_EXCEPTION);
    return false;
  }
}

}  // namespace

bool RouteMessage(uint32_t handle, int32_t code, void* record, int32_t* resultCode) {
  int32_t rc = RC_OK;
  bool result = false;
  // A null record is allowed here, for messages that need none. A record that fails this check
  // gets no outcome written into it; the code goes out through resultCode alone.
  if (record != nullptr && !CheckRecordSize(record, kHeaderSize, &rc)) {
    SetResultCode(resultCode, rc);
    return false;
  }
  try {
    // Set before the dispatch so that a code of an unknown family leaves with RC_NOT_HANDLED and
    // false.
    rc = RC_NOT_HANDLED;
    // The cast to unsigned keeps a negative code from shifting in sign bits. 0x30005 gives family
    // 3.
    uint32_t family = static_cast<uint32_t>(code) >> 16;
    if (family == 0) {
      result = HandleObjectMessage(handle, code, record, &rc);
    } else if (family == 3) {
      result = HandleBlankCommand(handle, code, record, &rc);
    } else if (family == 5) {
      result = HandleFormMessage(handle, code, record, &rc);
    }
    // Comes after the handler, whose final code and Boolean it stores.
    if (record != nullptr) Record(record).SetOutcome(rc, result);
  } catch (...) {
    rc = RC_FAILED;
  }
  SetResultCode(resultCode, rc);
  return result;
}

bool HandleObjectMessage(uint32_t handle, int32_t code, void* record, int32_t* resultCode) {
  SetResultCode(resultCode, RC_NOT_HANDLED);
  if (code < PT_MSG_FREE_OBJECT || code > PT_MSG_GET_TYPE_OPTION) return false;
  try {
    // Freeing needs only the handle, so it runs before the size check and works without a record.
    if (code == PT_MSG_FREE_OBJECT) return FreeObjectMessage(handle, resultCode);
    if (!CheckRecordSize(record, ObjectMessageMinimum(code), resultCode)) return false;
    Record r(record);
    switch (code) {
      case PT_MSG_CREATE_BLANK:
        return CreateBlankMessage(r, resultCode);
      case PT_MSG_GET_TEMPLATE_VALUE:
        return TemplateValueMessage(r, resultCode);
      case PT_MSG_GET_TEMPLATE_IDS:
        return TemplateIdsMessage(r, resultCode);
      case PT_MSG_GET_TEMPLATE_HELP:
        return TemplateHelpMessage(r, resultCode);
      default:
        return TypeOptionMessage(r, resultCode);
    }
  } catch (...) {
    SetResultCode(resultCode, RC_FAILED);
    return false;
  }
}

// The handle is ignored: these messages concern the one form or the blank class of the module
// descriptor.
bool HandleFormMessage(uint32_t, int32_t code, void* record, int32_t* resultCode) {
  SetResultCode(resultCode, RC_NOT_HANDLED);
  try {
    switch (code) {
      case PT_MSG_VIEW_BLANK_DATA:
        if (!CheckRecordSize(record, PT_SIZE_VIEW_BLANK_DATA, resultCode)) return false;
        return ViewBlankDataMessage(Record(record), resultCode);
      // Hiding reads and writes no fields, hence no size check and no need for a record.
      case PT_MSG_HIDE_FORM:
        return HideFormMessage(resultCode);
      case PT_MSG_GET_FORM_ORIGIN:
        if (!CheckRecordSize(record, PT_SIZE_GET_FORM_ORIGIN, resultCode)) return false;
        return FormOriginMessage(Record(record), resultCode);
      case PT_MSG_DESCRIBE_BLANK_DATA:
        if (!CheckRecordSize(record, PT_SIZE_DESCRIBE_BLANK_DATA, resultCode)) return false;
        return DescribeBlankDataMessage(Record(record), resultCode);
      default:
        return false;
    }
  } catch (...) {
    SetResultCode(resultCode, RC_FAILED);
    return false;
  }
}

}  // namespace pt
