// Helpers shared by the blank tests: building date-times, Windows-1251 texts from UTF-8, and a
// blank kind whose base answers can be steered.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "blank/blank_class.h"
#include "blank/rmt_blank.h"
#include "support/cp1251.h"
#include "support/date_time.h"

namespace pt::test {

// An invalid date fails the calling test but does not stop it, since EXPECT_TRUE lets the code run
// on.
inline double At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int millisecond = 0) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, second, millisecond}, t));
  return t;
}

// Expected texts are compared byte for byte with what a blank returns, so they need its encoding.
inline std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

// A blank kind with steerable answers for the operations the base class leaves to blank kinds.
class ProbeBlank : public tRMTBlank {
 public:
  using tRMTBlank::tRMTBlank;
  int32_t GetTalkLimit() override { return talkLimit; }
  int32_t GetTalkDuration() override { return talkDuration; }
  double GetCost() override { return cost; }
  std::string GetDestNumber() override { return destNumber; }
  int32_t GetPartyValue(char party) override { return party == 'A' ? 11 : party == 'B' ? 22 : 0; }
  // Only records the call. GetPartyValue goes on answering 11 and 22 whatever is set here.
  void SetPartyValue(char party, int32_t value) override {
    lastParty = party;
    lastPartyValue = value;
  }
  void SetTalkDuration(int32_t value) override { talkDuration = value; }

  // Public so that a test can set an answer before a call and read what was set after it.
  // SetTalkDuration and GetTalkDuration share one field.
  int32_t talkLimit = 0;
  int32_t talkDuration = 0;
  double cost = 0;
  std::string destNumber;
  char lastParty = 0;
  int32_t lastPartyValue = 0;
};

class ProbeClass : public tBlankClass {
 public:
  std::shared_ptr<tRMTBlank> Create(uint32_t hostHandle, uint32_t sessionHandle,
                                    int64_t dbKey) const override {
    return std::make_shared<ProbeBlank>(*this, hostHandle, sessionHandle, dbKey);
  }
  int32_t GetTypeId() const override { return 3; }
  const char* GetTypeName() const override { return PT_W1251("Входящий").data(); }
  std::string DescribeState(const char*, int32_t) const override { return {}; }
};

// One instance serves all probes. It is built at the first call and lasts until the program ends,
// so it outlives the blanks made in tests.
inline const ProbeClass& Probe() {
  static const ProbeClass instance;
  return instance;
}

// The default handle 0 makes a detached blank that answers from its own fields. Pass a nonzero
// handle to make it ask the host.
inline std::shared_ptr<ProbeBlank> MakeProbe(uint32_t hostHandle = 0, uint32_t session = 0,
                                             int64_t dbKey = -1) {
  return std::make_shared<ProbeBlank>(Probe(), hostHandle, session, dbKey);
}

}  // namespace pt::test
