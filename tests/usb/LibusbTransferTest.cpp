// The libusb backend against emulated devices (umockdev): finding the writer, a whole export, a
// writer that stops answering, one that is unplugged, and a kernel driver detached and given back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/PlannedUsbExport.h"
#include "common/TestUtil.h"
#include "common/UsbStandInWriter.h"
#include "export/ExportOverUsb.h"
#include "export/UsbDeviceModule.h"
#include "platform/NativeUsb.h"
#include "usb/UmockdevBus.h"
#include "writer/EmulatedUsbWriter.h"
#include "writer/WriterEmulator.h"

namespace lexaport {
namespace {

using test::EmulatedDevice;
using test::UmockdevBus;
using test::UsbStandInWriter;
using test::WriterFault;
using Declares = EmulatedDevice::Declares;

EmulatedDevice Writer(UsbStandInWriter& writer, Declares declares = Declares::kMsOs20,
                      platform::UsbId id = {0x1209, 0x0001}) {
  EmulatedDevice device;
  device.id = id;
  device.declares = declares;
  device.handler = writer.Handler();
  return device;
}

// The query matches writers by interface GUID and endpoints. An id adds devices with that vendor
// and product even if they declare nothing.
platform::UsbWriterQuery WriterQuery(std::optional<platform::UsbId> id = std::nullopt) {
  platform::UsbWriterQuery query;
  query.interfaceGuid = kWriterInterfaceGuid;
  query.outEndpoint = kUsbOutEndpoint;
  query.inEndpoint = kUsbInEndpoint;
  query.id = id;
  return query;
}

TEST(LibusbTransferTest, WritersFoundByTheirDescriptorsOrTheirIdInBusOrder) {
  UsbStandInWriter a, b, c;
  EmulatedDevice plain = Writer(a, Declares::kNothing, {0x1209, 0x0002});
  plain.serial = "P-1";
  // Devices are numbered in list order from address 2: the plain device is 2, the MS OS 1.0 one is
  // 3, and the default one is 4.
  UmockdevBus bus({plain, Writer(b, Declares::kMsOs10, {0x1209, 0x0003}), Writer(c, Declares::kMsOs20)});
  auto host = platform::CreateNativeUsbHost();
  std::string problem;
  auto found = host->FindWriters(WriterQuery(), problem);
  // The plain device declares nothing and the query names no id, so only two are found.
  ASSERT_EQ(found.size(), 2u) << problem;
  EXPECT_EQ(found[0].address, 3);
  EXPECT_EQ(found[0].match, platform::UsbWriterMatch::kMsOs10);
  EXPECT_EQ(found[1].address, 4);
  EXPECT_EQ(found[1].match, platform::UsbWriterMatch::kMsOs20);
  EXPECT_EQ(found[1].id, (platform::UsbId{0x1209, 0x0001}));
  // The default device has serial 0001 unless the test sets one.
  EXPECT_EQ(found[1].serial, "0001");

  found = host->FindWriters(WriterQuery(platform::UsbId{0x1209, 0x0002}), problem);
  // With the plain device's id all three match, and the one found by id comes first in bus order
  // with its own serial.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].match, platform::UsbWriterMatch::kVendorProduct);
  EXPECT_EQ(found[0].serial, "P-1");

  // The connection takes the first writer in bus order.
  UsbDeviceModule module(*host, {});
  std::string path;
  bool noDevice = true;
  // 0 means success. noDevice is preset to true so the test sees it cleared.
  ASSERT_EQ(module.GetDevicePath(path, noDevice), 0);
  EXPECT_EQ(path, "001/003");
  EXPECT_FALSE(noDevice);
}

TEST(LibusbTransferTest, NoWriterOnTheBus) {
  UsbStandInWriter a;
  UmockdevBus bus({Writer(a, Declares::kNothing)});
  auto host = platform::CreateNativeUsbHost();
  test::PlannedUsbExport plan;
  plan.Personal(10);
  // The only device declares nothing, so opening fails before any OUT packet is sent, and exactly
  // one message reaches the user.
  EXPECT_FALSE(plan.Transfer(*host));
  ASSERT_EQ(plan.ui.Messages().size(), 1u);
  EXPECT_EQ(plan.ui.Messages()[0].text, "Unable to open the USB connection.  Error Code was -101");
  EXPECT_EQ(bus.Stats(0).outPackets, 0u);
}

// The same export through libusb and through the in-process bus puts the same bytes on the wire.
TEST(LibusbTransferTest, WholeExportSendsWhatTheInProcessBusSends) {
  UsbStandInWriter cable, reference;
  {
    UmockdevBus bus({Writer(cable)});
    auto host = platform::CreateNativeUsbHost();
    test::PlannedUsbExport plan;
    plan.Personal(100000);
    plan.Job(70000);
    // An empty job dictionary is part of the plan, so its handling is on the wire too.
    plan.Job(0);
    EXPECT_TRUE(plan.Transfer(*host));
    EXPECT_TRUE(plan.ui.Messages().empty());
    // Every claim made during the session is matched by a release.
    EXPECT_FALSE(bus.Claimed(0)) << "released at the end";
    EXPECT_EQ(bus.Stats(0).claims, bus.Stats(0).releases) << "every claim released";
  }
  test::PlannedUsbExport plan;
  plan.Personal(100000);
  plan.Job(70000);
  plan.Job(0);
  // The reference writer's in-process host runs the same plan without libusb.
  platform::PacketUsbHost host = reference.Host();
  EXPECT_TRUE(plan.Transfer(host));
  ASSERT_EQ(cable.wire.size(), reference.wire.size());
  // Packets are compared one by one so a mismatch names its index.
  for (std::size_t i = 0; i < cable.wire.size(); ++i) ASSERT_EQ(cable.wire[i], reference.wire[i]) << "packet " << i;
}

TEST(LibusbTransferTest, AWriterThatStopsAnsweringTimesOut) {
  UsbStandInWriter writer;
  writer.fault = WriterFault::kSilent;
  // The fourth command gets no answer, and the 300 ms passed to Transfer bounds the wait.
  writer.faultAt = 4;  // CMD_ERASE
  UmockdevBus bus({Writer(writer)});
  auto host = platform::CreateNativeUsbHost();
  test::PlannedUsbExport plan;
  plan.Personal(1000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(plan.Transfer(*host, 300));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The wait lasts at least the timeout and ends well under five seconds, so the read did not
  // hang.
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  ASSERT_EQ(plan.ui.Messages().size(), 1u);
  EXPECT_EQ(plan.ui.Messages()[0].text,
            "The writer did not answer CMD_ERASE.  No dictionaries were transferred completely.");
  // Even after the timeout the session closes with CMD_END.
  EXPECT_EQ(writer.commands.back().header.code, CMD_END);
  EXPECT_EQ(writer.commands.back().header.sequence, 3u) << "the unanswered command was not counted";
  EXPECT_GE(bus.Stats(0).discards, 1u) << "the timed-out read was cancelled";
}

TEST(LibusbTransferTest, AWriterUnpluggedInTheMiddle) {
  UsbStandInWriter writer;
  writer.fault = WriterFault::kDisconnect;
  writer.faultAt = 7;  // the first piece of the personal dictionary
  UmockdevBus bus({Writer(writer)});
  auto host = platform::CreateNativeUsbHost();
  test::PlannedUsbExport plan;
  plan.Personal(100000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(plan.Transfer(*host));
  // An unplugged device fails fast, not after a timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ASSERT_EQ(plan.ui.Messages().size(), 1u);
  EXPECT_EQ(plan.ui.Messages()[0].text, "The writer was disconnected.  Transfer the dictionaries again.");
  EXPECT_EQ(writer.commands.size(), 7u) << "nothing more was sent";
  // The checksum of the first main-table entry stays 0, so the interrupted personal dictionary is
  // not recorded as transferred.
  EXPECT_EQ(plan.session.mainTable[0].checksum, 0u);
}

TEST(LibusbTransferTest, AStalledEndpointIsClearedAndTheSessionEndsInStep) {
  UsbStandInWriter writer;
  EmulatedDevice device = Writer(writer);
  // The IN endpoint stalls on the fourth command instead of staying silent.
  device.stallInAt = 4;  // CMD_ERASE
  UmockdevBus bus({device});
  auto host = platform::CreateNativeUsbHost();
  test::PlannedUsbExport plan;
  plan.Personal(1000);
  EXPECT_FALSE(plan.Transfer(*host));
  ASSERT_EQ(plan.ui.Messages().size(), 1u);
  EXPECT_EQ(plan.ui.Messages()[0].text,
            "The writer did not answer CMD_ERASE.  No dictionaries were transferred completely.");
  // The stall is cleared once, which lets the session still send CMD_END.
  EXPECT_EQ(bus.Stats(0).clearHalts, 1u);
  EXPECT_EQ(writer.commands.back().header.code, CMD_END);
  // Five commands in all: the four up to CMD_ERASE, then CMD_END, with nothing in between.
  EXPECT_EQ(writer.commands.size(), 5u);
}

TEST(LibusbTransferTest, AWriterHeldByAnotherProgramIsNamedInTheMessage) {
  UsbStandInWriter writer;
  EmulatedDevice device = Writer(writer);
  // Another program holds the interface, so opening fails with the same code as when no writer is
  // found. The message then adds a paragraph naming the id, bus and address.
  device.claimedElsewhere = true;
  UmockdevBus bus({device});
  auto host = platform::CreateNativeUsbHost();
  test::PlannedUsbExport plan;
  plan.Personal(10);
  EXPECT_FALSE(plan.Transfer(*host));
  ASSERT_EQ(plan.ui.Messages().size(), 1u);
  EXPECT_EQ(plan.ui.Messages()[0].text,
            "Unable to open the USB connection.  Error Code was -101\n\nThe USB device 1209:0001 on bus 1, address 2 "
            "cannot be opened: busy (claimed by another program). Close the other program that uses the writer.");
  EXPECT_EQ(bus.Stats(0).outPackets, 0u);

  std::string problem;
  // Listing does not claim the device, so it is still found, and problem gives the reason it
  // cannot be opened.
  const auto found = host->FindWriters(WriterQuery(), problem);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].match, platform::UsbWriterMatch::kMsOs20);
  EXPECT_EQ(found[0].problem, "busy (claimed by another program)");
}

TEST(LibusbTransferTest, AKernelDriverIsDetachedAndGivenBack) {
  UsbStandInWriter writer;
  EmulatedDevice device = Writer(writer);
  // A bound kernel driver must be taken off the interface for the transfer.
  device.kernelDriverBound = true;
  UmockdevBus bus({device});
  auto host = platform::CreateNativeUsbHost();
  test::PlannedUsbExport plan;
  plan.Personal(100);
  EXPECT_TRUE(plan.Transfer(*host));
  // The driver is detached once for the transfer and attached once after, so it is given back.
  EXPECT_EQ(bus.Stats(0).detaches, 1u);
  EXPECT_EQ(bus.Stats(0).attaches, 1u);
  std::string problem;
  const auto found = host->FindWriters(WriterQuery(), problem);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].problem, "") << "the driver is detached for a transfer: no problem";
  EXPECT_FALSE(bus.Claimed(0));
}

// The program itself, started as a reporter starts it, finds the writer among the devices on the
// bus and sends the samples to it; the writer emulator behind the device finds them valid.
TEST(LibusbTransferTest, ExportCommandSendsTheSamplesToTheWriterOnTheBus) {
  // The emulator stands behind the second device and records what the program sends, so the
  // samples can be validated afterwards.
  writer::WriterEmulator emulator;
  UsbStandInWriter unused;
  EmulatedDevice other = Writer(unused, Declares::kNothing, {0x1209, 0x0002});
  // Without an explicit id the device gets 1209:0001, as the listing shows. The plain device comes
  // first, at address 2, so the writer is at 3.
  EmulatedDevice device;
  device.declares = Declares::kMsOs20;
  device.serial = "QW-1234";
  device.handler = writer::UsbPacketHandler(emulator);
  UmockdevBus bus({other, device});

  test::TempDir dir;
  // The state and temp folders are created first. The program's state, temp files and profile all
  // live in the temp dir.
  for (const char* folder : {"state", "tmp"}) std::filesystem::create_directories(dir.Path() / folder);
  // Each run is a shell command with stdin from /dev/null, so the program cannot wait for input.
  auto lexaport = [&](const std::string& arguments) {
    return test::RunProgram("XDG_STATE_HOME=" + test::ShellQuote(dir.File("state")) + " TMPDIR=" +
                                test::ShellQuote(dir.File("tmp")) + " " + test::ShellQuote(LEXAPORT_BINARY) +
                                " --profile " + test::ShellQuote(dir.File("lexaport.INI")) + " " + arguments +
                                " </dev/null",
                            dir);
  };
  test::ProgramRun run = lexaport("writer list");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "bus 001 address 003  1209:0001  serial QW-1234  writer (the one a transfer uses): Microsoft OS 2.0 "
            "descriptors declare the writer interface\n");
  // Naming the plain device's id makes it the writer a transfer uses. Only the first line of the
  // listing is compared.
  run = lexaport("writer list --usb-device 1209:0002");
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
            "bus 001 address 002  1209:0002  serial 0001  writer (the one a transfer uses): vendor and product id "
            "named by the user\n");

  const std::string samples = LEXAPORT_SAMPLES_DIR;
  run = lexaport("export --usb --personal " + test::ShellQuote(samples + "/personal.rtf") + " --job " +
                 test::ShellQuote(samples + "/job-kowalczyk-trial.rtf"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("exported 2 dictionaries over USB\n"), std::string::npos) << run.out;
  // Problems holds what the emulator rejected while the commands arrived. Validate then checks the
  // dictionaries it received.
  EXPECT_TRUE(emulator.Problems().empty()) << emulator.Problems().front();
  const writer::ValidationReport report = emulator.Validate();
  EXPECT_TRUE(report.Valid());
  EXPECT_TRUE(report.personal.has_value());
  EXPECT_EQ(report.jobs.size(), 1u);
  EXPECT_EQ(emulator.Commands().back().code, CMD_END);
  // The writer's interface is released by the time the program has exited.
  EXPECT_FALSE(bus.Claimed(1));
}

}  // namespace
}  // namespace lexaport

// RunUnderUmockdev is called before InitGoogleTest and gets the arguments first.
int main(int argc, char** argv) {
  lexaport::test::RunUnderUmockdev(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
