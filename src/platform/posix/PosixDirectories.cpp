/*
 * Creates a folder together with any missing parents, and reports why when that fails.
 */
#include <filesystem>
#include <system_error>

#include "platform/Native.h"

namespace lexaport::platform {

bool MakeDirectories(const std::string& path, std::string* reason) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // Success requires the path to be a directory afterwards, so an existing file with that name
  // fails.
  if (!error && std::filesystem::is_directory(path, error)) return true;
  // The reason is only written when the caller passed somewhere to put it.
  if (reason != nullptr) *reason = error ? error.message() : "a file of that name is in the way";
  return false;
}

}  // namespace lexaport::platform
