#include "app/DictionaryConversion.h"

#include <exception>
#include <functional>
#include <memory>
#include <new>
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

// ConvertDictionary, with file errors thrown.
void Convert(platform::IFileSystem& files, platform::IClock& clock, const std::string& rtfPath,
             const std::string& intermediatePath, const ConversionOptions& options, DictionaryConversion& result) {
  using Kind = ConversionOutcome::Kind;
  CreateResult& createResult = result.outcome.buildResult;
  CRtfDictionaryReader reader(clock.LocalDate());
  CSortedEntries sorted;
  CTranDictCreate builder(files, clock);
  // One helper thread for the whole conversion, started before the file is read so that it has
  // the other core by the time it gets work: its share of the pieces of a large read, of the
  // parse, half of a large sort, then the first writer build. Declared after the owners of the
  // large buffers so that it has ended before they are freed: unmapping memory while a second
  // thread runs makes the kernel interrupt that thread's core to flush its TLB, once per block
  // (on a virtual machine a costly exit each time; about 2 ms in a conversion of 150,000
  // entries).
  CHelperThread helper(true);
  if (ReadSortedEntries(reader, files, rtfPath, sorted, &result.intermediate, nullptr, &helper) != IntermediateResult::kDone) {
    return;  // kInputUnreadable
  }
  std::unique_ptr<platform::IFile> intermediate = files.CreateForRewriting(intermediatePath);
  if (!intermediate) {
    result.outcome.kind = Kind::kOutputNotCreated;
    result.outcome.path = intermediatePath;
    return;
  }

  constexpr bool kRecordNumbers = true;
  constexpr bool kDates = false;
  using AlignedGuess = ConversionOptions::AlignedGuess;
  const bool guessedAligned =
      !options.alignedFromStart &&
      (options.alignedGuess == AlignedGuess::kAlways ||
       (options.alignedGuess == AlignedGuess::kWhenLikely &&
        LikelyOverAlignedThreshold(sorted.RecordBytes(), options.alignedRebuildThreshold)));
  const bool alignedFirst = options.alignedFromStart || guessedAligned;
  // The writer file's tree is cut on the other core while the intermediate file is written; the
  // pointers to the records written go over the sorted array behind the walk.
  CWrittenRecords written(sorted.Records());
  {
    std::exception_ptr buildError;
    BuildOnHelper build(helper, [&] {
      const StageClock stage;
      try {
        createResult = builder.CreateDictionaryAlongside(written, intermediatePath, result.writerPath,
                                                                kRecordNumbers, kDates, alignedFirst);
      } catch (...) {
        buildError = std::current_exception();
      }
      result.firstBuildSeconds = stage.Seconds();
    });
    try {
      const StageClock stage;
      WriteIntermediateRecords(*intermediate, sorted.Records(), sorted.Count(), reader.Today(), &result.intermediate,
                               &written);
      intermediate->Finish();
      intermediate.reset();
      result.intermediate.writeSeconds = stage.Seconds();
      written.End(true);
    } catch (const std::bad_alloc&) {
      // As when the file cannot be read: the builder has removed what it began once it returns.
      written.End(false);
      build.Join();
      return;  // kInputUnreadable
    } catch (...) {
      written.End(false);
      build.Join();
      throw;
    }
    build.Join();
    // An aligned build at once that failed is followed by the byte-mode build below, as a wrong
    // guess is: that build meets the error again wherever the two-step way would have met it.
    if (buildError && !guessedAligned) std::rethrow_exception(buildError);
  }
  // Builds the writer file again from the complete records, in place of the file the last build
  // wrote if it wrote one (a file it could not create may be someone else's), and returns the
  // time it took.
  const auto buildAgain = [&](bool aligned) {
    if (createResult == CreateResult::kWritten) files.Remove(result.writerPath);
    const StageClock stage;
    createResult = builder.CreateDictionaryAlongside(written, intermediatePath, result.writerPath,
                                                            kRecordNumbers, kDates, aligned);
    return stage.Seconds();
  };
  result.firstBuild = builder.LastBuildTimings();
  result.aligned = alignedFirst;
  if (guessedAligned) {
    if (createResult == CreateResult::kWritten && builder.ByteModeLength() > options.alignedRebuildThreshold) {
      // The file the size rule comes to: the byte-mode file would only have been deleted.
      result.alignedAtOnce = true;
    } else {
      // The guess was wrong, or the aligned build failed: the byte-mode build decides, as it does
      // for every other dictionary.
      result.firstBuildSeconds += buildAgain(false);
      result.firstBuild = builder.LastBuildTimings();
      result.aligned = false;
    }
  }
  if (createResult != CreateResult::kWritten) {
    result.outcome.kind = Kind::kBuildFailed;
    return;
  }

  // The size is taken whole: a file of 4 GiB and more must not pass for a small one. A file whose
  // size cannot be had cannot be judged, so it is not passed on either.
  const auto status = files.Status(result.writerPath);
  if (!status) {
    createResult = CreateResult::kStatusUnreadable;
    result.outcome.kind = Kind::kBuildFailed;
    return;
  }
  result.byteModeSize = result.aligned ? builder.ByteModeLength() : status->size;
  result.writerFileSize = status->size;
  if (!result.aligned && result.byteModeSize > options.alignedRebuildThreshold) {
    // The intermediate file is complete: its records are all there to be built from again.
    result.alignedRebuildSeconds = buildAgain(true);
    result.alignedRebuild = builder.LastBuildTimings();
    result.rebuiltAligned = true;
    result.aligned = true;
    if (createResult != CreateResult::kWritten) {
      result.outcome.kind = Kind::kBuildFailed;
      return;
    }
    const auto rebuilt = files.Status(result.writerPath);
    result.writerFileSize = rebuilt ? rebuilt->size : 0;
  }
  result.outcome.kind = Kind::kConverted;
}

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
    Convert(files, clock, rtfPath, intermediatePath, options, result);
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
