/*
 * Works out the writer's USB id and connection settings for the commands that reach the writer,
 * and builds udev rules from ids. WriterIdFor prefers --usb-device and falls back to the profile.
 * ConnectionSettingsFor then combines that id with the profile's response time-out and the trace
 * switch. Problems with settings are printed to standard error but do not stop the command.
 */
#include "cli/UsbSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/UsbSettings.h"

namespace lexaport::cli {

bool WriterIdFor(const UsbCommandLine& line, platform::IProfile& profile, std::optional<platform::UsbId>& id) {
  if (!line.usbDevice.empty()) {
    // A malformed --usb-device value is the only case that returns false, and id is then empty.
    id = platform::ParseUsbId(line.usbDevice);
    if (!id) {
      std::cerr << "lexaport: --usb-device " << line.usbDevice
                << " is not a vendor and product id of the form VVVV:PPPP (hexadecimal)\n";
      return false;
    }
    return true;
  }
  std::string problem;
  // The setting may yield no id. Any problem text is only reported, and true is returned either
  // way.
  id = settings::ReadWriterUsbId(profile, problem);
  if (!problem.empty()) std::cerr << "lexaport: " << problem << '\n';
  return true;
}

UsbConnectionSettings ConnectionSettingsFor(const UsbCommandLine& line, const std::optional<platform::UsbId>& id,
                                            platform::IProfile& profile) {
  UsbConnectionSettings settings;
  settings.device.writerId = id;
  std::string problem;
  // The time-out that was read is used even when a problem was reported.
  settings.device.inTimeoutMs = settings::ReadResponseTimeout(profile, problem);
  if (!problem.empty()) std::cerr << "lexaport: " << problem << '\n';
  const char* environment = std::getenv(kTraceEnvironment);
  // Tracing is on with --trace-usb, or when the environment variable is exactly "1". Any other
  // value leaves it off.
  if (line.trace || (environment && std::strcmp(environment, "1") == 0)) {
    settings.device.trace = [](std::string_view text) {
      std::cout << text;
      // Flushed after each piece so trace text appears in step with the transfer.
      std::cout.flush();
    };
  }
  return settings;
}

std::string UdevRules(const std::vector<platform::UsbId>& ids) {
  std::string rules =
      "# Lets the user at the seat use the Quendrel writer over USB without root (the uaccess tag).\n"
      "# The writer declares itself in its Microsoft OS descriptors, which udev cannot read, so a rule\n"
      "# names its vendor and product id. Made by `lexaport writer udev-rule`; install it as\n"
      "# /etc/udev/rules.d/70-lexaport-writer.rules, then run `udevadm control --reload` and plug the\n"
      "# writer in again.\n";
  // With no ids, the rules text holds only comments, with the rule's form shown as an example.
  if (ids.empty()) {
    rules +=
        "# No writer id is known here: give it with --usb-device VVVV:PPPP (or the setting \"Writer USB Id\"),\n"
        "# or run `lexaport writer udev-rule` once as root with the writer plugged in. The rule then reads:\n"
        "# SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"VVVV\", ATTR{idProduct}==\"PPPP\", "
        "TAG+=\"uaccess\"\n";
  }
  for (const platform::UsbId& id : ids) {
    char rule[160];
    // %04x writes each id as four lower-case hex digits. For example, vendor 0x1A2B becomes 1a2b.
    std::snprintf(rule, sizeof rule,
                  "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"%04x\", "
                  "ATTR{idProduct}==\"%04x\", TAG+=\"uaccess\"\n",
                  id.vendor, id.product);
    rules += rule;
  }
  return rules;
}

}  // namespace lexaport::cli
