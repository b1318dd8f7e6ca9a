// `lexaport setup`: the destination setup dialog on the command line. The dialog offers the
// drives present and stores the one chosen; here the destination is a folder, the removable media
// mounted now are listed with --list, and --media stores a folder.

#include "cli/SetupCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

#include "app/Settings.h"
#include "cli/CommandSupport.h"
#include "cli/JobSupport.h"
#include "cli/MediaDestination.h"
#include "platform/NativeDiskService.h"

namespace lexaport::cli {

namespace {

// mediaOption tells whether --media was given at all, apart from the value it carries.
struct SetupOptions {
  std::string media;
  CLI::Option* mediaOption = nullptr;
  bool list = false;
};

// Decimal megabytes with one digit after the point. For example, 1474560 bytes gives 1.47456,
// which prints as 1.5 MB.
std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// Prints one line for each removable medium the disk service reports, or a single line when there
// is none.
void ListMedia(platform::IDiskService& disk) {
  const auto media = disk.ListRemovableMedia();
  if (media.empty()) {
    std::cout << "no removable media mounted\n";
    return;
  }
  for (const auto& medium : media) {
    std::cout << medium.mountPoint << "  " << medium.device << "  size " << Megabytes(medium.size) << "  free "
              << Megabytes(medium.free) << "  " << (medium.label.empty() ? "(no label)" : "label " + medium.label)
              << '\n';
  }
}

// The steps run in a fixed order: listing first, then checking and storing a --media folder, and
// only then printing the stored destination, so the printout already shows the new value.
int Setup(const SetupOptions& options) {
  platform::IDiskService& disk = platform::NativeDiskService();
  if (options.list) ListMedia(disk);
  const auto profile = OpenProfile();
  if (options.mediaOption->count() > 0) {
    const std::string folder = AbsolutePath(options.media);
    // An empty string means the folder can be used. Any other text is shown, nothing is stored and
    // the command returns kExitRefused.
    const std::string problem = DestinationProblem(disk, folder);
    if (!problem.empty()) {
      std::cerr << "lexaport: " << problem << '\n';
      return kExitRefused;
    }
    try {
      // Written to the profile that StoredMediaFolder reads back below.
      settings::WriteSourceDrive(*profile, folder);
    } catch (const platform::ProfileError& error) {
      std::cerr << "lexaport: " << error.what() << '\n';
      return kExitFileError;
    }
  }
  // --list on its own prints only the media. When --media is also given, the stored destination is
  // printed after the list.
  if (options.list && options.mediaOption->count() == 0) return kExitPlanned;
  const std::string folder = StoredMediaFolder(*profile);
  // An empty stored folder means no destination has been chosen yet.
  if (folder.empty()) {
    std::cout << "destination  none chosen\n";
  } else {
    // Removability is tested at print time, not when the folder was stored, so the remark reflects
    // what is mounted at that moment.
    std::cout << "destination  " << folder << (disk.IsRemovable(folder) ? "  (removable)" : "  (not removable)") << '\n';
  }
  return kExitPlanned;
}

}  // namespace

void AddSetupCommand(CLI::App& app) {
  // Shared ownership keeps the bound fields alive after this function returns, and the callback
  // reads the same object.
  auto options = std::make_shared<SetupOptions>();
  CLI::App* command = AddCommand(
      app, "setup", "Show or choose where the SD card/diskette export writes",
      "Without options, prints the stored destination of `lexaport export --media` (the setting \"Pelion\n"
      "Source Drive\"; \"none chosen\" until one is stored). --media DIR stores DIR, made absolute; it must be\n"
      "a folder this user can write to. --list prints the removable media mounted now: mount point, device,\n"
      "size, free space and label. Only a folder on a removable medium has the transfer files of an earlier\n"
      "export deleted before a new one is written.\n"
      "A DIR that cannot be used gives exit status 1.");
  options->mediaOption =
      command->add_option("--media", options->media, "Store DIR, where the card or diskette is mounted")
          ->type_name("DIR");
  command->add_flag("--list", options->list, "List the removable media mounted now");
  command->callback([options] { RunCommand([&] { return Setup(*options); }); });
}

}  // namespace lexaport::cli
