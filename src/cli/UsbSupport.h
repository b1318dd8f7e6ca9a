#pragma once
// What the commands that reach the writer over USB share: the writer's id from --usb-device or the
// settings, the response time-out, the trace switch, and the udev rule that gives a user access.

#include <optional>
#include <string>
#include <vector>

#include "export/PelionUsb.h"
#include "platform/Profile.h"
#include "platform/UsbDevice.h"

namespace lexaport::cli {

// The trace lines of the USB transport go to standard output when this is set to 1.
inline constexpr const char* kTraceEnvironment = "LEXAPORT_TRACE_USB";

struct UsbCommandLine {
  std::string usbDevice;  // --usb-device VVVV:PPPP; empty: the setting "Writer USB Id"
  bool trace = false;     // --trace-usb
};

// The id named on the command line or in the settings. False, after a message on standard error,
// when --usb-device is not an id (a wrong setting is only reported).
bool WriterIdFor(const UsbCommandLine& line, platform::IProfile& profile, std::optional<platform::UsbId>& id);

// The connection's settings for this run: the id, the response time-out from the settings, the
// trace when asked for on the command line or in the environment.
UsbConnectionSettings ConnectionSettingsFor(const UsbCommandLine& line, const std::optional<platform::UsbId>& id,
                                            platform::IProfile& profile);

// The udev rules giving the user at the seat access to the devices with these ids (a commented
// example when there are none).
std::string UdevRules(const std::vector<platform::UsbId>& ids);

}  // namespace lexaport::cli
