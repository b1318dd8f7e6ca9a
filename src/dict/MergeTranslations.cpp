/*
 * Merges the translations of two entries that share an outline. Each translation is first checked
 * to be well formed, then split into alternatives. The alternatives of y that equal one of x are
 * dropped, and the rest are written out behind code 2 markers with a closing code 3. Scanning goes
 * item by item through TranslationItems, so NextAlternativeLength, IsWellFormedTranslation and
 * SplitAlternatives agree on where each item starts.
 */
#include "dict/MergeTranslations.h"

#include <algorithm>
#include <cstring>

#include "steno/EntryRecord.h"
#include "steno/TranslationCode.h"
#include "support/ByteOrder.h"

namespace lexaport {
namespace {

std::span<const std::uint8_t> TranslationOf(const std::uint8_t* record) {
  const EntryRecordView view(record);
  return {view.Translation(), static_cast<std::size_t>(view.TranslationLength())};
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

std::size_t NextAlternativeLength(const std::uint8_t* cursor, std::size_t remaining) {
  // A cursor on the first code 2 of "2 their 2 there 3" starts the scan at "their" and returns its
  // length, stopping at the second code 2.
  const std::size_t start = (remaining > 0 && cursor[0] == code::kAlternative) ? 1 : 0;
  // No underflow: start is 1 only when remaining is above 0.
  TranslationItems items(cursor + start, remaining - start);
  while (!items.AtEnd() && items.First() != code::kAlternative && items.First() != code::kGroupEnd) items.Next();
  return items.Position();
}

bool IsWellFormedTranslation(const std::uint8_t* translation, std::size_t length) {
  bool groupOpen = false;
  for (TranslationItems items(translation, length); !items.AtEnd(); items.Next()) {
    const std::uint8_t first = items.First();
    if (first == code::kAlternative) {
      // Only a code 2 at position 0 opens a group; any later one is allowed only while that group
      // is open.
      if (items.Position() == 0) {
        groupOpen = true;
      } else if (!groupOpen) {
        return false;
      }
    } else if (first == code::kGroupEnd) {
      if (groupOpen) {
        // The closing code 3 must be the last byte, so nothing can follow a closed group.
        if (items.Position() != length - 1) return false;
        groupOpen = false;
      }
    } else if (first == code::kBlock) {
      if (items.Available() < 2 || items.Item()[1] != code::kMergeableBlock) return false;
    }
    if (!items.Whole()) return false;
  }
  // A group opened at position 0 but never closed at the last byte is not well formed.
  return !groupOpen;
}

std::vector<std::span<const std::uint8_t>> SplitAlternatives(std::span<const std::uint8_t> translation) {
  std::vector<std::span<const std::uint8_t>> alternatives;
  const std::uint8_t* t = translation.data();
  const std::size_t length = translation.size();
  std::size_t cursor = 0;
  while (cursor < length) {
    if (t[cursor] == code::kGroupEnd) {
      if (cursor == length - 1) break;
      ++cursor;
      continue;
    }
    // The marker byte is left out of the span, and the cursor moves past the marker and the run
    // onto the next code 2, code 3 or the end.
    const std::size_t marker = t[cursor] == code::kAlternative ? 1 : 0;
    const std::size_t run = NextAlternativeLength(t + cursor, length - cursor);
    // Adjacent markers, as in "2 2 x 3", give an empty run that is not kept.
    if (run > 0) alternatives.push_back(translation.subspan(cursor + marker, run));
    cursor += marker + run;
  }
  return alternatives;
}

std::size_t MergeTranslations(std::span<const std::uint8_t> x, std::span<const std::uint8_t> y,
                              std::vector<std::uint8_t>& out) {
  out.clear();
  if (!IsWellFormedTranslation(x.data(), x.size()) || !IsWellFormedTranslation(y.data(), y.size())) return 0;
  const auto fromX = SplitAlternatives(x);
  auto fromY = SplitAlternatives(y);
  for (const auto& alternative : fromX) {
    auto same = std::find_if(fromY.begin(), fromY.end(),
                             [&](const std::span<const std::uint8_t>& other) { return SameBytes(alternative, other); });
    // Only the first match is erased, so each alternative of x cancels at most one equal
    // alternative of y.
    if (same != fromY.end()) fromY.erase(same);
  }
  // With x and y both the plain translation "the", fromX holds 1 and fromY 0, so no merge takes
  // place.
  if (fromX.size() + fromY.size() < 2) return 0;

  // 1 for the closing code 3, plus one marker byte per alternative. For example, "their" and
  // "there" give 1 + 6 + 6 = 13.
  std::size_t length = 1;
  for (const auto& alternative : fromX) length += 1 + alternative.size();
  for (const auto& alternative : fromY) length += 1 + alternative.size();
  out.reserve(length);
  const auto append = [&out](const std::vector<std::span<const std::uint8_t>>& alternatives) {
    for (const auto& alternative : alternatives) {
      out.push_back(code::kAlternative);
      out.insert(out.end(), alternative.begin(), alternative.end());
    }
  };
  append(fromX);
  append(fromY);
  out.push_back(code::kGroupEnd);
  return out.size();
}

std::size_t MergeTranslations(const std::uint8_t* recordX, const std::uint8_t* recordY, std::vector<std::uint8_t>& out) {
  return MergeTranslations(TranslationOf(recordX), TranslationOf(recordY), out);
}

}  // namespace lexaport
