#include "app/DictionaryConversion.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "dict/WrittenRecords.h"
#include "rtf/RtfDictionaryReader.h"
#include "support/HelperThread.h"

namespace lexaport {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

}  // namespace

DictionaryConversion ConvertDictionary(platform::IFileSystem& files, platform::IClock& clock,
                                       const std::string& rtfPath, const std::string& intermediatePath,
                                       const ConversionOptions& options) {
  DictionaryConversion result;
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
  if (reader.ReadSortedEntries(files, rtfPath, sorted, &result.intermediate, nullptr, &helper) != 0) {
    return result;  // kUnreadable
  }
  // Not being able to create the output is a failure like not being able to open the input.
  std::unique_ptr<platform::IFile> intermediate = files.CreateForRewriting(intermediatePath);
  if (!intermediate) return result;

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
      const auto start = std::chrono::steady_clock::now();
      try {
        result.createResult = builder.CreateDictionaryAlongside(written, intermediatePath, result.writerPath,
                                                                kRecordNumbers, kDates, alignedFirst);
      } catch (...) {
        buildError = std::current_exception();
      }
      result.firstBuildSeconds = SecondsSince(start);
    });
    try {
      const auto start = std::chrono::steady_clock::now();
      WriteIntermediateRecords(*intermediate, sorted.Records(), sorted.Count(), reader.Today(), &result.intermediate,
                               &written);
      intermediate->Finish();
      intermediate.reset();
      result.intermediate.writeSeconds = SecondsSince(start);
      written.End(true);
    } catch (const std::bad_alloc&) {
      // As when the file cannot be read: the builder has removed what it began once it returns.
      written.End(false);
      build.Join();
      return result;  // kUnreadable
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
    if (result.createResult == createresult::kWritten) files.Remove(result.writerPath);
    const auto start = std::chrono::steady_clock::now();
    result.createResult = builder.CreateDictionaryAlongside(written, intermediatePath, result.writerPath,
                                                            kRecordNumbers, kDates, aligned);
    return SecondsSince(start);
  };
  result.firstBuild = builder.LastBuildTimings();
  result.aligned = alignedFirst;
  if (guessedAligned) {
    if (result.createResult == createresult::kWritten && builder.ByteModeLength() > options.alignedRebuildThreshold) {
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
  if (result.createResult != createresult::kWritten) {
    result.outcome = DictionaryConversion::Outcome::kBuildFailed;
    return result;
  }

  // The size is taken whole: a file of 4 GiB and more must not pass for a small one. A file whose
  // size cannot be had cannot be judged, so it is not passed on either.
  const auto status = files.Status(result.writerPath);
  if (!status) {
    result.createResult = createresult::kStatusUnreadable;
    result.outcome = DictionaryConversion::Outcome::kBuildFailed;
    return result;
  }
  result.byteModeSize = result.aligned ? builder.ByteModeLength() : status->size;
  result.writerFileSize = status->size;
  if (!result.aligned && result.byteModeSize > options.alignedRebuildThreshold) {
    // The intermediate file is complete: its records are all there to be built from again.
    result.alignedRebuildSeconds = buildAgain(true);
    result.alignedRebuild = builder.LastBuildTimings();
    result.rebuiltAligned = true;
    result.aligned = true;
    if (result.createResult != createresult::kWritten) {
      result.outcome = DictionaryConversion::Outcome::kBuildFailed;
      return result;
    }
    const auto rebuilt = files.Status(result.writerPath);
    result.writerFileSize = rebuilt ? rebuilt->size : 0;
  }
  result.outcome = DictionaryConversion::Outcome::kConverted;
  return result;
}

bool LikelyOverAlignedThreshold(std::uint64_t recordBytes, std::uint64_t threshold) {
  return dictfile::kFirstBlockOffset + recordBytes / 2 > threshold;
}

std::string ConversionFailureMessage(const std::string& rtfPath, const DictionaryConversion& conversion) {
  std::string message = "Unable to convert " + rtfPath + ". ";
  switch (conversion.outcome) {
    case DictionaryConversion::Outcome::kConverted:
      return std::string();
    case DictionaryConversion::Outcome::kUnreadable:
      return message + "The file cannot be read, or there is not enough memory to read it.";
    case DictionaryConversion::Outcome::kBuildFailed:
      if (conversion.createResult == createresult::kNoRecords) return message + "No entries found in the RTF/CRE file.";
      return message + CreateDictionaryResultText(conversion.createResult);
  }
  return message;
}

}  // namespace lexaport
