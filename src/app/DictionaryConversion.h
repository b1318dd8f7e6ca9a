#pragma once
// The conversion of one RTF/CRE dictionary into its writer dictionary file, as the conversion job
// does it for every selected dictionary: RTF/CRE file -> intermediate dictionary file -> writer
// dictionary file beside it, and, when that first build is larger than 16 MiB (where byte
// offsets end), a rebuild in aligned mode.
//
// A dictionary whose records make it likely to pass 16 MiB is built aligned at once instead: an
// aligned build also tells the length the byte-mode file would have (CTranDictCreate::
// ByteModeLength), so where that is over the threshold the aligned file is the one the rebuild
// would have made, and the byte-mode build is not needed. Where it is not, or the aligned build
// fails, the byte-mode build follows and the size rule takes its course: the files and results
// are always those of the two-step way.

#include <cstdint>
#include <optional>
#include <string>

#include "dict/DictionaryFileFormat.h"
#include "dict/IntermediateFile.h"
#include "dict/TranDictCreate.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace lexaport {

// What became of one dictionary's conversion, for the caller to report: exactly one kind holds,
// and the fields below it say more where its comment names them. Nothing of a conversion is
// thrown; every failure arrives here.
struct ConversionOutcome {
  enum class Kind {
    kConverted,         // the writer dictionary file is written (`buildResult` is kWritten)
    kInputUnreadable,   // the RTF/CRE file cannot be opened, or the memory to convert it cannot
                        // be had: the dictionary is skipped
    kOutputNotCreated,  // the intermediate file `path` cannot be created
    kBuildFailed,       // the writer file was not built, for the reason `buildResult` gives
                        // (kNoRecords: the RTF/CRE file holds no entries)
    kFileError,         // `access` to `path` failed once the file was open, for `reason`
  };
  enum class Access { kRead, kWrite };

  Kind kind = Kind::kInputUnreadable;
  // The result of the last build; CreateResult{} (0) when no build ran.
  CreateResult buildResult{};
  std::string path;
  Access access = Access::kRead;
  std::string reason;  // the system's words ("No space left on device")

  bool Converted() const { return kind == Kind::kConverted; }
  // The outcome for a read or write error once a file was open. A read error is one whose
  // operation was "read"; every other (write, seek, truncate, status) is counted as writing.
  static ConversionOutcome FromFileError(const platform::FileError& error);
};

// How the writer file that was kept came to be.
enum class BuildMode {
  kByteOffsets,       // one build with byte offsets, within 16 MiB
  kAlignedRequested,  // built aligned at once because the caller asked for it
  kAlignedAtOnce,     // built aligned at once: the byte-mode file would be over 16 MiB
  kRebuiltAligned,    // the byte-mode build was over 16 MiB and was built again aligned
};
constexpr bool IsAligned(BuildMode mode) { return mode != BuildMode::kByteOffsets; }

// One dictionary's conversion: its outcome, and what it did on the way.
struct DictionaryConversion {
  ConversionOutcome outcome;
  std::string writerPath;
  BuildMode mode = BuildMode::kByteOffsets;
  bool Aligned() const { return IsAligned(mode); }
  // The writer file's size in byte mode: of the byte-mode build, or, when built aligned at once,
  // as the aligned build counts it.
  std::uint64_t byteModeSize = 0;
  std::uint64_t writerFileSize = 0;

  IntermediateFileStats intermediate;
  BuildTimings firstBuild;
  BuildTimings alignedRebuild;   // zero unless kRebuiltAligned
  // The first build runs on the helper thread while the intermediate file is written: from the
  // start of that writing to the writer file's completion (aligned when built aligned at once).
  // Where an aligned build at once was not kept, it includes the byte-mode build after it.
  double firstBuildSeconds = 0.0;
  double alignedRebuildSeconds = 0.0;
};

struct ConversionOptions {
  bool alignedFromStart = false;  // build aligned at once
  // A first build larger than this is rebuilt aligned (a file of exactly this size is kept).
  std::uint64_t alignedRebuildThreshold = dictfile::kAlignedRebuildThreshold;
  // Which dictionaries are built aligned at once, on the guess that their byte-mode file is over
  // the threshold: those whose records make it likely (LikelyOverAlignedThreshold), none (every
  // dictionary the two-step way), or all. The files and results are the same whichever it is.
  enum class AlignedGuess { kWhenLikely, kNever, kAlways };
  AlignedGuess alignedGuess = AlignedGuess::kWhenLikely;
};

// Whether records taking `recordBytes` (CSortedEntries::RecordBytes) are likely to give a
// byte-mode writer file larger than `threshold`, so that it is built aligned at once. The tree
// blocks took 0.57 to 0.64 of the record bytes in the dictionaries measured, less only where
// most translations are a character or two; half of them is the guess. A wrong guess costs time,
// never a different file.
bool LikelyOverAlignedThreshold(std::uint64_t recordBytes, std::uint64_t threshold);

// The policy ConvertDictionary carries out, apart from its threads and files. The first build:
// aligned when asked for, aligned at once when the guess says the byte-mode file is likely over
// the threshold, else with byte offsets.
BuildMode FirstBuildMode(const ConversionOptions& options, std::uint64_t recordBytes);
// The build that follows one in `built` mode, given whether its file was written and the length
// its file has, or would have, with byte offsets: none when that file is kept (or the build
// failed for good). An aligned build at once that is not over the threshold, or failed, is
// followed by the byte-mode build, which decides as it does for every dictionary; a byte-mode
// file over the threshold, by the aligned rebuild.
std::optional<BuildMode> FollowingBuild(BuildMode built, bool written, std::uint64_t byteModeSize,
                                        std::uint64_t threshold);

// Converts `rtfPath` into `intermediatePath` and the writer file beside it (".ZQDCX"), with record
// numbers and without dates, as the writer expects. The writer file is built from the records
// as they go into the intermediate file (CTranDictCreate::CreateDictionaryAlongside), on a
// helper thread, and is the file the finished intermediate file gives. A file error once the
// files are open gives ConversionOutcome::Kind::kFileError, from whichever side it happens on
// (where both fail, the intermediate file's).
DictionaryConversion ConvertDictionary(platform::IFileSystem& files, platform::IClock& clock,
                                       const std::string& rtfPath, const std::string& intermediatePath,
                                       const ConversionOptions& options = {});

// The user's message for a conversion that did not succeed, naming the RTF/CRE file ("Unable to
// convert FILE. The dictionary is too large for the writer."), or, for a file error, the file
// that failed ("Unable to write FILE: REASON"). Empty for a conversion that succeeded.
std::string ConversionFailureMessage(const std::string& rtfPath, const DictionaryConversion& conversion);

}  // namespace lexaport
