// pt-host operator: the operator's workstation as a window around the module's form. A table of
// the orders of the exchange database by queue, the operator's session, the incoming calls
// waiting on their channels, the current call and its talk with a running timer. Everything
// reaches the module through its exports (the Workstation model); the module shows its own form.
// The function keys the form does not handle come to the workstation as key requests:
//   F2 take the waiting call   F3 connect and dial the called party   F4 end the talk
//   F5 attach the waiting call (or call the calling point back) as the order's party A
//   F6 the form's next page, Shift+F6 its previous page (the host's page message)
//   F7 annul   F8 archive   F9 postpone
// A closed order is shown read-only in the module's form; nothing of it is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "exchange/order_life.h"

class QMainWindow;

namespace pt::host {

class ExchangeDb;
class Workstation;

class OperatorDesk {
 public:
  // The host's QApplication must exist before the desk is made.
  OperatorDesk(ExchangeDb& db, const std::string& modulePath);
  ~OperatorDesk();
  OperatorDesk(const OperatorDesk&) = delete;
  OperatorDesk& operator=(const OperatorDesk&) = delete;

  // Starts the module and shows the window; false with the reason in `err`.
  bool Start(std::ostream& err);
  QMainWindow* Window();
  Workstation& Station();

  // What the operator does (the buttons and the function keys call these).
  void OpenSession(int32_t operatorId);
  void CallArrives(int32_t channel, const std::string& callingNumber);  // UTF-8
  bool TakeCall();   // the first waiting call: a new order, the call attached as A, the form
  bool ShowOrder();  // the current order in the module's form
  // An order of the database, double-clicked: a closed one is shown for reading only, an open or
  // postponed one is taken (its calling party attached again while its call still holds).
  bool OpenOrder(int64_t id);
  // The current order gets a calling party: the first waiting call, else a call back to the
  // calling point on the channel of the incoming-calls box.
  bool AttachCaller();
  bool Connect();   // the called party connected and dialled; the talk timer runs
  void TalkTick();  // one second of talk (the timer calls it)
  bool EndTalk();
  bool Archive();
  bool Postpone();
  bool Annul();
  void SaveOrder();  // the current order's state into its database row
  // The operator leaves: a talk is ended (asked first when `ask`), the order in the form is
  // saved as Esc saves it. False when the operator chose to stay.
  bool LeaveDesk(bool ask);
  // Called once the window closed and the desk kept what it held.
  std::function<void()> onClosed;
  void RefreshOrders();
  // Every view (the table, the current call, the buttons, the form) from the exchange's state.
  void RefreshViews();

  // The current order's database id (0: none), the seconds talked, the last line said.
  int64_t CurrentOrderId() const;
  int32_t TalkSeconds() const;
  bool Talking() const;
  std::string LastLine() const;  // UTF-8

  // The function keys of the workstation (the Windows virtual key codes of F1..F12).
  bool HandleKey(uint16_t virtualKey);

 private:
  bool Close(OrderCommand command);
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// pt-host operator --db FILE: the window until the operator closes it; with a picture's file, the
// window drawn offscreen into that PNG picture instead. Answers the exit status.
int RunOperatorWindow(const std::string& dbPath, const std::string& modulePath,
                      const std::string& picture, std::ostream& err);

}  // namespace pt::host
