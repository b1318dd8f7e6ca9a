// From RTF/CRE text to the bytes of the intermediate dictionary file, through the reader.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "dict/IntermediateFile.h"
#include "dict/IntermediateRecordArea.h"
#include "dict/RecordFixtures.h"
#include "dict/TranDictCreate.h"
#include "platform/MemoryFileSystem.h"
#include "rtf/RtfDictionaryReader.h"
#include "steno/EntryRecord.h"

namespace lexaport {
namespace {

using test::B;
using test::Bytes;
using test::Cat;
using test::Hex;
using test::kToday;
using test::Record;

// Both paths exist only inside the in-memory file system each test builds, so nothing touches the
// real disk.
constexpr const char* kRtf = "/in/dict.rtf";
constexpr const char* kOut = "/tmp/dict.zqdct";

const Bytes kSKWRAO = B({0xAB, 0x80, 0, 0});  // S K W R A O
const Bytes kTPHO = B({0x54, 0x80, 0, 0});    // T P H O

// Collects what one `WriteIntermediateFile` call produced, for the tests to inspect.
struct Conversion {
  // Starts as `kFailed` so a result that is never assigned cannot pass for success.
  IntermediateResult result = IntermediateResult::kFailed;
  // Stays empty when no output file was created.
  Bytes file;
  IntermediateFileStats stats;
};

// Wraps `rtf` in the opening `{\rtf1\ansi\cxdict` and a closing brace, puts it in a fresh file
// system, runs the conversion and copies the output bytes if the output file exists.
Conversion Convert(const std::string& rtf) {
  platform::MemoryFileSystem files;
  files.SetFile(kRtf, "{\\rtf1\\ansi\\cxdict" + rtf + "}");
  Conversion c;
  CRtfDictionaryReader reader(kToday);
  c.result = WriteIntermediateFile(reader, files, kRtf, kOut, &c.stats);
  if (const auto* bytes = files.FindFile(kOut)) c.file = *bytes;
  return c;
}

// Precondition: `file` holds at least the 640-byte header; the rest is the record area the
// expected records are compared with.
Bytes RecordsOf(const Bytes& file) { return Bytes(file.begin() + 640, file.end()); }

// Builds the record the writer is expected to emit, stamped with `kToday`, so expectations differ
// only in strokes, translation, number and flags.
Bytes Written(const Bytes& strokes, const Bytes& translation, std::uint32_t number, std::uint16_t flags = 0) {
  return Record(strokes, translation, {.number = number, .date = kToday, .flags = flags});
}

// Two single-translation entries give 640 header bytes plus 56 record bytes, and the header holds
// the magic, the date and the record fields checked below.
TEST(WriteIntermediateFile, TwoEntriesInSortOrder) {
  const Conversion c = Convert("{\\*\\cxs TPHO}no{\\*\\cxs SKWRAO}yes");
  ASSERT_EQ(c.result, IntermediateResult::kDone);
  ASSERT_EQ(c.file.size(), 640u + 56u);
  EXPECT_EQ(Hex(Bytes(c.file.begin(), c.file.begin() + 8)), Hex(B({'Z', 'Q', 'C', 'A', 'T', '3', '2', 0})));
  EXPECT_EQ(LoadU32(c.file.data() + 16), kToday);
  EXPECT_EQ(c.file[288], 3);
  // Little-endian words at 512, 516, 520 and 524: record count 2, the value 3, 0x280 = 640 where
  // the records start, and 0x38 = 56 bytes of records.
  EXPECT_EQ(Hex(Bytes(c.file.begin() + 512, c.file.begin() + 528)), "02 00 00 00 03 00 00 00 80 02 00 00 38 00 00 00");
  // The records are numbered in output order from 1: the SKWRAO entry is written first even though
  // it comes second in the input.
  EXPECT_EQ(Hex(RecordsOf(c.file)), Hex(Cat({Written(kSKWRAO, B("yes"), 1), Written(kTPHO, B("no"), 2)})));
  EXPECT_EQ(c.stats.entriesRead, 2u);
  EXPECT_EQ(c.stats.recordsWritten, 2u);
  EXPECT_EQ(c.stats.fileSize, c.file.size());
  EXPECT_GE(c.stats.readSeconds, 0.0);
  EXPECT_GE(c.stats.writeSeconds, 0.0);
}

// Three entries share SKWRAO, so they become one record flagged `kAlternatives`, and TPHO keeps
// its own.
TEST(WriteIntermediateFile, EntriesOfOneOutlineMergeSecondThirdFirst) {
  const Conversion c = Convert("{\\*\\cxs SKWRAO}yes{\\*\\cxs TPHO}no{\\*\\cxs SKWRAO}yeah{\\*\\cxs SKWRAO}yep");
  ASSERT_EQ(c.result, IntermediateResult::kDone);
  // The expected translation puts each alternative after a byte 2 and ends with a byte 3; the
  // order is second (yeah), third (yep), then first (yes).
  const Bytes merged = Cat({B({2}), B("yeah"), B({2}), B("yep"), B({2}), B("yes"), B({3})});
  EXPECT_EQ(Hex(RecordsOf(c.file)),
            Hex(Cat({Written(kSKWRAO, merged, 1, entryflag::kAlternatives), Written(kTPHO, B("no"), 2)})));
  EXPECT_EQ(c.stats.entriesRead, 4u);
  EXPECT_EQ(c.stats.recordsWritten, 2u);
  // 4 entries read minus 2 records written gives the 2 merged entries.
  EXPECT_EQ(c.stats.entriesMerged, 2u);
  EXPECT_EQ(c.stats.entriesDropped, 0u);
}

TEST(WriteIntermediateFile, OneLetterTranslationsMerge) {
  const Conversion c = Convert("{\\*\\cxs TPHO}I{\\*\\cxs TPHO}a");
  ASSERT_EQ(c.result, IntermediateResult::kDone);
  EXPECT_EQ(Hex(RecordsOf(c.file)),
            Hex(Written(kTPHO, B({2, 'I', 2, 'a', 3}), 1, entryflag::kAlternatives | entryflag::kHasUpper)));
}

TEST(WriteIntermediateFile, WithoutEntriesTheFileIs640Bytes) {
  // The three bodies are no body, steno in lower case, and steno with an empty translation; none
  // counts as an entry read.
  for (const char* body : {"", "{\\*\\cxs skwrao}lower case steno", "{\\*\\cxs SKWRAO}"}) {
    const Conversion c = Convert(body);
    ASSERT_EQ(c.result, IntermediateResult::kDone) << body;
    ASSERT_EQ(c.file.size(), 640u) << body;
    // Count 0, the value 1 at 516, the record area still starting at 640 and 0 bytes long.
    EXPECT_EQ(Hex(Bytes(c.file.begin() + 512, c.file.begin() + 528)), "00 00 00 00 01 00 00 00 80 02 00 00 00 00 00 00");
    EXPECT_EQ(c.stats.entriesRead, 0u);
  }
}

// Files that hold no entry, as they come (not wrapped in a dictionary's header): the file is
// written without records, and the builder answers with its result for a dictionary without
// entries.
TEST(WriteIntermediateFile, FilesWithoutAnEntryGiveNoRecordsAndTheBuilderSaysSo) {
  // A fixed seed keeps the noise the same on every run.
  std::mt19937 random(2024);
  Bytes noise(4096);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"an empty file", Bytes{}},
      {"a plain RTF document",
       B("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}{\\info{\\title Letter}}\\f0 Dear Sir,\\par "
         "\\b no\\b0  entries here.\\par}")},
      {"random bytes", noise},
      {"cut inside the first steno group", B("{\\rtf1\\ansi\\cxdict{\\*\\cxs STKPW")},
      {"a steno group and nothing after it", B("{\\rtf1\\ansi\\cxdict{\\*\\cxs STKPW}}")},
  };
  for (const auto& [what, content] : cases) {
    platform::MemoryFileSystem files;
    files.SetFile(kRtf, content);
    CRtfDictionaryReader reader(kToday);
    ASSERT_EQ(WriteIntermediateFile(reader, files, kRtf, kOut), IntermediateResult::kDone) << what;
    ASSERT_EQ(files.FindFile(kOut)->size(), 640u) << what;
    // The builder then reads the header-only file, returns `kNoRecords` and leaves nothing at the
    // path it reports in `writerPath`.
    platform::FixedClock clock(kToday);
    CTranDictCreate builder(files, clock);
    std::string writerPath;
    EXPECT_EQ(builder.CreateDictionary(kOut, writerPath, true, false, false), CreateResult::kNoRecords) << what;
    EXPECT_EQ(files.FindFile(writerPath), nullptr) << what;
  }
}

// Three ways to fail: no input file at all, an input the file system refuses to open, and an
// output it refuses to create; each returns `kFailed`.
TEST(WriteIntermediateFile, FailsWhenTheInputCannotBeOpenedOrTheOutputCreated) {
  platform::MemoryFileSystem files;
  CRtfDictionaryReader missing(kToday);
  EXPECT_EQ(WriteIntermediateFile(missing, files, kRtf, kOut), IntermediateResult::kFailed);
  EXPECT_EQ(files.FindFile(kOut), nullptr);

  files.SetFile(kRtf, std::string("{\\rtf1\\ansi\\cxdict{\\*\\cxs TPHO}no}"));
  files.RefuseOpen(kRtf);
  CRtfDictionaryReader refused(kToday);
  EXPECT_EQ(WriteIntermediateFile(refused, files, kRtf, kOut), IntermediateResult::kFailed);

  // A second file system keeps the refused create apart from the refused open set on `files`.
  platform::MemoryFileSystem other;
  other.SetFile(kRtf, std::string("{\\rtf1\\ansi\\cxdict{\\*\\cxs TPHO}no}"));
  other.RefuseCreate(kOut);
  CRtfDictionaryReader uncreatable(kToday);
  EXPECT_EQ(WriteIntermediateFile(uncreatable, other, kRtf, kOut), IntermediateResult::kFailed);
}

// A write failing after 100 bytes, before the 640-byte header is complete, escapes as
// `platform::FileError` instead of becoming a `kFailed` result.
TEST(WriteIntermediateFile, WriteErrorsAreThrown) {
  platform::MemoryFileSystem files;
  files.SetFile(kRtf, std::string("{\\rtf1\\ansi\\cxdict{\\*\\cxs TPHO}no}"));
  files.FailWritesAfter(100);
  CRtfDictionaryReader reader(kToday);
  EXPECT_THROW(WriteIntermediateFile(reader, files, kRtf, kOut), platform::FileError);
}

// The bundled samples convert into files whose records the writer dictionary builder accepts.
TEST(WriteIntermediateFile, SamplesGiveFilesTheBuilderAccepts) {
  for (const char* name : {"personal.rtf", "job-kowalczyk-trial.rtf", "job-medical-depositions.rtf"}) {
    platform::MemoryFileSystem files;
    files.SetFile(kRtf, test::ReadFileBytes(std::filesystem::path(LEXAPORT_SAMPLES_DIR) / name));
    CRtfDictionaryReader reader(kToday);
    IntermediateFileStats stats;
    ASSERT_EQ(WriteIntermediateFile(reader, files, kRtf, kOut, &stats), IntermediateResult::kDone) << name;
    const Bytes file = *files.FindFile(kOut);
    EXPECT_GT(stats.recordsWritten, 10u) << name;
    // Every entry read ends up in exactly one of three groups: the first of its outline (written),
    // merged into another record, or dropped.
    EXPECT_EQ(stats.entriesRead, stats.recordsWritten + stats.entriesMerged + stats.entriesDropped) << name;
    // The header's record count at 512 and its record-area length at 524 must match the stats and
    // the bytes after the header.
    EXPECT_EQ(LoadU32(file.data() + 512), stats.recordsWritten) << name;
    EXPECT_EQ(LoadU32(file.data() + 524), file.size() - 640) << name;

    // Walks the record area on its own; a fault is reported with the offset where it was found.
    const RecordAreaCheck check = CheckRecordArea(file.data() + 640, file.size() - 640);
    EXPECT_EQ(check.fault, RecordAreaFault::kNone) << name << " at " << check.offset;
    EXPECT_EQ(check.recordCount, stats.recordsWritten) << name;

    platform::FixedClock clock(kToday);
    CTranDictCreate builder(files, clock);
    std::string writerPath;
    EXPECT_EQ(builder.CreateDictionary(kOut, writerPath, true, false, false), CreateResult::kWritten) << name;
  }
}

// The key order the builder checks: bytes unsigned over the shorter key, then the shorter key
// first, against the byte-string order of std::vector, on keys of every length up to 20 bytes
// that often share a long prefix.
TEST(CompareKeys, OrdersAsUnsignedByteStrings) {
  std::mt19937 random(9);
  for (int round = 0; round < 20000; ++round) {
    // Keys are 0 to 20 bytes long, mostly made of 0x80, so two keys often share a long prefix.
    std::vector<std::uint8_t> a(random() % 21);
    for (auto& byte : a) byte = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x80);
    std::vector<std::uint8_t> b = a;
    // `b` is `a` cut short or padded with 0x80, and at times one of its bytes is replaced; for
    // example {80} against {80 80} must give -1.
    b.resize(random() % 21, 0x80);
    if (!b.empty() && random() % 2 == 0) b[random() % b.size()] = static_cast<std::uint8_t>(random());
    // `std::vector<std::uint8_t>` compares its bytes as unsigned, so {FF} against {01} gives 1.
    const int expected = a < b ? -1 : (b < a ? 1 : 0);
    ASSERT_EQ(CompareKeys(a.data(), a.size(), b.data(), b.size()), expected) << test::Hex(a) << " / " << test::Hex(b);
  }
}

}  // namespace
}  // namespace lexaport
