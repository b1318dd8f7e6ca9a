/*
 * Builds writer dictionaries with CTranDictCreate in an in-memory file system, then checks that
 * WriterDictionary finds and walks every record and that VerifyWriterDictionary names the fault in
 * damaged files. BuildWriterFile turns generated records into an intermediate file and returns the
 * builder's output; the parameterized round trip runs it for both values of the narrow flag under
 * four build modes. VerifyDamage starts each test from a 400-record file that verify finds sound.
 * Each test patches header fields, root entries, head words, child offsets or lengths, then calls
 * Reseal so the stored length and checksum match the damaged bytes and only the intended damage is
 * reported. Its helpers read the layout directly: a root table of 256 four-byte entries at offset
 * 640, then tree blocks from 1664 whose 16-bit head word has 0x8000 set for a leaf bucket.
 */
#include "dict/WriterDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "dict/Crc16.h"
#include "dict/TranDictCreate.h"
#include "dict/WriterDictionaryVerify.h"
#include "dict/WriterTestSupport.h"
#include "platform/MemoryFileSystem.h"
#include "support/ByteOrder.h"

namespace lexaport {
namespace {

using test::B;
using test::Bytes;
using test::TestRecord;

// The input path the builder reads; BuildWriterFile writes the intermediate file here before each
// build.
constexpr const char* kInput = "/tmp/round.zqdct";
// BuildWriterFile reads the result back from this fixed path and ignores the path the builder
// reports, so a changed output name would yield an empty file.
constexpr const char* kOutput = "/tmp/round.ZQDCX";

struct BuildMode {
  bool recordNumbers;
  bool dates;
  bool aligned;
};

// The three BuildMode flags go to CreateDictionary in order, as record numbers, dates and
// alignment. If the build fails, the EXPECT records it, and the function returns an empty byte
// vector, which makes the caller's later checks fail rather than crash.
Bytes BuildWriterFile(const std::vector<TestRecord>& records, BuildMode mode) {
  platform::MemoryFileSystem files;
  platform::FixedClock clock(20240601);
  CTranDictCreate builder(files, clock);
  files.SetFile(kInput, test::IntermediateFile(records));
  std::string writerPath;
  const CreateResult result = builder.CreateDictionary(kInput, writerPath, mode.recordNumbers, mode.dates, mode.aligned);
  EXPECT_EQ(result, CreateResult::kWritten);
  const Bytes* out = files.FindFile(kOutput);
  return out != nullptr ? *out : Bytes{};
}

// Returns an empty string when there are no problems, so it can always be streamed after an
// assertion.
std::string FirstProblem(const WriterVerifyReport& report) {
  return report.problems.empty() ? std::string() : report.problems.front();
}

// Matches by substring, so tests can name a fault by a stable fragment of its message.
bool HasProblem(const WriterVerifyReport& report, std::string_view part) {
  return std::any_of(report.problems.begin(), report.problems.end(),
                     [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// Copies translationLength bytes from the pointer the dictionary hands back, so the comparison
// does not depend on the file staying alive.
Bytes Translation(const WriterEntry& entry) {
  return Bytes(entry.translation, entry.translation + entry.translationLength);
}

// The parameter pairs the narrow flag given to GenerateRecords with one BuildMode.
class RoundTrip : public ::testing::TestWithParam<std::tuple<bool, BuildMode>> {};

// Every record of a generated dictionary is found again with its translation and record number;
// the walk gives the records back in the intermediate file's order; verify finds nothing.
TEST_P(RoundTrip, EveryRecordIsFoundAndEnumeratedInOrder) {
  // narrow also picks the generator's last argument, 17 or 23, so the two halves of the suite use
  // different record sets.
  const auto [narrow, mode] = GetParam();
  const std::vector<TestRecord> records = test::GenerateRecords(3000, narrow, narrow ? 17 : 23);
  const Bytes file = BuildWriterFile(records, mode);
  const WriterDictionary dictionary(file.data(), file.size());
  ASSERT_TRUE(dictionary.HeaderSound());
  EXPECT_EQ(dictionary.Aligned(), mode.aligned);

  for (const TestRecord& record : records) {
    WriterEntry entry;
    ASSERT_TRUE(dictionary.Lookup(record.key.data(), record.key.size(), entry)) << test::Hex(record.key);
    EXPECT_EQ(Translation(entry), record.translation);
    // Without recorded numbers, a found entry is expected to carry record number 0.
    EXPECT_EQ(entry.recordNumber, mode.recordNumbers ? record.number : 0u);
    // Dates are compared only when the build stored them.
    if (mode.dates) {
      EXPECT_EQ(entry.creationDate, record.creationDate);
      EXPECT_EQ(entry.secondDate, record.secondDate);
    }
  }

  std::size_t index = 0;
  std::string problem;
  const bool sound = dictionary.ForEachEntry(
      [&](const WriterEntry& entry) {
        // An ASSERT inside the lambda returns only from the callback, so the walk goes on; the
        // index check after the walk reports the overrun too.
        ASSERT_LT(index, records.size());
        EXPECT_EQ(Bytes(entry.key, entry.key + entry.keyLength), records[index].key) << index;
        EXPECT_EQ(Translation(entry), records[index].translation);
        if (mode.recordNumbers) {
          EXPECT_EQ(entry.recordNumber, records[index].number);
        }
        ++index;
      },
      &problem);
  // ForEachEntry reports through its result whether the walk was sound and fills problem with the
  // reason when it was not.
  EXPECT_TRUE(sound) << problem;
  EXPECT_EQ(index, records.size());

  // Verify must report no problems and count exactly as many entries as were generated, so it may
  // neither skip nor duplicate a record.
  const WriterVerifyReport report = VerifyWriterDictionary(file.data(), file.size());
  EXPECT_TRUE(report.Sound()) << FirstProblem(report);
  EXPECT_EQ(report.entryCount, records.size());
}

// Combine gives 2 × 4 = 8 instances: each narrow value with the four modes, which cover numbers
// alone, numbers with alignment, dates alone, and all three flags.
INSTANTIATE_TEST_SUITE_P(Modes, RoundTrip,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(BuildMode{true, false, false}, BuildMode{true, false, true},
                                                              BuildMode{false, true, false},
                                                              BuildMode{true, true, true})));

TEST(WriterDictionary, KeysNotInTheDictionaryAreNotFound) {
  // Seed 4 builds the dictionary; seed 99 below supplies candidate keys, and any key the two sets
  // share is skipped.
  const std::vector<TestRecord> records = test::GenerateRecords(2000, true, 4);
  const Bytes file = BuildWriterFile(records, {true, false, false});
  const WriterDictionary dictionary(file.data(), file.size());
  std::set<Bytes> present;
  for (const TestRecord& r : records) present.insert(r.key);
  std::size_t absent = 0;
  for (const TestRecord& r : test::GenerateRecords(2000, true, 99)) {
    if (present.count(r.key) != 0) continue;
    ++absent;
    WriterEntry entry;
    EXPECT_FALSE(dictionary.Lookup(r.key.data(), r.key.size(), entry)) << test::Hex(r.key);
  }
  // Guards against a vacuous test: at least 101 generated keys must really be absent.
  EXPECT_GT(absent, 100u);
  WriterEntry entry;
  const Bytes odd = B({0x80, 0x00, 0x01});  // not whole strokes
  EXPECT_FALSE(dictionary.Lookup(odd.data(), odd.size(), entry));
}

TEST(WriterDictionary, HeaderProblemsNameTheFault) {
  // A small file with record numbers only serves as the base for every single-byte patch below.
  const Bytes good = BuildWriterFile(test::GenerateRecords(50, false, 1), {true, false, false});
  EXPECT_TRUE(WriterDictionary(good.data(), good.size()).HeaderProblems().empty());
  auto problems = [](Bytes file) {
    const WriterDictionary dictionary(file.data(), file.size());
    return dictionary.HeaderProblems();
  };
  // Each patch copies the good file and changes one byte, so every call tests exactly one fault.
  auto patched = [&](std::size_t offset, std::uint8_t value) {
    Bytes file = good;
    file[offset] = value;
    return file;
  };
  auto mentions = [](const std::vector<std::string>& list, std::string_view part) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
  };
  // The expected message fragments tie header offsets to checks: 0 the signature, 288 the
  // intermediate field, 512 the info block, 544 the aligned flag and 600 a reserved byte.
  EXPECT_TRUE(mentions(problems(patched(0, 'X')), "signature"));
  EXPECT_TRUE(mentions(problems(patched(288, 3)), "intermediate"));
  EXPECT_TRUE(mentions(problems(patched(512, 2)), "info block"));
  EXPECT_TRUE(mentions(problems(patched(544, 2)), "aligned flag"));
  EXPECT_TRUE(mentions(problems(patched(600, 1)), "reserved"));
  // Flipping the lowest bit of the byte at 524 (the stored length) and of the byte at 528 (the
  // checksum) must each be named.
  EXPECT_TRUE(mentions(problems(patched(524, good[524] ^ 1)), "length"));
  EXPECT_TRUE(mentions(problems(patched(528, good[528] ^ 1)), "checksum"));
  // Cutting to 1000 bytes leaves the header but ends inside the tree, which must be reported as a
  // file shorter than stated.
  EXPECT_TRUE(mentions(problems(Bytes(good.begin(), good.begin() + 1000)), "shorter"));
}

// --- verify on damaged files ---------------------------------------------------------------

class VerifyDamage : public ::testing::Test {
 protected:
  // Every damage test starts from the same 400-record file with record numbers only.
  void SetUp() override {
    records = test::GenerateRecords(400, true, 8);
    file = BuildWriterFile(records, {true, false, false});
    // A file that was already unsound would make every expectation about a single named problem
    // meaningless.
    ASSERT_TRUE(VerifyWriterDictionary(file.data(), file.size()).Sound());
  }
  // Fixes the checksum so that only the damage under test is reported.
  void Reseal(Bytes& damaged) const {
    // Stores the damaged size as the 32-bit length at 524 and then the 16-bit checksum at 528, so
    // cut or grown files report only their real damage.
    StoreU32(&damaged[524], static_cast<std::uint32_t>(damaged.size()));
    StoreU16(&damaged[528], WriterFileChecksum(damaged.data(), damaged.size()));
  }
  // The offset of the first index node (in root table order, depth first) with at least
  // `children` child entries.
  std::size_t FindIndexNode(int children) const {
    // Scans the root entries from the last byte value down to the first; each root entry's 24-bit
    // offset sits after its first byte.
    for (int b = 255; b >= 0; --b) {
      const std::size_t found = FindBelow(LoadU24(&file[640 + 4 * b + 1]), children);
      if (found != 0) return found;
    }
    // 0 means that no index node with enough children was found; callers assert on this.
    return 0;
  }
  std::size_t FindBelow(std::size_t offset, int children) const {
    // An offset of 0 marks a missing subtree.
    if (offset == 0) return 0;
    const std::uint16_t head = LoadU16(&file[offset]);
    // Leaf buckets are never returned, since only index nodes have child entries.
    if ((head & 0x8000) != 0) return 0;
    // When 0x4000 is set, the low count includes one slot that is not a child; for example head
    // 0x4003 gives 2 children.
    const int count = (head & 0x3FFF) - ((head & 0x4000) != 0 ? 1 : 0);
    if (count >= children) return offset;
    for (int i = 0; i < count; ++i) {
      // Child entries follow the 2-byte head word, 4 bytes each: a key byte, then a 24-bit offset.
      const std::size_t found = FindBelow(LoadU24(&file[offset + 2 + 4 * i + 1]), children);
      if (found != 0) return found;
    }
    return 0;
  }

  std::vector<TestRecord> records;
  Bytes file;
};

TEST_F(VerifyDamage, FlippedDataByteIsACheckumMismatch) {
  const WriterDictionary dictionary(file.data(), file.size());
  WriterEntry entry;
  // The first record with a non-empty translation is needed, since an empty one has no byte to
  // flip.
  const TestRecord* withText = nullptr;
  for (const TestRecord& r : records) {
    if (!r.translation.empty()) {
      withText = &r;
      break;
    }
  }
  ASSERT_NE(withText, nullptr);
  ASSERT_TRUE(dictionary.Lookup(withText->key.data(), withText->key.size(), entry));
  Bytes damaged = file;
  // The entry's translation points into file, so the pointer difference is its offset; flipping
  // bit 0x40 there leaves the structure intact, and only the checksum can catch it.
  damaged[static_cast<std::size_t>(entry.translation - file.data())] ^= 0x40;
  const WriterVerifyReport report = VerifyWriterDictionary(damaged.data(), damaged.size());
  EXPECT_EQ(report.problemCount, 1u);
  EXPECT_TRUE(HasProblem(report, "checksum")) << FirstProblem(report);
}

TEST_F(VerifyDamage, ChildOffsetPointingForward) {
  // Any index node will do, since only its first child entry is rewritten.
  const std::size_t node = FindIndexNode(1);
  ASSERT_NE(node, 0u);
  Bytes damaged = file;
  // Pointing the first child to node + 8 puts the child after its parent. Verify expects every
  // block to lie before the block that refers to it.
  StoreU24(&damaged[node + 2 + 1], static_cast<std::uint32_t>(node + 8));  // first child entry
  Reseal(damaged);
  const WriterVerifyReport report = VerifyWriterDictionary(damaged.data(), damaged.size());
  EXPECT_FALSE(report.Sound());
  EXPECT_TRUE(HasProblem(report, "not before the block that refers to it")) << FirstProblem(report);
  // Reseal leaves the forward offset as the only problem.
  EXPECT_EQ(report.problemCount, 1u);
}

// Offsets that would send a reader in circles or out of the file: each is a problem verify
// names, and the walk and every lookup still come to an end inside the bytes.
TEST_F(VerifyDamage, ChildOffsetsThatLoopOrLeaveTheFile) {
  const std::size_t node = FindIndexNode(1);
  ASSERT_NE(node, 0u);
  // Entries are 4 bytes wide and the offset starts at byte 1, so the cases below write at at + 1.
  const std::size_t firstChild = node + 2;  // the first child entry of that index node
  // The root entry for the key byte of the node's first child.
  const std::size_t rootEntry = 640 + 4 * file[node + 2];
  // Each case is a description, the entry to patch and the new 24-bit offset: loops back to the
  // node or into its own entries, past the end, the largest 24-bit value, and into the header or
  // root table.
  const std::vector<std::tuple<const char*, std::size_t, std::uint32_t>> cases = {
      {"a child leading to its own node", firstChild, static_cast<std::uint32_t>(node)},
      {"a child leading into its own child entries", firstChild, static_cast<std::uint32_t>(node + 2)},
      {"a child leading past the end", firstChild, static_cast<std::uint32_t>(file.size() + 64)},
      {"a child with the largest offset", firstChild, 0xFFFFFF},
      {"a child leading into the header", firstChild, 16},
      {"a child leading into the root table", firstChild, 700},
      {"a root entry leading past the end", rootEntry, static_cast<std::uint32_t>(file.size())},
      {"a root entry leading into the root table", rootEntry, 640},
  };
  for (const auto& [what, at, offset] : cases) {
    Bytes damaged = file;
    StoreU24(&damaged[at + 1], offset);
    Reseal(damaged);
    const WriterVerifyReport report = VerifyWriterDictionary(damaged.data(), damaged.size());
    EXPECT_FALSE(report.Sound()) << what;
    const WriterDictionary dictionary(damaged.data(), damaged.size());
    // The walk must return false for every case, not merely stop.
    EXPECT_FALSE(dictionary.ForEachEntry([](const WriterEntry&) {})) << what;
    for (const TestRecord& r : records) {
      WriterEntry entry;
      // A lookup may still succeed through untouched parts of the tree, but any translation it
      // returns must lie within the damaged bytes.
      if (dictionary.Lookup(r.key.data(), r.key.size(), entry)) {
        ASSERT_GE(entry.translation, damaged.data()) << what;
        ASSERT_LE(entry.translation + entry.translationLength, damaged.data() + damaged.size()) << what;
      }
    }
  }
}

// Lengths and counts inside the blocks that point past the end of the file.
TEST_F(VerifyDamage, LengthsAndCountsThatPointPastTheEnd) {
  // The first block is a leaf bucket (blocks come in post-order); the file is far shorter than
  // 64 KiB, so the largest translation length leads out of it.
  const std::size_t first = 1664;
  // The test relies on the first tree block being a leaf bucket; this assertion stops it if the
  // builder's layout changes.
  ASSERT_NE(LoadU16(&file[first]) & 0x8000, 0);
  // Guarantees that a 0xFFFF translation length reaches past the end.
  ASSERT_LT(file.size(), 65536u);
  const std::size_t firstEntry = first + 2;
  // A bucket entry starts with its count of remaining key bytes, then those bytes, then the 16-bit
  // translation length.
  const std::size_t firstLength = firstEntry + 1 + file[firstEntry];
  // Each case is a description, an offset, a width of 1 or 2 bytes and a value. 0x0100 clears the
  // bucket bit, so the bucket is read as an index node with 256 children.
  const std::vector<std::tuple<const char*, std::size_t, int, std::uint16_t>> cases = {
      {"a bucket that claims 6 entries", first, 2, static_cast<std::uint16_t>(0x8006)},
      {"a bucket that claims 0x3FFF entries", first, 2, 0xBFFF},
      {"a node that claims 256 children", first, 2, 0x0100},
      {"a translation length past the end", firstLength, 2, 0xFFFF},
      {"255 remaining key bytes", firstEntry, 1, 0xFF},
  };
  for (const auto& [what, at, width, value] : cases) {
    Bytes damaged = file;
    if (width == 2) {
      StoreU16(&damaged[at], value);
    } else {
      damaged[at] = static_cast<std::uint8_t>(value);
    }
    Reseal(damaged);
    // Verify must reject every case even after Reseal; lookups may succeed, but must stay within
    // the bytes.
    EXPECT_FALSE(VerifyWriterDictionary(damaged.data(), damaged.size()).Sound()) << what;
    const WriterDictionary dictionary(damaged.data(), damaged.size());
    for (const TestRecord& r : records) {
      WriterEntry entry;
      if (dictionary.Lookup(r.key.data(), r.key.size(), entry)) {
        ASSERT_LE(entry.translation + entry.translationLength, damaged.data() + damaged.size()) << what;
      }
    }
  }
}

TEST_F(VerifyDamage, ChildrenOutOfOrderAndSharedBlocks) {
  // At least two children are needed, so that a second child entry exists at node + 6.
  const std::size_t node = FindIndexNode(2);
  ASSERT_NE(node, 0u);
  {
    Bytes damaged = file;  // two child entries with the same key byte
    // Copying the first child's key byte into the second makes two equal bytes. Verify wants each
    // child to follow a higher key byte.
    damaged[node + 2 + 4] = damaged[node + 2];
    Reseal(damaged);
    const WriterVerifyReport report = VerifyWriterDictionary(damaged.data(), damaged.size());
    EXPECT_TRUE(HasProblem(report, "does not follow a higher key byte")) << FirstProblem(report);
  }
  {
    Bytes damaged = file;  // the second child leads to the first child's block again
    // Copies the first child's three offset bytes into the second child, so both refer to the same
    // block.
    std::copy(&file[node + 2 + 1], &file[node + 2 + 4], &damaged[node + 2 + 5]);
    Reseal(damaged);
    const WriterVerifyReport report = VerifyWriterDictionary(damaged.data(), damaged.size());
    EXPECT_TRUE(HasProblem(report, "inside blocks already walked")) << FirstProblem(report);
  }
}

TEST_F(VerifyDamage, BadHeadWordsAndKeysOutOfOrder) {
  // The first block of the tree is a leaf bucket; claim seven entries in it.
  ASSERT_NE(LoadU16(&file[1664]) & 0x8000, 0);
  Bytes damaged = file;
  // 0x8007 keeps the bucket bit and claims seven entries.
  StoreU16(&damaged[1664], 0x8007);
  Reseal(damaged);
  EXPECT_FALSE(VerifyWriterDictionary(damaged.data(), damaged.size()).Sound());

  // In a bucket of two or more entries, lower the first entry's remaining key bytes and raise
  // the second's: the blocks stay intact, only the key order is broken.
  std::size_t at = 1664;
  bool done = false;
  // Walks the blocks one after another from 1664, skipping index nodes, until it finds a bucket
  // whose first two entries each have at least one remaining key byte.
  while (!done && at < file.size()) {
    const std::uint16_t head = LoadU16(&file[at]);
    std::size_t pos = at + 2;
    if ((head & 0x8000) == 0) {
      const int children = (head & 0x3FFF) - ((head & 0x4000) != 0 ? 1 : 0);
      pos += 4 * static_cast<std::size_t>(children);
      // With 0x4000 set, the node's own translation follows its children: a 16-bit length, 4 more
      // fixed bytes, then the text.
      if ((head & 0x4000) != 0) pos += 6 + LoadU16(&file[pos]);
      at = pos;
      continue;
    }
    std::vector<std::size_t> entries;
    for (int i = 0; i < (head & 0x3FFF); ++i) {
      entries.push_back(pos);
      pos += 1 + file[pos];
      // Skips the entry's key bytes, then the 6-byte fixed part and the translation, whose length
      // is its first 16 bits.
      pos += 6 + LoadU16(&file[pos]);
    }
    if (entries.size() >= 2 && file[entries[0]] >= 1 && file[entries[1]] >= 1) {
      Bytes reordered = file;
      // Zeroing the first entry's key bytes and setting the second's first byte to 0xFF breaks the
      // order inside the bucket without changing any length.
      std::fill_n(&reordered[entries[0] + 1], file[entries[0]], 0);
      reordered[entries[1] + 1] = 0xFF;
      Reseal(reordered);
      const WriterVerifyReport report = VerifyWriterDictionary(reordered.data(), reordered.size());
      // Lengths are unchanged and Reseal fixes the checksum, so the order is the only problem.
      EXPECT_EQ(report.problemCount, 1u) << FirstProblem(report);
      EXPECT_TRUE(HasProblem(report, "out of order")) << FirstProblem(report);
      done = true;
    }
    at = pos;
  }
  // Fails if no bucket in the file qualified, so the order check cannot pass by doing nothing.
  EXPECT_TRUE(done);
}

TEST_F(VerifyDamage, TruncatedFile) {
  // Cuts from 1 byte up to all but about 1700 bytes; with no Reseal, the stored length no longer
  // matches.
  for (const std::size_t cut : {std::size_t{1}, std::size_t{100}, file.size() - 1700, file.size() - 1000}) {
    const Bytes damaged(file.begin(), file.end() - static_cast<long>(cut));
    const WriterVerifyReport report = VerifyWriterDictionary(damaged.data(), damaged.size());
    EXPECT_FALSE(report.Sound()) << cut;
    // Either message is accepted, since a deep cut may be reported as too short before the length
    // is compared.
    EXPECT_TRUE(HasProblem(report, "length") || HasProblem(report, "shorter")) << cut;
  }
  Bytes grown = file;
  // Eight zero bytes after the last block, with length and checksum resealed, leave only the gap
  // between the end of the blocks and the end of the file.
  grown.resize(file.size() + 8, 0);
  Reseal(grown);
  EXPECT_TRUE(HasProblem(VerifyWriterDictionary(grown.data(), grown.size()), "the blocks end at offset"));
}

// A file cut at each boundary of its sections: inside the header, at the info block, in the
// root table, at the first tree block and inside it.
TEST_F(VerifyDamage, CutAtEverySectionBoundary) {
  // Lengths on each side of the offsets the tests rely on: 288, 512, 640 and 1664, plus points
  // inside the header, the root table and the first block.
  for (const std::size_t length : {std::size_t{0}, std::size_t{7}, std::size_t{288}, std::size_t{511},
                                   std::size_t{512}, std::size_t{639}, std::size_t{640}, std::size_t{1000},
                                   std::size_t{1663}, std::size_t{1664}, std::size_t{1666}}) {
    Bytes damaged(file.begin(), file.begin() + static_cast<long>(length));
    // Below 640 the cut file may not hold the length and checksum fields, so it is left as cut.
    if (length >= 640) Reseal(damaged);  // only the cut itself is wrong
    const WriterVerifyReport report = VerifyWriterDictionary(damaged.data(), damaged.size());
    EXPECT_FALSE(report.Sound()) << length;
    EXPECT_FALSE(report.problems.empty()) << length;
    const WriterDictionary dictionary(damaged.data(), damaged.size());
    EXPECT_FALSE(dictionary.ForEachEntry([](const WriterEntry&) {})) << length;
    WriterEntry entry;
    // Every cut ends before the first tree block is whole, so no record can be found.
    EXPECT_FALSE(dictionary.Lookup(records[0].key.data(), records[0].key.size(), entry)) << length;
  }
}

// Random damage anywhere (header, root table, blocks) and random lengths: verify, the lookup and
// the walk must stay inside the bytes and come to an end.
TEST_F(VerifyDamage, ArbitraryDamageIsHandledSafely) {
  // A fixed seed makes every round reproducible.
  std::mt19937 random(12345);
  for (int round = 0; round < 400; ++round) {
    Bytes damaged = file;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) {
      // One flip in three lands in the root table (640 to 1663); the rest land anywhere in the
      // file.
      const std::size_t at = random() % 3 == 0 ? 640 + random() % 1024 : random() % damaged.size();
      damaged[at] = static_cast<std::uint8_t>(random());
    }
    // One round in four also truncates, possibly to zero bytes.
    if (random() % 4 == 0) damaged.resize(random() % damaged.size());
    // Half the rounds reseal, so a wrong checksum is not the only problem verify meets.
    if (random() % 2 == 0 && damaged.size() >= 640) Reseal(damaged);
    (void)VerifyWriterDictionary(damaged.data(), damaged.size());
    const WriterDictionary dictionary(damaged.data(), damaged.size());
    dictionary.ForEachEntry([](const WriterEntry&) {});
    for (int i = 0; i < 20; ++i) {
      const TestRecord& r = records[random() % records.size()];
      WriterEntry entry;
      // The walk's and verify's results are not checked here; a lookup that succeeds must return a
      // translation within the damaged bytes.
      if (dictionary.Lookup(r.key.data(), r.key.size(), entry)) {
        ASSERT_GE(entry.translation, damaged.data());
        ASSERT_LE(entry.translation + entry.translationLength, damaged.data() + damaged.size());
      }
    }
  }
  // Pure noise behind a plausible header.
  for (int round = 0; round < 200; ++round) {
    // At least 1664 bytes, so the copied header and root table fit; their offsets then lead into
    // noise that is two thirds zero bytes.
    Bytes noise(1664 + random() % 6000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
    std::copy(file.begin(), file.begin() + 640, noise.begin());
    Reseal(noise);
    (void)VerifyWriterDictionary(noise.data(), noise.size());
  }
}

}  // namespace
}  // namespace lexaport
