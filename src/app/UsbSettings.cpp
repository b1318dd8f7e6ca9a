/*
 * Reads the two USB transfer settings from the profile's strings and checks each one; when a
 * stored value cannot be used, a sentence for the user goes into `problem` and the result falls
 * back to none or the default.
 */
#include "app/UsbSettings.h"

#include "app/Settings.h"
#include "export/UsbDeviceModule.h"

namespace lexaport::settings {

namespace {
constexpr unsigned long kLongestTimeoutMs = 3600000;
}

std::optional<platform::UsbId> ReadWriterUsbId(platform::IProfile& profile, std::string& problem) {
  const std::string value = profile.GetString(kSection, kWriterUsbIdKey, "");
  if (value.empty()) return std::nullopt;
  const auto id = platform::ParseUsbId(value);
  if (!id) {
    problem = std::string("The setting \"") + kWriterUsbIdKey + "\" (\"" + value +
              "\") is not a vendor and product id of the form VVVV:PPPP; it is not used.";
  }
  return id;
}

unsigned ReadResponseTimeout(platform::IProfile& profile, std::string& problem) {
  const std::string value = profile.GetString(kSection, kResponseTimeoutKey, "");
  if (value.empty()) return kDefaultResponseTimeoutMs;
  unsigned long milliseconds = 0;
  // At most seven digits, so the value stays at or below 9999999 and cannot overflow before the
  // range check.
  bool number = value.size() <= 7;
  for (char c : value) {
    // Once a non-digit is seen, `number` stays false and the sum stops growing; "30000" gives
    // 30000, while "12a" or "+5" is rejected.
    number = number && c >= '0' && c <= '9';
    if (number) milliseconds = milliseconds * 10 + static_cast<unsigned long>(c - '0');
  }
  if (!number || milliseconds == 0 || milliseconds > kLongestTimeoutMs) {
    problem = std::string("The setting \"") + kResponseTimeoutKey + "\" (\"" + value +
              "\") is not a number of milliseconds from 1 to 3600000; " +
              std::to_string(kDefaultResponseTimeoutMs) + " is used.";
    return kDefaultResponseTimeoutMs;
  }
  return static_cast<unsigned>(milliseconds);
}

}  // namespace lexaport::settings
