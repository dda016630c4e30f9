/*
 * Decides where a command takes an order, working from the status number alone. NextOrderMove
 * first sorts out closed orders through IsClosedStatus, then maps the command to a queue and a
 * status; for refusals it builds the operator's text with OrderStatusName. Nothing is stored here:
 * the answer only describes the move.
 */
#include "exchange/order_life.h"

namespace pt::host {

bool IsClosedStatus(int32_t status) {
  return status == kStatusArchived || status == kStatusAnnulled;
}

// NextOrderMove compares these words with its own "archived" and "annulled", so a changed word
// here must be changed there too.
std::string OrderStatusName(int32_t status) {
  switch (status) {
    case kStatusNew:
      return "new";
    case kStatusPostponed:
      return "postponed";
    case kStatusInService:
      return "in service";
    case kStatusArchived:
      return "archived";
    case kStatusAnnulled:
      return "annulled";
    default:
      return std::to_string(status);
  }
}

std::string_view OrderCommandName(OrderCommand command) {
  switch (command) {
    case OrderCommand::kTake:
      return "take";
    case OrderCommand::kArchive:
      return "archive";
    case OrderCommand::kAnnul:
      return "annul";
    case OrderCommand::kPostpone:
      return "postpone";
    case OrderCommand::kBackToOpen:
      return "return to the open queue";
  }
  return "";
}

OrderMove NextOrderMove(int32_t status, OrderCommand command) {
  if (IsClosedStatus(status)) {
    // Taking a closed order or letting it go is no error: it stays closed in its queue, with no
    // refusal text.
    if (command == OrderCommand::kBackToOpen || command == OrderCommand::kTake) return {};
    OrderMove refused;
    // Annulling an archived order gives "the order is archived: a closed order is not annulled".
    const std::string done = command == OrderCommand::kArchive ? "archived"
                             : command == OrderCommand::kAnnul ? "annulled"
                                                               : "postponed";
    // "again" only for what was done to it already.
    refused.refusal =
        OrderStatusName(status) == done
            ? "the order is " + done + " already: it is not " + done + " again"
            : "the order is " + OrderStatusName(status) + ": a closed order is not " + done;
    return refused;
  }
  switch (command) {
    case OrderCommand::kTake:
      return {true, Queue::kOpen, kStatusInService, {}};
    case OrderCommand::kArchive:
      return {true, Queue::kArchived, kStatusArchived, {}};
    case OrderCommand::kAnnul:
      return {true, Queue::kAnnulled, kStatusAnnulled, {}};
    case OrderCommand::kPostpone:
      return {true, Queue::kPostponed, kStatusPostponed, {}};
    case OrderCommand::kBackToOpen:
      // A postponed order stays in its queue until it is taken again.
      if (status == kStatusPostponed) return {};
      // Even an order that was still new comes back as in service.
      return {true, Queue::kOpen, kStatusInService, {}};
  }
  return {};
}

}  // namespace pt::host
