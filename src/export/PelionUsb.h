#pragma once
// The writer connection: CPelionUsbBase moves whole packets (it stamps each command with the
// signature and the sequence number), CPelionUsb adds the writer's commands. Callers fill the
// transmit packet, Send, Receive, and read the receive packet; the commands do that for them.
//
// The sequence counter is the number of responses received since the last ResetCounters: the
// first command after opening carries 0, and a command whose response never came is followed by
// one with the same number. Constructing a connection touches no device.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "export/UsbDeviceModule.h"
#include "export/UsbPacket.h"
#include "platform/FileSystem.h"

namespace lexaport {

inline constexpr int kOpenFailed = -101;
inline constexpr int kCloseNotOpen = -201;
inline constexpr int kCloseStillOpen = -202;
inline constexpr int kWriterInfoFailed = 111;

struct UsbConnectionSettings {
  UsbDeviceSettings device;
  // Close waits this long before it closes the pipes, so that the writer has finished with the
  // last command (it answers before it is done with it).
  std::chrono::milliseconds closePause{2000};
};

class CPelionUsbBase {
 public:
  CPelionUsbBase(platform::IUsbHost& host, UsbConnectionSettings settings);
  virtual ~CPelionUsbBase();
  CPelionUsbBase(const CPelionUsbBase&) = delete;
  CPelionUsbBase& operator=(const CPelionUsbBase&) = delete;

  // 0 when open (also when it already was), kOpenFailed when opening failed.
  virtual int Open();
  // 0 when closed, kCloseNotOpen when it was not open, kCloseStillOpen when it still is.
  virtual int Close();
  virtual void ResetCounters();
  virtual bool IsOpen() const;
  // Sends the transmit packet (header and its payload): the bytes sent, or 0 on any failure.
  virtual int Send();
  // Reads one response into the receive buffer: the bytes received, or 0.
  virtual int Receive();

  std::uint32_t Sequence() const { return sequence_; }
  // How long Close has paused so far (the pause is the writer's, not the transfer's work).
  std::chrono::duration<double> Paused() const { return paused_; }
  UsbDeviceModule& Device() { return device_; }
  const UsbDeviceModule& Device() const { return device_; }

 protected:
  std::uint32_t sequence_ = 0;
  std::unique_ptr<std::uint8_t[]> receiveBuffer_;
  std::unique_ptr<std::uint8_t[]> transmitBuffer_;
  int lastReceived_ = 0;  // the byte count of the last read, 0 when it failed

 private:
  UsbConnectionSettings settings_;
  UsbDeviceModule device_;
  std::chrono::duration<double> paused_{0};
};

// Why a command failed.
enum class UsbCommandFault {
  kNone,
  kNoResponse,     // nothing came back (time-out, transfer error), or the command did not go out
  kWrongCode,      // a response with another code than the one expected
  kShortResponse,  // fewer bytes than a header, or than the header's payload length says
  kDisconnected,   // the writer went away
};

struct UsbCommandFailure {
  std::uint16_t command = 0;
  UsbCommandFault fault = UsbCommandFault::kNone;
  std::uint16_t responseCode = 0;  // for kWrongCode
};

class CPelionUsb : public CPelionUsbBase {
 public:
  CPelionUsb(platform::IUsbHost& host, UsbConnectionSettings settings);
  ~CPelionUsb() override;

  void ResetCounters() override;
  // The response's length: 32 + the payload length its header names, or 0 when nothing or fewer
  // than 32 bytes arrived.
  int Receive() override;
  virtual void InitFields();
  // CMD_INFO: 0 with the writer's two values, or kWriterInfoFailed.
  virtual int GetWriterInfo(std::uint32_t& value1, std::uint32_t& value2);

  // Each command returns true when its expected response arrived.
  bool BeginSession();
  bool EndSession();
  // The writer's response code is not examined, but a response must come.
  bool SendText(const std::string& text);
  bool SendProgress(std::uint32_t position, std::uint32_t total);
  bool Erase(std::uint32_t address, std::uint32_t length);
  // One CMD_WRITE with the whole block (at most 65536 bytes).
  bool WriteMemory(const std::uint8_t* data, std::uint32_t address, std::uint32_t length);
  bool Validate();
  // Sends the open file in pieces of 65536 bytes (each after a CMD_PROGRESS when asked), the
  // checksum computed on the way; `checksum` stays 0 unless every piece was written. A read of
  // the file that fails throws platform::FileError, as does a file that ends before its length.
  bool ProgramFile(platform::IFile& file, std::uint32_t address, std::uint32_t& checksum, bool sendProgress,
                   std::uint32_t progressBase, std::uint32_t progressTotal);

  const UsbCommandFailure& LastFailure() const { return failure_; }
  bool WriterInfoFlag() const { return infoFlag_; }

 private:
  // Sends the command set in the transmit packet and awaits its response.
  bool Command(std::uint16_t code, std::uint32_t argument1, std::uint32_t argument2, std::uint32_t payloadLength,
               bool examineCode);
  bool Fail(std::uint16_t command, UsbCommandFault fault, std::uint16_t responseCode = 0);

  std::uint8_t* currentReceive_ = nullptr;
  std::uint8_t* currentTransmit_ = nullptr;
  std::uint32_t infoValue1_ = 0;
  std::uint32_t infoValue2_ = 0;
  bool infoFlag_ = false;
  UsbCommandFailure failure_;
};

}  // namespace lexaport
