// `lexaport export --media` and `lexaport setup`, run as a reporter runs them without a terminal:
// each test with its own settings file, state folder and temporary folder; every set made is
// carried out by `lexaport writer replay-media`.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestUtil.h"

namespace lexaport::test {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = LEXAPORT_SAMPLES_DIR;
// One personal and two job dictionaries, each path quoted because the whole line passes through a
// shell.
const std::string kSampleDictionaries = " --personal " + ShellQuote(kSamples + "/personal.rtf") + " --job " +
                                        ShellQuote(kSamples + "/job-kowalczyk-trial.rtf") + " --job " +
                                        ShellQuote(kSamples + "/job-medical-depositions.rtf");

class ExportCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // d1 to d3 are the empty disk folders; state and tmp become XDG_STATE_HOME and TMPDIR, so no
    // test touches the user's own folders.
    for (const char* folder : {"state", "tmp", "work", "work/d1", "work/d2", "work/d3"}) {
      fs::create_directories(dir.Path() / folder);
    }
  }
  ProgramRun Lexaport(const std::string& arguments) {
    // Relative names such as d1 resolve inside work after the cd, and stdin from /dev/null makes
    // any prompt read end of input at once.
    return RunProgram("cd " + ShellQuote(dir.File("work")) + " && XDG_STATE_HOME=" + ShellQuote(dir.File("state")) +
                          " TMPDIR=" + ShellQuote(dir.File("tmp")) + " " + ShellQuote(LEXAPORT_BINARY) +
                          " --profile " + ShellQuote(dir.File("lexaport.INI")) + " " + arguments + " </dev/null",
                      dir);
  }
  std::string Work(const std::string& name) const { return dir.File("work/" + name); }
  bool Empty(const std::string& name) const { return fs::is_empty(Work(name)); }

  TempDir dir;
};

TEST_F(ExportCommandTest, SpansDisksOfTheCapacityGivenAndTheWriterCarriesThemOut) {
  // 6000 bytes per disk with three folders given: the set must take all three disks.
  const ProgramRun run = Lexaport("export --media d1 --next-disk d2 --next-disk d3 --disk-capacity 6000" +
                                  kSampleDictionaries);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("exported 3 dictionaries to 3 disks\n  disk 1  " + Work("d1") + "\n  disk 2  " + Work("d2") +
                         "\n  disk 3  " + Work("d3") + "\n"),
            std::string::npos)
      << run.out;
  // The prompt for disk 2 names the first destination, d1, as the drive.
  EXPECT_NE(run.err.find("Please insert disk number 2 into drive " + Work("d1") + " and press OK"), std::string::npos);
  for (const char* disk : {"d1", "d2", "d3"}) {
    std::uint64_t used = 0;
    for (const auto& file : fs::directory_iterator(Work(disk))) used += fs::file_size(file.path());
    EXPECT_LE(used, 6000u) << disk;
  }
  EXPECT_TRUE(fs::exists(Work("d3/MainTab.dat")));
  EXPECT_TRUE(fs::exists(dir.File("state/lexaport/main-table"))) << "a successful export keeps the main table";

  // replay-media reads the three folders back in order and must report the set valid.
  const ProgramRun replay = Lexaport("writer replay-media image d1 d2 d3");
  EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
  EXPECT_NE(replay.out.find("valid"), std::string::npos) << replay.out;
}

TEST_F(ExportCommandTest, APromptWithNoFolderLeftCancels) {
  // At 4000 bytes a second disk is needed but no --next-disk is given, so the prompt for disk 2
  // finds no folder and the export is cancelled with status 1.
  const ProgramRun run = Lexaport("export --media d1 --disk-capacity 4000" + kSampleDictionaries);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Please insert disk number 2"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("not exported: cancelled at the prompt for disk 2"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir.File("state/lexaport/main-table"))) << "a cancelled export keeps nothing";
}

TEST_F(ExportCommandTest, BadDestinationsAreRefusedBeforeAnythingIsWritten) {
  WriteFileText(Work("a-file"), "x");
  struct Case {
    std::string options;
    std::string message;
  } const cases[] = {
      {"--media missing", "The destination " + Work("missing") + " does not exist."},
      {"--media a-file", "The destination " + Work("a-file") + " is not a folder."},
      {"--media d1 --next-disk missing", "The destination " + Work("missing") + " does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ProgramRun run = Lexaport("export " + c.options + kSampleDictionaries);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(Empty("d1"));
    // lexaport-<uid> under TMPDIR appears only once conversion starts, so its absence shows each
    // bad destination was refused first.
    EXPECT_FALSE(fs::exists(dir.File("tmp/lexaport-" + std::to_string(::getuid())))) << "nothing converted";
  }
}

TEST_F(ExportCommandTest, SetupStoresTheDestinationTheExportUses) {
  ProgramRun run = Lexaport("setup");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "destination  none chosen\n");
  run = Lexaport("export --media" + kSampleDictionaries);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("lexaport setup --media DIR"), std::string::npos) << run.err;
  // export with no --media at all is a usage error, status 64, not the "setup" hint.
  EXPECT_EQ(Lexaport("export" + kSampleDictionaries).status, 64) << "a destination must be named";

  EXPECT_EQ(Lexaport("setup --media missing").status, 1);
  run = Lexaport("setup --media d2");
  ASSERT_EQ(run.status, 0) << run.err;
  // A folder is accepted as the destination and reported as not removable; a bare setup then
  // repeats it.
  EXPECT_EQ(run.out, "destination  " + Work("d2") + "  (not removable)\n");
  EXPECT_EQ(Lexaport("setup").out, run.out);

  // A bare --media now takes the stored d2.
  run = Lexaport("export --media" + kSampleDictionaries);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(Work("d2/MBoot.sys")));
  EXPECT_EQ(Lexaport("writer replay-media image d2").status, 0);

  run = Lexaport("setup --list");
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.out.empty());
}

}  // namespace
}  // namespace lexaport::test
