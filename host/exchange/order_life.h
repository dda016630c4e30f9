// The life of an order at the exchange: new -> in service -> postponed, archived or annulled.
// A postponed order may be taken again; an archived or annulled order is closed and is not
// archived, annulled or postponed again. Answers where a command takes an order, or why not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/exchange_db.h"

namespace pt::host {

// The statuses the exchange keeps with an order (the blank's own status numbers).
enum OrderStatus : int32_t {
  kStatusNew = -1,
  kStatusPostponed = 1,
  kStatusInService = 2,
  kStatusArchived = 5,
  kStatusAnnulled = 6
};

// What an operator, a scenario or the module asks of an order.
enum class OrderCommand {
  kTake,        // the operator takes the order into the form
  kArchive,     // REQ_BLANK_ARCHIVATE or the workstation's archive command
  kAnnul,       // REQ_BLANK_ANNULATE or the workstation's annul command
  kPostpone,    // REQ_BLANK_POSTPONE or the workstation's postpone command
  kBackToOpen,  // REQ_SESSION_TO_OPEN_QUEUE: the form let the order go (Esc)
};

// Where the command leaves the order. `moves` false with a `refusal` when the exchange does not
// allow it; `moves` false without one when the order simply stays where it is.
struct OrderMove {
  bool moves = false;
  Queue queue = Queue::kOpen;
  int32_t status = kStatusNew;
  std::string refusal;  // UTF-8, for the operator
};

OrderMove NextOrderMove(int32_t status, OrderCommand command);

bool IsClosedStatus(int32_t status);
// "new", "in service", "postponed", "archived", "annulled"; the number for any other status.
std::string OrderStatusName(int32_t status);
std::string_view OrderCommandName(OrderCommand command);

}  // namespace pt::host
