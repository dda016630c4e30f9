// tBlankTarService: the tariff service of one charged conversation. It is opened with the
// tariff subsystem when constructed, then started, updated while the talk runs and finished; it
// keeps the cost so far and the talk seconds the money still allows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/numbers.h"
#include "tariff/tariff_blank.h"

namespace pt {

struct tChargeInfo;

// The states of a tariff service.
enum TarServiceState : uint8_t {
  kTarServiceNone = 0,  // the opening failed; the owner frees the object
  kTarServiceOpened = 1,
  kTarServiceStarted = 2,
  kTarServiceFixed = 3,  // started with the services fixed
};

// What a saved state keeps of an open service, so that a blank loaded from the state goes on
// with the same service (and the same talk) instead of opening a second one.
struct tSavedTarService {
  int32_t ServiceId = 0;
  uint8_t State = kTarServiceNone;
  int32_t UpdatePeriod = 0;
  int32_t PermittedSeconds = 0;
  Money Cost = 0;
  double LastTime = 0.0;
  int32_t Duration = -1;  // of the last update; -1 when none was sent
  std::string Services;   // the services text last given
};

class tBlankTarService {
 public:
  // Opens the service (function 30) for `blank`, which outlives it. The time is cut to the
  // second. The state says whether the opening succeeded.
  template <TariffBlankLike Blank>
  tBlankTarService(Blank& blank, int32_t mode, int32_t tariffKind, double time,
                   std::string_view tariffNumber, std::string_view calledNumber,
                   std::string_view services, int32_t channel)
      : tBlankTarService(std::make_unique<tTariffBlankOf<Blank>>(blank), mode, tariffKind, time,
                         tariffNumber, calledNumber, services, channel) {}
  tBlankTarService(std::unique_ptr<tTariffBlank> blank, int32_t mode, int32_t tariffKind,
                   double time, std::string_view tariffNumber, std::string_view calledNumber,
                   std::string_view services, int32_t channel);
  // Takes over a service opened earlier (by a blank saved since): nothing is asked of the
  // tariff subsystem.
  template <TariffBlankLike Blank>
  tBlankTarService(Blank& blank, const tSavedTarService& saved)
      : tBlankTarService(std::make_unique<tTariffBlankOf<Blank>>(blank), saved) {}
  tBlankTarService(std::unique_ptr<tTariffBlank> blank, const tSavedTarService& saved);
  virtual ~tBlankTarService();
  tBlankTarService(const tBlankTarService&) = delete;
  tBlankTarService& operator=(const tBlankTarService&) = delete;

  // Function 40, only in state 1 (else false, not sent). `time` is cut to the second; with
  // `reserveOnly` the service is started without a start time. Success: state 2.
  virtual bool StartService(int32_t channel, int32_t value, double time,
                            std::string_view tariffNumber, std::string_view services,
                            bool reserveOnly);
  // Function 50, only in state 2 or 3 (else false, not sent). Without `force` and `fix`, when
  // the last update had no fix flag and the same duration, services and value, its answer is
  // given again without a query. Success: state 3 with `fix`, else 2.
  virtual bool UpdateService(int32_t duration, bool fix, std::string_view services, int32_t value,
                             bool force);
  // Function 60, in any state. Success keeps the final cost; the state does not change.
  virtual bool FinishService(int32_t duration, int32_t closeCode, std::string_view services,
                             int32_t value);
  // Whether the host answered the last close at all (a refusal is an answer; a host that could
  // not be reached is not).
  bool CloseAnswered() const { return closeAnswered_; }

  // The call's charging data (REQ_CALL_GET_CHARGE_INFO), passed on when the service finishes.
  void SetChargeInfo(int32_t chargeNumber2, int32_t chargeNumber,
                     const std::array<uint8_t, 8>& chargeValue, double endTime);
  void SetChargeInfo(const tChargeInfo& info);
  // End time := now.
  void StampEnd();

  // What a saved state keeps of this service.
  tSavedTarService Saved() const;

  uint8_t GetState() const { return state_; }
  bool IsActive() const { return state_ == kTarServiceStarted || state_ == kTarServiceFixed; }
  int32_t GetServiceId() const { return serviceId_; }
  int32_t GetUpdatePeriod() const { return updatePeriod_; }
  int32_t GetPermittedSeconds() const { return permittedSeconds_; }
  Money GetCost() const { return cost_; }
  // The services text last given to start, update or finish.
  const std::string& GetServices() const { return update_.services; }
  double GetLastTime() const { return lastTime_; }
  double GetAnswerTime() const { return answerTime_; }
  double GetEndTime() const { return endTime_; }
  int32_t GetChargeNumber() const { return chargeNumber_; }
  int32_t GetChargeNumber2() const { return chargeNumber2_; }
  // Answers kept for the tariff subsystem; the module does not read them.
  int32_t GetAnswer3() const { return answer3_; }
  int32_t GetAnswer4() const { return answer4_; }
  int32_t GetAnswer5() const { return answer5_; }

 private:
  struct UpdateCache {
    bool sent = false;
    int32_t duration = -1;
    bool fix = false;
    std::string services;
    int32_t value = 0;
    bool answer = false;
  };

  std::unique_ptr<tTariffBlank> blank_;
  int32_t serviceId_ = 0;
  int32_t updatePeriod_ = 0;
  int32_t answer3_ = 0;
  int32_t answer4_ = 0;
  int32_t permittedSeconds_ = 0;
  double lastTime_ = 0.0;
  double answerTime_ = 0.0;
  uint8_t state_ = kTarServiceNone;
  Money cost_ = 0;
  int32_t answer5_ = -1;
  std::array<uint8_t, 8> chargeValue_{};
  double endTime_ = 0.0;
  int32_t chargeNumber_ = 0;
  int32_t chargeNumber2_ = 0;
  UpdateCache update_;
  bool closeAnswered_ = false;
};

}  // namespace pt
