#pragma once
// The user's messages are fixed texts with one place holder ("%s" or "%d") for a path or a count.

#include <string>
#include <string_view>

namespace lexaport {

// `pattern` with its first "%s" or "%d" replaced by `value` (unchanged when it has none).
std::string FillIn(std::string_view pattern, std::string_view value);
// The same with a number, in decimal.
std::string FillIn(std::string_view pattern, int value);
// The same for two place holders, in order.
std::string FillIn(std::string_view pattern, std::string_view first, std::string_view second);

}  // namespace lexaport
