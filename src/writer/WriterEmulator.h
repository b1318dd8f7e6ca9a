#pragma once
// A model of the Quendrel writer: it carries out what the program sends -- USB command packets,
// or a media set (MediaTransfer.h) -- into a model of its flash memory, keeps what it would show
// (texts and progress, in order), and tells every problem it meets, so that a transfer can be
// judged without a writer at hand.
//
// What the program fixes of the writer is only what crosses the cable or lies on the medium. The
// writer's inner working is decided here as its maker would, and these decisions hold:
//
// Memory
// - The dictionary area is flash: 0x1F00000 bytes from 0x0C400000 (the largest size variant);
//   erased bytes read 0xFF; programming clears bits only, so a byte that was not erased becomes
//   old AND new. Programming such a byte is a problem; the command is carried out all the same
//   and answered RSP_FAILED, as a writer that reads back what it programmed would.
// - Flash is erased in 256 KiB sectors (the erase block the planning rounds to). An erase that
//   does not begin and end on sector boundaries, or reaches outside the area, erases nothing and
//   is answered RSP_FAILED; a program that reaches outside the area programs nothing.
//
// USB
// - Sequence numbers: the host's counter is the number of responses it has received since it
//   opened the writer. The writer counts the responses it has sent since the connection was made
//   (construction or Connect), short ones and wrongly coded ones included, silent commands not;
//   a command must carry that number. Commands are counted from 1 since the connection, every
//   packet received included; faults are requested by that number.
// - Every packet is checked before it is carried out: signature "ZQ", sequence number, payload
//   length a multiple of 32 and at most 65536, exactly as many payload bytes as the header says,
//   reserved header bytes zero, and per command the arguments and payload the protocol gives
//   (zero arguments where it says 0, the text's and the data's payload lengths, zero padding).
//   A packet that fails, or an unknown command, is not carried out, is answered with code
//   RSP_FAILED (echoing whatever sequence number it carried) and is a problem.
// - A response is a bare header: "ZQ", the command's sequence number, the code, payload length
//   0. CMD_INFO is answered with the area base and the largest area size as its two arguments
//   and the flag word 0.
// - CMD_BEGIN starts a transfer: the bytes programmed from then on are those the next validation
//   holds to account. CMD_VALIDATE validates (WriterValidation.h) and answers RSP_VALIDATED when
//   the memory is valid, RSP_FAILED when not. Commands are accepted outside a session as well;
//   the host sends CMD_INFO before CMD_BEGIN.
// - Faults on request, for testing the host: stay silent at command N (the command is lost: not
//   carried out, no response, no count), answer command N with a wrong code (carried out), answer
//   it with fewer than 32 bytes (carried out), disconnect at command N (not carried out; nothing
//   is answered from then on, until Connect).
//
// Media: see MediaTransfer.h. A media transfer starts a transfer as CMD_BEGIN does, and the
// writer validates when it ends.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "writer/FlashMemory.h"
#include "writer/WriterValidation.h"

namespace lexaport::writer {

// What the writer shows, in order: a text, or a progress report.
struct WriterShown {
  enum class Kind { kText, kProgress };
  Kind kind = Kind::kText;
  std::string text;
  std::uint32_t position = 0;  // progress: position and total
  std::uint32_t total = 0;
};

enum class FaultKind { kSilent, kWrongCode, kShortResponse, kDisconnect };

struct WriterFault {
  FaultKind kind = FaultKind::kSilent;
  std::uint32_t command = 1;         // counted from 1 since the connection
  std::uint16_t wrongCode = 0x00EE;  // kWrongCode: the code answered
  std::size_t shortLength = 16;      // kShortResponse: the bytes answered (below 32)
};

// One packet the writer received and how it was answered.
struct CommandRecord {
  std::uint32_t number = 0;    // counted from 1 since the connection
  std::uint16_t code = 0;      // as the packet says (0 when it is shorter than a header)
  std::uint32_t sequence = 0;  // as the packet says
  std::optional<std::uint16_t> answer;  // the code answered; nothing when silent
  std::size_t answerSize = 0;           // bytes answered
  std::string detail;                   // what it asked, in words: the text, the range, the progress
};

class WriterEmulator {
 public:
  WriterEmulator() = default;

  FlashMemory& Memory() { return memory_; }
  const FlashMemory& Memory() const { return memory_; }

  void AddFault(const WriterFault& fault) { faults_.push_back(fault); }
  // A new USB connection: commands and responses are counted afresh, a disconnect is over.
  void Connect();
  bool disconnected() const { return disconnected_; }

  // Carries out one command packet (header and payload exactly as on the wire) and gives the
  // response packet, or nothing when the writer stays silent or is disconnected.
  std::optional<std::vector<std::uint8_t>> HandlePacket(const std::uint8_t* data, std::size_t size);

  // The start of a transfer: what is programmed from now on is held to account by validation.
  void BeginTransfer() { memory_.ForgetProgrammed(); }
  // Validates the memory as the writer does after a transfer; its problems are kept too, each
  // after `who` (what asked for the validation).
  ValidationReport Validate(const std::string& who = "validation");

  void Show(const std::string& text);
  void ShowProgress(std::uint32_t position, std::uint32_t total);
  void AddProblem(const std::string& text) { problems_.push_back(text); }

  const std::vector<WriterShown>& Shown() const { return shown_; }
  const std::vector<std::string>& Problems() const { return problems_; }
  const std::vector<CommandRecord>& Commands() const { return commands_; }

 private:
  // Checks and carries out a packet that is a whole header and payload; gives the response code
  // and fills the arguments of the response.
  std::uint16_t Carry(const std::uint8_t* data, std::size_t size, std::uint32_t& argument1,
                      std::uint32_t& argument2, const std::string& who);
  const WriterFault* FaultAt(std::uint32_t command) const;

  FlashMemory memory_;
  std::vector<WriterFault> faults_;
  std::vector<WriterShown> shown_;
  std::vector<std::string> problems_;
  std::vector<CommandRecord> commands_;
  std::uint32_t commandsReceived_ = 0;
  std::uint32_t responsesSent_ = 0;
  bool disconnected_ = false;
};

// Feeds a packet log -- the packets the host sent, back to back, each header and payload as on
// the wire -- to the emulator in order. A packet whose header says more payload than a packet can
// hold ends the log (nothing after it can be framed); one cut short by the end of the log is
// handed over as it is; a disconnect ends it too. Returns the number of packets handed over.
std::size_t ReplayPacketLog(WriterEmulator& writer, const std::uint8_t* data, std::size_t size);

}  // namespace lexaport::writer
