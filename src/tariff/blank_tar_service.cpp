#include "tariff/blank_tar_service.h"

#include <utility>

#include "registry/rmt_call.h"
#include "support/clock.h"
#include "support/date_time.h"
#include "tariff/service_records.h"
#include "wire/query_record.h"

namespace pt {

tBlankTarService::tBlankTarService(std::unique_ptr<tTariffBlank> blank, int32_t mode,
                                   int32_t tariffKind, double time, std::string_view tariffNumber,
                                   std::string_view calledNumber, std::string_view services,
                                   int32_t channel)
    : blank_(std::move(blank)) {
  namespace r = service_records::open;
  const double sent = TruncToSecond(time);
  QueryRecord q(r::kSize);
  q.SetI32(r::kMode, mode);
  q.SetI32(r::kTariffKind, tariffKind);
  q.SetF64(r::kTime, sent);
  q.PutText(r::kTariffNumber, tariffNumber, service_records::kTariffNumberChars);
  q.PutText(r::kServices, services, service_records::kServicesChars);
  q.SetI32(r::kChannel, channel);
  q.PutText(r::kCalledNumber, calledNumber, r::kCalledNumberChars);
  if (q.Run(r::kFunction, blank_->GetDbKey()) != 0) return;
  serviceId_ = q.I32(r::kServiceId);
  updatePeriod_ = q.I32(r::kUpdatePeriod);
  answer3_ = q.I32(r::kAnswer3);
  answer4_ = q.I32(r::kAnswer4);
  permittedSeconds_ = q.I32(r::kPermittedSeconds);
  state_ = kTarServiceOpened;
  lastTime_ = sent;
  answerTime_ = Now();
  cost_ = 0;
  answer5_ = -1;
  update_.duration = -1;
}

tBlankTarService::~tBlankTarService() = default;

bool tBlankTarService::StartService(int32_t channel, int32_t value, double time,
                                    std::string_view tariffNumber, std::string_view services,
                                    bool reserveOnly) {
  namespace r = service_records::start;
  if (state_ != kTarServiceOpened) return false;
  QueryRecord q(r::kSize);
  q.SetI32(r::kServiceId, serviceId_);
  q.SetF64(r::kStartTime, reserveOnly ? r::kReserveOnly : TruncToSecond(Now()));
  q.SetI32(r::kChannel, channel);
  q.SetI32(r::kZero, 0);
  q.SetF64(r::kTime, TruncToSecond(time));
  q.SetI32(r::kValue, value);
  q.PutText(r::kTariffNumber, tariffNumber, service_records::kTariffNumberChars);
  q.PutText(r::kServices, services, service_records::kServicesChars);
  if (q.Run(r::kFunction, blank_->GetDbKey()) != 0) return false;
  state_ = kTarServiceStarted;
  answer3_ = q.I32(r::kAnswer3);
  answer4_ = q.I32(r::kAnswer4);
  permittedSeconds_ = q.I32(r::kPermittedSeconds);
  answerTime_ = Now();
  update_.services = std::string(services);
  return true;
}

bool tBlankTarService::UpdateService(int32_t duration, bool fix, std::string_view services,
                                     int32_t value, bool force) {
  namespace r = service_records::update;
  if (!IsActive()) return false;
  if (!force && !fix && update_.sent && !update_.fix && update_.duration == duration &&
      update_.services == services && update_.value == value) {
    return update_.answer;
  }
  const double now = TruncToSecond(Now());
  QueryRecord q(r::kSize);
  q.SetI32(r::kServiceId, serviceId_);
  q.SetI32(r::kDuration, duration);
  q.SetF64(r::kTime, now);
  q.SetU8(r::kFix, fix ? 1 : 0);
  q.SetF64(r::kLastTime, lastTime_);
  q.PutText(r::kServices, services, service_records::kServicesChars);
  q.SetI32(r::kValue, value);
  q.SetI32(r::kZero, 0);
  const bool answered = q.Run(r::kFunction, blank_->GetDbKey()) == 0;
  update_ = {true, duration, fix, std::string(services), value, answered};
  if (!answered) return false;
  lastTime_ = now;
  state_ = fix ? kTarServiceFixed : kTarServiceStarted;
  answer3_ = q.I32(r::kAnswer3);
  answer4_ = q.I32(r::kAnswer4);
  permittedSeconds_ = q.I32(r::kPermittedSeconds);
  cost_ = q.I64(r::kCost);
  answer5_ = q.I32(r::kAnswer5);
  answerTime_ = Now();
  return true;
}

bool tBlankTarService::FinishService(int32_t duration, int32_t closeCode, std::string_view services,
                                     int32_t value) {
  namespace r = service_records::finish;
  const bool sameAsUpdate = update_.sent && duration == update_.duration;
  QueryRecord q(r::kSize);
  q.SetI32(r::kServiceId, serviceId_);
  q.SetI32(r::kDuration, duration);
  q.SetF64(r::kTime, sameAsUpdate ? lastTime_ : TruncToSecond(Now()));
  q.SetI32(r::kCloseCode, closeCode);
  q.SetI32(r::kValue, value);
  q.PutText(r::kServices, services, service_records::kServicesChars);
  q.SetI32(r::kZero, 0);
  for (size_t i = 0; i < chargeValue_.size(); ++i) q.SetU8(r::kChargeValue + i, chargeValue_[i]);
  q.SetF64(r::kEndTime, endTime_ != 0.0 ? endTime_ : Now());
  q.SetI32(r::kChargeNumber, chargeNumber_);
  if (q.Run(r::kFunction, blank_->GetDbKey()) != 0) return false;
  cost_ = q.I64(r::kCost);
  answer5_ = q.I32(r::kAnswer5);
  answerTime_ = Now();
  update_.services = std::string(services);
  return true;
}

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

void tBlankTarService::StampEnd() {
  endTime_ = Now();
}

}  // namespace pt
