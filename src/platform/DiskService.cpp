#include "platform/DiskService.h"

#include <algorithm>
#include <cstddef>

namespace lexaport::platform {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool FatNameMatches(const std::string& pattern, const std::string& name) {
  // Greedy match with one backtrack point, the last '*' seen: linear enough for file names and
  // without the exponential cases of a recursive match.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string::npos;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<std::uint64_t> CapacityLimitedDiskService::FreeSpace(const std::string& folder) {
  const auto reported = inner_.FreeSpace(folder);
  const auto used = inner_.SizeOfFiles(folder);
  if (!reported || !used) return std::nullopt;
  const std::uint64_t left = *used >= capacity_ ? 0 : capacity_ - *used;
  return std::min(*reported, left);
}

}  // namespace lexaport::platform
