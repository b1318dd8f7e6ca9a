// `lexaport convert`, run as the reporter runs it, on the bundled samples.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestUtil.h"

namespace lexaport::test {
namespace {

ProgramRun Lexaport(const TempDir& dir, const std::string& arguments) {
  return RunProgram(ShellQuote(LEXAPORT_BINARY) + " " + arguments, dir);
}

const std::string kPersonal = std::string(LEXAPORT_SAMPLES_DIR) + "/personal.rtf";

// The sample's output files take its stem, so converting it into the temporary folder must give
// personal.zqdct and personal.ZQDCX there; dir.File("") names that folder itself as the --out
// directory.
TEST(ConvertCommandTest, WritesTheIntermediateAndWriterFilesNamedAfterTheDictionary) {
  TempDir dir;
  const ProgramRun run = Lexaport(dir, "convert " + ShellQuote(kPersonal) + " --out " + ShellQuote(dir.File("")));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "personal.zqdct"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "personal.ZQDCX"));
  EXPECT_NE(run.out.find("entries read"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("records written"), std::string::npos);
  EXPECT_NE(run.out.find("byte offsets"), std::string::npos);
  // The trailing space makes this match only the timing lines, which the next test shows appear
  // with --timings; without it none may be printed.
  EXPECT_EQ(run.out.find("timing "), std::string::npos);

  // The written file is checked through the program itself: verify must pass, and looking up THR
  // must give the sample's three translations as one {alt}…{end} conflict.
  const ProgramRun verify = Lexaport(dir, "verify " + ShellQuote(dir.File("personal.ZQDCX")));
  EXPECT_EQ(verify.status, 0) << verify.out;
  const ProgramRun lookup = Lexaport(dir, "lookup " + ShellQuote(dir.File("personal.ZQDCX")) + " THR");
  EXPECT_EQ(lookup.status, 0);
  EXPECT_EQ(lookup.out, "{alt}their{alt}there{alt}they're{end}\n");
}

TEST(ConvertCommandTest, AlignedAndTimingsOnRequest) {
  TempDir dir;
  const ProgramRun run =
      Lexaport(dir, "convert " + ShellQuote(kPersonal) + " --aligned --timings --out " + ShellQuote(dir.File("")));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("aligned offsets"), std::string::npos) << run.out;
  for (const char* line : {"timing read ", "timing parse ", "timing sort ", "timing write-intermediate ",
                           "timing tree-build ", "timing checksum ", "timing first-build ", "timing total ",
                           "peak-rss "}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
  // With --aligned the writer file's length comes out a multiple of 4 bytes.
  EXPECT_EQ(std::filesystem::file_size(dir.Path() / "personal.ZQDCX") % 4, 0u);
}

// Converting again writes over the files of the last conversion in place: larger files left
// there must not leave anything of themselves behind.
TEST(ConvertCommandTest, WritesOverLargerFilesOfAnEarlierConversion) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "fresh");
  std::filesystem::create_directory(dir.Path() / "again");
  // 3u << 20 is 3,145,728 bytes of 0xA5, larger than either converted file, so any old byte left
  // past the new end, or not written over, makes the comparison with the fresh folder fail.
  const Bytes junk(3u << 20, 0xA5);
  WriteFileBytes(dir.Path() / "again" / "personal.zqdct", junk);
  WriteFileBytes(dir.Path() / "again" / "personal.ZQDCX", junk);
  // "fresh" starts empty and gives the expected files; "again" is converted over the junk.
  for (const char* out : {"fresh", "again"}) {
    const ProgramRun run = Lexaport(dir, "convert " + ShellQuote(kPersonal) + " --out " + ShellQuote(dir.File(out)));
    ASSERT_EQ(run.status, 0) << out << ": " << run.err;
  }
  EXPECT_EQ(ReadFileBytes(dir.Path() / "again" / "personal.zqdct"),
            ReadFileBytes(dir.Path() / "fresh" / "personal.zqdct"));
  // The writer file is compared by size, by verify and by its hex dump, and the intermediate file
  // byte for byte.
  const std::string writer = dir.File("again/personal.ZQDCX");
  EXPECT_EQ(std::filesystem::file_size(writer), std::filesystem::file_size(dir.Path() / "fresh" / "personal.ZQDCX"));
  const ProgramRun verify = Lexaport(dir, "verify " + ShellQuote(writer));
  EXPECT_EQ(verify.status, 0) << verify.out;
  EXPECT_EQ(Lexaport(dir, "dump --hex " + ShellQuote(writer)).out,
            Lexaport(dir, "dump --hex " + ShellQuote(dir.File("fresh/personal.ZQDCX"))).out);
}

// A file that cannot be read or written gives 2, a dictionary that cannot be built 1, and a
// missing output directory is created.
TEST(ConvertCommandTest, ExitStatusSaysWhatWentWrong) {
  TempDir dir;
  // An input that cannot be read is a file error, status 2, reported on stderr with the "lexaport:
  // " prefix.
  ProgramRun run = Lexaport(dir, "convert " + ShellQuote(dir.File("missing.rtf")) + " --out " + ShellQuote(dir.File("")));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("lexaport: Unable to convert"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot be read"), std::string::npos) << run.err;

  // Both missing levels of a nested --out path are created before the files are written.
  run = Lexaport(dir, "convert " + ShellQuote(kPersonal) + " --out " + ShellQuote(dir.File("new/deeper")));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "new" / "deeper" / "personal.ZQDCX"));

  // A plain file already at the --out path cannot become the output directory; that is a file
  // error, status 2.
  WriteFileText(dir.Path() / "taken", "a file where the directory should be");
  run = Lexaport(dir, "convert " + ShellQuote(kPersonal) + " --out " + ShellQuote(dir.File("taken")));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot create the output directory"), std::string::npos) << run.err;

  // The intermediate file's name is taken by a directory: it cannot be created.
  std::filesystem::create_directory(dir.Path() / "blocked");
  std::filesystem::create_directory(dir.Path() / "blocked" / "personal.zqdct");
  run = Lexaport(dir, "convert " + ShellQuote(kPersonal) + " --out " + ShellQuote(dir.File("blocked")));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("intermediate dictionary file"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cannot be created"), std::string::npos) << run.err;

  // A dictionary group with no entries yields no records, so the writer build fails with status 1
  // and leaves no empty.ZQDCX.
  WriteFileText(dir.Path() / "empty.rtf", "{\\rtf1\\ansi\\cxdict}");
  run = Lexaport(dir, "convert " + ShellQuote(dir.File("empty.rtf")) + " --out " + ShellQuote(dir.File("")));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Unable to convert"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("No entries found in the RTF/CRE file."), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "empty.ZQDCX"));
}

}  // namespace
}  // namespace lexaport::test
