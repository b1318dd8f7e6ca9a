#pragma once
// The destination of the media export on this platform: a folder (the mount point of the SD card
// or diskette), kept in the setting "Pelion Source Drive" where the design keeps a drive letter.
// The setting's default "A:" -- or an empty value, or anything that is not an absolute path --
// means that none has been chosen.

#include <string>

#include "platform/DiskService.h"
#include "platform/Profile.h"

namespace lexaport::cli {

inline constexpr const char* kNoDestination =
    "No destination is chosen for the SD card/diskette export. Choose the folder where the card or "
    "diskette is mounted with `lexaport setup --media DIR` (`lexaport setup --list` shows the removable "
    "media mounted now), or give it to this command as `--media DIR`.";

// The stored destination folder, or empty when none is chosen.
std::string StoredMediaFolder(platform::IProfile& profile);

// Why `folder` cannot take the transfer files ("The destination /x does not exist."), or empty.
std::string DestinationProblem(platform::IDiskService& disk, const std::string& folder);

}  // namespace lexaport::cli
