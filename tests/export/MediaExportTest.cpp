// The media export through fake media: record order and numbering, disk spanning, the disk
// prompts and their refusals, and the faults that must stop an export.

#include "export/MediaExport.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>

#include "common/ScriptedInteraction.h"
#include "common/TestUtil.h"
#include "export/Crc32.h"
#include "export/FakeDisk.h"
#include "export/MediaTestSupport.h"
#include "export/ExportOverUsb.h"
#include "export/WriterDirEntry.h"
#include "platform/Native.h"
#include "writer/EmulatedUsbWriter.h"
#include "writer/MediaTransfer.h"

namespace lexaport {
namespace {

namespace fs = std::filesystem;
using platform::kIdCancel;
using platform::kIdNo;
using platform::kIdOk;
using platform::kIdYes;
using test::Bytes;
using test::ReadFileBytes;

// A generated dictionary whose writer file is larger than one piece of 65536 bytes.
constexpr std::uint64_t kSpanningEntries = 6000;

// The checksum the export is expected to record: the complement of Crc32Update, started at 0, over
// all of the dictionary's bytes.
std::uint32_t StoredChecksum(const Bytes& bytes) { return ~Crc32Update(bytes.data(), bytes.size(), 0); }

// The tests pass the folder the export was started with, since later prompts keep naming it even
// after another folder was answered.
std::string InsertDisk(int number, const std::string& folder) {
  std::string text = "Please insert disk number " + std::to_string(number) + " into drive " + folder + " and press OK";
  return text;
}

class MediaExportTest : public ::testing::Test {
 protected:
  // Each disk is a real folder under the temporary directory, so the writer emulator can replay
  // the set. It behaves as a default medium unless the test sets one up.
  std::string Disk(const std::string& name) {
    const fs::path path = dir_.Path() / name;
    fs::create_directories(path);
    return path.string();
  }
  // Sources lie under src, apart from every disk folder, so they never count against a disk's
  // capacity.
  std::string Source(const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir_.Path() / "src");
    const fs::path path = dir_.Path() / "src" / name;
    test::WriteFileBytes(path, bytes);
    return path.string();
  }
  // Runs one media export to `folder` with the progress display started before and stopped after,
  // or with no display when withProgress is false. The personal flag comes from the hand-made
  // plan, and the file list is left empty.
  bool Export(ExportSession& session, const std::string& folder, bool withProgress = true) {
    CMediaExport media({ui_, files_, disks_}, folder);
    std::unique_ptr<platform::IProgressControl> progress;
    if (withProgress) {
      progress = ui_.CreateProgress();
      progress->Reset();
      progress->Start();
    }
    const bool result = media.ExportToMedia(session, session.personalPresent, {}, progress.get());
    if (progress) progress->Stop();
    return result;
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : ui_.Messages()) texts.push_back(message.text);
    return texts;
  }
  // Prompt texts in the order asked, so a test can compare the whole sequence of disk requests.
  std::vector<std::string> PromptTexts() const {
    std::vector<std::string> texts;
    for (const auto& prompt : ui_.DiskPrompts()) texts.push_back(prompt.text);
    return texts;
  }

  test::TempDir dir_;
  test::FakeDiskService disks_;
  // Declared after disks_, which it holds by reference, so disks_ is constructed first and
  // destroyed last.
  test::MediumFileSystem files_{disks_};
  test::ScriptedInteraction ui_;
};

// Sequence numbers from 0 on, continued across the disks of a set.
void ExpectSequenceAcross(const std::vector<test::ReadBackScript>& disks) {
  // next runs on across disks, so a disk that restarts its numbering at 0 fails.
  std::uint32_t next = 0;
  for (std::size_t d = 0; d < disks.size(); ++d) {
    // Disk numbers count from 1 in the order the folders are given.
    EXPECT_EQ(disks[d].diskNumber, d + 1);
    EXPECT_TRUE(disks[d].stringsWellFormed) << "disk " << d + 1;
    for (const ScriptRecord& record : disks[d].records) EXPECT_EQ(record.sequence, next++) << "disk " << d + 1;
  }
}

// The plain case: one disk with room for everything, and the exact script it must carry.
TEST_F(MediaExportTest, OnePersonalAndTwoJobDictionariesOnOneDisk) {
  const Bytes& personal = test::SampleWriterFile("personal");
  const Bytes& job1 = test::SampleWriterFile("job-kowalczyk-trial");
  const Bytes& job2 = test::SampleWriterFile("job-medical-depositions");
  ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", personal),
                                           {Source("one.ZQDCX", job1), Source("two.ZQDCX", job2)});
  const std::string disk = Disk("card");
  // A single disk prompt, answered OK with the folder the export started with.
  ui_.AnswerDisk(kIdOk);

  ASSERT_TRUE(Export(session, disk));

  const auto script = test::ReadScript(disk);
  const std::uint32_t job1Start = session.jobRecords[0].start, job2Start = session.jobRecords[1].start;
  const auto size = [](const Bytes& bytes) { return std::to_string(bytes.size()); };
  // The area is erased in full: 0x00c00000 is 12582912 bytes, the smallest variant, and the
  // progress total is twice the three dictionaries' sizes. The personal dictionary goes to
  // 0x0c400280, the base plus 640 (0x280) for the main table. Each PROGRAM gives the piece length
  // then the whole length, and JobTab goes to 0x0cffb000, the 12 MiB variant's job table.
  const std::vector<std::string> expected = {
      "TEXT Erasing the Dictionary Area",
      "PROGRESS 12582912",
      "ERASE 0x0c400000 0x00c00000",
      "PROGRESS " + std::to_string(2 * (personal.size() + job1.size() + job2.size())),
      "TEXT Programming the Main Dictionary",
      "PROGRAM Flash00.dat 0x0c400280 " + size(personal) + " " + size(personal),
      "TEXT Programming Job Dictionaries",
      "PROGRAM Flash01.dat " + test::Address(job1Start) + " " + size(job1) + " " + size(job1),
      "TEXT Programming Job Dictionaries",
      "PROGRAM Flash02.dat " + test::Address(job2Start) + " " + size(job2) + " " + size(job2),
      "TEXT Updating Directory Information",
      "PROGRAM MainTab.dat 0x0c400000 640 640",
      "PROGRAM JobTab.dat 0x0cffb000 640 640",
      "TEXT Finished.  Please remove the disk and press OK",
      "FINISH",
      "END",
  };
  EXPECT_EQ(script.lines, expected);
  ExpectSequenceAcross({script});

  // The data files hold the dictionaries unchanged, the tables the entries with their checksums.
  EXPECT_EQ(ReadFileBytes(fs::path(disk) / "Flash00.dat"), personal);
  EXPECT_EQ(ReadFileBytes(fs::path(disk) / "Flash01.dat"), job1);
  EXPECT_EQ(ReadFileBytes(fs::path(disk) / "Flash02.dat"), job2);
  EXPECT_EQ(session.mainTable[0].checksum, StoredChecksum(personal));
  EXPECT_EQ(session.jobRecords[0].checksum, StoredChecksum(job1));
  EXPECT_EQ(session.jobRecords[1].checksum, StoredChecksum(job2));
  // The main table file is the two directory entries encoded at offsets 0 and 320, 640 bytes in
  // all.
  Bytes mainTable(640);
  EncodeDirEntry(session.mainTable[0], mainTable.data());
  EncodeDirEntry(session.mainTable[1], mainTable.data() + 320);
  EXPECT_EQ(ReadFileBytes(fs::path(disk) / "MainTab.dat"), mainTable);
  const Bytes jobTable = ReadFileBytes(fs::path(disk) / "JobTab.dat");
  ASSERT_EQ(jobTable.size(), 640u);
  // With two jobs the job table is two 320-byte entries; the second must equal the second job's
  // record.
  EXPECT_EQ(DecodeDirEntry(jobTable.data() + 320).entry, session.jobRecords[1]);

  EXPECT_EQ(PromptTexts(), std::vector<std::string>{InsertDisk(1, disk)});
  EXPECT_TRUE(ui_.Messages().empty());
  // The replayed disk must give back the second job's bytes unchanged at its planned address.
  EXPECT_EQ(test::ReplayMedia({disk}, job2Start, job2.size()), job2);
  EXPECT_NE(std::find(ui_.Log().begin(), ui_.Log().end(), "Progress.SetPosition(100)"), ui_.Log().end());
}

// A personal dictionary larger than one 65536-byte piece is split at a piece boundary when disk 1
// has room for just one piece.
TEST_F(MediaExportTest, PersonalDictionarySpansTwoDisks) {
  const Bytes& personal = test::GeneratedWriterFile(kSpanningEntries);
  ASSERT_GT(personal.size(), 65536u);
  // length is the whole dictionary's size; rest is what remains for disk 2 after the first 65536
  // bytes.
  const std::string length = std::to_string(personal.size()), rest = std::to_string(personal.size() - 65536);
  ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", personal), {});
  const std::string disk1 = Disk("one"), disk2 = Disk("two");
  // 65536 bytes of room once the 512 bytes held back for the script are taken off.
  disks_.Medium(disk1).capacity = 65536 + 512;
  // Disk 1 is answered at its own folder, disk 2 at another.
  ui_.AnswerDisk(kIdOk).AnswerDisk(kIdOk, disk2);

  ASSERT_TRUE(Export(session, disk1));

  const auto first = test::ReadScript(disk1), second = test::ReadScript(disk2);
  EXPECT_EQ(first.lines, (std::vector<std::string>{
                             "TEXT Erasing the Dictionary Area",
                             "PROGRESS 12582912",
                             "ERASE 0x0c400000 0x00c00000",
                             "PROGRESS " + std::to_string(2 * personal.size()),
                             "TEXT Programming the Main Dictionary",
                             "PROGRAM Flash00.dat 0x0c400280 65536 " + length,
                             "TEXT Please insert disk number 2",
                             "NEXT_DISK",
                         }));
  EXPECT_EQ(second.lines, (std::vector<std::string>{
                              "TEXT Programming the Main Dictionary",
                              "PROGRAM Flash00.dat 0x0c410280 " + rest + " " + length,
                              "TEXT Updating Directory Information",
                              "PROGRAM MainTab.dat 0x0c400000 640 640",
                              "TEXT Finished.  Please remove the disk and press OK",
                              "FINISH",
                              "END",
                          }));
  ExpectSequenceAcross({first, second});
  EXPECT_EQ(ReadFileBytes(fs::path(disk1) / "Flash00.dat"), Bytes(personal.begin(), personal.begin() + 65536));
  EXPECT_EQ(ReadFileBytes(fs::path(disk2) / "Flash00.dat"), Bytes(personal.begin() + 65536, personal.end()));
  // Disk 1's files, script included, stay within its capacity.
  EXPECT_LE(*disks_.SizeOfFiles(disk1), 65536u + 512u);
  // One checksum over the whole dictionary, whatever the pieces.
  EXPECT_EQ(session.mainTable[0].checksum, StoredChecksum(personal));
  // Both prompts name disk1's folder, the one the export was started with.
  EXPECT_EQ(PromptTexts(), (std::vector<std::string>{InsertDisk(1, disk1), InsertDisk(2, disk1)}));
  EXPECT_EQ(test::ReplayMedia({disk1, disk2}, 0x0c400280, personal.size()), personal);
}

// When the data fit but the tables do not, disk 2 carries only the tables and the script.
TEST_F(MediaExportTest, OnlyTheTablesMoveToTheNextDisk) {
  const Bytes& personal = test::SampleWriterFile("personal");
  ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", personal), {});
  const std::string disk1 = Disk("one"), disk2 = Disk("two");
  // The data fit (512 held back), the main table's 640 bytes after a reserve of 512 do not.
  disks_.Medium(disk1).capacity = personal.size() + 1000;
  ui_.AnswerDisk(kIdOk).AnswerDisk(kIdOk, disk2);

  ASSERT_TRUE(Export(session, disk1));

  const auto first = test::ReadScript(disk1), second = test::ReadScript(disk2);
  EXPECT_EQ(first.lines.back(), "NEXT_DISK");
  const std::string length = std::to_string(personal.size());
  // The third line from the end is the last data PROGRAM, followed by the prompt text and
  // NEXT_DISK.
  EXPECT_EQ(first.lines[first.lines.size() - 3], "PROGRAM Flash00.dat 0x0c400280 " + length + " " + length);
  // Disk 2 repeats the section heading with no PROGRAM under it, then the main table.
  EXPECT_EQ(second.lines, (std::vector<std::string>{
                              "TEXT Programming the Main Dictionary",
                              "TEXT Updating Directory Information",
                              "PROGRAM MainTab.dat 0x0c400000 640 640",
                              "TEXT Finished.  Please remove the disk and press OK",
                              "FINISH",
                              "END",
                          }));
  ExpectSequenceAcross({first, second});
  std::vector<std::string> onDisk2;
  for (const auto& entry : fs::directory_iterator(disk2)) onDisk2.push_back(entry.path().filename().string());
  std::sort(onDisk2.begin(), onDisk2.end());
  // Only the script and the main table are written to disk 2; no data file goes there.
  EXPECT_EQ(onDisk2, (std::vector<std::string>{"MBoot.sys", "MainTab.dat"}));
  test::ReplayMedia({disk1, disk2});
}

// Room is reserved for the job table, not just for a 640-byte table.
TEST_F(MediaExportTest, SevenJobTablesNeedTheirOwnRoomNotOnlyTheMainTables) {
  std::vector<std::string> jobs;
  std::uint64_t total = 0;
  for (int i = 0; i < 7; ++i) {
    const Bytes& job = test::SampleWriterFile(i % 2 == 0 ? "job-kowalczyk-trial" : "job-medical-depositions");
    jobs.push_back(Source("job" + std::to_string(i) + ".ZQDCX", job));
    total += job.size();
  }
  // An empty personal path plans jobs only.
  ExportSession session = test::PlanByHand("", jobs);
  const std::string disk1 = Disk("one"), disk2 = Disk("two");
  // Room for 640 bytes of tables after the reserve of 1024, not for the job table's 2240.
  disks_.Medium(disk1).capacity = total + 1024 + 1000;
  ui_.AnswerDisk(kIdOk).AnswerDisk(kIdOk, disk2);

  ASSERT_TRUE(Export(session, disk1));

  EXPECT_TRUE(fs::exists(fs::path(disk2) / "JobTab.dat"));
  // One 320-byte entry per job: 7 × 320 = 2240 bytes.
  EXPECT_EQ(fs::file_size(fs::path(disk2) / "JobTab.dat"), 7u * 320u);
  EXPECT_LE(*disks_.SizeOfFiles(disk1), total + 1024u + 1000u);
  // Only job dictionaries: the erase starts at the lowest job's 256 KiB block.
  const auto first = test::ReadScript(disk1);
  // The erase is the third script line, after the TEXT and PROGRESS lines.
  EXPECT_EQ(first.lines[2], "ERASE " + test::Address(session.erase.start) + " " + test::Address(session.erase.length));
  EXPECT_EQ(session.erase.start % 0x40000, 0u);
  const std::string length = std::to_string(session.jobRecords[0].length);
  // The first data file is the first job, at its planned start.
  EXPECT_EQ(first.lines[5], "PROGRAM Flash00.dat " + test::Address(session.jobRecords[0].start) + " " + length + " " + length);
  // A jobs-only set relies on the main table an earlier set with the personal dictionary left.
  ExportSession earlier = test::PlanByHand(Source("perdict.ZQDCX", test::SampleWriterFile("personal")), {});
  const std::string personalDisk = Disk("personal");
  ui_.AnswerDisk(kIdOk);
  ASSERT_TRUE(Export(earlier, personalDisk));
  // The personal set is replayed first, so the jobs-only set finds a main table in the emulator's
  // memory.
  test::ReplayMediaSets({{personalDisk}, {disk1, disk2}});
}

// A disk with less than 2048 bytes of room is refused and asked for again; at exactly 2048 it is
// used.
TEST_F(MediaExportTest, ADiskNeedsAtLeast2048FreeBytes) {
  struct Case {
    std::uint64_t capacity;
    bool refused;
  } const cases[] = {{2047, true}, {2048, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    test::ScriptedInteraction ui;
    test::TempDir dir;
    const std::string small = (dir.Path() / "small").string(), large = (dir.Path() / "large").string();
    fs::create_directories(small);
    fs::create_directories(large);
    test::FakeDiskService disks;
    test::MediumFileSystem files(disks);
    disks.Medium(small).capacity = c.capacity;
    const std::string source = (dir.Path() / "perdict.ZQDCX").string();
    test::WriteFileBytes(source, test::SampleWriterFile("personal"));
    // The dictionary must exceed the 1536 bytes left after the 512 held back, so an accepted small
    // disk still needs a disk 2.
    ASSERT_GT(test::SampleWriterFile("personal").size(), 2048u - 512u);
    ExportSession session = test::PlanByHand(source, {});
    // Disk 1 is answered with the small folder, the next prompt with the large one.
    ui.AnswerDisk(kIdOk).AnswerDisk(kIdOk, large);
    CMediaExport media({ui, files, disks}, small);

    EXPECT_TRUE(media.ExportToMedia(session, true, {}, nullptr));

    ASSERT_EQ(ui.DiskPrompts().size(), 2u);
    // Refused: asked again for disk 1. Accepted: its room used, then disk 2.
    EXPECT_EQ(ui.DiskPrompts()[1].text,
              c.refused ? std::string(media_message::kNotEnoughSpace) : InsertDisk(2, small));
    // If refused, the whole set lands on large as disk 1; if accepted, large becomes disk 2.
    EXPECT_EQ(test::ReadScript(large).diskNumber, c.refused ? 1u : 2u);
    test::ReplayMedia(c.refused ? std::vector<std::string>{large} : std::vector<std::string>{small, large});
  }
}

TEST_F(MediaExportTest, FreeSpaceThatCannotBeReadAsksForAnotherDisk) {
  ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", test::SampleWriterFile("personal")), {});
  const std::string disk = Disk("card");
  // Only the first free-space read fails, so OK on the same folder at the second prompt goes
  // ahead.
  disks_.Medium(disk).unreadableFreeSpaceReads = 1;
  ui_.AnswerDisk(kIdOk).AnswerDisk(kIdOk);

  ASSERT_TRUE(Export(session, disk));
  // The second prompt shows the access message in place of the disk request.
  EXPECT_EQ(PromptTexts(), (std::vector<std::string>{InsertDisk(1, disk), media_message::kUnableToAccess}));
  test::ReplayMedia({disk});
}

TEST_F(MediaExportTest, ADestinationThatCannotTakeFilesIsRefusedAtThePrompt) {
  ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", test::SampleWriterFile("personal")), {});
  const std::string readOnly = Disk("locked"), good = Disk("card");
  disks_.Medium(readOnly).notWritable = true;
  test::WriteFileText(dir_.Path() / "a-file", "x");
  // Three bad answers in turn: the not-writable medium, a missing folder, then a plain file. The
  // fourth answer, a good folder, is used.
  ui_.AnswerDisk(kIdOk)
      .AnswerDisk(kIdOk, (dir_.Path() / "missing").string())
      .AnswerDisk(kIdOk, (dir_.Path() / "a-file").string())
      .AnswerDisk(kIdOk, good);

  ASSERT_TRUE(Export(session, readOnly));
  EXPECT_EQ(PromptTexts(), (std::vector<std::string>{InsertDisk(1, readOnly), media_message::kUnableToAccess,
                                                     media_message::kUnableToAccess, media_message::kUnableToAccess}));
  // Nothing, not even the script, is written into the refused folder.
  EXPECT_TRUE(fs::is_empty(readOnly));
  test::ReplayMedia({good});
}

// A disk already written in this set, offered again for the next disk, brings up a yes/no question
// on removable and fixed media alike.
TEST_F(MediaExportTest, ADiskOfThisSetOfferedAgainIsQuestioned) {
  // Also in a folder on a fixed disk: writing disk 2 over disk 1 loses it there just the same.
  for (const bool removable : {true, false}) {
    SCOPED_TRACE(removable ? "removable" : "fixed");
    test::ScriptedInteraction ui;
    const Bytes& personal = test::SampleWriterFile("personal");
    ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", personal), {});
    const std::string disk1 = Disk(removable ? "one" : "fixed-one"), disk2 = Disk(removable ? "two" : "fixed-two");
    // Room for about half the dictionary after the 512-byte reserve, so a second disk is needed.
    disks_.Medium(disk1).capacity = personal.size() / 2 + 512;
    disks_.Medium(disk1).removable = removable;
    // Disk 1 offered again as disk 2: the question; No, then the right disk.
    ui.AnswerDisk(kIdOk).AnswerDisk(kIdOk).AnswerMessage(kIdNo).AnswerDisk(kIdOk, disk2);
    CMediaExport media({ui, files_, disks_}, disk1);

    ASSERT_TRUE(media.ExportToMedia(session, true, {}, nullptr));

    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, media_message::kCurrentSet);
    EXPECT_EQ(ui.Messages()[0].type, platform::kMbYesNo | platform::kMbIconQuestion);
    // Asked again with the same prompt after No; disk 1 kept whole.
    ASSERT_EQ(ui.DiskPrompts().size(), 3u);
    EXPECT_EQ(ui.DiskPrompts()[1].text, InsertDisk(2, disk1));
    EXPECT_EQ(ui.DiskPrompts()[2].text, InsertDisk(2, disk1));
    // Disk 1's script still says disk 1, so answering No left it unwritten.
    EXPECT_EQ(test::ReadScript(disk1).diskNumber, 1u);
    EXPECT_EQ(test::ReadScript(disk2).diskNumber, 2u);
    test::ReplayMedia({disk1, disk2});
  }
}

// Files of an earlier set are removed without asking from removable media, but left alone in a
// folder on a fixed disk.
TEST_F(MediaExportTest, OldTransferFilesGoFromRemovableDisksOnly) {
  struct Case {
    bool removable;
    bool oldFilesDeleted;
  } const cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removable);
    test::ScriptedInteraction ui;
    const std::string disk = Disk(c.removable ? "card" : "folder");
    disks_.Medium(disk).removable = c.removable;
    // An earlier export's set, written yesterday, with more data files than this one makes.
    for (const char* name : {"MBOOT.SYS", "Flash00.dat", "FLASH05.DAT", "MainTab.dat", "jobtab.dat"}) {
      test::WriteFileText(fs::path(disk) / name, "old");
      // A modification time of 1000 seconds after the epoch marks these files as older than this
      // export.
      struct utimbuf yesterday {1000, 1000};
      ::utime((fs::path(disk) / name).c_str(), &yesterday);
    }
    // A file that belongs to no set must survive on either kind of medium.
    test::WriteFileText(fs::path(disk) / "Notes.txt", "the reporter's own");
    ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", test::SampleWriterFile("personal")), {});
    ui.AnswerDisk(kIdOk);
    CMediaExport media({ui, files_, disks_}, disk);

    ASSERT_TRUE(media.ExportToMedia(session, true, {}, nullptr));

    EXPECT_TRUE(ui.Messages().empty()) << "nothing is asked of a disk of an earlier export";
    EXPECT_EQ(fs::exists(fs::path(disk) / "FLASH05.DAT"), !c.oldFilesDeleted);
    EXPECT_EQ(fs::exists(fs::path(disk) / "jobtab.dat"), !c.oldFilesDeleted);
    EXPECT_TRUE(fs::exists(fs::path(disk) / "Notes.txt"));
    // A file this export writes takes the place of the old one whatever its case, as on FAT.
    EXPECT_FALSE(fs::exists(fs::path(disk) / "MBOOT.SYS"));
    // Flash00.dat is either gone or no longer holds the 3 bytes "old".
    EXPECT_FALSE(fs::exists(fs::path(disk) / "Flash00.dat") && fs::file_size(fs::path(disk) / "Flash00.dat") == 3);
    test::ReplayMedia({disk});
  }
}

// Each fault stops the export with exactly one message, naming the source file that could not be
// read or the disk file that could not be written.
TEST_F(MediaExportTest, FaultsStopTheExportWithAMessageNamingTheFile) {
  enum class Fault { kJobGone, kJobChanged, kWriteFails, kMediumFull, kDataSyncFails, kTableSyncFails, kScriptSyncFails };
  struct Case {
    const char* name;
    Fault fault;
    std::string message;  // with {disk} and {src} for the folders
  } const cases[] = {
      {"job dictionary gone", Fault::kJobGone, "Unable to read {src}/two.ZQDCX."},
      {"job dictionary changed", Fault::kJobChanged, "Unable to read {src}/two.ZQDCX."},
      {"third write fails", Fault::kWriteFails,
       "Unable to write {disk}/Flash00.dat.  The disk may be full, write-protected or removed."},
      {"full before the room", Fault::kMediumFull,
       "Unable to write {disk}/Flash00.dat.  The disk may be full, write-protected or removed."},
      {"data not synced", Fault::kDataSyncFails,
       "Unable to write {disk}/Flash01.dat.  The disk may be full, write-protected or removed."},
      {"table not synced", Fault::kTableSyncFails,
       "Unable to write {disk}/JobTab.dat.  The disk may be full, write-protected or removed."},
      {"script not synced", Fault::kScriptSyncFails,
       "Unable to write {disk}/MBoot.sys.  The disk may be full, write-protected or removed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string src = (dir.Path() / "src").string(), disk = (dir.Path() / "disk").string();
    fs::create_directories(src);
    fs::create_directories(disk);
    // A 200000-byte personal dictionary and two 1000-byte jobs, planned before any fault is set,
    // so the plan describes the original files.
    test::WriteFileBytes(src + "/perdict.ZQDCX", test::SomeBytes(200000, 1));
    test::WriteFileBytes(src + "/one.ZQDCX", test::SomeBytes(1000, 2));
    test::WriteFileBytes(src + "/two.ZQDCX", test::SomeBytes(1000, 3));
    ExportSession session = test::PlanByHand(src + "/perdict.ZQDCX", {src + "/one.ZQDCX", src + "/two.ZQDCX"});
    test::FakeDiskService disks;
    test::MediumFileSystem files(disks);
    test::ScriptedInteraction ui;
    switch (c.fault) {
      case Fault::kJobGone: fs::remove(src + "/two.ZQDCX"); break;
      // The job is shortened to 999 bytes after planning, against the 1000 planned.
      case Fault::kJobChanged: test::WriteFileBytes(src + "/two.ZQDCX", test::SomeBytes(999, 3)); break;
      // The third write to any medium file fails, which falls within Flash00.dat.
      case Fault::kWriteFails: files.FailWriteAt(3); break;
      case Fault::kMediumFull:
        // The medium claims 10000000 bytes free but holds 100000, so the 200000-byte personal
        // dictionary fails part way through Flash00.dat.
        disks.Medium(disk).capacity = 100000;
        disks.Medium(disk).claimedFree = 10000000;
        break;
      case Fault::kDataSyncFails: files.FailSyncOf("Flash01.dat"); break;
      case Fault::kTableSyncFails: files.FailSyncOf("JobTab.dat"); break;
      case Fault::kScriptSyncFails: files.FailSyncOf("MBoot.sys"); break;
    }
    // OK at the first disk prompt, then OK to close the error message.
    ui.AnswerDisk(kIdOk).AnswerMessage(kIdOk);
    CMediaExport media({ui, files, disks}, disk);

    EXPECT_FALSE(media.ExportToMedia(session, true, {}, nullptr));

    std::string expected = c.message;
    // Each placeholder is replaced at its first occurrence only.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{src}", src}, {"{disk}", disk}}) {
      if (const std::size_t at = expected.find(from); at != std::string::npos) expected.replace(at, from.size(), to);
    }
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, expected);
  }
}

// Cancel at a later prompt fails the export with no message and leaves disk 1 as written.
TEST_F(MediaExportTest, CancelAtAPromptEndsTheExportSilently) {
  ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", test::SomeBytes(10000, 1)), {});
  const std::string disk = Disk("card");
  // 5000 bytes of room for 10000 bytes forces a second prompt, which is cancelled.
  disks_.Medium(disk).capacity = 5000;
  ui_.AnswerDisk(kIdOk).AnswerDisk(kIdCancel);

  EXPECT_FALSE(Export(session, disk));
  EXPECT_TRUE(ui_.Messages().empty());
  // What was written to the disk stays, its script ending with the prompt for disk 2.
  EXPECT_EQ(test::ReadScript(disk).lines.back(), "NEXT_DISK");
}

// With nothing planned, the export fails and the only message is the nothing-selected one.
TEST_F(MediaExportTest, NothingSelectedWritesNothing) {
  ExportSession session = test::PlanByHand("", {});
  const std::string disk = Disk("card");
  ui_.AnswerDisk(kIdOk).AnswerMessage(kIdOk);

  EXPECT_FALSE(Export(session, disk));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{media_message::kNothingSelected});
}

// The progress display is hidden for the first disk prompt, then reset to 0 and advanced once per
// copied piece up to 100.
TEST_F(MediaExportTest, ProgressIsHiddenAroundPromptsAndRisesToTheCopyTotal) {
  const Bytes& personal = test::GeneratedWriterFile(kSpanningEntries);
  ExportSession session = test::PlanByHand(Source("perdict.ZQDCX", personal), {});
  const std::string disk = Disk("card");
  ui_.AnswerDisk(kIdOk);

  ASSERT_TRUE(Export(session, disk));
  test::ReplayMedia({disk});

  std::vector<std::string> progress;
  for (const std::string& line : ui_.Log()) {
    // Keeps positions, visibility changes and prompts, with each prompt's text folded to
    // "DiskPrompt".
    if (line.rfind("Progress.SetPosition", 0) == 0 || line.rfind("Progress.SetVisible", 0) == 0 ||
        line.rfind("DiskPrompt", 0) == 0) {
      progress.push_back(line.rfind("DiskPrompt", 0) == 0 ? "DiskPrompt" : line);
    }
  }
  ASSERT_GE(progress.size(), 5u);
  EXPECT_EQ(progress[0], "Progress.SetVisible(false)");
  EXPECT_EQ(progress[1], "DiskPrompt");
  EXPECT_EQ(progress[2], "Progress.SetVisible(true)");
  EXPECT_EQ(progress[3], "Progress.SetPosition(0)");
  // One position per piece of 65536 bytes, the last at 100 percent.
  std::vector<std::string> expected;
  // One position per 65536-byte piece, rounded to the nearest percent. For a 100000-byte file,
  // (65536·100 + 50000) / 100000 gives 66, then the clamped 100000 gives 100, and the loop stops
  // at 196608.
  for (std::uint64_t copied = 65536; copied < personal.size() + 65536; copied += 65536) {
    const std::uint64_t done = std::min<std::uint64_t>(copied, personal.size());
    expected.push_back("Progress.SetPosition(" + std::to_string((done * 100 + personal.size() / 2) / personal.size()) + ")");
  }
  EXPECT_EQ(std::vector<std::string>(progress.begin() + 4, progress.end()), expected);
  EXPECT_EQ(expected.back(), "Progress.SetPosition(100)");
}

// Exporting the same dictionaries over media and over USB must leave identical writer memory and
// identical tables.
TEST_F(MediaExportTest, TheSameDictionariesOverUsbGiveTheSameMemoryImage) {
  const std::string personal = Source("perdict.ZQDCX", test::SampleWriterFile("personal"));
  const std::vector<std::string> jobs = {Source("one.ZQDCX", test::SampleWriterFile("job-kowalczyk-trial")),
                                         Source("two.ZQDCX", test::SampleWriterFile("job-medical-depositions"))};
  // On two disks, so that a dictionary spans them.
  const std::string disk1 = Disk("one"), disk2 = Disk("two");
  // 8000 bytes on disk 1 forces the set onto two disks, so a dictionary spans them.
  disks_.Medium(disk1).capacity = 8000;
  ui_.AnswerDisk(kIdOk).AnswerDisk(kIdOk, disk2);
  ExportSession viaMedia = test::PlanByHand(personal, jobs);
  ASSERT_TRUE(Export(viaMedia, disk1));
  writer::WriterEmulator mediaWriter;
  // Both disks are replayed into one emulated writer, which must complete the set and validate.
  const writer::MediaReport report = writer::RunMediaTransfer(mediaWriter, platform::NativeFileSystem(), {disk1, disk2});
  ASSERT_TRUE(report.completed && report.validation.Valid());

  writer::WriterEmulator usbWriter;
  writer::EmulatedUsbWriter cable(usbWriter);
  UsbConnectionSettings settings;
  // No pause when the connection closes.
  settings.closePause = std::chrono::milliseconds(0);
  ExportOverUsb usb(cable.Host(), ui_, platform::NativeFileSystem(), settings);
  // A fresh plan of the same files, so both paths start from equal plans.
  ExportSession viaUsb = test::PlanByHand(personal, jobs);
  ASSERT_TRUE(usb.Transfer(viaUsb, true, test::ListOf(personal, jobs), nullptr));
  ASSERT_TRUE(usbWriter.Problems().empty()) << usbWriter.Problems().front();

  Bytes mediaImage(writer::kFlashSize), usbImage(writer::kFlashSize);
  mediaWriter.Memory().CopyAll(mediaImage.data());
  usbWriter.Memory().CopyAll(usbImage.data());
  // The whole flash image must match byte for byte, as must the tables and job records both paths
  // filled in.
  EXPECT_TRUE(mediaImage == usbImage);
  EXPECT_EQ(viaMedia.mainTable, viaUsb.mainTable);
  EXPECT_EQ(viaMedia.jobRecords, viaUsb.jobRecords);
}

}  // namespace
}  // namespace lexaport
