// A model of the operator workstation around the loaded module: operator sessions, calls,
// connections and orders (kept in the exchange database with their queues). It answers every
// host request of the module from that state and drives the module through its messages only.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_db.h"
#include "exchange/order_life.h"
#include "exchange/print_template.h"
#include "exchange/query_answerer.h"
#include "link/harness.h"

namespace pt::host {

struct CallModel {
  uint32_t handle = 0;
  char party = 'A';
  uint8_t state = 0;  // 2: the party is connected
  int32_t channel = -1;
  int32_t kind = 0;
  std::string ani;  // the calling number, UTF-8
  bool lineData = false;
  int32_t lineParam = -1;
  int32_t category = -1;
  std::string routeText;
  double time = -1.0;
  std::string dialledNumber;
  std::string info;
  bool selectFlag = false;
  int32_t addrId1 = -1, addrId2 = -1;
  std::vector<uint8_t> dialAddress;  // 401 bytes when the call has one
  int32_t param = 0, flag18 = -1, flag1D = -1;
  int releases = 0, resets = 0;
  // Charge information: two numbers, an 8-byte value and the end time.
  int32_t chargeNumber2 = 0, chargeNumber = 0;
  int64_t chargeValue = 0;
  double chargeEnd = 0;
  bool chargeInfo = false;
};

struct ConnectionModel {
  uint32_t handle = 0;
  int32_t state = 0;  // 1: the parties talk
  bool limitFlag = false;
  int breaks = 0;
};

struct SessionModel {
  uint32_t handle = 0;
  int32_t operatorId = -1;
  uint32_t currentCall = 0;
  uint32_t activeOrder = 0;  // the order the operator works on
  int locks = 0;
  int released = 0;
  int connectionsDone = 0;
};

struct OrderModel {
  uint32_t hostHandle = 0;
  uint32_t blank = 0;  // the module's handle, 0 when not loaded
  int64_t id = 0;      // the record number of its database key
  int32_t dbIndex = 0;
  uint32_t session = 0;
  uint32_t callA = 0, callB = 0, connection = 0;
  int executes = 0;
  bool talking = false;  // the talk started and did not end
};

// One host request the module made, with the host's answer.
struct RequestEvent {
  int32_t code = 0;
  uint32_t handle = 0;
  bool answered = false;
  std::string note;  // UTF-8: what was asked or answered, for the narration
};

// The outcome of one message sent to the module.
struct SendResult {
  bool ok = false;
  int32_t rc = -1;
};

class Workstation {
 public:
  static constexpr uint32_t kOrderHandleBase = 0x01000000;
  static constexpr int32_t kTemplateId = 1300;

  Workstation(ExchangeDb& db, const std::string& modulePath);
  ~Workstation();
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  // PT_Initialize (with the host's application window, 0 for none) / PT_Finalize.
  SendResult Start(uintptr_t appWindow = 0);
  SendResult Stop();
  bool Running() const { return harness_.Running(); }
  int32_t TypeId() const { return harness_.TypeId(); }
  std::string TypeName() const;  // UTF-8

  // ---- The workstation's own state ----
  uint32_t OpenSession(int32_t operatorId);  // becomes the current session
  SessionModel* Session(uint32_t handle);
  uint32_t CurrentSession() const { return currentSession_; }
  uint32_t AddCall(CallModel call);  // the handle is assigned
  CallModel* Call(uint32_t handle);
  uint32_t AddConnection(int32_t state);
  ConnectionModel* Connection(uint32_t handle);
  OrderModel* Order(uint32_t hostHandle);
  std::vector<int64_t> OrderIds() const;    // the database ids of every order worked here
  std::map<int32_t, int32_t> numberParams;  // REQ_GET_PARAM answers (others unanswered)
  std::string accessPrefix = "8";
  std::string templateDir;
  std::function<double()> clock;  // the workstation's time (days since 30.12.1899)

  // ---- Orders through the module ----
  // A new order: a database row and a blank created with message 2 (with a state text in
  // Windows-1251 when given). Answers the order's host handle; 0 when the module refused it.
  uint32_t CreateOrder(uint32_t session, const std::string& stateCp1251, SendResult* result);
  // An order of the database loaded into a blank from its saved state.
  uint32_t LoadOrder(int64_t id, SendResult* result);
  // An order of the database taken by the session's operator: loaded into a blank (as
  // LoadOrder) and, unless it is closed, in service in the open queue.
  uint32_t TakeOrder(int64_t id, uint32_t session, SendResult* result);
  // Why the exchange does not let the command touch the order now (UTF-8); empty when it does.
  std::string OrderRefusal(uint32_t order, OrderCommand command);
  // Archive, annul or postpone through the module: the exchange's rule first, then the module's
  // check and its command. The module's own request moves the order's queue.
  struct CommandOutcome {
    bool done = false;
    std::string refusal;  // the exchange's reason, UTF-8; empty when the module was asked
    SendResult checked, sent;
    bool allowed = false;  // the module's answer to its check
  };
  CommandOutcome Command(uint32_t order, OrderCommand command);
  // The order goes back to its queue as when the form lets it go (Esc).
  void ReturnToQueue(uint32_t order);
  // Every move of an order's queue the exchange makes or refuses, whoever asked (the workstation's
  // commands, the module's own requests from its form's menu or shortcuts, Esc, a take): the
  // order's host handle, a line for the operator (UTF-8) and whether the exchange refused. Heard
  // inside the module's request: whoever listens acts on it once the request has returned.
  std::function<void(uint32_t order, const std::string& line, bool refused)> onOrderMoved;
  // A closed order's saved state as it was closed: true when the database holds the state the
  // order was archived or annulled with, which nothing rewrites afterwards.
  bool KeptAsClosed(uint32_t order);
  // ---- The exchange's calls through the module ----
  // Party A rings in on a channel: the call is the current session's current call.
  uint32_t CallArrives(int32_t channel, const std::string& callingNumber);
  // The call becomes the order's party (MSG_BLANK_ATTACH_CALL) or leaves it (detach).
  SendResult AttachCall(uint32_t order, uint32_t call, bool attach = true);
  // The called party connected: a B call on the channel to the first number of the blank's
  // dial list (or `number`), attached, allowed by the module, dialled, answered and talking.
  // A refusal releases the call; `why` says whose it was.
  struct Connected {
    bool connected = false;
    bool answered = false;  // the module answered its check (else `rc` says why not)
    int32_t rc = PT_RC_OK;
    uint32_t call = 0;
    std::string why;
  };
  Connected ConnectCalledParty(uint32_t order, int32_t channel,
                               const std::optional<std::string>& number = std::nullopt);
  // The parties hang up: the blank hears the talk's end and party B's release.
  void EndTalk(uint32_t order);
  // Party B's call released and detached, the connection gone.
  void ReleaseCalledParty(uint32_t order);
  // Party A hangs up: its call released and detached (a postponed order waits without its caller).
  void ReleaseCallingParty(uint32_t order);
  // Whoever narrates hears of each message sent by the calls above, and of each step.
  std::function<void(const char* message, const SendResult& result)> onSent;
  std::function<void(const std::string& line)> onSay;

  // Message to the order's blank.
  SendResult Send(uint32_t order, int32_t code, RecordBuilder& record);
  SendResult SendBare(uint32_t order, int32_t code);  // without a record
  // The blank's saved state (MSG_BLANK_SAVE) in Windows-1251; nullopt when refused.
  std::optional<std::string> SavedState(uint32_t order, SendResult* result);
  // Saves the blank's state into the order's database row; a closed order keeps the state it
  // was closed with (a blank loaded again to be looked at writes nothing).
  SendResult StoreOrder(uint32_t order);
  // Replaces the blank by one loaded from the given state text (the operator's entry).
  SendResult ReloadOrder(uint32_t order, const std::string& stateCp1251);
  // Frees the blank (message 1); the order stays in the database.
  SendResult FreeOrder(uint32_t order);
  SendResult FreeHandle(uint32_t handle);
  // Prints the order with its template; the printed text (UTF-8) is kept with the order.
  std::string Print(uint32_t order);
  // A template value asked through message 3 (the name as written in the template).
  TemplateValue TemplateValueOf(uint32_t order, const std::string& name, SendResult* result);

  // ---- What happened ----
  std::vector<RequestEvent> events;           // requests since the last TakeEvents()
  std::vector<std::string> operatorMessages;  // REQ_BLANK_SHOW_MESSAGE texts, UTF-8
  std::vector<RequestEvent> TakeEvents();
  bool formShown = false;
  // Time spent inside the module and inside the host's answers, measured side by side.
  double ModuleSeconds() const;
  double HostSeconds() const;

  // Database errors met while answering the module (a damaged database), in order.
  std::vector<std::string> databaseErrors;
  // Lost connections to the database server (the next statement connects again).
  std::vector<std::string> databaseLost;
  // The talk seconds the account's money pays for, as the host's tariff subsystem last told the
  // order's open tariff service; nullopt when there is no such limit.
  std::optional<int32_t> MoneyLimit(uint32_t order);
  // Charges the accounts could not pay in full (none go below zero).
  const std::vector<QueryAnswerer::Shortfall>& Shortfalls() const { return answerer_.shortfalls; }

  ExchangeDb& Db() { return db_; }
  Harness& Host() { return harness_; }
  // Answers one request as the callback does (for the installed handlers and for tests).
  bool Answer(int32_t code, uint32_t handle, uint8_t* record);

 private:
  bool AnswerModule(int32_t code, uint32_t handle, uint8_t* record, RequestEvent& e);
  bool AnswerSession(int32_t code, SessionModel& s, uint8_t* record, RequestEvent& e);
  bool AnswerCall(int32_t code, CallModel& c, uint8_t* record, RequestEvent& e);
  bool AnswerBlank(int32_t code, OrderModel& o, uint8_t* record, RequestEvent& e);
  bool AnswerConnection(int32_t code, ConnectionModel& c, uint8_t* record, RequestEvent& e);
  bool Duplicate(OrderModel& original, uint8_t* record, RequestEvent& e);
  // Applies the exchange's rule for the command; false when it refuses (the reason goes to the
  // operator).
  bool MoveOrder(OrderModel& o, OrderCommand command, RequestEvent& e);
  // A call of the order released and detached (`what` names the message for the narration).
  void ReleaseCall(uint32_t order, uint32_t call, const char* what);
  uint32_t NewHandle() { return nextHandle_++; }
  SendResult Sent(const char* what, SendResult r);
  void Narrate(const std::string& line);
  SendResult SendRaw(uint32_t handle, int32_t code, void* record);
  uint32_t CreateBlank(OrderModel& o, const std::string& stateCp1251, SendResult* result);
  double Now() const;
  // A money movement for the order inside the module's current command: the database's write
  // transaction is held until the command returns, then the order's saved state is written with
  // it and both are committed.
  void BeginMoneyMove(int64_t orderId);
  void FinishMoneyMove();
  int depth_ = 0;  // messages to the module under way
  bool moneyOpen_ = false;
  std::vector<int64_t> moneyOrders_;

  ExchangeDb& db_;
  Harness harness_;
  QueryAnswerer answerer_;
  std::map<uint32_t, SessionModel> sessions_;
  std::map<uint32_t, CallModel> calls_;
  std::map<uint32_t, ConnectionModel> connections_;
  std::map<uint32_t, OrderModel> orders_;
  uint32_t currentSession_ = 0;
  uint32_t nextHandle_ = 100;
  // Side-by-side timing: which side runs now, and since when.
  enum class Side { kHost, kModule };
  void Enter(Side side);
  void Leave();
  std::vector<Side> sides_;
  std::chrono::steady_clock::time_point since_;
  std::chrono::nanoseconds moduleTime_{0}, hostTime_{0};
};

}  // namespace pt::host
