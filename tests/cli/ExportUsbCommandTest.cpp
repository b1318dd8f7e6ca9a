// `lexaport export --usb` with the writer emulator (--emulate), its packet log and trace, and the
// USB commands of `lexaport writer`, run as a reporter runs them without a terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestUtil.h"

namespace lexaport::test {
namespace {

namespace fs = std::filesystem;

// Sample dictionaries come from the samples folder the build passes in. kPersonal and kJobs are
// ready-made option strings with each path shell-quoted, so a test only appends them to a command
// line.
const std::string kSamples = LEXAPORT_SAMPLES_DIR;
const std::string kPersonal = " --personal " + ShellQuote(kSamples + "/personal.rtf");
const std::string kJobs = " --job " + ShellQuote(kSamples + "/job-kowalczyk-trial.rtf") + " --job " +
                          ShellQuote(kSamples + "/job-medical-depositions.rtf");

class ExportUsbCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All three folders must exist before a run, because Lexaport changes into work and points
    // XDG_STATE_HOME and TMPDIR at state and tmp.
    for (const char* folder : {"state", "tmp", "work"}) fs::create_directories(dir.Path() / folder);
  }
  // environment goes in front of the fixed variables as further shell assignments, for example
  // "LEXAPORT_TRACE_USB=1". Standard input comes from /dev/null, so the program never has a
  // terminal to read.
  ProgramRun Lexaport(const std::string& arguments, const std::string& environment = "") {
    return RunProgram("cd " + ShellQuote(dir.File("work")) + " && " + environment + " XDG_STATE_HOME=" +
                          ShellQuote(dir.File("state")) + " TMPDIR=" + ShellQuote(dir.File("tmp")) + " " +
                          ShellQuote(LEXAPORT_BINARY) + " --profile " + ShellQuote(dir.File("lexaport.INI")) + " " +
                          arguments + " </dev/null",
                      dir);
  }
  std::string Work(const std::string& name) const { return dir.File("work/" + name); }

  TempDir dir;
};

TEST_F(ExportUsbCommandTest, EmulatedWriterGetsAValidTransferAndItsLogReplaysToTheSameImage) {
  // Three dictionaries in all, the personal one and two jobs, which is the count the first
  // expectation reads back.
  ProgramRun run = Lexaport("export --usb --emulate image --packet-log packets" + kPersonal + kJobs);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("exported 3 dictionaries over USB to the writer emulator\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("MyWinUsb"), std::string::npos) << "no trace unless asked for";
  EXPECT_TRUE(fs::exists(dir.File("state/lexaport/main-table"))) << "a successful export keeps the main table";

  // The image and the packet log are relative names, so they land in the work folder, where Work
  // finds them.
  run = Lexaport("writer inspect image");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("2 job dictionaries"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("valid\n"), std::string::npos);

  run = Lexaport("writer replay-usb replayed packets");
  EXPECT_EQ(run.status, 0) << run.out;
  // Replaying the logged packets must rebuild the emulator's image byte for byte.
  EXPECT_TRUE(ReadFileBytes(Work("replayed")) == ReadFileBytes(Work("image")));
}

TEST_F(ExportUsbCommandTest, TraceLinesOnRequest) {
  // The trace can be asked for in two ways, the option or the environment variable with an empty
  // option, and both must give the same lines.
  for (const std::string& how : {std::string("--trace-usb"), std::string()}) {
    const ProgramRun run =
        Lexaport("export --usb --emulate image " + how + kPersonal, how.empty() ? "LEXAPORT_TRACE_USB=1" : "");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // rfind with a start of 0 can only match at position 0, so the trace lines must come first in
    // the output.
    EXPECT_EQ(run.out.rfind("MyWinUsb_Show\nserial_open AUTO_CLEAR_STALL OUT 1 0\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("serial_open PIPE_TRANSFER_TIMEOUT IN PASS 30000\n"), std::string::npos);
  }
}

TEST_F(ExportUsbCommandTest, NoWriterOnTheCable) {
  // Without --emulate the export looks for a real writer. None is attached, so it fails with
  // status 1 and keeps no main table.
  const ProgramRun run = Lexaport("export --usb" + kPersonal);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.err.find("Unable to open the USB connection.  Error Code was -101"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.File("state/lexaport/main-table"))) << "nothing was sent";
}

TEST_F(ExportUsbCommandTest, WrongCommandLines) {
  // Each of these is a usage error with status 64: --usb with --media, no target at all,
  // --trace-usb with --media, a device id whose product part is not hex, and an empty emulator
  // file name.
  for (const char* arguments : {"export --usb --media d", "export", "export --media d --trace-usb",
                                "export --usb --usb-device 12:xy", "export --usb --emulate ''"}) {
    const ProgramRun run = Lexaport(std::string(arguments) + kPersonal);
    EXPECT_EQ(run.status, 64) << arguments << "\n" << run.err;
  }
}

TEST_F(ExportUsbCommandTest, UdevRuleAsShippedAndForAnId) {
  ProgramRun run = Lexaport("writer udev-rule");
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes shipped = ReadFileBytes(std::string(LEXAPORT_SOURCE_DIR) + "/packaging/udev/70-lexaport-writer.rules");
  EXPECT_EQ(run.out, std::string(shipped.begin(), shipped.end()));
  // The product id given as "00A1" appears in the rule as "00a1".
  run = Lexaport("writer udev-rule --usb-device 1209:00A1");
  EXPECT_NE(run.out.find("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"1209\", "
                         "ATTR{idProduct}==\"00a1\", TAG+=\"uaccess\"\n"),
            std::string::npos)
      << run.out;
  // With nothing on the cable, the list still prints its line, and the status is 1.
  run = Lexaport("writer list");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "no writer found\n");
}

}  // namespace
}  // namespace lexaport::test
