/*
 * Tests the step that turns sorted entry records into an intermediate file. `Write` sorts the
 * records with `importdictsort::Sort`, as the conversion does, then runs
 * `WriteIntermediateRecords` into a fresh in-memory file system and returns the file's bytes with
 * its stats. The file is a 512-byte header, a 128-byte info block at 512 (record count, count + 1,
 * first record offset 640, record area size), then the records from 640, numbered from 1. Entries
 * of one outline are merged into one group, dropped as duplicates, or left out when faulty, and
 * the stats must account for each entry read.
 */
#include "dict/IntermediateFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "dict/CheckEntry.h"
#include "dict/ImportDictSort.h"
#include "dict/RecordFixtures.h"
#include "platform/MemoryFileSystem.h"
#include "steno/EntryRecord.h"
#include "steno/StenoKeys.h"

namespace lexaport {
namespace {

using test::B;
using test::Bytes;
using test::Cat;
using test::Hex;
using test::kToday;
using test::Outline;
using test::Record;
using test::WithNumber;

// The path exists only inside each test's own MemoryFileSystem, so tests share no file.
constexpr const char* kPath = "/tmp/out.zqdct";

struct Written {
  Bytes file;
  IntermediateFileStats stats;
};

// Sorts the records as the conversion does and writes them.
Written Write(const std::vector<Bytes>& records) {
  // Local to each call, so every `Write` starts from an empty file system.
  platform::MemoryFileSystem files;
  std::vector<const std::uint8_t*> pointers = test::Pointers(records);
  // The writer sees the records in sorted order: outlines descending, and within one outline the
  // highest number first. That makes the entry read last the first one it meets, and puts equal
  // outlines side by side for merging.
  importdictsort::Sort(pointers.data(), pointers.size());
  Written result;
  {
    auto out = files.CreateForWriting(kPath);
    WriteIntermediateRecords(*out, pointers.data(), pointers.size(), kToday, &result.stats);
  }
  result.file = *files.FindFile(kPath);
  return result;
}

// Records start after the 512-byte header and the 128-byte info block.
Bytes RecordsOf(const Bytes& file) { return Bytes(file.begin() + 640, file.end()); }

std::uint32_t U32At(const Bytes& file, std::size_t offset) { return LoadU32(file.data() + offset); }

// Each entry read is counted once. A merge of n entries counts as one record written plus n - 1
// merged, so two merged entries give 2 = 1 + 1 + 0.
void ExpectStatsAddUp(const IntermediateFileStats& s) {
  EXPECT_EQ(s.entriesRead, s.recordsWritten + s.entriesMerged + s.entriesDropped);
}

// With no entries, only the fixed header and an info block of count 0, next number 1, offset 640
// and record size 0 remain.
TEST(IntermediateFile, WithoutEntriesIsAHeaderAndAnInfoBlock) {
  const Written w = Write({});
  ASSERT_EQ(w.file.size(), 640u);

  // The expected header is built field by field on zeros: signature with its terminating zero,
  // byte 8, today's date at 16, byte 288, the two key-letter strings at 290 and 322, and bytes 354
  // to 356.
  Bytes header(512, 0);
  std::memcpy(header.data(), "ZQCAT32", 8);
  header[8] = 2;
  StoreU32(header.data() + 16, kToday);
  header[288] = 3;
  const char keys[] = "STKPWHRAO*EUFRPBLGTSDZ#(!";
  const char numbers[] = "12K3W4R50*EU6R7B8G9SDZ#(!";
  std::memcpy(header.data() + 290, keys, sizeof keys - 1);
  std::memcpy(header.data() + 322, numbers, sizeof numbers - 1);
  header[354] = 7;
  header[355] = 5;
  header[356] = 10;
  EXPECT_EQ(Hex(Bytes(w.file.begin(), w.file.begin() + 512)), Hex(header));

  Bytes info(128, 0);
  StoreU32(info.data() + 4, 1);
  StoreU32(info.data() + 8, 640);
  EXPECT_EQ(Hex(Bytes(w.file.begin() + 512, w.file.end())), Hex(info));
  EXPECT_EQ(w.stats.entriesRead, 0u);
  EXPECT_EQ(w.stats.recordsWritten, 0u);
  EXPECT_EQ(w.stats.fileSize, 640u);
}

// The record is copied unchanged except its number: 7 in the input becomes 1, the first written.
// The info block then reads count 1, next 2, offset 640, size 36.
TEST(IntermediateFile, WritesRecordsByteForByteNumberedFromOne) {
  const Bytes record = Record(Outline({0x80000000, 0x00004000}), B("hello"), {.number = 7, .flags = 0x1234});
  ASSERT_EQ(record.size(), 36u);  // two padding bytes
  const Written w = Write({record});
  ASSERT_EQ(w.file.size(), 640u + 36u);
  EXPECT_EQ(U32At(w.file, 512), 1u);
  EXPECT_EQ(U32At(w.file, 516), 2u);
  EXPECT_EQ(U32At(w.file, 520), 640u);
  EXPECT_EQ(U32At(w.file, 524), 36u);
  EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(WithNumber(record, 1)));
}

// Descending byte order puts 0x80 first. s1s2 comes before s1 because a prefix compares smaller.
// The 0x00800000 outline comes last, and the numbers follow the written position.
TEST(IntermediateFile, OrdersOutlinesDescendingWithPrefixesAfterLongerOutlines) {
  const Bytes s1 = Outline({0x40000000});
  const Bytes s1s2 = Outline({0x40000000, 0x20000000});
  const std::vector<Bytes> read = {
      Record(s1, B("s"), {.number = 0}),
      Record(Outline({0x80000000}), B("t"), {.number = 1}),
      Record(s1s2, B("st"), {.number = 2}),
      Record(Outline({0x00800000}), B("a"), {.number = 3}),
  };
  const Written w = Write(read);
  EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(Cat({WithNumber(read[1], 1), WithNumber(read[2], 2), WithNumber(read[0], 3),
                                             WithNumber(read[3], 4)})));
  EXPECT_EQ(U32At(w.file, 524), w.file.size() - 640);
}

// The record a merge builds: number 0 until written, today's date, the flags of its group.
Bytes Merged(const Bytes& strokes, const Bytes& translation, std::uint32_t number,
             std::uint16_t flags = entryflag::kAlternatives) {
  return Record(strokes, translation, {.number = number, .date = kToday, .flags = flags});
}

// "A" and "B": capitals only.
constexpr std::uint16_t kCapitalGroup = entryflag::kAlternatives | entryflag::kHasUpper | entryflag::kAllUpper;

// Each alternative is preceded by code 2 and the group ends with 3. The entry read first, "A",
// comes first although the sort hands "B" over first. The merged record is the first written, so
// it gets number 1.
TEST(IntermediateFile, MergesTwoEntriesOfOneOutlineReadFirstFirst) {
  const Bytes s = Outline({0x80000000});
  // One-byte translations merge too.
  const Written w = Write({Record(s, B("A"), {.number = 0}), Record(s, B("B"), {.number = 1})});
  EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(Merged(s, B({2, 'A', 2, 'B', 3}), 1, kCapitalGroup)));
  EXPECT_EQ(U32At(w.file, 512), 1u);
  EXPECT_EQ(w.stats.entriesRead, 2u);
  EXPECT_EQ(w.stats.recordsWritten, 1u);
  EXPECT_EQ(w.stats.entriesMerged, 1u);
  EXPECT_EQ(w.stats.entriesDropped, 0u);
}

// The merge for the 0x80 outline is written before "x", whose first stroke byte 0x40 is smaller,
// so "x" becomes number 2.
TEST(IntermediateFile, MergesThreeEntriesSecondThirdFirst) {
  const Bytes s = Outline({0x80000000, 0x00100000});
  const Written w = Write({Record(s, B("one"), {.number = 0}), Record(Outline({0x40000000}), B("x"), {.number = 1}),
                           Record(s, B("two"), {.number = 2}), Record(s, B("three"), {.number = 3})});
  const Bytes merged = Cat({B({2}), B("two"), B({2}), B("three"), B({2}), B("one"), B({3})});
  EXPECT_EQ(Hex(RecordsOf(w.file)),
            Hex(Cat({Merged(s, merged, 1), WithNumber(Record(Outline({0x40000000}), B("x"), {.number = 1}), 2)})));
  EXPECT_EQ(w.stats.recordsWritten, 2u);
  EXPECT_EQ(w.stats.entriesMerged, 2u);
  ExpectStatsAddUp(w.stats);
}

// The later duplicate is dropped and the kept entry keeps its own date 20200101, not today's,
// because no merge was built.
TEST(IntermediateFile, IdenticalTranslationsKeepTheEntryReadFirst) {
  const Bytes s = Outline({0x80000000});
  const Bytes first = Record(s, B("same"), {.number = 0, .date = 20200101});
  const Written w = Write({first, Record(s, B("same"), {.number = 1, .date = 20210101})});
  EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(WithNumber(first, 1)));
  EXPECT_EQ(w.stats.entriesDropped, 1u);
  ExpectStatsAddUp(w.stats);
}

// The result holds only two alternatives, and "B" comes before "A".
TEST(IntermediateFile, AnAlternativeAlreadyPresentStillRebuildsTheGroup) {
  const Bytes s = Outline({0x80000000});
  // Read order A, B, A: the first merge gives B's group with the last A, the read-first A is
  // already in it.
  const Written w = Write({Record(s, B("A"), {.number = 0}), Record(s, B("B"), {.number = 1}),
                           Record(s, B("A"), {.number = 2})});
  EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(Merged(s, B({2, 'B', 2, 'A', 3}), 1, kCapitalGroup)));
}

// With the merge refused, the entry read first is written as it was, and the other is counted as
// dropped, not merged.
TEST(IntermediateFile, AMergedEntryThatFailsTheCheckGivesWayToTheEntryReadFirst) {
  const Bytes s = Outline({0x80000000});
  const Bytes first = Record(s, B("x"), {.number = 0});
  // Code 11 is only warned about, which is enough to leave an entry out.
  const Written w = Write({first, Record(s, B({'y', 11}), {.number = 1})});
  EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(WithNumber(first, 1)));
  EXPECT_EQ(w.stats.entriesMerged, 0u);
  EXPECT_EQ(w.stats.entriesDropped, 1u);
}

// Read 3 = written 1 + merged 1 + dropped 1: the malformed entry is the one dropped.
TEST(IntermediateFile, AnEntryThatCannotMergeLeavesThePendingMergeAsItIs) {
  const Bytes s = Outline({0x80000000});
  // Read first, but not well formed: it cannot take part.
  const Written w = Write({Record(s, B({'a', 2, 'b'}), {.number = 0}), Record(s, B("B"), {.number = 1}),
                           Record(s, B("C"), {.number = 2})});
  EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(Merged(s, B({2, 'B', 2, 'C', 3}), 1, kCapitalGroup)));
  EXPECT_EQ(w.stats.entriesMerged, 1u);
  EXPECT_EQ(w.stats.entriesDropped, 1u);
}

// Left out in turn: 17 strokes, an empty translation, a date after today, and a stroke with a low
// bit set. The three kept entries are renumbered 1 to 3, and the info block reads count 3, next 4.
TEST(IntermediateFile, LeavesOutFaultyEntriesAndNumbersTheRestConsecutively) {
  Bytes seventeen;
  for (int i = 0; i < 17; ++i) seventeen = Cat({seventeen, Outline({0x01000000})});
  const std::vector<Bytes> read = {
      Record(Outline({0x80000000}), B("kept"), {.number = 0}),
      Record(seventeen, B("long"), {.number = 1}),
      Record(Outline({0x40000000}), {}, {.number = 2}),
      Record(Outline({0x20000000}), B("kept"), {.number = 3}),
      Record(Outline({0x10000000}), B("future"), {.number = 4, .date = kToday + 1}),
      Record(Outline({0x08000000, 0x00000040}), B("bit 25"), {.number = 5}),
      Record(Outline({0x04000000}), B("kept"), {.number = 6}),
  };
  const Written w = Write(read);
  EXPECT_EQ(Hex(RecordsOf(w.file)),
            Hex(Cat({WithNumber(read[0], 1), WithNumber(read[3], 2), WithNumber(read[6], 3)})));
  EXPECT_EQ(U32At(w.file, 512), 3u);
  EXPECT_EQ(U32At(w.file, 516), 4u);
  EXPECT_EQ(U32At(w.file, 524), w.file.size() - 640);
  EXPECT_EQ(w.stats.entriesRead, 7u);
  EXPECT_EQ(w.stats.recordsWritten, 3u);
  EXPECT_EQ(w.stats.entriesDropped, 4u);
  EXPECT_EQ(w.stats.entriesMerged, 0u);
}

// 32766 + 32766 + 3 = 65535 still fits. 32766 + 32767 + 3 = 65536 does not, so the entry read
// first is written alone.
TEST(IntermediateFile, NoMergeIsBuiltLongerThanARecordCanHold) {
  const Bytes s = Outline({0x80000000});
  // Two plain translations merge into 3 + their lengths: 65,535 is the most a record holds.
  struct Case {
    std::size_t a, b;
    bool merges;
  } cases[] = {{32766, 32766, true}, {32766, 32767, false}};
  for (const Case& c : cases) {
    const Bytes first = Record(s, Bytes(c.a, 'a'), {.number = 0});
    const Written w = Write({first, Record(s, Bytes(c.b, 'b'), {.number = 1})});
    ASSERT_EQ(w.stats.recordsWritten, 1u);
    const EntryRecordView view(w.file.data() + 640);
    if (c.merges) {
      EXPECT_EQ(view.TranslationLength(), 65535);
      EXPECT_EQ(view.Number(), 1u);
      EXPECT_EQ(view.CreationDate(), kToday);
    } else {
      EXPECT_EQ(Hex(RecordsOf(w.file)), Hex(WithNumber(first, 1)));
    }
  }
}

// The sort hands over "c", then the 20,000 b's, then the 50,000 a's. b and c merge into 20,006
// bytes. Adding the a's would pass 65,535, so they are dropped and the b–c group is kept.
TEST(IntermediateFile, ATooLongMergeKeepsTheMergeBuiltSoFar) {
  const Bytes s = Outline({0x80000000});
  const Written w = Write({Record(s, Bytes(50000, 'a'), {.number = 0}), Record(s, Bytes(20000, 'b'), {.number = 1}),
                           Record(s, B("c"), {.number = 2})});
  ASSERT_EQ(w.stats.recordsWritten, 1u);
  const Bytes expected = Cat({B({2}), Bytes(20000, 'b'), B({2, 'c', 3})});
  const EntryRecordView view(w.file.data() + 640);
  EXPECT_EQ(Bytes(view.Translation(), view.Translation() + view.TranslationLength()), expected);
  EXPECT_EQ(w.stats.entriesMerged, 1u);
  EXPECT_EQ(w.stats.entriesDropped, 1u);
}

TEST(IntermediateFile, WriteErrorsReachTheCaller) {
  platform::MemoryFileSystem files;
  const std::vector<Bytes> records = {Record(Outline({0x80000000}), B("x"))};
  const std::vector<const std::uint8_t*> pointers = test::Pointers(records);
  auto out = files.CreateForWriting(kPath);
  // After 600 bytes, before the 640-byte header and info block are even complete, writes fail; the
  // error must come out of `WriteIntermediateRecords` as a `FileError`.
  files.FailWritesAfter(600);
  EXPECT_THROW(WriteIntermediateRecords(*out, pointers.data(), pointers.size(), kToday), platform::FileError);
}

// A dictionary of many entries (several output chunks) with duplicates, merges and faults: the
// file is consistent, and every record in it is sound and in order.
TEST(IntermediateFile, LargeGeneratedDictionaryIsConsistent) {
  // A fixed seed makes the dictionary the same on every run.
  std::mt19937 random(7);
  std::vector<Bytes> records;
  for (std::uint32_t i = 0; i < 30000; ++i) {
    Bytes strokes;
    const int n = 1 + static_cast<int>(random() % 3);
    // Only 80 distinct strokes in outlines of one to three strokes, and short translations over
    // three letters, so repeated outlines, merges and identical translations are frequent.
    for (int s = 0; s < n; ++s) strokes = Cat({strokes, Outline({static_cast<std::uint32_t>((random() % 40) << 24 | (random() % 2) << 8)})});
    Bytes translation(random() % 12, 0);
    for (auto& b : translation) b = static_cast<std::uint8_t>('a' + random() % 3);
    if (random() % 50 == 0) translation.push_back(11);  // a warning code: left out
    records.push_back(Record(strokes, translation, {.number = i}));
  }
  const Written w = Write(records);
  ExpectStatsAddUp(w.stats);
  EXPECT_GT(w.stats.entriesMerged, 0u);
  EXPECT_GT(w.stats.entriesDropped, 0u);
  // Ensures the record area is larger than 256 KiB.
  ASSERT_GT(w.file.size() - 640, 256u * 1024);

  const StenoLayout layout = CStenoKeys::NumberedLayout(1);
  std::size_t at = 640;
  std::uint32_t expectedNumber = 1;
  const std::uint8_t* previous = nullptr;
  while (at < w.file.size()) {
    const std::uint8_t* record = w.file.data() + at;
    const EntryRecordView view(record);
    ASSERT_LE(at + view.Size(), w.file.size());
    EXPECT_EQ(view.Number(), expectedNumber++);
    // Every written record, merged or not, must pass the entry check with no fault code, against
    // layout 1 and today's date.
    EXPECT_EQ(CheckEntry(record, layout, kToday), 0u);
    if (previous != nullptr) {
      const EntryRecordView p(previous);
      // Strictly descending: as entries of one outline are merged or dropped, no outline may
      // appear twice in the file.
      ASSERT_GT(CompareStrokes(p.Strokes(), p.StrokeCount(), view.Strokes(), view.StrokeCount()), 0);
    }
    previous = record;
    at += view.Size();
  }
  // The walk must end exactly at the file's end, with as many records as the stats and the info
  // block report.
  EXPECT_EQ(expectedNumber - 1, w.stats.recordsWritten);
  EXPECT_EQ(U32At(w.file, 512), w.stats.recordsWritten);
  EXPECT_EQ(U32At(w.file, 524), w.file.size() - 640);
  EXPECT_EQ(w.stats.fileSize, w.file.size());
}

}  // namespace
}  // namespace lexaport
