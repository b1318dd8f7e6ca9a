// `lexaport select` and `lexaport plan`, run as a reporter runs them: each test with its own
// settings file, state folder and temporary folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestUtil.h"
#include "export/WriterDirEntry.h"

namespace lexaport::test {
namespace {

// Paths to the sample dictionaries, left unquoted here. Each use quotes them with ShellQuote.
const std::string kSamples = LEXAPORT_SAMPLES_DIR;
const std::string kPersonal = kSamples + "/personal.rtf";
const std::string kTrial = kSamples + "/job-kowalczyk-trial.rtf";
const std::string kMedical = kSamples + "/job-medical-depositions.rtf";

class JobCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.Path() / "state");
    std::filesystem::create_directories(dir.Path() / "tmp");
    std::filesystem::create_directories(dir.Path() / "work");
  }
  // Unlike the export tests, there is no environment prefix and input is not redirected. Each run
  // changes into work, so relative dictionary names are taken from there.
  ProgramRun Lexaport(const std::string& arguments) {
    return RunProgram("cd " + ShellQuote(dir.File("work")) + " && XDG_STATE_HOME=" + ShellQuote(dir.File("state")) +
                          " TMPDIR=" + ShellQuote(dir.File("tmp")) + " " + ShellQuote(LEXAPORT_BINARY) +
                          " --profile " + ShellQuote(Profile()) + " " + arguments,
                      dir);
  }
  std::string Profile() const { return dir.File("lexaport.INI"); }
  // The state file that plan reads for the personal dictionary assumed in the writer. It lives
  // under the XDG_STATE_HOME that Lexaport sets.
  std::string MainTableFile() const { return dir.File("state/lexaport/main-table"); }

  TempDir dir;
};

TEST_F(JobCommandsTest, SelectShowsAndStoresTheEightSlots) {
  // With nothing stored yet, all eight slots read as empty: the personal one and jobs 1 to 7.
  ProgramRun run = Lexaport("select");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "personal  (empty)\njob 1     (empty)\njob 2     (empty)\njob 3     (empty)\njob 4     (empty)\n"
            "job 5     (empty)\njob 6     (empty)\njob 7     (empty)\n");

  WriteFileText(dir.Path() / "work" / "mine.rtf", "x");
  // The three names are a relative one, an absolute one, and one with a space, an equals sign and
  // a semicolon. The last file does not exist, and select stores it anyway.
  run = Lexaport("select --personal mine.rtf --job " + ShellQuote(kTrial) + " --job 'a b=c;d.rtf'");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string work = dir.File("work");
  // A relative name is stored as an absolute path under the work folder.
  EXPECT_NE(run.out.find("personal  " + work + "/mine.rtf\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("job 1     " + kTrial + "\n"), std::string::npos);
  EXPECT_NE(run.out.find("job 2     " + work + "/a b=c;d.rtf\n"), std::string::npos);
  EXPECT_EQ(Lexaport("select").out, run.out);  // stored: read back exactly

  // --clear-jobs empties the job slots and leaves the personal one.
  run = Lexaport("select --clear-jobs");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("personal  " + work + "/mine.rtf\n"), std::string::npos);
  EXPECT_NE(run.out.find("job 1     (empty)\n"), std::string::npos);

  const std::string before = Lexaport("select").out;
  std::string eight;
  // Eight --job options against seven job slots: the command is refused with 64, and the stored
  // selection stays as it was.
  for (int i = 0; i < 8; ++i) eight += " --job j" + std::to_string(i) + ".rtf";
  run = Lexaport("select" + eight);
  EXPECT_EQ(run.status, 64);
  EXPECT_EQ(Lexaport("select").out, before);
  EXPECT_EQ(Lexaport("select --bogus").status, 64);
}

TEST_F(JobCommandsTest, SelectReportsASettingsFileThatCannotBeWritten) {
  // This run does not change folder and gives a settings file in a folder that does not exist, so
  // the selection cannot be stored. The result is status 2 with a message on stderr.
  const ProgramRun run = RunProgram(ShellQuote(LEXAPORT_BINARY) + " --profile " +
                                        ShellQuote(dir.File("missing/folder/lexaport.INI")) + " select --personal x.rtf",
                                    dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(run.err.empty());
}

TEST_F(JobCommandsTest, PlanPlacesTheStoredSelection) {
  // A later plan run with no dictionary options uses this stored selection.
  ASSERT_EQ(Lexaport("select --personal " + ShellQuote(kPersonal) + " --job " + ShellQuote(kTrial) + " --job " +
                     ShellQuote(kMedical))
                .status,
            0);
  const ProgramRun run = Lexaport("plan");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("personal dictionary assumed in the writer: none known\n"), std::string::npos) << run.out;
  // Worked numbers: the erase starts at 0x0C400000 = 205520896 and spans 12582912 = 12 × 1048576
  // bytes, so it ends at 0x0D000000. The job table at 0x0CFFB000 sits 0x5000 (20480) bytes below
  // that end.
  EXPECT_NE(run.out.find("size variant       0 (12 MiB)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("job table          0x0CFFB000\n"), std::string::npos);
  EXPECT_NE(run.out.find("erase              0x0C400000, 12582912 bytes"), std::string::npos);
  // The personal dictionary starts 0x280 = 640 bytes past the area base.
  EXPECT_NE(run.out.find("  personal 0x0C400280  "), std::string::npos);
  EXPECT_NE(run.out.find("job-kowalczyk-trial  "), std::string::npos);
  EXPECT_NE(run.out.find("job-medical-depositions  "), std::string::npos);
  // Nothing is written but the temporary files.
  EXPECT_FALSE(std::filesystem::exists(MainTableFile()));
}

TEST_F(JobCommandsTest, PlanAsJsonWithTheExactKeys) {
  const ProgramRun run = Lexaport("plan --json --personal " + ShellQuote(kPersonal) + " --job " + ShellQuote(kTrial));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& out = run.out;
  // A prefix check: the JSON must begin with exactly these keys in this order. The numbers are the
  // text form's in decimal: 205520896 is 0x0C400000 and 218083328 is 0x0CFFB000.
  ASSERT_EQ(out.rfind("{\"ok\":true,\"variant\":0,\"areaBase\":205520896,\"areaSize\":12582912,\"jobTable\":218083328,"
                      "\"erase\":{\"start\":205520896,\"length\":12582912},\"eraseAndCopyTotal\":",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find(",\"copyTotal\":"), std::string::npos);
  // The personal dictionary is listed under the name perdict$ with kind 4. The job is listed under
  // its file's base name with kind 5.
  EXPECT_NE(out.find(",\"dictionaries\":[{\"name\":\"perdict$\",\"kind\":4,\"path\":\""), std::string::npos);
  // 205521536 = 205520896 + 640, the personal start 0x0C400280 seen in the text form.
  EXPECT_NE(out.find("\"start\":205521536,\"length\":"), std::string::npos);
  EXPECT_NE(out.find("{\"name\":\"job-kowalczyk-trial\",\"kind\":5,\"path\":\""), std::string::npos);
  // A successful plan carries no message key.
  EXPECT_EQ(out.find("message"), std::string::npos);
  EXPECT_EQ(out.back(), '\n');
}

TEST_F(JobCommandsTest, PlanRefusalsExitOneWithTheirMessage) {
  WriteFileText(dir.Path() / "work" / "notes.rtf",
                "{\\rtf1\\ansi\\cxnotes some notes that are long enough to be tested \\cxdict }");
  // notes.rtf is an RTF file that plan does not take as a dictionary. The refusal names it by its
  // absolute path under work.
  ProgramRun run = Lexaport("plan --json --personal " + ShellQuote(kPersonal) + " --job notes.rtf");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "{\"ok\":false,\"message\":\"" + dir.File("work") +
                         "/notes.rtf Is Not an RTF/CRE Dictionary file\"}\n");

  std::string jobs;
  // 65 jobs plus the personal dictionary make the 66 in the message, one more than the 1 + 64 the
  // writer holds.
  for (int i = 0; i < 65; ++i) jobs += " --job " + ShellQuote(kTrial);
  run = Lexaport("plan --json --personal " + ShellQuote(kPersonal) + jobs);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out,
            "{\"ok\":false,\"message\":\"There are 66 dictionaries selected.  The writer can hold 1 personal "
            "dictionary and 64 additional dictionaries.\"}\n");

  // Nothing is stored in this test's settings file, so plan has a job but no personal dictionary.
  // The refusal comes as text with status 1.
  run = Lexaport("plan --job " + ShellQuote(kTrial));  // no personal dictionary stored
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("not planned: No personal dictionary is selected: nothing is converted."), std::string::npos)
      << run.out;
}

TEST_F(JobCommandsTest, PlanRefusesATemporaryFolderOthersCouldReplace) {
  // The per-user temporary folder is lexaport- followed by the numeric user id, under TMPDIR.
  const std::string folder = dir.File("tmp/lexaport-" + std::to_string(::getuid()));
  std::filesystem::create_directories(dir.Path() / "elsewhere");
  // Once that folder is a symbolic link to another folder, plan refuses with status 2 and writes
  // nothing through the link, which leaves elsewhere empty.
  std::filesystem::create_directory_symlink(dir.Path() / "elsewhere", folder);
  const ProgramRun run = Lexaport("plan --json --personal " + ShellQuote(kPersonal));
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out.rfind("{\"ok\":false,\"message\":\"Unable to use the temporary folder " + folder, 0), 0u)
      << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "elsewhere"));
}

TEST_F(JobCommandsTest, PlanTellsThePersonalDictionaryItAssumesInTheWriter) {
  // The table holds two 320-byte entries and is zero wherever a field is not set: the personal
  // entry at offset 0 and the job entry at offset 320.
  std::vector<std::uint8_t> table(640);
  WriterDirEntryStruct personal;
  personal.kind = kKindPersonal;
  personal.start = 0x0C400280;
  personal.length = 5000;
  // A time in seconds, which plan prints as a date and time.
  personal.time = 1'700'000'000;
  WriterDirEntryStruct jobTable;
  jobTable.kind = kKindJob;
  jobTable.start = 0x0CFFB000;
  EncodeDirEntry(personal, table.data());
  EncodeDirEntry(jobTable, table.data() + 320);
  std::filesystem::create_directories(dir.Path() / "state" / "lexaport");
  WriteFileBytes(MainTableFile(), table);
  ProgramRun run = Lexaport("plan --personal " + ShellQuote(kPersonal));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("assumed in the writer: start 0x0C400280, length 5000, date 2023-11-14 22:13:20\n"),
            std::string::npos)
      << run.out;

  // At 639 bytes the file is one byte short. It is ignored with a warning on stderr, and the plan
  // still succeeds, with no assumed personal dictionary.
  table.pop_back();
  WriteFileBytes(MainTableFile(), table);
  run = Lexaport("plan --personal " + ShellQuote(kPersonal));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("assumed in the writer: none known\n"), std::string::npos);
  EXPECT_NE(run.err.find("is ignored: it is not 640 bytes long"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lexaport::test
