#pragma once
// The profile kept in a private profile (INI) file:
//
//   ; comment
//   [Configuration]
//   Personal Dictionary=/home/reporter/dict/personal.rtf
//   Job Dictionary 1="/home/reporter/a;b.rtf"
//
// Reading: a line "[name]" opens a section; "key=value" is a setting of the section above it (a
// setting above the first section belongs to none). Names match without regard to case (ASCII),
// the first of repeated keys wins, and sections of one name read as one (in file order). Blanks
// around names and values are not part of them. Every other line (comments, blank lines, text that
// is none of these) is kept as it is. A file that is not text is read as far as it has lines of
// these forms; only the first kMaxProfileBytes are read.
//
// Values: a value is written plain when it reads back so. A value with blanks at either end, a quote (' or ") at its start,
// a ';' or '#' (comment characters of other readers) or a control character is written in double
// quotes, with backslash escapes \\ \" \n \r \t and \xHH. A quoted value whose escapes do not
// parse (written by hand or by another program) reads as the text between its quotes, as a value
// in matching quotes reads on the system the settings come from.
//
// Writing reads the file afresh, changes the one line (or adds the key at the end of the first
// section of its name, or the section at the end of the file), and replaces the file atomically
// (WriteFileAtomically). Lines keep their own endings; added lines take the ending of the file's
// first line.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace lexaport::platform {

// A larger file is no settings file: it is read up to this size and never written over.
inline constexpr std::size_t kMaxProfileBytes = 1 << 20;

class IniProfile final : public IProfile {
 public:
  IniProfile(IFileSystem& files, std::string path);

  // The default when the file, the section or the key is missing or the file cannot be read.
  std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) override;
  // Throws ProfileError (with the file's path and the reason; the file is then unchanged) when the
  // file cannot be read or written, is too large, or a name cannot be stored (empty, blanks at an
  // end, a line break, '=' in a key, ']' in a section).
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override;

  const std::string& Path() const { return path_; }

 private:
  IFileSystem& files_;
  std::string path_;
};

// The value as it is written after "key=", and back.
std::string EncodeProfileValue(const std::string& value);
std::string DecodeProfileValue(std::string_view written);

}  // namespace lexaport::platform
