#include "dict/ConversionArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace lexaport {
namespace {

bool Within(const void* p, const std::uint8_t* begin, std::size_t size) {
  const std::less_equal<const void*> le;
  return le(begin, p) && le(p, begin + size);
}

// The pointer array takes the end of the text's memory when the sort's work area fits in front
// of it, and the two never overlap; otherwise it goes to the heap and the work area is all the
// memory.
TEST(ConversionArena, PointerArrayAtTheEndWhenTheWorkAreaFitsBeforeIt) {
  constexpr std::size_t kSize = 1000;
  for (const std::size_t workAreaBytes : {std::size_t{0}, std::size_t{500}, std::size_t{900}}) {
    SCOPED_TRACE(workAreaBytes);
    auto memory = std::make_unique<std::uint8_t[]>(kSize);
    const std::uint8_t* base = memory.get();
    ConversionArena arena(std::move(memory), kSize);
    const auto pointers = arena.PointerArray(50, workAreaBytes);  // 400 bytes
    ASSERT_NE(pointers.data(), nullptr);
    ASSERT_EQ(pointers.size(), 50u);
    const auto work = arena.WorkArea();
    if (400 + alignof(const std::uint8_t*) + workAreaBytes <= kSize) {
      EXPECT_TRUE(Within(pointers.data(), base, kSize));
      EXPECT_TRUE(Within(pointers.data() + pointers.size(), base, kSize));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pointers.data()) % alignof(const std::uint8_t*), 0u);
      EXPECT_EQ(work.data(), base);
      EXPECT_LE(static_cast<const void*>(work.data() + work.size()), static_cast<const void*>(pointers.data()));
      EXPECT_GE(work.size(), workAreaBytes);
    } else {
      EXPECT_FALSE(Within(pointers.data(), base, kSize));
      EXPECT_EQ(work.data(), base);
      EXPECT_EQ(work.size(), kSize);
    }
    for (auto& p : pointers) p = base;  // the whole array is writable
  }
}

}  // namespace
}  // namespace lexaport
