// The incoming order's rules: whether each operation is allowed, and
// archive, annul, postpone and execute, each settling the order's money with
// the tariff subsystem before it changes the status and stamps the history.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "incoming/incoming_mtf.h"
#include "incoming/list_helpers.h"
#include "registry/dial_address.h"
#include "registry/rmt_call.h"
#include "registry/rmt_conn.h"
#include "registry/rmt_session.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/format.h"
#include "support/message_dialog.h"
#include "support/ui_texts.h"
#include "tariff/blank_tar_service.h"
#include "tariff/incoming_blank_tar_session.h"

namespace pt {
namespace {

// Turns the double of GetCost back into whole Money for the comparisons with zero; halves round
// away from zero.
Money Rounded(double money) {
  return static_cast<Money>(std::llround(money));
}

}  // namespace

bool tIncomingMTF::PartyAPresent() {
  CallRef a = GetCall('A');
  return a != nullptr && a->GetCallState() == 2;
}

bool tIncomingMTF::HasConnectionInState(int32_t state) {
  ConnRef connection = GetConnection();
  return connection != nullptr && connection->GetConnState() == state;
}

bool tIncomingMTF::CanAttachCall(char party) {
  // A call may join only while no money hangs on the order. The service is asked directly, so its
  // cost counts here even when it is inactive and GetCost would leave it out.
  return tRMTBlank::CanAttachCall(party) && FChargedSum == 0 &&
         (FTarService == nullptr || FTarService->GetCost() == 0);
}

bool tIncomingMTF::CanDuplicate() {
  return !HasConnectionInState(1);
}

bool tIncomingMTF::CanChangeCall(char) {
  return FChargedSum == 0 && FTalkDuration <= 0;
}

bool tIncomingMTF::HasCall(char party) {
  return tRMTBlank::HasCall(party);
}

bool tIncomingMTF::CanExecute() {
  // While the form refreshes itself the answers are the same, but the reason
  // the operator last saw is kept.
  const bool keepReason = IsFormUpdating();
  const std::string previous = FLastError;
  bool ready = false;
  if (!PartyAPresent()) {
    FLastError = UiText(kUiTextNoPartyA);
  } else {
    CallRef b = GetCall('B');
    bool bConnected = b != nullptr && b->GetCallState() == 2;
    // A called party already connected needs no phone; otherwise the freshly built dial list must
    // hold at least one address.
    if (!bConnected && GetDialList('B')->AddressCount() == 0) {
      FLastError = UiText(kUiTextNoCalledPhone);
    } else {
      std::string services = GetAllServices();
      std::string called = GetCalledNumber();
      Money cost = -kMoneyUnit;  // no services and no number: nothing to price
      if (!services.empty() || !called.empty()) {
        cost = QueryTalkCost(GetZakDur(), TariffNumberOf(called), GetTariffTime(),
                             GetCalledChannel(), services, false);
      }
      // Only a negative cost means that no price was found. A price of 0 leaves the order ready.
      if (cost < 0) {
        FLastError = FormatUiText(kUiTextNoTariffFor, {called});
      } else {
        ready = true;
      }
    }
  }
  if (keepReason) FLastError = previous;
  return ready;
}

bool tIncomingMTF::Archivate(uint8_t flag) {
  FLastError.clear();
  // The reference is taken before the break, so the test for dropping B's call further down still
  // knows that the blank had a connection.
  ConnRef connection = GetConnection();
  if (connection != nullptr && connection->GetConnState() != 1) connection->BreakConnection();
  SelectPartyACall();
  if (!ChargeServices()) return false;
  if (CallRef b = GetCall('B'); b != nullptr && connection != nullptr) {
    DropCall(b, FTarService);
  }
  // A close the host did not answer leaves the order open with its service: archived, the talk
  // would never be charged.
  if (!CloseService(FTalkDuration, GetAllServices(), false)) {
    if (IsShown()) ShowLastError();
    return false;
  }
  // Read after the close, so that the final sum includes whatever closing the service added.
  FFinalSum = Rounded(GetCost());
  FExecTime = FTalkTime > 0 ? FTalkTime : Now();
  FStatus = kStatusArchived;
  FHistory.Add(PT_W1251("Архивирован"), Now());
  return tRMTBlank::Archivate(flag);
}

bool tIncomingMTF::CheckAnnul(std::string& reason) {
  reason = FLastError;
  std::string services = GetAllServices();
  if (HasConnectionInState(1)) {
    // The local copy keeps the service alive during the update, even if the blank lets go of its
    // own reference meanwhile. The update comes first because the cost is read below.
    if (const std::shared_ptr<tBlankTarService> service = FTarService;
        service != nullptr && service->IsActive()) {
      service->UpdateService(FTalkDuration, false, services, 0, false);
    }
  }
  if (FTalkDuration > 0) {
    reason = UiText(kUiTextNoAnnulWithTalk);
    return false;
  }
  Money sum = Rounded(GetCost());
  // Nothing charged yet does not mean nothing owed: without a service, or with one merely opened,
  // the price is asked for, opening a query session if none is open. An answer of 150 refuses the
  // annulment; 0 or a negative answer (no price found) lets it go on.
  if (sum == 0 && (FTarService == nullptr || FTarService->GetState() == kTarServiceOpened)) {
    if (GetTarState() == kTarSessionClosed) OpenTarSession(false);
    reason = FLastError;
    if (GetTarState() != kTarSessionClosed) {
      sum = QueryTalkCost(FTalkDuration, TariffNumberOf(GetCalledNumber()), GetTariffTime(), -1,
                          services, false);
      reason = FLastError;
    }
  }
  if (sum > 0) {
    reason = UiText(kUiTextNoAnnulWithSum);
    return false;
  }
  std::vector<std::string> notes;
  // An empty set of notes is refused only when there are notes to choose from; with none available
  // the order may be annulled unmarked.
  if (FServNotes.empty() && ListAvailableNotes(&notes) > 0) {
    reason = UiText(kUiTextNoAnnulWithoutMarks);
    return false;
  }
  return true;
}

bool tIncomingMTF::Annulate(uint8_t flag) {
  FLastError.clear();
  bool answer = false;
  ConnRef connection = GetConnection();
  if (connection != nullptr && connection->GetConnState() != 0) connection->BreakConnection();
  const bool wasShown = IsShown();
  // The form goes before the checks, so its state is remembered first and a refusal by CheckAnnul
  // brings it back only if it was open.
  ReleaseForm();
  SelectPartyACall();
  std::string reason;
  if (!CheckAnnul(reason)) {
    FLastError = reason;
    if (wasShown) {
      ShowInForm(0);
      ShowLastError();
    }
    return false;
  }
  // ChargeServices runs only when PayServicesOnly answers false; either one succeeding is enough
  // to go on.
  if (PayServicesOnly() || ChargeServices()) {
    if (CallRef b = GetCall('B'); b != nullptr && connection != nullptr) {
      DropCall(b, FTarService);
    }
    if (CloseService(FTalkDuration, GetAllServices(), false)) {
      FExecTime = FTalkTime > 0 ? FTalkTime : Now();
      FStatus = kStatusAnnulled;
      FHistory.Add(PT_W1251("Аннулирован"), Now());
      answer = tRMTBlank::Annulate(flag);
    }
  }
  if (!answer) {
    ShowInForm(0);
    ShowLastError();
  }
  return answer;
}

bool tIncomingMTF::Postpone() {
  SelectPartyACall();
  const bool hadConnection = GetConnection() != nullptr;
  // Stricter than CanPostpone, which looks at the talk alone: here a cost without any talk also
  // refuses.
  if (Rounded(GetCost()) > 0 || FTalkDuration > 0) {
    FLastError = UiText(kUiTextNoPostponeWithTalk);
    if (IsShown()) ShowLastError();
    return false;
  }
  if (CallRef b = GetCall('B'); b != nullptr && hadConnection) DropCall(b, FTarService);
  if (!CloseService(FTalkDuration, GetAllServices(), false)) {
    if (IsShown()) ShowLastError();
    return false;
  }
  FInWork = 1;
  FStatus = kStatusPostponed;
  FHistory.Add(PT_W1251("Отложен"), Now());
  return tRMTBlank::Postpone();
}

bool tIncomingMTF::Execute() {
  if (!PartyAPresent()) {
    ShowHostMessage(UiText(kUiTextNoPartyA));
    return false;
  }
  // With a connection in place the order goes straight to the base execute, after a possible
  // redirect; the tariff session and permitted duration are checked only for an order without one.
  if (GetConnection() != nullptr) {
    // The called party may be redirected to a phone added since the last call.
    std::string phone = GetListItem(FNewPhones, 0);
    CallRef b = GetCall('B');
    if (!phone.empty() && CanChangeCall('B') && b != nullptr) {
      tRMTDialAddressList* list = GetDialList('B');
      for (int32_t i = 0; i < list->AddressCount(); ++i) {
        const tDialAddress* entry = list->AddressAt(i);
        // GetDialList stores each phone unchanged as the long number, so the new phone can be
        // found by plain comparison.
        if (entry->LongNumber() != phone) continue;
        FNewPhones.clear();
        // Copied because the list is emptied and rebuilt by each GetDialList call; the entry must
        // not depend on it while the call is released and reset.
        tDialAddress address = *entry;
        b->ReleaseCall();
        b->ResetCall();
        b->SetDialAddress(&address);
        b->SetFlag18(0);
        b->SetFlag1D(0);
        break;
      }
    }
    bool answer = tRMTBlank::Execute();
    // New phones count for one execute only, whether or not a redirect took place.
    FNewPhones.clear();
    return answer;
  }
  if (GetTarState() != kTarSessionCharging) OpenTarSession(true);
  if (GetTarState() != kTarSessionCharging) return false;
  // A service is needed only when there is a B call, and one already held is reused. The permitted
  // duration is asked last, once the service is in place, and must be above zero.
  if ((!HasCall('B') || FTarService != nullptr || CreateServiceForCall()) &&
      GetPermittedDuration() > 0) {
    return tRMTBlank::Execute();
  }
  if (IsShown()) {
    // An error code of zero means that the tariff side reported no failure, so the refusal is
    // explained as lack of money.
    ShowHostMessage(GetTarErrorCode() != 0 ? SessionErrorText() : UiText(kUiTextNoMoneyForTalk));
  }
  return false;
}

BlankRef tIncomingMTF::Duplicate(int32_t kind) {
  LockSession();
  // Tells the code below who holds the lock: true once the original was archived or annulled, when
  // its session is already unlocked and must not be unlocked again.
  bool done = false;
  const bool moneyTaken = Rounded(GetCost()) > 0;
  // Every way out leaves the session as it found it: the lock is given back
  // also when the operator declines or no copy comes (it would stay locked).
  if (moneyTaken && MessageDialog(UiText(kUiTextAskDuplicateArchives), MsgDlgType::kWarning,
                                  kMbYes | kMbNo, 10000, kMrNo) != kMrYes) {
    UnlockSession();
    return nullptr;
  }
  BlankRef copy = tRMTBlank::Duplicate(kind);
  if (copy == nullptr) {
    FLastError = UiText(kUiTextNoDuplicate);
    ShowLastError();
    UnlockSession();
    return nullptr;
  }
  // A copy due later keeps its time; one whose time has passed becomes due now.
  copy->SetProcTime(std::max(copy->GetProcTime(), Now()));
  if (auto* incoming = dynamic_cast<tIncomingMTF*>(copy.get())) {
    // The copy starts without the original's talk and money, so the same conversation is not
    // counted in both orders.
    incoming->FDialledNumber.clear();
    incoming->FTalkTime = 0;
    incoming->FTalkEndTime = 0;
    incoming->FTalkDuration = 0;
    incoming->FFinalSum = 0;
    incoming->FChargedSum = 0;
    incoming->FInWork = 0;
  }
  CallRef kept;
  if (PartyAPresent()) {
    // This reference keeps the caller's call at hand while the original is settled, so that it can
    // be attached to the copy afterwards.
    kept = GetCall('A');
    if (SessionRef session = GetSession()) session->SelectCall(kept.get());
  }
  switch (kind) {
    case 0:
      if (!moneyTaken) {
        if (GetTarState() == kTarSessionCharging) OpenTarSession(false);
        RefreshForm();
      }
      break;
    case 1:
      // Archivate and Annulate run with the session unlocked. After a failure the lock is taken
      // again, so the common ending finds the same state as for a plain copy.
      UnlockSession();
      done = Archivate(1);
      if (!done) LockSession();
      break;
    case 2:
      UnlockSession();
      done = Annulate(1);
      if (!done) LockSession();
      break;
    default:
      break;
  }
  SessionRef copySession = copy->GetSession();
  if (copySession != nullptr) copySession->Lock();
  try {
    if (!done && GetConnection() != nullptr) {
      if (SessionRef session = GetSession()) session->ConnectionDone();
    }
    // The caller is attached before the form opens, so the copy is first shown with its party A.
    if (kept != nullptr && copySession != nullptr) copySession->AttachCallAs(kept.get(), 'A');
    copy->ShowInForm(0);
  } catch (...) {
    // Both locks are given back before the exception goes on, under the same conditions as on the
    // normal way out.
    if (copySession != nullptr) copySession->Unlock();
    if (!done) UnlockSession();
    throw;
  }
  if (copySession != nullptr) copySession->Unlock();
  if (!done) UnlockSession();
  return copy;
}

void tIncomingMTF::AfterCreate(bool loaded) {
  std::string line(loaded ? PT_W1251("Взят оператором ") : PT_W1251("Создан оператором "));
  line += std::to_string(GetCurOper());
  FHistory.Add(line, Now());
  // Only a closed session is opened, and in query mode, so that prices can be asked without
  // charging. A failure does not stop the creation; it is reported only when the blank is shown.
  if (GetTarState() == kTarSessionClosed && !OpenTarSession(false) && IsShown()) {
    ShowHostMessage(SessionErrorText());
  }
}

}  // namespace pt
