// The inspection commands, run as a user runs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

#include "common/TestUtil.h"
#include "dict/TranDictCreate.h"
#include "dict/WriterTestSupport.h"
#include "platform/Native.h"
#include "steno/StenoKeys.h"
#include "support/ByteOrder.h"

namespace lexaport {
namespace {

using test::B;
using test::Bytes;
using test::TestRecord;

class WriterCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nine outlines, with strokes separated by '/'. The translation of "#-Z" has braces and a
    // backslash so that escaping can be checked.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"STKPW/-T", "hello"}, {"S", "is"}, {"S/-T", "is it"}, {"T", "it"}, {"#-Z", "{curly}\\"},
        {"KAT", "cat"},        {"KAT/-S", "cats"}, {"PH-R", "Mr."}, {"HRO*EUT", "lot"}};
    const CStenoKeys keys;
    for (const auto& [outline, translation] : entries) {
      TestRecord record;
      std::stringstream strokes(outline);
      std::string stroke;
      // Each stroke's keys are appended to the record's key, so a multi-stroke outline becomes one
      // key made of the stroke sets in order.
      while (std::getline(strokes, stroke, '/')) {
        KeySet set;
        ASSERT_TRUE(keys.ParseStroke(stroke, set)) << stroke;
        record.key.insert(record.key.end(), set.begin(), set.end());
      }
      record.translation = B(translation);
      records.push_back(record);
    }
    // The comparator swaps its arguments, so the records end up in the reverse of KeyLess order.
    std::sort(records.begin(), records.end(), [](const TestRecord& a, const TestRecord& b) { return test::KeyLess(b.key, a.key); });
    // Record numbers 1 to 9 are given after sorting, following the final order.
    for (std::size_t i = 0; i < records.size(); ++i) records[i].number = static_cast<std::uint32_t>(i + 1);

    intermediate = dir.File("sample.zqdct");
    test::WriteFileBytes(intermediate, test::IntermediateFile(records));
    CTranDictCreate builder(platform::NativeFileSystem(), platform::SystemClock());
    // CreateDictionary builds the writer file from the intermediate one. The tests then read it
    // through the path left in writer.
    ASSERT_EQ(builder.CreateDictionary(intermediate, writer, true, false, false), CreateResult::kWritten);
  }

  test::ProgramRun Lexaport(const std::string& arguments) {
    // No working folder, settings file or environment is set here, and every path these tests give
    // is absolute.
    return test::RunProgram(test::ShellQuote(LEXAPORT_BINARY) + " " + arguments, dir);
  }

  test::TempDir dir;
  std::vector<TestRecord> records;
  std::string intermediate;
  std::string writer;
};

TEST_F(WriterCommands, VerifyPassesASoundFileAndListsTheProblemsOfADamagedOne) {
  // The expected 9 entries are one per outline in SetUp.
  test::ProgramRun run = Lexaport("verify '" + writer + "'");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("sound, 9 entries"), std::string::npos) << run.out;

  Bytes bytes = test::ReadFileBytes(writer);
  // Flipping the lowest bit of the last byte keeps the length the same, and it must be caught as a
  // checksum mismatch with status 1.
  bytes[bytes.size() - 1] ^= 1;
  const std::string damaged = dir.File("damaged.ZQDCX");
  test::WriteFileBytes(damaged, bytes);
  run = Lexaport("verify '" + damaged + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("checksum mismatch"), std::string::npos) << run.out;

  // A file that cannot be read gives status 2, against 1 for a file that is read and found
  // unsound.
  run = Lexaport("verify '" + dir.File("missing.ZQDCX") + "'");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot read"), std::string::npos);
}

TEST_F(WriterCommands, LookupPrintsTheTranslationOrNotFound) {
  test::ProgramRun run = Lexaport("lookup '" + writer + "' STKPW/-T");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "hello\n");
  run = Lexaport("lookup '" + writer + "' S/-T");
  EXPECT_EQ(run.out, "is it\n");
  // A leading '/' before the first stroke is accepted.
  run = Lexaport("lookup '" + writer + "' /S/-T");
  EXPECT_EQ(run.out, "is it\n");
  run = Lexaport("lookup '" + writer + "' '#-Z'");
  EXPECT_EQ(run.out, "\\{curly\\}\\\\\n");
  // KAT and KAT/-S are present but KAT/-T is not, so the result is status 1 and "not found".
  run = Lexaport("lookup '" + writer + "' KAT/-T");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "not found\n");
  // Keys separated by spaces do not parse as a stroke, which is a usage error, 64.
  run = Lexaport("lookup '" + writer + "' 'K A T'");
  EXPECT_EQ(run.status, 64);
  EXPECT_FALSE(run.err.empty());
}

// The writer file holds the intermediate file's records in the same order with the same record
// numbers, so both dump the same lines.
TEST_F(WriterCommands, DumpShowsBothFilesAlike) {
  const test::ProgramRun fromWriter = Lexaport("dump '" + writer + "'");
  const test::ProgramRun fromIntermediate = Lexaport("dump '" + intermediate + "'");
  EXPECT_EQ(fromWriter.status, 0) << fromWriter.err;
  EXPECT_EQ(fromIntermediate.status, 0) << fromIntermediate.err;
  EXPECT_EQ(fromWriter.out, fromIntermediate.out);
  // One line per record, 9 in all.
  EXPECT_EQ(std::count(fromWriter.out.begin(), fromWriter.out.end(), '\n'), 9);
  // Each line has a tab before the outline and one before the translation, and the outline is
  // printed with a leading '/'.
  EXPECT_NE(fromWriter.out.find("\t/STKPW/-T\thello\n"), std::string::npos) << fromWriter.out;

  const test::ProgramRun hex = Lexaport("dump --hex '" + writer + "'");
  EXPECT_EQ(hex.status, 0);
  EXPECT_EQ(hex.out, Lexaport("dump --hex '" + intermediate + "'").out);
  // "hello" as bytes, behind the outline's 8 key bytes.
  EXPECT_NE(hex.out.find("\t68656c6c6f\n"), std::string::npos) << hex.out;

  // A record cut short at the end of an intermediate file: the whole ones are shown, and the
  // command reports the rest.
  Bytes bytes = test::ReadFileBytes(intermediate);
  // Taking 2 bytes off the end touches only the last record, so 8 lines remain.
  bytes.resize(bytes.size() - 2);
  const std::string cut = dir.File("cut.zqdct");
  test::WriteFileBytes(cut, bytes);
  const test::ProgramRun partial = Lexaport("dump '" + cut + "'");
  EXPECT_EQ(partial.status, 1);
  EXPECT_EQ(std::count(partial.out.begin(), partial.out.end(), '\n'), 8);
  EXPECT_NE(partial.err.find("whole record"), std::string::npos);
}

// Damaged and foreign files: each command ends with its exit status for the case and says what
// is wrong, never with a crash (which RunProgram reports as status -1).
TEST_F(WriterCommands, DamagedFilesGetAClearMessageAndTheirExitStatus) {
  // A fixed seed makes the 4096 noise bytes the same on every run, so a failure can be repeated.
  std::mt19937 random(77);
  Bytes noise(4096);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const Bytes writerBytes = test::ReadFileBytes(writer);
  const Bytes intermediateBytes = test::ReadFileBytes(intermediate);
  // cut keeps the first length bytes of the given contents.
  auto cut = [](const Bytes& bytes, std::size_t length) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)); };
  // Writer files cut at 100 bytes, at 1000 bytes and 3 bytes before their end; intermediate files
  // cut at 300 and 600 bytes; an RTF letter with no entries; and the noise under both extensions.
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"random.ZQDCX", noise},
      {"cut-in-header.ZQDCX", cut(writerBytes, 100)},
      {"cut-in-root-table.ZQDCX", cut(writerBytes, 1000)},
      {"cut-in-tree.ZQDCX", cut(writerBytes, writerBytes.size() - 3)},
      {"cut-in-header.zqdct", cut(intermediateBytes, 300)},
      {"cut-in-info-block.zqdct", cut(intermediateBytes, 600)},
      {"plain.rtf", B("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\\f0 Dear Sir,\\par no entries.\\par}")},
      {"random.rtf", noise},
  };
  for (const auto& [name, bytes] : files) test::WriteFileBytes(dir.File(name), bytes);
  struct Case {
    std::string command;
    std::string file;
    int status;
    std::string says;
  };
  // lookup exits 2 on every file here and verify exits 1. dump exits 2 for the noise and 1 for the
  // cut files. Each command words the problem its own way.
  const std::vector<Case> cases = {
      {"dump", "random.ZQDCX", 2, "no \"ZQCAT32\" signature"},
      {"verify", "random.ZQDCX", 1, "does not begin with the signature"},
      {"lookup", "random.ZQDCX", 2, "not a sound writer dictionary file"},
      {"dump", "cut-in-header.ZQDCX", 1, "cut short: 100 bytes"},
      {"verify", "cut-in-header.ZQDCX", 1, "100 bytes long, shorter than any writer dictionary file"},
      {"lookup", "cut-in-header.ZQDCX", 2, "shorter than any writer dictionary file"},
      {"dump", "cut-in-root-table.ZQDCX", 1, "shorter than any writer dictionary file"},
      {"verify", "cut-in-root-table.ZQDCX", 1, "shorter than any writer dictionary file"},
      {"dump", "cut-in-tree.ZQDCX", 1, "records a length of"},
      {"verify", "cut-in-tree.ZQDCX", 1, "records a length of"},
      {"lookup", "cut-in-tree.ZQDCX", 2, "records a length of"},
      {"dump", "cut-in-header.zqdct", 1, "cut short: 300 bytes"},
      {"dump", "cut-in-info-block.zqdct", 1, "cut short: 600 bytes"},
      {"verify", "cut-in-info-block.zqdct", 1, "an intermediate dictionary file"},
      {"convert", "plain.rtf", 1, "No entries found in the RTF/CRE file."},
      {"convert", "random.rtf", 1, "No entries found in the RTF/CRE file."},
  };
  for (const Case& c : cases) {
    std::string arguments = c.command + " '" + dir.File(c.file) + "'";
    // lookup needs an outline, and convert needs an output folder, here the test's temporary
    // folder.
    if (c.command == "lookup") arguments += " STKPW/-T";
    if (c.command == "convert") arguments += " --out '" + dir.File("") + "'";
    const test::ProgramRun run = Lexaport(arguments);
    EXPECT_EQ(run.status, c.status) << arguments << "\n" << run.out << run.err;
    // The message may be on either stream, so both are searched together.
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << arguments << "\n" << run.out << run.err;
  }
}

// One family: every command has --help ending with the one table of exit statuses, and a command
// line CLI11 does not take gives 64 whatever the command.
TEST_F(WriterCommands, EveryCommandHasHelpAndTheSameUsageStatus) {
  for (const char* command :
       {"", "entries", "convert", "dump", "lookup", "verify", "select", "plan", "export", "setup", "writer",
        "writer inspect", "writer replay-media", "writer replay-usb", "writer list", "writer udev-rule"}) {
    // --help must exit 0 for every command, including the bare program and each writer subcommand.
    const test::ProgramRun run = Lexaport(std::string(command) + " --help");
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_NE(run.out.find("Usage"), std::string::npos) << command;
    // The table is the end of the help, and the only exit-status table in it.
    const std::size_t table = run.out.find("Exit status: 0 done; 1 the work failed");
    ASSERT_NE(table, std::string::npos) << command << run.out;
    // Searching again from one past the table's start finds any second exit-status table.
    EXPECT_EQ(run.out.find("Exit status:", table + 1), std::string::npos) << command << run.out;
    const std::string last = "64 the command line is wrong.";
    // Trailing spaces and newlines are skipped. If the output held nothing else, find_last_not_of
    // returns npos and the + 1 makes end 0, which ASSERT_GE catches before substr runs.
    const std::size_t end = run.out.find_last_not_of(" \n") + 1;
    ASSERT_GE(end, last.size()) << command;
    EXPECT_EQ(run.out.substr(end - last.size(), last.size()), last) << command << run.out;
  }
  const std::string lookupWithoutOutline = "lookup '" + writer + "'";
  // No command, an unknown command, entries and convert with no arguments, verify with two files,
  // an unknown option, and lookup without an outline: each must be refused with 64 and a message
  // on stderr.
  for (const std::string& arguments : {std::string(), std::string("no-such-command"), std::string("entries"),
                                       std::string("convert"), std::string("verify a b"),
                                       std::string("dump --no-such-option x"), lookupWithoutOutline}) {
    const test::ProgramRun run = Lexaport(arguments);
    EXPECT_EQ(run.status, 64) << arguments << "\n" << run.err;
    EXPECT_FALSE(run.err.empty()) << arguments;
  }
}

}  // namespace
}  // namespace lexaport
