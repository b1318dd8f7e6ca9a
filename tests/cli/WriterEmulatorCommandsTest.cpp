// `lexaport writer` and `lexaport lookup` on memory images, run as a user runs them.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestUtil.h"
#include "writer/TransferSupport.h"

namespace lexaport {
namespace {

// Each test gets a fresh temporary directory that holds the images, the media folders and the
// captured output of every run.
class WriterEmulatorCommands : public ::testing::Test {
 protected:
  // Runs the built program through the shell with the quoted binary path first; `dir` also serves
  // as scratch space for the redirected stdout and stderr.
  test::ProgramRun Lexaport(const std::string& arguments) {
    return test::RunProgram(test::ShellQuote(LEXAPORT_BINARY) + " " + arguments, dir);
  }

  // The sample transfer's media set copied from memory into folders of `dir`.
  std::string MediaFolders(std::size_t room) {
    // The media set is written into an in-memory file system with the given room, then each disk
    // directory is copied to a real folder named after its last path component, so the program
    // reads ordinary files.
    platform::MemoryFileSystem files;
    std::string arguments;
    for (const std::string& disk : test::WriteMedia(files, test::SampleTransfer(), room)) {
      const std::filesystem::path folder = dir.Path() / std::filesystem::path(disk).filename();
      std::filesystem::create_directory(folder);
      const std::vector<std::string> names = *files.ListDirectory(disk);
      for (const std::string& name : names) {
        test::WriteFileBytes(folder / name, *files.FindFile(disk + "/" + name));
      }
      // Each folder is appended with a leading space, in the order WriteMedia returned the disks,
      // so the result can follow the image argument directly.
      arguments += " " + test::ShellQuote(folder.string());
    }
    return arguments;
  }

  test::TempDir dir;
};

TEST_F(WriterEmulatorCommands, ReplaysAMediaSetAndAPacketLogIntoTheSameImage) {
  const std::string mediaImage = dir.File("media.img");
  // A room of 4000 splits the set so that the replay asks for disk 2, which the output checks
  // below expect.
  test::ProgramRun run = Lexaport("writer replay-media " + test::ShellQuote(mediaImage) + MediaFolders(4000));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("text: Erasing the Dictionary Area\nprogress: 0 of"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("text: Please insert disk number 2\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nvalid\n"), std::string::npos) << run.out;

  const std::string log = dir.File("packets.bin");
  // The same sample transfer, sent as USB packets and saved as a packet log, must give an image
  // byte-identical to the media replay.
  test::WriteFileBytes(log, test::PacketLog(test::UsbPackets(test::SampleTransfer())));
  const std::string usbImage = dir.File("usb.img");
  run = Lexaport("writer replay-usb " + test::ShellQuote(usbImage) + " " + test::ShellQuote(log));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("1: CMD_BEGIN (sequence 0) -> 11\n2: CMD_TEXT (sequence 1) \"Erasing the Dictionary Area\" -> 7\n"),
            std::string::npos) << run.out;
  EXPECT_TRUE(test::ReadFileBytes(mediaImage) == test::ReadFileBytes(usbImage));

  run = Lexaport("writer inspect " + test::ShellQuote(usbImage));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // These addresses and counts are where the sample transfer places its dictionaries in the image.
  EXPECT_NE(run.out.find("personal dictionary: start 0x0C400280, length "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("job table: 0x0CFFB000 (size variant 0), 2 job dictionaries\njob dictionary 1: start "),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("job-medical-depositions.ZQDCX, "), std::string::npos) << run.out;

  // A write without an erase, over the personal dictionary: flash keeps old AND new.
  test::WriteFileBytes(log, test::CommandPacket(0x0A, 0, 0x0C401200, 32, test::Bytes(32, 0), 32));
  run = Lexaport("writer replay-usb " + test::ShellQuote(usbImage) + " " + test::ShellQuote(log));
  // Status 1: the log replays but the result is wrong, here flash left holding both old and new
  // bits, and the program still reports the personal dictionary state after the log.
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("1: CMD_WRITE (sequence 0) 0x0C401200..0x0C401220 (32 bytes) -> 0\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("program of 0x0C401200..0x0C401220 (32 bytes) over 32 byte(s) not erased"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("after the log: personal dictionary: checksum"), std::string::npos) << run.out;
}

TEST_F(WriterEmulatorCommands, LooksUpInTheDictionariesOfAnImage) {
  const std::string image = dir.File("w.img");
  // SIZE_MAX gives the media writer the largest room possible; the lookups below need only a
  // completed image, so the status must be 0.
  ASSERT_EQ(Lexaport("writer replay-media " + test::ShellQuote(image) + MediaFolders(SIZE_MAX)).status, 0);
  struct Case {
    const char* arguments;
    int status;
    const char* out;
  };
  // An entry of a job dictionary is found only with the matching --job: the same steno fails
  // without it or in another job, giving status 1 and "not found".
  const Case cases[] = {{" SKP", 0, "and\n"},
                        {" O*BG/OPBG/WO", 1, "not found\n"},
                        {" O*BG/OPBG/WO --job 1", 0, "Dr. Okonkwo\n"},
                        {" HRUPL/PWAR --job 2", 0, "lumbar\n"},
                        {" HRUPL/PWAR --job 1", 1, "not found\n"}};
  // Output must match exactly, so a found entry prints only its translation and a newline.
  for (const Case& c : cases) {
    const test::ProgramRun run = Lexaport("lookup " + test::ShellQuote(image) + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << run.err;
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
  test::ProgramRun run = Lexaport("lookup " + test::ShellQuote(image) + " S --job 3");
  // Status 2 marks a request the image cannot answer at all, here a job number past the two the
  // image holds.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("no job dictionary 3 (it holds 2)"), std::string::npos) << run.err;
}

TEST_F(WriterEmulatorCommands, BadImagesAndDamagedSetsGiveClearAnswers) {
  // 1000 bytes of 0xFF is far short of an image size, so inspect refuses it with status 2 and
  // names the length.
  test::WriteFileBytes(dir.File("small.img"), test::Bytes(1000, 0xFF));
  test::ProgramRun run = Lexaport("writer inspect " + test::ShellQuote(dir.File("small.img")));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("is not a memory image: it has 1000 bytes"), std::string::npos) << run.err;

  run = Lexaport("writer inspect " + test::ShellQuote(dir.File("none.img")));
  // A missing image file is not an error: inspect treats it as a writer whose flash is fully
  // erased.
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("an erased writer"), std::string::npos) << run.out;

  const std::string folders = MediaFolders(SIZE_MAX);
  // With a data file removed from the first disk folder the replay goes on, reports the missing
  // file and the checksum of job dictionary 1, and ends with status 1.
  std::filesystem::remove(dir.Path() / "disk1" / "Flash01.dat");
  run = Lexaport("writer replay-media " + test::ShellQuote(dir.File("d.img")) + folders);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("data file \"Flash01.dat\" not found"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("job dictionary 1: checksum"), std::string::npos) << run.out;

  // A packet log that does not exist is rejected with status 2.
  run = Lexaport("writer replay-usb " + test::ShellQuote(dir.File("u.img")) + " " + test::ShellQuote(dir.File("no.bin")));
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace lexaport
