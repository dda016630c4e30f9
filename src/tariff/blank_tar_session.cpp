#include "tariff/blank_tar_session.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/clock.h"
#include "support/date_time.h"
#include "tariff/session_records.h"
#include "wire/host_requests.h"
#include "wire/record.h"

namespace pt {

tBlankTarSession::tBlankTarSession(std::unique_ptr<tTariffBlank> blank)
    : blank_(std::move(blank)), info_(session_records::session_info::kSize) {}

tBlankTarSession::~tBlankTarSession() = default;

bool tBlankTarSession::QueryCallingPoint(int32_t channel, std::string_view callingNumber,
                                         double time, std::string_view routeText, int32_t category,
                                         int32_t parameter, int32_t lineParam, int32_t spare) {
  namespace r = session_records::calling_point;
  durationCache_ = {};
  costCache_ = {};
  QueryRecord q(r::kSize);
  q.SetF64(r::kTime, time > 0 ? time : Now());
  q.SetI32(r::kCategory, category);
  q.SetI32(r::kChannel, channel);
  q.PutText(r::kCallingNumber, callingNumber, r::kCallingNumberChars);
  q.SetI32(r::kParameter, parameter);
  q.SetI32(r::kLineParam, lineParam);
  q.PutText(r::kRouteText, routeText, r::kRouteTextChars);
  q.SetI32(r::kSpare, spare);
  if (q.Run(r::kFunction, GetDbKey()) != 0) return false;
  tariffParam_ = q.I32(r::kTariffParam);
  tariffCode_ = q.Text(r::kTariffCode, r::kTariffCodeChars);
  return true;
}

bool tBlankTarSession::QuerySessionInfo(void* buffer) {
  namespace r = session_records::session_info;
  if (info_.Run(r::kFunction, GetDbKey()) != 0) return false;
  if (buffer != nullptr) {
    const int32_t room = LoadI32(buffer);
    if (room > 0) {
      std::memcpy(buffer, info_.Bytes(), std::min<size_t>(static_cast<size_t>(room), r::kSize));
    }
  }
  return true;
}

bool tBlankTarSession::QueryServiceList(int32_t blankTypeId, tServiceList* list) {
  namespace r = session_records::service_list;
  if (list == nullptr) return false;
  QueryRecord q(r::kSize);
  q.SetI32(r::kBlankType, blankTypeId);
  q.SetI32(r::kCount, r::kRoom);
  q.SetI32(r::kElementsAt, static_cast<int32_t>(r::kElements));
  for (int32_t i = 0; i < r::kRoom; ++i) {
    q.SetI32(r::kElements + static_cast<size_t>(i) * r::kElementSize + r::kElementLength,
             static_cast<int32_t>(r::kElementSize));
  }
  if (q.Run(r::kFunction, GetDbKey()) != 0) return false;
  // The elements are read where the module laid them out, whatever offset the host wrote back.
  const int32_t count = q.Count(r::kCount, r::kRoom);
  list->clear();
  for (int32_t i = 0; i < count; ++i) {
    const size_t element = r::kElements + static_cast<size_t>(i) * r::kElementSize;
    const std::string name = q.Text(element + r::kItemName, r::kItemNameChars);
    list->push_back({q.Text(element + r::kItemCode, r::kItemCodeChars),
                     ServiceItemValue(q.U16(element + r::kItemNumber), ParseServiceMarkers(name))});
  }
  return true;
}

int32_t tBlankTarSession::CalcPermittedDuration(int32_t tariffKind, std::string_view services,
                                                double time, std::string_view tariffNumber,
                                                int32_t channel, int32_t mode,
                                                int32_t* resultCode) {
  namespace r = session_records::permitted_duration;
  const int64_t key = GetDbKey();
  if (key == kNoDbKey || (services.empty() && tariffNumber.empty())) return 0;
  const double at = RoundToMinuteMiddle(time);
  DurationCache& c = durationCache_;
  if (c.key != -1 && c.key == tariffKind && c.time == at && c.services == services &&
      c.tariffNumber == tariffNumber && c.channel == channel && c.mode == mode) {
    SetResultCode(resultCode, c.resultCode);
    return c.answer;
  }
  QueryRecord q(r::kSize);
  q.SetI32(r::kTariffKind, tariffKind);
  q.SetF64(r::kTime, at);
  q.PutText(r::kServices, services, session_records::kServicesChars);
  q.PutText(r::kTariffNumber, tariffNumber, session_records::kTariffNumberChars);
  q.SetI32(r::kMode, mode);
  q.SetI32(r::kChannel, channel);
  int32_t rc = RC_OK;
  const int32_t status = q.Run(r::kFunction, key, &rc);
  SetResultCode(resultCode, rc);
  c = {};
  if (status != 0) return 0;
  const int32_t answer = q.I32(r::kDuration);
  if (answer > 0) {
    c = {tariffKind, at, std::string(services), std::string(tariffNumber), channel, mode,
         answer,     rc};
  }
  return answer;
}

int32_t tBlankTarSession::QueryItemCharges(int32_t value, double time, const tItemCharge& first,
                                           const tItemCharge& second, int32_t* resultCode) {
  namespace r = session_records::item_charges;
  const int64_t key = GetDbKey();
  const auto present = [](const tItemCharge& item) {
    return !item.FirstText.empty() || !item.SecondText.empty();
  };
  if (key == kNoDbKey || (!present(first) && !present(second))) return 0;
  QueryRecord q(r::kSize);
  q.SetI32(r::kRecordNumber, DbKeyLow(key));
  q.SetI32(r::kValue, value);
  q.SetF64(r::kTime, RoundToMinuteMiddle(time));
  int32_t count = 0;
  for (const tItemCharge* item : {&first, &second}) {
    if (!present(*item)) continue;
    const size_t element = r::kItems + static_cast<size_t>(count) * r::kItemSize;
    q.SetI32(element + r::kItemLength, static_cast<int32_t>(r::kItemSize));
    q.PutText(element + r::kFirstText, item->FirstText, r::kFirstTextChars);
    q.PutText(element + r::kSecondText, item->SecondText, r::kSecondTextChars);
    q.SetI32(element + r::kFirstValue, item->FirstValue);
    q.SetI32(element + r::kSecondValue, item->SecondValue);
    ++count;
  }
  q.SetI32(r::kItemCount, count);
  q.SetI32(r::kItemsAt, static_cast<int32_t>(r::kItems));
  if (q.Run(r::kFunction, key, resultCode) != 0) return 0;
  return q.I32(r::kAnswer);
}

Money tBlankTarSession::CalcTalkCost(int32_t tariffKind, std::string_view services, double time,
                                     std::string_view tariffNumber, int32_t channel,
                                     int32_t duration, int32_t mode, int32_t* resultCode) {
  namespace r = session_records::talk_cost;
  constexpr int32_t kKindWithoutNumber = 14;
  const int64_t key = GetDbKey();
  if (key == kNoDbKey) return kNoPrice;
  const bool talkToPrice =
      (!tariffNumber.empty() || tariffKind == kKindWithoutNumber) && duration > 0;
  if (services.empty() && !talkToPrice) return 0;
  const double at = RoundToMinuteMiddle(time);
  const int32_t seconds = std::max(duration, 0);
  CostCache& c = costCache_;
  if (c.key != -1 && c.key == tariffKind && c.time == at && c.services == services &&
      c.tariffNumber == tariffNumber && c.channel == channel && c.duration == seconds &&
      c.mode == mode) {
    SetResultCode(resultCode, c.resultCode);
    return c.answer;
  }
  QueryRecord q(r::kSize);
  q.SetI32(r::kTariffKind, tariffKind);
  q.SetI32(r::kMode, mode);
  q.PutText(r::kTariffNumber, tariffNumber, session_records::kTariffNumberChars);
  q.PutText(r::kServices, services, session_records::kServicesChars);
  q.SetI32(r::kTimeCount, 1);
  q.SetI32(r::kDurationCount, 1);
  q.SetI32(r::kChannel, channel);
  q.SetI32(r::kTimesAt, static_cast<int32_t>(r::kTime));
  q.SetI32(r::kDurationsAt, static_cast<int32_t>(r::kDuration));
  q.SetI32(r::kCostsAt, static_cast<int32_t>(r::kCost));
  q.SetF64(r::kTime, at);
  q.SetI32(r::kDuration, seconds);
  q.SetI64(r::kCost, kNoPrice);
  int32_t rc = RC_OK;
  const int32_t status = q.Run(r::kFunction, key, &rc);
  SetResultCode(resultCode, rc);
  c = {};
  if (status != 0) return kNoPrice;
  const Money cost = q.I64(r::kCost);
  if (cost >= 0) {
    c = {tariffKind, at, std::string(services), std::string(tariffNumber), channel, seconds, mode,
         cost,       rc};
  }
  return cost;
}

Money tBlankTarSession::CalcServicesCost(int32_t tariffKind, std::string_view services, double time,
                                         std::string_view tariffNumber, int32_t firstValue,
                                         int32_t secondValue) {
  namespace r = session_records::services_cost;
  if (services.empty() && tariffNumber.empty()) return 0;
  // A price that could not be asked is no price: answering 0 here would let the services be
  // charged as free.
  const int64_t key = GetDbKey();
  if (key == kNoDbKey) return kNoPrice;
  QueryRecord q(r::kSize);
  q.SetI32(r::kRecordNumber, DbKeyLow(key));
  q.SetI32(r::kTariffKind, tariffKind);
  q.SetF64(r::kTime, RoundToMinuteMiddle(time));
  q.PutText(r::kTariffNumber, tariffNumber, session_records::kTariffNumberChars);
  q.PutText(r::kServices, services, session_records::kServicesChars);
  q.SetI32(r::kSecondValue, secondValue);
  q.SetI32(r::kFirstValue, firstValue);
  if (q.Run(r::kFunction, key) != 0) return kNoPrice;
  return q.I64(r::kCost);
}

int64_t tBlankTarSession::GetDbKey() {
  return blank_->GetDbKey();
}

int32_t tBlankTarSession::GetDbIndex() {
  const int64_t key = GetDbKey();
  return SplitDbKey(DbKeyLow(key), DbKeyHigh(key)).index;
}

int32_t tBlankTarSession::GetTarErrorCode() {
  return blank_->GetTarErrorCode();
}

int32_t tBlankTarSession::GetTarParam() {
  return tariffParam_ >= 0 ? tariffParam_ : blank_->GetTarParam();
}

std::string tBlankTarSession::GetTarCode() {
  return !tariffCode_.empty() ? tariffCode_ : blank_->GetTarCode();
}

std::string tBlankTarSession::GetErrorText() {
  return RequestTariffErrorText(GetDbIndex(), GetTarErrorCode());
}

}  // namespace pt
