#pragma once
// What an export button runs: the conversion job with the transfers of this machine, over USB to
// the writer or onto the removable medium stored as the destination. The export session (the
// writer's main table as far as the program knows) lives as long as the application.

#include <chrono>
#include <optional>

#include "export/ExportPlan.h"
#include "gui/MainDialog.h"
#include "platform/Clock.h"
#include "platform/DiskService.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/UsbDevice.h"

namespace lexaport::gui {

// The message of "SD card/Disk" while no folder is chosen (the setting holds its default "A:",
// nothing, or no absolute path).
inline constexpr const char* kNoMediaDestination =
    "No destination is chosen for the SD card/diskette export.  Click Setup to choose the folder where the card "
    "or diskette is mounted.";

struct DesktopServices {
  platform::IFileSystem& files;
  platform::IClock& clock;
  platform::IProfile& profile;
  platform::IDiskService& disk;
  ExportSession& session;
  // The USB bus the writer is found on; null where the machine offers none.
  platform::IUsbHost* usbHost = nullptr;
  // In place of the connection's pause before it closes (a writer that is done when it answers).
  std::optional<std::chrono::milliseconds> closePause;
};

ExportJob MakeConversionJob(DesktopServices services);

}  // namespace lexaport::gui
