/*
 * Plays the exchange around the module: it sends the module commands and answers the requests the
 * module makes while they run. Commands on objects go through SendRaw, requests come in through
 * Answer, and the two can nest, since an answer may itself send a command. Orders live in the
 * database and, while loaded, as models found by host handle; the module's own handle for an order
 * is its blank. Money taken during a command is held in a transaction that SendRaw closes once the
 * outermost command has returned. Saved states are in code page 1251 towards the module and UTF-8
 * in the database.
 */
#include "exchange/workstation.h"

#include <cmath>
#include <cstring>

#include "exchange/money_text.h"
#include "link/code_names.h"
#include "link/code_page.h"
#include "link/cp1251_text.h"
#include "link/date_time.h"
#include "link/host_paths.h"
#include "link/name_values.h"
#include "link/record_io.h"
#include "link/request_codes.h"

namespace pt::host {
namespace {

using std::chrono::steady_clock;

constexpr size_t kDialAddressSize = PT_DIAL_ADDRESS_SIZE;
constexpr size_t kValueRoom = 4096;

// A request record as its Size says; an empty view for none.
RecordView View(uint8_t* record) {
  // A view of no bytes lets requests that carry no record share the code that builds the view
  // before the switch.
  if (record == nullptr) return RecordView(nullptr, 0);
  RecordView head(record, 4);
  return RecordView(record, static_cast<uint32_t>(head.I32(PT_HDR_SIZE)));
}

std::string W(const std::string& utf8) {
  return Utf8ToCp1251(utf8);
}
std::string U(const std::string& cp1251) {
  return Cp1251ToUtf8(cp1251);
}

// The answer of a call text request (PT_R_CALL_TEXT_*): the room it announces, the text.
bool AnswerText(uint8_t* record, const std::string& utf8) {
  RecordView r = View(record);
  const int32_t room = r.I32(PT_R_CALL_TEXT_ROOM);
  // The module announces its room; a larger figure than the record's text field is cut to the
  // field, and zero or less leaves room for no characters.
  const size_t chars =
      room > 0 ? std::min<size_t>(static_cast<size_t>(room), PT_R_CALL_TEXT_CHARS) : 0;
  r.SetText(PT_R_CALL_TEXT, chars, W(utf8));
  return r.ok();
}

}  // namespace

Workstation::Workstation(ExchangeDb& db, const std::string& modulePath)
    : db_(db), harness_(modulePath), answerer_(db) {
  // The answerer calls this just before it takes money, which is the last moment to open the
  // transaction that is to hold the charge. The hook keeps `this`, as do the request handlers
  // below, so the workstation must stay at its address.
  answerer_.beforeCharge = [this](int64_t orderId) { BeginMoneyMove(orderId); };
  numberParams = {{PT_PARAM_CALLING_POINT, 0}, {PT_PARAM_WARN_TIME, 30}};
  templateDir = FindTemplateDir();
  clock = [] { return host::Now(); };
  for (int32_t code : kHostRequestCodes) {
    // The code is captured by value because the loop variable is gone when a request arrives.
    harness_.On(code, [this, code](uint32_t handle, uint8_t* record) {
      return Answer(code, handle, record);
    });
  }
}

Workstation::~Workstation() {
  // Stopping here, in the body, lets the module's last requests still find the models and the
  // answerer, which are destroyed after it.
  if (harness_.Running()) Stop();
}

double Workstation::Now() const {
  return clock ? clock() : host::Now();
}

std::string Workstation::TypeName() const {
  return harness_.TypeName() != nullptr ? U(harness_.TypeName()) : std::string();
}

// ---- Timing ----

void Workstation::Enter(Side side) {
  const auto now = steady_clock::now();
  // The time since the last switch goes to the side that was running until now, the top of the
  // stack. A command of 10 ms with a request answered for 3 ms inside it counts 7 ms for the
  // module and 3 ms for the host.
  if (!sides_.empty()) (sides_.back() == Side::kModule ? moduleTime_ : hostTime_) += now - since_;
  sides_.push_back(side);
  since_ = now;
}

// Must match an earlier Enter, since it reads the top of the stack. The side below, if there is
// one, runs on from here; after the outermost Leave the clock counts for nobody, because the next
// Enter finds the stack empty.
void Workstation::Leave() {
  const auto now = steady_clock::now();
  (sides_.back() == Side::kModule ? moduleTime_ : hostTime_) += now - since_;
  sides_.pop_back();
  since_ = now;
}

double Workstation::ModuleSeconds() const {
  return std::chrono::duration<double>(moduleTime_).count();
}
double Workstation::HostSeconds() const {
  return std::chrono::duration<double>(hostTime_).count();
}

// ---- Start and stop ----

SendResult Workstation::Start(uintptr_t appWindow) {
  SendResult r;
  Enter(Side::kModule);
  // This call and Finalize do not pass through SendRaw, so depth_ is not raised for them and a
  // charge made directly under them is not held open.
  r.ok = harness_.Initialize(&r.rc, appWindow) != 0;
  Leave();
  return r;
}

SendResult Workstation::Stop() {
  SendResult r;
  // Everything the workstation gave the module is freed before it stops: the blanks first (they
  // hold calls and connections), then the calls, connections and sessions it named.
  if (harness_.Running()) {
    for (auto& [handle, order] : orders_) {
      if (order.blank != 0) FreeOrder(handle);
    }
    for (const auto& [handle, call] : calls_) FreeHandle(handle);
    for (const auto& [handle, connection] : connections_) FreeHandle(handle);
    for (const auto& [handle, session] : sessions_) FreeHandle(handle);
    // The requests made while freeing are dropped, so events does not carry them over into the
    // next start.
    TakeEvents();
  }
  Enter(Side::kModule);
  r.ok = harness_.Finalize(&r.rc) != 0;
  Leave();
  // After the stop no blank handle means anything. The models stay, and an order can be given a
  // new blank by LoadOrder or ReloadOrder.
  for (auto& [handle, order] : orders_) order.blank = 0;
  return r;
}

// ---- The workstation's state ----

uint32_t Workstation::OpenSession(int32_t operatorId) {
  const uint32_t handle = NewHandle();
  sessions_[handle] = SessionModel{handle, operatorId};
  // The newest session is the one PT_REQ_GET_SESSION answers with, and its operator is the one the
  // operator parameter gives.
  currentSession_ = handle;
  return handle;
}

SessionModel* Workstation::Session(uint32_t handle) {
  auto it = sessions_.find(handle);
  return it == sessions_.end() ? nullptr : &it->second;
}

uint32_t Workstation::AddCall(CallModel call) {
  call.handle = NewHandle();
  const uint32_t handle = call.handle;
  calls_[handle] = std::move(call);
  return handle;
}

CallModel* Workstation::Call(uint32_t handle) {
  auto it = calls_.find(handle);
  return it == calls_.end() ? nullptr : &it->second;
}

uint32_t Workstation::AddConnection(int32_t state) {
  const uint32_t handle = NewHandle();
  connections_[handle] = ConnectionModel{handle, state};
  return handle;
}

ConnectionModel* Workstation::Connection(uint32_t handle) {
  auto it = connections_.find(handle);
  return it == connections_.end() ? nullptr : &it->second;
}

OrderModel* Workstation::Order(uint32_t hostHandle) {
  auto it = orders_.find(hostHandle);
  return it == orders_.end() ? nullptr : &it->second;
}

std::vector<int64_t> Workstation::OrderIds() const {
  std::vector<int64_t> ids;
  for (const auto& [handle, o] : orders_) ids.push_back(o.id);
  return ids;
}

std::vector<RequestEvent> Workstation::TakeEvents() {
  std::vector<RequestEvent> out;
  out.swap(events);
  // The harness keeps its own list of requests; both are emptied together so that they cover the
  // same stretch of time.
  harness_.ClearRequests();
  return out;
}

// ---- Orders through the module ----

SendResult Workstation::SendRaw(uint32_t handle, int32_t code, void* record) {
  SendResult r;
  // Counts the commands in progress. A request answered inside a command can send another, as
  // PT_REQ_BLANK_STORE does to fetch the state, so the depth can go above 1.
  ++depth_;
  Enter(Side::kModule);
  try {
    r.ok = harness_.Send(handle, code, record, &r.rc) != 0;
  } catch (...) {
    // The timing stack and the depth are put back before the error goes on; otherwise later
    // commands would count as nested.
    Leave();
    --depth_;
    throw;
  }
  Leave();
  --depth_;
  // Only the outermost command closes the money transaction. A nested one that did so would commit
  // before the module had finished the command that took the money, and the state saved with it
  // would be too early. FinishMoneyMove can throw, so the caller may get a database error from a
  // command the module has already carried out.
  if (depth_ == 0 && moneyOpen_) FinishMoneyMove();
  return r;
}

// ---- Money ----

std::optional<int32_t> Workstation::MoneyLimit(uint32_t order) {
  const OrderModel* o = Order(order);
  if (o == nullptr) return std::nullopt;
  return answerer_.MoneyLimit(o->id);
}

void Workstation::BeginMoneyMove(int64_t orderId) {
  // Outside a command, or inside a transaction of someone else, the charge is its own.
  if (depth_ == 0) return;
  if (!moneyOpen_) {
    if (db_.Db().InTransaction()) return;
    // Held until the module's command that moves the money returns: the charge and the order's
    // state after it are written together or not at all.
    db_.Db().BeginWrite();
    moneyOpen_ = true;
  }
  // One command may charge several orders, so each is noted; an order noted twice merely has its
  // state written twice.
  moneyOrders_.push_back(orderId);
}

void Workstation::FinishMoneyMove() {
  // The flag and the list are emptied before anything can throw, so a failed commit leaves nothing
  // behind for the next command. A charge made while the states are fetched below finds a
  // transaction open and simply joins it.
  moneyOpen_ = false;
  std::vector<int64_t> ids;
  ids.swap(moneyOrders_);
  try {
    for (int64_t id : ids) {
      for (auto& [handle, o] : orders_) {
        // An order without a blank has no state to ask for; its charge is committed with the state
        // already in its row.
        if (o.id != id || o.blank == 0) continue;
        // The state is asked outside the money scope (depth 0 again): no nested commit.
        ++depth_;
        const auto state = SavedState(handle, nullptr);
        --depth_;
        if (state) db_.SetOrderState(id, U(*state));
      }
    }
    db_.Db().Exec("COMMIT");
  } catch (...) {
    // The rollback may fail as well, for instance on a lost connection; that second error is
    // swallowed so that the caller gets the first.
    try {
      db_.Db().Exec("ROLLBACK");
    } catch (...) {
    }
    throw;
  }
}

uint32_t Workstation::CreateBlank(OrderModel& o, const std::string& stateCp1251,
                                  SendResult* result) {
  RecordBuilder r(PT_SIZE_CREATE_BLANK + stateCp1251.size());
  r.I32(PT_M_CREATE_BLANK_HOST_HANDLE, static_cast<int32_t>(o.hostHandle));
  r.I32(PT_M_CREATE_BLANK_SESSION, static_cast<int32_t>(o.session));
  // The key pair is the one PT_REQ_BLANK_GET_DB_KEY answers: the row id, then the database index.
  // The id has to fit into 32 bits here.
  r.I32(PT_M_CREATE_BLANK_KEY_LO, static_cast<int32_t>(o.id));
  r.I32(PT_M_CREATE_BLANK_KEY_HI, o.dbIndex);
  if (!stateCp1251.empty()) {
    r.I32(PT_M_CREATE_BLANK_DATA_LENGTH, static_cast<int32_t>(stateCp1251.size()));
    // The state lies directly behind the fixed part, and its offset is counted from the start of
    // the record.
    r.I32(PT_M_CREATE_BLANK_DATA_OFFSET, PT_SIZE_CREATE_BLANK);
    r.Bytes(PT_SIZE_CREATE_BLANK, stateCp1251.data(), stateCp1251.size());
  }
  const SendResult sent = SendRaw(0, PT_MSG_CREATE_BLANK, r.data());
  if (result != nullptr) *result = sent;
  // Zero stands for "no blank" throughout, so the callers test the handle alone to see whether the
  // creation failed.
  o.blank = sent.ok ? static_cast<uint32_t>(r.GetI32(PT_M_CREATE_BLANK_HANDLE)) : 0;
  return o.blank;
}

uint32_t Workstation::CreateOrder(uint32_t session, const std::string& stateCp1251,
                                  SendResult* result) {
  OrderRow row;
  row.orderTime = Now();
  row.session = session;
  // The row, its number, the state that carries the number and the host handle: one write.
  std::string state = stateCp1251;
  Transaction t(db_.Db());
  db_.AddNumberedOrder(row);
  const int64_t id = row.id;
  if (!state.empty()) {
    NameValueList keys(state);
    // The state passed in may carry another number under key "1", so the number just assigned
    // replaces it. An empty state stays empty and the blank starts without one.
    keys.Set("1", std::to_string(row.orderNumber));
    state = keys.Text();
    db_.SetOrderState(id, U(state));
  }
  // The handle follows from the row id, so two rows do not share one and LoadOrder arrives at the
  // same value for the same row.
  const uint32_t handle = kOrderHandleBase + static_cast<uint32_t>(id);
  db_.SetOrderHostHandle(id, handle);
  // Committed before the module is called: with a transaction still open, BeginMoneyMove would not
  // open one of its own for a charge made during the creation.
  t.Commit();
  // The model is entered before the blank exists because the module may ask about the order while
  // creating it, and Answer serves such requests only for a handle it finds in orders_.
  OrderModel& o = orders_[handle];
  o = OrderModel{handle, 0, id, 0, session};
  if (SessionModel* s = Session(session)) s->activeOrder = handle;
  if (CreateBlank(o, state, result) == 0) {
    // The row was committed already, so undoing the creation takes a delete, not a rollback.
    orders_.erase(handle);
    db_.DeleteOrder(id);
    return 0;
  }
  return handle;
}

uint32_t Workstation::LoadOrder(int64_t id, SendResult* result) {
  auto row = db_.OrderById(id);
  if (!row) {
    if (result != nullptr) *result = SendResult{false, PT_RC_NO_OBJECT};
    return 0;
  }
  uint32_t handle = row->hostHandle;
  // Zero marks a row that has not been given a host handle yet; it gets one now and keeps it for
  // later loads.
  if (handle == 0) {
    handle = kOrderHandleBase + static_cast<uint32_t>(id);
    db_.SetOrderHostHandle(id, handle);
  }
  // An order loaded again gets a new blank: the one it had is freed first.
  if (const OrderModel* loaded = Order(handle); loaded != nullptr && loaded->blank != 0) {
    FreeOrder(handle);
  }
  OrderModel& o = orders_[handle];
  // The model is replaced as a whole, so calls, the connection and the counters of an earlier load
  // are forgotten.
  o = OrderModel{handle, 0, id, row->dbIndex, row->session};
  // Unlike in CreateOrder, a failure leaves the row and the model in place, the model with blank
  // 0.
  if (CreateBlank(o, W(row->state), result) == 0) return 0;
  return handle;
}

SendResult Workstation::Send(uint32_t order, int32_t code, RecordBuilder& record) {
  const OrderModel* o = Order(order);
  // An unknown order, or one without a blank, is not refused here: the command goes to handle 0,
  // which is also the target of commands such as PT_MSG_CREATE_BLANK, and the result is whatever
  // the module says to that.
  return SendRaw(o != nullptr ? o->blank : 0, code, record.data());
}

SendResult Workstation::SendBare(uint32_t order, int32_t code) {
  const OrderModel* o = Order(order);
  return SendRaw(o != nullptr ? o->blank : 0, code, nullptr);
}

// Asks the blank for its state, in code page 1251, with a buffer that grows once. The length field
// carries the room on the way in and the state's length on the way out. For a state of 20000 bytes
// the first attempt with 16384 falls short and reports 20000, and the second attempt uses exactly
// that. The result handed back is that of the last attempt.
std::optional<std::string> Workstation::SavedState(uint32_t order, SendResult* result) {
  size_t room = 16384;
  for (int attempt = 0; attempt < 2; ++attempt) {
    RecordBuilder r(PT_M_BLANK_SAVE_BUFFER + room);
    r.I32(PT_M_BLANK_SAVE_LENGTH, static_cast<int32_t>(room));
    const SendResult sent = Send(order, PT_MSG_BLANK_SAVE, r);
    if (result != nullptr) *result = sent;
    const int32_t length = r.GetI32(PT_M_BLANK_SAVE_LENGTH);
    if (sent.ok && length >= 0 && static_cast<size_t>(length) <= room) {
      return std::string(reinterpret_cast<const char*>(r.data() + PT_M_BLANK_SAVE_BUFFER),
                         static_cast<size_t>(length));
    }
    // A second attempt helps only when the buffer was too small; a failure with a length that fits
    // would repeat itself. Lengths above 16 MiB are not believed and end the search.
    if (length <= static_cast<int32_t>(room) || length > (1 << 24)) break;
    room = static_cast<size_t>(length);
  }
  return std::nullopt;
}

// True when the row has a closed status and the state stored with it already says archived or
// annulled under key "99.-1". With a closed row whose stored state does not say so yet, the state
// may still be written.
bool Workstation::KeptAsClosed(uint32_t order) {
  const OrderModel* o = Order(order);
  if (o == nullptr) return false;
  const auto row = db_.OrderById(o->id);
  if (!row || !IsClosedStatus(row->status)) return false;
  const std::string stored = NameValueList(W(row->state)).Value("99.-1");
  return stored == std::to_string(kStatusArchived) || stored == std::to_string(kStatusAnnulled);
}

SendResult Workstation::StoreOrder(uint32_t order) {
  SendResult result;
  // Success is reported without writing, so that a late store from the module does not replace the
  // state the order was closed with.
  if (KeptAsClosed(order)) return SendResult{true, PT_RC_OK};
  auto state = SavedState(order, &result);
  // Looked up after the state was fetched, because requests answered meanwhile can change orders_;
  // a copy made by Duplicate is added there.
  const OrderModel* o = Order(order);
  if (state && o != nullptr) db_.SetOrderState(o->id, U(*state));
  result.ok = result.ok && state.has_value();
  return result;
}

// Gives the order a fresh blank built from the given state, under the same host handle and row.
// The database is not written: the new state lasts only once it is stored. After a failure the
// order is left with blank 0.
SendResult Workstation::ReloadOrder(uint32_t order, const std::string& stateCp1251) {
  OrderModel* o = Order(order);
  if (o == nullptr) return SendResult{false, PT_RC_NO_OBJECT};
  if (o->blank != 0) FreeHandle(o->blank);
  o->blank = 0;
  SendResult result;
  CreateBlank(*o, stateCp1251, &result);
  return result;
}

// Frees the module's blank alone; the model and the row stay. The handle is forgotten even if the
// module reports a failure, so it cannot be used again. Stop and LoadOrder call this only for
// orders that have a blank.
SendResult Workstation::FreeOrder(uint32_t order) {
  OrderModel* o = Order(order);
  if (o == nullptr) return SendResult{false, PT_RC_NO_OBJECT};
  const SendResult r = FreeHandle(o->blank);
  o->blank = 0;
  return r;
}

SendResult Workstation::FreeHandle(uint32_t handle) {
  return SendRaw(handle, PT_MSG_FREE_OBJECT, nullptr);
}

TemplateValue Workstation::TemplateValueOf(uint32_t order, const std::string& name,
                                           SendResult* result) {
  const OrderModel* o = Order(order);
  // The record is laid out as the fixed part, the value header, then kValueRoom bytes of data. The
  // buffer offset points at the header, and the buffer size counts header and data together.
  const size_t valueAt = PT_SIZE_GET_TEMPLATE_VALUE;
  RecordBuilder r(valueAt + PT_VALUE_HEADER_SIZE + kValueRoom);
  r.I32(PT_M_GET_TEMPLATE_VALUE_BLANK, static_cast<int32_t>(o != nullptr ? o->blank : 0));
  RecordView view(r.data(), r.size());
  view.SetText(PT_M_GET_TEMPLATE_VALUE_NAME, PT_M_GET_TEMPLATE_VALUE_NAME_CHARS - 1, W(name));
  r.I32(PT_M_GET_TEMPLATE_VALUE_BUFFER_SIZE,
        static_cast<int32_t>(PT_VALUE_HEADER_SIZE + kValueRoom));
  r.I32(PT_M_GET_TEMPLATE_VALUE_BUFFER, static_cast<int32_t>(valueAt));
  r.I32(PT_M_GET_TEMPLATE_VALUE_TEMPLATE, kTemplateId);
  view.SetU8(valueAt + PT_VALUE_TYPE, 0);
  // The length field tells the module how much data fits and comes back as the length of the
  // value.
  view.SetU16(valueAt + PT_VALUE_LENGTH, static_cast<uint16_t>(kValueRoom));
  const SendResult sent = SendRaw(0, PT_MSG_GET_TEMPLATE_VALUE, r.data());
  if (result != nullptr) *result = sent;
  TemplateValue v;
  // A failed request gives a default TemplateValue, so a caller that must tell this from an empty
  // field has to look at `result`.
  if (!sent.ok) return v;
  const uint8_t type = view.U8(valueAt + PT_VALUE_TYPE);
  // The length comes from the module; cutting it to the room keeps the text read below inside the
  // record.
  const size_t length = std::min<size_t>(view.U16(valueAt + PT_VALUE_LENGTH), kValueRoom);
  switch (type) {
    case PT_VALUE_TEXT:
      v.kind = TemplateValue::Kind::kText;
      // The text stays in code page 1251; Print converts the filled template in one go.
      v.text =
          std::string(reinterpret_cast<const char*>(r.data() + valueAt + PT_VALUE_DATA), length);
      break;
    case PT_VALUE_INT:
      v.kind = TemplateValue::Kind::kInt;
      v.number = view.I32(valueAt + PT_VALUE_DATA);
      break;
    case PT_VALUE_DATE_TIME:
      v.kind = TemplateValue::Kind::kDateTime;
      v.time = view.F64(valueAt + PT_VALUE_DATA);
      break;
    default:
      break;
  }
  return v;
}

// Fills the template with values from two sources: names starting with "HOST.", in any letter
// case, are worked out here from the order's saved state, and the others are asked of the module
// one by one. The text is kept with the order in the database and returned in UTF-8. An unknown
// order gives an empty text.
std::string Workstation::Print(uint32_t order) {
  const OrderModel* o = Order(order);
  if (o == nullptr) return {};
  const PrintTemplate t = PrintTemplate::Load(templateDir + "/Incoming.fmt");
  std::optional<std::string> state;
  const std::string text = t.Fill([&](const TemplateField& f) {
    TemplateValue v;
    const std::string upper = UpperCase(f.name);
    if (upper.rfind("HOST.", 0) == 0) {
      // Fetched at the first such field and reused for the rest, as each fetch is a command to the
      // module.
      if (!state) state = SavedState(order, nullptr).value_or("");
      NameValueList keys(*state);
      if (upper == "HOST.SUM") {
        std::string sum = keys.Value("23");
        // Key "25" counts only while "23" is empty. With both empty, atof gives 0 and a sum of
        // zero is printed.
        if (sum.empty()) sum = keys.Value("25");
        v.kind = TemplateValue::Kind::kText;
        // Money is kept in ten-thousandths: "12.50" becomes 125000. Rounding keeps a product such
        // as 2899.9999 from losing a unit.
        v.text = MoneyText(std::llround(std::atof(sum.c_str()) * 10000.0));
      }
      return v;
    }
    return TemplateValueOf(order, f.name, nullptr);
  });
  const std::string printed = U(text);
  db_.SetOrderPrinted(o->id, printed);
  return printed;
}

// ---- Answers to the module's requests ----

bool Workstation::Answer(int32_t code, uint32_t handle, uint8_t* record) {
  Enter(Side::kHost);
  RequestEvent e{code, handle, false, {}};
  bool answered = false;
  try {
    // The high half of the code names the kind of object the handle belongs to: 0x50001 gives 5
    // and goes to AnswerModule. For kinds 1 to 4 a handle that is not known leaves the request
    // unanswered.
    switch (code >> 16) {
      case 0:
      case 5:
        answered = AnswerModule(code, handle, record, e);
        break;
      case 1:
        if (SessionModel* s = Session(handle)) answered = AnswerSession(code, *s, record, e);
        break;
      case 2:
        if (CallModel* c = Call(handle)) answered = AnswerCall(code, *c, record, e);
        break;
      case 3:
        if (OrderModel* o = Order(handle)) answered = AnswerBlank(code, *o, record, e);
        break;
      case 4:
        if (ConnectionModel* c = Connection(handle))
          answered = AnswerConnection(code, *c, record, e);
        break;
      default:
        break;
    }
  } catch (const DbConnectionLost& ex) {
    e.note = std::string("database error: ") + ex.what();
    databaseLost.push_back(ex.what());
    answered = false;
  } catch (const DbError& ex) {
    e.note = std::string("database error: ") + ex.what();
    databaseErrors.push_back(ex.what());
    answered = false;
  } catch (const std::exception& ex) {
    e.note = std::string("host error: ") + ex.what();
    answered = false;
  }
  e.answered = answered;
  // Added after the answer is finished, so requests that came in while this one was being answered
  // stand before it in events.
  events.push_back(std::move(e));
  Leave();
  return answered;
}

bool Workstation::AnswerModule(int32_t code, uint32_t handle, uint8_t* record, RequestEvent& e) {
  RecordView r = View(record);
  switch (code) {
    case PT_REQ_KEY:
      return false;
    case PT_REQ_IS_HOST_BUSY:
      r.SetI32(PT_R_VALUE, 0);
      return r.ok();
    case PT_REQ_GET_SESSION:
      if (currentSession_ == 0) return false;
      r.SetI32(PT_R_VALUE, static_cast<int32_t>(currentSession_));
      return r.ok();
    case PT_REQ_GET_PARAM: {
      const int32_t number = r.I32(PT_R_GET_PARAM_NUMBER);
      // Text and number parameters share one code and are told apart by the room the module
      // announces. The access prefix is the one text kept; other numbers go unanswered.
      if (r.I32(PT_R_GET_PARAM_ROOM) == PT_R_GET_PARAM_TEXT_ROOM) {
        e.note = "text parameter " + std::to_string(number);
        if (number != PT_PARAM_ACCESS_PREFIX) return false;
        r.SetText(PT_R_GET_PARAM_VALUE, PT_R_GET_PARAM_TEXT_ROOM - 1, W(accessPrefix));
        e.note += " = \"" + accessPrefix + "\"";
        return r.ok();
      }
      int32_t value = 0;
      // The operator is not in numberParams: it follows the current session, and without one the
      // request is not answered.
      if (number == PT_PARAM_OPERATOR_ID) {
        const SessionModel* s = Session(currentSession_);
        if (s == nullptr) return false;
        value = s->operatorId;
      } else if (auto it = numberParams.find(number); it != numberParams.end()) {
        value = it->second;
      } else {
        e.note = "parameter " + std::to_string(number) + ": not kept";
        return false;
      }
      r.SetI32(PT_R_GET_PARAM_VALUE, value);
      e.note = "parameter " + std::to_string(number) + " = " + std::to_string(value);
      return r.ok();
    }
    case PT_REQ_FORM_SHOWN:
      formShown = true;
      return true;
    case PT_REQ_FORM_HIDDEN:
      formShown = false;
      return true;
    case PT_REQ_PRINT_BLANK:
    case PT_REQ_PRINT_BLANK_WITH: {
      // The code belongs to the module's group, but the handle is an order's host handle and has
      // to be checked here.
      if (Order(handle) == nullptr) return false;
      const std::string printed = Print(handle);
      e.note = "printed " + std::to_string(printed.size()) + " bytes";
      return true;
    }
    case PT_REQ_QUERY: {
      const bool ok = answerer_.AnswerQuery(record);
      e.note = answerer_.LastSummary();
      return ok;
    }
    case PT_REQ_GET_TARIFF_ERROR_TEXT: {
      const bool ok = answerer_.AnswerTariffErrorText(record);
      e.note = answerer_.LastSummary();
      return ok;
    }
    default:
      return false;
  }
}

bool Workstation::AnswerSession(int32_t code, SessionModel& s, uint8_t* record, RequestEvent& e) {
  RecordView r = View(record);
  switch (code) {
    case PT_REQ_SESSION_RELEASE:
      ++s.released;
      return true;
    case PT_REQ_SESSION_GET_CALL:
    case PT_REQ_SESSION_GET_CURRENT_CALL:
      if (s.currentCall == 0) return false;
      r.SetI32(PT_R_VALUE, static_cast<int32_t>(s.currentCall));
      return r.ok();
    case PT_REQ_SESSION_SELECT_CALL:
      s.currentCall = static_cast<uint32_t>(r.I32(PT_R_VALUE));
      e.note = "call " + std::to_string(s.currentCall) + " selected";
      return r.ok();
    case PT_REQ_SESSION_LOCK:
      ++s.locks;
      return true;
    case PT_REQ_SESSION_UNLOCK:
      --s.locks;
      return true;
    case PT_REQ_SESSION_TO_OPEN_QUEUE:
      // The answer is true even when the move is refused or no order is active; a refusal reaches
      // the operator through MoveOrder's message instead.
      if (OrderModel* o = Order(s.activeOrder)) MoveOrder(*o, OrderCommand::kBackToOpen, e);
      return true;
    case PT_REQ_SESSION_ATTACH_CALL: {
      const char party = static_cast<char>(r.U8(PT_R_ATTACH_CALL_PARTY));
      const auto call = static_cast<uint32_t>(r.I32(PT_R_ATTACH_CALL_HANDLE));
      OrderModel* o = Order(s.activeOrder);
      // Everything is checked before anything is changed: a failed check leaves both the call and
      // the order as they were.
      if (!r.ok() || o == nullptr || Call(call) == nullptr || (party != 'A' && party != 'B')) {
        return false;
      }
      Call(call)->party = party;
      e.note = std::string("call ") + std::to_string(call) + " is party " + party + " of order " +
               std::to_string(o->id);
      // The exchange attaches the call: the blank hears of it as of any attached call.
      if (o->blank != 0) return AttachCall(o->hostHandle, call).ok;
      (party == 'A' ? o->callA : o->callB) = call;
      // Without a blank there is nobody to tell, so the call is noted in the model alone, where
      // PT_REQ_BLANK_GET_CALL will find it.
      return true;
    }
    case PT_REQ_SESSION_CONN_DONE:
      ++s.connectionsDone;
      return true;
    default:
      return false;
  }
}

bool Workstation::AnswerCall(int32_t code, CallModel& c, uint8_t* record, RequestEvent& e) {
  RecordView r = View(record);
  switch (code) {
    case PT_REQ_CALL_GET_KIND:
      r.SetI32(PT_R_VALUE, c.kind);
      return r.ok();
    case PT_REQ_CALL_GET_STATE:
      r.SetU8(PT_R_VALUE, c.state);
      e.note = "state " + std::to_string(c.state);
      return r.ok();
    case PT_REQ_CALL_GET_SELECT_FLAG:
      r.SetU8(PT_R_VALUE, c.selectFlag ? 1 : 0);
      return r.ok();
    case PT_REQ_CALL_GET_PARTY:
      r.SetU8(PT_R_VALUE, static_cast<uint8_t>(c.party));
      return r.ok();
    case PT_REQ_CALL_GET_LINE_PARAM:
      r.SetI32(PT_R_VALUE, c.lineParam);
      return r.ok();
    case PT_REQ_CALL_GET_TIME:
      // A negative time stands for none, and the module then gets no answer instead of a false
      // time.
      if (c.time < 0) return false;
      r.SetF64(PT_R_VALUE, c.time);
      return r.ok();
    case PT_REQ_CALL_GET_CHANNEL:
      r.SetI32(PT_R_VALUE, c.channel);
      return r.ok();
    case PT_REQ_CALL_GET_DIALLED_NUMBER:
      return AnswerText(record, c.dialledNumber);
    case PT_REQ_CALL_GET_ROUTE_TEXT:
      return AnswerText(record, c.routeText);
    case PT_REQ_CALL_GET_ANI:
      return AnswerText(record, c.ani);
    case PT_REQ_CALL_GET_ADDR_ID1:
      r.SetI32(PT_R_VALUE, c.addrId1);
      return r.ok();
    case PT_REQ_CALL_GET_ADDR_ID2:
      r.SetI32(PT_R_VALUE, c.addrId2);
      return r.ok();
    case PT_REQ_CALL_SET_PARAM:
      c.param = r.I32(PT_R_VALUE);
      return r.ok();
    case PT_REQ_CALL_GET_DIAL_ADDRESS:
      // The flag is 1 when there is no address. An entry of another size than the record's counts
      // as none, since it could not be copied whole.
      if (c.dialAddress.size() != kDialAddressSize) {
        r.SetU8(PT_R_DIAL_ADDRESS_FLAG, 1);
        return r.ok();
      }
      r.SetU8(PT_R_DIAL_ADDRESS_FLAG, 0);
      // memcpy goes past the view's own bounds checks, so the room is checked by hand first.
      if (!r.Fits(PT_R_DIAL_ADDRESS_ENTRY, kDialAddressSize)) return false;
      std::memcpy(record + PT_R_DIAL_ADDRESS_ENTRY, c.dialAddress.data(), kDialAddressSize);
      return true;
    case PT_REQ_CALL_SET_DIAL_ADDRESS:
      // A flag other than zero takes the address away; the dialled number kept from before is left
      // as it is.
      if (r.U8(PT_R_DIAL_ADDRESS_FLAG) != 0) {
        c.dialAddress.clear();
        return r.ok();
      }
      if (!r.Fits(PT_R_DIAL_ADDRESS_ENTRY, kDialAddressSize)) return false;
      c.dialAddress.assign(record + PT_R_DIAL_ADDRESS_ENTRY,
                           record + PT_R_DIAL_ADDRESS_ENTRY + kDialAddressSize);
      // The number is taken out of the address entry, so that PT_REQ_CALL_GET_DIALLED_NUMBER
      // answers with the number just set.
      c.dialledNumber =
          U(r.ShortText(size_t{PT_R_DIAL_ADDRESS_ENTRY} + PT_DIAL_NUMBER, PT_DIAL_NUMBER_CHARS));
      e.note = "dial address " + c.dialledNumber;
      return true;
    case PT_REQ_CALL_SET_FLAG_18:
      c.flag18 = r.I32(PT_R_VALUE);
      return r.ok();
    case PT_REQ_CALL_HAS_LINE_DATA:
      r.SetI32(PT_R_VALUE, c.lineData ? 1 : 0);
      return r.ok();
    case PT_REQ_CALL_SET_FLAG_1D:
      c.flag1D = r.I32(PT_R_VALUE);
      return r.ok();
    case PT_REQ_CALL_RELEASE:
      ++c.releases;
      c.state = 0;
      return true;
    case PT_REQ_CALL_RESET:
      ++c.resets;
      return true;
    case PT_REQ_CALL_GET_CATEGORY:
      r.SetI32(PT_R_VALUE, c.category);
      return r.ok();
    case PT_REQ_CALL_GET_CHARGE_INFO:
      if (!c.chargeInfo) return false;
      r.SetI32(PT_R_CHARGE_INFO_NUMBER2, c.chargeNumber2);
      r.SetI32(PT_R_CHARGE_INFO_NUMBER, c.chargeNumber);
      r.SetI64(PT_R_CHARGE_INFO_VALUE, c.chargeValue);
      r.SetF64(PT_R_CHARGE_INFO_END_TIME, c.chargeEnd);
      return r.ok();
    case PT_REQ_CALL_GET_INFO: {
      // Size says 14, the record has room for the text behind it as its count announces.
      RecordView head(record, PT_R_CALL_INFO_TEXT);
      // On the way in the count is the room the module offers; on the way out it is the number of
      // bytes written.
      const int32_t room = head.I32(PT_R_CALL_INFO_COUNT);
      if (room <= 0) return false;
      const std::string text = W(c.info);
      const size_t usable = std::min<size_t>(static_cast<size_t>(room), PT_R_CALL_INFO_ROOM);
      const size_t n = std::min(text.size(), usable);
      // A view by the record's Size would end before the text, so this one is made to cover the
      // header and the usable room.
      RecordView area(record, PT_R_CALL_INFO_TEXT + usable);
      for (size_t i = 0; i < n; ++i) {
        area.SetU8(PT_R_CALL_INFO_TEXT + i, static_cast<uint8_t>(text[i]));
      }
      // A text longer than the room is cut: 25 bytes into a room of 10 give 10 bytes and the count
      // 10. No terminator is written, so the count is what marks the end.
      area.SetI32(PT_R_CALL_INFO_COUNT, static_cast<int32_t>(n));
      return area.ok();
    }
    default:
      return false;
  }
}

// Applies a command to the order by the status in its row, not by anything kept in the model.
// NextOrderMove decides between three outcomes: a refusal (false, nothing written), no move needed
// (true, nothing written) and a move to another queue and status.
bool Workstation::MoveOrder(OrderModel& o, OrderCommand command, RequestEvent& e) {
  const auto row = db_.OrderById(o.id);
  if (!row) return false;
  const OrderMove move = NextOrderMove(row->status, command);
  const std::string number = "order " + std::to_string(row->orderNumber);
  if (!move.refusal.empty()) {
    // A refusal goes three ways: to the operator's messages, to the event's note, and to
    // onOrderMoved with its last argument true.
    operatorMessages.push_back(move.refusal);
    e.note = "refused: " + move.refusal;
    if (onOrderMoved) onOrderMoved(o.hostHandle, number + ": " + move.refusal, true);
    return false;
  }
  if (!move.moves) {
    e.note = "order " + std::to_string(o.id) + " stays " + OrderStatusName(row->status);
    if (onOrderMoved) {
      onOrderMoved(o.hostHandle, number + " stays " + OrderStatusName(row->status), false);
    }
    return true;
  }
  if (IsClosedStatus(move.status) && o.blank != 0) {
    // The order is closed with the state its blank has now (the closing line of its history,
    // the sum, the operator): queue and state are written together, and the state stays so.
    const std::optional<std::string> state = SavedState(o.hostHandle, nullptr);
    // The state was fetched before this point, so the transaction covers the two writes alone.
    // Within a command that has already taken money it is a savepoint, and the writes last only if
    // FinishMoneyMove commits.
    Transaction t(db_.Db());
    db_.SetOrderQueue(o.id, move.queue, move.status);
    if (state) db_.SetOrderState(o.id, U(*state));
    t.Commit();
  } else {
    db_.SetOrderQueue(o.id, move.queue, move.status);
  }
  e.note = "order " + std::to_string(o.id) + " moved to the " + std::string(QueueName(move.queue)) +
           " queue";
  if (onOrderMoved) {
    onOrderMoved(o.hostHandle, number + " is " + OrderStatusName(move.status), false);
  }
  return true;
}

std::string Workstation::OrderRefusal(uint32_t order, OrderCommand command) {
  const OrderModel* o = Order(order);
  if (o == nullptr) return "there is no such order";
  const auto row = db_.OrderById(o->id);
  if (!row) return "the order is not in the database";
  // The same rule MoveOrder applies, asked without changing anything; an empty text means the
  // command is allowed.
  return NextOrderMove(row->status, command).refusal;
}

// Loads the order with a new blank and then marks it as taken. The handle is returned even if the
// move is refused, so the order is then loaded but its status unchanged, with the reason in
// operatorMessages. A session of 0 keeps the one stored in the row.
uint32_t Workstation::TakeOrder(int64_t id, uint32_t session, SendResult* result) {
  const uint32_t handle = LoadOrder(id, result);
  if (handle == 0) return 0;
  OrderModel& o = orders_[handle];
  if (session != 0) {
    o.session = session;
    if (SessionModel* s = Session(session)) s->activeOrder = handle;
  }
  // MoveOrder needs an event for its note; this one is not added to events, as no request of the
  // module stands behind it.
  RequestEvent e;
  MoveOrder(o, OrderCommand::kTake, e);
  return handle;
}

void Workstation::ReturnToQueue(uint32_t order) {
  if (OrderModel* o = Order(order)) {
    // Recorded under the code the module itself would use for this, with the session as the
    // handle.
    RequestEvent e{PT_REQ_SESSION_TO_OPEN_QUEUE, o->session, false, {}};
    MoveOrder(*o, OrderCommand::kBackToOpen, e);
    events.push_back(e);
  }
}

// Carries out an operator's command in three steps: the host's own rule, the module's check, the
// module's command. The row is not moved here: that happens in MoveOrder, when the module asks for
// it with a request such as PT_REQ_BLANK_ARCHIVATE.
Workstation::CommandOutcome Workstation::Command(uint32_t order, OrderCommand command) {
  CommandOutcome out;
  int32_t check = 0, code = 0;
  switch (command) {
    case OrderCommand::kArchive:
      check = PT_MSG_BLANK_CAN_ARCHIVATE;
      code = PT_MSG_BLANK_ARCHIVATE;
      break;
    case OrderCommand::kAnnul:
      check = PT_MSG_BLANK_CAN_ANNULATE;
      code = PT_MSG_BLANK_ANNULATE;
      break;
    case OrderCommand::kPostpone:
      check = PT_MSG_BLANK_CAN_POSTPONE;
      code = PT_MSG_BLANK_POSTPONE;
      break;
    default:
      out.refusal = "the workstation has no such command";
      return out;
  }
  // Checked first so that a command the order's status rules out does not reach the module.
  out.refusal = OrderRefusal(order, command);
  if (!out.refusal.empty()) {
    operatorMessages.push_back(out.refusal);
    return out;
  }
  RecordBuilder may(PT_SIZE_BLANK_VALUE);
  out.checked = Send(order, check, may);
  // The module's consent is only reported. The command is sent either way, and `done` tells what
  // came of it.
  out.allowed = out.checked.ok && may.GetI32(PT_M_BLANK_VALUE) != 0;
  RecordBuilder run(PT_SIZE_BLANK_VALUE);
  out.sent = Send(order, code, run);
  // The module can accept the message and still decline the command, so both the result and the
  // returned value count.
  out.done = out.sent.ok && run.GetI32(PT_M_BLANK_VALUE) != 0;
  return out;
}

bool Workstation::AnswerBlank(int32_t code, OrderModel& o, uint8_t* record, RequestEvent& e) {
  RecordView r = View(record);
  switch (code) {
    case PT_REQ_BLANK_GET_ORDER_NUMBER: {
      // Number, time, tariff error and calling point are not in the model, so they are read from
      // the row at each request and follow changes made there.
      auto row = db_.OrderById(o.id);
      if (!row) return false;
      r.SetI32(PT_R_VALUE, row->orderNumber);
      return r.ok();
    }
    case PT_REQ_BLANK_GET_ORDER_TIME: {
      auto row = db_.OrderById(o.id);
      if (!row) return false;
      r.SetF64(PT_R_VALUE, row->orderTime);
      return r.ok();
    }
    case PT_REQ_BLANK_STORE:
      // This sends a command back to the module for its state while the module is still inside its
      // own request.
      return StoreOrder(o.hostHandle).ok;
    case PT_REQ_BLANK_GET_STATE: {
      auto row = db_.OrderById(o.id);
      if (!row || row->state.empty()) return false;
      const std::string state = W(row->state);
      // The state is handed over whole or not at all, as a cut list of keys would load as a
      // different order.
      if (state.size() > PT_R_BLANK_STATE_ROOM || !r.Fits(PT_R_BLANK_STATE_DATA, state.size())) {
        return false;
      }
      for (size_t i = 0; i < state.size(); ++i) {
        r.SetU8(PT_R_BLANK_STATE_DATA + i, static_cast<uint8_t>(state[i]));
      }
      r.SetI32(PT_R_BLANK_STATE_LENGTH, static_cast<int32_t>(state.size()));
      return r.ok();
    }
    case PT_REQ_BLANK_SHOW_MESSAGE: {
      const std::string text = U(r.Text(PT_R_SHOW_MESSAGE_TEXT, PT_R_SHOW_MESSAGE_CHARS + 1));
      operatorMessages.push_back(text);
      e.note = "\"" + text + "\"";
      return r.ok();
    }
    case PT_REQ_BLANK_GET_CALL: {
      const char party = static_cast<char>(r.U8(PT_R_BLANK_GET_CALL_PARTY));
      // A party other than A or B gives 0 and so no answer, the same as a party without a call.
      const uint32_t call = party == 'A' ? o.callA : party == 'B' ? o.callB : 0;
      if (call == 0) return false;
      r.SetI32(PT_R_BLANK_GET_CALL_HANDLE, static_cast<int32_t>(call));
      return r.ok();
    }
    case PT_REQ_BLANK_GET_CONNECTION:
      if (o.connection == 0) return false;
      r.SetI32(PT_R_VALUE, static_cast<int32_t>(o.connection));
      return r.ok();
    case PT_REQ_BLANK_ARCHIVATE:
      return MoveOrder(o, OrderCommand::kArchive, e);
    case PT_REQ_BLANK_ANNULATE:
      return MoveOrder(o, OrderCommand::kAnnul, e);
    case PT_REQ_BLANK_POSTPONE:
      return MoveOrder(o, OrderCommand::kPostpone, e);
    case PT_REQ_BLANK_DUPLICATE:
      return Duplicate(o, record, e);
    case PT_REQ_BLANK_EXECUTE:
      // The request is only counted and noted; no call or connection is made here.
      ++o.executes;
      e.note = "the exchange connects the called party";
      return true;
    case PT_REQ_BLANK_GET_TAR_ERROR: {
      auto row = db_.OrderById(o.id);
      if (!row) return false;
      r.SetI32(PT_R_VALUE, row->tariffError);
      return r.ok();
    }
    case PT_REQ_BLANK_GET_TAR_PARAM: {
      auto row = db_.OrderById(o.id);
      // A negative calling point means the order has none. The cash desk that
      // TariffOffice::PointOf falls back to is not offered here.
      if (!row || row->callingPoint < 0) return false;
      r.SetI32(PT_R_VALUE, row->callingPoint);
      return r.ok();
    }
    case PT_REQ_BLANK_GET_TAR_CODE: {
      auto row = db_.OrderById(o.id);
      if (!row || row->callingPoint < 0) return false;
      auto point = db_.CallingPointById(row->callingPoint);
      if (!point) return false;
      r.SetText(PT_R_TAR_CODE_TEXT, PT_R_TAR_CODE_CHARS, W(point->code));
      return r.ok();
    }
    case PT_REQ_BLANK_GET_TIME:
      r.SetF64(PT_R_VALUE, Now());
      return r.ok();
    case PT_REQ_BLANK_GET_DB_KEY:
      // The key, low half first: the record number, then the database index.
      r.SetI32(PT_R_DB_KEY_VALUE, static_cast<int32_t>(o.id));
      r.SetI32(PT_R_DB_KEY_VALUE + 4, o.dbIndex);
      return r.ok();
    default:
      return false;
  }
}

bool Workstation::AnswerConnection(int32_t code, ConnectionModel& c, uint8_t* record,
                                   RequestEvent& e) {
  RecordView r = View(record);
  switch (code) {
    case PT_REQ_CONN_GET_STATE:
      r.SetI32(PT_R_VALUE, c.state);
      return r.ok();
    case PT_REQ_CONN_SET_LIMIT_FLAG:
      c.limitFlag = r.I32(PT_R_VALUE) != 0;
      e.note = c.limitFlag ? "near the talk limit" : "within the talk limit";
      return r.ok();
    case PT_REQ_CONN_BREAK:
      ++c.breaks;
      // State 0 is what the module reads from now on through PT_REQ_CONN_GET_STATE; the connection
      // itself stays known.
      c.state = 0;
      e.note = "connection broken";
      return true;
    default:
      return false;
  }
}

bool Workstation::Duplicate(OrderModel& original, uint8_t* record, RequestEvent& e) {
  RecordView r = View(record);
  // Checked before the row is written, since otherwise a copy could be made whose handle the
  // module could not be given.
  if (!r.Fits(PT_R_VALUE, 4)) return false;
  // The copy starts from what the blank holds now, which may be newer than the state in the row.
  const std::string state = SavedState(original.hostHandle, nullptr).value_or("");
  auto source = db_.OrderById(original.id);
  OrderRow row;
  row.orderTime = Now();
  row.session = original.session;
  row.state = U(state);
  // -1 leaves the copy without a calling point when the source row is gone.
  row.callingPoint = source ? source->callingPoint : -1;
  row.duplicateOf = original.id;
  Transaction t(db_.Db());
  db_.AddNumberedOrder(row);
  const int64_t id = row.id;
  const uint32_t handle = kOrderHandleBase + static_cast<uint32_t>(id);
  db_.SetOrderHostHandle(id, handle);
  t.Commit();
  OrderModel copy{handle, 0, id, original.dbIndex, original.session};
  SendResult created;
  // The copy enters orders_ only after its blank exists, so a failure needs just the row deleted.
  // Until then, requests made on the copy's handle find no order and go unanswered.
  if (CreateBlank(copy, state, &created) == 0) {
    db_.DeleteOrder(id);
    e.note = "the copy was not created (" + ResultCodeName(created.rc) + ")";
    return false;
  }
  orders_[handle] = copy;
  if (SessionModel* s = Session(copy.session)) s->activeOrder = handle;
  // The module gets its own handle of the new blank, not the host handle.
  r.SetI32(PT_R_VALUE, static_cast<int32_t>(copy.blank));
  e.note = "copy: order " + std::to_string(id);
  return r.ok();
}

}  // namespace pt::host
