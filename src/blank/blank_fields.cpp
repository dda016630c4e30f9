// The field record of MSG_BLANK_GET_FIELD and MSG_BLANK_SET_FIELD: tRMTBlank::GetField and
// tRMTBlank::SetField. Every offset and capacity in the record is checked against its Size first.
#include <string>

#include "blank/rmt_blank.h"
#include "pt_module.h"
#include "wire/record.h"

namespace pt {
namespace {

// A data area the record may name: none (offset 0), or one that starts behind the header and,
// with its capacity, lies inside the record.
bool DataAreaIsSound(const Record& r, int32_t offset, int32_t capacity) {
  if (offset == 0) return true;
  // This also turns away negative offsets before they reach the size check.
  if (offset < static_cast<int32_t>(kHeaderSize)) return false;
  // A capacity of zero or less passes because GetField then copies nothing: a number needs at
  // least its width, a text more than its length.
  return capacity <= 0 || r.Fits(offset, capacity);
}

// The value of a GetField: `width` bytes of a number or date-time, or a text.
struct FieldValue {
  bool known = true;
  bool isText = false;
  uint8_t bytes[8] = {};
  int32_t width = 0;
  std::string text;

  void Int(int32_t v) {
    StoreI32(bytes, v);
    width = 4;
  }
  void Float(double v) {
    StoreF64(bytes, v);
    width = 8;
  }
  void Text(std::string v) {
    isText = true;
    text = std::move(v);
  }
};

}  // namespace

// Builds the value first and copies it only if it fits the caller's capacity. The value's length
// is written back either way, so a call with offset 0 can be used just to learn the length.
bool tRMTBlank::GetField(void* record, int32_t* resultCode) {
  if (!CheckRecordSize(record, PT_SIZE_BLANK_FIELD, resultCode)) return false;
  const Record r(record);
  // Set ahead of the switch, so the default case can simply return.
  SetResultCode(resultCode, RC_UNKNOWN_FIELD);
  const int32_t type = r.I32(PT_M_BLANK_FIELD_TYPE);
  const int32_t capacity = r.I32(PT_M_BLANK_FIELD_LENGTH);
  const int32_t offset = r.I32(PT_M_BLANK_FIELD_DATA_OFFSET);
  if (!DataAreaIsSound(r, offset, capacity)) {
    SetResultCode(resultCode, RC_BAD_RECORD);
    return false;
  }
  try {
    FieldValue v;
    switch (type) {
      case PT_FIELD_PROC_TIME:
        v.Float(GetProcTime());
        break;
      case PT_FIELD_HOST_TAG:
        v.Int(GetHostTag());
        break;
      case PT_FIELD_TALK_DURATION:
        v.Int(GetTalkDuration());
        break;
      case PT_FIELD_TALK_LIMIT:
        v.Int(GetTalkLimit());
        break;
      case PT_FIELD_IS_SHOWN:
        v.Int(IsShown() ? 1 : 0);
        break;
      case PT_FIELD_PARTIES:
        v.Text(GetParties());
        break;
      case PT_FIELD_USER_VALUE1:
        v.Int(GetUserValue1());
        break;
      case PT_FIELD_USER_VALUE2:
        v.Int(GetUserValue2());
        break;
      case PT_FIELD_DEST_NUMBER:
        v.Text(GetDestNumber());
        break;
      case PT_FIELD_SOURCE_NUMBER:
        v.Text(GetSourceNumber());
        break;
      case PT_FIELD_COST:
        // The stored cost counts ten-thousandths: 12500 is answered as 1.25.
        v.Float(GetCost() / 10000.0);
        break;
      case PT_FIELD_STATUS:
        v.Int(GetStatus());
        break;
      case PT_FIELD_ZAK_DUR:
        v.Int(GetZakDur());
        break;
      case PT_FIELD_EXEC_TIME:
        v.Float(GetExecTime());
        break;
      case PT_FIELD_PARTY_VALUE:
      case PT_FIELD_PARTY_VALUE2: {
        // The party letter is read from the data area, which must hold it.
        if (offset == 0 || !r.Fits(offset, PT_FIELD_DATA_PARTY_WIDTH)) {
          SetResultCode(resultCode, RC_BAD_RECORD);
          return false;
        }
        const char party =
            static_cast<char>(r.U8(static_cast<size_t>(offset) + PT_FIELD_DATA_PARTY_LETTER));
        const int32_t value =
            type == PT_FIELD_PARTY_VALUE ? GetPartyValue(party) : GetPartyValue2(party);
        // The answer is the int32 followed by the letter, five bytes. It travels as a text, so a
        // terminating zero is added and the capacity must be at least 6, while the reported length
        // is 5.
        std::string answer(4, '\0');
        StoreI32(answer.data(), value);
        answer.push_back(party);
        v.Text(std::move(answer));
        break;
      }
      default:
        return false;
    }
    uint8_t* area = offset > 0 ? r.Bytes() + offset : nullptr;
    bool fits = false;
    int32_t length = 0;
    if (v.isText) {
      length = static_cast<int32_t>(v.text.size());
      // Strictly greater, to leave room for the terminating zero.
      fits = capacity > length;
      if (fits && area != nullptr) {
        std::memcpy(area, v.text.data(), v.text.size());
        area[v.text.size()] = 0;
      }
    } else {
      length = v.width;
      fits = capacity >= length;
      if (fits && area != nullptr && length > 0) std::memcpy(area, v.bytes, v.width);
    }
    // This replaces the capacity the caller put in the same field; a caller reusing the record
    // must set it again.
    r.SetI32(PT_M_BLANK_FIELD_LENGTH, length);
    SetResultCode(resultCode, fits ? RC_OK : RC_BAD_RECORD);
    return fits;
  } catch (...) {
    // Exceptions end here as a result code. If reading the value threw, the length field still
    // holds the caller's capacity.
    SetResultCode(resultCode, RC_FAILED);
    return false;
  }
}

// Unlike GetField, this does not read the length field: the number of bytes needed follows from
// the field type alone.
bool tRMTBlank::SetField(void* record, int32_t* resultCode) {
  if (!CheckRecordSize(record, PT_SIZE_BLANK_FIELD, resultCode)) return false;
  const Record r(record);
  const int32_t type = r.I32(PT_M_BLANK_FIELD_TYPE);
  const int32_t offset = r.I32(PT_M_BLANK_FIELD_DATA_OFFSET);
  if (offset < 0) {
    SetResultCode(resultCode, RC_BAD_RECORD);
    return false;
  }
  // Without a data area there is nothing to set. This comes before the type check, so an unknown
  // type with offset 0 gives RC_FAILED, not RC_UNKNOWN_FIELD.
  if (offset == 0) {
    SetResultCode(resultCode, RC_FAILED);
    return false;
  }
  SetResultCode(resultCode, RC_UNKNOWN_FIELD);
  int32_t width = 0;
  switch (type) {
    case PT_FIELD_TALK_DURATION:
    case PT_FIELD_USER_VALUE1:
    case PT_FIELD_USER_VALUE2:
    case PT_FIELD_SESSION_HANDLE:
      width = 4;
      break;
    case PT_FIELD_PARTY_VALUE:
      width = PT_FIELD_DATA_PARTY_WIDTH;
      break;
    default:
      return false;
  }
  // Checked only now because the width depends on the type: a party value needs five bytes, the
  // int32 and its letter, the others four.
  if (offset < static_cast<int32_t>(kHeaderSize) || !r.Fits(offset, width)) {
    SetResultCode(resultCode, RC_BAD_RECORD);
    return false;
  }
  try {
    // Every settable field starts with its int32, so one read serves all the cases.
    const int32_t value = r.I32(static_cast<size_t>(offset));
    switch (type) {
      case PT_FIELD_TALK_DURATION:
        SetTalkDuration(value);
        break;
      case PT_FIELD_USER_VALUE1:
        SetUserValue1(value);
        break;
      case PT_FIELD_USER_VALUE2:
        SetUserValue2(value);
        break;
      case PT_FIELD_SESSION_HANDLE:
        // The bits are kept as they are: -1 in the record becomes handle 0xFFFFFFFF.
        FSessionHandle = static_cast<uint32_t>(value);
        break;
      default:
        // Only PT_FIELD_PARTY_VALUE gets here, as the first switch returned for other types. A new
        // settable field needs a case in both switches, or its value would be stored as a party
        // value.
        SetPartyValue(
            static_cast<char>(r.U8(static_cast<size_t>(offset) + PT_FIELD_DATA_PARTY_LETTER)),
            value);
        break;
    }
    SetResultCode(resultCode, RC_OK);
    return true;
  } catch (...) {
    SetResultCode(resultCode, RC_FAILED);
    return false;
  }
}

}  // namespace pt
