/*
 * Carries out a media set disk by disk. RunMediaTransfer starts a transfer on the writer, lets a
 * MediaRun walk the disk folders, then validates the memory whatever the outcome. For each disk,
 * MediaRun lists the folder, reads and checks the script header, then decodes the records between
 * the header and the string area one after another, sending texts, erases, programs and progress
 * to the writer. Sequence numbers, the finish flag and the pieces of spanning dictionaries carry
 * over from disk to disk. The folder listing, the string area and the data files being read belong
 * to the current disk only, and are replaced or cleared when it is left.
 */
#include "writer/MediaTransfer.h"

#include <cstring>
#include <map>
#include <optional>

#include "export/TransferScript.h"
#include "support/ByteOrder.h"
#include "writer/WriterText.h"

namespace lexaport::writer {
namespace {

// Folds only ASCII A to Z to lower case; every other byte passes unchanged, so names compare
// without regard to case only in that range.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Gives the record's name for problem texts; any type outside the seven named ones falls to the
// default wording.
const char* RecordName(std::uint32_t type) {
  switch (type) {
    case REC_TEXT: return "REC_TEXT";
    case REC_ERASE: return "REC_ERASE";
    case REC_PROGRAM: return "REC_PROGRAM";
    case REC_NEXT_DISK: return "REC_NEXT_DISK";
    case REC_END: return "REC_END";
    case REC_FINISH: return "REC_FINISH";
    case REC_PROGRESS: return "REC_PROGRESS";
    default: return "an unknown record";
  }
}

// A dictionary being programmed from one data file name, piece after piece across the disks.
struct Spanning {
  // Address of the first piece; each later piece must begin at start + done.
  std::uint64_t start = 0;
  // Total length as the first piece gave it; later pieces must repeat it.
  std::uint32_t total = 0;
  // Bytes claimed by the pieces so far; being 64-bit, it keeps counting past the total, so it can
  // exceed total.
  std::uint64_t done = 0;
};

// A data file of the disk in the drive, read whole, and how far the records have read it.
struct DataFile {
  std::string name;  // as the folder has it
  platform::WholeFile content;
  // Offset of the next byte a REC_PROGRAM takes; a fully consumed file has position equal to
  // content.size.
  std::size_t position = 0;
};

// Holds the walk of one media set by reference to the writer, the file system and the folder list,
// so all three must outlive it; Run does not reset sequence_, spanning_ or afterFinish_, so a
// second Run on one object would continue from the first's state.
class MediaRun {
 public:
  MediaRun(WriterEmulator& writer, platform::IFileSystem& files, const std::vector<std::string>& disks)
      : writer_(writer), files_(files), disks_(disks) {}

  // Goes through the disks in order, closing each before acting on its outcome, and gives true
  // only when a disk ends in REC_END. For example, with three disks and REC_END on disk 2, it
  // notes one unused disk and still returns true; a REC_NEXT_DISK on the last given disk returns
  // false.
  bool Run() {
    if (disks_.empty()) {
      writer_.AddProblem("media: no disk given");
      return false;
    }
    for (std::size_t disk = 0; disk < disks_.size(); ++disk) {
      const Outcome outcome = RunDisk(disk);
      // CloseDisk runs even on kStop, so leftover bytes of data files opened on a stopped disk are
      // still reported.
      CloseDisk(disk);
      if (outcome == Outcome::kStop) return false;
      if (outcome == Outcome::kEnd) {
        if (disk + 1 < disks_.size()) {
          writer_.AddProblem("media: the script ended on disk " + std::to_string(disk + 1) + "; " +
                             std::to_string(disks_.size() - disk - 1) + " further disk(s) were not used");
        }
        // Spanning pieces are checked only once REC_END is reached; a stopped transfer does not
        // report them.
        CheckSpanningComplete();
        return true;
      }
      if (disk + 1 == disks_.size()) {
        writer_.AddProblem("media: disk " + std::to_string(disk + 1) + " asks for disk " + std::to_string(disk + 2) +
                           ", which was not given");
        return false;
      }
    }
    return false;
  }

 private:
  enum class Outcome { kNextDisk, kEnd, kStop };

  // Disks are numbered from 1 in problem texts while indexes run from 0.
  void Problem(std::size_t disk, const std::string& text) {
    writer_.AddProblem("disk " + std::to_string(disk + 1) + ": " + text);
  }

  // Adds the separator of the file system's path syntax only when the folder does not already end
  // with it; an empty folder gets a leading one, e.g. "" and "a" give "/a" outside Windows syntax.
  std::string Join(const std::string& folder, const std::string& name) const {
    const char separator = files_.Syntax() == platform::PathSyntax::kWindows ? '\\' : '/';
    if (!folder.empty() && folder.back() == separator) return folder + name;
    return folder + separator + name;
  }

  // The file of the folder whose name equals `name` without regard to case.
  std::optional<std::string> Find(std::size_t disk, const std::string& name) {
    // Scans the current disk's listing, which RunDisk must have set. When two names fold to the
    // same lower case, it reports the pair, keeps the first met and stops there, so a third clash
    // goes unreported.
    std::optional<std::string> found;
    for (const std::string& candidate : *listing_) {
      if (Lower(candidate) != Lower(name)) continue;
      if (found) {
        Problem(disk, "\"" + *found + "\" and \"" + candidate + "\" are one name on a FAT medium");
        break;
      }
      found = candidate;
    }
    return found;
  }

  // Checks the header in order (size, mark, disk number, string-area offset) and stops at the
  // first failure. Records run from the end of the header up to the string area, which runs on to
  // the end of the file; strings_ points into the local script buffer, so it is valid only while
  // this call runs.
  Outcome RunDisk(std::size_t disk) {
    listing_ = files_.ListDirectory(disks_[disk]);
    if (!listing_) {
      Problem(disk, "cannot read the folder \"" + disks_[disk] + "\"");
      return Outcome::kStop;
    }
    const std::optional<std::string> scriptName = Find(disk, kScriptFileName);
    platform::WholeFile script;
    if (!scriptName) {
      Problem(disk, std::string("no ") + kScriptFileName + " in \"" + disks_[disk] + "\"");
      return Outcome::kStop;
    }
    if (!platform::ReadWholeFile(files_, Join(disks_[disk], *scriptName), platform::Sharing::kDenyWrite, script)) {
      Problem(disk, "cannot read " + *scriptName);
      return Outcome::kStop;
    }
    const std::uint8_t* bytes = script.bytes.get();
    const std::size_t size = script.size;
    if (size < kScriptHeaderSize) {
      Problem(disk, std::string(kScriptFileName) + " has " + std::to_string(size) + " bytes, less than its 32-byte header");
      return Outcome::kStop;
    }
    if (std::memcmp(bytes + script_header_offset::kFormatMark, kScriptFormatMark, 4) != 0) {
      Problem(disk, std::string(kScriptFileName) + ": format mark: expected \"1000\", found other bytes");
      return Outcome::kStop;
    }
    const std::uint32_t diskNumber = LoadU32(bytes + script_header_offset::kDiskNumber);
    if (diskNumber != disk + 1) {
      Problem(disk, std::string(kScriptFileName) + ": disk number: expected " + std::to_string(disk + 1) + ", found " +
                        std::to_string(diskNumber));
      return Outcome::kStop;
    }
    const std::uint32_t stringArea = LoadU32(bytes + script_header_offset::kStringAreaOffset);
    // For example, a 100-byte script allows 32 to 100; 100 leaves an empty string area, where
    // every REC_TEXT offset fails.
    if (stringArea < kScriptHeaderSize || stringArea > size) {
      Problem(disk, std::string(kScriptFileName) + ": string-area offset: expected 32 to " + std::to_string(size) +
                        " (the file's length), found " + std::to_string(stringArea));
      return Outcome::kStop;
    }
    strings_ = bytes + stringArea;
    stringsSize_ = size - stringArea;

    std::size_t pos = kScriptHeaderSize;
    while (pos < stringArea) {
      // At least 8 bytes must remain before the type word at pos + 4 is read, and then the whole
      // size for that type, so decoding never reads past the record area.
      if (stringArea - pos < 8 || stringArea - pos < ScriptRecordSize(LoadU32(bytes + pos + 4))) {
        Problem(disk, "the record at offset " + std::to_string(pos) + " is cut short by the string area at " +
                          std::to_string(stringArea));
        return Outcome::kStop;
      }
      const ScriptRecord record = DecodeScriptRecord(bytes + pos);
      // The file-name field starts 20 bytes into the record; its position is taken before pos
      // moves on.
      const std::size_t fileNameField = pos + 20;
      pos += ScriptRecordSize(record.type);
      const std::string who = std::string(RecordName(record.type)) + " " + std::to_string(record.sequence);
      // sequence_ is not reset per disk, so the first record of a disk must follow the last of the
      // previous one, e.g. 7 after records 0 to 6.
      if (record.sequence != sequence_) {
        Problem(disk, "sequence: expected record " + std::to_string(sequence_) + ", found " +
                          std::to_string(record.sequence) + " (" + RecordName(record.type) + ")");
        return Outcome::kStop;
      }
      ++sequence_;
      // Only noted; the record is still carried out.
      if (afterFinish_ && record.type != REC_END) {
        Problem(disk, who + ": expected REC_END just after REC_FINISH");
      }
      // True when this record reaches the string area exactly; a disk-ending record before that
      // leaves the later records unread.
      const bool last = pos >= stringArea;
      switch (record.type) {
        case REC_TEXT: Text(disk, record, who); break;
        case REC_ERASE: {
          const FlashResult result = writer_.Memory().Erase(record.values[0], record.values[1]);
          if (!result.Ok()) Problem(disk, who + ": " + result.problem);
          break;
        }
        case REC_PROGRAM:
          // Only the raw field is searched for a terminating zero; the record is programmed even
          // when none is found.
          if (std::memchr(bytes + fileNameField, 0, kProgramFileNameField) == nullptr) {
            Problem(disk, who + ": file name: expected a terminating zero within its 16 characters, found none");
          }
          Program(disk, record, who);
          break;
        // values[1] and values[2] go as position and total; values[0] is not used here.
        case REC_PROGRESS: writer_.ShowProgress(record.values[1], record.values[2]); break;
        case REC_FINISH: break;
        case REC_NEXT_DISK:
        case REC_END:
          if (!last) {
            Problem(disk, who + ": expected the last record of the disk, found " +
                              std::to_string(stringArea - pos) + " bytes of records after it; they are not carried out");
          }
          if (record.type == REC_END && !afterFinish_) Problem(disk, who + ": expected REC_FINISH just before it");
          // Both end the disk here, so afterFinish_ is not updated for them.
          return record.type == REC_END ? Outcome::kEnd : Outcome::kNextDisk;
        default: Problem(disk, who + ": type " + std::to_string(record.type) + " is not a record type"); break;
      }
      // Set after every record that does not end the disk, unknown ones included, so REC_FINISH
      // counts only for the very next record.
      afterFinish_ = record.type == REC_FINISH;
    }
    // Reached when the records fill the area up to the string area without a disk-ending record.
    Problem(disk, "the script ends without REC_NEXT_DISK or REC_END");
    return Outcome::kStop;
  }

  // The offset is relative to the string area. The text runs to its first zero byte, and a second
  // zero must follow directly: with "ab" and two zeros at offset 0, length is 2 and byte 3 is
  // zero. Without any zero, the rest of the area is shown whole; the problem is noted and the text
  // still shown.
  void Text(std::size_t disk, const ScriptRecord& record, const std::string& who) {
    const std::uint32_t offset = record.values[0];
    if (offset >= stringsSize_) {
      Problem(disk, who + ": string offset: expected below " + std::to_string(stringsSize_) +
                        " (the string area's length), found " + std::to_string(offset));
      return;
    }
    const std::uint8_t* text = strings_ + offset;
    const std::size_t room = stringsSize_ - offset;
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(text, 0, room));
    const std::size_t length = zero ? static_cast<std::size_t>(zero - text) : room;
    if (!zero || length + 1 >= room || text[length + 1] != 0) {
      Problem(disk, who + ": the string at offset " + std::to_string(offset) + " is not followed by two zero bytes");
    }
    writer_.Show(std::string(reinterpret_cast<const char*>(text), length));
  }

  // Opens each data file once per disk, keyed by its lower-case name, and reads it whole; later
  // records naming it in any case get the same entry and continue at its position. A missing or
  // unreadable file is not cached, so it is reported at each record naming it. Map nodes keep the
  // returned pointer valid as files are added.
  DataFile* Data(std::size_t disk, const std::string& name, const std::string& who) {
    const std::string key = Lower(name);
    auto it = data_.find(key);
    if (it != data_.end()) return &it->second;
    const std::optional<std::string> found = Find(disk, name);
    if (!found) {
      Problem(disk, who + ": data file \"" + name + "\" not found in \"" + disks_[disk] + "\"");
      return nullptr;
    }
    DataFile file;
    file.name = *found;
    if (!platform::ReadWholeFile(files_, Join(disks_[disk], *found), platform::Sharing::kDenyWrite, file.content)) {
      Problem(disk, who + ": cannot read the data file \"" + *found + "\"");
      return nullptr;
    }
    return &data_.emplace(key, std::move(file)).first->second;
  }

  // Checks the piece against the spanning state for its name, then consumes length bytes of the
  // data file. A name with no entry, or whose pieces reached their total, starts a new dictionary
  // here. Example: a first piece at 0x1000 of length 600 and total 1000 leaves done 600; the next
  // must be at 0x1000 + 600, with total 1000 and length at most 400.
  void Program(std::size_t disk, const ScriptRecord& record, const std::string& who) {
    const std::uint64_t address = record.values[0];
    const std::uint32_t length = record.values[1];
    const std::uint32_t total = record.values[2];
    const std::string key = Lower(record.fileName);

    auto spanning = spanning_.find(key);
    if (spanning != spanning_.end() && spanning->second.done < spanning->second.total) {
      const Spanning& s = spanning->second;
      if (address != s.start + s.done) {
        Problem(disk, who + ": address: expected " + HexWord(static_cast<std::uint32_t>(s.start + s.done)) +
                          " (where the last piece of " + record.fileName + " ended), found " +
                          HexWord(record.values[0]));
      }
      if (total != s.total) {
        Problem(disk, who + ": total length: expected " + std::to_string(s.total) + " (as its earlier pieces), found " +
                          std::to_string(total));
      }
    } else {
      // insert_or_assign replaces a finished entry, so the same name can start a new dictionary.
      spanning = spanning_.insert_or_assign(key, Spanning{address, total, 0}).first;
    }
    Spanning& s = spanning->second;
    // min keeps the subtraction from wrapping when done already exceeds total; the limit is then
    // 0.
    if (length > s.total - std::min<std::uint64_t>(s.done, s.total)) {
      Problem(disk, who + ": length: expected at most " + std::to_string(s.total - std::min<std::uint64_t>(s.done, s.total)) +
                        " (the rest of " + std::to_string(s.total) + " bytes), found " + std::to_string(length));
    }
    // done grows even when the data file below is missing, so the spanning check follows what the
    // records claim.
    s.done += length;

    DataFile* file = Data(disk, record.fileName, who);
    if (!file) return;
    const std::size_t available = file->content.size - file->position;
    if (length > available) {
      Problem(disk, who + ": data file \"" + file->name + "\" has " + std::to_string(available) +
                        " bytes left at offset " + std::to_string(file->position) + ", the record needs " +
                        std::to_string(length));
      // Marking the file consumed keeps CloseDisk from also reporting its unused bytes; nothing is
      // programmed.
      file->position = file->content.size;
      return;
    }
    const FlashResult result = writer_.Memory().Program(address, file->content.bytes.get() + file->position, length);
    // The position moves on even when the flash refuses the program, so the next piece reads the
    // following bytes.
    file->position += length;
    if (!result.Ok()) Problem(disk, who + ": " + result.problem);
  }

  // Leaving a disk: every data file read must have been read to its end.
  void CloseDisk(std::size_t disk) {
    // data_ is cleared after the check, so the same name on the next disk is opened afresh from
    // its start.
    for (const auto& [key, file] : data_) {
      if (file.position < file.content.size) {
        Problem(disk, "data file \"" + file.name + "\" has " + std::to_string(file.content.size - file.position) +
                          " bytes the records do not program");
      }
    }
    data_.clear();
  }

  // Reports each entry whose done falls short of its total, under its lower-case key.
  void CheckSpanningComplete() {
    for (const auto& [key, s] : spanning_) {
      if (s.done < s.total) {
        writer_.AddProblem("media: " + key + ": " + std::to_string(s.done) + " of its " + std::to_string(s.total) +
                           " bytes were programmed");
      }
    }
  }

  WriterEmulator& writer_;
  platform::IFileSystem& files_;
  const std::vector<std::string>& disks_;
  // Folder listing of the current disk; set by each RunDisk and searched by Find.
  std::optional<std::vector<std::string>> listing_;
  std::map<std::string, DataFile> data_;
  std::map<std::string, Spanning> spanning_;
  // Points into the current disk's script buffer; valid only while RunDisk for that disk runs.
  const std::uint8_t* strings_ = nullptr;
  std::size_t stringsSize_ = 0;
  // Next expected record sequence number, kept across disks.
  std::uint32_t sequence_ = 0;
  // Whether the previous record of the script was REC_FINISH.
  bool afterFinish_ = false;
};

}  // namespace

// Begins the transfer first, so only what this run programs is held to account, and validates even
// when Run returns false.
MediaReport RunMediaTransfer(WriterEmulator& writer, platform::IFileSystem& files, const std::vector<std::string>& disks) {
  MediaReport report;
  writer.BeginTransfer();
  report.completed = MediaRun(writer, files, disks).Run();
  report.validation = writer.Validate();
  return report;
}

}  // namespace lexaport::writer
