/*
 * Parses the text of the kernel's mount table into entries and undoes the escapes in its fields.
 * ParseMountInfo unescapes only the mount point, type and source.
 */
#include "platform/MountInfo.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace lexaport::platform {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // An escape needs three characters after the backslash; a shorter tail or any other backslash
    // is copied as it stands. Example: "a\040b" gives "a b".
    if (field[i] == '\\' && i + 3 < field.size()) {
      if (field[i + 1] == 'x' && IsHex(field[i + 2]) && IsHex(field[i + 3])) {
        out += static_cast<char>(std::strtol(field.substr(i + 2, 2).c_str(), nullptr, 16));
        i += 3;
        continue;
      }
      if (IsOctal(field[i + 1]) && IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
        out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> entries;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, mountPoint, options, field;
    // Fields split on whitespace, which is why blanks inside fields must arrive escaped. A line
    // with fewer than six fields is skipped.
    if (!(fields >> id >> parent >> numbers >> root >> mountPoint >> options)) continue;
    bool separated = false;
    // Any number of optional fields are skipped up to the lone "-"; the type and source follow it,
    // and the super-options are ignored.
    while (fields >> field) {
      if (field == "-") {
        separated = true;
        break;
      }
    }
    MountEntry entry;
    if (!separated || !(fields >> entry.type >> entry.source)) continue;
    // Example: "98:0" gives major 98 and minor 0; a numbers field without the colon drops the
    // line.
    if (std::sscanf(numbers.c_str(), "%u:%u", &entry.major, &entry.minor) != 2) continue;
    entry.mountPoint = UnescapeMountField(mountPoint);
    entry.type = UnescapeMountField(entry.type);
    entry.source = UnescapeMountField(entry.source);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace lexaport::platform
