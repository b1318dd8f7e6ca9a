#pragma once
// The device module under the writer connection: it finds the writer on the bus, opens it, sets
// its pipes up and moves whole packets through them. What would be module-level state (one
// writer per process) is this object, owned by the connection; a process-wide claim keeps the
// rule that only one writer is open at a time.
//
// Results follow the connection's conventions: serial_read and serial_write give the byte count,
// 0, or one of the negative codes below.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/UsbDevice.h"

namespace lexaport {

inline constexpr int kSerialFailed = -101;
inline constexpr int kSerialTimeout = -102;
inline constexpr int kSerialDisconnected = -103;  // the writer went away (unplugged)

inline constexpr int kDevicePathNotFound = -1;

inline constexpr unsigned kOutPipeTimeoutMs = 2000;
// Long enough for the slowest command, the erase of the largest dictionary area.
inline constexpr unsigned kDefaultResponseTimeoutMs = 30000;

// Trace lines (each ends in a newline) go here; none when the function is empty.
using UsbTraceSink = std::function<void(std::string_view line)>;

struct UsbDeviceSettings {
  std::optional<platform::UsbId> writerId;  // also take the device with this id for the writer
  unsigned outTimeoutMs = kOutPipeTimeoutMs;
  unsigned inTimeoutMs = kDefaultResponseTimeoutMs;
  UsbTraceSink trace;
};

class UsbDeviceModule {
 public:
  UsbDeviceModule(platform::IUsbHost& host, UsbDeviceSettings settings);
  ~UsbDeviceModule();
  UsbDeviceModule(const UsbDeviceModule&) = delete;
  UsbDeviceModule& operator=(const UsbDeviceModule&) = delete;

  // The first writer on the bus: 0 and its path, or kDevicePathNotFound with `noDevice` set.
  int GetDevicePath(std::string& path, bool& noDevice);
  bool serial_open();
  void serial_close();
  bool serial_is_open() const { return open_; }
  int serial_read(std::uint8_t* buffer);  // a buffer of kUsbMaxPacket bytes
  int serial_write(const std::uint8_t* packet, std::size_t length);
  // serial_write, and once more when it timed out before any byte went out.
  int serial_write_retry(const std::uint8_t* packet, std::size_t length);

  // Why the last serial_open failed, in words for the user; empty when it found no writer at all.
  const std::string& OpenProblem() const { return openProblem_; }
  // The writer went away during a transfer.
  bool Disconnected() const { return disconnected_; }

 private:
  void Trace(const char* format, ...) const;
  void Configure();
  void Show() const;
  void Release();
  int Failed(platform::UsbStatus status, std::uint8_t endpoint);

  platform::IUsbHost& host_;
  UsbDeviceSettings settings_;
  std::string devicePath_;
  platform::UsbDeviceEntry entry_;
  std::unique_ptr<platform::IUsbDevice> device_;
  bool open_ = false;
  bool transfersEnabled_ = false;
  bool claimed_ = false;  // holds the process's one writer
  bool disconnected_ = false;
  // The pipe settings in force, as the trace reads them back.
  bool autoClearStallOut_ = false;
  bool autoClearStallIn_ = false;
  std::uint8_t autoSuspend_ = 1;
  unsigned inTimeoutMs_ = 0;
  std::string openProblem_;
};

}  // namespace lexaport
