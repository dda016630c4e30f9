/*
 * Implements the base blank, an order that keeps its own times, operators, status and history and
 * asks the host for other values by handle. Without a host handle, those getters fall back to a
 * stored value or a fixed default, and operations such as storing or archiving return false.
 * Refreshing the form and saving its input first pass through IsShown, because the form may be
 * hidden or bound to another blank. Many of the methods are plain defaults that do nothing or
 * answer 0, empty or true. Attaching or detaching a call writes to the history before the matching
 * event method runs.
 */
#include "blank/rmt_blank.h"

#include <stdexcept>

#include "blank/blank_class.h"
#include "blank/blank_lookup.h"
#include "blank/blank_view.h"
#include "registry/dial_address.h"
#include "registry/host_objects.h"
#include "registry/object_manager.h"
#include "registry/rmt_call.h"
#include "registry/rmt_conn.h"
#include "registry/rmt_session.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "support/format.h"
#include "support/log.h"
#include "wire/host_requests.h"
#include "wire/record.h"

namespace pt {
namespace {

// Operations that read the call refuse none.
void RequireCall(const CallRef& call) {
  if (call == nullptr) throw std::invalid_argument("no call");
}

}  // namespace

// The class is kept by address, so it must outlive the blank. A session handle of 0 means no
// session, and a `dbKey` of kNoDbKey makes GetDbKey ask the host.
tRMTBlank::tRMTBlank(const tBlankClass& blankClass, uint32_t hostHandle, uint32_t sessionHandle,
                     int64_t dbKey)
    : tInternalClass(hostHandle),
      FSessionHandle(sessionHandle),
      FDbKey(dbKey),
      FClass(&blankClass) {
  // Both times come from one clock reading: a blank made at 10:15:42 has 10:15:00 as its
  // processing time and keeps the seconds in its order time.
  const double now = Now();
  FProcTime = TruncToMinute(now);
  FOrderTime = now;
  FFirstOper = GetHostParamInt(PT_PARAM_OPERATOR_ID, -1);
}

tRMTBlank::~tRMTBlank() {
  // Remembered first because ReleaseForm clears FForm, and ForgetBlank below still needs the form.
  tBlankView* form = FForm;
  // An exception leaving a destructor ends the program, so a failed release is swallowed and the
  // cleanup goes on.
  try {
    ReleaseForm();
  } catch (...) {
  }
  // Whatever happened above, no form may keep pointing at a blank that is gone.
  if (form != nullptr) form->ForgetBlank(this);
  // Asked separately because the module's form may still hold this blank when FForm no longer
  // points at it.
  if (tBlankView* moduleForm = ModuleView()) moduleForm->ForgetBlank(this);
  FForm = nullptr;
  for (auto& entry : FDialLists) {
    try {
      entry.second.reset();
    } catch (...) {
    }
  }
}

int32_t tRMTBlank::TemplateId() const {
  return FClass->TemplateId();
}

// ---- Form binding ----

void tRMTBlank::SetForm(tBlankView* form) {
  // Hiding must come before the assignment, since both IsShown and Hide work on the old FForm.
  // Hiding also lets go of the bound blank, which can lead back here with null; FForm still ends
  // as null.
  if (form == nullptr && IsShown()) FForm->Hide();
  FForm = form;
}

bool tRMTBlank::IsFormUpdating() {
  return FForm != nullptr && FForm->IsUpdating();
}

// All three conditions matter: the blank can know a form that is now bound to another blank, or
// one that is bound to it but hidden.
bool tRMTBlank::IsShown() {
  return FForm != nullptr && FForm->CurrentBlank() == this && FForm->Visible();
}

void tRMTBlank::ShowInForm(int32_t field) {
  tBlankView* form = ModuleView();
  if (form == nullptr) return;
  // Hiding first makes the form let go of the blank it showed before, so this one starts from an
  // unbound form.
  if (form->Visible()) form->Hide();
  form->SetBlank(this);
  // SetBlank is what calls SetForm(this), so FForm is tested only after it; the focus moves only
  // if the form really took the blank.
  if (IsShown()) FForm->FocusField(field);
}

// The comparison keeps a form that is going away from clearing a newer binding. The form itself is
// not called.
void tRMTBlank::FormGone(const tBlankView* form) {
  if (FForm == form) FForm = nullptr;
}

void tRMTBlank::ReleaseForm() {
  // Letting go through SetBlank gives the form its chance to save the input into this blank; just
  // clearing FForm would lose it.
  if (IsShown()) FForm->SetBlank(nullptr);
  FForm = nullptr;
}

void tRMTBlank::RefreshForm() {
  if (IsShown()) FForm->Refresh();
}

void tRMTBlank::UpdateFormState() {
  if (!IsShown()) return;
  FForm->UpdateSourceSign();
  // The sign may have let the form go (a host request can hide it); ask again.
  if (IsShown()) FForm->UpdateControlStates();
}

void tRMTBlank::SaveFormInput() {
  if (IsShown()) FForm->SaveToBlank();
}

// ---- Plain values ----

std::string tRMTBlank::GetNotice() {
  return FNotice;
}
void tRMTBlank::SetNotice(std::string_view notice) {
  FNotice.assign(notice);
}

int64_t tRMTBlank::GetDbKey() {
  // A key given at construction wins. A key from the host is not stored, so it is requested again
  // on the next call.
  if (FDbKey != kNoDbKey) return FDbKey;
  if (!HasHostHandle()) return kNoDbKey;
  return RequestBlankDbKey(Handle);
}

int32_t tRMTBlank::GetDbIndex() {
  // The key is made unsigned before it is split, so the shift brings in no sign bits:
  // 0x0000000500000007 gives a low half of 7 and a high half of 5.
  auto key = static_cast<uint64_t>(GetDbKey());
  return SplitDbKey(static_cast<int32_t>(static_cast<uint32_t>(key)),
                    static_cast<int32_t>(static_cast<uint32_t>(key >> 32)))
      .index;
}

int32_t tRMTBlank::GetTarErrorCode() {
  return HasHostHandle() ? RequestBlankTarError(Handle) : 0;
}
int32_t tRMTBlank::GetTarParam() {
  return HasHostHandle() ? RequestBlankTarParam(Handle) : -1;
}
std::string tRMTBlank::GetTarCode() {
  return HasHostHandle() ? RequestBlankTarCode(Handle) : std::string();
}

// The blank holds a handle, not the session, and looks it up on each call. The result is null when
// there is no manager, no such session, or an object that is not a tRMTSession, so callers must
// test it.
SessionRef tRMTBlank::GetSession() {
  if (FSessionHandle == 0 || ObjectManager == nullptr) return nullptr;
  return std::dynamic_pointer_cast<tRMTSession>(ObjectManager->SessionByHandle(FSessionHandle));
}

// With a handle the host's number is returned and FOrderNumber is left as it was. SaveState goes
// through this getter, so the saved text carries the host's number.
int32_t tRMTBlank::GetOrderNumber() {
  if (!HasHostHandle()) return FOrderNumber;
  return RequestBlankOrderNumber(Handle);
}

double tRMTBlank::GetOrderTime() {
  // The answer overwrites FOrderTime, the value a blank without a handle returns. GetHostTime
  // works the same way with FHostTime.
  if (HasHostHandle()) FOrderTime = RequestBlankOrderTime(Handle);
  return FOrderTime;
}

double tRMTBlank::GetProcTime() {
  return FProcTime;
}
void tRMTBlank::SetProcTime(double value) {
  FProcTime = value;
}
double tRMTBlank::GetExecTime() {
  return FExecTime;
}
void tRMTBlank::SetExecTime(double value) {
  FExecTime = value;
}
int32_t tRMTBlank::GetHostTag() {
  return FHostTag;
}
void tRMTBlank::SetHostTag(int32_t value) {
  FHostTag = value;
}
int32_t tRMTBlank::GetZakDur() {
  return FZakDur;
}
void tRMTBlank::SetZakDur(int32_t value) {
  FZakDur = value;
}
int32_t tRMTBlank::GetStatus() {
  return FStatus;
}
void tRMTBlank::SetStatus(int32_t value) {
  FStatus = value;
}
int32_t tRMTBlank::GetFirstOper() {
  return FFirstOper;
}
int32_t tRMTBlank::GetLastOper() {
  return FLastOper;
}
double tRMTBlank::GetCloseTime() {
  return FCloseTime;
}

double tRMTBlank::GetHostTime() {
  if (HasHostHandle()) FHostTime = RequestBlankTime(Handle);
  return FHostTime;
}

int32_t tRMTBlank::GetCurOper() {
  return GetHostParamInt(PT_PARAM_OPERATOR_ID, -1);
}
int32_t tRMTBlank::GetHostParam3() {
  return GetHostParamInt(PT_PARAM_OPERATOR_VALUE2, -1);
}

CallRef tRMTBlank::GetSessionCall() {
  SessionRef session = GetSession();
  return session != nullptr ? session->QueryCall() : nullptr;
}

CallRef tRMTBlank::GetCall(char party) {
  return HasHostHandle() ? RequestBlankCall(Handle, party) : nullptr;
}

ConnRef tRMTBlank::GetConnection() {
  return HasHostHandle() ? RequestBlankConnection(Handle) : nullptr;
}

std::string tRMTBlank::GetParties() {
  return "AB";
}
int32_t tRMTBlank::GetTalkDuration() {
  return 0;
}
void tRMTBlank::SetTalkDuration(int32_t) {}
int32_t tRMTBlank::GetPartyValue(char) {
  return 0;
}
void tRMTBlank::SetPartyValue(char, int32_t) {}
int32_t tRMTBlank::GetTalkLimit() {
  return 0;
}
int32_t tRMTBlank::GetPartyValue2(char) {
  return 0;
}
int32_t tRMTBlank::GetSpare1() {
  return 0;
}
void tRMTBlank::DoSpare1() {}
int32_t tRMTBlank::GetSpare2() {
  return 0;
}
void tRMTBlank::DoSpare2() {}
int32_t tRMTBlank::GetUserValue1() {
  return FUserValue1;
}
void tRMTBlank::SetUserValue1(int32_t value) {
  FUserValue1 = value;
}
int32_t tRMTBlank::GetUserValue2() {
  return FUserValue2;
}
void tRMTBlank::SetUserValue2(int32_t value) {
  FUserValue2 = value;
}
std::string tRMTBlank::GetDestNumber() {
  return {};
}
std::string tRMTBlank::GetSourceNumber() {
  return {};
}
double tRMTBlank::GetCost() {
  return 0;
}

// A party's list is created on first request, and letters that SameText holds equal share one
// list. The blank keeps ownership; the pointer stays valid when more lists are added, because each
// list is held by its own unique_ptr.
tRMTDialAddressList* tRMTBlank::GetDialList(char party) {
  const std::string_view letter(&party, 1);
  for (auto& entry : FDialLists) {
    if (SameText(entry.first, letter)) return entry.second.get();
  }
  FDialLists.emplace_back(std::string(letter), std::make_unique<tRMTDialAddressList>());
  return FDialLists.back().second.get();
}

std::string tRMTBlank::GetCaption(int32_t index) {
  if (index == 0) return FClass->GetTypeName();
  if (index == 1) return {};
  // Three zero bytes, not an empty text. They are built by count because a string made from a
  // plain literal would stop at the first zero.
  return std::string(3, '\0');
}

int32_t tRMTBlank::GetExtraValue() {
  return 0;
}
int32_t tRMTBlank::GetStateCode() {
  return FStateCode;
}
std::string tRMTBlank::GetPartyInfo(char, int32_t) {
  return {};
}

// Returns false without a handle, when the host has no state to give, or when LoadFromBuffer
// refuses it. The base LoadFromBuffer reads nothing and accepts everything.
bool tRMTBlank::ReloadState() {
  if (!HasHostHandle()) return false;
  std::optional<std::string> state = RequestBlankState(Handle);
  if (!state) return false;
  return LoadFromBuffer(state->data(), static_cast<int32_t>(state->size()), nullptr);
}

bool tRMTBlank::RequestStore() {
  return HasHostHandle() && RequestBlankStore(Handle);
}

// The base blank has no buffer form of its own: it reports success with length 0 and leaves the
// buffer alone. SaveState is a separate path.
bool tRMTBlank::SaveToBuffer(char*, int32_t& length, int32_t* resultCode) {
  length = 0;
  SetResultCode(resultCode, RC_OK);
  return true;
}

bool tRMTBlank::LoadFromBuffer(const char*, int32_t, int32_t* resultCode) {
  SetResultCode(resultCode, RC_OK);
  return true;
}

// ---- Events and checks ----

void tRMTBlank::AfterCreate(bool) {}
void tRMTBlank::OnTimer() {}
// Moves what the operator has typed into the blank first, so its fields are current when the event
// is handled. The checks below that call SaveFormInput do so for the same reason.
void tRMTBlank::OnCallAttached(const CallRef&) {
  SaveFormInput();
}
void tRMTBlank::OnCallDetached(const CallRef&) {
  SaveFormInput();
}
void tRMTBlank::OnCallEvent(const CallRef&, int32_t) {
  SaveFormInput();
}
void tRMTBlank::OnCallInfo(const CallRef&) {}
void tRMTBlank::OnCallState(const CallRef&) {}

int32_t tRMTBlank::OnCallKind(const CallRef& call) {
  RequireCall(call);
  return call->GetKind();
}

bool tRMTBlank::CanConnectCall(const CallRef&) {
  SaveFormInput();
  return true;
}

bool tRMTBlank::CanProceed() {
  SaveFormInput();
  return true;
}

void tRMTBlank::OnDialStart() {}

// Sets the connection's limit flag once the talk is within the warning time of its limit. With a
// limit of 300 and a warning of 30, a duration of 270 leaves it off and 271 turns it on. A
// negative limit keeps it off, but 0 is a real limit. The result is true whichever way the flag
// goes; a missing connection throws.
bool tRMTBlank::CheckTalkLimit() {
  const int64_t warn = GetHostParamInt(PT_PARAM_WARN_TIME, 30);
  const int64_t limit = GetTalkLimit();
  // Worked out in 64 bits: a host's warning time must not overflow the comparison.
  const bool flag = limit >= 0 && int64_t{GetTalkDuration()} > limit - warn;
  ConnRef connection = GetConnection();
  if (connection == nullptr) throw std::runtime_error("the blank has no connection");
  connection->SetLimitFlag(flag);
  return true;
}

void tRMTBlank::OnDialEnd() {}
void tRMTBlank::OnEvent2C() {}

bool tRMTBlank::CanStartTalk() {
  SaveFormInput();
  return true;
}

void tRMTBlank::OnTalkStart() {}
void tRMTBlank::OnTalkContinue(uint8_t) {}
void tRMTBlank::OnTalkEnd(int32_t, uint8_t) {}
void tRMTBlank::OnEvent17(int32_t) {}
void tRMTBlank::OnCallEvent2D(const CallRef&) {}
void tRMTBlank::OnValues(int32_t, const std::vector<int32_t>&, uint8_t) {}
bool tRMTBlank::CanAcceptCall(const CallRef&) {
  return true;
}

void tRMTBlank::ShowHostMessage(std::string_view text) {
  if (text.empty() || !HasHostHandle()) return;
  RequestBlankShowMessage(Handle, text);
}

void tRMTBlank::ShowLastError() {
  if (!FLastError.empty()) ShowHostMessage(FLastError);
}

void tRMTBlank::LogRefusal(std::string_view command) const {
  std::string line = "Refused: ";
  line += command;
  // The number logged is the host handle, not the one GetOrderNumber returns.
  line += " of order " + std::to_string(Handle);
  // The cast to unsigned char keeps bytes from 0x80 up; as signed chars they would be negative and
  // turn into blanks.
  if (!FLastError.empty()) {
    line += ": ";
    // One log line: a host's tariff error text may carry line breaks.
    for (char c : FLastError) line += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  }
  LogMessage(line);
}

// ---- Printing ----

void tRMTBlank::LockSession() {
  try {
    if (SessionRef session = GetSession()) session->Lock();
  } catch (...) {
  }
}

void tRMTBlank::UnlockSession() {
  // UnderSessionLock also calls this while handling a failed request; an exception from here would
  // replace the request's own error.
  try {
    if (SessionRef session = GetSession()) session->Unlock();
  } catch (...) {
  }
}

namespace {
// Runs a print request between LockSession and UnlockSession; the unlock also runs when the
// request fails.
template <class Request>
void UnderSessionLock(tRMTBlank& blank, Request request) {
  blank.LockSession();
  try {
    request();
  } catch (...) {
    blank.UnlockSession();
    throw;
  }
  blank.UnlockSession();
}

// The key is 0 when there is no object manager to ask.
uint32_t KeyOf(const tRMTBlank& blank) {
  return ObjectManager != nullptr ? ObjectManager->BlankKey(&blank) : 0;
}
}  // namespace

void tRMTBlank::RequestPrint() {
  UnderSessionLock(*this, [this] { RequestPrintBlank(Handle, KeyOf(*this), TemplateId()); });
}

void tRMTBlank::RequestPrintWith(int32_t value) {
  UnderSessionLock(*this, [this, value] { RequestPrintBlankWith(Handle, KeyOf(*this), value); });
}

// ---- Closing operations ----

bool tRMTBlank::CanAttachCall(char party) {
  // Only the capital letters are accepted. Without a host handle GetCall gives null, so both
  // parties count as free.
  if (party != 'A' && party != 'B') return false;
  return GetCall(party) == nullptr;
}

bool tRMTBlank::CanArchivate() {
  return true;
}
bool tRMTBlank::CanAnnulate() {
  return true;
}
bool tRMTBlank::CanPostpone() {
  return true;
}
bool tRMTBlank::CanExecute() {
  return true;
}
bool tRMTBlank::CanDuplicate() {
  return GetConnection() == nullptr;
}

bool tRMTBlank::Archivate(uint8_t) {
  // Operator and close time are set before the request, so a state text taken while the host
  // handles it already has them. FStatus is not changed here. Annulate follows the same order.
  FLastOper = GetCurOper();
  FCloseTime = Now();
  return HasHostHandle() && RequestBlankArchivate(Handle);
}

bool tRMTBlank::Annulate(uint8_t) {
  FLastOper = GetCurOper();
  FCloseTime = Now();
  return HasHostHandle() && RequestBlankAnnulate(Handle);
}

bool tRMTBlank::Postpone() {
  // Only the operator is recorded: a postponed order is not closed, so FCloseTime stays as it is.
  FLastOper = GetCurOper();
  return HasHostHandle() && RequestBlankPostpone(Handle);
}

bool tRMTBlank::Execute() {
  return HasHostHandle() && RequestBlankExecute(Handle);
}

BlankRef tRMTBlank::Duplicate(int32_t) {
  return HasHostHandle() ? RequestBlankDuplicate(Handle) : nullptr;
}

bool tRMTBlank::CanChangeCall(char) {
  return true;
}
bool tRMTBlank::HasCall(char party) {
  return GetCall(party) != nullptr;
}
bool tRMTBlank::CanClose() {
  return true;
}

// By default all three forms are the number as dialled, with no conversion.
void tRMTBlank::TranslateNumber(const std::string& number, std::string& tariffNumber,
                                std::string& secondForm, std::string& thirdForm) {
  tariffNumber = number;
  secondForm = number;
  thirdForm = number;
}

int32_t tRMTBlank::GetSpare3() {
  return 0;
}
int32_t tRMTBlank::GetSpare4() {
  return 0;
}

// ---- Calls ----

void tRMTBlank::AttachCall(const CallRef& call) {
  RequireCall(call);
  const std::string info = call->GetInfoText();
  const int32_t channel = call->GetChannel();
  const std::string ani = call->GetAni();
  // The extra information gets its field only when there is some, so the entry never ends in an
  // empty one.
  std::string text =
      info.empty()
          ? Format(PT_W1251("Присоединен вызов [Канал=%d,АОН=%s]"), {channel, ani})
          : Format(PT_W1251("Присоединен вызов [Канал=%d,АОН=%s,Инф.=%s]"), {channel, ani, info});
  FHistory.Add(text, Now());
  OnCallAttached(call);
}

// Mirrors AttachCall, with the history entry before the event, but the entry leaves out the call's
// information text.
void tRMTBlank::DetachCall(const CallRef& call) {
  RequireCall(call);
  const int32_t channel = call->GetChannel();
  const std::string ani = call->GetAni();
  FHistory.Add(Format(PT_W1251("Отсоединен вызов [Канал=%d,АОН=%s]"), {channel, ani}), Now());
  OnCallDetached(call);
}

}  // namespace pt
