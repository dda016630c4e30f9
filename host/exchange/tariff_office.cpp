/*
 * Works out what talks and services cost from the prices and catalogue in the exchange database.
 * Lists of codes are first brought to one form by ItemCodes, so that prices and paid sets compare
 * like with like. The talk functions are plain arithmetic on started minutes and keep no state.
 */
#include "exchange/tariff_office.h"

#include <algorithm>
#include <cmath>

#include "link/code_page.h"
#include "link/comma_list.h"
#include "link/cp1251_text.h"

namespace pt::host {

std::optional<CallingPoint> TariffOffice::PointOf(const OrderRow& order) {
  if (order.callingPoint >= 0) {
    if (auto point = db_.CallingPointById(order.callingPoint)) return point;
  }
  // Reached for an order without a point and for one whose point is not in the database.
  return db_.CallingPointById(0);
}

bool TariffOffice::IsNight(double time) {
  const double fraction = time - std::floor(time);
  // The small addition keeps 22:00, stored as a rounded fraction, from coming out as 21.999 and so
  // as day.
  const int hour = static_cast<int>(fraction * 24.0 + 1e-9);
  return hour >= 22 || hour < 7;
}

bool TariffOffice::PerMinute(int32_t callingPoint, std::string_view tariffNumber, double time,
                             int64_t& price, int32_t& error) {
  auto p = db_.PriceFor(callingPoint, tariffNumber);
  if (!p) {
    error = kTariffNoPrice;
    return false;
  }
  price = IsNight(time) ? p->nightPerMinute : p->dayPerMinute;
  return true;
}

std::vector<std::string> TariffOffice::ItemCodes(std::string_view services) {
  std::vector<std::string> codes;
  for (const std::string& item : SplitCommaList(Utf8ToCp1251(services))) {
    std::string code = Cp1251ToUtf8(UpperCase(Trim(item)));
    if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) {
      codes.push_back(std::move(code));
    }
  }
  return codes;
}

std::string TariffOffice::UnpaidCodes(std::string_view services,
                                      const std::set<std::string>& paid) {
  std::string unpaid;
  for (const std::string& code : ItemCodes(services)) {
    if (paid.count(code) == 0) unpaid += (unpaid.empty() ? "" : ",") + code;
  }
  return unpaid;
}

bool TariffOffice::ServicesPrice(std::string_view services, int64_t& price, int32_t& error,
                                 const std::set<std::string>& paid) {
  price = 0;
  for (const std::string& code : ItemCodes(services)) {
    auto item = db_.TariffItemByCode(code);
    if (!item) {
      error = kTariffUnknownItem;
      return false;
    }
    // A paid code is still looked up, so an unknown one refuses the list even when paid.
    if (paid.count(code) == 0) price += item->price;
  }
  return true;
}

int64_t TariffOffice::TalkCost(int64_t perMinute, int32_t seconds) {
  if (seconds <= 0) return 0;
  // Rounds up: 61 seconds give (61 + 59) / 60 = 2 minutes.
  const int64_t minutes = (static_cast<int64_t>(seconds) + 59) / 60;
  return minutes * perMinute;
}

int64_t TariffOffice::TalkCostBeyond(int64_t perMinute, int32_t seconds, int32_t paidSeconds) {
  // Each total is rounded separately: 90 seconds with 50 paid cost 2 - 1 = 1 minute, and 55 with
  // 50 paid cost nothing.
  return seconds > paidSeconds ? TalkCost(perMinute, seconds) - TalkCost(perMinute, paidSeconds)
                               : 0;
}

int32_t TariffOffice::PermittedSeconds(int64_t balance, int64_t servicesPrice, int64_t perMinute,
                                       int32_t talked) {
  const int64_t left = balance - servicesPrice;
  if (left < 0) return -1;
  if (perMinute <= 0) return kNoLimit;
  // With 50 left, 15 a minute and 70 seconds talked: 3 whole minutes, 180 - 70 = 110 seconds.
  const int64_t seconds = left / perMinute * 60 - talked;
  // The cap keeps a long but finite talk from being taken for kNoLimit.
  if (seconds > kNoLimit - 3) return kNoLimit - 3;
  return static_cast<int32_t>(seconds < 0 ? -1 : seconds);
}

}  // namespace pt::host
