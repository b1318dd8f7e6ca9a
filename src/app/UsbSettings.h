#pragma once
// The settings of the USB transfer, in section "Configuration" of the profile:
//   "Writer USB Id"            VVVV:PPPP (hexadecimal): also take the device with this vendor and
//                              product id for the writer (besides those its descriptors declare)
//   "Writer Response Timeout"  how long to wait for the writer's answer to a command, in
//                              milliseconds (default 30000; the erase of the largest area is the
//                              slowest command)

#include <optional>
#include <string>

#include "platform/Profile.h"
#include "platform/UsbDevice.h"

namespace lexaport::settings {

inline constexpr const char* kWriterUsbIdKey = "Writer USB Id";
inline constexpr const char* kResponseTimeoutKey = "Writer Response Timeout";

// The id stored, or none when the key is missing or empty. A value that is not an id gives none
// and `problem` (a sentence for the user).
std::optional<platform::UsbId> ReadWriterUsbId(platform::IProfile& profile, std::string& problem);

// The time-out stored, or the default when the key is missing or empty. A value that is not a
// whole number of milliseconds from 1 to 3600000 gives the default and `problem`.
unsigned ReadResponseTimeout(platform::IProfile& profile, std::string& problem);

}  // namespace lexaport::settings
