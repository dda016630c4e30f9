/*
 * Takes one tariff service of a blank through opening, starting, updating and finishing, each step
 * being a query record run under the blank's database key. The first constructor opens the
 * service, while the second restores one from saved values without sending a query. Answers are
 * copied into the members only when the query returns 0, so a failed step leaves the previous
 * cost, limits and state in place. The last update is remembered in update_, which serves to
 * suppress repeats, to choose the finishing time and to fill Saved().
 */
#include "tariff/blank_tar_service.h"

#include <utility>

#include "pt_module.h"
#include "registry/rmt_call.h"
#include "support/clock.h"
#include "support/date_time.h"
#include "wire/query_record.h"

namespace pt {
namespace {
// The start time of a start that only reserves (PT_Q_START_SERVICE_START_TIME).
constexpr double kReserveOnly = -1.0;
}  // namespace

tBlankTarService::tBlankTarService(std::unique_ptr<tTariffBlank> blank, int32_t mode,
                                   int32_t tariffKind, double time, std::string_view tariffNumber,
                                   std::string_view calledNumber, std::string_view services,
                                   int32_t channel)
    : blank_(std::move(blank)) {
  // Kept in a variable because the same truncated time must go into the query and into lastTime_,
  // which the first update sends back.
  const double sent = TruncToSecond(time);
  QueryRecord q(PT_SIZE_Q_OPEN_SERVICE);
  q.SetI32(PT_Q_OPEN_SERVICE_MODE, mode);
  q.SetI32(PT_Q_OPEN_SERVICE_TARIFF_KIND, tariffKind);
  q.SetF64(PT_Q_OPEN_SERVICE_TIME, sent);
  q.PutText(PT_Q_OPEN_SERVICE_TARIFF_NUMBER, tariffNumber, PT_Q_TARIFF_NUMBER_CHARS);
  q.PutText(PT_Q_OPEN_SERVICE_SERVICES, services, PT_Q_SERVICES_CHARS);
  q.SetI32(PT_Q_OPEN_SERVICE_CHANNEL, channel);
  q.PutText(PT_Q_OPEN_SERVICE_CALLED_NUMBER, calledNumber, PT_Q_OPEN_SERVICE_CALLED_NUMBER_CHARS);
  // A constructor has no result to return, so after a failed opening the object exists with its
  // service id and state at their initial values.
  if (q.Run(PT_QF_OPEN_SERVICE, blank_->GetDbKey()) != 0) return;
  serviceId_ = q.I32(PT_Q_OPEN_SERVICE_SERVICE_ID);
  updatePeriod_ = q.I32(PT_Q_OPEN_SERVICE_UPDATE_PERIOD);
  answer3_ = q.I32(PT_Q_OPEN_SERVICE_ANSWER3);
  answer4_ = q.I32(PT_Q_OPEN_SERVICE_ANSWER4);
  permittedSeconds_ = q.I32(PT_Q_OPEN_SERVICE_PERMITTED);
  state_ = kTarServiceOpened;
  lastTime_ = sent;
  answerTime_ = Now();
  cost_ = 0;
  answer5_ = -1;
  // -1 stands for no update sent yet, the same mark that Saved() writes.
  update_.duration = -1;
}

tBlankTarService::tBlankTarService(std::unique_ptr<tTariffBlank> blank,
                                   const tSavedTarService& saved)
    : blank_(std::move(blank)),
      serviceId_(saved.ServiceId),
      updatePeriod_(saved.UpdatePeriod),
      permittedSeconds_(saved.PermittedSeconds),
      lastTime_(saved.LastTime),
      state_(saved.State),
      cost_(saved.Cost) {
  // Reverses the mark made by Saved(): a negative duration means that no update had been sent.
  update_.sent = saved.Duration >= 0;
  update_.duration = saved.Duration;
  update_.fix = saved.State == kTarServiceFixed;
  update_.services = saved.Services;
  // The saved record does not carry the answer, so the restored update counts as answered.
  update_.answer = true;
}

tBlankTarService::~tBlankTarService() = default;

// The values are matched to the fields of tSavedTarService by position, so the order here must
// follow that type's declaration.
tSavedTarService tBlankTarService::Saved() const {
  return {serviceId_,
          state_,
          updatePeriod_,
          permittedSeconds_,
          cost_,
          lastTime_,
          update_.sent ? update_.duration : -1,
          update_.services};
}

bool tBlankTarService::StartService(int32_t channel, int32_t value, double time,
                                    std::string_view tariffNumber, std::string_view services,
                                    bool reserveOnly) {
  // Only an opened service can be started; a failed query leaves the state alone, so the start may
  // be tried again.
  if (state_ != kTarServiceOpened) return false;
  QueryRecord q(PT_SIZE_Q_START_SERVICE);
  q.SetI32(PT_Q_START_SERVICE_SERVICE_ID, serviceId_);
  q.SetF64(PT_Q_START_SERVICE_START_TIME, reserveOnly ? kReserveOnly : TruncToSecond(Now()));
  q.SetI32(PT_Q_START_SERVICE_CHANNEL, channel);
  q.SetI32(PT_Q_START_SERVICE_ZERO, 0);
  q.SetF64(PT_Q_START_SERVICE_TIME, TruncToSecond(time));
  q.SetI32(PT_Q_START_SERVICE_VALUE, value);
  q.PutText(PT_Q_START_SERVICE_TARIFF_NUMBER, tariffNumber, PT_Q_TARIFF_NUMBER_CHARS);
  q.PutText(PT_Q_START_SERVICE_SERVICES, services, PT_Q_SERVICES_CHARS);
  if (q.Run(PT_QF_START_SERVICE, blank_->GetDbKey()) != 0) return false;
  state_ = kTarServiceStarted;
  answer3_ = q.I32(PT_Q_START_SERVICE_ANSWER3);
  answer4_ = q.I32(PT_Q_START_SERVICE_ANSWER4);
  permittedSeconds_ = q.I32(PT_Q_START_SERVICE_PERMITTED);
  answerTime_ = Now();
  // Recorded here so that Saved() returns the started services even before the first update.
  update_.services = std::string(services);
  return true;
}

bool tBlankTarService::UpdateService(int32_t duration, bool fix, std::string_view services,
                                     int32_t value, bool force) {
  if (!IsActive()) return false;
  // A repeat of the last plain update sends nothing and returns that update's answer, even if it
  // was a failure. Two calls with duration 60 and equal services and value therefore make one
  // query; `force` or `fix` always sends.
  if (!force && !fix && update_.sent && !update_.fix && update_.duration == duration &&
      update_.services == services && update_.value == value) {
    return update_.answer;
  }
  const double now = TruncToSecond(Now());
  QueryRecord q(PT_SIZE_Q_UPDATE_SERVICE);
  q.SetI32(PT_Q_UPDATE_SERVICE_SERVICE_ID, serviceId_);
  q.SetI32(PT_Q_UPDATE_SERVICE_DURATION, duration);
  q.SetF64(PT_Q_UPDATE_SERVICE_TIME, now);
  q.SetU8(PT_Q_UPDATE_SERVICE_FIX, fix ? 1 : 0);
  q.SetF64(PT_Q_UPDATE_SERVICE_LAST_TIME, lastTime_);
  q.PutText(PT_Q_UPDATE_SERVICE_SERVICES, services, PT_Q_SERVICES_CHARS);
  q.SetI32(PT_Q_UPDATE_SERVICE_VALUE, value);
  q.SetI32(PT_Q_UPDATE_SERVICE_ZERO, 0);
  const bool answered = q.Run(PT_QF_UPDATE_SERVICE, blank_->GetDbKey()) == 0;
  // Stored before the failure check so that a failed update is remembered too, with its answer as
  // false.
  update_ = {true, duration, fix, std::string(services), value, answered};
  if (!answered) return false;
  // Advances only on success, so the next query's last time refers to the latest update that was
  // answered.
  lastTime_ = now;
  state_ = fix ? kTarServiceFixed : kTarServiceStarted;
  answer3_ = q.I32(PT_Q_UPDATE_SERVICE_ANSWER3);
  answer4_ = q.I32(PT_Q_UPDATE_SERVICE_ANSWER4);
  permittedSeconds_ = q.I32(PT_Q_UPDATE_SERVICE_PERMITTED);
  cost_ = q.I64(PT_Q_UPDATE_SERVICE_COST);
  answer5_ = q.I32(PT_Q_UPDATE_SERVICE_ANSWER5);
  answerTime_ = Now();
  return true;
}

// Neither checks nor changes state_, so the caller has to keep track of whether the service may be
// finished. Charge data and the end time must be set beforehand, since they are sent from the
// members.
bool tBlankTarService::FinishService(int32_t duration, int32_t closeCode, std::string_view services,
                                     int32_t value) {
  const bool sameAsUpdate = update_.sent && duration == update_.duration;
  QueryRecord q(PT_SIZE_Q_FINISH_SERVICE);
  q.SetI32(PT_Q_FINISH_SERVICE_SERVICE_ID, serviceId_);
  q.SetI32(PT_Q_FINISH_SERVICE_DURATION, duration);
  // When the duration equals that of the last update, lastTime_ is sent instead of a new time, so
  // both queries speak of the same moment.
  q.SetF64(PT_Q_FINISH_SERVICE_TIME, sameAsUpdate ? lastTime_ : TruncToSecond(Now()));
  q.SetI32(PT_Q_FINISH_SERVICE_CLOSE_CODE, closeCode);
  q.SetI32(PT_Q_FINISH_SERVICE_VALUE, value);
  q.PutText(PT_Q_FINISH_SERVICE_SERVICES, services, PT_Q_SERVICES_CHARS);
  q.SetI32(PT_Q_FINISH_SERVICE_ZERO, 0);
  for (size_t i = 0; i < chargeValue_.size(); ++i)
    q.SetU8(PT_Q_FINISH_SERVICE_CHARGE_VALUE + i, chargeValue_[i]);
  // Zero means that no end time was set, and the current time is used instead.
  q.SetF64(PT_Q_FINISH_SERVICE_END_TIME, endTime_ != 0.0 ? endTime_ : Now());
  q.SetI32(PT_Q_FINISH_SERVICE_CHARGE_NUMBER, chargeNumber_);
  const int32_t status = q.Run(PT_QF_FINISH_SERVICE, blank_->GetDbKey());
  // Separates a query that got no answer from one answered with an error: both return false, but
  // only the second sets closeAnswered_.
  closeAnswered_ = status != PT_QSTATUS_NOT_ANSWERED;
  if (status != 0) return false;
  cost_ = q.I64(PT_Q_FINISH_SERVICE_COST);
  answer5_ = q.I32(PT_Q_FINISH_SERVICE_ANSWER5);
  answerTime_ = Now();
  update_.services = std::string(services);
  return true;
}

// Overwrites the end time as well, so a StampEnd made earlier is lost, even when `endTime` is 0.
void tBlankTarService::SetChargeInfo(int32_t chargeNumber2, int32_t chargeNumber,
                                     const std::array<uint8_t, 8>& chargeValue, double endTime) {
  chargeNumber2_ = chargeNumber2;
  chargeNumber_ = chargeNumber;
  chargeValue_ = chargeValue;
  endTime_ = endTime;
}

void tBlankTarService::SetChargeInfo(const tChargeInfo& info) {
  SetChargeInfo(info.ChargeNumber2, info.ChargeNumber, info.Value, info.EndTime);
}

// Fixes the end moment now, so that a FinishService sent later still reports it.
void tBlankTarService::StampEnd() {
  endTime_ = Now();
}

}  // namespace pt
