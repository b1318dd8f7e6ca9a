// `lexaport export`: the conversion job run to its end with a destination. The media export
// (`--media`) writes the transfer set to the folder where the SD card or diskette is mounted,
// asking for further disks when the data do not fit.

#include "cli/ExportCommand.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>

#include "app/ConversionJob.h"
#include "cli/CommandSupport.h"
#include "cli/JobSupport.h"
#include "cli/MediaDestination.h"
#include "cli/TerminalInteraction.h"
#include "cli/UsbSupport.h"
#include "export/ExportOverUsb.h"
#include "export/MediaExport.h"
#include "platform/Native.h"
#include "platform/NativeDiskService.h"
#include "platform/NativeUsb.h"
#include "platform/UsbPacketLog.h"
#include "writer/EmulatedUsbWriter.h"
#include "writer/MemoryImage.h"
#include "writer/WriterEmulator.h"

namespace lexaport::cli {

namespace {

// Each field is bound by CLI11 in AddExportCommand. The option pointers are kept so the callback
// can ask whether an option was given at all. A bare --media leaves folder empty, and
// diskCapacity's 0 cannot tell "not given" from a value.
struct MediaOptions {
  CLI::Option* option = nullptr;  // --media [DIR]
  std::string folder;
  // The folders for disk 2, 3 and so on, in the order given; ExportToMedia queues them after the
  // first folder as the prompt answers.
  std::vector<std::string> nextDisks;
  // Read only when capacityOption counts at least one use; CLI::PositiveNumber keeps it above
  // zero.
  std::uint64_t diskCapacity = 0;
  CLI::Option* capacityOption = nullptr;
};

struct UsbOptions {
  bool usb = false;                  // --usb
  std::string emulate;               // --emulate IMAGE: the writer emulator instead of the cable
  // Kept so that a bare --emulate with an empty IMAGE can be told apart from no --emulate and
  // refused.
  CLI::Option* emulateOption = nullptr;
  std::string packetLog;             // --packet-log FILE
  UsbCommandLine line;               // --usb-device, --trace-usb
};

// The options of `export`. A destination is chosen by exactly one of its options; the USB
// transfer adds its own (--usb and what it needs) beside the media ones.
struct ExportOptions {
  // When set, both exports print the transfer stage's duration after the outcome.
  bool timings = false;
  DictionaryOptions dictionaries;
  MediaOptions media;
  UsbOptions usb;
};

// Measures the transfer stage alone (`--timings`): what the export adds to the conversion.
class TimedTransfer final : public IDictionaryTransfer {
 public:
  // The wrapped transfer is held by reference and must outlive this object. In both exports it is
  // a local declared just before the wrapper.
  explicit TimedTransfer(IDictionaryTransfer& inner) : inner_(inner) {}
  bool Transfer(ExportSession& session, bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list,
                platform::IProgressControl* progress) override {
    // steady_clock is used so that a change of the wall clock during a long transfer cannot skew
    // the figure.
    const auto start = std::chrono::steady_clock::now();
    const bool result = inner_.Transfer(session, personalPresent, list, progress);
    // The figure covers everything the inner transfer does, in wall time; a later call overwrites
    // it. The inner result is returned untouched.
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
  }
  double seconds = 0.0;

 private:
  IDictionaryTransfer& inner_;
};

// Success gives kExitPlanned (kExitOk) and a file error gives kExitFileError. Any other end,
// refused or cancelled, gives kExitRefused. Unlike plan's mapping, a temporary-folder failure
// lands in kExitRefused here.
int ExitStatusFor(const ConversionJobResult& result) {
  if (result.Succeeded()) return kExitPlanned;
  return result.end == JobEnd::kFileError ? kExitFileError : kExitRefused;
}

// Only the dictionary list is filled in; the mode keeps its default, whereas plan sets
// ExportMode::kPlanOnly.
ConversionJobOptions JobOptionsFor(const ExportOptions& options, platform::IProfile& profile) {
  ConversionJobOptions job;
  job.dictionaries = DictionariesFor(profile, options.dictionaries);
  return job;
}

int ExportToMedia(const ExportOptions& options) {
  const auto profile = OpenProfile();
  // A bare --media leaves folder empty and falls back to the stored setting; a given DIR is made
  // absolute against the current directory.
  const std::string folder =
      options.media.folder.empty() ? StoredMediaFolder(*profile) : AbsolutePath(options.media.folder);
  // Empty when neither --media DIR nor a usable stored setting names a folder.
  if (folder.empty()) {
    std::cerr << "lexaport: " << kNoDestination << '\n';
    return kExitRefused;
  }
  platform::IDiskService& native = platform::NativeDiskService();
  // The optional keeps the limiting wrapper on the stack only when --disk-capacity was given. The
  // reference below lets the folder checks and the export use the same, possibly limited, service.
  std::optional<platform::CapacityLimitedDiskService> limited;
  if (options.media.capacityOption->count() > 0) limited.emplace(native, options.media.diskCapacity);
  // The cast gives both branches of the conditional the common type IDiskService&.
  platform::IDiskService& disk = limited ? static_cast<platform::IDiskService&>(*limited) : native;

  // Every folder named is checked before anything is converted or written.
  std::deque<std::string> answers{folder};
  // For example, --media /mnt/a --next-disk /mnt/b yields the queue {"/mnt/a", "/mnt/b"}, the
  // answers for disks 1 and 2.
  for (const std::string& next : options.media.nextDisks) answers.push_back(AbsolutePath(next));
  // The first unusable folder ends the command with kExitRefused before any conversion. This
  // happens even when that disk would never have been asked for.
  for (const std::string& named : answers) {
    const std::string problem = DestinationProblem(disk, named);
    if (!problem.empty()) {
      std::cerr << "lexaport: " << problem << '\n';
      return kExitRefused;
    }
  }

  TerminalInteraction ui;
  // The queue answers the disk prompts in order when there is no terminal, starting with disk 1.
  ui.SetDiskAnswers(answers);
  // The session carries the writer main table kept from the last successful export, and the path
  // it is stored under.
  ExportSession session = OpenSession(ui);
  CMediaExport media({ui, platform::NativeFileSystem(), disk}, folder);
  // The job is given the timer rather than media itself, so only the transfer stage is measured.
  // media stays reachable for DisksUsed and CancelledAtDisk afterwards.
  TimedTransfer timed(media);
  ConversionJobServices services{ui, platform::NativeFileSystem(), platform::SystemClock(), *profile};
  services.media = &timed;
  // The first field of ExportDestination is false here; the USB export passes true with no folder.
  const ConversionJobResult result =
      ConvertDictionaries(session, ExportDestination{false, folder}, services, JobOptionsFor(options, *profile));
  if (result.Succeeded()) {
    // The folders actually written to, listed from disk 1 on.
    const auto& disks = media.DisksUsed();
    std::cout << "exported " << result.list.size() << (result.list.size() == 1 ? " dictionary" : " dictionaries")
              << " to " << disks.size() << (disks.size() == 1 ? " disk" : " disks") << '\n';
    for (std::size_t i = 0; i < disks.size(); ++i) std::cout << "  disk " << i + 1 << "  " << disks[i] << '\n';
  } else if (media.CancelledAtDisk() > 0) {
    std::cout << "not exported: cancelled at the prompt for disk " << media.CancelledAtDisk() << '\n';
  } else {
    // When the job gives no message, only "not exported" is printed.
    std::cout << "not exported" << (result.message.empty() ? "" : ": " + result.message) << '\n';
  }
  if (options.timings) {
    // 64 bytes hold the one timing line; snprintf truncates rather than overflows.
    char line[64];
    std::snprintf(line, sizeof line, "timing transfer %.3f ms\n", timed.seconds * 1000.0);
    std::cout << line;
  }
  return ExitStatusFor(result);
}

// The transfer's time without the writer's part: the pause before closing, and the emulator's own
// work when it is the writer.
void PrintOutcome(const ConversionJobResult& result, const std::string& where, const TimedTransfer& timed,
                  bool timings, double pause, double emulator) {
  // The dictionary count comes from the job's list; `where` completes the sentence.
  if (result.Succeeded()) {
    std::cout << "exported " << result.list.size() << (result.list.size() == 1 ? " dictionary" : " dictionaries")
              << " " << where << '\n';
  } else {
    std::cout << "not exported" << (result.message.empty() ? "" : ": " + result.message) << '\n';
  }
  if (timings) {
    // The three timing lines fit in 160 bytes; snprintf truncates anything longer.
    char line[160];
    std::snprintf(line, sizeof line,
                  "timing transfer %.3f ms\ntiming close-pause %.3f ms\ntiming writer-emulator %.3f ms\n",
                  (timed.seconds - pause) * 1000.0, pause * 1000.0, emulator * 1000.0);
    std::cout << line;
  }
}

// The writer emulator with its memory from an image file, saved back when the run ends.
class EmulatedWriter {
 public:
  // writer_ is declared before cable_, so it is constructed first and is ready when cable_ is
  // built from it; reordering the members would break that.
  explicit EmulatedWriter(std::string image) : image_(std::move(image)), cable_(writer_) {}

  // False, after a message, when the image is there but is not a writer's memory.
  bool Load() {
    std::string error;
    // The image is read straight into the emulator's memory.
    switch (writer::LoadMemoryImage(platform::NativeFileSystem(), image_, writer_.Memory(), error)) {
      case writer::ImageLoad::kLoaded:
      // A missing image is not an error; the memory stays as WriterEmulator constructs it.
      case writer::ImageLoad::kMissing: return true;
      default: std::cerr << "lexaport: " << error << '\n'; return false;
    }
  }
  bool Save() {
    std::string error;
    // The memory is written back to the same image path it was loaded from.
    if (writer::SaveMemoryImage(platform::NativeFileSystem(), image_, writer_.Memory(), error)) return true;
    std::cerr << "lexaport: " << error << '\n';
    return false;
  }
  // The USB host the export talks to in place of the native bus.
  platform::IUsbHost& Host() { return cable_.Host(); }
  const writer::WriterEmulator& Writer() const { return writer_; }
  double EmulatorSeconds() const { return cable_.EmulatorSeconds(); }

 private:
  std::string image_;
  writer::WriterEmulator writer_;
  writer::EmulatedUsbWriter cable_;
};

// Opens the profile and resolves the writer id. It then picks the bus (emulator or native),
// optionally wraps it in a packet logger, runs the job with the timed USB transfer, prints the
// outcome, and saves the emulator's memory.
int ExportOverUsbCable(const ExportOptions& options) {
  const auto profile = OpenProfile();
  std::optional<platform::UsbId> id;
  // A false result means the id from --usb-device or the setting could not be used; this is
  // reported as a usage error.
  if (!WriterIdFor(options.usb.line, *profile, id)) return kExitUsage;
  UsbConnectionSettings settings = ConnectionSettingsFor(options.usb.line, id, *profile);

  // Exactly one of `emulated` or `native` owns the host; bus is a non-owning pointer to it, later
  // replaced by the logging wrapper when --packet-log is given.
  std::unique_ptr<EmulatedWriter> emulated;
  std::unique_ptr<platform::IUsbHost> native;
  platform::IUsbHost* bus = nullptr;
  if (!options.usb.emulate.empty()) {
    emulated = std::make_unique<EmulatedWriter>(AbsolutePath(options.usb.emulate));
    if (!emulated->Load()) return kExitFileError;
    bus = &emulated->Host();
    // Zeroing the pause also makes the close-pause timing zero for the emulator.
    settings.closePause = std::chrono::milliseconds(0);  // the emulator is done when it answers
  } else {
    native = platform::CreateNativeUsbHost();
    bus = native.get();
  }
  // log is declared before logged, so the logger, which holds references to both the bus and the
  // file, is destroyed before them.
  std::unique_ptr<platform::IFile> log;
  std::optional<platform::PacketLogUsbHost> logged;
  if (!options.usb.packetLog.empty()) {
    log = platform::NativeFileSystem().CreateForWriting(AbsolutePath(options.usb.packetLog));
    if (!log) {
      std::cerr << "lexaport: cannot create the packet log " << options.usb.packetLog << '\n';
      return kExitFileError;
    }
    // The logger forwards to the previous bus; from here on every packet goes through it.
    logged.emplace(*bus, *log);
    bus = &*logged;
  }

  TerminalInteraction ui;
  ExportSession session = OpenSession(ui);
  ExportOverUsb usb(*bus, ui, platform::NativeFileSystem(), settings);
  TimedTransfer timed(usb);
  ConversionJobServices services{ui, platform::NativeFileSystem(), platform::SystemClock(), *profile};
  services.usb = &timed;
  const ConversionJobResult result =
      ConvertDictionaries(session, ExportDestination{true, {}}, services, JobOptionsFor(options, *profile));
  // The packet log file is closed here, as soon as the job is over and before the outcome is
  // printed.
  log.reset();
  PrintOutcome(result, emulated ? "over USB to the writer emulator" : "over USB", timed, options.timings,
               usb.LastClosePause(), emulated ? emulated->EmulatorSeconds() : 0.0);
  if (emulated) {
    // A failed save turns the exit status into kExitFileError even when the export itself
    // succeeded.
    if (!emulated->Save()) return kExitFileError;
    std::cout << "the emulated writer's memory is in " << options.usb.emulate << " (`lexaport writer inspect "
              << options.usb.emulate << "`)\n";
  }
  return ExitStatusFor(result);
}

// What `lexaport export --help` adds before the exit statuses.
const char* const kNotes =
    "Runs the whole conversion job: the signature test, the conversion of every dictionary into the\n"
    "private temporary folder, the planning, and the transfer. Without --personal or --job the stored\n"
    "selection is used (`lexaport select`).\n"
    "\n"
    "--media writes \"MBoot.sys\" (the transfer script), Flash00.dat onwards (the dictionaries), \"MainTab.dat\"\n"
    "and \"JobTab.dat\" into DIR, the folder where the SD card or diskette is mounted; the writer carries them\n"
    "out later. When the data do not fit, further disks are asked for. On a terminal, at a disk prompt:\n"
    "Enter uses the folder named, a typed path another folder (a new card may mount elsewhere), Escape or\n"
    "\"c\" cancels. Without a terminal, the --media folder answers the prompt for disk 1, each --next-disk DIR\n"
    "the prompt for the next disk, and a prompt with none left is cancelled. On a removable medium the\n"
    "transfer files of an earlier export are deleted first. --disk-capacity makes every disk offer at most\n"
    "BYTES: the smaller of the free space and BYTES minus the files already in the folder.\n"
    "\n"
    "--usb sends the dictionaries to the writer on the USB cable: the first writer on the bus, recognised\n"
    "by its descriptors or by the id given with --usb-device or the setting \"Writer USB Id\" (see\n"
    "`lexaport writer list`). The setting \"Writer Response Timeout\" (milliseconds, default 30000) limits\n"
    "the wait for each answer. --emulate IMAGE sends to the writer emulator instead, its memory read\n"
    "from IMAGE (missing: an erased writer) and saved back there at the end (`lexaport writer inspect\n"
    "IMAGE`). --packet-log FILE keeps every packet sent, back to back as on the wire (`lexaport writer\n"
    "replay-usb`). --trace-usb, or LEXAPORT_TRACE_USB=1 in the environment, prints the transport's trace.\n"
    "\n"
    "An export refused or cancelled gives exit status 1 (the message says why).";

}  // namespace

void AddExportCommand(CLI::App& app) {
  // Shared and captured by the callback, so the variables CLI11 writes into stay alive from
  // parsing until the command runs.
  auto options = std::make_shared<ExportOptions>();
  CLI::App* command =
      AddCommand(app, "export", "Convert the selected dictionaries and send them to the writer or an SD card", kNotes);
  AddDictionaryOptions(*command, options->dictionaries);

  command->add_flag("--timings", options->timings, "Print the time the transfer took (the conversion excluded)");

  // The media destination.
  MediaOptions& media = options->media;
  // expected(0, 1) lets --media stand alone, leaving folder empty so the stored destination is
  // used.
  media.option = command
                     ->add_option("--media", media.folder,
                                  "Write to removable media mounted at DIR (default: the destination stored by "
                                  "`lexaport setup`)")
                     ->type_name("[DIR]")
                     ->expected(0, 1);
  command->add_option("--next-disk", media.nextDisks, "Without a terminal: the folder of disk 2, 3, ... (repeat)")
      ->type_name("DIR")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  media.capacityOption =
      command->add_option("--disk-capacity", media.diskCapacity, "Offer at most BYTES on every disk (1457664: a diskette)")
          ->type_name("BYTES")
          ->check(CLI::PositiveNumber);

  // The USB destination.
  UsbOptions& usb = options->usb;
  command->add_flag("--usb", usb.usb, "Send to the writer on the USB cable");
  usb.emulateOption =
      command->add_option("--emulate", usb.emulate, "With --usb: send to the writer emulator, its memory kept in IMAGE")
          ->type_name("IMAGE");
  command->add_option("--packet-log", usb.packetLog, "With --usb: write every packet sent, as on the wire, to FILE")
      ->type_name("FILE");
  command->add_flag("--trace-usb", usb.line.trace, "With --usb: print the USB transport's trace lines");
  command->add_option("--usb-device", usb.line.usbDevice,
                      "With --usb: also take the device with this vendor:product id for the writer")
      ->type_name("VVVV:PPPP");

  command->callback([options] {
    const bool toMedia = options->media.option->count() > 0;
    // Equal values mean either both destinations or neither were given; both cases are refused.
    if (toMedia == options->usb.usb) {
      throw CLI::ValidationError("a destination",
                                 "give either --media [DIR] (the SD card or diskette) or --usb (the writer)");
    }
    // A count above one for --media is refused.
    if (options->media.option->count() > 1) throw CLI::ValidationError("--media", "give it once");
    // True when any option that only applies to --usb was given.
    const bool usbOnly = options->usb.emulateOption->count() > 0 || !options->usb.packetLog.empty() ||
                         options->usb.line.trace || !options->usb.line.usbDevice.empty();
    if (toMedia && usbOnly) {
      throw CLI::ValidationError("--emulate, --packet-log, --trace-usb, --usb-device", "they go with --usb");
    }
    // --emulate given with an empty IMAGE name.
    if (options->usb.emulateOption->count() > 0 && options->usb.emulate.empty()) {
      throw CLI::ValidationError("--emulate", "name the memory image");
    }
    // RunCommand runs the chosen export; the lambda captures options by reference from the
    // enclosing callback.
    RunCommand([&] { return toMedia ? ExportToMedia(*options) : ExportOverUsbCable(*options); });
  });
}

}  // namespace lexaport::cli
