#pragma once
// The kernel's table of mounts (/proc/self/mountinfo) read into entries, apart from the reading
// of the file so that the format's quirks can be checked without a machine that has them.
//
// A line: id parent major:minor root mount-point options [optional fields...] - type source
// super-options. Blanks, tabs, newlines and backslashes in a field are written as octal escapes
// ("\040" for a blank).

#include <string>
#include <vector>

namespace lexaport::platform {

struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string mountPoint;
  std::string type;
  std::string source;  // the device ("/dev/sdb1"), or what the file system names instead
};

// The entries of `text`, in order; lines that do not follow the format are left out.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// A field with its octal escapes ("\040") and hexadecimal ones ("\x20", as /dev/disk/by-label
// writes them) undone.
std::string UnescapeMountField(const std::string& field);

}  // namespace lexaport::platform
