// The writer reading a media set: what it checks of the scripts and data files.

#include "writer/MediaTransfer.h"

#include <gtest/gtest.h>

#include <functional>

#include "export/TransferScript.h"
#include "support/ByteOrder.h"
#include "writer/TransferSupport.h"

namespace lexaport::writer {
namespace {

using test::Bytes;

// Each problem is followed by a newline, so one search covers them all.
std::string Joined(const std::vector<std::string>& problems) {
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  return all;
}

// The offset of the record with sequence number `sequence` in a script.
std::size_t RecordAt(const Bytes& script, std::uint32_t sequence) {
  // Walks records from the header end to the string area. The sequence number is at +0, and the
  // type at +4 gives the record's size. A missing record fails the test and yields 0.
  std::size_t pos = kScriptHeaderSize;
  const std::uint32_t end = LoadU32(script.data() + script_header_offset::kStringAreaOffset);
  while (pos < end) {
    if (LoadU32(script.data() + pos) == sequence) return pos;
    pos += ScriptRecordSize(LoadU32(script.data() + pos + 4));
  }
  ADD_FAILURE() << "no record " << sequence;
  return 0;
}

class MediaTransferTest : public ::testing::Test {
 protected:
  // Rebuilt per case, because the damage edits the files and can reorder or shorten disks.
  void SetUp() override { disks = test::WriteMedia(files, test::SampleTransfer(), 3000); }

  // The stored script is edited in place through the memory file system.
  Bytes& Script(std::size_t disk) { return const_cast<Bytes&>(*files.FindFile(disks[disk] + "/MBoot.sys")); }

  // A fresh emulator each run, so no problems carry over between cases.
  std::vector<std::string> Run() {
    WriterEmulator writer;
    RunMediaTransfer(writer, files, disks);
    return writer.Problems();
  }

  platform::MemoryFileSystem files;
  std::vector<std::string> disks;
};

TEST_F(MediaTransferTest, EachFaultOfTheSetIsNamed) {
  ASSERT_GE(disks.size(), 3u);
  // Copied so that the rebuild at the end can be shown to give the same bytes.
  const Bytes firstScript = Script(0);
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* problem;
  };
  // Each case damages one thing and names a substring of the problem it must raise.
  const std::vector<Case> cases = {
      {"broken sequence", [&] { StoreU32(Script(0).data() + RecordAt(Script(0), 3), 4); },
       "disk 1: sequence: expected record 3, found 4"},
      {"sequence restarted on disk 2",
       [&] { StoreU32(Script(1).data() + kScriptHeaderSize, 0); },
       "disk 2: sequence: expected record"},
      {"missing data file", [&] { files.Remove(disks[0] + "/Flash00.dat"); }, "data file \"Flash00.dat\" not found"},
      {"data file too short",
       [&] {
         Bytes data = *files.FindFile(disks[0] + "/Flash00.dat");
         data.pop_back();
         files.SetFile(disks[0] + "/Flash00.dat", data);
       },
       "bytes left at offset 0, the record needs"},
      {"data file too long",
       [&] {
         Bytes data = *files.FindFile(disks[0] + "/Flash00.dat");
         data.push_back(0);
         files.SetFile(disks[0] + "/Flash00.dat", data);
       },
       "has 1 bytes the records do not program"},
      {"string without its two zeros", [&] { Script(disks.size() - 1).pop_back(); },
       "is not followed by two zero bytes"},
      {"disk number", [&] { StoreU32(Script(1).data() + script_header_offset::kDiskNumber, 3); },
       "disk 2: MBoot.sys: disk number: expected 2, found 3"},
      {"disks in the wrong order", [&] { std::swap(disks[1], disks[2]); }, "disk number: expected 2"},
      {"a disk missing", [&] { disks.pop_back(); }, "which was not given"},
      {"format mark", [&] { Script(0)[0] = '2'; }, "format mark: expected \"1000\""},
      {"string area past the end",
       [&] { StoreU32(Script(0).data() + script_header_offset::kStringAreaOffset, 100000); },
       "string-area offset: expected 32 to"},
      {"a piece that does not continue the last",
       [&] {
         Bytes& s = Script(1);
         // Finds disk 2's first REC_PROGRAM and moves its value at +8 by 64, so that piece no
         // longer continues the last one.
         for (std::size_t pos = kScriptHeaderSize; pos < s.size(); pos += ScriptRecordSize(LoadU32(s.data() + pos + 4))) {
           if (LoadU32(s.data() + pos + 4) == REC_PROGRAM) {
             StoreU32(s.data() + pos + 8, LoadU32(s.data() + pos + 8) + 64);
             break;
           }
         }
       },
       "(where the last piece of Flash00.dat ended)"},
      {"REC_FINISH missing before REC_END",
       [&] {
         Bytes& s = Script(disks.size() - 1);
         const std::size_t end = LoadU32(s.data() + script_header_offset::kStringAreaOffset);
         // The 16 bytes before the string area are taken as REC_FINISH, and its type field at +4
         // becomes 77.
         StoreU32(s.data() + end - 16 + 4, 77);  // REC_FINISH becomes an unknown record
       },
       "expected REC_FINISH just before it"},
  };
  // SetUp also restores disks, which the order and missing-disk cases change.
  for (const Case& c : cases) {
    SetUp();
    c.damage();
    const std::vector<std::string> problems = Run();
    EXPECT_NE(Joined(problems).find(c.problem), std::string::npos) << c.what << ":\n" << Joined(problems);
  }
  SetUp();
  // An undamaged rebuild matches the first build byte for byte and runs without problems.
  EXPECT_TRUE(Script(0) == firstScript);
  EXPECT_TRUE(Run().empty());
}

TEST_F(MediaTransferTest, NamesAreFoundWithoutRegardToCase) {
  for (const std::string& disk : disks) {
    const std::vector<std::string> names = *files.ListDirectory(disk);
    for (const std::string& name : names) {
      std::string upper = name;
      // Every file on every disk is renamed to uppercase, data unchanged.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      files.SetFile(disk + "/" + upper, *files.FindFile(disk + "/" + name));
      files.Remove(disk + "/" + name);
    }
  }
  EXPECT_TRUE(Run().empty()) << Joined(Run());
}

TEST_F(MediaTransferTest, RecordsAfterTheLastOfADiskAreNotCarriedOut) {
  // Disk 1 gets one more text after its REC_NEXT_DISK.
  Bytes& s = Script(0);
  // A 12-byte REC_TEXT record is inserted where the string area began. The offset is moved by 12
  // to keep it inside the records, after the disk's last record.
  const std::uint32_t end = LoadU32(s.data() + script_header_offset::kStringAreaOffset);
  Bytes extra(12, 0);
  StoreU32(extra.data() + 4, REC_TEXT);
  s.insert(s.begin() + end, extra.begin(), extra.end());
  StoreU32(s.data() + script_header_offset::kStringAreaOffset, end + 12);
  WriterEmulator writer;
  RunMediaTransfer(writer, files, disks);
  EXPECT_NE(Joined(writer.Problems()).find(": expected the last record of the disk, found 12 bytes"), std::string::npos)
      << Joined(writer.Problems());
}

}  // namespace
}  // namespace lexaport::writer
