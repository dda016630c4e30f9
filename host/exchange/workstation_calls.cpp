// The exchange's calls as the workstation drives them through the module: party A rings in and
// is attached to an order, the called party is connected and talks, the parties hang up. Each
// message sent is told to `onSent` and each step to `onSay`, for whoever narrates.
#include <string>

#include "exchange/workstation.h"
#include "link/code_page.h"
#include "link/comma_list.h"
#include "link/name_values.h"
#include "link/record_io.h"

namespace pt::host {

// Takes the result by value and hands it back unchanged, so a Send can be wrapped in place; by the
// time onSent hears of the message, the module has already returned from it.
SendResult Workstation::Sent(const char* what, SendResult r) {
  if (onSent) onSent(what, r);
  return r;
}

void Workstation::Narrate(const std::string& line) {
  if (onSay) onSay(line);
}

// The call is stored already connected (state 2), and lineData is set only when a calling number
// is given. Without a current session the call is still added and its handle returned.
uint32_t Workstation::CallArrives(int32_t channel, const std::string& callingNumber) {
  CallModel c;
  c.party = 'A';
  c.state = 2;
  c.channel = channel;
  c.ani = callingNumber;
  c.lineData = !callingNumber.empty();
  c.time = Now();
  const uint32_t handle = AddCall(c);
  if (SessionModel* session = Session(CurrentSession())) session->currentCall = handle;
  return handle;
}

// On attach the order holds the call before the message goes out, so a request the module makes
// while handling it meets the new state; on detach the slot is cleared only afterwards. The call's
// own party picks the slot: 'B' means callB, anything else callA.
SendResult Workstation::AttachCall(uint32_t order, uint32_t call, bool attach) {
  OrderModel* o = Order(order);
  CallModel* c = Call(call);
  if (o == nullptr || c == nullptr) return SendResult{false, PT_RC_NO_OBJECT};
  if (attach) (c->party == 'B' ? o->callB : o->callA) = call;
  RecordBuilder r(PT_SIZE_BLANK_VALUE);
  r.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(call));
  const SendResult sent =
      Sent(attach ? "MSG_BLANK_ATTACH_CALL" : "MSG_BLANK_DETACH_CALL",
           Send(order, attach ? PT_MSG_BLANK_ATTACH_CALL : PT_MSG_BLANK_DETACH_CALL, r));
  if (!attach) {
    // Looked up again because the order may have changed while the module had control.
    o = Order(order);
    if (o != nullptr) (c->party == 'B' ? o->callB : o->callA) = 0;
  }
  return sent;
}

// Runs the steps in the order the blank must hear them: attach, permission to connect, dialling,
// answer, permission to talk, talk start. Once the call exists, every early return goes through
// ReleaseCalledParty, so no channel or connection stays with the order.
Workstation::Connected Workstation::ConnectCalledParty(uint32_t order, int32_t channel,
                                                       const std::optional<std::string>& number) {
  Connected out;
  OrderModel* o = Order(order);
  if (o == nullptr) {
    out.why = "there is no such order";
    return out;
  }
  // The called party's call on a free channel.
  CallModel b;
  b.party = 'B';
  b.channel = channel;
  b.time = Now();
  // The number to dial: the first entry of the blank's dial list for party B, else the first of
  // the order's phones.
  RecordBuilder list(PT_SIZE_BLANK_GET_DIAL_LIST);
  // The record goes both ways: the party is written in, and the module's list is read back from
  // the same buffer.
  list.U8(PT_M_BLANK_GET_DIAL_LIST_PARTY, 'B');
  const SendResult listed =
      Sent("MSG_BLANK_GET_DIAL_LIST", Send(order, PT_MSG_BLANK_GET_DIAL_LIST, list));
  const size_t listAt = PT_M_BLANK_GET_DIAL_LIST_LIST;
  const size_t first = listAt + PT_DIAL_LIST_ENTRIES;
  // The count is tested before the first entry is copied. The entry is kept whole as the dial
  // address, and its number is converted from Windows-1251 because dialledNumber is UTF-8.
  if (listed.ok && list.GetI32(listAt + PT_DIAL_LIST_COUNT) > 0) {
    b.dialAddress.assign(list.data() + first, list.data() + first + PT_DIAL_ADDRESS_SIZE);
    RecordView entry(b.dialAddress.data(), b.dialAddress.size());
    b.dialledNumber = Cp1251ToUtf8(entry.ShortText(PT_DIAL_NUMBER, PT_DIAL_NUMBER_CHARS));
  } else if (auto state = SavedState(order, nullptr)) {
    // The phones are a comma list under the name 10 in the saved state; a value of 812,495 would
    // dial 812.
    const auto phones = SplitCommaList(NameValueList(*state).Value("10"));
    if (!phones.empty()) b.dialledNumber = Cp1251ToUtf8(phones.front());
  }
  // A number given by the caller wins over both sources; an empty one given here ends in the
  // refusal below.
  if (number) b.dialledNumber = *number;
  if (b.dialledNumber.empty()) {
    // No channel is seized without a number to dial.
    out.why = "the order has no number to dial";
    Narrate("    " + out.why + ": no channel is taken");
    return out;
  }
  const uint32_t call = AddCall(b);
  out.call = call;
  o = Order(order);
  o->callB = call;
  Narrate("    the exchange takes channel " + std::to_string(b.channel) + " for call " +
          std::to_string(call) + " to " + b.dialledNumber);
  RecordBuilder attach(PT_SIZE_BLANK_VALUE);
  attach.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(call));
  Sent("MSG_BLANK_ATTACH_CALL", Send(order, PT_MSG_BLANK_ATTACH_CALL, attach));
  RecordBuilder can(PT_SIZE_BLANK_VALUE);
  can.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(call));
  const SendResult asked =
      Sent("MSG_BLANK_CAN_CONNECT_CALL", Send(order, PT_MSG_BLANK_CAN_CONNECT_CALL, can));
  // The answer replaces the call handle in the same field. A failed send may leave the nonzero
  // handle there, so the result is tested before the value.
  if (!asked.ok || can.GetI32(PT_M_BLANK_VALUE) == 0) {
    Narrate("    the module does not let party B be connected; the exchange releases the call");
    // Separates a module that answered no from one whose message failed; in the second case rc
    // carries the reason.
    out.answered = asked.ok;
    out.why = "the module refused to connect the called party";
    out.rc = asked.rc;
    ReleaseCalledParty(order);
    return out;
  }
  o = Order(order);
  o->connection = AddConnection(0);
  Narrate("    connection " + std::to_string(o->connection) + " set up; dialling");
  Sent("MSG_BLANK_DIAL_START", SendBare(order, PT_MSG_BLANK_DIAL_START));
  // The message below carries only the handle, so the call must already read as connected when the
  // module hears of it.
  Call(call)->state = 2;
  RecordBuilder state(PT_SIZE_BLANK_VALUE);
  state.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(call));
  Narrate("    party B answers");
  Sent("MSG_BLANK_CALL_STATE", Send(order, PT_MSG_BLANK_CALL_STATE, state));
  Sent("MSG_BLANK_DIAL_END", SendBare(order, PT_MSG_BLANK_DIAL_END));
  RecordBuilder start(PT_SIZE_BLANK_VALUE);
  const SendResult may =
      Sent("MSG_BLANK_CAN_START_TALK", Send(order, PT_MSG_BLANK_CAN_START_TALK, start));
  if (!may.ok || start.GetI32(PT_M_BLANK_VALUE) == 0) {
    Narrate("    the module does not let the talk start; the exchange releases the call");
    out.answered = true;
    out.why = "the module refused the talk";
    ReleaseCalledParty(order);
    return out;
  }
  o = Order(order);
  // Set before the talk starts: the check after the message takes a state other than 1 to mean
  // that the connection was broken meanwhile.
  Connection(o->connection)->state = 1;
  Sent("MSG_BLANK_TALK_START", SendBare(order, PT_MSG_BLANK_TALK_START));
  o = Order(order);
  const ConnectionModel* c = o != nullptr ? Connection(o->connection) : nullptr;
  if (c == nullptr || c->state != 1) {
    Narrate("    the module broke the connection as the talk started");
    out.answered = true;
    out.why = "the module broke the connection";
    ReleaseCalledParty(order);
    return out;
  }
  // Set only once the connection has outlived the start message; EndTalk chooses its path by this
  // flag.
  o->talking = true;
  out.connected = true;
  out.answered = true;
  return out;
}

// The connection is closed and forgotten before any message goes out, so the blank hears of the
// release with the talk already over on the host's side.
void Workstation::ReleaseCalledParty(uint32_t order) {
  OrderModel* o = Order(order);
  if (o == nullptr) return;
  if (ConnectionModel* c = Connection(o->connection)) c->state = 0;
  o->connection = 0;
  o->talking = false;
  ReleaseCall(order, o->callB, "MSG_BLANK_CALL_STATE (party B released)");
}

void Workstation::ReleaseCallingParty(uint32_t order) {
  const OrderModel* o = Order(order);
  if (o != nullptr) ReleaseCall(order, o->callA, "MSG_BLANK_CALL_STATE (party A released)");
}

// The handle is passed by value, so it stays usable after the detach clears the order's slot. An
// unknown call sends nothing, which lets callers pass an empty slot.
void Workstation::ReleaseCall(uint32_t order, uint32_t call, const char* what) {
  CallModel* c = Call(call);
  if (c == nullptr) return;
  // The exchange releases the call and tells the blank; the call is then no longer the order's.
  c->state = 0;
  RecordBuilder state(PT_SIZE_BLANK_VALUE);
  state.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(call));
  Sent(what, Send(order, PT_MSG_BLANK_CALL_STATE, state));
  AttachCall(order, call, false);
  // The blank does not look at its form when a call leaves it: the exchange asks the form to
  // follow (the phones may be edited again once the called party is gone).
  Sent("MSG_BLANK_UPDATE_FORM_STATE", SendBare(order, PT_MSG_BLANK_UPDATE_FORM_STATE));
}

// Ends the talk but leaves call B attached, with state 0. A second EndTalk then finds talking
// false and callB still set, and goes through ReleaseCalledParty, which detaches it.
void Workstation::EndTalk(uint32_t order) {
  OrderModel* o = Order(order);
  if (o == nullptr) return;
  if (!o->talking) {
    Narrate("  the order has no talk to end");
    if (o->callB != 0 || o->connection != 0) ReleaseCalledParty(order);
    return;
  }
  Narrate("  the parties hang up");
  RecordBuilder end(PT_SIZE_BLANK_TALK_END);
  Sent("MSG_BLANK_TALK_END", Send(order, PT_MSG_BLANK_TALK_END, end));
  o = Order(order);
  o->talking = false;
  if (CallModel* b = Call(o->callB)) {
    b->state = 0;
    RecordBuilder state(PT_SIZE_BLANK_VALUE);
    state.I32(PT_M_BLANK_VALUE, static_cast<int32_t>(o->callB));
    Sent("MSG_BLANK_CALL_STATE (party B released)", Send(order, PT_MSG_BLANK_CALL_STATE, state));
  }
  // The connection is closed last, after the blank has heard both the talk's end and the release.
  o = Order(order);
  if (ConnectionModel* c = Connection(o->connection)) c->state = 0;
  o->connection = 0;
}

}  // namespace pt::host
