/*
 * Fills message patterns: each FillIn copies the pattern, finds the first "%s" or "%d" and
 * replaces those two characters; the number form uses the number's decimal text.
 */
#include "support/MessageText.h"

namespace lexaport {

namespace {

// Returns the first '%' followed by 's' or 'd', at or after `from`; other '%' signs are skipped,
// so in "50% of %s" the '%' at 2 is passed over and the one at 6 returned.
std::size_t FindPlaceHolder(std::string_view text, std::size_t from) {
  for (std::size_t i = text.find('%', from); i != std::string_view::npos; i = text.find('%', i + 1)) {
    if (i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string FillIn(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  const std::size_t at = FindPlaceHolder(text, 0);
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string FillIn(std::string_view pattern, int value) { return FillIn(pattern, std::to_string(value)); }

std::string FillIn(std::string_view pattern, std::string_view first, std::string_view second) {
  std::string text(pattern);
  const std::size_t at = FindPlaceHolder(text, 0);
  // With no place holder neither value is used.
  if (at == std::string::npos) return text;
  text.replace(at, 2, first);
  // The second place holder is searched after the first value, which may itself contain "%s".
  const std::size_t next = FindPlaceHolder(text, at + first.size());
  // A pattern with only one place holder drops `second`.
  if (next != std::string::npos) text.replace(next, 2, second);
  return text;
}

}  // namespace lexaport
