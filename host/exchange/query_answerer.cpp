/*
 * Answers the queries a module sends in binary records by filling in the same record: directory
 * searches, tariff questions, and the opening, running and closing of paid tariff services.
 * AnswerQuery checks the nested sizes, picks a handler by function number and writes the handler's
 * result and status back. Handlers read UTF-8 rows from db_, take prices from office_ and leave a
 * one-line account in summary_. A service normally goes through open, start, updates and finish;
 * money leaves the account at the finish, or in ServicesCost for an order closed without a
 * service. moneyLimits_ keeps the talk limit of orders in memory between these calls.
 */
#include "exchange/query_answerer.h"

#include <algorithm>
#include <cmath>

#include "exchange/money_text.h"
#include "exchange/order_life.h"
#include "link/code_page.h"
#include "pt_module.h"

namespace pt::host {
namespace {

// Texts in records are Windows-1251, while the handlers search, join and log in UTF-8, so a text
// is converted once on the way in here and once on the way out by ToWire.
std::string FromWire(const std::string& cp1251) {
  return Cp1251ToUtf8(cp1251);
}
std::string ToWire(const std::string& utf8) {
  return Utf8ToCp1251(utf8);
}

// Whether a record of `have` bytes holds a query of `need` bytes.
bool Holds(const RecordView& q, size_t need) {
  // Handlers call this before reading any field. For those that return lists, `need` ends where
  // the elements may begin, so a query with no room for a single element still passes.
  return q.size() >= need;
}

}  // namespace

// False means that no answer was made: the record is null or too short, its sizes disagree, or the
// database failed. A refusal still returns true, with the reason in the result and status fields.
// The pointer carries no length, so the caller must pass a record that really has the header bytes
// and the size written in its first four bytes.
bool QueryAnswerer::AnswerQuery(uint8_t* record) {
  summary_.clear();
  if (record == nullptr) return false;
  RecordView head(record, PT_R_QUERY_RECORD);
  const auto size = static_cast<uint32_t>(head.I32(0));
  if (size < size_t{PT_R_QUERY_RECORD} + PT_QUERY_HEADER_SIZE) return false;
  RecordView message(record, size);
  const int32_t qsize = message.I32(PT_R_QUERY_QSIZE);
  // The signed comparison comes first, so a negative or too small size is turned away before the
  // cast to size_t could make it huge.
  if (qsize < static_cast<int32_t>(PT_QUERY_HEADER_SIZE) ||
      !message.Fits(PT_R_QUERY_RECORD, static_cast<size_t>(qsize))) {
    return false;
  }
  // The view is cut to the query itself, so the offsets in handlers count from the query's start,
  // and an element offset pointing past the query's end fails Fits even where the message goes on.
  RecordView q = message.Sub(PT_R_QUERY_RECORD, static_cast<size_t>(qsize));
  const int32_t function = q.I32(PT_Q_FUNCTION);
  const Key key{q.I32(PT_Q_KEY_LO), q.I32(PT_Q_KEY_HI)};
  Reply reply;
  try {
    switch (function) {
      case PT_QF_SETTLEMENT:
        reply = Settlements(q);
        break;
      case PT_QF_SUBSCRIBER:
        reply = Subscribers(q);
        break;
      case PT_QF_TRANSLATION:
        reply = Translation(q);
        break;
      case PT_QF_CALLING_POINT:
        reply = CallingPointQuery(q, key);
        break;
      case PT_QF_OPEN_SESSION:
        reply = OpenSession(q, key);
        break;
      // No handler runs here: the query's own fields go back as they came, and the reply keeps its
      // default values.
      case PT_QF_SESSION_INFO:
        summary_ = "session info: answered as it was";
        break;
      case PT_QF_SERVICE_LIST:
        reply = ServiceList(q, key);
        break;
      case PT_QF_PERMITTED_DURATION:
        reply = PermittedDuration(q, key);
        break;
      case PT_QF_TALK_COST:
        reply = TalkCost(q, key);
        break;
      case PT_QF_SERVICES_COST:
        reply = ServicesCost(q, key);
        break;
      case PT_QF_ITEM_CHARGES:
        reply = ItemCharges(q, key);
        break;
      case PT_QF_OPEN_SERVICE:
        reply = OpenService(q, key);
        break;
      case PT_QF_START_SERVICE:
        reply = StartService(q, key);
        break;
      case PT_QF_UPDATE_SERVICE:
        reply = UpdateService(q, key);
        break;
      case PT_QF_FINISH_SERVICE:
        reply = FinishService(q, key);
        break;
      default:
        reply = {kStatusUnknownFunction, PT_RC_NOT_HANDLED};
        summary_ = "function " + std::to_string(function) + ": unknown";
    }
  } catch (const DbError& e) {
    // The result and status have not been written at this point, so the caller must go by the
    // return value and not by what the record holds.
    summary_ = std::string("database error: ") + e.what();
    return false;
  }
  // Checked once after the handler, so a handler need not test each access to q. The bad-record
  // reply replaces whatever the handler returned, but database changes the handler has already
  // made are not undone by it.
  if (!q.ok()) reply = {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  q.SetI32(PT_Q_RESULT, reply.result);
  q.SetI32(PT_Q_STATUS, reply.status);
  message.SetI32(PT_R_QUERY_QSIZE, qsize);
  return true;
}

// Looks for the text in three steps: the message's own database index, then index 0, then a
// general phrase with the number. With index 3 and code 12 it asks for (3, 12), then (0, 12), and
// if neither has a text shows the phrase ending in 12. A negative index counts as 0. Code 0 means
// no error, so there is nothing to answer and false is returned.
bool QueryAnswerer::AnswerTariffErrorText(uint8_t* record) {
  if (record == nullptr) return false;
  RecordView head(record, 4);
  const auto size = static_cast<uint32_t>(head.I32(0));
  if (size < PT_SIZE_REQ_TARIFF_ERROR_TEXT) return false;
  RecordView r(record, size);
  const int32_t index = r.I32(PT_R_TARIFF_ERROR_DB_INDEX);
  const int32_t code = r.I32(PT_R_TARIFF_ERROR_CODE);
  if (code == 0) return false;
  auto text = db_.TariffErrorText(index < 0 ? 0 : index, code);
  if (!text) text = db_.TariffErrorText(0, code);
  const std::string shown = text ? *text : "Ошибка тарификации " + std::to_string(code);
  r.SetText(PT_R_TARIFF_ERROR_TEXT, PT_R_TARIFF_ERROR_TEXT_CHARS, ToWire(shown));
  summary_ = "tariff error " + std::to_string(code) + ": " + shown;
  return r.ok();
}

// The limit is in seconds from the start of the talk, not seconds left. No value means that no
// limit is noted: no service was priced for the order since this object was made, its money sets
// no limit, or its service was finished.
std::optional<int32_t> QueryAnswerer::MoneyLimit(int64_t orderId) const {
  auto it = moneyLimits_.find(orderId);
  if (it == moneyLimits_.end()) return std::nullopt;
  return it->second;
}

// Turns "seconds still permitted" into a total that can be compared with the talk's length. After
// 120 s talked with 60 s permitted the limit is 180; with -5 permitted it is 120, since the money
// is spent but the talk already held stays. The sum is made in 64 bits and capped at kNoLimit
// before it is narrowed.
void QueryAnswerer::NoteLimit(int64_t orderId, int32_t talked, int32_t permitted) {
  // kNoLimit and the three values just below it count as unlimited. An earlier limit must go too,
  // or MoneyLimit would keep returning it.
  if (permitted >= kNoLimit - 3) {
    moneyLimits_.erase(orderId);
    return;
  }
  const int64_t limit = std::max<int64_t>(int64_t{talked} + std::max(permitted, 0), 0);
  moneyLimits_[orderId] = static_cast<int32_t>(std::min<int64_t>(limit, kNoLimit));
}

// The key's low half is the order's id, and the lowest four bits of its high half are the database
// index: a high half of 0x12 means index 2. An index of 0xF or an id below 1 names no order. An
// order found under another index is treated as missing, so that a same-numbered order of another
// database is not touched.
std::optional<OrderRow> QueryAnswerer::OrderOf(Key key) {
  if (key.lo <= 0 || (key.hi & 0xF) == 0xF) return std::nullopt;
  auto order = db_.OrderById(key.lo);
  if (order && order->dbIndex != (key.hi & 0xF)) return std::nullopt;
  return order;
}

// Stores the outcome on the order as well as building the reply. Success passes here too, because
// writing kTariffOk clears an error left by an earlier query. The write is skipped when the order
// already holds that value; without an order there is just the reply.
QueryAnswerer::Reply QueryAnswerer::TariffReply(const std::optional<OrderRow>& order,
                                                int32_t error) {
  if (order && order->tariffError != error) db_.SetOrderTariffError(order->id, error);
  if (error == kTariffOk) return {PT_QSTATUS_ANSWERED, 0};
  return {kStatusRefused, error};
}

// Prices a talk and its items for an order that has no service yet. On false, `refusal` is
// complete and the error is already stored on the order, so callers return it unchanged. It
// appends to summary_, so the caller must set the opening words first. The items are priced in
// full, without regard to what the order has paid.
bool QueryAnswerer::Quote(const std::optional<OrderRow>& order, const std::string& tariffNumber,
                          const std::string& services, double time, int64_t& perMinute,
                          int64_t& servicesPrice, CallingPoint& point, Reply& refusal) {
  if (!order) {
    summary_ += "no such order";
    refusal = {kStatusRefused, kTariffNoOrder};
    return false;
  }
  int32_t error = kTariffOk;
  auto p = office_.PointOf(*order);
  // Stays 0 when the tariff number is empty: the minute price is then not looked up, and just the
  // items cost money.
  perMinute = 0;
  if (p) point = *p;
  if (!p) {
    error = kTariffNoCallingPoint;
  } else if ((tariffNumber.empty() ||
              office_.PerMinute(point.id, tariffNumber, time, perMinute, error)) &&
             office_.ServicesPrice(services, servicesPrice, error)) {
    return true;
  }
  summary_ += "tariff error " + std::to_string(error);
  refusal = TariffReply(order, error);
  return false;
}

// ---- Directory ----

QueryAnswerer::Reply QueryAnswerer::Settlements(RecordView& q) {
  // The asker lays out empty elements in the query and this fills them in turn. The count field is
  // the number of places on the way in and the number filled on the way out. Each element begins
  // with its own length, which gives the step to the next one. With room for 5, three settlements
  // found and two elements that fit, the count comes back as 2.
  if (!Holds(q, PT_Q_SETTLEMENT_ELEMENTS)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const bool byName = q.I32(PT_Q_SETTLEMENT_SEARCH_BY) == PT_Q_SETTLEMENT_BY_NAME;
  const std::string text =
      FromWire(q.Text(PT_Q_SETTLEMENT_SEARCH_TEXT,
                      byName ? PT_Q_SETTLEMENT_NAME_CHARS : PT_Q_SETTLEMENT_CODE_CHARS));
  const int32_t room = q.I32(PT_Q_SETTLEMENT_COUNT);
  const int32_t first = q.I32(PT_Q_SETTLEMENT_ELEMENTS_AT);
  std::vector<Settlement> found;
  if (byName) {
    found = db_.SettlementsByName(text, static_cast<size_t>(std::max(room, 0)));
  } else if (auto s = db_.SettlementByCode(text)) {
    found.push_back(*s);
  }
  int32_t written = 0;
  // A missing offset (zero or negative) becomes the query's end, where Fits fails, so the loop
  // stops before it writes anything.
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  for (const Settlement& s : found) {
    if (written >= room || !q.Fits(at, 4)) break;
    // Read after Fits has confirmed the four bytes. The minimum below also keeps a negative length
    // away from the cast and makes sure that `at` moves forward.
    const int32_t elementSize = q.I32(at + PT_Q_SETTLEMENT_EL_LENGTH);
    if (elementSize < static_cast<int32_t>(PT_Q_SETTLEMENT_EL_SHORT_SIZE) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      break;
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    std::string names;
    for (size_t i = 0; i < s.names.size(); ++i) names += (i > 0 ? "," : "") + s.names[i];
    el.SetText(PT_Q_SETTLEMENT_EL_CODE, PT_Q_SETTLEMENT_EL_CODE_CHARS, ToWire(s.code));
    el.SetText(PT_Q_SETTLEMENT_EL_NAMES, PT_Q_SETTLEMENT_EL_NAMES_CHARS, ToWire(names));
    // Elements come in a short and a full form, told apart by length alone; the further fields lie
    // beyond the end of a short one.
    if (elementSize >= static_cast<int32_t>(PT_Q_SETTLEMENT_EL_FULL_SIZE)) {
      for (int i = 0; i < 4; ++i)
        el.SetText(kSettlementTexts[i], PT_Q_SETTLEMENT_EL_TEXT_CHARS, ToWire(s.texts[i]));
      el.SetI32(PT_Q_SETTLEMENT_EL_FURTHER_VALUE, s.furtherValue);
      el.SetI32(PT_Q_SETTLEMENT_EL_DIR_VALUE, s.dirValue);
    }
    at += static_cast<size_t>(elementSize);
    ++written;
  }
  q.SetI32(PT_Q_SETTLEMENT_COUNT, written);
  summary_ = std::string("settlements by ") + (byName ? "name" : "code") + " \"" + text +
             "\": " + std::to_string(written) + " found";
  if (written > 0) summary_ += " (" + found.front().code + " " + found.front().names.front() + ")";
  // A code is expected to name one settlement, so a miss is refused; a search by name that finds
  // nothing is still answered, with a count of 0.
  if (!byName && written == 0) return {kStatusRefused, 0};
  return {PT_QSTATUS_ANSWERED, 0};
}

// Works as Settlements does, filling elements laid out by the asker. The name to look for comes
// from a pattern that has the layout of an element, hence the sum of two offsets. Finding nobody
// is an ordinary answer with a count of 0.
QueryAnswerer::Reply QueryAnswerer::Subscribers(RecordView& q) {
  if (!Holds(q, PT_Q_SUBSCRIBER_ELEMENTS)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const std::string name = FromWire(
      q.Text(PT_Q_SUBSCRIBER_PATTERN + PT_Q_SUBSCRIBER_EL_NAME, PT_Q_SUBSCRIBER_EL_NAME_CHARS));
  const int32_t room = q.I32(PT_Q_SUBSCRIBER_COUNT);
  const int32_t first = q.I32(PT_Q_SUBSCRIBER_ELEMENTS_AT);
  const auto found = db_.SubscribersByName(name, static_cast<size_t>(std::max(room, 0)));
  int32_t written = 0;
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  for (const Subscriber& s : found) {
    if (written >= room || !q.Fits(at, 4)) break;
    const int32_t elementSize = q.I32(at + PT_Q_SUBSCRIBER_EL_LENGTH);
    if (elementSize < static_cast<int32_t>(PT_Q_SUBSCRIBER_EL_SIZE) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      break;
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    // Each text with its terminating zero inside its area.
    el.SetText(PT_Q_SUBSCRIBER_EL_NAME, PT_Q_SUBSCRIBER_EL_NAME_CHARS - 1, ToWire(s.name));
    el.SetText(PT_Q_SUBSCRIBER_EL_PHONE, PT_Q_SUBSCRIBER_EL_PHONE_CHARS - 1, ToWire(s.phone));
    el.SetText(PT_Q_SUBSCRIBER_EL_NOTE, PT_Q_SUBSCRIBER_EL_NOTE_CHARS - 1, ToWire(s.note));
    el.SetText(PT_Q_SUBSCRIBER_EL_STREET, PT_Q_SUBSCRIBER_EL_STREET_CHARS - 1, ToWire(s.street));
    el.SetText(PT_Q_SUBSCRIBER_EL_HOUSE, PT_Q_SUBSCRIBER_EL_HOUSE_CHARS - 1, ToWire(s.house));
    el.SetText(PT_Q_SUBSCRIBER_EL_FLAT, PT_Q_SUBSCRIBER_EL_FLAT_CHARS - 1, ToWire(s.flat));
    at += static_cast<size_t>(elementSize);
    ++written;
  }
  q.SetI32(PT_Q_SUBSCRIBER_COUNT, written);
  summary_ = "subscribers \"" + name + "\": " + std::to_string(written) + " found";
  if (written > 0) summary_ += " (" + found.front().name + ", " + found.front().phone + ")";
  return {PT_QSTATUS_ANSWERED, 0};
}

// Answers the parts of the rule and leaves it to the asker to put the number together. A number
// without a rule is answered too, not refused.
QueryAnswerer::Reply QueryAnswerer::Translation(RecordView& q) {
  if (!Holds(q, PT_SIZE_Q_TRANSLATION)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const int32_t point = q.I32(PT_Q_TRANSLATION_CALLING_POINT);
  const std::string number = FromWire(q.Text(PT_Q_TRANSLATION_NUMBER, PT_Q_TRANSLATION_CHARS));
  const auto rule = db_.TranslationFor(point, number);
  // Without a rule the default one is written out, so the asker gets its values and not whatever
  // the four fields held on arrival.
  const TranslationRule r = rule.value_or(TranslationRule{});
  q.SetText(PT_Q_TRANSLATION_PREFIX, PT_Q_TRANSLATION_CHARS, ToWire(r.prefix));
  q.SetText(PT_Q_TRANSLATION_THIRD_PREFIX, PT_Q_TRANSLATION_CHARS, ToWire(r.third));
  q.SetText(PT_Q_TRANSLATION_TARIFF_PREFIX, PT_Q_TRANSLATION_CHARS, ToWire(r.tariff));
  q.SetText(PT_Q_TRANSLATION_SECOND_PREFIX, PT_Q_TRANSLATION_CHARS, ToWire(r.second));
  // The log shows the number as the rule would change it: with prefix "8" and tariff prefix "7",
  // 8123 is shown as 7123. The min keeps substr from throwing when the prefix is longer than the
  // number.
  summary_ = "number translation of " + number + ": " +
             (rule ? "prefix " + r.prefix + " -> tariff " + r.tariff +
                         number.substr(std::min(r.prefix.size(), number.size()))
                   : std::string("no rule"));
  return {PT_QSTATUS_ANSWERED, 0};
}

// ---- Tariff session ----

QueryAnswerer::Reply QueryAnswerer::CallingPointQuery(RecordView& q, Key key) {
  // Finds the calling point by the caller's number and ties it to the order when the key names
  // one. The order is optional: without it the point is still answered and nothing is stored.
  if (!Holds(q, PT_SIZE_Q_CALLING_POINT)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const std::string number =
      FromWire(q.Text(PT_Q_CALLING_POINT_NUMBER, PT_Q_CALLING_POINT_NUMBER_CHARS + 1));
  const auto order = OrderOf(key);
  const auto point = db_.CallingPointByAni(number);
  summary_ = "calling point of \"" + number + "\": ";
  if (!point) {
    summary_ += "unknown";
    return TariffReply(order, kTariffNoCallingPoint);
  }
  q.SetI32(PT_Q_CALLING_POINT_TARIFF_PARAM, point->id);
  q.SetText(PT_Q_CALLING_POINT_TARIFF_CODE, PT_Q_CALLING_POINT_TARIFF_CODE_CHARS,
            ToWire(point->code));
  if (order) db_.SetOrderCallingPoint(order->id, point->id);
  summary_ += point->name + " (code " + point->code + ")";
  return TariffReply(order, kTariffOk);
}

// Opening a session keeps no session object; it records the mode on the order. Just the lowest bit
// of the mode counts, so 3 is stored as 1, a session for queries, and 2 as 0, one for charging.
QueryAnswerer::Reply QueryAnswerer::OpenSession(RecordView& q, Key key) {
  if (!Holds(q, PT_SIZE_Q_OPEN_SESSION)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const int32_t mode = q.I32(PT_Q_OPEN_SESSION_MODE);
  const auto order = OrderOf(key);
  summary_ = std::string("open tariff session for ") + ((mode & 1) ? "queries" : "charging");
  if (!order) {
    summary_ += ": no such order";
    return {kStatusRefused, kTariffNoOrder};
  }
  db_.SetOrderTariffMode(order->id, mode & 1);
  return TariffReply(order, kTariffOk);
}

// Fills the asker's elements as Settlements does. The list is the same for any order; the key
// serves to clear a tariff error left on the order, and a key that names none does no harm.
QueryAnswerer::Reply QueryAnswerer::ServiceList(RecordView& q, Key key) {
  if (!Holds(q, PT_Q_SERVICE_LIST_ELEMENTS)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const int32_t room = q.I32(PT_Q_SERVICE_LIST_COUNT);
  const int32_t first = q.I32(PT_Q_SERVICE_LIST_ELEMENTS_AT);
  int32_t written = 0;
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  for (const TariffItem& item : db_.TariffItems()) {
    if (written >= room || !q.Fits(at, 4)) break;
    const int32_t elementSize = q.I32(at + PT_Q_SERVICE_EL_LENGTH);
    if (elementSize < static_cast<int32_t>(PT_Q_SERVICE_EL_SIZE) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      break;
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    el.SetU16(PT_Q_SERVICE_EL_NUMBER, static_cast<uint16_t>(item.number));
    el.SetText(PT_Q_SERVICE_EL_CODE, PT_Q_SERVICE_EL_CODE_CHARS, ToWire(item.code));
    el.SetText(PT_Q_SERVICE_EL_NAME, PT_Q_SERVICE_EL_NAME_CHARS, ToWire(item.name));
    at += static_cast<size_t>(elementSize);
    ++written;
  }
  q.SetI32(PT_Q_SERVICE_LIST_COUNT, written);
  summary_ = "services and notes on offer: " + std::to_string(written);
  return TariffReply(OrderOf(key), kTariffOk);
}

// Tells how long a talk could last before anything is opened: it adds no service, notes no limit
// and takes no money.
QueryAnswerer::Reply QueryAnswerer::PermittedDuration(RecordView& q, Key key) {
  if (!Holds(q, PT_SIZE_Q_PERMITTED_DURATION)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const double time = q.F64(PT_Q_PERMITTED_DURATION_TIME);
  const std::string services =
      FromWire(q.Text(PT_Q_PERMITTED_DURATION_SERVICES, PT_Q_SERVICES_CHARS + 1));
  const std::string number =
      FromWire(q.Text(PT_Q_PERMITTED_DURATION_TARIFF_NUMBER, PT_Q_TARIFF_NUMBER_CHARS + 1));
  const auto order = OrderOf(key);
  summary_ = "permitted duration to " + number + " with [" + services + "]: ";
  int64_t perMinute = 0, servicesPrice = 0;
  CallingPoint point;
  Reply refusal;
  if (!Quote(order, number, services, time, perMinute, servicesPrice, point, refusal)) {
    return refusal;
  }
  // Money that open services count on is not available for this talk. No service exists for this
  // question yet, so 0 stands where the other callers pass the id of their own service to leave it
  // out.
  const int64_t held = db_.HeldByOtherServices(point.id, 0);
  // A shortage is answered as 0 seconds. The service handlers write the same figure without this
  // floor.
  const int32_t seconds = std::max(
      TariffOffice::PermittedSeconds(point.balance - held, servicesPrice, perMinute, 0), 0);
  q.SetI32(PT_Q_PERMITTED_DURATION_DURATION, seconds);
  // The balance shown is the whole account, before the held money is taken off, so it can look too
  // large for the seconds beside it.
  summary_ += std::to_string(seconds) + " s (" + MoneyText(point.balance) + " on the account of " +
              point.name + ", " + MoneyText(perMinute) + " a minute)";
  return TariffReply(order, kTariffOk);
}

// The query has room for several times and durations, but the first of each is priced and one cost
// is written. The cost is the talk plus the full price of the items; nothing is charged.
QueryAnswerer::Reply QueryAnswerer::TalkCost(RecordView& q, Key key) {
  if (!Holds(q, PT_SIZE_Q_TALK_COST)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const std::string number =
      FromWire(q.Text(PT_Q_TALK_COST_TARIFF_NUMBER, PT_Q_TARIFF_NUMBER_CHARS + 1));
  const std::string services = FromWire(q.Text(PT_Q_TALK_COST_SERVICES, PT_Q_SERVICES_CHARS + 1));
  const int32_t times = q.I32(PT_Q_TALK_COST_TIME_COUNT);
  const int32_t durations = q.I32(PT_Q_TALK_COST_DURATION_COUNT);
  const int32_t timeAt = q.I32(PT_Q_TALK_COST_TIMES_AT);
  const int32_t durationAt = q.I32(PT_Q_TALK_COST_DURATIONS_AT);
  const int32_t costAt = q.I32(PT_Q_TALK_COST_COSTS_AT);
  // The three offsets come from the query, so each must be positive and have room for its value
  // before it is cast and used.
  if (times < 1 || durations < 1 || timeAt <= 0 || durationAt <= 0 || costAt <= 0 ||
      !q.Fits(static_cast<size_t>(timeAt), 8) || !q.Fits(static_cast<size_t>(durationAt), 4) ||
      !q.Fits(static_cast<size_t>(costAt), 8)) {
    return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  }
  const double time = q.F64(static_cast<size_t>(timeAt));
  const int32_t duration = q.I32(static_cast<size_t>(durationAt));
  const auto order = OrderOf(key);
  summary_ =
      "talk cost to " + number + ", " + std::to_string(duration) + " s, [" + services + "]: ";
  int64_t perMinute = 0, servicesPrice = 0;
  CallingPoint point;
  Reply refusal;
  if (!Quote(order, number, services, time, perMinute, servicesPrice, point, refusal)) {
    return refusal;
  }
  // A negative duration is priced as no talk, leaving the price of the items.
  const int64_t cost = TariffOffice::TalkCost(perMinute, std::max(duration, 0)) + servicesPrice;
  q.SetI64(static_cast<size_t>(costAt), cost);
  summary_ += MoneyText(cost);
  return TariffReply(order, kTariffOk);
}

// Unlike the other cost queries, this one takes money. It needs an order, prices the items that
// PaidBy does not list, and keeps the charge as a service of its own, so the same items asked for
// again are found paid.
QueryAnswerer::Reply QueryAnswerer::ServicesCost(RecordView& q, Key key) {
  if (!Holds(q, PT_SIZE_Q_SERVICES_COST)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const std::string services =
      FromWire(q.Text(PT_Q_SERVICES_COST_SERVICES, PT_Q_SERVICES_CHARS + 1));
  const auto order = OrderOf(key);
  summary_ = "cost of the services [" + services + "]: ";
  if (!order) {
    summary_ += "no such order";
    return {kStatusRefused, kTariffNoOrder};
  }
  // The module asks this when it closes an order that never had a tariff service (an annul),
  // and records the answer as charged: the exchange charges the items the order has not paid
  // yet, as a tariff service closed at once, and answers what it took.
  const Paid paid = PaidBy(order->id);
  int64_t price = 0;
  int32_t error = kTariffOk;
  auto point = office_.PointOf(*order);
  if (!point) error = kTariffNoCallingPoint;
  if (!point || !office_.ServicesPrice(services, price, error, paid.items)) {
    summary_ += "tariff error " + std::to_string(error);
    return TariffReply(order, error);
  }
  TariffServiceRow row;
  row.orderId = order->id;
  row.callingPoint = point->id;
  row.tariffNumber =
      FromWire(q.Text(PT_Q_SERVICES_COST_TARIFF_NUMBER, PT_Q_TARIFF_NUMBER_CHARS + 1));
  // Only the codes charged now are kept on this row, so each service shows what its own cost was
  // for.
  row.services = TariffOffice::UnpaidCodes(services, paid.items);
  // State 4 is closed, and the lookup by id refuses such a service. State 1 is set on opening, 2
  // by a start or an ordinary update, and 3 by an update that carries the fix flag.
  row.state = 4;
  row.openedAt = row.lastTime = row.closedAt = q.F64(PT_Q_SERVICES_COST_TIME);
  // The row goes in before the charge, because ChargeService names its id in the account entry and
  // then updates it with the cost.
  row.id = db_.AddTariffService(row);
  ChargeService(row, *point, price);
  // ChargeService has set the cost to what was really taken, which is less than the price when the
  // account ran short.
  q.SetI64(PT_Q_SERVICES_COST_COST, row.cost);
  summary_ += MoneyText(row.cost) + " charged to " + point->name + " (tariff service " +
              std::to_string(row.id) + ")";
  return TariffReply(order, kTariffOk);
}

// Adds up the price of at most two items without charging them or looking at what the order has
// paid. One item that cannot be priced refuses the whole query, and an element that is too short
// makes it a bad record.
QueryAnswerer::Reply QueryAnswerer::ItemCharges(RecordView& q, Key key) {
  if (!Holds(q, PT_Q_ITEM_CHARGES_ITEMS)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const int32_t count = q.I32(PT_Q_ITEM_CHARGES_COUNT);
  const int32_t first = q.I32(PT_Q_ITEM_CHARGES_ITEMS_AT);
  const auto order = OrderOf(key);
  if (!order) return {kStatusRefused, kTariffNoOrder};
  int64_t total = 0;
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  for (int32_t i = 0; i < count && i < 2; ++i) {
    const int32_t elementSize = q.I32(at + PT_Q_ITEM_LENGTH);
    if (elementSize < static_cast<int32_t>(PT_Q_ITEM_SIZE) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    int64_t price = 0;
    int32_t error = kTariffOk;
    if (!office_.ServicesPrice(
            FromWire(el.Text(PT_Q_ITEM_SECOND_TEXT, PT_Q_ITEM_FIRST_VALUE - PT_Q_ITEM_SECOND_TEXT)),
            price, error)) {
      return TariffReply(order, error);
    }
    total += price;
    at += static_cast<size_t>(elementSize);
  }
  // The answer is the items' price in kopecks.
  q.SetI32(PT_Q_ITEM_CHARGES_ANSWER,
           static_cast<int32_t>(std::min<int64_t>(total / 100, kNoLimit)));
  summary_ = "item charges: " + MoneyText(total);
  return TariffReply(order, kTariffOk);
}

// ---- Tariff services ----

QueryAnswerer::Reply QueryAnswerer::OpenService(RecordView& q, Key key) {
  // Opens a service in a fixed order: a closed order is refused, the price is found, services left
  // open are closed, and then the new row is added. Pricing comes before the changes, so a refused
  // opening leaves the older services as they were.
  if (!Holds(q, PT_SIZE_Q_OPEN_SERVICE)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const double time = q.F64(PT_Q_OPEN_SERVICE_TIME);
  const std::string number =
      FromWire(q.Text(PT_Q_OPEN_SERVICE_TARIFF_NUMBER, PT_Q_TARIFF_NUMBER_CHARS + 1));
  const std::string services =
      FromWire(q.Text(PT_Q_OPEN_SERVICE_SERVICES, PT_Q_SERVICES_CHARS + 1));
  const std::string called =
      FromWire(q.Text(PT_Q_OPEN_SERVICE_CALLED_NUMBER, PT_Q_OPEN_SERVICE_CALLED_NUMBER_CHARS + 1));
  const auto order = OrderOf(key);
  summary_ = "open tariff service to " + number + " [" + services + "]: ";
  // An archived or annulled order was paid when it was closed: nothing more is charged to it.
  if (order && IsClosedStatus(order->status)) {
    summary_ += "the order is " + OrderStatusName(order->status);
    return TariffReply(order, kTariffServiceClosed);
  }
  int64_t perMinute = 0, servicesPrice = 0;
  CallingPoint point;
  Reply refusal;
  if (!Quote(order, number, services, time, perMinute, servicesPrice, point, refusal)) {
    return refusal;
  }
  // A service of the order still open here was left by a blank the host let go of without saving
  // it since: no blank will close it. It is closed without a charge; the talk and the items are
  // charged once, by the services the order's blank knows.
  for (TariffServiceRow& left : db_.TariffServicesOfOrder(order->id, false)) {
    left.state = 4;
    left.closedAt = time;
    // PaidBy counts closed services, so duration and items are emptied here; otherwise the order's
    // next service would take them for paid and charge too little.
    left.duration = 0;
    left.cost = 0;
    left.services.clear();
    db_.UpdateTariffService(left);
    summary_ += "service " + std::to_string(left.id) + " left open closed without a charge; ";
  }
  TariffServiceRow row;
  row.orderId = order->id;
  row.callingPoint = point.id;
  row.tariffNumber = number;
  row.calledNumber = called;
  row.services = services;
  row.channel = q.I32(PT_Q_OPEN_SERVICE_CHANNEL);
  row.state = 1;
  row.openedAt = row.lastTime = time;
  // The row is added first because its id is needed to leave this service out of the held money,
  // and to answer the asker, whose later queries name the service by it.
  const int64_t id = db_.AddTariffService(row);
  const int64_t held = db_.HeldByOtherServices(point.id, id);
  const int32_t permitted =
      TariffOffice::PermittedSeconds(point.balance - held, servicesPrice, perMinute, 0);
  // Nothing has been talked yet, so the permitted seconds are the whole limit.
  NoteLimit(order->id, 0, permitted);
  q.SetI32(PT_Q_OPEN_SERVICE_SERVICE_ID, static_cast<int32_t>(id));
  q.SetI32(PT_Q_OPEN_SERVICE_UPDATE_PERIOD, 60);
  q.SetI32(PT_Q_OPEN_SERVICE_ANSWER3, point.id);
  // Money is counted in hundredths of a kopeck and this field takes kopecks: 25000 becomes 250.
  // The min caps the value before it is narrowed to 32 bits.
  q.SetI32(PT_Q_OPEN_SERVICE_ANSWER4,
           static_cast<int32_t>(std::min<int64_t>(perMinute / 100, kNoLimit)));
  q.SetI32(PT_Q_OPEN_SERVICE_PERMITTED, permitted);
  summary_ += "service " + std::to_string(id) + ", " + std::to_string(permitted) +
              " s permitted, " + MoneyText(perMinute) + " a minute";
  return TariffReply(order, kTariffOk);
}

// Opens nothing: it fetches a service for the start, update and close handlers and checks that it
// may still change. On false, `refusal` is ready to return; on true, `row` holds a value. It
// replaces summary_, with `what` as its first word.
bool QueryAnswerer::OpenService(int32_t id, const std::optional<OrderRow>& order,
                                const std::string& what, std::optional<TariffServiceRow>& row,
                                Reply& refusal) {
  row = db_.TariffService(id);
  summary_ = what + " tariff service " + std::to_string(id) + ": ";
  // A key that names no order is accepted and the service is found by its id alone, but a service
  // of another order is reported as missing.
  if (!row || (order && row->orderId != order->id)) {
    summary_ += "no such service";
    refusal = TariffReply(order, kTariffNoService);
    return false;
  }
  if (row->state == 4) {
    summary_ += "closed already";
    refusal = TariffReply(order, kTariffServiceClosed);
    return false;
  }
  return true;
}

// The counterpart of Quote for a service that exists: the calling point, tariff number and items
// come from the row, not from the order. It sets `error` and the log but does not store the error,
// so the caller must pass it through TariffReply. Items in `paid` are left out of the price.
// Without `priceTalk`, or with an empty tariff number, perMinute keeps the caller's value.
bool QueryAnswerer::ServicePrices(const TariffServiceRow& row, double time, bool priceTalk,
                                  std::optional<CallingPoint>& point, int64_t& perMinute,
                                  int64_t& servicesPrice, int32_t& error,
                                  const std::set<std::string>& paid) {
  point = db_.CallingPointById(row.callingPoint);
  if (point &&
      (!priceTalk || row.tariffNumber.empty() ||
       office_.PerMinute(point->id, row.tariffNumber, time, perMinute, error)) &&
      office_.ServicesPrice(row.services, servicesPrice, error, paid)) {
    return true;
  }
  if (!point) error = kTariffNoCallingPoint;
  summary_ += "tariff error " + std::to_string(error);
  return false;
}

// The number, items and channel sent now replace those given at opening, as the talk may differ
// from what was announced. They are set on the row in memory and priced first.
QueryAnswerer::Reply QueryAnswerer::StartService(RecordView& q, Key key) {
  if (!Holds(q, PT_SIZE_Q_START_SERVICE)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const int32_t id = q.I32(PT_Q_START_SERVICE_SERVICE_ID);
  const auto order = OrderOf(key);
  std::optional<TariffServiceRow> row;
  Reply refusal;
  if (!OpenService(id, order, "start", row, refusal)) return refusal;
  const double startTime = q.F64(PT_Q_START_SERVICE_START_TIME);
  const double time = q.F64(PT_Q_START_SERVICE_TIME);
  row->tariffNumber =
      FromWire(q.Text(PT_Q_START_SERVICE_TARIFF_NUMBER, PT_Q_TARIFF_NUMBER_CHARS + 1));
  row->services = FromWire(q.Text(PT_Q_START_SERVICE_SERVICES, PT_Q_SERVICES_CHARS + 1));
  row->channel = q.I32(PT_Q_START_SERVICE_CHANNEL);
  // Without a start time the service is just reserved: it takes state 2 all the same, but
  // startedAt stays 0, and the later handlers then price from the opening time.
  row->startedAt = startTime > 0 ? startTime : 0;
  row->state = 2;
  std::optional<CallingPoint> point;
  int64_t perMinute = 0, servicesPrice = 0;
  int32_t error = kTariffOk;
  if (!ServicePrices(*row, time, true, point, perMinute, servicesPrice, error)) {
    return TariffReply(order, error);
  }
  // Saved after the pricing has succeeded, so a refused start leaves the stored service as it was.
  db_.UpdateTariffService(*row);
  const int64_t held = db_.HeldByOtherServices(point->id, row->id);
  const int32_t permitted =
      TariffOffice::PermittedSeconds(point->balance - held, servicesPrice, perMinute, 0);
  NoteLimit(row->orderId, 0, permitted);
  q.SetI32(PT_Q_START_SERVICE_ANSWER3, point->id);
  q.SetI32(PT_Q_START_SERVICE_ANSWER4,
           static_cast<int32_t>(std::min<int64_t>(perMinute / 100, kNoLimit)));
  q.SetI32(PT_Q_START_SERVICE_PERMITTED, permitted);
  summary_ += std::string(startTime > 0 ? "started" : "reserved") + ", " +
              std::to_string(permitted) + " s permitted";
  return TariffReply(order, kTariffOk);
}

// Records how far the talk has come and answers the time left. The duration is the total so far,
// not the seconds since the last update, so a lost or repeated update does no harm. The cost is
// stored and reported, but the account is not charged until the close.
QueryAnswerer::Reply QueryAnswerer::UpdateService(RecordView& q, Key key) {
  if (!Holds(q, PT_SIZE_Q_UPDATE_SERVICE)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const int32_t id = q.I32(PT_Q_UPDATE_SERVICE_SERVICE_ID);
  const auto order = OrderOf(key);
  std::optional<TariffServiceRow> row;
  Reply refusal;
  if (!OpenService(id, order, "update", row, refusal)) return refusal;
  const int32_t duration = std::max(q.I32(PT_Q_UPDATE_SERVICE_DURATION), 0);
  const double time = q.F64(PT_Q_UPDATE_SERVICE_TIME);
  const bool fix = q.U8(PT_Q_UPDATE_SERVICE_FIX) != 0;
  row->services = FromWire(q.Text(PT_Q_UPDATE_SERVICE_SERVICES, PT_Q_SERVICES_CHARS + 1));
  std::optional<CallingPoint> point;
  int64_t perMinute = 0, servicesPrice = 0;
  int32_t error = kTariffOk;
  // The minute price is taken for the start of the talk, or for the opening if it never started.
  // FinishService picks the same moment, so passing into another tariff period does not change the
  // price halfway.
  const double priceTime = row->startedAt > 0 ? row->startedAt : row->openedAt;
  // The cost so far is what the close would take: the talk beyond what the order paid before,
  // and the items it has not paid.
  const Paid paid = PaidBy(row->orderId);
  if (!ServicePrices(*row, priceTime, true, point, perMinute, servicesPrice, error, paid.items)) {
    return TariffReply(order, error);
  }
  row->duration = duration;
  // If an earlier service of the order has charged 120 s and this one stands at 200 s, 80 s are
  // new.
  row->cost = TariffOffice::TalkCostBeyond(perMinute, duration, paid.talkSeconds) + servicesPrice;
  row->lastTime = time;
  row->state = fix ? 3 : 2;
  db_.UpdateTariffService(*row);
  const int64_t held = db_.HeldByOtherServices(point->id, row->id);
  // The service's own id is left out of the held money, because its talk and items are already
  // given to PermittedSeconds and would be counted twice.
  const int32_t permitted =
      TariffOffice::PermittedSeconds(point->balance - held, servicesPrice, perMinute, duration);
  // The duration is added back, so the noted limit stays a total from the start of the talk.
  NoteLimit(row->orderId, duration, permitted);
  q.SetI32(PT_Q_UPDATE_SERVICE_ANSWER3, point->id);
  q.SetI32(PT_Q_UPDATE_SERVICE_ANSWER4,
           static_cast<int32_t>(std::min<int64_t>(perMinute / 100, kNoLimit)));
  q.SetI32(PT_Q_UPDATE_SERVICE_PERMITTED, permitted);
  q.SetI64(PT_Q_UPDATE_SERVICE_COST, row->cost);
  q.SetI32(PT_Q_UPDATE_SERVICE_ANSWER5, duration);
  summary_ += std::to_string(duration) + " s, " + MoneyText(row->cost) + " so far, " +
              std::to_string(permitted) + " s left";
  return TariffReply(order, kTariffOk);
}

// Closes a service and takes the money. A pricing error returns before anything is saved, so the
// service stays open and the close can be asked for again. Past that point it ends closed, either
// charged or refused as talk already paid.
QueryAnswerer::Reply QueryAnswerer::FinishService(RecordView& q, Key key) {
  if (!Holds(q, PT_SIZE_Q_FINISH_SERVICE)) return {PT_QSTATUS_NO_RECORD, PT_RC_BAD_RECORD};
  const int32_t id = q.I32(PT_Q_FINISH_SERVICE_SERVICE_ID);
  const auto order = OrderOf(key);
  std::optional<TariffServiceRow> row;
  Reply refusal;
  if (!OpenService(id, order, "close", row, refusal)) return refusal;
  const int32_t duration = std::max(q.I32(PT_Q_FINISH_SERVICE_DURATION), 0);
  row->services = FromWire(q.Text(PT_Q_FINISH_SERVICE_SERVICES, PT_Q_SERVICES_CHARS + 1));
  std::optional<CallingPoint> point;
  int64_t perMinute = 0, servicesPrice = 0;
  int32_t error = kTariffOk;
  const double priceTime = row->startedAt > 0 ? row->startedAt : row->openedAt;
  // The order's talk and items are charged once: this service charges the seconds beyond those
  // an earlier service of the order charged, and the items the order has not paid.
  const Paid paid = PaidBy(row->orderId);
  // With no talk the minute price is not asked for, so a call that never connected can be closed
  // even if its number has no tariff.
  if (!ServicePrices(*row, priceTime, duration > 0, point, perMinute, servicesPrice, error,
                     paid.items)) {
    return TariffReply(order, error);
  }
  const double endTime = q.F64(PT_Q_FINISH_SERVICE_END_TIME);
  const int64_t newItems = servicesPrice;
  // Done after pricing, and the row then keeps just the items it pays for. The test below relies
  // on this: an empty list means that there is no new item.
  row->services = TariffOffice::UnpaidCodes(row->services, paid.items);
  const int64_t talk = TariffOffice::TalkCostBeyond(perMinute, duration, paid.talkSeconds);
  row->duration = duration;
  row->closeCode = q.I32(PT_Q_FINISH_SERVICE_CLOSE_CODE);
  // Falls back on the time of the query when no end time was given.
  row->closedAt = endTime > 0 ? endTime : q.F64(PT_Q_FINISH_SERVICE_TIME);
  row->state = 4;
  // The service is over on both paths below, so its limit must not cut a later talk of the same
  // order.
  moneyLimits_.erase(row->orderId);
  // The order's talk was charged by an earlier service and there is no new item. If service 41
  // charged 300 s and this one reports 280 s, it is closed at cost 0 and the asker gets
  // kTariffTalkCharged. A new item leads on to the charge instead, and so does a close with no
  // talk at all.
  if (duration > 0 && duration <= paid.talkSeconds && row->services.empty()) {
    row->cost = 0;
    db_.UpdateTariffService(*row);
    summary_ += std::to_string(duration) + " s: refused, the talk of the order was charged by " +
                "tariff service " + std::to_string(paid.talkService);
    return TariffReply(order, kTariffTalkCharged);
  }
  ChargeService(*row, *point, talk + newItems);
  q.SetI64(PT_Q_FINISH_SERVICE_COST, row->cost);
  q.SetI32(PT_Q_FINISH_SERVICE_ANSWER5, row->closeCode);
  summary_ += std::to_string(duration) + " s, " + MoneyText(row->cost) + " charged to " +
              point->name + " (close code " + std::to_string(row->closeCode) + ")";
  // The answer still counts as a success: the service is closed, and the part not paid goes to the
  // log here and to `shortfalls` in ChargeService.
  if (row->cost < talk + newItems) {
    summary_ += ", " + MoneyText(talk + newItems - row->cost) + " the account could not pay";
  }
  return TariffReply(order, kTariffOk);
}

// Gathers what the order's closed services have settled. Durations are totals of the same talk, so
// the longest one counts, not the sum: services of 120 s and 200 s mean 200 s paid. Items are the
// union of the codes. The cost is not looked at, so a service the account could not fully pay
// still counts as paid.
QueryAnswerer::Paid QueryAnswerer::PaidBy(int64_t orderId) {
  Paid paid;
  for (const TariffServiceRow& row : db_.TariffServicesOfOrder(orderId, true)) {
    // The strict comparison keeps the first of several equal durations as the service named in a
    // refusal.
    if (row.duration > paid.talkSeconds) {
      paid.talkSeconds = row.duration;
      paid.talkService = row.id;
    }
    for (std::string& code : TariffOffice::ItemCodes(row.services)) paid.items.insert(code);
  }
  return paid;
}

// Takes the money and saves the row, which must already be in the database with its id. Afterwards
// row.cost is the sum taken: for an amount of 5000 and an account holding 3000 it is 3000, and a
// shortfall is noted.
void QueryAnswerer::ChargeService(TariffServiceRow& row, const CallingPoint& point,
                                  int64_t amount) {
  // The account pays what it holds and never goes below zero; the service keeps what was taken.
  row.cost = 0;
  if (amount > 0) {
    // Called when there is something to charge, before the transaction begins and while the
    // account is still unchanged.
    if (beforeCharge) beforeCharge(row.orderId);
    Transaction t(db_.Db());
    row.cost =
        db_.Charge(point.id, amount, row.orderId, "tariff service " + std::to_string(row.id));
    // Saved in the same transaction as the charge, so the account and the cost kept on the service
    // are committed together.
    db_.UpdateTariffService(row);
    t.Commit();
  } else {
    // Nothing to take, but the row must still be saved, since the callers leave its closing fields
    // to this method.
    db_.UpdateTariffService(row);
  }
  // Reached after the commit, so a charge that threw adds no entry. With an amount of 0 the cost
  // is 0 as well, and nothing is noted.
  if (row.cost < amount) shortfalls.push_back({row.orderId, point.id, amount, row.cost});
}

}  // namespace pt::host
