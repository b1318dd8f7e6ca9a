/*
 * Builds one disk's transfer script in two growing buffers, one for records and one for texts,
 * then writes header, records and strings to a file in that order. Sequence numbers come from a
 * counter that Restart zeroes but ClearBuffers leaves running, so the records of a multi-disk
 * export are numbered without gaps.
 */
#include "export/ScriptAssembly.h"

#include <cstdint>

namespace lexaport {

ScriptAssembly::ScriptAssembly() = default;

void ScriptAssembly::Restart() {
  ClearBuffers();
  nextSequence_ = 0;
  diskNumber_ = 1;
}

void ScriptAssembly::ClearBuffers() {
  records_.Clear();
  strings_.Clear();
}

void ScriptAssembly::AddRecord(ScriptRecord record) {
  record.sequence = nextSequence_++;
  // The buffer is sized for REC_PROGRAM, the largest record at 36 bytes, so any type fits; only
  // the type's own size is appended.
  std::uint8_t bytes[ScriptRecordSize(REC_PROGRAM)];
  EncodeScriptRecord(record, bytes);
  records_.AppendBytes(bytes, static_cast<std::int32_t>(ScriptRecordSize(record.type)));
}

void ScriptAssembly::AddText(const std::string& text) {
  ScriptRecord record;
  record.type = REC_TEXT;
  // The offset is taken before the text is appended, so it points at the text's first byte. For
  // example, after "Hi" and its two zeros, the next text sits at 4.
  record.values[0] = static_cast<std::uint32_t>(strings_.GetLength());
  AddRecord(record);
  static constexpr std::uint8_t kTwoZeros[2] = {0, 0};
  strings_.AppendBytes(text.data(), static_cast<std::int32_t>(text.size()));
  strings_.AppendBytes(kTwoZeros, 2);
}

std::uint64_t ScriptAssembly::BufferedLength() const {
  return static_cast<std::uint64_t>(records_.GetLength()) + static_cast<std::uint64_t>(strings_.GetLength());
}

void ScriptAssembly::WriteTo(platform::IFile& file) {
  std::uint8_t header[kScriptHeaderSize];
  // The string area starts right after the header and the records. For example, four 12-byte text
  // records give 32 + 48 = 80.
  EncodeScriptHeader(diskNumber_, static_cast<std::uint32_t>(kScriptHeaderSize + records_.GetLength()), header);
  file.Write(header, sizeof header);
  if (records_.GetLength() > 0) file.Write(records_.GetData(), static_cast<std::size_t>(records_.GetLength()));
  if (strings_.GetLength() > 0) file.Write(strings_.GetData(), static_cast<std::size_t>(strings_.GetLength()));
}

}  // namespace lexaport
