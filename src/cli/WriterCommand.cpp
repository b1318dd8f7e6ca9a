// `lexaport writer`: what a transfer would leave in a writer, before touching one. A memory image
// (the writer's dictionary area, 0x1F00000 bytes) is inspected, or a media set or a USB packet
// log is carried out into it by the writer emulator and the result validated.

#include "cli/WriterCommand.h"

#include <iostream>
#include <memory>

#include "cli/CommandSupport.h"
#include "cli/WriterUsbCommands.h"
#include "export/UsbPacket.h"
#include "platform/Native.h"
#include "writer/MediaTransfer.h"
#include "writer/MemoryImage.h"
#include "writer/WriterEmulator.h"
#include "writer/WriterText.h"

namespace lexaport::cli {
namespace {

using writer::FlashMemory;
using writer::ValidationReport;

// One options object serves inspect, replay-media and replay-usb. Only the chosen subcommand fills
// the fields it declares, and only its callback reads them.
struct WriterOptions {
  std::string image;
  std::vector<std::string> disks;
  std::string packets;
};

// Loads the image; a missing one is an erased writer. False, with a message, when it is not one.
bool LoadImage(const std::string& path, FlashMemory& memory) {
  std::string error;
  switch (writer::LoadMemoryImage(platform::NativeFileSystem(), path, memory, error)) {
    case writer::ImageLoad::kLoaded: return true;
    case writer::ImageLoad::kMissing:
      std::cout << path << ": no image yet: an erased writer\n";
      return true;
    // Any other load outcome prints the loader's message, and the caller then ends with
    // kExitError.
    default: std::cerr << "lexaport: " << error << '\n'; return false;
  }
}

bool SaveImage(const std::string& path, const FlashMemory& memory) {
  std::string error;
  if (writer::SaveMemoryImage(platform::NativeFileSystem(), path, memory, error)) return true;
  std::cerr << "lexaport: " << error << '\n';
  return false;
}

// One line per dictionary: start and checksum in hex, the time as local time text, then the path
// and entry count.
void PrintItem(const writer::DirectoryItem& item) {
  const WriterDirEntryStruct& e = item.entry;
  std::cout << item.name << ": start " << writer::HexWord(e.start) << ", length " << e.length << ", checksum "
            << writer::HexWord(e.checksum) << ", " << writer::LocalTimeText(e.time) << ", " << e.path << ", "
            << item.entryCount << " entries\n";
}

// The directory as the writer reads it, then "valid" or every problem.
void PrintDirectory(const ValidationReport& report) {
  // Each part is reported independently: an erased main table, a personal dictionary and a job
  // table may each appear or not, and job lines follow the job table line.
  if (report.mainTableErased) std::cout << "no dictionaries (the main table is erased)\n";
  if (report.personal) PrintItem(*report.personal);
  if (report.jobTableAddress) {
    // Gives "1 job dictionary" but "3 job dictionaries".
    std::cout << "job table: " << writer::HexWord(*report.jobTableAddress) << " (size variant " << report.sizeVariant
              << "), " << report.jobs.size() << " job dictionar" << (report.jobs.size() == 1 ? "y" : "ies") << '\n';
  }
  for (const writer::DirectoryItem& job : report.jobs) PrintItem(job);
}

// The exit status comes from the problem list alone: kExitOk when it is empty, else kExitNegative
// after each problem is printed, indented.
int Verdict(const std::vector<std::string>& problems) {
  if (problems.empty()) {
    std::cout << "valid\n";
    return kExitOk;
  }
  std::cout << problems.size() << (problems.size() == 1 ? " problem" : " problems") << '\n';
  for (const std::string& problem : problems) std::cout << "  " << problem << '\n';
  return kExitNegative;
}

// Prints, in order, what the emulated writer would have shown: text lines, and progress as
// position of total.
void PrintShown(const writer::WriterEmulator& emulator) {
  for (const writer::WriterShown& shown : emulator.Shown()) {
    if (shown.kind == writer::WriterShown::Kind::kText) {
      std::cout << "text: " << shown.text << '\n';
    } else {
      std::cout << "progress: " << shown.position << " of " << shown.total << '\n';
    }
  }
}

// Only reads. The memory is validated with false as the second argument, where replay-usb passes
// true, and the image is never written back.
int Inspect(const WriterOptions& options) {
  FlashMemory memory;
  if (!LoadImage(options.image, memory)) return kExitError;
  const ValidationReport report = writer::ValidateWriterMemory(memory, false);
  PrintDirectory(report);
  return Verdict(report.problems);
}

// The image is loaded into the emulator's own memory before the transfer. It is saved back
// afterwards even when the script stopped early, so a partial transfer stays in the image. The
// directory comes from the transfer's validation, while the exit status comes from
// emulator.Problems().
int ReplayMedia(const WriterOptions& options) {
  writer::WriterEmulator emulator;
  if (!LoadImage(options.image, emulator.Memory())) return kExitError;
  const writer::MediaReport media = writer::RunMediaTransfer(emulator, platform::NativeFileSystem(), options.disks);
  PrintShown(emulator);
  std::cout << (media.completed ? "the script ran to REC_END\n" : "the script did not run to its end\n");
  if (!SaveImage(options.image, emulator.Memory())) return kExitError;
  PrintDirectory(media.validation);
  return Verdict(emulator.Problems());
}

// The log is read before the image is loaded, so an unreadable log ends the command before the
// image is touched.
int ReplayUsb(const WriterOptions& options) {
  platform::WholeFile log;
  if (!ReadInputFile(options.packets, log)) return kExitError;
  writer::WriterEmulator emulator;
  if (!LoadImage(options.image, emulator.Memory())) return kExitError;
  writer::ReplayPacketLog(emulator, log.bytes.get(), log.size);
  for (const writer::CommandRecord& command : emulator.Commands()) {
    // One line per command the emulator recorded: number, name and sequence, any detail, then the
    // answer code or "no response".
    std::cout << command.number << ": " << CommandName(command.code) << " (sequence " << command.sequence << ")";
    if (!command.detail.empty()) std::cout << ' ' << command.detail;
    if (command.answer) {
      std::cout << " -> " << *command.answer;
      // The size is shown only when the answer is longer or shorter than a bare USB header.
      if (command.answerSize != kUsbHeaderSize) std::cout << " in " << command.answerSize << " bytes";
    } else {
      std::cout << " -> no response";
    }
    std::cout << '\n';
  }
  // Saved before the final validation, so the image on disk holds what the log left whether or not
  // problems follow.
  if (!SaveImage(options.image, emulator.Memory())) return kExitError;
  // The writer validates at CMD_VALIDATE; the memory as the log left it is validated here too.
  std::vector<std::string> problems = emulator.Problems();
  const ValidationReport report = writer::ValidateWriterMemory(emulator.Memory(), true);
  // The prefix separates these problems from those the emulator recorded during the replay. Both
  // lists decide the exit status.
  for (const std::string& problem : report.problems) problems.push_back("after the log: " + problem);
  PrintDirectory(report);
  return Verdict(problems);
}

// Help text shared by the IMAGE option of all three subcommands.
constexpr const char* kImageHelp = "The memory image (0x1F00000 bytes from 0x0C400000; missing: an erased writer)";

}  // namespace

void AddWriterCommand(CLI::App& app) {
  // Captured by each subcommand's callback, so it lives as long as the app does.
  auto options = std::make_shared<WriterOptions>();
  CLI::App* writer =
      AddCommand(app, "writer", "Inspect a writer memory image, or carry a transfer out into one", "");
  // Exactly one subcommand must follow "writer": inspect, replay-media, replay-usb, or list or
  // udev-rule.
  writer->require_subcommand(1);

  CLI::App* inspect = AddCommand(
      *writer, "inspect", "List the directory of a memory image and validate it",
      "Lists the personal dictionary and each job dictionary (start, length, checksum, date and time,\n"
      "path, entries) and validates the tables and every dictionary as the writer does.\n"
      "Exit status 1 means problems were found.");
  inspect->add_option("IMAGE", options->image, kImageHelp)->required();
  inspect->callback([options] { RunCommand([&] { return Inspect(*options); }); });

  CLI::App* media = AddCommand(
      *writer, "replay-media", "Carry out a media set into a memory image",
      "Reads MBoot.sys of each disk as the writer does, prints the texts and progress it would show\n"
      "and every problem, validates, and writes the memory back to the image.\n"
      "Exit status 1 means problems were found.");
  media->add_option("IMAGE", options->image, kImageHelp)->required();
  // Takes several folders, passed to RunMediaTransfer in the order given.
  media->add_option("DISKS", options->disks, "The folders of disk 1, disk 2 ... in order")->required();
  media->callback([options] { RunCommand([&] { return ReplayMedia(*options); }); });

  CLI::App* usb = AddCommand(
      *writer, "replay-usb", "Carry out a USB packet log into a memory image",
      "Prints each command and the code the writer answered it with, then validates and writes the\n"
      "memory back to the image.\n"
      "Exit status 1 means problems were found.");
  usb->add_option("IMAGE", options->image, kImageHelp)->required();
  usb->add_option("PACKETS", options->packets, "The packets the host sent, back to back, as on the wire")
      ->required();
  usb->callback([options] { RunCommand([&] { return ReplayUsb(*options); }); });

  // Adds list and udev-rule under the same writer command.
  AddWriterUsbCommands(*writer);
}

}  // namespace lexaport::cli
