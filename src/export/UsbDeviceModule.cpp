/*
 * Finds, opens and drives the writer over bulk USB pipes through the platform USB host.
 * serial_open looks the writer up with GetDevicePath, takes the process-wide writerHeld claim,
 * opens the device and records its pipe settings. serial_read and serial_write then move one
 * packet each, with Failed turning a platform status into a negative code and marking a
 * disconnect. Release gives up the device and the claim; serial_close and a failed open both go
 * through it.
 */
#include "export/UsbDeviceModule.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "export/UsbPacket.h"

namespace lexaport {

namespace {

// The one writer a process may hold open.
std::atomic<bool> writerHeld{false};

// Names the device by id, bus and address for the user-facing messages below.
std::string DeviceName(const platform::UsbDeviceEntry& entry) {
  return "The USB device " + platform::FormatUsbId(entry.id) + " on bus " + std::to_string(entry.bus) +
         ", address " + std::to_string(entry.address);
}

std::string AccessHint(const platform::UsbDeviceEntry& entry) {
  return " To let your user account use it, install the udev rule that `lexaport writer udev-rule --usb-device " +
         platform::FormatUsbId(entry.id) +
         "` prints (see \"USB access\" in the README), then unplug the writer and plug it in again.";
}

// The udev hint is added only for access denied, and the hint to close the other program only for
// busy; other statuses get just the status text.
std::string OpenFailure(const platform::UsbDeviceEntry& entry, platform::UsbStatus status) {
  std::string text = DeviceName(entry) + " cannot be opened: " + platform::UsbStatusText(status) + ".";
  if (status == platform::UsbStatus::kAccessDenied) text += AccessHint(entry);
  if (status == platform::UsbStatus::kBusy) text += " Close the other program that uses the writer.";
  return text;
}

}  // namespace

UsbDeviceModule::UsbDeviceModule(platform::IUsbHost& host, UsbDeviceSettings settings)
    : host_(host), settings_(std::move(settings)) {}

UsbDeviceModule::~UsbDeviceModule() {
  serial_close();
  Release();
}

// Formats into a 160-byte line, so longer text is cut by vsnprintf. With no sink set, nothing is
// formatted.
void UsbDeviceModule::Trace(const char* format, ...) const {
  if (!settings_.trace) return;
  char line[160];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  settings_.trace(line);
}

// Takes the first entry whose match is not kNone and remembers it in entry_ for serial_open.
int UsbDeviceModule::GetDevicePath(std::string& path, bool& noDevice) {
  platform::UsbWriterQuery query;
  query.interfaceGuid = kWriterInterfaceGuid;
  query.outEndpoint = kUsbOutEndpoint;
  query.inEndpoint = kUsbInEndpoint;
  query.id = settings_.writerId;
  std::string busProblem;
  const std::vector<platform::UsbDeviceEntry> entries = host_.FindWriters(query, busProblem);
  for (const platform::UsbDeviceEntry& entry : entries) {
    if (entry.match == platform::UsbWriterMatch::kNone) continue;
    entry_ = entry;
    path = entry.path;
    noDevice = false;
    return 0;
  }
  noDevice = true;
  // With no match, the bus problem is the default text. The first entry that reported a problem of
  // its own replaces it, with the udev hint when that problem is access denied.
  openProblem_ = busProblem;
  for (const platform::UsbDeviceEntry& entry : entries) {
    if (entry.problem.empty()) continue;
    openProblem_ = DeviceName(entry) + " looks like a writer but cannot be asked what it is: " + entry.problem + ".";
    if (entry.problem.find(platform::UsbStatusText(platform::UsbStatus::kAccessDenied)) != std::string::npos) {
      openProblem_ += AccessHint(entry);
    }
    break;
  }
  return kDevicePathNotFound;
}

bool UsbDeviceModule::serial_open() {
  // A second open returns false. The connection checks serial_is_open first, so it does not get
  // here while open.
  if (open_) return false;
  // Flags and the last problem are reset so that a previous failure or disconnect does not carry
  // into this attempt.
  transfersEnabled_ = false;
  disconnected_ = false;
  openProblem_.clear();
  bool noDevice = true;
  if (GetDevicePath(devicePath_, noDevice) < 0 || noDevice) return false;
  if (!claimed_) {
    // exchange takes the claim atomically, so only the first module in the process to find it
    // false proceeds. claimed_ keeps a module that already holds the claim from taking it twice.
    if (writerHeld.exchange(true)) {
      openProblem_ = "Another connection of this program holds the writer open.";
      return false;
    }
    claimed_ = true;
  }
  platform::UsbStatus status = platform::UsbStatus::kError;
  device_ = host_.Open(entry_, status);
  if (!device_) {
    openProblem_ = OpenFailure(entry_, status);
    // Release gives the claim back, so another connection may try after a failed open.
    Release();
    return false;
  }
  // The settings are traced before and after Configure, so the trace shows what changed.
  Show();
  Configure();
  Show();
  open_ = true;
  // Transfers are enabled only here, after the pipes are configured.
  transfersEnabled_ = true;
  return true;
}

// The pipe settings: a stalled endpoint is cleared before the failure is reported, the OUT pipe
// gives up after its time-out, and the IN pipe after the response time-out, so that a writer that
// no longer answers ends the transfer instead of hanging it. Nothing suspends a device that a
// program holds open on this system, so automatic suspend needs no setting.
void UsbDeviceModule::Configure() {
  Trace("MyWinUsb_Configure\n");
  autoClearStallOut_ = true;
  Trace("serial_open AUTO_CLEAR_STALL OUT PASS\n");
  autoClearStallIn_ = true;
  Trace("serial_open AUTO_CLEAR_STALL IN PASS\n");
  autoSuspend_ = 0;
  Trace("serial_open AUTO_SUSPEND %d %d\n", 1, autoSuspend_);
  // The OUT time-out is not stored; serial_write reads it from settings_ on every write.
  Trace("serial_open PIPE_TRANSFER_TIMEOUT OUT PASS %d\n", static_cast<int>(settings_.outTimeoutMs));
  inTimeoutMs_ = settings_.inTimeoutMs;
  // An IN time-out of 0 is kept as it is, and its trace line is skipped.
  if (inTimeoutMs_ != 0) Trace("serial_open PIPE_TRANSFER_TIMEOUT IN PASS %d\n", static_cast<int>(inTimeoutMs_));
}

void UsbDeviceModule::Show() const {
  if (!settings_.trace) return;
  Trace("MyWinUsb_Show\n");
  Trace("serial_open AUTO_CLEAR_STALL OUT %d %d\n", 1, autoClearStallOut_ ? 1 : 0);
  Trace("serial_open AUTO_CLEAR_STALL IN  %d %d\n", 1, autoClearStallIn_ ? 1 : 0);
  Trace("serial_open RESET_PIPE_ON_RESUME OUT %d %d\n", 1, 0);
  Trace("serial_open RESET_PIPE_ON_RESUME IN  %d %d\n", 1, 0);
  Trace("serial_open AUTO_SUSPEND %d %d\n", 1, autoSuspend_);
}

void UsbDeviceModule::Release() {
  device_.reset();  // releases the interface and gives it back to its kernel driver
  autoClearStallOut_ = false;
  autoClearStallIn_ = false;
  autoSuspend_ = 1;
  // Only the module that took the claim clears it, so a second Release, or one from a module that
  // never claimed, leaves another holder's claim alone.
  if (claimed_) {
    writerHeld = false;
    claimed_ = false;
  }
}

void UsbDeviceModule::serial_close() {
  if (!open_) return;
  open_ = false;
  transfersEnabled_ = false;
  Release();
}

// A time-out stays retryable. A missing device marks the disconnect and stops further transfers. A
// stall clears the endpoint's halt when that direction's auto-clear is set; bit 0x80 of the
// endpoint address marks IN. A clear that finds the device gone also counts as a disconnect.
int UsbDeviceModule::Failed(platform::UsbStatus status, std::uint8_t endpoint) {
  switch (status) {
    case platform::UsbStatus::kTimeout:
      return kSerialTimeout;
    case platform::UsbStatus::kNoDevice:
      disconnected_ = true;
      transfersEnabled_ = false;
      return kSerialDisconnected;
    case platform::UsbStatus::kStall: {
      const bool clear = (endpoint & 0x80) ? autoClearStallIn_ : autoClearStallOut_;
      if (clear && device_->ClearHalt(endpoint) == platform::UsbStatus::kNoDevice) {
        disconnected_ = true;
        transfersEnabled_ = false;
        return kSerialDisconnected;
      }
      return kSerialFailed;
    }
    default:
      return kSerialFailed;
  }
}

int UsbDeviceModule::serial_read(std::uint8_t* buffer) {
  if (!transfersEnabled_) return kSerialFailed;
  // Reads up to kUsbMaxPacket bytes with the IN time-out; a short read is returned as it is, for
  // the caller to check.
  const platform::UsbTransfer result = device_->BulkRead(kUsbInEndpoint, buffer, kUsbMaxPacket, inTimeoutMs_);
  if (result.status != platform::UsbStatus::kOk) return Failed(result.status, kUsbInEndpoint);
  return static_cast<int>(result.transferred);
}

int UsbDeviceModule::serial_write(const std::uint8_t* packet, std::size_t length) {
  if (!transfersEnabled_ || length == 0) return kSerialFailed;
  const platform::UsbTransfer result = device_->BulkWrite(kUsbOutEndpoint, packet, length, settings_.outTimeoutMs);
  if (result.status == platform::UsbStatus::kTimeout && result.transferred > 0) {
    // Part of the packet went out: sending it again whole would put a torn packet before it.
    return kSerialFailed;
  }
  if (result.status != platform::UsbStatus::kOk) return Failed(result.status, kUsbOutEndpoint);
  // A successful write that moved nothing returns 0, and a partial one returns kSerialFailed.
  if (result.transferred == 0) return 0;
  if (result.transferred != length) return kSerialFailed;
  return static_cast<int>(length);
}

int UsbDeviceModule::serial_write_retry(const std::uint8_t* packet, std::size_t length) {
  const int result = serial_write(packet, length);
  // Only kSerialTimeout earns a second try. serial_write already turns a time-out after partial
  // output into kSerialFailed, so a partly sent packet is never sent again.
  if (result != kSerialTimeout) return result;
  return serial_write(packet, length);
}

}  // namespace lexaport
