/*
 * Recognises the personal dictionary by its name, ignoring case.
 */
#include "export/ExportedFileInfo.h"

#include <cctype>
#include <cstring>

namespace lexaport {

bool IsPersonalDictionary(const PelionExportedFileInfoStruct& entry) {
  const std::size_t length = std::strlen(kPersonalDictionaryName);
  if (entry.name.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    // Only the entry is lowered, so the constant must be lowercase; the cast keeps tolower defined
    // for negative chars.
    if (std::tolower(static_cast<unsigned char>(entry.name[i])) != kPersonalDictionaryName[i]) return false;
  }
  return true;
}

}  // namespace lexaport
