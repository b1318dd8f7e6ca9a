#pragma once
// PelionExportedFileInfoStruct: one writer dictionary file the conversion job hands to the export.
// The list the export takes holds the personal dictionary first (when it is sent), then the job
// dictionaries in the order of the selection.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lexaport {

// The name that marks the personal dictionary (compared without regard to case).
inline constexpr const char* kPersonalDictionaryName = "perdict$";
// `name` and `path` hold at most this many characters (they fill 260-character fields on the
// writer's side, the terminating zero included).
inline constexpr std::size_t kExportedTextMax = 259;

struct PelionExportedFileInfoStruct {
  std::string name;        // "perdict$" for the personal dictionary, else the source's base name
  std::string path;        // the writer dictionary file on this computer
  std::uint32_t kind = 0;  // kKindPersonal (4) or kKindJob (5), WriterDirEntry.h

  friend bool operator==(const PelionExportedFileInfoStruct&, const PelionExportedFileInfoStruct&) = default;
};

// Whether `entry` is the personal dictionary: its name is "perdict$", without regard to case.
bool IsPersonalDictionary(const PelionExportedFileInfoStruct& entry);

}  // namespace lexaport
