// The USB export through libusb, timed: `lexaport export --usb --timings` started as a child
// process against the writer emulator behind a device emulated with umockdev. bench/run uses it.
//
//   usb_export_bench LEXAPORT PERSONAL [JOB...]
//
// Prints the child's timing lines and the emulator's own time ("timing writer-emulator"), so
// that the host's share (program, libusb, umockdev's ioctl forwarding) can be told apart.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/TestUtil.h"
#include "usb/UmockdevBus.h"
#include "writer/EmulatedUsbWriter.h"
#include "writer/WriterEmulator.h"

int main(int argc, char** argv) {
  using namespace lexaport;
  if (argc < 3) {
    std::fprintf(stderr, "usage: usb_export_bench LEXAPORT PERSONAL [JOB...]\n");
    return 2;
  }
  test::RunUnderUmockdev(argc, argv);
  writer::WriterEmulator emulator;
  double emulatorSeconds = 0.0;
  test::EmulatedDevice device;
  device.handler = [&, handle = writer::UsbPacketHandler(emulator)](const std::uint8_t* packet, std::size_t length) {
    const auto start = std::chrono::steady_clock::now();
    platform::PacketAnswer answer = handle(packet, length);
    emulatorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return answer;
  };
  test::UmockdevBus bus({device});

  test::TempDir dir;
  for (const char* folder : {"state", "tmp"}) std::filesystem::create_directories(dir.Path() / folder);
  std::string command = "XDG_STATE_HOME=" + test::ShellQuote(dir.File("state")) + " TMPDIR=" +
                        test::ShellQuote(dir.File("tmp")) + " " + test::ShellQuote(argv[1]) + " --profile " +
                        test::ShellQuote(dir.File("lexaport.INI")) + " export --usb --timings --personal " +
                        test::ShellQuote(argv[2]);
  for (int i = 3; i < argc; ++i) command += " --job " + test::ShellQuote(argv[i]);
  const test::ProgramRun run = test::RunProgram(command + " </dev/null", dir);
  std::fputs(run.out.c_str(), stdout);
  if (run.status != 0) {
    std::fputs(run.err.c_str(), stderr);
    return 1;
  }
  const writer::ValidationReport report = emulator.Validate();
  std::printf("timing writer-emulator %.3f ms\nemulated writer %s\n", emulatorSeconds * 1000.0,
              report.Valid() ? "valid" : "INVALID");
  return report.Valid() ? 0 : 1;
}
