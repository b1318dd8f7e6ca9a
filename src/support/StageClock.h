#pragma once
// The one way stage times are taken: a steady clock started at construction, read in seconds.

#include <chrono>

namespace lexaport {

class StageClock {
 public:
  // Seconds since the start or the last lap, and starts the next lap.
  double Lap() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - last_;
    last_ = now;
    return elapsed.count();
  }
  // Seconds since the start or the last lap.
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - last_).count(); }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace lexaport
