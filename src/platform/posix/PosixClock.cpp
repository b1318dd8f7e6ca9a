/*
 * A clock that reads the system's local time, giving today's date as a decimal number and the
 * current offset from UTC in seconds. Both values come from localtime_r on the current time.
 */
#include <ctime>

#include "platform/Native.h"

namespace lexaport::platform {
namespace {

class PosixClock final : public IClock {
 public:
  std::uint32_t LocalDate() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The year, month and day are
    // packed as decimal digits in the form YYYYMMDD.
    return static_cast<std::uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
  }
  std::int32_t LocalOffsetSeconds() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC, so zones west of UTC give a negative value.
    return static_cast<std::int32_t>(local.tm_gmtoff);  // includes daylight saving when in force
  }
};

}  // namespace

IClock& SystemClock() {
  // A function-local static, built on the first call and shared by every caller afterwards.
  static PosixClock instance;
  return instance;
}

}  // namespace lexaport::platform
