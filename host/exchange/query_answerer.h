// Answers the module's directory and tariff queries (REQ_QUERY, 0x50001) and the tariff error
// texts (REQ_GET_TARIFF_ERROR_TEXT, 0x50002) from the exchange database, writing the answers into
// the request record in place. Statuses: 0 answered, 1 record too short (QResult 7), 2 refused
// (QResult the tariff error code; for a settlement code that is not in the directory, 0),
// 4 unknown function (QResult 3). A record whose own sizes do not hold together is not answered.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exchange/exchange_db.h"
#include "exchange/tariff_office.h"
#include "link/record_io.h"
#include "pt_module.h"

namespace pt::host {

// The statuses this host answers besides PT_QSTATUS_ANSWERED and PT_QSTATUS_NO_RECORD.
inline constexpr int32_t kStatusRefused = 2;
inline constexpr int32_t kStatusUnknownFunction = 4;

// The four further texts of a full settlement element.
inline constexpr size_t kSettlementTexts[4] = {PT_Q_SETTLEMENT_EL_TEXT1, PT_Q_SETTLEMENT_EL_TEXT2,
                                               PT_Q_SETTLEMENT_EL_TEXT3, PT_Q_SETTLEMENT_EL_TEXT4};

class QueryAnswerer {
 public:
  explicit QueryAnswerer(ExchangeDb& db) : db_(db), office_(db) {}

  // REQ_QUERY: the message record (Size = QSize + 14, QSize at 9, the query record from 13).
  bool AnswerQuery(uint8_t* record);
  // REQ_GET_TARIFF_ERROR_TEXT: Size 1046, database index at 9, code at 13, text from 17.
  bool AnswerTariffErrorText(uint8_t* record);

  // One line, in UTF-8, on the last query answered: what was asked and what was answered.
  const std::string& LastSummary() const { return summary_; }

  // The talk seconds the money on the account pays for, as last answered to the order's open
  // tariff service (counted from the start of the talk); nullopt when no open service of the
  // order has a limit. The exchange cuts the talk there.
  std::optional<int32_t> MoneyLimit(int64_t orderId) const;
  // Called before money is taken from an account for an order, so that the caller can hold the
  // movement and the order's saved state in one transaction.
  std::function<void(int64_t orderId)> beforeCharge;
  // A charge the account could not pay in full: what it cost and what was taken.
  struct Shortfall {
    int64_t orderId = 0;
    int32_t callingPoint = 0;
    int64_t cost = 0, taken = 0;
  };
  std::vector<Shortfall> shortfalls;

 private:
  struct Reply {
    int32_t status = 0;
    int32_t result = 0;
  };
  struct Key {
    int32_t lo = -1;
    int32_t hi = -1;
  };
  Reply Settlements(RecordView& q);
  Reply Subscribers(RecordView& q);
  Reply Translation(RecordView& q);
  Reply CallingPointQuery(RecordView& q, Key key);
  Reply OpenSession(RecordView& q, Key key);
  Reply ServiceList(RecordView& q, Key key);
  Reply PermittedDuration(RecordView& q, Key key);
  Reply TalkCost(RecordView& q, Key key);
  Reply ServicesCost(RecordView& q, Key key);
  Reply ItemCharges(RecordView& q, Key key);
  Reply OpenService(RecordView& q, Key key);
  Reply StartService(RecordView& q, Key key);
  Reply UpdateService(RecordView& q, Key key);
  Reply FinishService(RecordView& q, Key key);

  std::optional<OrderRow> OrderOf(Key key);
  // Notes the order's tariff error (0 on success) and builds the reply.
  Reply TariffReply(const std::optional<OrderRow>& order, int32_t error);
  // The tariff service `id` of `order`, still open: true with `row` filled; otherwise false with
  // the refusal in `refusal` ("no such service", "closed already"). `what` starts the summary.
  bool OpenService(int32_t id, const std::optional<OrderRow>& order, const std::string& what,
                   std::optional<TariffServiceRow>& row, Reply& refusal);
  // The prices of a service at `time`: its calling point, the talk price a minute (only when
  // `priceTalk` and the service has a tariff number) and the price of its items not in `paid`.
  // False with `error` set and the summary saying so.
  bool ServicePrices(const TariffServiceRow& row, double time, bool priceTalk,
                     std::optional<CallingPoint>& point, int64_t& perMinute, int64_t& servicesPrice,
                     int32_t& error, const std::set<std::string>& paid = {});
  // Quote of a minute and of the services for the order the query names; false with the
  // refusal (the reason added to the summary) when there is no such order or no price.
  bool Quote(const std::optional<OrderRow>& order, const std::string& tariffNumber,
             const std::string& services, double time, int64_t& perMinute, int64_t& servicesPrice,
             CallingPoint& point, Reply& refusal);

  // Notes the seconds a service's answer permits, counted from the talk's start.
  void NoteLimit(int64_t orderId, int32_t talked, int32_t permitted);

  // What an order has paid: the talk seconds and the items its closed tariff services charged,
  // and the service that charged the talk. An order's talk is one (its connections add to the
  // same seconds) and its items a set: each is charged once.
  struct Paid {
    int32_t talkSeconds = 0;
    int64_t talkService = 0;
    std::set<std::string> items;
  };
  Paid PaidBy(int64_t orderId);
  // Takes `amount` from the account for the order's tariff service and keeps the row with what
  // was taken (a shortfall noted); the movement names the order and the service.
  void ChargeService(TariffServiceRow& row, const CallingPoint& point, int64_t amount);

  ExchangeDb& db_;
  TariffOffice office_;
  std::string summary_;
  std::map<int64_t, int32_t> moneyLimits_;
};

}  // namespace pt::host
