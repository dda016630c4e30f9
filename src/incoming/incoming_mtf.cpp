/*
 * Keeps the incoming order's own answers about numbers, talk limits and cost, builds the list of
 * addresses to dial, and passes the saved state through caller buffers. The phones are held as one
 * comma list: its head is the fallback destination number, while the whole list feeds party B's
 * dial addresses and the phones new to it wait for the next execute. Money is the sum already
 * charged plus the cost of a service still active. The class object at the end creates blanks and
 * describes saved ones by loading them into a temporary blank.
 */
#include "incoming/incoming_mtf.h"

#include "incoming/list_helpers.h"
#include "registry/dial_address.h"
#include "registry/rmt_call.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/format.h"
#include "support/ui_texts.h"
#include "tariff/blank_tar_service.h"
#include "tariff/incoming_blank_tar_session.h"
#include "wire/host_requests.h"

namespace pt {

std::string_view CategoryName(int index) {
  static constexpr std::string_view kNames[kCategoryCount] = {
      PT_W1251("Обычный"), PT_W1251("Парольный"), PT_W1251("Служебный"), PT_W1251("Государ."),
      PT_W1251("Вне_очереди")};
  return index >= 0 && index < kCategoryCount ? kNames[index] : std::string_view();
}

// The tariff session exists from construction on. CreateTarSession is virtual, but a call from
// here runs this class's version even when a derived blank is being built.
tIncomingMTF::tIncomingMTF(uint32_t hostHandle, uint32_t sessionHandle, int64_t dbKey)
    : tRMTBlank(IncomingMTFClass(), hostHandle, sessionHandle, dbKey) {
  CreateTarSession();
}

tIncomingMTF::~tIncomingMTF() {
  // An exception leaving a destructor would end the program, so a failed release is swallowed and
  // the steps below still run.
  try {
    ReleaseForm();
  } catch (...) {
  }
  // A service still open is left open: the saved state names it, and a blank
  // loaded from that state closes it once (closing it here as well would
  // charge the same talk twice).
  FTarService.reset();
  FreeTarSession();
}

void tIncomingMTF::CreateTarSession() {
  FTarSession = std::make_unique<tIncomingBlankTarSession>(*this);
}

void tIncomingMTF::FreeTarSession() {
  FTarSession.reset();
}

void tIncomingMTF::SetDestPhones(std::string_view text) {
  std::string phones = JoinCommaList(SplitCommaList(text));
  // Compared before the old list is overwritten: "1,2" replaced by "2,3" leaves "3" for Execute to
  // redirect to.
  FNewPhones = ListDifference(FDestPhones, phones);
  FDestPhones = std::move(phones);
}

void tIncomingMTF::SetZakDur(int32_t value) {
  // The ordered time cannot be cut below the talk already held: with 120 talked and 300 ordered,
  // 60 is ignored without an error, while 120 or 0 is stored.
  if (value > 0 && value < FTalkDuration && FZakDur >= 0) return;
  FZakDur = value;
}

int32_t tIncomingMTF::GetTalkLimit() {
  int32_t ordered = GetZakDur();
  return ordered > 0 && ordered < 2147483647 ? ordered : 2147483647;
}

std::string tIncomingMTF::GetDestNumber() {
  if (!FDialledNumber.empty()) return FDialledNumber;
  return GetListItem(FDestPhones, 0);
}

std::string tIncomingMTF::GetSourceNumber() {
  std::string code = Trim(FSourceCode);
  if (code.empty()) return code;
  return GetAccessPrefix() + code;
}

double tIncomingMTF::GetCost() {
  Money cost = FChargedSum;
  if (FTarService != nullptr && FTarService->IsActive()) cost += FTarService->GetCost();
  return static_cast<double>(cost);
}

bool tIncomingMTF::CanPostpone() {
  if (FTalkDuration == 0) return true;
  FLastError = UiText(kUiTextNoPostponeWithTalk);
  return false;
}

std::string tIncomingMTF::GetAllServices() const {
  return JoinLists(FServNotes, FServices);
}

tRMTDialAddressList* tIncomingMTF::GetDialList(char party) {
  tRMTDialAddressList* list = tRMTBlank::GetDialList(party);
  list->ClearAddresses();
  if (party != 'B') return list;
  int32_t id1 = -2, id2 = -2;
  bool idsAsked = false;
  // The first empty item ends the list, so phones behind an empty item would not be dialled.
  for (int index = 0;; ++index) {
    std::string phone = GetListItem(FDestPhones, index);
    if (phone.empty()) break;
    if (!idsAsked) {
      // The calling party's address identifiers, when its call carries line data.
      idsAsked = true;
      if (CallRef a = GetCall('A'); a != nullptr && a->HasLineData() != 0) {
        id1 = a->GetAddrId1();
        id2 = a->GetAddrId2();
      }
    }
    tDialAddress entry;
    entry.SetChannel(-1);
    entry.SetAddrId1(id1);
    entry.SetAddrId2(id2);
    entry.SetNumber(phone);
    entry.SetLongNumber(phone);
    entry.SetShownNumber(phone);
    entry.SetName(FDestName);
    list->AddAddress(entry);
  }
  return list;
}

bool tIncomingMTF::SaveToBuffer(char* buffer, int32_t& length, int32_t*) {
  std::string text = SaveState();
  // A negative length counts as zero; cast directly it would become a huge size. The needed length
  // is reported even on failure, so a caller can ask with a null buffer first.
  bool fits = buffer != nullptr && text.size() <= static_cast<size_t>(std::max(length, 0));
  length = static_cast<int32_t>(text.size());
  if (!fits) return false;
  try {
    std::copy(text.begin(), text.end(), buffer);
    return true;
  } catch (...) {
    return false;
  }
}

bool tIncomingMTF::LoadFromBuffer(const char* buffer, int32_t length, int32_t*) {
  if (buffer != nullptr && length > 0)
    LoadState(std::string_view(buffer, static_cast<size_t>(length)));
  return true;
}

std::shared_ptr<tRMTBlank> tIncomingMTFClass::Create(uint32_t hostHandle, uint32_t sessionHandle,
                                                     int64_t dbKey) const {
  return std::make_shared<tIncomingMTF>(hostHandle, sessionHandle, dbKey);
}

const char* tIncomingMTFClass::GetTypeName() const {
  return DefaultUiText(kUiTextTypeName).data();
}

std::string tIncomingMTFClass::GetTypeCaption() const {
  return UiText(kUiTextTypeName);
}

std::string tIncomingMTFClass::DescribeState(const char* data, int32_t length) const {
  if (data == nullptr || length <= 0) return {};
  try {
    tIncomingMTF blank(0, 0, 0);
    // Loading may take over a saved open service; the temporary blank's destructor leaves that
    // service open, so describing an order does not end its charging.
    blank.LoadState(std::string_view(data, static_cast<size_t>(length)));
    return Format("(%s)%10s -> %s", {blank.FSourceCode, blank.FSourcePlace, blank.GetDestNumber()});
  } catch (...) {
    return {};
  }
}

const tIncomingMTFClass& IncomingMTFClass() {
  static const tIncomingMTFClass instance;
  return instance;
}

}  // namespace pt
