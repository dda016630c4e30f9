// tBlankTarSession: a blank's tariff session. It builds the tariff queries of the blank (calling
// point, service catalogue, permitted durations, prices), sends them with the blank's database
// key, and keeps the last duration and talk-cost answers to answer repeated questions in a minute.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/numbers.h"
#include "tariff/service_list.h"
#include "tariff/tariff_blank.h"
#include "wire/query_record.h"

namespace pt {

// The states of a tariff session.
enum TarSessionState : uint8_t {
  kTarSessionClosed = 0,
  kTarSessionQueries = 1,
  kTarSessionCharging = 2,
};

// The answer of a talk-cost or services-cost query when no price could be found.
constexpr Money kNoPrice = -10000;

// One item of the item-charges query: an item whose two texts are empty is left out.
struct tItemCharge {
  std::string FirstText;   // at most 64 characters are sent
  std::string SecondText;  // at most 1024 characters are sent
  int32_t FirstValue = 0;
  int32_t SecondValue = 0;
};

class tBlankTarSession {
 public:
  // The session of `blank`, which outlives it.
  template <TariffBlankLike Blank>
  explicit tBlankTarSession(Blank& blank)
      : tBlankTarSession(std::make_unique<tTariffBlankOf<Blank>>(blank)) {}
  explicit tBlankTarSession(std::unique_ptr<tTariffBlank> blank);
  virtual ~tBlankTarSession();
  tBlankTarSession(const tBlankTarSession&) = delete;
  tBlankTarSession& operator=(const tBlankTarSession&) = delete;

  // Function 5. Both caches are emptied first. A time not above 0 is sent as now. On success the
  // session keeps the answered tariff parameter and tariff code.
  virtual bool QueryCallingPoint(int32_t channel, std::string_view callingNumber, double time,
                                 std::string_view routeText, int32_t category, int32_t parameter,
                                 int32_t lineParam, int32_t spare);
  // Function 21 with the session's own 109-byte record. `buffer` holds its size in its first
  // int32; on success min(that size, 109) bytes of the answered record are copied into it.
  virtual bool QuerySessionInfo(void* buffer);
  // Function 70. On success `list` holds one entry per answered item; no list: false, not sent.
  virtual bool QueryServiceList(int32_t blankTypeId, tServiceList* list);
  // Function 71: the talk seconds allowed, 0 when unknown. Not sent (0, result code untouched)
  // without a database key or when the services and the tariff number are both empty.
  virtual int32_t CalcPermittedDuration(int32_t tariffKind, std::string_view services, double time,
                                        std::string_view tariffNumber, int32_t channel,
                                        int32_t mode, int32_t* resultCode);
  // Function 80: the host's answer, 0 when not sent (no key, every text empty) or not answered.
  virtual int32_t QueryItemCharges(int32_t value, double time, const tItemCharge& first,
                                   const tItemCharge& second, int32_t* resultCode);
  // Function 72: the cost of a talk; kNoPrice when unknown or without a database key; 0 without
  // a query when there are no services and no (tariff number or tariff kind 14) with a duration.
  virtual Money CalcTalkCost(int32_t tariffKind, std::string_view services, double time,
                             std::string_view tariffNumber, int32_t channel, int32_t duration,
                             int32_t mode, int32_t* resultCode);
  // Function 31: the cost of the services; 0 when there is nothing to price (services and
  // tariff number empty), kNoPrice without a database key or when the query is not answered.
  virtual Money CalcServicesCost(int32_t tariffKind, std::string_view services, double time,
                                 std::string_view tariffNumber, int32_t firstValue,
                                 int32_t secondValue);

  int64_t GetDbKey();
  // The database index of the key; -1 for the index 15 (none).
  int32_t GetDbIndex();
  int32_t GetTarErrorCode();
  // The calling point's tariff parameter when 0 or more, else the blank's.
  int32_t GetTarParam();
  // The calling point's tariff code when not empty, else the blank's.
  std::string GetTarCode();
  // The host's text for the blank's tariff error code in the blank's database; empty unanswered.
  std::string GetErrorText();

  uint8_t GetState() const { return state_; }
  // The answers of the last successful calling-point query (-1 and empty when none).
  int32_t TariffParam() const { return tariffParam_; }
  const std::string& TariffCode() const { return tariffCode_; }

 protected:
  tTariffBlank& Blank() { return *blank_; }
  void SetState(uint8_t state) { state_ = state; }

 private:
  struct DurationCache {
    int32_t key = -1;  // the tariff kind; -1: empty
    double time = 0.0;
    std::string services;
    std::string tariffNumber;
    int32_t channel = 0;
    int32_t mode = 0;
    int32_t answer = 0;
    int32_t resultCode = 0;
  };
  struct CostCache {
    int32_t key = -1;  // the tariff kind; -1: empty
    double time = 0.0;
    std::string services;
    std::string tariffNumber;
    int32_t channel = 0;
    int32_t duration = 0;
    int32_t mode = 0;
    Money answer = 0;
    int32_t resultCode = 0;
  };

  std::unique_ptr<tTariffBlank> blank_;
  int32_t tariffParam_ = -1;
  std::string tariffCode_;
  uint8_t state_ = kTarSessionClosed;
  QueryRecord info_;
  DurationCache durationCache_;
  CostCache costCache_;
};

}  // namespace pt
