/*
 * Lists the USB devices that the native USB host takes for writers, and prints udev rules that
 * give a user access to them. Both commands first turn the --usb-device option or the profile's
 * setting into an optional vendor:product id through WriterIdFor. They then call FindWriters,
 * which fills one query with the writer's interface GUID and bulk endpoints. List marks the first
 * matched writer as the one a transfer uses. UdevRule gathers the ids without duplicates before
 * printing. One UsbCommandLine is shared by both subcommands.
 */
#include "cli/WriterUsbCommands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/CommandSupport.h"
#include "cli/JobSupport.h"
#include "cli/UsbSupport.h"
#include "export/UsbPacket.h"
#include "platform/NativeUsb.h"

namespace lexaport::cli {
namespace {

// With an empty id the search goes by descriptors alone. `problem` receives a failure of the
// search itself, and List prints it but still goes through whatever entries come back.
std::vector<platform::UsbDeviceEntry> FindWriters(const std::optional<platform::UsbId>& id, std::string& problem) {
  platform::UsbWriterQuery query;
  query.interfaceGuid = kWriterInterfaceGuid;
  query.outEndpoint = kUsbOutEndpoint;
  query.inEndpoint = kUsbInEndpoint;
  query.id = id;
  return platform::CreateNativeUsbHost()->FindWriters(query, problem);
}

// Returns kExitOk only when at least one entry matched as a writer. Entries that look like writers
// but cannot be asked do not count.
int List(const UsbCommandLine& line) {
  const auto profile = OpenProfile();
  std::optional<platform::UsbId> id;
  if (!WriterIdFor(line, *profile, id)) return kExitError;
  std::string problem;
  const auto entries = FindWriters(id, problem);
  if (!problem.empty()) std::cerr << "lexaport: " << problem << '\n';
  int writers = 0;
  for (const platform::UsbDeviceEntry& entry : entries) {
    char place[64];
    // Bus and address are zero-padded to three digits: bus 1, address 7 gives "bus 001 address
    // 007".
    std::snprintf(place, sizeof place, "bus %03d address %03d  ", entry.bus, entry.address);
    std::cout << place << platform::FormatUsbId(entry.id) << "  serial "
              << (entry.serial.empty() ? "(unknown)" : entry.serial) << "  ";
    if (entry.match != platform::UsbWriterMatch::kNone) {
      ++writers;
      // Only the first matched entry, in the order FindWriters returns them, is labelled as the
      // one a transfer uses.
      std::cout << (writers == 1 ? "writer (the one a transfer uses): " : "writer: ")
                << platform::UsbWriterMatchText(entry.match);
      if (!entry.problem.empty()) std::cout << "; cannot be used now: " << entry.problem;
      std::cout << '\n';
    } else {
      std::cout << "looks like a writer but cannot be asked: " << entry.problem << '\n';
      // The udev hint appears only when the entry's problem text equals the access-denied status
      // text, compared as strings.
      if (entry.problem == platform::UsbStatusText(platform::UsbStatus::kAccessDenied)) {
        std::cout << "    give your user access: lexaport writer udev-rule --usb-device "
                  << platform::FormatUsbId(entry.id) << " (see \"USB access\" in the README)\n";
      }
    }
  }
  // This tests entries, not writers. A bus holding only unusable lookalikes prints no such line,
  // yet still returns kExitNegative.
  if (entries.empty()) std::cout << "no writer found\n";
  return writers > 0 ? kExitOk : kExitNegative;
}

int UdevRule(const UsbCommandLine& line) {
  const auto profile = OpenProfile();
  std::optional<platform::UsbId> id;
  if (!WriterIdFor(line, *profile, id)) return kExitError;
  std::vector<platform::UsbId> ids;
  // The given id comes first, even when no device with it is plugged in.
  if (id) ids.push_back(*id);
  // Writers recognised by their descriptors (that takes opening them: as root, or with access).
  std::string problem;
  // A search failure left in `problem` is not reported here. Rules are printed for whatever was
  // found.
  for (const platform::UsbDeviceEntry& entry : FindWriters(std::nullopt, problem)) {
    // Skips ids already collected, so two writers of one model give a single rule.
    const bool known = std::find(ids.begin(), ids.end(), entry.id) != ids.end();
    if (entry.match != platform::UsbWriterMatch::kNone && !known) ids.push_back(entry.id);
  }
  std::cout << UdevRules(ids);
  // Returns kExitOk once the id resolved, even when no id was collected.
  return kExitOk;
}

void AddUsbDeviceOption(CLI::App& command, UsbCommandLine& line) {
  command.add_option("--usb-device", line.usbDevice, "Also take the device with this vendor:product id for the writer")
      ->type_name("VVVV:PPPP");
}

}  // namespace

void AddWriterUsbCommands(CLI::App& writer) {
  // Both subcommands share this object, and CLI11 fills --usb-device only for the one invoked.
  auto line = std::make_shared<UsbCommandLine>();
  CLI::App* list = AddCommand(
      writer, "list", "List the writers on the USB bus",
      "Prints, for each writer on the bus in bus order: bus, address, vendor:product id, serial number,\n"
      "and why it was taken for a writer (its Microsoft OS 2.0 or 1.0 descriptors declare the writer's\n"
      "interface class, or its id is the one given with --usb-device or the setting \"Writer USB Id\").\n"
      "A device that looks like a writer (a vendor interface with bulk endpoints 0x02 and 0x81) but\n"
      "cannot be opened is listed with the reason (access denied, claimed by another program).\n"
      "The first writer listed is the one a transfer uses.\n"
      "Exit status 1 means no writer was found.");
  AddUsbDeviceOption(*list, *line);
  list->callback([line] { RunCommand([&] { return List(*line); }); });

  CLI::App* udev = AddCommand(
      writer, "udev-rule", "Print the udev rule that lets a user reach the writer",
      "Prints a rule (TAG+=\"uaccess\") for the id given with --usb-device or in the setting \"Writer USB Id\",\n"
      "and for every writer found by its descriptors (run it once as root with the writer plugged in to\n"
      "find those). Install the output as /etc/udev/rules.d/70-lexaport-writer.rules.");
  AddUsbDeviceOption(*udev, *line);
  udev->callback([line] { RunCommand([&] { return UdevRule(*line); }); });
}

}  // namespace lexaport::cli
