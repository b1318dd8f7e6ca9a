// `lexaport convert`: converts one RTF/CRE dictionary the way the conversion job does (record
// numbers on, dates off, a first build over 16 MiB rebuilt in aligned mode) and reports what it
// did. The files are named after the dictionary: DIR/NAME.zqdct and DIR/NAME.ZQDCX.

#include "cli/ConvertCommand.h"

#include <memory>
#include <string>

#include "app/DictionaryConversion.h"
#include "cli/CommandSupport.h"
#include "dict/WriterPath.h"
#include "platform/Native.h"
#include "support/FilePath.h"
#include "support/PathRules.h"
#include "support/StageClock.h"

namespace lexaport::cli {
namespace {

// Filled by CLI11 from the command line before Convert runs; outDirectory defaults to the current
// directory.
struct ConvertOptions {
  std::string path;
  std::string outDirectory = ".";
  bool aligned = false;
  bool timings = false;
};

// DIR + the dictionary's file title + ".zqdct", absolute. Empty when the result would not fit a
// path.
std::string IntermediatePathFor(const ConvertOptions& options, const PathContext& context) {
  // The input and the output directory are both resolved through CFilePath with the native
  // context; a null path from either makes the whole result empty.
  const CFilePath input(context, options.path.c_str());
  std::string title;
  if (input.GetPath() == nullptr || !pathrules::GetFileTitle(input.GetPath(), title, context.syntax)) {
    return std::string();
  }
  const CFilePath directory(context, options.outDirectory.c_str());
  if (directory.GetPath() == nullptr) return std::string();
  std::string path = directory.GetPath();
  // Ensures a separator between directory and title; for FILE "dicts/job.rtf" and --out "out" the
  // result is the absolute form of out, a separator, "job" and kIntermediateExtension.
  if (!pathrules::AddBackslash(path, context.syntax)) return std::string();
  path += title;
  path += kIntermediateExtension;
  // A path over kMaxPathLength is refused here, before any directory is created.
  return path.size() <= kMaxPathLength ? path : std::string();
}

void PrintTiming(std::ostream& out, const char* stage, double seconds) {
  // Seconds are printed as milliseconds with three decimals: 0.0125 s for "read" gives "timing
  // read 12.500 ms".
  out << Format("timing %s %.3f ms\n", stage, seconds * 1000.0);
}

void PrintReport(const ConvertOptions& options, const std::string& intermediatePath,
                 const DictionaryConversion& conversion, double totalSeconds) {
  const IntermediateFileStats& s = conversion.intermediate;
  std::ostream& out = Out();
  out << options.path << '\n';
  out << "  entries read       " << s.entriesRead << '\n';
  out << "  records written    " << s.recordsWritten << '\n';
  out << "  entries merged     " << s.entriesMerged << '\n';
  out << "  entries dropped    " << s.entriesDropped << '\n';
  out << "  intermediate file  " << intermediatePath << " (" << s.fileSize << " bytes)\n";
  out << "  writer file        " << conversion.writerPath << " (" << conversion.writerFileSize << " bytes, "
      << (conversion.Aligned() ? "aligned" : "byte") << " offsets)\n";
  // Only the two aligned modes add a line, naming the byte-offset size: for kRebuiltAligned that
  // of the first build, for kAlignedAtOnce the size that build would have had.
  if (conversion.mode == BuildMode::kRebuiltAligned) {
    out << "  rebuilt aligned    the first build was " << conversion.byteModeSize
        << " bytes, over the 16 MiB of byte offsets\n";
  } else if (conversion.mode == BuildMode::kAlignedAtOnce) {
    out << "  built aligned      with byte offsets it would be " << conversion.byteModeSize
        << " bytes, over their 16 MiB\n";
  }
  out << Format("  time               %.1f ms\n", totalSeconds * 1000.0);

  // The remaining lines, with the time of each stage and the peak memory, appear only with
  // --timings.
  if (!options.timings) return;
  PrintTiming(out, "read", s.readSeconds);
  PrintTiming(out, "parse", s.parseSeconds);
  PrintTiming(out, "sort", s.sortSeconds);
  PrintTiming(out, "write-intermediate", s.writeSeconds);
  // The first build runs on the other thread alongside write-intermediate, so these overlap it.
  PrintTiming(out, "tree-build", conversion.firstBuild.treeSeconds);
  PrintTiming(out, "checksum", conversion.firstBuild.checksumSeconds);
  PrintTiming(out, "first-build", conversion.firstBuildSeconds);
  // The rebuild time is printed only when the first build had to be redone.
  if (conversion.mode == BuildMode::kRebuiltAligned) {
    PrintTiming(out, "aligned-rebuild", conversion.alignedRebuildSeconds);
  }
  PrintTiming(out, "total", totalSeconds);
  out << "peak-rss " << platform::PeakResidentSetKiB() << " KiB\n";
}

// The exit status for a conversion that did not succeed.
int FailureStatus(const ConversionOutcome& outcome) {
  // Files that cannot be read, created or written give 2; a failed build gives 1, and kConverted
  // falls there too although Convert calls this only after a failure.
  switch (outcome.kind) {
    case ConversionOutcome::Kind::kInputUnreadable:
    case ConversionOutcome::Kind::kOutputNotCreated:
    case ConversionOutcome::Kind::kFileError:
      return kExitError;
    case ConversionOutcome::Kind::kConverted:
    case ConversionOutcome::Kind::kBuildFailed:
      break;
  }
  return kExitNegative;
}

int Convert(const ConvertOptions& options) {
  const StageClock clock;
  platform::IFileSystem& files = platform::NativeFileSystem();
  const PathContext context = NativePathContext(files);

  // The output name is formed first, so a name that cannot be formed ends the command before the
  // directory is created.
  const std::string intermediatePath = IntermediatePathFor(options, context);
  if (intermediatePath.empty()) {
    ReportError("cannot form an output file name for \"" + options.path + "\" in \"" + options.outDirectory + "\"");
    return kExitError;
  }
  // Creates the output directory when it is missing, as --help promises; `reason` receives the
  // text reported on failure.
  if (std::string reason; !platform::MakeDirectories(options.outDirectory, &reason)) {
    ReportError("cannot create the output directory \"" + options.outDirectory + "\": " + reason);
    return kExitError;
  }

  // alignedFromStart follows --aligned; without it, the command's notes say a first build over 16
  // MiB is rebuilt aligned.
  const DictionaryConversion conversion =
      ConvertDictionary(files, platform::SystemClock(), options.path, intermediatePath,
                        ConversionOptions{.alignedFromStart = options.aligned});
  // Total time is taken right after the conversion, so printing the report is not counted.
  const double totalSeconds = clock.Seconds();
  if (!conversion.outcome.Converted()) {
    ReportError(ConversionFailureMessage(options.path, conversion));
    return FailureStatus(conversion.outcome);
  }
  PrintReport(options, intermediatePath, conversion, totalSeconds);
  return kExitOk;
}

}  // namespace

void AddConvertCommand(CLI::App& app) {
  // The callback keeps a copy of the shared pointer, so the options CLI11 writes into stay alive
  // until the command runs.
  auto options = std::make_shared<ConvertOptions>();
  CLI::App* command =
      AddCommand(app, "convert", "Convert an RTF/CRE dictionary into a writer dictionary file",
                 "Writes DIR/NAME.zqdct (the intermediate dictionary file) and DIR/NAME.ZQDCX (the writer\n"
                 "dictionary file), NAME being FILE's name without its extension; DIR is created when it\n"
                 "does not exist. A writer file larger than 16 MiB is rebuilt with aligned offsets, as the\n"
                 "writer needs. A dictionary that cannot be built (no entries, too large) gives exit status 1.");
  command->add_option("FILE", options->path, "The RTF/CRE dictionary")->required();
  command->add_option("--out", options->outDirectory, "Directory for the output files (default: the current one)");
  command->add_flag("--aligned", options->aligned, "Build with aligned (4-byte unit) offsets from the start");
  command->add_flag("--timings", options->timings, "Print the time of each stage and the peak memory");
  command->callback([options] { RunCommand([&] { return Convert(*options); }); });
}

}  // namespace lexaport::cli
