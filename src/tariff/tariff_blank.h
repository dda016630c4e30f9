// tTariffBlank: what the tariff session and service need of the blank they serve: its database
// key and the tariff answers the host keeps for it. Any blank class with these four operations
// is served through tTariffBlankOf, so the tariff objects never depend on the blank's class.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

namespace pt {

class tTariffBlank {
 public:
  virtual ~tTariffBlank() = default;
  // The blank's 64-bit database key; -1 when it has none.
  virtual int64_t GetDbKey() = 0;
  virtual int32_t GetTarErrorCode() = 0;
  virtual int32_t GetTarParam() = 0;
  virtual std::string GetTarCode() = 0;
};

template <class Blank>
concept TariffBlankLike = requires(Blank& blank) {
  { blank.GetDbKey() } -> std::convertible_to<int64_t>;
  { blank.GetTarErrorCode() } -> std::convertible_to<int32_t>;
  { blank.GetTarParam() } -> std::convertible_to<int32_t>;
  { blank.GetTarCode() } -> std::convertible_to<std::string>;
};

// Forwards to a blank that outlives it.
template <TariffBlankLike Blank>
class tTariffBlankOf final : public tTariffBlank {
 public:
  explicit tTariffBlankOf(Blank& blank) : blank_(blank) {}
  int64_t GetDbKey() override { return blank_.GetDbKey(); }
  int32_t GetTarErrorCode() override { return blank_.GetTarErrorCode(); }
  int32_t GetTarParam() override { return blank_.GetTarParam(); }
  std::string GetTarCode() override { return blank_.GetTarCode(); }

 private:
  Blank& blank_;
};

}  // namespace pt
