// The exchange's clock while a scenario runs: a date-time that stands still while the workstation
// works and moves only with talks and waits. While a SimulatedClock is alive the process's wall
// clock (CLOCK_REALTIME, where the module and the host read the current date-time) shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pt::host {

class SimulatedClock {
 public:
  // Starts at `epochSeconds` (seconds since 1970, UTC). One clock at a time in a process.
  explicit SimulatedClock(int64_t epochSeconds);
  ~SimulatedClock();  // the real clock again
  SimulatedClock(const SimulatedClock&) = delete;
  SimulatedClock& operator=(const SimulatedClock&) = delete;

  void Advance(int64_t seconds);
  int64_t EpochSeconds() const;

  // Whether a simulated clock runs in this process.
  static bool Active();
  // The local date-time "DD.MM.YYYY HH:NN:SS" (or without the seconds) as seconds since 1970;
  // nullopt when the text is not such a date-time.
  static std::optional<int64_t> ParseLocal(const std::string& text);
  // The real wall clock, whole seconds since 1970.
  static int64_t RealEpochSeconds();
};

}  // namespace pt::host
