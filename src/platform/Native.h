#pragma once
// The platform services of the machine the program runs on. Only front ends (the command line,
// the desktop application) call these; the core is handed the interfaces.

#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MemoryStatus.h"

namespace lexaport::platform {

IFileSystem& NativeFileSystem();
IClock& SystemClock();

// Creates the directory `path` and any of its parents that are missing; true when it is there
// (also when it was already). Otherwise false, with the system's words in `reason` (optional).
bool MakeDirectories(const std::string& path, std::string* reason = nullptr);

// The largest resident set this process has had so far, in KiB (0 when the platform cannot say).
std::uint64_t PeakResidentSetKiB();

// The machine's memory figures now, from the kernel (/proc/meminfo and the address-space limit);
// zeros where it cannot say.
MemoryStatus QueryMemoryStatus();

// Makes `folder` (mode 0700) unless it exists, then accepts it only when it is a real folder (not
// a symbolic link) owned by `uid` with no access for group or others; throws TemporaryFolderError
// otherwise. The native file system's TemporaryDirectory() is $TMPDIR (or /tmp) + "/lexaport-<uid>/"
// checked by this for the user running the program.
void EnsurePrivateFolder(const std::string& folder, unsigned uid);

// The settings file: $XDG_CONFIG_HOME/lexaport/lexaport.INI, ~/.config/lexaport/lexaport.INI when
// that is unset or not an absolute path. Its folder is made (0700) when missing; when it cannot be,
// the path is still returned and saving the settings reports the failure.
std::string DefaultProfilePath();

// The folder for what the program keeps between runs besides the settings (the writer's main
// table): $XDG_STATE_HOME/lexaport/, ~/.local/state/lexaport/ when that is unset or not absolute.
// Ends in '/'; made (0700) when missing, as the profile's folder.
std::string StateDirectory();

}  // namespace lexaport::platform
