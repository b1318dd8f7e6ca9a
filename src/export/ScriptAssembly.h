#pragma once
// The transfer script of one disk as the media export assembles it: the records and the texts of
// the string area, each in a buffer of its own, and the header's disk number. The sequence counter
// runs across the disks of a set; the buffers are emptied for every disk.

#include <cstdint>
#include <string>

#include "export/TransferScript.h"
#include "platform/FileSystem.h"
#include "support/Buffer32.h"

namespace lexaport {

class ScriptAssembly {
 public:
  ScriptAssembly();

  // A new export: sequence numbers from 0 again, empty buffers.
  void Restart();
  // A new disk: empty buffers (the sequence goes on).
  void ClearBuffers();
  void SetDiskNumber(std::uint32_t diskNumber) { diskNumber_ = diskNumber; }

  // Appends a record with the next sequence number (the record's own is ignored).
  void AddRecord(ScriptRecord record);
  // AddTextRecord: a REC_TEXT record pointing at the string area's end, then the text and two
  // zero bytes there.
  void AddText(const std::string& text);

  // Records and strings so far, in bytes (what the reserve for the script is weighed on).
  std::uint64_t BufferedLength() const;

  // Header (string-area offset = 32 + records), records and strings, written to `file`.
  void WriteTo(platform::IFile& file);

 private:
  CBuffer32 records_{true};  // emptied for every disk; a large first disk need not keep its memory
  CBuffer32 strings_{true};
  std::uint32_t diskNumber_ = 1;
  std::uint32_t nextSequence_ = 0;
};

}  // namespace lexaport
