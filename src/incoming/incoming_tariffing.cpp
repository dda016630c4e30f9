// The incoming blank's tariffing and call events: the tariff session opened
// for queries or for charging, the tariff service of a call of party B from
// its creation to its close, and what each call event does to them.
#include <algorithm>
#include <string>
#include <vector>

#include "blank/blank_view.h"
#include "incoming/directory.h"
#include "incoming/incoming_mtf.h"
#include "incoming/list_helpers.h"
#include "registry/dial_address.h"
#include "registry/rmt_call.h"
#include "registry/rmt_conn.h"
#include "registry/rmt_session.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/ui_texts.h"
#include "tariff/blank_tar_service.h"
#include "tariff/incoming_blank_tar_session.h"
#include "wire/host_requests.h"

namespace pt {
namespace {

// The tariff kind of every service, cost and duration query of the blank.
constexpr int32_t kTariffKind = 12;
// GetPermittedDuration returns this in place of a positive answer while no service is active, so
// there it means only that talking is allowed.
constexpr int32_t kNoLimit = 2147483647;
// Item numbers (upper 16 bits of an available entry's value).
constexpr uint16_t kFirstService = 16, kLastService = 999;
// The two ranges adjoin without overlapping, so an item lands in at most one of the lists; numbers
// below 16 or above 1999 appear in neither.
constexpr uint16_t kFirstNote = 1000, kLastNote = 1999;
// Added to the close code of a service closed because something went wrong.
constexpr int32_t kAbnormalClose = 501;

int32_t ModeOf(bool flag) {
  return flag ? 2 : 0;
}

// Keeps the items of a comma list that `offered` holds (letter case ignored).
std::string KeepOffered(std::string_view list, const std::vector<std::string>& offered) {
  // The result keeps the order of the blank's own list, not that of the offer, and an item listed
  // twice stays twice.
  std::vector<std::string> kept;
  for (std::string& item : SplitCommaList(list)) {
    if (FindInCommaList(offered, item) >= 0) kept.push_back(std::move(item));
  }
  return JoinCommaList(kept);
}

int32_t ListAvailable(const tServiceList& available, std::vector<std::string>* list, uint16_t first,
                      uint16_t last) {
  // A null list yields 0 without counting, so it cannot be used to ask for the count alone.
  if (list == nullptr) return 0;
  list->clear();
  for (const tServiceItem& item : available) {
    // For example, a Value of 65536000 is 1000 * 65536, so its number is 1000 and the entry is
    // listed as a note.
    uint16_t number = ServiceItemNumber(item.Value);
    if (number >= first && number <= last) list->push_back(item.Code);
  }
  return static_cast<int32_t>(list->size());
}

}  // namespace

// ---- Numbers ----

void tIncomingMTF::TranslateNumber(const std::string& number, std::string& tariffNumber,
                                   std::string& secondForm, std::string& thirdForm) {
  // The session goes in as a raw pointer, null when the blank has none. The answers come through a
  // cache, which OnDialEnd empties.
  tNumberForms forms = FNumberCache.Translate(number, FTarSession.get());
  tariffNumber = forms.TariffNumber;
  secondForm = forms.SecondForm;
  thirdForm = forms.ThirdForm;
}

std::string tIncomingMTF::TariffNumberOf(std::string_view number) {
  std::string tariff, second, third;
  TranslateNumber(std::string(number), tariff, second, third);
  return tariff;
}

std::string tIncomingMTF::GetCalledNumber() {
  // Party B's dialled number counts only when the call has no line data and its address exists
  // with Flag45 at zero. Otherwise the first ordered phone is used, or an empty string if there is
  // none.
  if (CallRef b = GetCall('B'); b != nullptr && b->HasLineData() == 0) {
    std::optional<tDialAddress> address = b->GetDialAddress();
    if (address.has_value() && address->Flag45() == 0) return b->GetDialNumber();
  }
  return GetListItem(FDestPhones, 0);
}

int32_t tIncomingMTF::GetCalledChannel() {
  CallRef b = GetCall('B');
  return b != nullptr ? b->GetChannel() : -1;
}

double tIncomingMTF::GetTariffTime() {
  // The talk's start outranks the start of dialling, so tariffing stays tied to one moment once a
  // talk has begun. Before both, the later of GetProcTime and the current time is taken.
  if (FTalkTime > 0) return FTalkTime;
  if (FDialTime > 0) return FDialTime;
  return std::max(GetProcTime(), Now());
}

std::string tIncomingMTF::SessionErrorText() {
  return FTarSession != nullptr ? FTarSession->GetErrorText() : std::string();
}

// ---- The tariff session ----

uint8_t tIncomingMTF::GetTarState() const {
  // A missing session reads as a closed one, so callers that first test for a closed state need no
  // separate null check.
  return FTarSession != nullptr ? FTarSession->GetState() : uint8_t{kTarSessionClosed};
}

bool tIncomingMTF::OpenTarSession(bool charging) {
  if (FTarSession == nullptr) return false;
  bool ok = FTarSession->OpenSession(charging ? 0 : 1, BlankClass().GetTypeId(), Now());
  if (ok) {
    // A successful open is not enough to put the blank in work: the state must be charging, which
    // a session opened for queries need not reach.
    if (GetTarState() == kTarSessionCharging) FInWork = 1;
    RefreshAvailableServices();
  } else if (FInWork == 0) {
    // After a failed open the list is read again only for a blank not yet in work; one in work
    // keeps the list it had.
    RefreshAvailableServices();
  }
  if (IsShown()) RefreshForm();
  return ok;
}

void tIncomingMTF::RefreshAvailableServices() {
  FAvailable.clear();
  // The state test must come first, since it also covers a null FTarSession before the query
  // dereferences it. When either part fails, FAvailable stays empty but the chosen services and
  // notes are left untouched, so losing the session does not strip the order.
  if (GetTarState() == kTarSessionClosed ||
      !FTarSession->QueryServiceList(BlankClass().GetTypeId(), &FAvailable)) {
    return;
  }
  std::vector<std::string> offered;
  ListAvailableServices(&offered);
  FServices = KeepOffered(FServices, offered);
  ListAvailableNotes(&offered);
  FServNotes = KeepOffered(FServNotes, offered);
}

int32_t tIncomingMTF::ListAvailableServices(std::vector<std::string>* list) {
  return ListAvailable(FAvailable, list, kFirstService, kLastService);
}

int32_t tIncomingMTF::ListAvailableNotes(std::vector<std::string>* list) {
  return ListAvailable(FAvailable, list, kFirstNote, kLastNote);
}

int32_t tIncomingMTF::QueryPermittedDuration(std::string_view tariffNumber, int32_t channel,
                                             double time, std::string_view services, bool flag) {
  // Without a session the answer is 0, which callers testing for a positive duration take as a
  // refusal.
  if (FTarSession == nullptr) return 0;
  return FTarSession->CalcPermittedDuration(kTariffKind, services, time, tariffNumber, channel,
                                            ModeOf(flag), nullptr);
}

Money tIncomingMTF::QueryTalkCost(int32_t duration, std::string_view tariffNumber, double time,
                                  int32_t channel, std::string_view services, bool flag) {
  if (FTarSession == nullptr) return kNoPrice;
  return FTarSession->CalcTalkCost(kTariffKind, services, time, tariffNumber, channel, duration,
                                   ModeOf(flag), nullptr);
}

int32_t tIncomingMTF::GetPermittedDuration() {
  // An active service knows its own remaining seconds, so its figure is returned as it is. Without
  // one the session is asked, and only the sign of its answer is used: 180 becomes kNoLimit, while
  // 0 or a negative value passes through unchanged.
  const std::shared_ptr<tBlankTarService> service = FTarService;
  if (service != nullptr && service->IsActive()) {
    return service->GetPermittedSeconds();
  }
  int32_t answer = QueryPermittedDuration(TariffNumberOf(GetCalledNumber()), GetCalledChannel(),
                                          GetTariffTime(), GetAllServices(), false);
  return answer > 0 ? kNoLimit : answer;
}

// ---- The tariff service ----

std::unique_ptr<tBlankTarService> tIncomingMTF::CreateTarService(std::string_view calledNumber,
                                                                 std::string_view tariffNumber,
                                                                 std::string_view services,
                                                                 int32_t channel, bool flag) {
  auto service = std::make_unique<tBlankTarService>(*this, ModeOf(flag), kTariffKind, Now(),
                                                    tariffNumber, calledNumber, services, channel);
  // The constructor itself tries to open the service; a state still at kTarServiceNone is how a
  // failure shows. The object is then dropped and callers get null, with the reason in FLastError.
  if (service->GetState() == kTarServiceNone) {
    FLastError = SessionErrorText();
    return nullptr;
  }
  return service;
}

bool tIncomingMTF::CreateServiceForCall() {
  CallRef b = GetCall('B');
  if (b == nullptr) return false;
  FTarService = CreateTarService(b->GetDialNumber(), TariffNumberOf(GetCalledNumber()),
                                 GetAllServices(), b->GetChannel(), false);
  // The close code belongs to one service and starts again with each new one: OnTalkStart sets it
  // to 9 and OnTalkEnd to 8.
  FCloseCode = 0;
  if (FTarService != nullptr) {
    b->SetFlag18(0);
    // Lack of money is only reported here and the result is still true, so a caller that must
    // refuse the call has to check GetPermittedDuration itself, as CanConnectCall does.
    if (GetPermittedDuration() < 1) {
      ShowHostMessage(UiText(kUiTextNoMoneyForTalk));
    }
  } else {
    ShowHostMessage(SessionErrorText());
  }
  return FTarService != nullptr;
}

bool tIncomingMTF::ChargeServices() {
  // No service open, and the order was closed or its money taken: the talk and the services were
  // charged when the service was closed, and a new one would charge the whole talk again.
  if (FTarService == nullptr &&
      (FChargedSum > 0 || FStatus == kStatusArchived || FStatus == kStatusAnnulled)) {
    return true;
  }
  std::string services = GetAllServices();
  // A service that already carries these services is not asked again, unless the money fell
  // short when they were fixed: then it is asked again (the money may have come since).
  if (FTarService != nullptr && FTarService->GetServices() == services &&
      !(FTarService->GetState() == kTarServiceFixed && FTarService->GetPermittedSeconds() < 0)) {
    return true;
  }
  bool answer = false;
  // The result of the open is ignored because the state is tested again below; a session open only
  // for queries is not enough to charge.
  if (GetTarState() != kTarSessionCharging) OpenTarSession(true);
  if (GetTarState() == kTarSessionCharging) {
    std::string number = TariffNumberOf(GetCalledNumber());
    if (FTarService == nullptr) {
      CallRef b = GetCall('B');
      // Services can be charged without a party B: the called number is then empty and the channel
      // is -1.
      FTarService = CreateTarService(b != nullptr ? b->GetDialNumber() : std::string(), number,
                                     services, GetCalledChannel(), false);
      FCloseCode = 0;
    }
    // The host may close the service from inside any question below (annulling the order, say):
    // it is kept alive until the charge is done.
    if (const std::shared_ptr<tBlankTarService> service = FTarService; service != nullptr) {
      bool updated = false;
      // A service that is only opened must be started before it can take an update, so both steps
      // are needed and the second runs only if the first succeeds.
      if (service->GetState() == kTarServiceOpened &&
          service->StartService(GetCalledChannel(), 0, Now(), number, services, true)) {
        updated = service->UpdateService(FTalkDuration, true, services, 0, true);
      }
      // A service that was already active comes straight here. It is also a second try for one
      // whose first update failed but which is still active.
      if (!updated && service->IsActive()) {
        updated = service->UpdateService(FTalkDuration, true, services, 0, true);
      }
      if (updated) {
        FLastError.clear();
        // An accepted update can still leave the money short, shown by negative permitted seconds;
        // exactly 0 seconds counts as paid.
        answer = service->GetPermittedSeconds() >= 0;
        if (!answer) FLastError = UiText(kUiTextNoMoneyForServices);
      } else {
        FLastError = SessionErrorText();
      }
    }
  }
  if (IsShown()) ShowLastError();
  return answer;
}

bool tIncomingMTF::PayServicesOnly() {
  // With no services to pay for, the answer is true only if no tariff service exists. An existing
  // service always gives false, since its services are charged through it.
  bool answer = FTarService == nullptr;
  std::string services = GetAllServices();
  if (FTarService != nullptr || services.empty()) return answer;
  answer = false;
  // Any open session will do for a cost question, so one is opened for queries only when the
  // present one is closed.
  if (GetTarState() == kTarSessionClosed) OpenTarSession(false);
  if (GetTarState() == kTarSessionClosed) return answer;
  Money cost = FTarSession->CalcServicesCost(kTariffKind, services, Now(),
                                             TariffNumberOf(GetCalledNumber()), -1, 0);
  // A negative cost marks a failed question, while zero is a valid price. A sum above zero also
  // makes a later ChargeServices return true at once when there is no service.
  if (cost >= 0) {
    FChargedSum += cost;
    answer = true;
  } else {
    FLastError = SessionErrorText();
  }
  if (IsShown()) ShowLastError();
  return answer;
}

bool tIncomingMTF::CloseService(int32_t duration, std::string_view services, bool abnormal) {
  // Taken off the blank first: a close asked for from inside the host's answer finds none.
  const std::shared_ptr<tBlankTarService> service = std::move(FTarService);
  if (service == nullptr) return true;
  // A service that was opened but never started is finished with zero seconds and no services,
  // whatever the caller passed in.
  if (service->GetState() == kTarServiceOpened) {
    duration = 0;
    services = {};
  }
  // Only a close the tariff subsystem answered moved money: the blank records what it took.
  // A close it refused moved nothing and the service is done with; one the host did not answer
  // (its database out of reach) may still be open there and is kept for the next attempt.
  bool closed = true;
  // The abnormal mark is added to the code, so both can be told apart: an abnormal close after the
  // talk's end sends 8 + 501 = 509, and one before any talk sends 501.
  if (service->FinishService(duration, FCloseCode + (abnormal ? kAbnormalClose : 0), services, 0)) {
    FChargedSum += service->GetCost();
  } else if (!service->CloseAnswered()) {
    // The service goes back only if the place is still empty, so one created while the host was
    // being asked is not overwritten.
    if (FTarService == nullptr) FTarService = service;
    closed = false;
  }
  // This runs after a successful close too, so FLastError then holds whatever text the session
  // gives at that point.
  FLastError = SessionErrorText();
  return closed;
}

void tIncomingMTF::DropCall(const CallRef& call, std::shared_ptr<tBlankTarService> service) {
  if (call == nullptr) return;
  // Only a call that has a channel and is not in state 0 is released. The service is held by
  // value, so it outlives ReleaseCall even if the blank lets go of it meanwhile.
  if (call->GetChannel() >= 0 && call->GetCallState() != 0) {
    if (service != nullptr) service->StampEnd();
    call->ReleaseCall();
  }
}

void tIncomingMTF::SelectPartyACall() {
  CallRef a = GetCall('A');
  if (a == nullptr || a->GetSelectFlag() != 1) return;
  if (SessionRef session = GetSession()) session->SelectCall(a.get());
}

void tIncomingMTF::UpdateTalkInfo() {
  if (!IsShown()) return;
  if (FForm != nullptr) FForm->ShowTalkInfo();
}

// ---- Call events ----

void tIncomingMTF::OnCallAttached(const CallRef& call) {
  tRMTBlank::OnCallAttached(call);
  if (call == nullptr) return;
  if (call->GetParty() == 'A') {
    // Typed input is stored before the source fields change and the closing RefreshForm runs.
    if (IsShown()) SaveFormInput();
    if (SessionRef session = GetSession()) session->SelectCall(call.get());
    if (call->HasLineData() != 0) {
      FTarSession->QueryCallingPoint(
          call->GetChannel(), call->GetAni(), call->GetCallTime(), call->GetRouteText(),
          call->GetCategory(), GetHostParamInt(PT_PARAM_CALLING_POINT, 0), call->GetLineParam(), 0);
    }
    std::string code = FTarSession->GetTarCode();
    if (!code.empty()) {
      FSourceCode = code;
      std::string dialled = Trim(GetAccessPrefix() + code);
      std::vector<std::string> names;
      tSettlementDetails details;
      // A result of 0 means the code was found. The direction value is taken then, even if no
      // usable name comes with it.
      if (FindSettlementByCode(GetDbIndex(), dialled, &names, &details) == 0) {
        FSourceDirValue = details.DirValue;
      }
      // An answer without a name is "not found": an empty name never becomes the settlement.
      names = UsableSettlementNames(names);
      // The first usable name wins. With none, FSourcePlace keeps its former text although
      // FSourceCode already holds the new code.
      if (!names.empty()) {
        FSourcePlace = names.front();
      } else if (IsShown()) {
        ShowHostMessage(FormatUiText(kUiTextCallingCodeNotFound, {dialled}));
      }
    }
  }
  RefreshForm();
}

void tIncomingMTF::OnCallInfo(const CallRef& call) {
  const std::shared_ptr<tBlankTarService> service = FTarService;
  if (call == nullptr || call->GetParty() != 'B' || service == nullptr) return;
  tChargeInfo info;
  if (call->GetChargeInfo(info)) service->SetChargeInfo(info);
}

void tIncomingMTF::OnCallState(const CallRef& call) {
  if (call == nullptr || call->GetParty() != 'B') return;
  // Charge information is collected before the state is examined, so the data reaches the service
  // before it is updated or closed below.
  OnCallInfo(call);
  if (call->GetCallState() != 0) return;
  // An active service is given the duration so far and stays on the blank. One that is not active
  // is closed abnormally with no duration; if there is none, CloseService returns at once.
  if (const std::shared_ptr<tBlankTarService> service = FTarService;
      service != nullptr && service->IsActive()) {
    service->UpdateService(FTalkDuration, false, GetAllServices(), 0, true);
  } else {
    CloseService(0, {}, true);
  }
}

bool tIncomingMTF::CanConnectCall(const CallRef& call) {
  if (!tRMTBlank::CanConnectCall(call)) return false;
  char party = call != nullptr ? call->GetParty() : ' ';
  if (party == 'A') return false;
  // Calls of other parties, and a null call, pass without tariffing; only party B goes through the
  // checks below.
  if (party != 'B') return true;
  CallRef a = GetCall('A');
  if (a == nullptr || a->GetCallState() != 2) {
    ShowHostMessage(UiText(kUiTextPartyAAway));
    return false;
  }
  // Taken before the host is asked to close and open services, so that waiting does not shift the
  // tariff time.
  double t = GetTariffTime();
  CloseService(GetTalkDuration(), GetAllServices(), true);
  // Party B is looked up again because the call may have gone while the old service was being
  // closed.
  if (!HasCall('B') || !CreateServiceForCall()) return false;
  // Before any talk the new service is left unstarted for OnTalkStart, and the call goes ahead
  // only if some duration is permitted.
  if (FTalkDuration <= 0) {
    FDialTime = t;
    return GetPermittedDuration() > 0;
  }
  std::string services = GetAllServices();
  const std::shared_ptr<tBlankTarService> service = FTarService;
  // A talk that already has seconds is being resumed: the new service is started at once, at the
  // talk's first start time if known, and told the duration so far.
  bool ok = service != nullptr &&
            service->StartService(call->GetChannel(), 0, t, TariffNumberOf(GetCalledNumber()),
                                  services, true) &&
            service->UpdateService(FTalkDuration, true, services, 0, false);
  return ok && GetPermittedDuration() > 0;
}

void tIncomingMTF::OnDialStart() {
  if (CallRef b = GetCall('B'); b != nullptr && b->GetCallState() == 0) {
    // The default of -1 means no value is configured, and the call's own setting is then left
    // alone.
    int32_t value = GetHostParamInt(PT_PARAM_DIAL_VALUE, -1);
    if (value >= 0) {
      b->SetCallParam(value);
      b->SetFlag1D(0);
    }
  }
  FDialTime = Now();
}

void tIncomingMTF::OnDialEnd() {
  // Later number translations are asked afresh. Clearing FDialTime below likewise stops
  // GetTariffTime from using the finished dialling.
  FNumberCache.Clear();
  if (FTalkDuration <= 0) {
    OpenTarSession(false);
    RefreshForm();
  }
  FDialTime = 0;
}

bool tIncomingMTF::CanStartTalk() {
  return HasCall('B') && FTarService != nullptr && FTarService->GetState() != kTarServiceNone;
}

void tIncomingMTF::OnTalkStart() {
  bool ok = false;
  // Kept alive through the questions below: the host may close it from inside any of them.
  const std::shared_ptr<tBlankTarService> service = HasCall('B') ? FTarService : nullptr;
  if (service != nullptr && service->GetState() != kTarServiceNone) {
    // A start time already recorded is used again, so a resumed talk keeps its first tariff
    // moment.
    double t = FTarStartTime > 0 ? FTarStartTime : Now();
    std::string services = GetAllServices();
    ok = true;
    // CanConnectCall has already started the service of a resumed talk, so only one still waiting
    // is started here.
    if (service->GetState() == kTarServiceOpened) {
      ok = service->StartService(GetCalledChannel(), 0, t, TariffNumberOf(GetCalledNumber()),
                                 services, false);
    }
    // A first talk without services has nothing to report yet, so the update is skipped.
    if (FTalkDuration > 0 || !services.empty()) {
      ok = ok && service->UpdateService(FTalkDuration, false, services, 0, true);
    }
    FCloseCode = 9;
    if (ok) {
      FTarStartTime = t;
      FDialledNumber = GetCalledNumber();
      if (FTalkTime == 0) FTalkTime = FTarStartTime;
    }
  }
  // A talk that could not be tariffed is cut off at once; a missing service ends here too, because
  // ok is still false.
  if (!ok) {
    if (ConnRef connection = GetConnection()) connection->BreakConnection();
  }
}

void tIncomingMTF::OnTalkContinue(uint8_t) {
  const std::shared_ptr<tBlankTarService> service = FTarService;
  // Each continuation needs an accepted update. If the service is gone or the update fails, the
  // connection is broken.
  bool ok =
      service != nullptr && service->UpdateService(FTalkDuration, false, GetAllServices(), 0, true);
  if (!ok) {
    if (ConnRef connection = GetConnection()) connection->BreakConnection();
  }
}

void tIncomingMTF::OnTalkEnd(int32_t, uint8_t) {
  FTalkEndTime = Now();
  int32_t limit = GetTalkLimit();
  // Seconds beyond the limit are dropped before the last update: with a limit of 600, a talk of
  // 603 is recorded as 600. A negative limit cuts nothing.
  if (limit >= 0 && limit < FTalkDuration) SetTalkDuration(limit);
  if (const std::shared_ptr<tBlankTarService> service = FTarService; service != nullptr) {
    service->UpdateService(FTalkDuration, false, GetAllServices(), 0, false);
    FCloseCode = 8;
  }
}

void tIncomingMTF::OnTimer() {
  const std::shared_ptr<tBlankTarService> service = FTarService;
  bool updated = false;
  if (service != nullptr && service->IsActive()) {
    int32_t period = service->GetUpdatePeriod();
    // With a period of 60 the updates fall at seconds 1, 61 and 121 of the talk. A period of 5 or
    // less turns these periodic updates off.
    if (period > 5 && FTalkDuration % period == 1) {
      service->UpdateService(FTalkDuration, false, GetAllServices(), 0, false);
      updated = true;
    }
  }
  if (IsShown() && (updated || HasConnectionInState(1))) UpdateTalkInfo();
}

}  // namespace pt
