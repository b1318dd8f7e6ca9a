#pragma once
// Dates inside dictionary files are local calendar dates written as year * 10000 + month * 100 +
// day. The clock is an interface so that tests can fix "today".

#include <cstdint>

namespace lexaport::platform {

class IClock {
 public:
  virtual ~IClock() = default;
  virtual std::uint32_t LocalDate() = 0;  // YYYYMMDD
  // Seconds to add to UTC for local time, as in force now (daylight saving included). The
  // directory entries' time fields are local time computed with the offset of the planning.
  virtual std::int32_t LocalOffsetSeconds() = 0;
};

class FixedClock final : public IClock {
 public:
  explicit FixedClock(std::uint32_t date, std::int32_t offsetSeconds = 0) : date_(date), offset_(offsetSeconds) {}
  std::uint32_t LocalDate() override { return date_; }
  std::int32_t LocalOffsetSeconds() override { return offset_; }

 private:
  std::uint32_t date_;
  std::int32_t offset_;
};

}  // namespace lexaport::platform
