#include "export/ExportPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ScriptedInteraction.h"
#include "export/MainTableStore.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport {
namespace {

using test::ScriptedInteraction;

constexpr std::uint32_t kBase = 0x0C400000;
constexpr std::uint32_t kTable12 = 0x0CFFB000;  // job table of the 12 MiB variant
constexpr std::uint32_t kTable16 = kBase + 0x1000000 - 20480;
constexpr std::uint32_t kTable31 = kBase + 0x1F00000 - 20480;
constexpr std::int64_t kModified = 1'700'000'000;
constexpr std::int32_t kLocalOffset = 3600;

class TransferStub final : public IDictionaryTransfer {
 public:
  explicit TransferStub(bool succeeds) : succeeds_(succeeds) {}
  bool Transfer(ExportSession& session, bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list,
                platform::IProgressControl* progress) override {
    ++calls;
    sawPersonal = personalPresent;
    sawList = list;
    sawProgress = progress != nullptr;
    session.mainTable[0].checksum = 0x1234;
    return succeeds_;
  }
  int calls = 0;
  bool sawPersonal = false;
  bool sawProgress = false;
  std::vector<PelionExportedFileInfoStruct> sawList;

 private:
  bool succeeds_;
};

class ExportPlanTest : public ::testing::Test {
 protected:
  // A list entry for a file of `length` bytes (the planning reads only its status).
  PelionExportedFileInfoStruct File(const std::string& name, std::uint32_t length, std::uint32_t kind) {
    const std::string path = "/tmp/" + name + ".ZQDCX";
    files.SetFile(path, std::vector<std::uint8_t>(length), kModified);
    return {kind == kKindPersonal ? kPersonalDictionaryName : name, path, kind};
  }
  PelionExportedFileInfoStruct Personal(std::uint32_t length) { return File("lexaport", length, kKindPersonal); }
  PelionExportedFileInfoStruct Job(const std::string& name, std::uint32_t length) { return File(name, length, kKindJob); }

  PlanOutcome Plan(const std::vector<PelionExportedFileInfoStruct>& list) {
    const bool personal = !list.empty() && IsPersonalDictionary(list.front());
    return PlanExport(session, personal, list, ui, files, clock);
  }
  // A successful personal export leaves the writer's main table known.
  void ExportPersonal(std::uint32_t length) {
    ASSERT_TRUE(Plan({Personal(length)}).planned);
    session.writerMainTable = session.mainTable;
  }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{20261213, kLocalOffset};
  ScriptedInteraction ui;
  ExportSession session;
};

// Where the size variants end: the personal dictionary fills the area up to the job table.
TEST_F(ExportPlanTest, PersonalDictionaryChoosesTheSmallestVariantItFits) {
  struct Case {
    std::uint32_t length;
    bool planned;
    int variant;
    std::uint32_t areaSize;
    std::uint32_t tableAddress;
  };
  const Case cases[] = {
      {12'561'792, true, 0, 0xC00000, kTable12},
      {12'561'793, true, 1, 0x1000000, kTable16},
      {16'756'096, true, 1, 0x1000000, kTable16},
      {16'756'097, true, 2, 0x1F00000, kTable31},
      {32'484'736, true, 2, 0x1F00000, kTable31},
      {32'484'737, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ExportSession fresh;
    session = fresh;
    ScriptedInteraction boxes;
    const std::vector<PelionExportedFileInfoStruct> list{Personal(c.length)};
    const PlanOutcome outcome = PlanExport(session, true, list, boxes, files, clock);
    ASSERT_EQ(outcome.planned, c.planned);
    if (!c.planned) {
      EXPECT_EQ(outcome.message, plan_message::kPersonalTooLarge);
      ASSERT_EQ(boxes.Messages().size(), 1u);
      EXPECT_EQ(boxes.Messages()[0].text, plan_message::kPersonalTooLarge);
      EXPECT_EQ(session.eraseAndCopyTotal, 0u);  // nothing of the failed variants is left
      continue;
    }
    EXPECT_TRUE(boxes.Messages().empty());
    EXPECT_EQ(session.sizeVariant, c.variant);
    EXPECT_EQ(session.area.base, kBase);
    EXPECT_EQ(session.area.size, c.areaSize);
    EXPECT_EQ(session.mainTable[0].kind, kKindPersonal);
    EXPECT_EQ(session.mainTable[0].start, kBase + 640);
    EXPECT_EQ(session.mainTable[0].length, c.length);
    EXPECT_EQ(session.mainTable[1].kind, kKindJob);
    EXPECT_EQ(session.mainTable[1].start, c.tableAddress);
    EXPECT_EQ(session.mainTable[1].length, 0u);
    EXPECT_EQ(session.copyTotal, c.length);
    EXPECT_EQ(session.eraseAndCopyTotal, c.areaSize + c.length);
    EXPECT_EQ(session.erase.start, kBase);
    EXPECT_EQ(session.erase.length, c.areaSize);
  }
}

TEST_F(ExportPlanTest, JobsLieFromTheJobTableDownwardsOn64ByteBoundaries) {
  const auto personal = Personal(1000);
  const auto first = Job("first", 1000);
  const auto second = Job("second", 100);
  ASSERT_TRUE(Plan({personal, first, second}).planned);
  ASSERT_EQ(session.jobRecords.size(), 2u);
  const std::uint32_t firstStart = (kTable12 - 1000) & ~63u;
  const std::uint32_t secondStart = (firstStart - 100) & ~63u;
  const WriterDirEntryStruct& a = session.jobRecords[0];
  EXPECT_EQ(a.signature, kDirEntrySignature);
  EXPECT_EQ(a.kind, kKindJob);
  EXPECT_EQ(a.start, firstStart);
  EXPECT_EQ(a.length, 1000u);
  EXPECT_EQ(a.checksum, 0u);
  EXPECT_EQ(a.time, static_cast<std::uint32_t>(kModified + kLocalOffset));
  EXPECT_EQ(a.path, first.path);
  EXPECT_EQ(session.jobRecords[1].start, secondStart);
  EXPECT_EQ(session.mainTable[0].time, static_cast<std::uint32_t>(kModified + kLocalOffset));
  EXPECT_EQ(session.mainTable[0].path, personal.path);
  EXPECT_EQ(session.copyTotal, 2100u);
  EXPECT_EQ(session.eraseAndCopyTotal, 0xC00000u + 2100u);
}

TEST_F(ExportPlanTest, JobsCollidingWithThePersonalDictionaryMoveUpAVariantOrAreRefused) {
  // Personal and job share the 12 MiB variant exactly, then one byte too many.
  const std::uint32_t room = kTable12 - (kBase + 640);
  ASSERT_TRUE(Plan({Personal(room - 64), Job("j", 64)}).planned);
  EXPECT_EQ(session.sizeVariant, 0);
  EXPECT_EQ(session.jobRecords[0].start, kBase + 640 + room - 64);
  ASSERT_TRUE(Plan({Personal(room - 64), Job("j", 65)}).planned);
  EXPECT_EQ(session.sizeVariant, 1);

  const PlanOutcome refused = Plan({Personal(20'000'000), Job("j", 13'000'000)});
  EXPECT_FALSE(refused.planned);
  EXPECT_EQ(refused.message, plan_message::kNotAllFit);
}

TEST_F(ExportPlanTest, JobsOnlyEraseFromTheLowestJobsBlockToTheAreasEnd) {
  ASSERT_TRUE(Plan({Job("a", 0x50000), Job("b", 0x10)}).planned);
  EXPECT_FALSE(session.personalPresent);
  const std::uint32_t lowest = session.jobRecords[1].start;
  EXPECT_EQ(session.erase.start, lowest & ~0x3FFFFu);
  EXPECT_EQ(session.erase.start + session.erase.length, kBase + 0xC00000);
}

// The first jobs-only export of a run with no main table kept: nothing is known of a personal
// dictionary, but the main table itself at the area's base is never reached into.
TEST_F(ExportPlanTest, JobsOnlyWithoutAKnownMainTableKeepAboveTheMainTable) {
  ASSERT_TRUE(Plan({Job("big", 12'000'000)}).planned);
  EXPECT_EQ(session.sizeVariant, 0);
  ASSERT_TRUE(Plan({Job("bigger", 12'400'000)}).planned);  // its erase block would reach the base
  EXPECT_EQ(session.sizeVariant, 1);
  EXPECT_GT(session.erase.start, kBase + 640);
}

// After an export with the personal dictionary of length P, a jobs-only planning keeps its erase
// above the personal dictionary's last 256 KiB block, and stays in that export's variant (the
// writer's main table still points at its job table).
TEST_F(ExportPlanTest, JobsOnlyAfterAPersonalExportStayInItsVariantAndAboveItsErase) {
  ExportPersonal(8'000'000);
  const std::uint32_t personalEnd = kBase + 640 + 8'000'000;
  ASSERT_TRUE(Plan({Job("fits", 2'000'000)}).planned);
  EXPECT_EQ(session.sizeVariant, 0);
  EXPECT_GE(session.erase.start, personalEnd);
  EXPECT_EQ(session.mainTable, *session.writerMainTable);  // a jobs-only export leaves it be

  // Its start lies above the personal dictionary, but its erase block reaches into it: in a larger
  // variant it would fit, but the writer would look for the job table at the old address.
  const std::uint32_t tooLow = kTable12 - (((personalEnd + 0x40000) & ~0x3FFFFu) - 64);
  ui.AnswerMessage(platform::kIdOk);
  const PlanOutcome refused = Plan({Job("reaches", tooLow)});
  EXPECT_FALSE(refused.planned);
  EXPECT_EQ(refused.message, plan_message::kJobsMayFit);
  EXPECT_EQ(ui.Messages().back().text, plan_message::kJobsMayFit);
}

TEST_F(ExportPlanTest, JobsOnlyAfterAPersonalExportInALargerVariantUseThatVariantsJobTable) {
  ExportPersonal(13'000'000);  // 16 MiB variant
  ASSERT_TRUE(Plan({Job("small", 1000)}).planned);
  EXPECT_EQ(session.sizeVariant, 1);
  EXPECT_EQ(session.jobRecords[0].start, (kTable16 - 1000) & ~63u);

  // 3.7 MB of jobs fit only the 31 MiB variant, whose job table the writer does not know.
  const PlanOutcome refused = Plan({Job("large", 3'700'000)});
  EXPECT_FALSE(refused.planned);
  EXPECT_EQ(refused.message, plan_message::kJobsMayFit);
  EXPECT_EQ(session.sizeVariant, 1);
  EXPECT_EQ(session.jobRecords[0].length, 1000u);  // the last plan stands
}

// A planning that fails leaves the session as it was: above all the main table, which a later
// jobs-only planning would take for the writer's.
TEST_F(ExportPlanTest, AFailedPlanningChangesNothing) {
  ASSERT_TRUE(Plan({Personal(5000), Job("j", 100)}).planned);
  session.writerMainTable = session.mainTable;
  const ExportSession before = session;
  EXPECT_FALSE(Plan({Personal(40'000'000)}).planned);
  EXPECT_EQ(session.mainTable, before.mainTable);
  EXPECT_EQ(session.writerMainTable, before.writerMainTable);
  EXPECT_EQ(session.jobRecords, before.jobRecords);
  EXPECT_EQ(session.copyTotal, before.copyTotal);
  EXPECT_EQ(session.eraseAndCopyTotal, before.eraseAndCopyTotal);
  EXPECT_EQ(session.erase.start, before.erase.start);
}

TEST_F(ExportPlanTest, AFileThatVanishedIsAFileError) {
  auto job = Job("gone", 10);
  files.Remove(job.path);
  EXPECT_THROW(Plan({job}), platform::FileError);
}

class ExportDictionariesTest : public ExportPlanTest {
 protected:
  ExportOutcome Export(const std::vector<PelionExportedFileInfoStruct>& list, bool usb = true,
                       ExportMode mode = ExportMode::kTransfer) {
    ExportServices services{ui, files, clock, &usbTransfer, &mediaTransfer};
    return ExportDictionaries(session, ExportDestination{usb, "/media/card"}, list, services, mode);
  }
  std::vector<PelionExportedFileInfoStruct> Jobs(int count) {
    std::vector<PelionExportedFileInfoStruct> list;
    for (int i = 0; i < count; ++i) list.push_back(Job("job" + std::to_string(i), 1000));
    return list;
  }
  TransferStub usbTransfer{true};
  TransferStub mediaTransfer{true};
};

TEST_F(ExportDictionariesTest, RunsTheTransferUnderTheProgressDisplay) {
  const std::vector<PelionExportedFileInfoStruct> list{Personal(5000), Job("j", 100)};
  const ExportOutcome outcome = Export(list);
  EXPECT_EQ(outcome.result, kExportSucceeded);
  EXPECT_EQ(usbTransfer.calls, 1);
  EXPECT_EQ(mediaTransfer.calls, 0);
  EXPECT_TRUE(usbTransfer.sawPersonal);
  EXPECT_TRUE(usbTransfer.sawProgress);
  EXPECT_EQ(usbTransfer.sawList, list);
  const std::vector<std::string> expected{
      "CreateProgress",
      "Progress.Reset",
      "Progress.SetTitle(\"Export Writer Dictionaries\")",
      "Progress.Start",
      "BeginWaitCursor",
      "Progress.SetText(0, \"Transferring Dictionaries over the USB\")",
      "EndWaitCursor",
      "Progress.Stop",
      "Progress.Destroyed",
  };
  EXPECT_EQ(ui.Log(), expected);

  ScriptedInteraction mediaUi;
  ExportServices services{mediaUi, files, clock, &usbTransfer, &mediaTransfer};
  EXPECT_EQ(ExportDictionaries(session, ExportDestination{false, "/media/card"}, list, services).result,
            kExportSucceeded);
  EXPECT_EQ(mediaTransfer.calls, 1);
  EXPECT_NE(std::find(mediaUi.Log().begin(), mediaUi.Log().end(),
                      "Progress.SetText(0, \"Transferring Dictionaries to Disk\")"),
            mediaUi.Log().end());
}

TEST_F(ExportDictionariesTest, CountCheckAllowsSixtyFourJobsAndNamesTheListsLength) {
  auto list = Jobs(64);
  list.insert(list.begin(), Personal(5000));
  EXPECT_EQ(Export(list, true, ExportMode::kPlanOnly).result, kExportSucceeded);
  EXPECT_TRUE(ui.Messages().empty());

  struct Case {
    bool personal;
    const char* message;
  };
  for (const Case c : {Case{false, "There are 65 dictionaries selected."}, Case{true, "There are 66 dictionaries selected."}}) {
    ScriptedInteraction boxes;
    auto tooMany = Jobs(65);
    if (c.personal) tooMany.insert(tooMany.begin(), Personal(5000));
    ExportServices services{boxes, files, clock, &usbTransfer, &mediaTransfer};
    const ExportOutcome outcome = ExportDictionaries(session, ExportDestination{true, {}}, tooMany, services);
    EXPECT_EQ(outcome.result, kExportFailed);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, std::string(c.message) +
                                            "  The writer can hold 1 personal dictionary and 64 additional dictionaries.");
    EXPECT_EQ(outcome.plan.message, boxes.Messages()[0].text);
    // The progress display is hidden around the box, and shown again after it.
    const auto& log = boxes.Log();
    const auto box = std::find_if(log.begin(), log.end(), [](const std::string& line) { return line.starts_with("MessageBox"); });
    ASSERT_NE(box, log.end());
    EXPECT_EQ(*(box - 1), "Progress.SetVisible(false)");
    EXPECT_EQ(*(box + 1), "Progress.SetVisible(true)");
    EXPECT_EQ(log.back(), "Progress.Destroyed");
  }
  EXPECT_EQ(usbTransfer.calls, 0);
}

// The writer's main table is known only from a transfer that reported success, and is kept in the
// state file for the next run.
TEST_F(ExportDictionariesTest, KeepsTheMainTableOfASuccessfulTransfer) {
  session.mainTableFile = "/state/main-table";
  TransferStub failing(false);
  {
    ExportServices services{ui, files, clock, &failing, &failing};
    EXPECT_EQ(ExportDictionaries(session, ExportDestination{true, {}}, {Personal(5000)}, services).result,
              kExportFailed);
  }
  EXPECT_FALSE(session.writerMainTable);
  EXPECT_EQ(files.FindFile("/state/main-table"), nullptr);

  EXPECT_EQ(Export({Personal(5000)}, true, ExportMode::kPlanOnly).result, kExportSucceeded);
  EXPECT_FALSE(session.writerMainTable);  // planning alone sends nothing

  ASSERT_EQ(Export({Personal(5000)}).result, kExportSucceeded);
  ASSERT_TRUE(session.writerMainTable);
  EXPECT_EQ((*session.writerMainTable)[0].checksum, 0x1234u);  // as the transfer filled it in
  ASSERT_NE(files.FindFile("/state/main-table"), nullptr);
  EXPECT_EQ(files.FindFile("/state/main-table")->size(), 640u);

  ScriptedInteraction nextRun;
  const auto loaded = LoadMainTable(files, "/state/main-table", nextRun);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, *session.writerMainTable);
  EXPECT_TRUE(nextRun.Notices().empty());
}

TEST(MainTableStoreTest, IgnoresAFileThatIsNoMainTableWithANotice) {
  platform::MemoryFileSystem files;
  ScriptedInteraction ui;
  EXPECT_FALSE(LoadMainTable(files, "/state/main-table", ui));
  EXPECT_TRUE(ui.Notices().empty());  // no file: nothing known, nothing to say

  MainTable good;
  good[0].kind = kKindPersonal;
  good[0].start = kBase + 640;
  good[0].length = 5000;
  good[1].kind = kKindJob;
  good[1].start = kTable16;
  const auto bytesOf = [](const MainTable& table) {
    std::vector<std::uint8_t> bytes(640);
    EncodeDirEntry(table[0], bytes.data());
    EncodeDirEntry(table[1], bytes.data() + 320);
    return bytes;
  };
  auto unsigned_ = good;
  unsigned_[1].signature = 0;
  auto noVariant = good;
  noVariant[1].start = kTable16 + 64;
  auto overTable = good;
  overTable[0].length = kTable16 - (kBase + 640) + 1;
  auto shorter = bytesOf(good);
  shorter.pop_back();
  auto longer = bytesOf(good);
  longer.push_back(0);
  for (const auto& bytes : {shorter, longer, bytesOf(unsigned_), bytesOf(noVariant), bytesOf(overTable)}) {
    ScriptedInteraction boxes;
    files.SetFile("/state/main-table", bytes);
    EXPECT_FALSE(LoadMainTable(files, "/state/main-table", boxes));
    EXPECT_EQ(boxes.Notices().size(), 1u);
  }
  files.SetFile("/state/main-table", bytesOf(good));
  const auto loaded = LoadMainTable(files, "/state/main-table", ui);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, good);
}

}  // namespace
}  // namespace lexaport
