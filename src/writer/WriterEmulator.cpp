/*
 * Carries out USB command packets on the writer model. HandlePacket numbers each packet, records
 * it and applies any fault requested for that number. Otherwise it hands a packet with a full
 * header to Carry, which gathers every header and per-command check before acting on memory,
 * display or validation. The response is a bare header built from Carry's code and arguments.
 * ReplayPacketLog frames a byte log into packets by their header payload lengths and feeds them to
 * HandlePacket in order.
 */
#include "writer/WriterEmulator.h"

#include <algorithm>

#include "export/UsbPacket.h"
#include "support/ByteOrder.h"
#include "writer/WriterText.h"

namespace lexaport::writer {
namespace {

// An empty range counts as all zero, so padding of length 0 always passes.
bool AllZero(const std::uint8_t* bytes, std::size_t count) {
  return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

// Words for the command record; called only with a full header. The text is cut to the payload
// actually present, e.g. argument1 of 50 with 16 payload bytes shows 16 characters.
std::string Detail(const UsbPacketHeader& header, const std::uint8_t* data, std::size_t size) {
  switch (header.code) {
    case CMD_TEXT: {
      const std::size_t length = std::min<std::size_t>(header.argument1, size - kUsbHeaderSize);
      return "\"" + std::string(reinterpret_cast<const char*>(data + kUsbHeaderSize), length) + "\"";
    }
    case CMD_PROGRESS: return std::to_string(header.argument1) + " of " + std::to_string(header.argument2);
    case CMD_ERASE:
    case CMD_WRITE: return RangeText(header.argument1, header.argument2);
    default: return {};
  }
}

}  // namespace

// Resets only the counters the sequence check and fault numbers use; memory, shown items, problems
// and the command log are kept.
void WriterEmulator::Connect() {
  commandsReceived_ = 0;
  responsesSent_ = 0;
  disconnected_ = false;
}

// When several faults share a command number, the first listed wins.
const WriterFault* WriterEmulator::FaultAt(std::uint32_t command) const {
  for (const WriterFault& fault : faults_) {
    if (fault.command == command) return &fault;
  }
  return nullptr;
}

void WriterEmulator::Show(const std::string& text) {
  WriterShown shown;
  shown.text = text;
  shown_.push_back(shown);
}

void WriterEmulator::ShowProgress(std::uint32_t position, std::uint32_t total) {
  WriterShown shown;
  shown.kind = WriterShown::Kind::kProgress;
  shown.position = position;
  shown.total = total;
  shown_.push_back(shown);
}

ValidationReport WriterEmulator::Validate(const std::string& who) {
  ValidationReport report = ValidateWriterMemory(memory_, true);
  // Problems are both returned in the report and kept, each prefixed with who.
  for (const std::string& problem : report.problems) problems_.push_back(who + ": " + problem);
  return report;
}

// Every packet, even one shorter than a header, takes the next command number, so fault numbers
// count it too. A packet shorter than a header is never decoded and is answered RSP_FAILED without
// Carry.
std::optional<std::vector<std::uint8_t>> WriterEmulator::HandlePacket(const std::uint8_t* data, std::size_t size) {
  if (disconnected_) return std::nullopt;
  CommandRecord record;
  record.number = ++commandsReceived_;
  UsbPacketHeader header;
  if (size >= kUsbHeaderSize) header = DecodeUsbHeader(data);
  record.code = header.code;
  record.sequence = header.sequence;
  if (size >= kUsbHeaderSize) record.detail = Detail(header, data, size);

  const WriterFault* fault = FaultAt(record.number);
  // Silent and disconnect faults record the command with no answer and count no response, so the
  // sequence the writer expects next is unchanged.
  if (fault && (fault->kind == FaultKind::kSilent || fault->kind == FaultKind::kDisconnect)) {
    if (fault->kind == FaultKind::kDisconnect) disconnected_ = true;
    commands_.push_back(record);
    return std::nullopt;
  }

  const std::string who = "command " + std::to_string(record.number) + " (" +
                          (size >= kUsbHeaderSize ? CommandName(header.code) : "a packet") + ")";
  UsbPacketHeader response;
  response.sequence = header.sequence;
  if (size < kUsbHeaderSize) {
    problems_.push_back(who + ": " + std::to_string(size) + " bytes, shorter than the 32-byte header");
    response.code = RSP_FAILED;
  } else {
    response.code = Carry(data, size, response.argument1, response.argument2, who);
  }
  // A wrong-code fault replaces the code after the command was carried out.
  if (fault && fault->kind == FaultKind::kWrongCode) response.code = fault->wrongCode;

  std::vector<std::uint8_t> packet(kUsbHeaderSize);
  EncodeUsbHeader(response, packet.data());
  // min keeps a short response below the header size even when shortLength is 32 or more, e.g. 40
  // gives 31.
  if (fault && fault->kind == FaultKind::kShortResponse) packet.resize(std::min(fault->shortLength, kUsbHeaderSize - 1));
  // Short and wrongly coded responses are counted too; the next command must carry this count as
  // its sequence.
  ++responsesSent_;
  record.answer = response.code;
  record.answerSize = packet.size();
  commands_.push_back(record);
  return packet;
}

// Runs every check and collects every failure before anything is carried out, so one packet can
// report several problems, and a packet with any failure changes nothing and gets RSP_FAILED. The
// caller must pass at least a full header.
std::uint16_t WriterEmulator::Carry(const std::uint8_t* data, std::size_t size, std::uint32_t& argument1,
                                    std::uint32_t& argument2, const std::string& who) {
  const UsbPacketHeader header = DecodeUsbHeader(data);
  std::vector<std::string> faults;
  if (header.signature[0] != 'Z' || header.signature[1] != 'Q') {
    faults.push_back("signature: expected \"ZQ\", found " + HexByte(data[0]) + " " + HexByte(data[1]));
  }
  // For example, after three answered commands the fourth must carry 3.
  if (header.sequence != responsesSent_) {
    faults.push_back("sequence: expected " + std::to_string(responsesSent_) + " (the responses sent since the "
                     "connection was made), found " + std::to_string(header.sequence));
  }
  if (header.payloadLength % kUsbPayloadUnit != 0 || header.payloadLength > kUsbMaxPayload) {
    faults.push_back("payload length: expected a multiple of 32 up to 65536, found " +
                     std::to_string(header.payloadLength));
  }
  // size is at least a header here, so the subtraction cannot wrap.
  if (size - kUsbHeaderSize != header.payloadLength) {
    faults.push_back("payload: the header says " + std::to_string(header.payloadLength) + " bytes, found " +
                     std::to_string(size - kUsbHeaderSize));
  }
  if (!UsbReservedZero(data)) faults.push_back("reserved header bytes 20..31: expected zeros, found other bytes");

  const std::uint8_t* payload = data + kUsbHeaderSize;
  const std::size_t payloadSize = size - kUsbHeaderSize;
  auto expect = [&](const char* field, std::uint64_t expected, std::uint64_t found) {
    if (expected != found) {
      faults.push_back(std::string(field) + ": expected " + std::to_string(expected) + ", found " +
                       std::to_string(found));
    }
  };
  // The payload of a command with data: `count` bytes and then zeros up to `length`.
  auto expectPadded = [&](std::uint32_t count, std::uint32_t length) {
    expect("payload length", length, header.payloadLength);
    // Padding is checked only when the payload is as long as the header says and count fits within
    // it, so no read goes past the payload.
    if (payloadSize == header.payloadLength && count <= payloadSize &&
        !AllZero(payload + count, payloadSize - count)) {
      faults.push_back("padding after byte " + std::to_string(count) + " of the payload: expected zeros, found "
                       "other bytes");
    }
  };

  switch (header.code) {
    case CMD_INFO:
    case CMD_BEGIN:
    case CMD_END:
    case CMD_VALIDATE:
    case CMD_PROGRESS:
    case CMD_ERASE:
      // PROGRESS and ERASE carry their values in the arguments, so only the other commands must
      // have zero arguments.
      expect("payload length", 0, header.payloadLength);
      if (header.code != CMD_PROGRESS && header.code != CMD_ERASE) {
        expect("argument 1", 0, header.argument1);
        expect("argument 2", 0, header.argument2);
      }
      break;
    case CMD_TEXT:
      expect("argument 2", 0, header.argument2);
      // Over the limit, this expectation always fails and reports the largest count allowed, one
      // below the maximum payload.
      if (header.argument1 > kUsbMaxPayload) {
        expect("argument 1 (characters) at most", kUsbMaxPayload - 1, header.argument1);
      } else {
        expectPadded(header.argument1, UsbTextPayloadLength(header.argument1));
      }
      break;
    case CMD_WRITE:
      if (header.argument2 > kUsbMaxPayload) {
        expect("argument 2 (data bytes) at most", kUsbMaxPayload, header.argument2);
      } else {
        expectPadded(header.argument2, UsbDataPayloadLength(header.argument2));
      }
      break;
    default:
      faults.push_back("code: " + std::to_string(header.code) + " is not a command");
      break;
  }
  if (!faults.empty()) {
    for (const std::string& fault : faults) problems_.push_back(who + ": " + fault);
    return RSP_FAILED;
  }

  switch (header.code) {
    case CMD_INFO:
      argument1 = kFlashBase;
      argument2 = kFlashSize;
      return RSP_INFO;
    case CMD_TEXT:
      Show(std::string(reinterpret_cast<const char*>(payload), header.argument1));
      return RSP_TEXT;
    case CMD_PROGRESS:
      ShowProgress(header.argument1, header.argument2);
      return RSP_PROGRESS;
    case CMD_ERASE: {
      const FlashResult result = memory_.Erase(header.argument1, header.argument2);
      if (result.Ok()) return RSP_ERASED;
      problems_.push_back(who + ": " + result.problem);
      return RSP_FAILED;
    }
    case CMD_WRITE: {
      const FlashResult result = memory_.Program(header.argument1, payload, header.argument2);
      if (result.Ok()) return RSP_WRITTEN;
      problems_.push_back(who + ": " + result.problem);
      return RSP_FAILED;
    }
    case CMD_BEGIN:
      // Only resets what validation holds to account; the memory is not erased.
      BeginTransfer();
      return RSP_BEGIN;
    case CMD_END:
      return RSP_END;
    case CMD_VALIDATE:
      // Validation problems are kept under this command's name.
      return Validate(who + ": validation").Valid() ? RSP_VALIDATED : RSP_FAILED;
    default:
      return RSP_FAILED;
  }
}

// Each packet is a header plus its payloadLength bytes, and framing stops at a payload length
// beyond the maximum. A tail shorter than its packet is handed over cut short: with 40 bytes left
// and a header saying 32 payload bytes, 40 of the wanted 64 go to HandlePacket and the log ends. A
// tail shorter than a header is handed over the same way.
std::size_t ReplayPacketLog(WriterEmulator& writer, const std::uint8_t* data, std::size_t size) {
  std::size_t offset = 0;
  std::size_t packets = 0;
  while (offset < size) {
    const std::size_t rest = size - offset;
    std::size_t wanted = kUsbHeaderSize;
    if (rest >= kUsbHeaderSize) {
      const std::uint32_t payloadLength = LoadU32(data + offset + usb_header_offset::kPayloadLength);
      if (payloadLength > kUsbMaxPayload) {
        writer.AddProblem("packet log: packet " + std::to_string(packets + 1) + " at offset " +
                          std::to_string(offset) + " says " + std::to_string(payloadLength) +
                          " payload bytes, more than a packet holds; the " + std::to_string(rest) +
                          " bytes from there cannot be read as packets");
        break;
      }
      wanted += payloadLength;
    }
    if (rest < wanted) {
      writer.AddProblem("packet log: it ends inside packet " + std::to_string(packets + 1) + " at offset " +
                        std::to_string(offset));
    }
    const std::size_t length = std::min(rest, wanted);
    writer.HandlePacket(data + offset, length);
    ++packets;
    offset += length;
    // Stops only when bytes remain; a disconnect on the final packet adds no problem.
    if (writer.disconnected() && offset < size) {
      writer.AddProblem("packet log: the writer disconnected at packet " + std::to_string(packets) + "; the " +
                        std::to_string(size - offset) + " bytes after it were not delivered");
      break;
    }
  }
  return packets;
}

}  // namespace lexaport::writer
