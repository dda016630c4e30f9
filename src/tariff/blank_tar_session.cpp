/*
 * Turns a blank's tariff questions into fixed-layout records, runs each under the blank's database
 * key and reads the answer back from the same record. Talk-duration and talk-cost questions are
 * first compared with the last remembered question, using the rounded time, so a repeat needs no
 * query. A calling-point query drops both remembered answers, and the tariff parameter and code it
 * brings then take precedence over the blank's own.
 */
#include "tariff/blank_tar_session.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "pt_module.h"
#include "support/clock.h"
#include "support/date_time.h"
#include "wire/host_requests.h"
#include "wire/record.h"

namespace pt {

// The session info record is sized once here and reused by each QuerySessionInfo call, while the
// other queries build a fresh record every time.
tBlankTarSession::tBlankTarSession(std::unique_ptr<tTariffBlank> blank)
    : blank_(std::move(blank)), info_(PT_SIZE_Q_SESSION_INFO) {}

tBlankTarSession::~tBlankTarSession() = default;

bool tBlankTarSession::QueryCallingPoint(int32_t channel, std::string_view callingNumber,
                                         double time, std::string_view routeText, int32_t category,
                                         int32_t parameter, int32_t lineParam, int32_t spare) {
  // Emptied before the query is sent, so even a failed query leaves no duration or price
  // remembered from the earlier calling point.
  durationCache_ = {};
  costCache_ = {};
  QueryRecord q(PT_SIZE_Q_CALLING_POINT);
  q.SetF64(PT_Q_CALLING_POINT_TIME, time > 0 ? time : Now());
  q.SetI32(PT_Q_CALLING_POINT_CATEGORY, category);
  q.SetI32(PT_Q_CALLING_POINT_CHANNEL, channel);
  q.PutText(PT_Q_CALLING_POINT_NUMBER, callingNumber, PT_Q_CALLING_POINT_NUMBER_CHARS);
  q.SetI32(PT_Q_CALLING_POINT_PARAMETER, parameter);
  q.SetI32(PT_Q_CALLING_POINT_LINE_PARAM, lineParam);
  q.PutText(PT_Q_CALLING_POINT_ROUTE_TEXT, routeText, PT_Q_CALLING_POINT_ROUTE_TEXT_CHARS);
  q.SetI32(PT_Q_CALLING_POINT_SPARE, spare);
  // On failure the parameter and code of the last successful query stay in force, since only the
  // assignments below replace them.
  if (q.Run(PT_QF_CALLING_POINT, GetDbKey()) != 0) return false;
  tariffParam_ = q.I32(PT_Q_CALLING_POINT_TARIFF_PARAM);
  tariffCode_ = q.Text(PT_Q_CALLING_POINT_TARIFF_CODE, PT_Q_CALLING_POINT_TARIFF_CODE_CHARS);
  return true;
}

bool tBlankTarSession::QuerySessionInfo(void* buffer) {
  if (info_.Run(PT_QF_SESSION_INFO, GetDbKey()) != 0) return false;
  if (buffer != nullptr) {
    // The size must be read before the copy, which starts at the buffer's first byte and
    // overwrites it. A size of 40 gets 40 of the 109 bytes, 500 gets 109, and 0 or less gets
    // nothing, though the call still returns true.
    const int32_t room = LoadI32(buffer);
    if (room > 0) {
      std::memcpy(buffer, info_.Bytes(),
                  std::min<size_t>(static_cast<size_t>(room), PT_SIZE_Q_SESSION_INFO));
    }
  }
  return true;
}

bool tBlankTarSession::QueryServiceList(int32_t blankTypeId, tServiceList* list) {
  if (list == nullptr) return false;
  QueryRecord q(PT_SIZE_Q_SERVICE_LIST);
  q.SetI32(PT_Q_SERVICE_LIST_BLANK_TYPE, blankTypeId);
  // This field carries the room for elements out and the number of items back.
  q.SetI32(PT_Q_SERVICE_LIST_COUNT, PT_Q_SERVICE_LIST_ROOM);
  q.SetI32(PT_Q_SERVICE_LIST_ELEMENTS_AT, static_cast<int32_t>(PT_Q_SERVICE_LIST_ELEMENTS));
  // Each element states its own length, so all of them are prepared before the query, not just
  // those that will be filled.
  for (int32_t i = 0; i < PT_Q_SERVICE_LIST_ROOM; ++i) {
    q.SetI32(PT_Q_SERVICE_LIST_ELEMENTS + static_cast<size_t>(i) * PT_Q_SERVICE_EL_SIZE +
                 PT_Q_SERVICE_EL_LENGTH,
             static_cast<int32_t>(PT_Q_SERVICE_EL_SIZE));
  }
  if (q.Run(PT_QF_SERVICE_LIST, GetDbKey()) != 0) return false;
  // The elements are read where the module laid them out, whatever offset the host wrote back.
  const int32_t count = q.Count(PT_Q_SERVICE_LIST_COUNT, PT_Q_SERVICE_LIST_ROOM);
  // Cleared only after the host has answered, so a failed query leaves the caller's list as it
  // was.
  list->clear();
  for (int32_t i = 0; i < count; ++i) {
    const size_t element =
        PT_Q_SERVICE_LIST_ELEMENTS + static_cast<size_t>(i) * PT_Q_SERVICE_EL_SIZE;
    const std::string name = q.Text(element + PT_Q_SERVICE_EL_NAME, PT_Q_SERVICE_EL_NAME_CHARS);
    list->push_back(
        {q.Text(element + PT_Q_SERVICE_EL_CODE, PT_Q_SERVICE_EL_CODE_CHARS),
         ServiceItemValue(q.U16(element + PT_Q_SERVICE_EL_NUMBER), ParseServiceMarkers(name))});
  }
  return true;
}

int32_t tBlankTarSession::CalcPermittedDuration(int32_t tariffKind, std::string_view services,
                                                double time, std::string_view tariffNumber,
                                                int32_t channel, int32_t mode,
                                                int32_t* resultCode) {
  const int64_t key = GetDbKey();
  if (key == kNoDbKey || (services.empty() && tariffNumber.empty())) return 0;
  // The rounded time is both sent and compared, so calls whose times round to the same value can
  // share one remembered answer.
  const double at = RoundToMinuteMiddle(time);
  DurationCache& c = durationCache_;
  // Every input must match. Because -1 marks an empty cache, a tariff kind of -1 is never answered
  // from it and is queried each time.
  if (c.key != -1 && c.key == tariffKind && c.time == at && c.services == services &&
      c.tariffNumber == tariffNumber && c.channel == channel && c.mode == mode) {
    SetResultCode(resultCode, c.resultCode);
    return c.answer;
  }
  QueryRecord q(PT_SIZE_Q_PERMITTED_DURATION);
  q.SetI32(PT_Q_PERMITTED_DURATION_TARIFF_KIND, tariffKind);
  q.SetF64(PT_Q_PERMITTED_DURATION_TIME, at);
  q.PutText(PT_Q_PERMITTED_DURATION_SERVICES, services, PT_Q_SERVICES_CHARS);
  q.PutText(PT_Q_PERMITTED_DURATION_TARIFF_NUMBER, tariffNumber, PT_Q_TARIFF_NUMBER_CHARS);
  q.SetI32(PT_Q_PERMITTED_DURATION_MODE, mode);
  q.SetI32(PT_Q_PERMITTED_DURATION_CHANNEL, channel);
  int32_t rc = RC_OK;
  const int32_t status = q.Run(PT_QF_PERMITTED_DURATION, key, &rc);
  // Handed over before the status check, so the caller gets a result code for a failed query too.
  SetResultCode(resultCode, rc);
  // The old answer is dropped whatever the outcome, so after a failure the next call asks the host
  // again.
  c = {};
  if (status != 0) return 0;
  const int32_t answer = q.I32(PT_Q_PERMITTED_DURATION_DURATION);
  // Only a positive duration is remembered; an answer of 0 or less is returned but asked for again
  // next time.
  if (answer > 0) {
    c = {tariffKind, at, std::string(services), std::string(tariffNumber), channel, mode,
         answer,     rc};
  }
  return answer;
}

int32_t tBlankTarSession::QueryItemCharges(int32_t value, double time, const tItemCharge& first,
                                           const tItemCharge& second, int32_t* resultCode) {
  const int64_t key = GetDbKey();
  const auto present = [](const tItemCharge& item) {
    return !item.FirstText.empty() || !item.SecondText.empty();
  };
  // Returning here leaves the caller's result code untouched.
  if (key == kNoDbKey || (!present(first) && !present(second))) return 0;
  QueryRecord q(PT_SIZE_Q_ITEM_CHARGES);
  q.SetI32(PT_Q_ITEM_CHARGES_RECORD_NUMBER, DbKeyLow(key));
  q.SetI32(PT_Q_ITEM_CHARGES_VALUE, value);
  q.SetF64(PT_Q_ITEM_CHARGES_TIME, RoundToMinuteMiddle(time));
  int32_t count = 0;
  // Present items are packed from element 0 without gaps: if only the second has text, it takes
  // element 0 and the count sent is 1.
  for (const tItemCharge* item : {&first, &second}) {
    if (!present(*item)) continue;
    const size_t element = PT_Q_ITEM_CHARGES_ITEMS + static_cast<size_t>(count) * PT_Q_ITEM_SIZE;
    q.SetI32(element + PT_Q_ITEM_LENGTH, static_cast<int32_t>(PT_Q_ITEM_SIZE));
    q.PutText(element + PT_Q_ITEM_FIRST_TEXT, item->FirstText, PT_Q_ITEM_FIRST_TEXT_CHARS);
    q.PutText(element + PT_Q_ITEM_SECOND_TEXT, item->SecondText, PT_Q_ITEM_SECOND_TEXT_CHARS);
    q.SetI32(element + PT_Q_ITEM_FIRST_VALUE, item->FirstValue);
    q.SetI32(element + PT_Q_ITEM_SECOND_VALUE, item->SecondValue);
    ++count;
  }
  q.SetI32(PT_Q_ITEM_CHARGES_COUNT, count);
  q.SetI32(PT_Q_ITEM_CHARGES_ITEMS_AT, static_cast<int32_t>(PT_Q_ITEM_CHARGES_ITEMS));
  if (q.Run(PT_QF_ITEM_CHARGES, key, resultCode) != 0) return 0;
  return q.I32(PT_Q_ITEM_CHARGES_ANSWER);
}

Money tBlankTarSession::CalcTalkCost(int32_t tariffKind, std::string_view services, double time,
                                     std::string_view tariffNumber, int32_t channel,
                                     int32_t duration, int32_t mode, int32_t* resultCode) {
  constexpr int32_t kKindWithoutNumber = 14;
  const int64_t key = GetDbKey();
  // Checked before the test for nothing to price, so without a key the answer is kNoPrice even for
  // an empty question; CalcServicesCost tests in the opposite order.
  if (key == kNoDbKey) return kNoPrice;
  // A tariff number with 60 seconds is a talk to price, and so is kind 14 without a number. With 0
  // seconds neither is, and empty services then cost 0 without a query.
  const bool talkToPrice =
      (!tariffNumber.empty() || tariffKind == kKindWithoutNumber) && duration > 0;
  if (services.empty() && !talkToPrice) return 0;
  const double at = RoundToMinuteMiddle(time);
  // Negative durations count as 0 in the query and in the cache, so -5 and 0 share one remembered
  // price.
  const int32_t seconds = std::max(duration, 0);
  CostCache& c = costCache_;
  if (c.key != -1 && c.key == tariffKind && c.time == at && c.services == services &&
      c.tariffNumber == tariffNumber && c.channel == channel && c.duration == seconds &&
      c.mode == mode) {
    SetResultCode(resultCode, c.resultCode);
    return c.answer;
  }
  QueryRecord q(PT_SIZE_Q_TALK_COST);
  q.SetI32(PT_Q_TALK_COST_TARIFF_KIND, tariffKind);
  q.SetI32(PT_Q_TALK_COST_MODE, mode);
  q.PutText(PT_Q_TALK_COST_TARIFF_NUMBER, tariffNumber, PT_Q_TARIFF_NUMBER_CHARS);
  q.PutText(PT_Q_TALK_COST_SERVICES, services, PT_Q_SERVICES_CHARS);
  // The record can refer to lists of times, durations and costs by offset; one time and one
  // duration are given, so a single cost is read back.
  q.SetI32(PT_Q_TALK_COST_TIME_COUNT, 1);
  q.SetI32(PT_Q_TALK_COST_DURATION_COUNT, 1);
  q.SetI32(PT_Q_TALK_COST_CHANNEL, channel);
  q.SetI32(PT_Q_TALK_COST_TIMES_AT, static_cast<int32_t>(PT_Q_TALK_COST_TIME));
  q.SetI32(PT_Q_TALK_COST_DURATIONS_AT, static_cast<int32_t>(PT_Q_TALK_COST_DURATION));
  q.SetI32(PT_Q_TALK_COST_COSTS_AT, static_cast<int32_t>(PT_Q_TALK_COST_COST));
  q.SetF64(PT_Q_TALK_COST_TIME, at);
  q.SetI32(PT_Q_TALK_COST_DURATION, seconds);
  // Preset so that a cost field left unwritten reads as -10000, no price, and not as a free talk.
  q.SetI64(PT_Q_TALK_COST_COST, kNoPrice);
  int32_t rc = RC_OK;
  const int32_t status = q.Run(PT_QF_TALK_COST, key, &rc);
  SetResultCode(resultCode, rc);
  c = {};
  if (status != 0) return kNoPrice;
  const Money cost = q.I64(PT_Q_TALK_COST_COST);
  // A cost of 0 is a real price and is remembered, unlike a duration of 0; negative answers are
  // not kept.
  if (cost >= 0) {
    c = {tariffKind, at, std::string(services), std::string(tariffNumber), channel, seconds, mode,
         cost,       rc};
  }
  return cost;
}

Money tBlankTarSession::CalcServicesCost(int32_t tariffKind, std::string_view services, double time,
                                         std::string_view tariffNumber, int32_t firstValue,
                                         int32_t secondValue) {
  if (services.empty() && tariffNumber.empty()) return 0;
  // A price that could not be asked is no price: answering 0 here would let the services be
  // charged as free.
  const int64_t key = GetDbKey();
  if (key == kNoDbKey) return kNoPrice;
  QueryRecord q(PT_SIZE_Q_SERVICES_COST);
  q.SetI32(PT_Q_SERVICES_COST_RECORD_NUMBER, DbKeyLow(key));
  q.SetI32(PT_Q_SERVICES_COST_TARIFF_KIND, tariffKind);
  q.SetF64(PT_Q_SERVICES_COST_TIME, RoundToMinuteMiddle(time));
  q.PutText(PT_Q_SERVICES_COST_TARIFF_NUMBER, tariffNumber, PT_Q_TARIFF_NUMBER_CHARS);
  q.PutText(PT_Q_SERVICES_COST_SERVICES, services, PT_Q_SERVICES_CHARS);
  q.SetI32(PT_Q_SERVICES_COST_SECOND_VALUE, secondValue);
  q.SetI32(PT_Q_SERVICES_COST_FIRST_VALUE, firstValue);
  // Nothing is remembered here, so each call with something to price and a key goes to the host.
  if (q.Run(PT_QF_SERVICES_COST, key) != 0) return kNoPrice;
  return q.I64(PT_Q_SERVICES_COST_COST);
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
  // 0 is a valid parameter, so only the initial -1 or another negative answer falls back to the
  // blank. The code below falls back separately, so the two may come from different sources.
  return tariffParam_ >= 0 ? tariffParam_ : blank_->GetTarParam();
}

std::string tBlankTarSession::GetTarCode() {
  return !tariffCode_.empty() ? tariffCode_ : blank_->GetTarCode();
}

std::string tBlankTarSession::GetErrorText() {
  return RequestTariffErrorText(GetDbIndex(), GetTarErrorCode());
}

}  // namespace pt
