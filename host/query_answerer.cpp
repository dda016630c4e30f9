/*
 * Answers binary query records in place: request fields are read from the caller's buffer, looked
 * up or priced, and the answers written back into the same buffer. AnswerQuery checks the
 * envelope, picks a handler by function number and stores the handler's Reply as result and
 * status. Tariff handlers find their order with OrderOf, price through Quote, ServicePrices or the
 * tariff office, and end in TariffReply, which keeps the order's tariff error current. A tariff
 * service is a database row that moves from open through start and update to finish, and the
 * balance is charged at finish. Handlers leave a readable line in summary_.
 */
#include "query_answerer.h"

#include <algorithm>
#include <cmath>

#include "money_text.h"
#include "query_layout.h"
#include "support/cp1251.h"

namespace pt::host {
namespace {

using namespace query;

// Results that go with a status: 7 accompanies the short-record status, 3 the unknown-function
// status. Tariff refusals put their tariff error in the same place.
constexpr int32_t kBadRecord = 7;
constexpr int32_t kNotHandled = 3;

// Records carry CP1251 while the database and summary_ work in UTF-8. Text read from a record has
// to pass through here before a lookup, and text written to one through ToWire, or Cyrillic names
// would not match or display.
std::string FromWire(const std::string& cp1251) {
  return Cp1251ToUtf8(cp1251);
}
std::string ToWire(const std::string& utf8) {
  return Utf8ToCp1251(utf8);
}

// Whether a record of `have` bytes holds a query of `need` bytes.
bool Holds(const RecordView& q, size_t need) {
  // A longer record passes too. Handlers with lists test just the fixed part this way and check
  // each element separately.
  return q.size() >= need;
}

}  // namespace

// Returns false when no answer was stored: a null record, sizes that don't agree, or a database
// error. A refused query still returns true, with the refusal in its result and status.
bool QueryAnswerer::AnswerQuery(uint8_t* record) {
  summary_.clear();
  if (record == nullptr) return false;
  // A first view over the envelope alone, used to read the total size; the view over the whole
  // message is made once that size is known.
  RecordView head(record, kMessageQuery);
  const auto size = static_cast<uint32_t>(head.I32(0));
  if (size < kMessageQuery + kHeaderSize) return false;
  RecordView message(record, size);
  const int32_t qsize = message.I32(kMessageQSize);
  // The signed comparison comes first because a negative size would become a huge number in the
  // cast to size_t.
  if (qsize < static_cast<int32_t>(kHeaderSize) ||
      !message.Fits(kMessageQuery, static_cast<size_t>(qsize))) {
    return false;
  }
  // From here on offsets count from the start of the query, not of the message. This includes the
  // element and array offsets that the caller puts into the record.
  RecordView q = message.Sub(kMessageQuery, static_cast<size_t>(qsize));
  const int32_t function = q.I32(kQFunction);
  const Key key{q.I32(kQKeyLo), q.I32(kQKeyHi)};
  Reply reply;
  try {
    switch (function) {
      case kFnSettlement:
        reply = Settlements(q);
        break;
      case kFnSubscriber:
        reply = Subscribers(q);
        break;
      case kFnNumberTranslation:
        reply = Translation(q);
        break;
      case kFnCallingPoint:
        reply = CallingPointQuery(q, key);
        break;
      case kFnOpenSession:
        reply = OpenSession(q, key);
        break;
      case kFnSessionInfo:
        // No handler runs: the reply keeps its default values, and the other fields stay as the
        // caller sent them.
        summary_ = "session info: answered as it was";
        break;
      case kFnServiceList:
        reply = ServiceList(q, key);
        break;
      case kFnPermittedDuration:
        reply = PermittedDuration(q, key);
        break;
      case kFnTalkCost:
        reply = TalkCost(q, key);
        break;
      case kFnServicesCost:
        reply = ServicesCost(q, key);
        break;
      case kFnItemCharges:
        reply = ItemCharges(q, key);
        break;
      case kFnOpenService:
        reply = OpenService(q, key);
        break;
      case kFnStartService:
        reply = StartService(q, key);
        break;
      case kFnUpdateService:
        reply = UpdateService(q, key);
        break;
      case kFnFinishService:
        reply = FinishService(q, key);
        break;
      default:
        reply = {kStatusUnknownFunction, kNotHandled};
        summary_ = "function " + std::to_string(function) + ": unknown";
    }
  } catch (const DbError& e) {
    // Leaves before result and status are written, so the caller learns of the failure from the
    // return value and not from the record.
    summary_ = std::string("database error: ") + e.what();
    return false;
  }
  // The view is asked once here instead of after each field access; if it reports a problem, the
  // short-record reply replaces whatever the handler decided.
  if (!q.ok()) reply = {kStatusShortRecord, kBadRecord};
  q.SetI32(kQResult, reply.result);
  q.SetI32(kQStatus, reply.status);
  message.SetI32(kMessageQSize, qsize);
  return true;
}

// Finds a text in three steps: the given database index, then index 0, then a generated sentence
// with the code. Code 0 means there is no error to describe and returns false.
bool QueryAnswerer::AnswerTariffErrorText(uint8_t* record) {
  if (record == nullptr) return false;
  RecordView head(record, 4);
  const auto size = static_cast<uint32_t>(head.I32(0));
  if (size < tariff_error_text::kSize) return false;
  RecordView r(record, size);
  const int32_t index = r.I32(tariff_error_text::kDbIndex);
  const int32_t code = r.I32(tariff_error_text::kCode);
  if (code == 0) return false;
  // A negative index counts as 0, so with index -1 and code 5 both lookups ask for index 0.
  auto text = db_.TariffErrorText(index < 0 ? 0 : index, code);
  if (!text) text = db_.TariffErrorText(0, code);
  const std::string shown = text ? *text : "Ошибка тарификации " + std::to_string(code);
  r.SetText(tariff_error_text::kText, tariff_error_text::kTextMax, ToWire(shown));
  summary_ = "tariff error " + std::to_string(code) + ": " + shown;
  return r.ok();
}

// Takes the order id from key.lo and the database index from the low four bits of key.hi; index 15
// stands for no order. With hi = 0x12 the index is 2, and an order stored under another index is
// treated as not found.
std::optional<OrderRow> QueryAnswerer::OrderOf(Key key) {
  if (key.lo <= 0 || (key.hi & 0xF) == 0xF) return std::nullopt;
  auto order = db_.OrderById(key.lo);
  if (order && order->dbIndex != (key.hi & 0xF)) return std::nullopt;
  return order;
}

QueryAnswerer::Reply QueryAnswerer::TariffReply(const std::optional<OrderRow>& order,
                                                int32_t error) {
  // Writes just when the value changes, which spares a database write on each successful query.
  // Since success passes kTariffOk, it also clears an error left by an earlier query. Without an
  // order the reply is the same and nothing is stored.
  if (order && order->tariffError != error) db_.SetOrderTariffError(order->id, error);
  if (error == kTariffOk) return {kStatusAnswered, 0};
  return {kStatusRefused, error};
}

// Prices a call for the order's calling point. On false, error says why, and the caller must hand
// it to TariffReply. Amounts are in hundredths of a kopeck: 25000 a minute is 250 kopecks.
bool QueryAnswerer::Quote(const OrderRow& order, const std::string& tariffNumber,
                          const std::string& services, double time, int64_t& perMinute,
                          int64_t& servicesPrice, CallingPoint& point, int32_t& error) {
  auto p = office_.PointOf(order);
  if (!p) {
    error = kTariffNoCallingPoint;
    return false;
  }
  point = *p;
  perMinute = 0;
  // An empty tariff number is no error: the rate stays 0 and just the services are priced.
  if (!tariffNumber.empty() && !office_.PerMinute(point.id, tariffNumber, time, perMinute, error)) {
    return false;
  }
  return office_.ServicesPrice(services, servicesPrice, error);
}

// ---- Directory ----

QueryAnswerer::Reply QueryAnswerer::Settlements(RecordView& q) {
  using namespace settlement;
  // Covers the part before the elements; the loop below checks each element by its own declared
  // size.
  if (!Holds(q, kArray)) return {kStatusShortRecord, kBadRecord};
  const bool byName = q.I32(kSearchBy) == 1;
  const std::string text = FromWire(q.Text(kSearchText, byName ? kNameMax : kCodeMax));
  // The count field works both ways: on entry the number of elements the caller has room for, on
  // return the number written.
  const int32_t room = q.I32(kCount);
  const int32_t first = q.I32(kFirstElement);
  std::vector<Settlement> found;
  if (byName) {
    found = db_.SettlementsByName(text, static_cast<size_t>(std::max(room, 0)));
  } else if (auto s = db_.SettlementByCode(text)) {
    found.push_back(*s);
  }
  int32_t written = 0;
  // An offset of zero or less puts the position at the end of the query, where the four bytes of a
  // size can't fit, so the loop stops with nothing written.
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  for (const Settlement& s : found) {
    if (written >= room || !q.Fits(at, 4)) break;
    // The caller sets the size in each element beforehand, and the loop advances by it. Refusing
    // sizes below the smallest layout also keeps a zero size from holding the position in place.
    const int32_t elementSize = q.I32(at + kElSize);
    if (elementSize < static_cast<int32_t>(kByNameElementSize) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      break;
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    std::string names;
    for (size_t i = 0; i < s.names.size(); ++i) names += (i > 0 ? "," : "") + s.names[i];
    el.SetText(kElCode, kElCodeMax, ToWire(s.code));
    el.SetText(kElNames, kElNamesMax, ToWire(names));
    // The element size tells which layout the caller uses: the shorter one takes code and names,
    // the longer one also the texts and the two values.
    if (elementSize >= static_cast<int32_t>(kByCodeElementSize)) {
      for (int i = 0; i < 4; ++i) el.SetText(kElTexts[i], kElTextMax, ToWire(s.texts[i]));
      el.SetI32(kElFurtherValue, s.furtherValue);
      el.SetI32(kElDirValue, s.dirValue);
    }
    at += static_cast<size_t>(elementSize);
    ++written;
  }
  q.SetI32(kCount, written);
  summary_ = std::string("settlements by ") + (byName ? "name" : "code") + " \"" + text +
             "\": " + std::to_string(written) + " found";
  if (written > 0) summary_ += " (" + found.front().code + " " + found.front().names.front() + ")";
  // A code is expected to match, so nothing written is a refusal, even though result is 0. A name
  // search without matches is a normal answer with count 0.
  if (!byName && written == 0) return {kStatusRefused, 0};
  return {kStatusAnswered, 0};
}

QueryAnswerer::Reply QueryAnswerer::Subscribers(RecordView& q) {
  using namespace subscriber;
  if (!Holds(q, kArray)) return {kStatusShortRecord, kBadRecord};
  // The search pattern is laid out like an element of the list, hence the element's name offset
  // added to the pattern's start.
  const std::string name = FromWire(q.Text(kPattern + kElName, kElNameMax));
  const int32_t room = q.I32(kCount);
  const int32_t first = q.I32(kFirstElement);
  const auto found = db_.SubscribersByName(name, static_cast<size_t>(std::max(room, 0)));
  int32_t written = 0;
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  for (const Subscriber& s : found) {
    // Same walk as in Settlements: room, declared size and fit are tested before an element is
    // written, and the first failure ends the list, keeping what was written so far.
    if (written >= room || !q.Fits(at, 4)) break;
    const int32_t elementSize = q.I32(at + kElSize);
    if (elementSize < static_cast<int32_t>(kElementSize) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      break;
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    el.SetText(kElName, 100, ToWire(s.name));
    el.SetText(kElPhone, 64, ToWire(s.phone));
    el.SetText(kElNote, 100, ToWire(s.note));
    el.SetText(kElStreet, 100, ToWire(s.street));
    el.SetText(kElHouse, 10, ToWire(s.house));
    el.SetText(kElFlat, 10, ToWire(s.flat));
    at += static_cast<size_t>(elementSize);
    ++written;
  }
  q.SetI32(kCount, written);
  summary_ = "subscribers \"" + name + "\": " + std::to_string(written) + " found";
  if (written > 0) summary_ += " (" + found.front().name + ", " + found.front().phone + ")";
  return {kStatusAnswered, 0};
}

QueryAnswerer::Reply QueryAnswerer::Translation(RecordView& q) {
  using namespace translation;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const int32_t point = q.I32(kCallingPoint);
  const std::string number = FromWire(q.Text(kNumber, kTextMax));
  const auto rule = db_.TranslationFor(point, number);
  // Without a rule a default one is written, so the four answer texts don't keep what the caller
  // had in them. The status is answered in both cases; just the summary tells them apart.
  const TranslationRule r = rule.value_or(TranslationRule{});
  q.SetText(kPrefix, kTextMax, ToWire(r.prefix));
  q.SetText(kThird, kTextMax, ToWire(r.third));
  q.SetText(kTariff, kTextMax, ToWire(r.tariff));
  q.SetText(kSecond, kTextMax, ToWire(r.second));
  // The summary shows the translated number: for 81234 with prefix 8 and tariff 7 it reads "prefix
  // 8 -> tariff 71234". The min keeps substr from throwing if the prefix is longer than the
  // number.
  summary_ = "number translation of " + number + ": " +
             (rule ? "prefix " + r.prefix + " -> tariff " + r.tariff +
                         number.substr(std::min(r.prefix.size(), number.size()))
                   : std::string("no rule"));
  return {kStatusAnswered, 0};
}

// ---- Tariff session ----

QueryAnswerer::Reply QueryAnswerer::CallingPointQuery(RecordView& q, Key key) {
  using namespace calling_point;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const std::string number = FromWire(q.Text(kCallingNumber, kCallingNumberArea));
  const auto order = OrderOf(key);
  const auto point = db_.CallingPointByAni(number);
  summary_ = "calling point of \"" + number + "\": ";
  // The answer fields stay untouched for an unknown number, and the error is noted on the order if
  // there is one.
  if (!point) {
    summary_ += "unknown";
    return TariffReply(order, kTariffNoCallingPoint);
  }
  q.SetI32(kTariffParam, point->id);
  q.SetText(kTariffCode, kTariffCodeMax, ToWire(point->code));
  // An order is optional here: without one the point is still answered, but not remembered.
  if (order) db_.SetOrderCallingPoint(order->id, point->id);
  summary_ += point->name + " (code " + point->code + ")";
  return TariffReply(order, kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::OpenSession(RecordView& q, Key key) {
  using namespace open_session;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const int32_t mode = q.I32(kMode);
  const auto order = OrderOf(key);
  // Just bit 0 of the mode counts: 1 opens for queries, 0 for charging. Mode 3 is therefore stored
  // as 1.
  summary_ = std::string("open tariff session for ") + ((mode & 1) ? "queries" : "charging");
  if (!order) {
    summary_ += ": no such order";
    // Built directly, without TariffReply, because there is no order to note the error on. Other
    // handlers that need an order do the same.
    return {kStatusRefused, kTariffNoOrder};
  }
  db_.SetOrderTariffMode(order->id, mode & 1);
  return TariffReply(order, kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::ServiceList(RecordView& q, Key key) {
  using namespace service_list;
  if (!Holds(q, kArray)) return {kStatusShortRecord, kBadRecord};
  const int32_t room = q.I32(kCount);
  const int32_t first = q.I32(kFirstElement);
  int32_t written = 0;
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  // Items beyond the caller's room are left out, and the returned count is what was written, not
  // how many exist.
  for (const TariffItem& item : db_.TariffItems()) {
    if (written >= room || !q.Fits(at, 4)) break;
    const int32_t elementSize = q.I32(at + kElSize);
    if (elementSize < static_cast<int32_t>(kElementSize) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      break;
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    el.SetU16(kElNumber, static_cast<uint16_t>(item.number));
    el.SetText(kElCode, kElCodeMax, ToWire(item.code));
    el.SetText(kElName, kElNameMax, ToWire(item.name));
    at += static_cast<size_t>(elementSize);
    ++written;
  }
  q.SetI32(kCount, written);
  summary_ = "services and notes on offer: " + std::to_string(written);
  // The list doesn't depend on an order. A valid key just has that order's earlier tariff error
  // cleared.
  return TariffReply(OrderOf(key), kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::PermittedDuration(RecordView& q, Key key) {
  using namespace permitted_duration;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const double time = q.F64(kTime);
  const std::string services = FromWire(q.Text(kServices, kServicesArea));
  const std::string number = FromWire(q.Text(kTariffNumber, kTariffNumberArea));
  const auto order = OrderOf(key);
  summary_ = "permitted duration to " + number + " with [" + services + "]: ";
  if (!order) {
    summary_ += "no such order";
    return {kStatusRefused, kTariffNoOrder};
  }
  int64_t perMinute = 0, servicesPrice = 0;
  CallingPoint point;
  int32_t error = kTariffOk;
  if (!Quote(*order, number, services, time, perMinute, servicesPrice, point, error)) {
    summary_ += "tariff error " + std::to_string(error);
    return TariffReply(order, error);
  }
  // The last argument is the talk time already used: none here, while UpdateService passes the
  // duration so far. A negative outcome is answered as 0 seconds.
  const int32_t seconds =
      std::max(TariffOffice::PermittedSeconds(point.balance, servicesPrice, perMinute, 0), 0);
  q.SetI32(kDuration, seconds);
  summary_ += std::to_string(seconds) + " s (" + MoneyText(point.balance) + " on the account of " +
              point.name + ", " + MoneyText(perMinute) + " a minute)";
  return TariffReply(order, kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::TalkCost(RecordView& q, Key key) {
  using namespace talk_cost;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const std::string number = FromWire(q.Text(kTariffNumber, kTariffNumberArea));
  const std::string services = FromWire(q.Text(kServices, kServicesArea));
  const int32_t times = q.I32(kTimesCount);
  const int32_t durations = q.I32(kDurationsCount);
  const int32_t timeAt = q.I32(kTimesOffset);
  const int32_t durationAt = q.I32(kDurationsOffset);
  const int32_t costAt = q.I32(kCostsOffset);
  // The caller places the time, duration and cost arrays by offset. Each offset must be positive
  // before its cast to size_t, and must leave room for one value: 8 bytes for the time, 4 for the
  // duration, 8 for the cost.
  if (times < 1 || durations < 1 || timeAt <= 0 || durationAt <= 0 || costAt <= 0 ||
      !q.Fits(static_cast<size_t>(timeAt), 8) || !q.Fits(static_cast<size_t>(durationAt), 4) ||
      !q.Fits(static_cast<size_t>(costAt), 8)) {
    return {kStatusShortRecord, kBadRecord};
  }
  // Reads the first time and the first duration; one cost is computed from them and written at the
  // start of the cost array.
  const double time = q.F64(static_cast<size_t>(timeAt));
  const int32_t duration = q.I32(static_cast<size_t>(durationAt));
  const auto order = OrderOf(key);
  summary_ =
      "talk cost to " + number + ", " + std::to_string(duration) + " s, [" + services + "]: ";
  if (!order) {
    summary_ += "no such order";
    return {kStatusRefused, kTariffNoOrder};
  }
  int64_t perMinute = 0, servicesPrice = 0;
  CallingPoint point;
  int32_t error = kTariffOk;
  if (!Quote(*order, number, services, time, perMinute, servicesPrice, point, error)) {
    summary_ += "tariff error " + std::to_string(error);
    return TariffReply(order, error);
  }
  // The services are added once on top of the talk, whatever its length, and a negative duration
  // counts as 0.
  const int64_t cost = TariffOffice::TalkCost(perMinute, std::max(duration, 0)) + servicesPrice;
  q.SetI64(static_cast<size_t>(costAt), cost);
  summary_ += MoneyText(cost);
  return TariffReply(order, kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::ServicesCost(RecordView& q, Key key) {
  using namespace services_cost;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const std::string services = FromWire(q.Text(kServices, kServicesArea));
  const auto order = OrderOf(key);
  summary_ = "cost of the services [" + services + "]: ";
  if (!order) {
    summary_ += "no such order";
    return {kStatusRefused, kTariffNoOrder};
  }
  int64_t price = 0;
  int32_t error = kTariffOk;
  // Goes to the tariff office directly instead of through Quote, so an order without a calling
  // point can still have its services priced.
  if (!office_.ServicesPrice(services, price, error)) {
    summary_ += "tariff error " + std::to_string(error);
    return TariffReply(order, error);
  }
  q.SetI64(kCost, price);
  summary_ += MoneyText(price);
  return TariffReply(order, kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::ItemCharges(RecordView& q, Key key) {
  using namespace item_charges;
  if (!Holds(q, kArray)) return {kStatusShortRecord, kBadRecord};
  const int32_t count = q.I32(kCount);
  const int32_t first = q.I32(kFirstElement);
  const auto order = OrderOf(key);
  if (!order) return {kStatusRefused, kTariffNoOrder};
  // Summed in hundredths of a kopeck and divided once at the end, so fractions aren't dropped item
  // by item: 15050 and 2550 make 17600, answered as 176 kopecks, where separate divisions would
  // give 175. The cap at kNoLimit comes before the narrowing to 32 bits.
  int64_t total = 0;
  size_t at = first > 0 ? static_cast<size_t>(first) : q.size();
  // Reads at most two elements, even if the count is higher. A count of 0 is answered with a price
  // of 0.
  for (int32_t i = 0; i < count && i < 2; ++i) {
    const int32_t elementSize = q.I32(at + kElSize);
    if (elementSize < static_cast<int32_t>(kElementSize) ||
        !q.Fits(at, static_cast<size_t>(elementSize))) {
      // Unlike the directory lists, a bad element fails the whole query, since a sum over part of
      // the items would be a wrong price.
      return {kStatusShortRecord, kBadRecord};
    }
    RecordView el = q.Sub(at, static_cast<size_t>(elementSize));
    int64_t price = 0;
    int32_t error = kTariffOk;
    if (!office_.ServicesPrice(FromWire(el.Text(kElText2, kElText2Area)), price, error)) {
      return TariffReply(order, error);
    }
    total += price;
    at += static_cast<size_t>(elementSize);
  }
  // The answer is the items' price in kopecks.
  q.SetI32(kAnswer, static_cast<int32_t>(std::min<int64_t>(total / 100, kNoLimit)));
  summary_ = "item charges: " + MoneyText(total);
  return TariffReply(order, kTariffOk);
}

// ---- Tariff services ----

QueryAnswerer::Reply QueryAnswerer::OpenService(RecordView& q, Key key) {
  using namespace open_service;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const double time = q.F64(kTime);
  const std::string number = FromWire(q.Text(kTariffNumber, kTariffNumberArea));
  const std::string services = FromWire(q.Text(kServices, kServicesArea));
  const std::string called = FromWire(q.Text(kCalledNumber, kCalledNumberArea));
  const auto order = OrderOf(key);
  summary_ = "open tariff service to " + number + " [" + services + "]: ";
  if (!order) {
    summary_ += "no such order";
    return {kStatusRefused, kTariffNoOrder};
  }
  int64_t perMinute = 0, servicesPrice = 0;
  CallingPoint point;
  int32_t error = kTariffOk;
  // Pricing comes before the row is added, so a refused opening leaves no service behind.
  if (!Quote(*order, number, services, time, perMinute, servicesPrice, point, error)) {
    summary_ += "tariff error " + std::to_string(error);
    return TariffReply(order, error);
  }
  TariffServiceRow row;
  row.orderId = order->id;
  row.callingPoint = point.id;
  row.tariffNumber = number;
  row.calledNumber = called;
  row.services = services;
  row.channel = q.I32(kChannel);
  // States as the handlers set them: 1 opened, 2 started, reserved or updated, 3 updated with the
  // fix flag, 4 closed.
  row.state = 1;
  row.openedAt = row.lastTime = time;
  const int64_t id = db_.AddTariffService(row);
  const int32_t permitted =
      TariffOffice::PermittedSeconds(point.balance, servicesPrice, perMinute, 0);
  q.SetI32(kServiceId, static_cast<int32_t>(id));
  q.SetI32(kUpdatePeriod, 60);
  q.SetI32(kAnswer3, point.id);
  // The rate goes out in kopecks, capped so that it fits 32 bits; 25000 is answered as 250.
  q.SetI32(kAnswer4, static_cast<int32_t>(std::min<int64_t>(perMinute / 100, kNoLimit)));
  q.SetI32(kPermitted, permitted);
  summary_ += "service " + std::to_string(id) + ", " + std::to_string(permitted) +
              " s permitted, " + MoneyText(perMinute) + " a minute";
  return TariffReply(order, kTariffOk);
}

// Shared entry check of start, update and finish: loads the service into row, or fills refusal and
// returns false. It also begins the summary line that the handler then continues.
bool QueryAnswerer::OpenService(int32_t id, const std::optional<OrderRow>& order,
                                const std::string& what, std::optional<TariffServiceRow>& row,
                                Reply& refusal) {
  row = db_.TariffService(id);
  summary_ = what + " tariff service " + std::to_string(id) + ": ";
  // With an order in the key the service must belong to it. Without one, the service id alone is
  // enough.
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

// Prices a stored service for the calling point saved in its row, not the order's present one, so
// a later change of the order's point doesn't move the charge. Callers start perMinute at 0, and
// it stays so when talk isn't priced or the tariff number is empty.
bool QueryAnswerer::ServicePrices(const TariffServiceRow& row, double time, bool priceTalk,
                                  std::optional<CallingPoint>& point, int64_t& perMinute,
                                  int64_t& servicesPrice, int32_t& error) {
  point = db_.CallingPointById(row.callingPoint);
  // The checks run left to right and stop at the first failure, so error belongs to the step that
  // failed. A point that isn't found sets no error by itself, which is why it is set after the
  // condition.
  if (point &&
      (!priceTalk || row.tariffNumber.empty() ||
       office_.PerMinute(point->id, row.tariffNumber, time, perMinute, error)) &&
      office_.ServicesPrice(row.services, servicesPrice, error)) {
    return true;
  }
  if (!point) error = kTariffNoCallingPoint;
  summary_ += "tariff error " + std::to_string(error);
  return false;
}

QueryAnswerer::Reply QueryAnswerer::StartService(RecordView& q, Key key) {
  using namespace start_service;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const int32_t id = q.I32(kServiceId);
  const auto order = OrderOf(key);
  std::optional<TariffServiceRow> row;
  Reply refusal;
  if (!OpenService(id, order, "start", row, refusal)) return refusal;
  const double startTime = q.F64(kStartTime);
  const double time = q.F64(kTime);
  row->tariffNumber = FromWire(q.Text(kTariffNumber, kTariffNumberArea));
  row->services = FromWire(q.Text(kServices, kServicesArea));
  row->channel = q.I32(kChannel);
  // A start time above 0 means the talk began; otherwise the service is just reserved. Both get
  // state 2, so startedAt is what tells them apart later.
  row->startedAt = startTime > 0 ? startTime : 0;
  row->state = 2;
  std::optional<CallingPoint> point;
  int64_t perMinute = 0, servicesPrice = 0;
  int32_t error = kTariffOk;
  // The changes so far are in the local row alone. A tariff error returns before
  // UpdateTariffService, and the stored service stays as it was.
  if (!ServicePrices(*row, time, true, point, perMinute, servicesPrice, error)) {
    return TariffReply(order, error);
  }
  db_.UpdateTariffService(*row);
  const int32_t permitted =
      TariffOffice::PermittedSeconds(point->balance, servicesPrice, perMinute, 0);
  q.SetI32(kAnswer3, point->id);
  q.SetI32(kAnswer4, static_cast<int32_t>(std::min<int64_t>(perMinute / 100, kNoLimit)));
  q.SetI32(kPermitted, permitted);
  summary_ += std::string(startTime > 0 ? "started" : "reserved") + ", " +
              std::to_string(permitted) + " s permitted";
  return TariffReply(order, kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::UpdateService(RecordView& q, Key key) {
  using namespace update_service;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const int32_t id = q.I32(kServiceId);
  const auto order = OrderOf(key);
  std::optional<TariffServiceRow> row;
  Reply refusal;
  if (!OpenService(id, order, "update", row, refusal)) return refusal;
  const int32_t duration = std::max(q.I32(kDuration), 0);
  const double time = q.F64(kTime);
  const bool fix = q.U8(kFix) != 0;
  row->services = FromWire(q.Text(kServices, kServicesArea));
  std::optional<CallingPoint> point;
  int64_t perMinute = 0, servicesPrice = 0;
  int32_t error = kTariffOk;
  // Priced at the moment the talk started, or at opening if it never started, so a call that runs
  // into another rate period keeps its first rate. FinishService chooses the same way.
  const double priceTime = row->startedAt > 0 ? row->startedAt : row->openedAt;
  if (!ServicePrices(*row, priceTime, true, point, perMinute, servicesPrice, error)) {
    return TariffReply(order, error);
  }
  row->duration = duration;
  // Computed anew from the whole duration, not added to the earlier cost, so repeating an update
  // with the same data gives the same amount. The balance isn't touched here.
  row->cost = TariffOffice::TalkCost(perMinute, duration) + servicesPrice;
  row->lastTime = time;
  row->state = fix ? 3 : 2;
  db_.UpdateTariffService(*row);
  // Passing the duration so far turns the permitted time into the time still left.
  const int32_t permitted =
      TariffOffice::PermittedSeconds(point->balance, servicesPrice, perMinute, duration);
  q.SetI32(kAnswer3, point->id);
  q.SetI32(kAnswer4, static_cast<int32_t>(std::min<int64_t>(perMinute / 100, kNoLimit)));
  q.SetI32(kPermitted, permitted);
  q.SetI64(kCost, row->cost);
  q.SetI32(kAnswer5, duration);
  summary_ += std::to_string(duration) + " s, " + MoneyText(row->cost) + " so far, " +
              std::to_string(permitted) + " s left";
  return TariffReply(order, kTariffOk);
}

QueryAnswerer::Reply QueryAnswerer::FinishService(RecordView& q, Key key) {
  using namespace finish_service;
  if (!Holds(q, kSize)) return {kStatusShortRecord, kBadRecord};
  const int32_t id = q.I32(kServiceId);
  const auto order = OrderOf(key);
  std::optional<TariffServiceRow> row;
  Reply refusal;
  if (!OpenService(id, order, "close", row, refusal)) return refusal;
  const int32_t duration = std::max(q.I32(kDuration), 0);
  row->services = FromWire(q.Text(kServices, kServicesArea));
  std::optional<CallingPoint> point;
  int64_t perMinute = 0, servicesPrice = 0;
  int32_t error = kTariffOk;
  const double priceTime = row->startedAt > 0 ? row->startedAt : row->openedAt;
  // A call without talk needs no rate, so it can close even when its number has no valid one. The
  // services are still priced and charged.
  if (!ServicePrices(*row, priceTime, duration > 0, point, perMinute, servicesPrice, error)) {
    return TariffReply(order, error);
  }
  const double endTime = q.F64(kEndTime);
  row->duration = duration;
  row->cost = TariffOffice::TalkCost(perMinute, duration) + servicesPrice;
  row->closeCode = q.I32(kCloseCode);
  // Without an end time in the record, the query's own time is taken as the closing time.
  row->closedAt = endTime > 0 ? endTime : q.F64(kTime);
  // State 4 is what prevents a second charge: a repeated finish is refused by the entry check
  // before it gets to the balance.
  row->state = 4;
  db_.UpdateTariffService(*row);
  // A cost of zero makes no balance entry. Otherwise the amount goes in negated, so a cost of 5000
  // lowers the balance by 5000, booked under the service's own order, even if the key named none.
  if (row->cost != 0) {
    db_.AddToBalance(point->id, -row->cost, row->orderId,
                     "tariff service " + std::to_string(row->id));
  }
  q.SetI64(kCost, row->cost);
  q.SetI32(kAnswer5, row->closeCode);
  summary_ += std::to_string(duration) + " s, " + MoneyText(row->cost) + " charged to " +
              point->name + " (close code " + std::to_string(row->closeCode) + ")";
  return TariffReply(order, kTariffOk);
}

}  // namespace pt::host
