// The tariff subsystem's arithmetic over the exchange database: the price of a minute for a
// calling point and a tariff number at a time of day, the price of services and notes, talk
// costs by started minutes, and the talk seconds a calling point's money still allows.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_db.h"
#include "exchange/money_text.h"

namespace pt::host {

// Tariff error codes the host keeps per order and explains with REQ_GET_TARIFF_ERROR_TEXT.
enum TariffError : int32_t {
  kTariffOk = 0,
  kTariffNoOrder = 1,         // the query's database key names no order
  kTariffNoPrice = 2,         // no price for the tariff number
  kTariffNoCallingPoint = 3,  // the calling point is not known
  kTariffUnknownItem = 4,     // a service or note code not in the catalogue
  kTariffNoService = 5,       // the service id names no tariff service
  kTariffServiceClosed = 6,   // the tariff service is closed already
  kTariffNoSession = 7,       // the order's tariff session is not open
  kTariffTalkCharged = 8      // the order's talk and items were charged by an earlier service
};

inline constexpr int32_t kNoLimit = 2147483647;

class TariffOffice {
 public:
  explicit TariffOffice(ExchangeDb& db) : db_(db) {}

  // The calling point an order is charged to: its own, else the exchange's cash desk (point 0).
  std::optional<CallingPoint> PointOf(const OrderRow& order);
  // Price of one started minute; false with kTariffNoPrice when there is none. Night prices
  // apply from 22:00 to 7:00 of `time`.
  bool PerMinute(int32_t callingPoint, std::string_view tariffNumber, double time, int64_t& price,
                 int32_t& error);
  // Sum of the prices of the items of a comma list of codes (UTF-8), each code counted once
  // however often the list names it; false with kTariffUnknownItem for a code not in the
  // catalogue. Codes in `paid` (upper case) are left out.
  bool ServicesPrice(std::string_view services, int64_t& price, int32_t& error,
                     const std::set<std::string>& paid = {});
  // The codes of a comma list (UTF-8): trimmed, upper case, each once, in their order.
  static std::vector<std::string> ItemCodes(std::string_view services);
  // The codes of the list that `paid` does not hold, as a comma list.
  static std::string UnpaidCodes(std::string_view services, const std::set<std::string>& paid);

  // Started minutes times the price; no talk costs nothing.
  static int64_t TalkCost(int64_t perMinute, int32_t seconds);
  // What a talk of `seconds` costs beyond the first `paidSeconds`, charged before.
  static int64_t TalkCostBeyond(int64_t perMinute, int32_t seconds, int32_t paidSeconds);
  // Whole minutes the money left after the services pays for, as seconds, less the seconds
  // already talked; negative when the money does not cover the services; kNoLimit when a minute
  // costs nothing.
  static int32_t PermittedSeconds(int64_t balance, int64_t servicesPrice, int64_t perMinute,
                                  int32_t talked);
  static bool IsNight(double time);

 private:
  ExchangeDb& db_;
};

}  // namespace pt::host
