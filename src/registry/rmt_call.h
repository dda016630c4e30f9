// tRMTCall: the module's object for a call of the host (party A or B of an order), keyed in the
// registry by the host's handle and created on first use. Its operations are call requests; an
// unanswered request gives the documented default. It caches the last dial address read or set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "registry/dial_address.h"
#include "registry/internal_class.h"

namespace pt {

// The charging data of a call, handed whole to the tariff service; all 0 and
// Answered false when the host does not answer.
struct tChargeInfo {
  bool Answered = false;
  int32_t ChargeNumber2 = 0;       // offset 9
  int32_t ChargeNumber = 0;        // offset 13
  std::array<uint8_t, 8> Value{};  // offset 17, carried as is
  double EndTime = 0.0;            // offset 25
};

class tRMTCall : public tInternalClass {
 public:
  explicit tRMTCall(uint32_t handle) : tInternalClass(handle) {}

  int32_t GetKind();            // 0
  uint8_t GetCallState();       // 0; 2 means the party is connected
  uint8_t GetSelectFlag();      // 0
  char GetParty();              // 'A' or 'B'; a blank when unanswered
  int32_t GetLineParam();       // -1
  double GetCallTime();         // -1.0
  int32_t GetChannel();         // -1
  std::string GetDialNumber();  // at most 128 characters; empty
  int32_t GetAddrId1();         // -1
  int32_t GetAddrId2();         // -1
  int32_t HasLineData();        // nonzero: the call carries calling-line data; 0
  int32_t GetCategory();        // -1
  std::string GetRouteText();   // at most 128 characters; empty
  std::string GetAni();         // at most 128 characters; empty
  // The free information text, cut at its first NUL; empty.
  std::string GetInfoText();
  // True with the four values when answered; false with all values 0.
  bool GetChargeInfo(tChargeInfo& info);
  tChargeInfo GetChargeInfo();

  bool SetCallParam(int32_t value);
  bool SetFlag18(uint8_t value);
  bool SetFlag1D(uint8_t value);
  bool ReleaseCall();
  bool ResetCall();

  // Refreshes the cached dial address from the host and returns a copy of it;
  // none, with the cache unchanged, when unanswered or marked empty.
  std::optional<tDialAddress> GetDialAddress();
  // Sends `entry` (nullptr: clears the call's address). The entry's channel
  // is first set, in the caller's entry itself: -1 for a call of kind 0, 11
  // or 12, else the call's channel; the cache takes the entry sent.
  bool SetDialAddress(tDialAddress* entry);
  // The last dial address read or set (all 0 before the first).
  const tDialAddress& CachedDialAddress() const { return FDialAddress; }

 private:
  int32_t AskInt(int32_t code, int32_t fallback);
  uint8_t AskByte(int32_t code, uint8_t fallback);
  std::string AskText(int32_t code);
  bool SetInt(int32_t code, int32_t value);

  tDialAddress FDialAddress;
};

}  // namespace pt
