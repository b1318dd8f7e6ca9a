/*
 * Drives the writer over USB in two layers. CPelionUsbBase stamps the transmit buffer with the
 * signature and sequence number, moves it through the UsbDeviceModule, and reads each reply into
 * the receive buffer. CPelionUsb builds command headers and payloads in that same transmit buffer.
 * Every command goes through Command, which encodes the header, calls Send then Receive, and
 * records a UsbCommandFailure through Fail when any step falls short. Open must succeed first;
 * until then Send and Receive return 0 and every command fails.
 */
#include "export/PelionUsb.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "export/Crc32.h"
#include "support/ByteOrder.h"

namespace lexaport {

// Both buffers hold kUsbMaxPacket bytes and are reused in place for every packet. device_ is built
// from settings_ after the move, which works because settings_ is declared before device_.
CPelionUsbBase::CPelionUsbBase(platform::IUsbHost& host, UsbConnectionSettings settings)
    : receiveBuffer_(std::make_unique<std::uint8_t[]>(kUsbMaxPacket)),
      transmitBuffer_(std::make_unique<std::uint8_t[]>(kUsbMaxPacket)),
      settings_(std::move(settings)),
      device_(host, settings_.device) {}

CPelionUsbBase::~CPelionUsbBase() {
  // The call is qualified, so it is not virtual and runs the base's Close even during destruction.
  // The close pause still applies unless the writer disconnected.
  if (device_.serial_is_open()) CPelionUsbBase::Close();
}

int CPelionUsbBase::Open() {
  if (device_.serial_is_open()) return 0;
  return device_.serial_open() ? 0 : kOpenFailed;
}

int CPelionUsbBase::Close() {
  if (!device_.serial_is_open()) return kCloseNotOpen;
  // A writer that went away has nothing left to finish.
  if (!device_.Disconnected() && settings_.closePause.count() > 0) {
    // The pause is timed with the steady clock and added to paused_, so Paused reports the real
    // time slept across every Close.
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(settings_.closePause);
    paused_ += std::chrono::steady_clock::now() - start;
  }
  device_.serial_close();
  return device_.serial_is_open() ? kCloseStillOpen : 0;
}

void CPelionUsbBase::ResetCounters() { sequence_ = 0; }

bool CPelionUsbBase::IsOpen() const { return device_.serial_is_open(); }

// The signature and sequence are written before the open check, so the buffer is stamped even when
// nothing goes out. The payload length comes from the header Command already encoded, and a value
// over kUsbMaxPayload is refused. For example, a 16-byte payload sends kUsbHeaderSize + 16 bytes.
// Negative device codes become 0.
int CPelionUsbBase::Send() {
  std::uint8_t* packet = transmitBuffer_.get();
  packet[usb_header_offset::kSignature] = 'Z';
  packet[usb_header_offset::kSignature + 1] = 'Q';
  StoreU32(packet + usb_header_offset::kSequence, sequence_);
  if (!device_.serial_is_open()) return 0;
  const std::uint32_t payload = LoadU32(packet + usb_header_offset::kPayloadLength);
  if (payload > kUsbMaxPayload) return 0;
  const int sent = device_.serial_write_retry(packet, kUsbHeaderSize + payload);
  return sent > 0 ? sent : 0;
}

int CPelionUsbBase::Receive() {
  // lastReceived_ is cleared first so that a failed read leaves 0 for Command to see.
  lastReceived_ = 0;
  if (!device_.serial_is_open()) return 0;
  const int received = device_.serial_read(receiveBuffer_.get());
  if (received <= 0) return 0;
  // Only a positive read advances sequence_, so the next Send carries the number of replies
  // received since ResetCounters.
  ++sequence_;
  lastReceived_ = received;
  return received;
}

CPelionUsb::CPelionUsb(platform::IUsbHost& host, UsbConnectionSettings settings)
    : CPelionUsbBase(host, std::move(settings)) {
  CPelionUsb::InitFields();
}

CPelionUsb::~CPelionUsb() = default;

void CPelionUsb::InitFields() {
  // Commands write their payload after kUsbHeaderSize from currentTransmit_ and read replies
  // through currentReceive_.
  currentReceive_ = receiveBuffer_.get();
  currentTransmit_ = transmitBuffer_.get();
}

void CPelionUsb::ResetCounters() { sequence_ = 0; }

int CPelionUsb::Receive() {
  currentReceive_ = receiveBuffer_.get();
  const int received = CPelionUsbBase::Receive();
  // Anything shorter than a header, including a failed read, gives 0. Otherwise the result is what
  // the header claims. For example, a header naming a 100-byte payload gives 32 + 100, even if
  // fewer bytes arrived; Command checks that against lastReceived_.
  if (received < static_cast<int>(kUsbHeaderSize)) return 0;
  return static_cast<int>(kUsbHeaderSize + LoadU32(currentReceive_ + usb_header_offset::kPayloadLength));
}

bool CPelionUsb::Fail(std::uint16_t command, UsbCommandFault fault, std::uint16_t responseCode) {
  // Stores the command, the fault and, for kWrongCode, the code received. It returns false so that
  // callers can return Fail directly.
  failure_ = {command, fault, responseCode};
  return false;
}

bool CPelionUsb::Command(std::uint16_t code, std::uint32_t argument1, std::uint32_t argument2,
                         std::uint32_t payloadLength, bool examineCode) {
  UsbPacketHeader header;
  header.code = code;
  header.payloadLength = payloadLength;
  header.argument1 = argument1;
  header.argument2 = argument2;
  // Callers place any payload after the header beforehand; the header written here names its
  // length.
  EncodeUsbHeader(header, currentTransmit_);
  if (Send() == 0) {
    // A failed send counts as a disconnect when the device saw the writer leave, otherwise as no
    // response.
    return Fail(code, Device().Disconnected() ? UsbCommandFault::kDisconnected : UsbCommandFault::kNoResponse);
  }
  const int length = Receive();
  // The disconnect is checked before the read result, so an unplugged writer is not reported as a
  // mere time-out.
  if (Device().Disconnected()) return Fail(code, UsbCommandFault::kDisconnected);
  if (lastReceived_ == 0) return Fail(code, UsbCommandFault::kNoResponse);
  // The sum is compared in 64 bits so a huge payload length in the reply cannot wrap. For example,
  // a 40-byte reply whose header names 100 payload bytes needs 132, so it fails as short.
  if (length == 0 || static_cast<std::uint64_t>(lastReceived_) < static_cast<std::uint64_t>(
                                                                     kUsbHeaderSize +
                                                                     LoadU32(currentReceive_ + usb_header_offset::kPayloadLength))) {
    return Fail(code, UsbCommandFault::kShortResponse);
  }
  const std::uint16_t response = LoadU16(currentReceive_ + usb_header_offset::kCode);
  // With examineCode false (SendText), any code is accepted once a full reply has arrived.
  if (examineCode && response != ExpectedResponse(code)) return Fail(code, UsbCommandFault::kWrongCode, response);
  return true;
}

bool CPelionUsb::BeginSession() { return Command(CMD_BEGIN, 0, 0, 0, true); }

bool CPelionUsb::EndSession() { return Command(CMD_END, 0, 0, 0, true); }

bool CPelionUsb::Validate() { return Command(CMD_VALIDATE, 0, 0, 0, true); }

bool CPelionUsb::SendProgress(std::uint32_t position, std::uint32_t total) {
  return Command(CMD_PROGRESS, position, total, 0, true);
}

bool CPelionUsb::Erase(std::uint32_t address, std::uint32_t length) {
  return Command(CMD_ERASE, address, length, 0, true);
}

bool CPelionUsb::SendText(const std::string& text) {
  // The text is cut to kUsbMaxPayload - 1 bytes. The bytes from its end up to the padded payload
  // length are zeroed so no stale buffer data follows it. argument1 carries the unpadded count.
  const std::uint32_t count = static_cast<std::uint32_t>(std::min(text.size(), kUsbMaxPayload - 1));
  const std::uint32_t payload = UsbTextPayloadLength(count);
  std::uint8_t* data = currentTransmit_ + kUsbHeaderSize;
  std::memcpy(data, text.data(), count);
  std::memset(data + count, 0, payload - count);
  return Command(CMD_TEXT, count, 0, payload, false);
}

bool CPelionUsb::WriteMemory(const std::uint8_t* data, std::uint32_t address, std::uint32_t length) {
  // A block longer than one payload is refused before anything is sent.
  if (length > kUsbMaxPayload) return Fail(CMD_WRITE, UsbCommandFault::kNoResponse);
  const std::uint32_t payload = UsbDataPayloadLength(length);
  std::uint8_t* to = currentTransmit_ + kUsbHeaderSize;
  // The copy is skipped for an empty block, so a null data pointer with length 0 never reaches
  // memcpy. The padding is still zeroed.
  if (length > 0) std::memcpy(to, data, length);
  std::memset(to + length, 0, payload - length);
  return Command(CMD_WRITE, address, length, payload, true);
}

bool CPelionUsb::ProgramFile(platform::IFile& file, std::uint32_t address, std::uint32_t& checksum, bool sendProgress,
                             std::uint32_t progressBase, std::uint32_t progressTotal) {
  // Zeroed first, so an early return or a throw leaves checksum at 0.
  checksum = 0;
  // The raw CRC-32 register, as a directory entry stores it; a whole piece at a time gives the
  // same register as feeding its bytes one by one.
  std::uint32_t crc = 0xFFFFFFFF;
  const std::uint32_t length = static_cast<std::uint32_t>(file.Length());
  std::uint8_t* piece = currentTransmit_ + kUsbHeaderSize;
  // For example, a 150000-byte file goes as 65536, 65536 and 18928 bytes at address, address+65536
  // and address+131072. The progress positions are progressBase+0, +65536 and +131072.
  for (std::uint32_t done = 0; done < length;) {
    if (sendProgress && !SendProgress(progressBase + done, progressTotal)) return false;
    const std::uint32_t count = std::min<std::uint32_t>(length - done, kUsbMaxPayload);
    // A short read means the file shrank after Length was taken; this throws rather than sending a
    // partial piece.
    if (platform::ReadUpTo(file, piece, count) != count) {
      throw platform::FileError("read", "", "the file became shorter while it was sent");
    }
    // The register is passed in complemented and its result complemented back, which keeps crc in
    // raw form across pieces.
    crc = ~Crc32Update(piece, count, ~crc);
    const std::uint32_t payload = UsbDataPayloadLength(count);
    std::memset(piece + count, 0, payload - count);
    if (!Command(CMD_WRITE, address + done, count, payload, true)) return false;
    done += count;
  }
  checksum = crc;
  return true;
}

int CPelionUsb::GetWriterInfo(std::uint32_t& value1, std::uint32_t& value2) {
  // The two values are read from the reply header's argument fields and kept in members too.
  // infoFlag_ is a nonzero test of another header word. On failure the out parameters are left
  // untouched.
  if (!Command(CMD_INFO, 0, 0, 0, true)) return kWriterInfoFailed;
  infoValue1_ = LoadU32(currentReceive_ + usb_header_offset::kArgument1);
  infoValue2_ = LoadU32(currentReceive_ + usb_header_offset::kArgument2);
  infoFlag_ = LoadU32(currentReceive_ + usb_header_offset::kInfoFlag) != 0;
  value1 = infoValue1_;
  value2 = infoValue2_;
  return 0;
}

}  // namespace lexaport
