#include "app/DictionaryConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/ForwardingFileSystem.h"
#include "common/TestUtil.h"
#include "dict/TranDictCreate.h"
#include "dict/WriterDictionary.h"
#include "dict/WriterDictionaryVerify.h"
#include "platform/MemoryFileSystem.h"
#include "support/ByteOrder.h"

namespace lexaport {
namespace {

constexpr const char* kRtf = "/in/d.rtf";
constexpr const char* kIntermediate = "/tmp/d.zqdct";
constexpr const char* kWriter = "/tmp/d.ZQDCX";

class DictionaryConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.SetFile(kRtf,
                  "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxs SKWRAO}yes{\\*\\cxs TPHO}no{\\*\\cxs TPHO}know"
                  "{\\*\\cxs PWEU}by{\\*\\cxs skwrao}dropped}");
  }

  DictionaryConversion Convert(ConversionOptions options = {}) {
    return ConvertDictionary(files, clock, kRtf, kIntermediate, options);
  }

  const std::vector<std::uint8_t>& Writer() { return *files.FindFile(kWriter); }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{20261210};
};

TEST_F(DictionaryConversionTest, WritesBothFilesAndCountsWhatHappened) {
  const DictionaryConversion c = Convert();
  ASSERT_EQ(c.outcome.kind, ConversionOutcome::Kind::kConverted);
  EXPECT_EQ(c.outcome.buildResult, CreateResult::kWritten);
  EXPECT_EQ(c.writerPath, kWriter);
  EXPECT_EQ(c.mode, BuildMode::kByteOffsets);
  EXPECT_EQ(c.intermediate.entriesRead, 4u);  // the lower-case outline is never an entry
  EXPECT_EQ(c.intermediate.recordsWritten, 3u);
  EXPECT_EQ(c.intermediate.entriesMerged, 1u);
  EXPECT_EQ(c.writerFileSize, Writer().size());
  EXPECT_TRUE(VerifyWriterDictionary(Writer().data(), Writer().size()).Sound());
  const WriterDictionary dictionary(Writer().data(), Writer().size());
  EXPECT_TRUE(dictionary.RecordNumbers());
  EXPECT_FALSE(dictionary.Dates());
  EXPECT_FALSE(dictionary.Aligned());
}

// A first build larger than the threshold is deleted and rebuilt aligned; one of exactly the
// threshold's size is kept.
TEST_F(DictionaryConversionTest, RebuildsAlignedOnlyAboveTheThreshold) {
  constexpr auto kTwoSteps = ConversionOptions::AlignedGuess::kNever;
  const std::uint64_t byteModeSize = Convert().writerFileSize;

  DictionaryConversion kept =
      Convert(ConversionOptions{.alignedRebuildThreshold = byteModeSize, .alignedGuess = kTwoSteps});
  ASSERT_EQ(kept.outcome.kind, ConversionOutcome::Kind::kConverted);
  EXPECT_EQ(kept.mode, BuildMode::kByteOffsets);
  EXPECT_FALSE(WriterDictionary(Writer().data(), Writer().size()).Aligned());

  DictionaryConversion rebuilt =
      Convert(ConversionOptions{.alignedRebuildThreshold = byteModeSize - 1, .alignedGuess = kTwoSteps});
  ASSERT_EQ(rebuilt.outcome.kind, ConversionOutcome::Kind::kConverted);
  EXPECT_EQ(rebuilt.mode, BuildMode::kRebuiltAligned);
  EXPECT_EQ(rebuilt.byteModeSize, byteModeSize);
  EXPECT_EQ(rebuilt.writerFileSize, Writer().size());
  EXPECT_EQ(Writer().size() % 4, 0u);
  EXPECT_TRUE(WriterDictionary(Writer().data(), Writer().size()).Aligned());
  EXPECT_TRUE(VerifyWriterDictionary(Writer().data(), Writer().size()).Sound());

  DictionaryConversion direct = Convert(ConversionOptions{.alignedFromStart = true});
  EXPECT_EQ(direct.mode, BuildMode::kAlignedRequested);
}

// The policy alone: the first build, and which build follows which.
TEST(BuildPolicy, ChoosesTheFirstBuildAndWhatFollows) {
  using AlignedGuess = ConversionOptions::AlignedGuess;
  constexpr std::uint64_t kThreshold = std::uint64_t{1} << 20;
  const std::uint64_t likely = 2 * kThreshold;  // record bytes the guess takes for over the threshold
  EXPECT_EQ(FirstBuildMode({.alignedFromStart = true, .alignedGuess = AlignedGuess::kNever}, 0),
            BuildMode::kAlignedRequested);
  EXPECT_EQ(FirstBuildMode({.alignedRebuildThreshold = kThreshold}, likely), BuildMode::kAlignedAtOnce);
  EXPECT_EQ(FirstBuildMode({.alignedRebuildThreshold = kThreshold}, 0), BuildMode::kByteOffsets);
  EXPECT_EQ(FirstBuildMode({.alignedRebuildThreshold = kThreshold, .alignedGuess = AlignedGuess::kNever}, likely),
            BuildMode::kByteOffsets);
  EXPECT_EQ(FirstBuildMode({.alignedRebuildThreshold = kThreshold, .alignedGuess = AlignedGuess::kAlways}, 0),
            BuildMode::kAlignedAtOnce);

  struct Case {
    BuildMode built;
    bool written;
    std::uint64_t byteModeSize;
    std::optional<BuildMode> next;
  };
  const Case cases[] = {
      {BuildMode::kByteOffsets, true, kThreshold, std::nullopt},
      {BuildMode::kByteOffsets, true, kThreshold + 1, BuildMode::kRebuiltAligned},
      {BuildMode::kByteOffsets, false, kThreshold + 1, std::nullopt},
      {BuildMode::kAlignedAtOnce, true, kThreshold + 1, std::nullopt},
      {BuildMode::kAlignedAtOnce, true, kThreshold, BuildMode::kByteOffsets},
      {BuildMode::kAlignedAtOnce, false, kThreshold + 1, BuildMode::kByteOffsets},
      {BuildMode::kAlignedRequested, true, kThreshold + 1, std::nullopt},
      {BuildMode::kRebuiltAligned, true, kThreshold + 1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FollowingBuild(c.built, c.written, c.byteModeSize, kThreshold), c.next)
        << static_cast<int>(c.built) << " written " << c.written << " size " << c.byteModeSize;
  }
}

// Built aligned at once on the guess that the byte-mode file is over the threshold, a dictionary
// ends with the file and the results of the two-step way: where the guess holds, the aligned file
// without a byte-mode build before it; where it does not, the byte-mode file.
TEST_F(DictionaryConversionTest, AnAlignedBuildAtOnceEndsAsTheTwoStepWayDoes) {
  using AlignedGuess = ConversionOptions::AlignedGuess;
  const std::uint64_t byteModeSize = Convert().writerFileSize;
  for (const std::uint64_t threshold : {byteModeSize - 1, byteModeSize}) {
    SCOPED_TRACE(threshold);
    const DictionaryConversion twoSteps =
        Convert({.alignedRebuildThreshold = threshold, .alignedGuess = AlignedGuess::kNever});
    const std::vector<std::uint8_t> expected = Writer();
    files.Remove(kWriter);

    const DictionaryConversion atOnce =
        Convert({.alignedRebuildThreshold = threshold, .alignedGuess = AlignedGuess::kAlways});
    ASSERT_EQ(atOnce.outcome.kind, ConversionOutcome::Kind::kConverted);
    EXPECT_EQ(Writer(), expected);
    EXPECT_EQ(atOnce.Aligned(), twoSteps.Aligned());
    EXPECT_EQ(atOnce.mode == BuildMode::kAlignedAtOnce, twoSteps.mode == BuildMode::kRebuiltAligned);
    EXPECT_EQ(atOnce.byteModeSize, byteModeSize);
    EXPECT_EQ(atOnce.writerFileSize, Writer().size());
  }
}

// The writer file is built while the intermediate file is written: it is the one the finished
// intermediate file gives, also where entries are merged, over several batches of records, and
// when aligned for its size (rebuilt after the byte-mode build, or built aligned at once).
TEST_F(DictionaryConversionTest, TheWriterFileIsTheOneTheIntermediateFileGives) {
  const char* const strokes[] = {"S",  "T",  "K",  "P",  "W",  "H",  "R",  "A",  "O",  "E",  "U",  "ST", "SK", "TP",
                                 "KW", "PH", "HR", "SA", "TO", "KE", "PU", "WA", "HO", "RE", "AU", "EU", "AO"};
  constexpr int kStrokes = sizeof strokes / sizeof strokes[0];
  // 5,000 outlines of three strokes; the last 3,000 entries repeat outlines with other words.
  std::string many = "{\\rtf1\\ansi\\cxdict";
  for (int i = 0; i < 8000; ++i) {
    const int n = i % 5000;
    many += std::string("{\\*\\cxs ") + strokes[n % kStrokes] + "/" + strokes[n / kStrokes % kStrokes] + "/" +
            strokes[n / kStrokes / kStrokes] + "}w" + std::to_string(i);
  }
  many += "}";

  using AlignedGuess = ConversionOptions::AlignedGuess;
  for (const bool large : {false, true}) {
    if (large) files.SetFile(kRtf, many);
    for (const bool aligned : {false, true}) {
      for (const AlignedGuess guess : {AlignedGuess::kNever, AlignedGuess::kWhenLikely}) {
        const DictionaryConversion c = Convert(
            {.alignedRebuildThreshold = aligned ? 0 : dictfile::kAlignedRebuildThreshold, .alignedGuess = guess});
        ASSERT_EQ(c.outcome.kind, ConversionOutcome::Kind::kConverted);
        ASSERT_EQ(c.Aligned(), aligned);
        ASSERT_EQ(c.mode == BuildMode::kRebuiltAligned, aligned && guess == AlignedGuess::kNever);
        ASSERT_EQ(c.mode == BuildMode::kAlignedAtOnce, aligned && guess == AlignedGuess::kWhenLikely);
        if (large) {
          EXPECT_EQ(c.intermediate.entriesMerged, 3000u);
        }
        const std::vector<std::uint8_t> converted = Writer();
        CTranDictCreate builder(files, clock);
        std::string writerPath;
        ASSERT_EQ(builder.CreateDictionary(kIntermediate, writerPath, true, false, aligned), CreateResult::kWritten);
        EXPECT_EQ(Writer(), converted) << "large " << large << ", aligned " << aligned << ", at once "
                                       << static_cast<int>(c.mode);
        EXPECT_EQ(builder.ByteModeLength(), c.byteModeSize);
      }
    }
  }
}

// A writer file whose first writing fails: the aligned build at once on a wrong guess meets the
// error, and the byte-mode build after it, which the two-step way would have made alone, does not.
class WriterFailsOnceFileSystem final : public test::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<platform::IFile> CreateForWriting(const std::string& path) override {
    if (path != kWriter || std::exchange(failed_, true)) return Inner().CreateForWriting(path);
    return std::make_unique<FailingFile>();
  }

 private:
  struct FailingFile final : platform::IFile {
    std::size_t Read(void*, std::size_t) override { return 0; }
    void Write(const void*, std::size_t) override { throw platform::FileError("write", kWriter, "disk full"); }
    void Seek(std::uint64_t) override {}
    std::uint64_t Length() override { return 0; }
  };
  bool failed_ = false;
};

TEST_F(DictionaryConversionTest, AFailedAlignedBuildAtOnceIsFollowedByTheByteModeBuild) {
  const DictionaryConversion twoSteps = Convert();
  const std::vector<std::uint8_t> expected = Writer();
  files.Remove(kWriter);
  WriterFailsOnceFileSystem failing(files);
  const DictionaryConversion c = ConvertDictionary(
      failing, clock, kRtf, kIntermediate,
      {.alignedRebuildThreshold = twoSteps.writerFileSize, .alignedGuess = ConversionOptions::AlignedGuess::kAlways});
  ASSERT_EQ(c.outcome.kind, ConversionOutcome::Kind::kConverted);
  EXPECT_EQ(c.mode, BuildMode::kByteOffsets);
  EXPECT_EQ(Writer(), expected);
}

// A file error on either side of the conversion is the outcome, from the thread it happened on.
// Where the intermediate file fails, no writer file is left (here its own writes fail too); where
// the writer file fails, the intermediate file is whole.
TEST_F(DictionaryConversionTest, AFileErrorOnEitherSideIsTheOutcome) {
  const std::uint64_t intermediateSize = Convert().intermediate.fileSize;
  files.Remove(kWriter);
  // The intermediate file's 640 bytes before its records, and no more.
  files.FailWritesAfter(640);
  DictionaryConversion c = Convert();
  EXPECT_EQ(c.outcome.kind, ConversionOutcome::Kind::kFileError);
  EXPECT_EQ(c.outcome.path, kIntermediate);
  EXPECT_EQ(c.outcome.access, ConversionOutcome::Access::kWrite);
  EXPECT_EQ(ConversionFailureMessage(kRtf, c), std::string("Unable to write ") + kIntermediate +
                                                   ": injected write failure");
  EXPECT_EQ(files.FindFile(kWriter), nullptr);

  // The whole intermediate file (its info block is written twice), then nothing.
  files.FailWritesAfter(intermediateSize + 128);
  c = Convert();
  EXPECT_EQ(c.outcome.kind, ConversionOutcome::Kind::kFileError);
  EXPECT_EQ(c.outcome.path, kWriter);
  EXPECT_EQ(files.FindFile(kIntermediate)->size(), intermediateSize);
}

TEST_F(DictionaryConversionTest, ReportsEachFailureWithItsOwnMessage) {
  files.SetFile(kRtf, "{\\rtf1\\ansi\\cxdict{\\*\\cxs skwrao}only dropped entries}");
  DictionaryConversion c = Convert();
  EXPECT_EQ(c.outcome.kind, ConversionOutcome::Kind::kBuildFailed);
  EXPECT_EQ(c.outcome.buildResult, CreateResult::kNoRecords);
  EXPECT_EQ(ConversionFailureMessage("d.rtf", c), "Unable to convert d.rtf. No entries found in the RTF/CRE file.");
  EXPECT_EQ(files.FindFile(kIntermediate)->size(), 640u);

  files.Remove(kRtf);
  c = Convert();
  EXPECT_EQ(c.outcome.kind, ConversionOutcome::Kind::kInputUnreadable);

  // Not being able to create the intermediate file is not taken for an unreadable input.
  platform::MemoryFileSystem noOutput;
  noOutput.SetFile(kRtf, "{\\rtf1\\ansi\\cxdict{\\*\\cxs S}is}");
  noOutput.RefuseCreate(kIntermediate);
  c = ConvertDictionary(noOutput, clock, kRtf, kIntermediate);
  EXPECT_EQ(c.outcome.kind, ConversionOutcome::Kind::kOutputNotCreated);
  EXPECT_EQ(c.outcome.path, kIntermediate);
  EXPECT_EQ(ConversionFailureMessage("d.rtf", c),
            "Unable to convert d.rtf. The intermediate dictionary file \"/tmp/d.zqdct\" cannot be created.");

  // The writer file cannot be made; the intermediate file is whole all the same.
  files.SetFile(kRtf, "{\\rtf1\\ansi\\cxdict{\\*\\cxs S}is}");
  platform::MemoryFileSystem refusing;
  refusing.SetFile(kRtf, *files.FindFile(kRtf));
  refusing.RefuseCreate(kWriter);
  c = ConvertDictionary(refusing, clock, kRtf, kIntermediate);
  EXPECT_EQ(c.outcome.kind, ConversionOutcome::Kind::kBuildFailed);
  EXPECT_EQ(c.outcome.buildResult, CreateResult::kCannotCreate);
  EXPECT_EQ(refusing.FindFile(kIntermediate)->size(), c.intermediate.fileSize);
  EXPECT_EQ(ConversionFailureMessage("d.rtf", c),
            "Unable to convert d.rtf. The writer dictionary file cannot be created.");

  // A writer file whose size cannot be had cannot be judged by the size rule.
  files.SetFile(kRtf, "{\\rtf1\\ansi\\cxdict{\\*\\cxs S}is}");
  files.RefuseStatus(kWriter);
  c = Convert();
  EXPECT_EQ(c.outcome.kind, ConversionOutcome::Kind::kBuildFailed);
  EXPECT_EQ(c.outcome.buildResult, CreateResult::kStatusUnreadable);

  DictionaryConversion tooLarge;
  tooLarge.outcome.kind = ConversionOutcome::Kind::kBuildFailed;
  tooLarge.outcome.buildResult = CreateResult::kTooLarge;
  EXPECT_EQ(ConversionFailureMessage("big.rtf", tooLarge),
            "Unable to convert big.rtf. The dictionary is too large for the writer.");
  // Every result code reads differently.
  std::set<std::string> messages;
  for (int code = 2; code <= 8; ++code) {
    DictionaryConversion failed;
    failed.outcome.kind = ConversionOutcome::Kind::kBuildFailed;
    failed.outcome.buildResult = static_cast<CreateResult>(code);
    messages.insert(ConversionFailureMessage("x", failed));
  }
  EXPECT_EQ(messages.size(), 7u);
}

}  // namespace
}  // namespace lexaport
