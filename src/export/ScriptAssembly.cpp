#include "export/ScriptAssembly.h"

#include <cstdint>

namespace lexaport {

ScriptAssembly::ScriptAssembly() {
}

void ScriptAssembly::Restart() {
  ClearBuffers();
  nextSequence_ = 0;
  diskNumber_ = 1;
}

void ScriptAssembly::ClearBuffers() {
  records_.clear();
  strings_.clear();
}

void ScriptAssembly::AddRecord(ScriptRecord record) {
  record.sequence = nextSequence_++;
  std::uint8_t bytes[ScriptRecordSize(REC_PROGRAM)];
  EncodeScriptRecord(record, bytes);
  records_.insert(records_.end(), bytes, bytes + ScriptRecordSize(record.type));
}

void ScriptAssembly::AddText(const std::string& text) {
  ScriptRecord record;
  record.type = REC_TEXT;
  record.values[0] = static_cast<std::uint32_t>(strings_.size());
  AddRecord(record);
  static constexpr std::uint8_t kTwoZeros[2] = {0, 0};
  strings_.insert(strings_.end(), text.begin(), text.end());
  strings_.insert(strings_.end(), kTwoZeros, kTwoZeros + 2);
}

std::uint64_t ScriptAssembly::BufferedLength() const {
  return static_cast<std::uint64_t>(records_.size()) + static_cast<std::uint64_t>(strings_.size());
}

void ScriptAssembly::WriteTo(platform::IFile& file) {
  std::uint8_t header[kScriptHeaderSize];
  EncodeScriptHeader(diskNumber_, static_cast<std::uint32_t>(kScriptHeaderSize + records_.size()), header);
  file.Write(header, sizeof header);
  if (records_.size() > 0) file.Write(records_.data(), static_cast<std::size_t>(records_.size()));
  if (strings_.size() > 0) file.Write(strings_.data(), static_cast<std::size_t>(strings_.size()));
}

}  // namespace lexaport
