#include "app/DictionaryConversion.h"

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "dict/WrittenRecords.h"
#include "rtf/RtfDictionaryReader.h"
#include "support/HelperThread.h"
#include "support/StageClock.h"

namespace lexaport {
namespace {

// Runs the build on the helper thread, or, when there is none, in Join: the build waits for the
// records its caller writes meanwhile, so it cannot run before them on the same thread.
class BuildOnHelper {
 public:
  BuildOnHelper(CHelperThread& helper, std::function<void()> work) : helper_(helper), work_(std::move(work)) {
    if (helper_.Available()) {
      helper_.Run(std::exchange(work_, nullptr));
      running_ = true;
    }
  }
  ~BuildOnHelper() { Join(); }
  BuildOnHelper(const BuildOnHelper&) = delete;
  BuildOnHelper& operator=(const BuildOnHelper&) = delete;

  // Returns when the build is done; call it once the records are all handed over (or abandoned).
  void Join() {
    if (std::exchange(running_, false)) {
      helper_.Wait();
    } else if (work_) {
      std::exchange(work_, nullptr)();
    }
  }

 private:
  CHelperThread& helper_;
  std::function<void()> work_;
  bool running_ = false;
};

constexpr bool kRecordNumbers = true;
constexpr bool kDates = false;

// The mechanics of one conversion: the reading, the first build on the helper thread alongside
// the writing of the intermediate file (with its exception carried back), the builds that follow
// and the size of the file kept. Which builds there are is the policy's (FirstBuildMode,
// FollowingBuild). File errors are thrown.
class Conversion {
 public:
  Conversion(platform::IFileSystem& files, platform::IClock& clock, const std::string& rtfPath,
             const std::string& intermediatePath, const ConversionOptions& options, DictionaryConversion& result)
      : files_(files),
        rtfPath_(rtfPath),
        intermediatePath_(intermediatePath),
        options_(options),
        result_(result),
        reader_(clock.LocalDate()),
        builder_(files, clock) {}

  void Run() {
    using Kind = ConversionOutcome::Kind;
    if (ReadSortedEntries(reader_, files_, rtfPath_, sorted_, &result_.intermediate, nullptr, &helper_) !=
        IntermediateResult::kDone) {
      return;  // kInputUnreadable
    }
    std::unique_ptr<platform::IFile> intermediate = files_.CreateForRewriting(intermediatePath_);
    if (!intermediate) {
      result_.outcome.kind = Kind::kOutputNotCreated;
      result_.outcome.path = intermediatePath_;
      return;
    }
    // The writer file's tree is cut on the other core while the intermediate file is written; the
    // pointers to the records written go over the sorted array behind the walk.
    written_.emplace(sorted_.RecordSlots());
    result_.mode = FirstBuildMode(options_, sorted_.RecordBytes());
    std::exception_ptr buildError;
    if (!WriteWithFirstBuild(std::move(intermediate), buildError)) return;  // kInputUnreadable: no memory
    result_.firstBuild = builder_.LastBuildTimings();
    const std::uint64_t threshold = options_.alignedRebuildThreshold;

    // A failed build that no other build follows meets its error for good. An aligned build at
    // once is judged by the byte-mode length it counts; where the byte-mode build follows it, that
    // build meets an error of its own again wherever the two-step way would have met it.
    if (buildError && !FollowingBuild(result_.mode, false, 0, threshold)) std::rethrow_exception(buildError);
    if (result_.mode == BuildMode::kAlignedAtOnce) {
      const bool written = !buildError && Written();
      if (const auto next = FollowingBuild(result_.mode, written, written ? builder_.ByteModeLength() : 0, threshold)) {
        result_.firstBuildSeconds += BuildAgain(*next);
        result_.firstBuild = builder_.LastBuildTimings();
      }
    }
    if (!Written()) {
      result_.outcome.kind = Kind::kBuildFailed;
      return;
    }

    // The size is taken whole: a file of 4 GiB and more must not pass for a small one. A file
    // whose size cannot be had cannot be judged, so it is not passed on either.
    const auto status = files_.Status(result_.writerPath);
    if (!status) {
      result_.outcome.buildResult = CreateResult::kStatusUnreadable;
      result_.outcome.kind = Kind::kBuildFailed;
      return;
    }
    result_.byteModeSize = result_.Aligned() ? builder_.ByteModeLength() : status->size;
    result_.writerFileSize = status->size;
    if (const auto next = FollowingBuild(result_.mode, true, result_.byteModeSize, threshold)) {
      // The intermediate file is complete: its records are all there to be built from again.
      result_.alignedRebuildSeconds = BuildAgain(*next);
      result_.alignedRebuild = builder_.LastBuildTimings();
      if (!Written()) {
        result_.outcome.kind = Kind::kBuildFailed;
        return;
      }
      const auto rebuilt = files_.Status(result_.writerPath);
      result_.writerFileSize = rebuilt ? rebuilt->size : 0;
    }
    result_.outcome.kind = Kind::kConverted;
  }

 private:
  bool Written() const { return result_.outcome.buildResult == CreateResult::kWritten; }

  CreateResult Build(bool aligned) {
    return builder_.CreateDictionaryAlongside(*written_, intermediatePath_, result_.writerPath, kRecordNumbers,
                                              kDates, aligned);
  }

  // Writes the intermediate file while the first build cuts the tree on the helper thread. False
  // when memory ran out (the builder has removed what it began once it returns). The build's own
  // exception comes back in `buildError`; a write error is thrown once the build has ended.
  bool WriteWithFirstBuild(std::unique_ptr<platform::IFile> intermediate, std::exception_ptr& buildError) {
    BuildOnHelper build(helper_, [&] {
      const StageClock stage;
      try {
        result_.outcome.buildResult = Build(result_.Aligned());
      } catch (...) {
        buildError = std::current_exception();
      }
      result_.firstBuildSeconds = stage.Seconds();
    });
    try {
      const StageClock stage;
      WriteIntermediateRecords(*intermediate, sorted_.Records(), sorted_.Count(), reader_.Today(),
                               &result_.intermediate, &*written_);
      intermediate->Finish();
      intermediate.reset();
      result_.intermediate.writeSeconds = stage.Seconds();
      written_->End(true);
    } catch (const std::bad_alloc&) {
      written_->End(false);
      build.Join();
      return false;
    } catch (...) {
      written_->End(false);
      build.Join();
      throw;
    }
    build.Join();
    return true;
  }

  // Builds the writer file again in `mode` from the complete records, in place of the file the
  // last build wrote if it wrote one (a file it could not create may be someone else's), and
  // returns the time it took.
  double BuildAgain(BuildMode mode) {
    if (Written()) files_.Remove(result_.writerPath);
    result_.mode = mode;
    const StageClock stage;
    result_.outcome.buildResult = Build(IsAligned(mode));
    return stage.Seconds();
  }

  platform::IFileSystem& files_;
  const std::string& rtfPath_;
  const std::string& intermediatePath_;
  const ConversionOptions& options_;
  DictionaryConversion& result_;
  CRtfDictionaryReader reader_;
  CSortedEntries sorted_;
  CTranDictCreate builder_;
  std::optional<CWrittenRecords> written_;
  // One helper thread for the whole conversion, started before the file is read so that it has
  // the other core by the time it gets work: its share of the pieces of a large read, of the
  // parse, half of a large sort, then the first writer build. Declared after the owners of the
  // large buffers so that it has ended before they are freed: unmapping memory while a second
  // thread runs makes the kernel interrupt that thread's core to flush its TLB, once per block
  // (on a virtual machine a costly exit each time; about 2 ms in a conversion of 150,000
  // entries).
  CHelperThread helper_{true};
};

}  // namespace

ConversionOutcome ConversionOutcome::FromFileError(const platform::FileError& error) {
  ConversionOutcome outcome;
  outcome.kind = Kind::kFileError;
  outcome.path = error.Path();
  outcome.access = error.Operation() == "read" ? Access::kRead : Access::kWrite;
  outcome.reason = error.Reason();
  return outcome;
}

DictionaryConversion ConvertDictionary(platform::IFileSystem& files, platform::IClock& clock,
                                       const std::string& rtfPath, const std::string& intermediatePath,
                                       const ConversionOptions& options) {
  DictionaryConversion result;
  try {
    Conversion(files, clock, rtfPath, intermediatePath, options, result).Run();
  } catch (const platform::FileError& error) {
    const CreateResult buildResult = result.outcome.buildResult;
    result.outcome = ConversionOutcome::FromFileError(error);
    result.outcome.buildResult = buildResult;
  }
  return result;
}

bool LikelyOverAlignedThreshold(std::uint64_t recordBytes, std::uint64_t threshold) {
  return dictfile::kFirstBlockOffset + recordBytes / 2 > threshold;
}

BuildMode FirstBuildMode(const ConversionOptions& options, std::uint64_t recordBytes) {
  using AlignedGuess = ConversionOptions::AlignedGuess;
  if (options.alignedFromStart) return BuildMode::kAlignedRequested;
  const bool likely = options.alignedGuess == AlignedGuess::kAlways ||
                      (options.alignedGuess == AlignedGuess::kWhenLikely &&
                       LikelyOverAlignedThreshold(recordBytes, options.alignedRebuildThreshold));
  return likely ? BuildMode::kAlignedAtOnce : BuildMode::kByteOffsets;
}

std::optional<BuildMode> FollowingBuild(BuildMode built, bool written, std::uint64_t byteModeSize,
                                        std::uint64_t threshold) {
  const bool over = written && byteModeSize > threshold;
  switch (built) {
    case BuildMode::kAlignedAtOnce:
      // The file the size rule comes to: the byte-mode file would only have been deleted.
      if (over) return std::nullopt;
      return BuildMode::kByteOffsets;
    case BuildMode::kByteOffsets:
      if (over) return BuildMode::kRebuiltAligned;
      return std::nullopt;
    case BuildMode::kAlignedRequested:
    case BuildMode::kRebuiltAligned:
      break;
  }
  return std::nullopt;
}

std::string ConversionFailureMessage(const std::string& rtfPath, const DictionaryConversion& conversion) {
  using Kind = ConversionOutcome::Kind;
  const ConversionOutcome& outcome = conversion.outcome;
  const std::string message = "Unable to convert " + rtfPath + ". ";
  switch (outcome.kind) {
    case Kind::kConverted:
      return std::string();
    case Kind::kInputUnreadable:
      return message + "The file cannot be read, or there is not enough memory to read it.";
    case Kind::kOutputNotCreated:
      return message + "The intermediate dictionary file \"" + outcome.path + "\" cannot be created.";
    case Kind::kBuildFailed:
      if (outcome.buildResult == CreateResult::kNoRecords) return message + "No entries found in the RTF/CRE file.";
      return message + CreateDictionaryResultText(outcome.buildResult);
    case Kind::kFileError:
      return (outcome.access == ConversionOutcome::Access::kRead ? "Unable to read " : "Unable to write ") +
             outcome.path + ": " + outcome.reason;
  }
  return message;
}

}  // namespace lexaport
