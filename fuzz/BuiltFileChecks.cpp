/*
 * Checks that the fuzz targets use on dictionary files. CheckWrittenIntermediateFile checks the
 * header, record area, info block, numbering and CheckEntry result of each record.
 * CheckCreateDictionary predicts the builder's result from the header and the record area check.
 * It then runs two builds with one builder, checks each result and any writer file through
 * CheckWriterHoldsRecords, and finally compares the input file with its copy.
 */
#include "fuzz/BuiltFileChecks.h"

#include <cstring>
#include <vector>

#include "dict/CheckEntry.h"
#include "dict/DictionaryFileFormat.h"
#include "dict/IntermediateRecordArea.h"
#include "dict/TranDictCreate.h"
#include "dict/WriterDictionary.h"
#include "dict/WriterDictionaryVerify.h"
#include "platform/Clock.h"
#include "steno/EntryRecord.h"
#include "steno/StenoKeys.h"
#include "support/ByteOrder.h"

namespace lexaport::fuzz {

namespace {

// Lookup of every record is cheap for the small inputs a fuzzer makes; past this many records
// only the first ones are looked up.
constexpr std::size_t kMaxLookups = 4096;

// The size test comes first, so a short file fails before any header byte is compared. The
// signature, format number and intermediate file type byte must all match.
bool HeaderAccepted(const std::uint8_t* file, std::size_t size) {
  using namespace dictfile;
  return size >= kFirstRecordOffset && std::memcmp(file, kSignature, kSignatureSize) == 0 &&
         LoadU32(file + kFormatNumberOffset) == kFormatNumber && file[kFileTypeOffset] == kIntermediateFileType;
}

// The three flags passed to CreateDictionary, which the built writer file's header must report
// back.
struct Mode {
  bool recordNumbers;
  bool dates;
  bool aligned;
};

// For example, {false, true, true} gives "aligned build with dates".
std::string ModeName(const Mode& mode) {
  return std::string(mode.aligned ? "aligned" : "byte-mode") + (mode.dates ? " build with dates" : " build");
}

// The writer file `writer` built from the record area must hold exactly its records.
std::string CheckWriterHoldsRecords(const std::vector<std::uint8_t>& writer, const std::uint8_t* area,
                                    std::size_t recordCount, const Mode& mode) {
  // Verification comes first. A rejected file reports its first problem, or "?" when the report
  // lists none.
  const WriterVerifyReport report = VerifyWriterDictionary(writer.data(), writer.size());
  if (!report.Sound()) {
    return "the " + ModeName(mode) + " gave a writer file that verify rejects: " +
           (report.problems.empty() ? std::string("?") : report.problems.front());
  }
  if (report.entryCount != recordCount) {
    return "the " + ModeName(mode) + " holds " + std::to_string(report.entryCount) + " entries for " +
           std::to_string(recordCount) + " records";
  }
  // The flags the writer file records must equal the flags the build was asked for.
  const WriterDictionary dictionary(writer.data(), writer.size());
  if (dictionary.Aligned() != mode.aligned || dictionary.RecordNumbers() != mode.recordNumbers ||
      dictionary.Dates() != mode.dates) {
    return "the " + ModeName(mode) + " records other flags than it was asked for";
  }
  // The records are walked from the start of the area, each step advancing by that record's size.
  // Only the first kMaxLookups records are looked up.
  std::size_t offset = 0;
  for (std::size_t i = 0; i < recordCount && i < kMaxLookups; ++i) {
    const EntryRecordView record(area + offset);
    offset += record.Size();
    WriterEntry found;
    // The lookup key is 4 bytes per stroke: a 3-stroke record gives a 12-byte key.
    const auto keyLength = static_cast<std::size_t>(4 * record.StrokeCount());
    if (!dictionary.Lookup(record.Strokes(), keyLength, found)) {
      return "record " + std::to_string(i + 1) + " is not found in the " + ModeName(mode);
    }
    const auto translationLength = static_cast<std::size_t>(record.TranslationLength());
    // The translation is always compared byte for byte. The record number is compared only in a
    // build with record numbers, and the two dates only in a build with dates.
    if (found.translationLength != translationLength ||
        std::memcmp(found.translation, record.Translation(), translationLength) != 0 ||
        (mode.recordNumbers && found.recordNumber != record.Number()) ||
        (mode.dates && (found.creationDate != record.CreationDate() || found.secondDate != record.SecondDate()))) {
      return "record " + std::to_string(i + 1) + " comes back changed from the " + ModeName(mode);
    }
  }
  return {};
}

}  // namespace

std::string CheckWrittenIntermediateFile(const std::uint8_t* file, std::size_t size) {
  using namespace dictfile;
  if (!HeaderAccepted(file, size)) return "the intermediate file's header is not the one this system writes";
  // The record area is everything after kFirstRecordOffset.
  const RecordAreaCheck area = CheckRecordArea(file + kFirstRecordOffset, size - kFirstRecordOffset);
  if (area.fault != RecordAreaFault::kNone) {
    return "the intermediate file's records are faulty at area offset " + std::to_string(area.offset);
  }
  // The info block must describe the area exactly. With 3 records it holds 3 and 4, the first
  // record offset, and the area's byte size.
  if (LoadU32(file + kInfoRecordCount) != area.recordCount ||
      LoadU32(file + kInfoRecordCountPlusOne) != area.recordCount + 1 ||
      LoadU32(file + kInfoFirstRecord) != kFirstRecordOffset ||
      LoadU32(file + kInfoRecordsSize) != size - kFirstRecordOffset) {
    return "the intermediate file's info block does not describe its records";
  }
  // Every record is checked against the layout numbered 1, on the fuzz date.
  const StenoLayout layout = CStenoKeys::NumberedLayout(1);
  std::size_t offset = kFirstRecordOffset;
  for (std::size_t i = 0; i < area.recordCount; ++i) {
    const EntryRecordView record(file + offset);
    // Records must be numbered 1, 2, 3 ... in file order.
    if (record.Number() != i + 1) return "record " + std::to_string(i + 1) + " carries another number";
    const std::uint32_t faults = CheckEntry(file + offset, layout, kFuzzToday);
    if (!IsAcceptedEntry(faults)) {
      return "record " + std::to_string(i + 1) + " was written though CheckEntry finds faults " +
             std::to_string(faults);
    }
    offset += record.Size();
  }
  return {};
}

std::string CheckCreateDictionary(platform::MemoryFileSystem& files, const std::string& intermediatePath,
                                  CreateResult* result) {
  using namespace dictfile;
  const std::vector<std::uint8_t>* input = files.FindFile(intermediatePath);
  if (input == nullptr) return "no intermediate file to build from";
  // A copy: the builds must not change their input, and it is compared with what they read.
  const std::vector<std::uint8_t> file = *input;
  const bool headerAccepted = HeaderAccepted(file.data(), file.size());
  // A file shorter than kFirstRecordOffset gives an empty area at its end, so CheckRecordArea is
  // still called with a size of 0.
  const std::uint8_t* area = file.data() + (file.size() >= kFirstRecordOffset ? kFirstRecordOffset : file.size());
  const std::size_t areaSize = file.size() >= kFirstRecordOffset ? file.size() - kFirstRecordOffset : 0;
  const RecordAreaCheck check = CheckRecordArea(area, areaSize);

  // A rejected header gives kNotIntermediate. An accepted header with an empty area gives
  // kNoRecords. An accepted header with a fault-free area gives kWritten. An accepted header with
  // a faulty area stays kNotIntermediate.
  CreateResult expected = CreateResult::kNotIntermediate;
  if (headerAccepted && areaSize == 0) expected = CreateResult::kNoRecords;
  if (headerAccepted && areaSize > 0 && check.fault == RecordAreaFault::kNone) expected = CreateResult::kWritten;

  platform::FixedClock clock(kFuzzToday);
  CTranDictCreate builder(files, clock);  // one builder for both builds, as the conversion job has
  // The first mode is byte mode with record numbers and no dates; the second is aligned with dates
  // and no record numbers.
  const Mode modes[] = {{true, false, false}, {false, true, true}};
  bool first = true;
  for (const Mode& mode : modes) {
    std::string writerPath;
    const CreateResult got =
        builder.CreateDictionary(intermediatePath, writerPath, mode.recordNumbers, mode.dates, mode.aligned);
    // Only the first build's result is handed back, even when the second build fails.
    if (first && result != nullptr) *result = got;
    first = false;
    if (got != expected) {
      return "the " + ModeName(mode) + " gave result " + std::to_string(static_cast<int>(got)) + " where " +
             std::to_string(static_cast<int>(expected)) + " was due";
    }
    const std::vector<std::uint8_t>* writer = files.FindFile(writerPath);
    if (got != CreateResult::kWritten) {
      // A build that does not write must leave nothing at the path it reports.
      if (writer != nullptr) return "result " + std::to_string(static_cast<int>(got)) + " left a writer file behind";
      continue;
    }
    if (writer == nullptr) return "result 1 without a writer file";
    // The expected record count comes from the area check made before the builds.
    std::string problem = CheckWriterHoldsRecords(*writer, area, check.recordCount, mode);
    if (!problem.empty()) return problem;
    files.Remove(writerPath);
  }
  const std::vector<std::uint8_t>* after = files.FindFile(intermediatePath);
  // The input is compared with the copy taken before either build ran.
  if (after == nullptr || *after != file) return "building changed the intermediate file";
  return {};
}

}  // namespace lexaport::fuzz
