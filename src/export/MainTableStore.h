#pragma once
// The writer's main table as this program last sent it, kept between runs in a state file of 640
// bytes (the two directory entries), so that a jobs-only export after a restart still knows where
// the personal dictionary lies in the writer. Deleting the file forgets it.

#include <optional>
#include <string>

#include "export/ExportPlan.h"
#include "platform/FileSystem.h"
#include "platform/UserInteraction.h"

namespace lexaport {

inline constexpr const char* kMainTableStateFileName = "main-table";

// The table kept in `path`, or none when there is no file. A file that is not 640 bytes, or whose
// records do not describe a main table (signature, kinds, the job table of a size variant), is
// ignored with a notice to the user.
std::optional<MainTable> LoadMainTable(platform::IFileSystem& files, const std::string& path,
                                       platform::IUserInteraction& ui);

// Writes the table to `path` atomically (the old file stays whole when this fails). Throws
// platform::FileError.
void SaveMainTable(platform::IFileSystem& files, const std::string& path, const MainTable& table);

}  // namespace lexaport
