// HandleBlankCommand: the blank commands 0x30001..0x30042. Finds the addressed blank, checks the
// record against the command's minimum Size, calls one operation of the blank and writes the
// answer back into the same record. No error leaves it; every outcome is a result code.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "blank/blank_lookup.h"
#include "blank/blank_view.h"
#include "blank/rmt_blank.h"
#include "module/descriptor.h"
#include "module/router.h"
#include "pt_module.h"
#include "registry/dial_address.h"
#include "registry/object_manager.h"
#include "registry/rmt_call.h"
#include "wire/record.h"

namespace pt {
namespace {

// How a command uses its record: not at all, checked here against a minimum Size, or checked by
// the blank's own operation (the field record).
enum class RecordUse { kNone, kChecked, kOwnCheck };

// One row of the command table. HandleBlankCommand reads minSize only for kChecked rows; in the
// other rows it has no effect.
struct CommandInfo {
  int32_t code;
  RecordUse use;
  uint32_t minSize;
};

// A row here is not enough for a new command, which also needs a case in RunRecordCommand or
// RunBareCommand. Without one, a kChecked command answers RC_NOT_HANDLED, while a kNone command
// does nothing and still answers RC_OK.
constexpr CommandInfo kCommands[] = {
    {PT_MSG_BLANK_SAVE, RecordUse::kChecked, PT_SIZE_BLANK_SAVE},
    {PT_MSG_BLANK_GET_FIELD, RecordUse::kOwnCheck, PT_SIZE_BLANK_FIELD},
    {PT_MSG_BLANK_SET_FIELD, RecordUse::kOwnCheck, PT_SIZE_BLANK_FIELD},
    {PT_MSG_BLANK_CAN_CLOSE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CAN_CHANGE_CALL, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_HAS_CALL, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_TRANSLATE_NUMBER, RecordUse::kChecked, PT_SIZE_BLANK_TRANSLATE_NUMBER},
    {PT_MSG_BLANK_UPDATE_FORM_STATE, RecordUse::kNone, 0},
    {PT_MSG_BLANK_REFRESH_FORM, RecordUse::kNone, 0},
    {PT_MSG_BLANK_TIMER, RecordUse::kNone, 0},
    {PT_MSG_BLANK_EVENT17, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_ATTACH_CALL, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_DETACH_CALL, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CALL_EVENT, RecordUse::kChecked, PT_SIZE_BLANK_CALL_EVENT},
    {PT_MSG_BLANK_CALL_INFO, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CALL_STATE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CALL_KIND, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CAN_CONNECT_CALL, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_GET_DIAL_LIST, RecordUse::kChecked, PT_SIZE_BLANK_GET_DIAL_LIST},
    {PT_MSG_BLANK_CAN_PROCEED, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_DIAL_START, RecordUse::kNone, 0},
    {PT_MSG_BLANK_CHECK_TALK_LIMIT, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_DIAL_END, RecordUse::kNone, 0},
    {PT_MSG_BLANK_CAN_START_TALK, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_TALK_START, RecordUse::kNone, 0},
    {PT_MSG_BLANK_TALK_CONTINUE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_TALK_END, RecordUse::kChecked, PT_SIZE_BLANK_TALK_END},
    {PT_MSG_BLANK_SHOW, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_RELEASE_FORM, RecordUse::kNone, 0},
    {PT_MSG_BLANK_GET_CAPTION, RecordUse::kChecked, PT_SIZE_BLANK_GET_CAPTION},
    {PT_MSG_BLANK_GET_PARTY_INFO, RecordUse::kChecked, PT_SIZE_BLANK_GET_PARTY_INFO},
    {PT_MSG_BLANK_EVENT2C, RecordUse::kNone, 0},
    {PT_MSG_BLANK_CALL_EVENT2D, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_GET_EXTRA_VALUE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CAN_ARCHIVATE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CAN_ANNULATE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CAN_POSTPONE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_ARCHIVATE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_ANNULATE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_POSTPONE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_VALUES, RecordUse::kChecked, PT_SIZE_BLANK_VALUES},
    {PT_MSG_BLANK_GET_STATE_CODE, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
    {PT_MSG_BLANK_CAN_ACCEPT_CALL, RecordUse::kChecked, PT_SIZE_BLANK_VALUE},
};
// Must change together with the table, so that a row lost or added by accident stops the build.
static_assert(std::size(kCommands) == 43);

// The command table indexed by the low bits of the code, built once at compile time.
constexpr int32_t kFirstCode = PT_MSG_BLANK_SAVE;
// Both ends size the index below. A row whose code lies outside them would be written past the
// slots, which the compiler rejects because the index is built as a constant.
constexpr int32_t kLastCode = PT_MSG_BLANK_CAN_ACCEPT_CALL;
// Gives a lookup by subtraction instead of a search. Slots start as null, and codes between the
// two ends that have no row stay null. Two rows with the same code would not be noticed: the later
// one takes the slot.
struct CommandIndex {
  const CommandInfo* slots[kLastCode - kFirstCode + 1] = {};
  constexpr CommandIndex() {
    for (const CommandInfo& c : kCommands) slots[c.code - kFirstCode] = &c;
  }
};
constexpr CommandIndex kCommandIndex;

// Null stands both for a code outside the range and for a gap inside it. The range check has to
// come first because the difference is used as a subscript: the first code gives slot 0, and a
// code one below it would give -1.
const CommandInfo* FindCommand(int32_t code) {
  if (code < kFirstCode || code > kLastCode) return nullptr;
  return kCommandIndex.slots[code - kFirstCode];
}

// Length-prefixed texts of a fixed capacity: the length byte, then the characters.
std::string ReadShortString(const Record& r, size_t offset, size_t capacity) {
  // The length byte comes from the host and can say up to 255, so it is cut to the field's
  // capacity. With a capacity of 20, a byte of 200 yields 20 characters and nothing beyond the
  // field is read.
  const size_t n = std::min<size_t>(r.U8(offset), capacity);
  return std::string(reinterpret_cast<const char*>(r.Bytes() + offset + 1), n);
}

// A text that is too long is cut without notice: 25 characters into a capacity of 20 give a length
// byte of 20 and the first 20 characters. No terminator is written, and bytes after the text keep
// what they held. The capacity must not exceed 255, or the length byte would wrap.
void WriteShortString(const Record& r, size_t offset, size_t capacity, std::string_view text) {
  const size_t n = std::min(text.size(), capacity);
  r.SetU8(offset, static_cast<uint8_t>(n));
  if (n > 0) std::memcpy(r.Bytes() + offset + 1, text.data(), n);
}

// The answer overwrites the field in which several commands receive their argument. This works
// because the argument is read while the value is being computed, before the write.
void WriteBool(const Record& r, bool value) {
  r.SetI32(PT_M_BLANK_VALUE, value ? 1 : 0);
}

// The registry's call object for the call handle at `offset`; none for 0 or a handle that names
// something else.
CallRef CallAt(const Record& r, size_t offset = PT_M_BLANK_VALUE) {
  // Without a registry no handle can be resolved. The callers pass an empty reference on to the
  // blank like any other and still answer Success.
  if (ObjectManager == nullptr) return nullptr;
  return std::dynamic_pointer_cast<tRMTCall>(ObjectManager->CallByHandle(r.U32At(offset)));
}

// Takes a single byte at the offset; the rest of a wider field is ignored.
char PartyAt(const Record& r, size_t offset) {
  return static_cast<char>(r.U8(offset));
}

// Archive, annul and postpone: a reason left from an earlier command is cleared first, and a
// refusal leaves its own reason in the module's log for a host that shows no form.
template <class Operation>
bool RunClosing(tRMTBlank& blank, std::string_view command, Operation operation) {
  blank.FLastError.clear();
  // An exception from the operation skips the refusal log and reaches HandleBlankCommand, which
  // answers RC_FAILED.
  const bool done = operation();
  if (!done) blank.LogRefusal(command);
  return done;
}

// Commands with a checked record; the result code is RC_OK on entry. Answers Success.
bool RunRecordCommand(tRMTBlank& blank, int32_t code, const Record& r, int32_t* resultCode) {
  // Success tells that the command ran, not that the blank agreed: a refused archive returns true
  // with 0 in the record. The cases that return false are a bad record, a failed save and a code
  // without a case.
  switch (code) {
    case PT_MSG_BLANK_SAVE: {
      const int32_t room = r.I32(PT_M_BLANK_SAVE_LENGTH);
      // The length field states the room for the saved state, which must fit between the buffer's
      // offset and the end of the record. For a buffer at offset 8 in a record of 108 bytes, 100
      // is accepted and 101 refused. Signed 64-bit arithmetic lets the difference go below zero
      // instead of wrapping to a huge room.
      if (room < 0 ||
          int64_t{room} > int64_t{r.Size()} - static_cast<int64_t>(PT_M_BLANK_SAVE_BUFFER)) {
        SetResultCode(resultCode, RC_BAD_RECORD);
        return false;
      }
      // Goes in as the room; whatever SaveToBuffer leaves in it is written back to the record,
      // after a failed save too.
      int32_t length = room;
      const bool saved = blank.SaveToBuffer(
          reinterpret_cast<char*>(r.Bytes() + PT_M_BLANK_SAVE_BUFFER), length, resultCode);
      r.SetI32(PT_M_BLANK_SAVE_LENGTH, length);
      return saved;
    }
    case PT_MSG_BLANK_CAN_CLOSE:
      WriteBool(r, blank.CanClose());
      return true;
    case PT_MSG_BLANK_CAN_CHANGE_CALL:
      WriteBool(r, blank.CanChangeCall(PartyAt(r, PT_M_BLANK_VALUE)));
      return true;
    case PT_MSG_BLANK_HAS_CALL:
      WriteBool(r, blank.HasCall(PartyAt(r, PT_M_BLANK_VALUE)));
      return true;
    case PT_MSG_BLANK_TRANSLATE_NUMBER: {
      // All three forms are requested, but only the third form and the tariff number are written
      // to the record; the second form is dropped.
      std::string tariffNumber, secondForm, thirdForm;
      blank.TranslateNumber(
          ReadShortString(r, PT_M_BLANK_TRANSLATE_NUMBER_TEXT, PT_M_BLANK_TRANSLATE_NUMBER_CHARS),
          tariffNumber, secondForm, thirdForm);
      WriteShortString(r, PT_M_BLANK_TRANSLATE_NUMBER_THIRD_FORM, PT_M_BLANK_TRANSLATE_NUMBER_CHARS,
                       thirdForm);
      WriteShortString(r, PT_M_BLANK_TRANSLATE_NUMBER_TARIFF_NUMBER,
                       PT_M_BLANK_TRANSLATE_NUMBER_CHARS, tariffNumber);
      return true;
    }
    case PT_MSG_BLANK_EVENT17:
      blank.OnEvent17(r.I32(PT_M_BLANK_VALUE));
      return true;
    case PT_MSG_BLANK_ATTACH_CALL:
      blank.AttachCall(CallAt(r));
      return true;
    case PT_MSG_BLANK_DETACH_CALL:
      blank.DetachCall(CallAt(r));
      return true;
    case PT_MSG_BLANK_CALL_EVENT:
      blank.OnCallEvent(CallAt(r, PT_M_BLANK_CALL_EVENT_CALL), r.I32(PT_M_BLANK_CALL_EVENT_VALUE));
      return true;
    case PT_MSG_BLANK_CALL_INFO:
      blank.OnCallInfo(CallAt(r));
      return true;
    case PT_MSG_BLANK_CALL_STATE:
      blank.OnCallState(CallAt(r));
      return true;
    case PT_MSG_BLANK_CALL_KIND:
      blank.OnCallKind(CallAt(r));
      return true;
    case PT_MSG_BLANK_CAN_CONNECT_CALL:
      WriteBool(r, blank.CanConnectCall(CallAt(r)));
      return true;
    case PT_MSG_BLANK_GET_DIAL_LIST: {
      const tRMTDialAddressList* list =
          blank.GetDialList(PartyAt(r, PT_M_BLANK_GET_DIAL_LIST_PARTY));
      // Zero is written first, so that a party without a list leaves 0 here instead of the host's
      // old bytes.
      r.SetI32(PT_M_BLANK_GET_DIAL_LIST_LIST, 0);
      if (list != nullptr) list->SerializeTo(r.Bytes() + PT_M_BLANK_GET_DIAL_LIST_LIST);
      return true;
    }
    case PT_MSG_BLANK_CAN_PROCEED:
      WriteBool(r, blank.CanProceed());
      return true;
    case PT_MSG_BLANK_CHECK_TALK_LIMIT:
      WriteBool(r, blank.CheckTalkLimit());
      return true;
    case PT_MSG_BLANK_CAN_START_TALK:
      WriteBool(r, blank.CanStartTalk());
      return true;
    case PT_MSG_BLANK_TALK_CONTINUE:
      blank.OnTalkContinue(r.U8(PT_M_BLANK_VALUE));
      return true;
    case PT_MSG_BLANK_TALK_END:
      blank.OnTalkEnd(r.I32(PT_M_BLANK_TALK_END_VALUE), r.U8(PT_M_BLANK_TALK_END_FLAG));
      return true;
    case PT_MSG_BLANK_SHOW:
      blank.ShowInForm(r.I32(PT_M_BLANK_VALUE));
      // The argument has already been used, so the field can take the answer. It stays 0 when the
      // blank has no form or its form is not a tModuleFormView.
      r.SetI32(PT_M_BLANK_VALUE, 0);
      if (auto* form = dynamic_cast<tModuleFormView*>(blank.FForm))
        r.SetI32(PT_M_BLANK_VALUE, static_cast<int32_t>(form->WindowHandle()));
      return true;
    case PT_MSG_BLANK_GET_CAPTION:
      WriteShortString(r, PT_M_BLANK_GET_CAPTION_TEXT, PT_M_BLANK_GET_CAPTION_CHARS,
                       blank.GetCaption(r.I32(PT_M_BLANK_GET_CAPTION_INDEX)));
      return true;
    case PT_MSG_BLANK_GET_PARTY_INFO:
      WriteShortString(r, PT_M_BLANK_GET_PARTY_INFO_TEXT, PT_M_BLANK_GET_PARTY_INFO_CHARS,
                       blank.GetPartyInfo(PartyAt(r, PT_M_BLANK_GET_PARTY_INFO_PARTY),
                                          r.I32(PT_M_BLANK_GET_PARTY_INFO_LINE)));
      return true;
    case PT_MSG_BLANK_CALL_EVENT2D:
      blank.OnCallEvent2D(CallAt(r));
      return true;
    case PT_MSG_BLANK_GET_EXTRA_VALUE:
      r.SetI32(PT_M_BLANK_VALUE, blank.GetExtraValue());
      return true;
    case PT_MSG_BLANK_CAN_ARCHIVATE:
      WriteBool(r, blank.CanArchivate());
      return true;
    case PT_MSG_BLANK_CAN_ANNULATE:
      WriteBool(r, blank.CanAnnulate());
      return true;
    case PT_MSG_BLANK_CAN_POSTPONE:
      WriteBool(r, blank.CanPostpone());
      return true;
    case PT_MSG_BLANK_ARCHIVATE:
      // The permission is asked again here even if the host asked before, and Archivate is not
      // called when it is refused. Either refusal gives 0 in the record and a log entry. Annul and
      // postpone follow the same pattern.
      WriteBool(r, RunClosing(blank, "PT_MSG_BLANK_ARCHIVATE",
                              [&] { return blank.CanArchivate() && blank.Archivate(0); }));
      return true;
    case PT_MSG_BLANK_ANNULATE:
      WriteBool(r, RunClosing(blank, "PT_MSG_BLANK_ANNULATE",
                              [&] { return blank.CanAnnulate() && blank.Annulate(0); }));
      return true;
    case PT_MSG_BLANK_POSTPONE:
      WriteBool(r, RunClosing(blank, "PT_MSG_BLANK_POSTPONE",
                              [&] { return blank.CanPostpone() && blank.Postpone(); }));
      return true;
    case PT_MSG_BLANK_VALUES: {
      // The record must hold every value its count announces.
      const int32_t count = r.I32(PT_M_BLANK_VALUES_COUNT);
      // The byte count is computed in 64 bits: a count of 1073741824 times 4 is 4294967296, which
      // would become 0 in 32 bits and pass the check. A count of 0 is accepted and gives an empty
      // list.
      if (count < 0 || !r.Fits(PT_M_BLANK_VALUES_ARRAY, int64_t{count} * 4)) {
        SetResultCode(resultCode, RC_BAD_RECORD);
        return false;
      }
      // Allocated only after the check, so the size of the record bounds the memory requested. The
      // blank receives this copy of the values, not a pointer into the host's record.
      std::vector<int32_t> values(static_cast<size_t>(count));
      for (size_t i = 0; i < values.size(); ++i) values[i] = r.I32(PT_M_BLANK_VALUES_ARRAY + 4 * i);
      blank.OnValues(r.I32(PT_M_BLANK_VALUES_VALUE), values, r.U8(PT_M_BLANK_VALUES_FLAG));
      return true;
    }
    case PT_MSG_BLANK_GET_STATE_CODE:
      r.SetI32(PT_M_BLANK_VALUE, blank.GetStateCode());
      return true;
    case PT_MSG_BLANK_CAN_ACCEPT_CALL:
      WriteBool(r, blank.CanAcceptCall(CallAt(r)));
      return true;
    default:
      // Reached by a kChecked row that has no case above; replaces the RC_OK set on entry.
      SetResultCode(resultCode, RC_NOT_HANDLED);
      return false;
  }
}

// Commands that do not read the record.
void RunBareCommand(tRMTBlank& blank, int32_t code) {
  // Nothing is reported from here: the caller answers RC_OK once this returns, and an exception is
  // the only way such a command can fail.
  switch (code) {
    case PT_MSG_BLANK_UPDATE_FORM_STATE:
      blank.UpdateFormState();
      break;
    case PT_MSG_BLANK_REFRESH_FORM:
      blank.RefreshForm();
      break;
    case PT_MSG_BLANK_TIMER:
      blank.OnTimer();
      break;
    case PT_MSG_BLANK_DIAL_START:
      blank.OnDialStart();
      break;
    case PT_MSG_BLANK_DIAL_END:
      blank.OnDialEnd();
      break;
    case PT_MSG_BLANK_TALK_START:
      blank.OnTalkStart();
      break;
    case PT_MSG_BLANK_RELEASE_FORM:
      blank.ReleaseForm();
      break;
    case PT_MSG_BLANK_EVENT2C:
      blank.OnEvent2C();
      break;
    default:
      break;
  }
}

}  // namespace

// The result code moves forward with the work, so each early return already carries the right
// answer: RC_NO_OBJECT until the blank is found, RC_NOT_HANDLED until the command is found, then
// the outcome of the command. An unknown code sent to an unknown handle therefore answers
// RC_NO_OBJECT.
bool HandleBlankCommand(uint32_t handle, int32_t code, void* record, int32_t* resultCode) {
  SetResultCode(resultCode, RC_NO_OBJECT);
  try {
    if (handle == 0) {
      // The host lets go of whatever the form shows; the answer stays RC_NO_OBJECT.
      if (code == PT_MSG_BLANK_RELEASE_FORM && ModuleDescriptor().Form != nullptr) {
        // Has its own guard because the outer one would turn a failing Hide into RC_FAILED.
        try {
          ModuleDescriptor().Form->Hide();
        } catch (...) {
        }
      }
      return false;
    }
    if (ObjectManager == nullptr) return false;
    tRMTBlank* blank = BlankPtrByKey(*ObjectManager, handle);
    if (blank == nullptr) return false;
    // Held for the whole command: the host may free the blank from inside a host request (or stop
    // the module), and it must stay alive until the command ends.
    const CommandHold hold(*blank);
    SetResultCode(resultCode, RC_NOT_HANDLED);
    const CommandInfo* command = FindCommand(code);
    if (command == nullptr) return false;
    switch (command->use) {
      case RecordUse::kNone:
        RunBareCommand(*blank, code);
        // Set after the call, so that an operation that throws does not first report RC_OK.
        SetResultCode(resultCode, RC_OK);
        return true;
      case RecordUse::kOwnCheck:
        // Any kOwnCheck command other than GET_FIELD goes to SetField, so a third such row in the
        // table needs its own branch here.
        return code == PT_MSG_BLANK_GET_FIELD ? blank->GetField(record, resultCode)
                                              : blank->SetField(record, resultCode);
      case RecordUse::kChecked:
        // Must come before RunRecordCommand, whose cases read at fixed offsets without checking
        // them again. Parts of variable length, such as the save buffer and the value array, are
        // checked there.
        if (!CheckRecordSize(record, command->minSize, resultCode)) return false;
        return RunRecordCommand(*blank, code, Record(record), resultCode);
    }
    return false;
  } catch (...) {
    // Replaces any code set earlier. What was already written to the record stays: a show command
    // that throws while fetching the window handle leaves 0 in the value field.
    SetResultCode(resultCode, RC_FAILED);
    return false;
  }
}

}  // namespace pt
