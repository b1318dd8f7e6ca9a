/*
 * Turns the stored "Pelion Source Drive" setting into a destination folder and turns a disk
 * service's folder check into a message for the user. Both functions return an empty string to
 * mean, in turn, that no folder is chosen and that the folder is usable.
 */
#include "cli/MediaDestination.h"

#include "app/Settings.h"

namespace lexaport::cli {

std::string StoredMediaFolder(platform::IProfile& profile) {
  const std::string stored = settings::ReadSourceDrive(profile);
  // An empty value or one not starting with '/' counts as no choice. For example, the default "A:"
  // gives an empty result, while "/media/card" is returned unchanged.
  if (stored.empty() || stored.front() != '/') return std::string();
  return stored;
}

std::string DestinationProblem(platform::IDiskService& disk, const std::string& folder) {
  switch (disk.CheckFolder(folder)) {
    case platform::FolderState::kUsable: return std::string();
    case platform::FolderState::kMissing: return "The destination " + folder + " does not exist.";
    case platform::FolderState::kNotAFolder: return "The destination " + folder + " is not a folder.";
    case platform::FolderState::kNotWritable:
      return "The destination " + folder + " cannot be written to (write-protected or read-only).";
  }
  // Reached only for a FolderState outside the four cases above; it is treated as no problem.
  return std::string();
}

}  // namespace lexaport::cli
