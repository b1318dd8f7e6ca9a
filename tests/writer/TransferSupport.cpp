/*
 * Builds the sample transfers that the writer tests feed to the emulator, together with their
 * expected USB and disk forms. SampleTransfer converts the bundled RTF samples once, computes each
 * dictionary's CRC, and places the personal dictionary just after the main table and the jobs
 * downward from the job table. UsbPackets and WriteMedia both read that one TestTransfer through
 * MainTable, JobTable and EraseStart, so the two media carry the same erase range, dictionary
 * bytes and directory tables. MediaWriter keeps per-disk record and string buffers, and Finish
 * must write them out before NewDisk clears them.
 */
#include "writer/TransferSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/DictionaryConversion.h"
#include "export/Crc32.h"
#include "export/TransferScript.h"
#include "export/UsbPacket.h"
#include "support/ByteOrder.h"

namespace lexaport::test {
namespace {

// Runs the real conversion on an in-memory file system with a fixed clock, so the writer file
// comes out the same on every run. The writer file is read back from the path the conversion
// reports, not from the output path that was requested, and a failed conversion is reported under
// the sample's name.
Bytes ConvertSample(const std::string& name) {
  platform::MemoryFileSystem files;
  files.SetFile("/in/" + name + ".rtf", ReadFileBytes(std::filesystem::path(LEXAPORT_SAMPLES_DIR) / (name + ".rtf")));
  platform::FixedClock clock{20261213};
  const DictionaryConversion c = ConvertDictionary(files, clock, "/in/" + name + ".rtf", "/tmp/" + name + ".zqdct");
  EXPECT_TRUE(c.outcome.Converted()) << name;
  return *files.FindFile(c.writerPath);
}

// Feeds the bytes one at a time into a CCrc32 seeded with all ones and returns its value.
// SampleTransfer stores this value in each planned entry's checksum field.
std::uint32_t Checksum(const Bytes& bytes) {
  CCrc32 crc(0xFFFFFFFF);
  for (std::uint8_t b : bytes) crc.Update(b);
  return crc.Value();
}

}  // namespace

// Returns two 320-byte directory records in a zero-filled 640-byte buffer. The first dictionary's
// entry is at offset 0, and a job-kind record at offset 320 points to the job table address.
// Because it reads dictionaries.front(), it only makes sense when the personal dictionary was
// planned first; UsbPackets and WriteMedia call it only when personal is set.
Bytes TestTransfer::MainTable() const {
  WriterDirEntryStruct jobTable;
  jobTable.kind = kKindJob;
  jobTable.start = JobTableAddress();
  Bytes table(640);
  EncodeDirEntry(dictionaries.front().entry, table.data());
  EncodeDirEntry(jobTable, table.data() + 320);
  return table;
}

// Concatenates the encoded entries of the job dictionaries, skipping index 0 when it holds the
// personal one. The length is the number of jobs times the encoded entry size, and no terminator
// is appended.
Bytes TestTransfer::JobTable() const {
  Bytes table;
  for (std::size_t i = personal ? 1 : 0; i < dictionaries.size(); ++i) {
    const DirEntryBytes bytes = EncodeDirEntry(dictionaries[i].entry);
    table.insert(table.end(), bytes.begin(), bytes.end());
  }
  return table;
}

// With a personal dictionary, erasing starts at the area base. With jobs alone, it starts at the
// last dictionary's start rounded down to a kEraseBlock boundary; that dictionary is the lowest
// because jobs are placed downward. For example, with 0x40000-byte blocks a start of 0x0CF81000
// gives 0x0CF80000.
std::uint32_t TestTransfer::EraseStart() const {
  if (personal) return area.base;
  return dictionaries.back().entry.start / kEraseBlock * kEraseBlock;
}

// Index 0 of the samples is the personal one; it is skipped when personal is false. Each planned
// entry gets its length, CRC, a time that differs by index, a path ending in .ZQDCX, and a start
// address.
TestTransfer SampleTransfer(bool personal) {
  // The samples are converted on the first call only, and every later call reuses these bytes, so
  // all tests see identical files.
  static const std::vector<std::pair<std::string, Bytes>> samples = {
      {"personal", ConvertSample("personal")},
      {"job-kowalczyk-trial", ConvertSample("job-kowalczyk-trial")},
      {"job-medical-depositions", ConvertSample("job-medical-depositions")}};
  TestTransfer transfer;
  transfer.personal = personal;
  // The area is size variant 0 of the dictionary area, and the job table address is derived from
  // it.
  GetMemoryArea(0, kDictionaryAreaKind, transfer.area);
  // top is the lowest address taken by jobs so far; it starts at the job table, so the first job
  // ends at or below the table.
  std::uint32_t top = transfer.JobTableAddress();
  for (std::size_t i = personal ? 0 : 1; i < samples.size(); ++i) {
    PlannedDictionary d;
    d.file = samples[i].second;
    d.entry.kind = i == 0 ? kKindPersonal : kKindJob;
    d.entry.length = static_cast<std::uint32_t>(d.file.size());
    d.entry.checksum = Checksum(d.file);
    d.entry.time = 1765619000 + static_cast<std::uint32_t>(i);
    d.entry.path = "C:\\Users\\Reporter\\AppData\\Local\\Temp\\" + samples[i].first + ".ZQDCX";
    if (i == 0) {
      // The personal dictionary begins right after the main table, which is reserved at the area
      // base.
      d.entry.start = transfer.area.base + kMainTableSize;
    } else {
      // Each job ends at or below the previous start, and its start is rounded down to
      // kJobStartAlignment. For example, top 0x1000, length 0x234 and alignment 0x100 give 0xDCC /
      // 0x100 * 0x100 = 0xD00.
      d.entry.start = (top - d.entry.length) / kJobStartAlignment * kJobStartAlignment;
      top = d.entry.start;
    }
    transfer.dictionaries.push_back(d);
  }
  return transfer;
}

// Builds a zero-filled buffer of header plus payloadLength bytes, so any payload bytes that data
// does not cover stay zero as padding. The data is copied at offset 32, right after the header,
// and cut at payloadLength. Tests use mismatched lengths on purpose to build malformed packets.
Bytes CommandPacket(std::uint16_t code, std::uint32_t sequence, std::uint32_t argument1, std::uint32_t argument2,
                    const Bytes& data, std::uint32_t payloadLength) {
  UsbPacketHeader header;
  header.code = code;
  header.sequence = sequence;
  header.argument1 = argument1;
  header.argument2 = argument2;
  header.payloadLength = payloadLength;
  Bytes packet(kUsbHeaderSize + payloadLength, 0);
  EncodeUsbHeader(header, packet.data());
  std::copy(data.begin(), data.begin() + std::min<std::size_t>(data.size(), payloadLength), packet.begin() + 32);
  return packet;
}

// Numbers every command from 0 upward, as a host does when each command is answered. The order is:
// begin, the erasing text, progress with the total, erase; then, for each dictionary, a status
// text and a progress-plus-write pair per kUsbMaxPayload chunk; then the directory text, the main
// table (only with personal), the job table, the validation text, validate and end.
std::vector<Bytes> UsbPackets(const TestTransfer& t) {
  std::vector<Bytes> packets;
  std::uint32_t sequence = 0;
  auto send = [&](std::uint16_t code, std::uint32_t a1, std::uint32_t a2, const Bytes& data = {},
                  std::uint32_t payload = 0) { packets.push_back(CommandPacket(code, sequence++, a1, a2, data, payload)); };
  auto text = [&](const std::string& s) {
    // A text command carries the string length in argument 1 and the string's bytes padded to
    // UsbTextPayloadLength.
    send(CMD_TEXT, static_cast<std::uint32_t>(s.size()), 0, B(s), UsbTextPayloadLength(static_cast<std::uint32_t>(s.size())));
  };
  // A write command carries the flash address and the real data length; only the payload is
  // padded.
  auto write = [&](std::uint32_t address, const Bytes& data) {
    send(CMD_WRITE, address, static_cast<std::uint32_t>(data.size()), data,
         UsbDataPayloadLength(static_cast<std::uint32_t>(data.size())));
  };
  std::uint32_t copyTotal = 0;
  for (const PlannedDictionary& d : t.dictionaries) copyTotal += d.entry.length;
  // The erase runs from EraseStart to the area end. The progress total counts the erased bytes
  // plus every copied byte, so position begins just past the erase share.
  const std::uint32_t eraseLength = t.area.base + t.area.size - t.EraseStart();
  const std::uint32_t total = eraseLength + copyTotal;
  std::uint32_t position = eraseLength;
  send(CMD_BEGIN, 0, 0);
  text(kErasingText);
  send(CMD_PROGRESS, 0, total);
  send(CMD_ERASE, t.EraseStart(), eraseLength);
  for (std::size_t i = 0; i < t.dictionaries.size(); ++i) {
    const PlannedDictionary& d = t.dictionaries[i];
    text(t.personal && i == 0 ? "Programming the Main Dictionary" : "Programming the Job Dictionaries");
    // Each dictionary goes out in chunks of at most kUsbMaxPayload bytes, the last possibly
    // shorter. Each chunk is preceded by a progress command showing the bytes sent so far.
    for (std::size_t done = 0; done < d.file.size(); done += kUsbMaxPayload) {
      send(CMD_PROGRESS, position + static_cast<std::uint32_t>(done), total);
      const std::size_t n = std::min(d.file.size() - done, kUsbMaxPayload);
      write(d.entry.start + static_cast<std::uint32_t>(done), Bytes(d.file.begin() + done, d.file.begin() + done + n));
    }
    // Advances by the entry length, which SampleTransfer set to the file size, so position stays
    // in step with the bytes written.
    position += d.entry.length;
  }
  text("Updating Directory Information");
  // A jobs-only transfer leaves the main table alone; the writer then reaches the new job table
  // only through a main table already in flash.
  if (t.personal) write(t.area.base, t.MainTable());
  write(t.JobTableAddress(), t.JobTable());
  text("Validating Transferred Dictionaries");
  send(CMD_VALIDATE, 0, 0);
  send(CMD_END, 0, 0);
  return packets;
}

// Joins the packets end to end with no separators; a reader must re-frame the log from each
// header's payload length.
Bytes PacketLog(const std::vector<Bytes>& packets) {
  Bytes log;
  for (const Bytes& p : packets) log.insert(log.end(), p.begin(), p.end());
  return log;
}

namespace {

// One disk of a media set being written.
class MediaWriter {
 public:
  // disk_ starts at 0, so NewDisk makes the first disk number 1, opens folder /media/disk1 and
  // gives it the full room.
  MediaWriter(platform::MemoryFileSystem& files, std::size_t room) : files_(files), roomPerDisk_(room) { NewDisk(); }

  // The text record's value is the text's offset in the string area. The text is then appended
  // there, followed by two zero bytes.
  void Text(const std::string& text) {
    Record(REC_TEXT, {static_cast<std::uint32_t>(strings_.size())});
    strings_.insert(strings_.end(), text.begin(), text.end());
    strings_.push_back(0);
    strings_.push_back(0);
  }

  // Sequence numbers run on across disks because NewDisk does not reset them. At most three values
  // are copied and the rest keep their defaults; the encoded size depends on the record type.
  void Record(std::uint32_t type, std::vector<std::uint32_t> values, const std::string& fileName = "") {
    ScriptRecord record;
    record.sequence = sequence_++;
    record.type = type;
    for (std::size_t i = 0; i < values.size() && i < 3; ++i) record.values[i] = values[i];
    record.fileName = fileName;
    Bytes bytes(ScriptRecordSize(type));
    EncodeScriptRecord(record, bytes.data());
    records_.insert(records_.end(), bytes.begin(), bytes.end());
  }

  // The data file `name` with the dictionary's bytes, across disks when the room runs out.
  void Copy(const std::string& name, const Bytes& file, std::uint32_t start, const std::string& status) {
    // piece counts this file's bytes on the current disk, and data holds those bytes until they
    // are written as this disk's copy of the file.
    std::size_t copied = 0;
    std::size_t piece = 0;
    Bytes data;
    while (copied < file.size()) {
      // When the disk is full, this step records the finished piece, writes its data file, asks
      // for the next disk, closes this disk's script, opens the next disk and repeats the status
      // text there.
      if (room_ == 0) {
        // The piece's address is start + copied - piece. For example, a 4000-byte file with 1500
        // bytes of room yields records (start, 1500, 4000), (start+1500, 1500, 4000) and, after
        // the loop, (start+3000, 1000, 4000).
        if (piece > 0) Record(REC_PROGRAM, {static_cast<std::uint32_t>(start + copied - piece),
                                            static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(file.size())}, name);
        files_.SetFile(Folder() + "/" + name, data);
        data.clear();
        piece = 0;
        // disk_ + 1 is the number NewDisk is about to give the next disk.
        Text("Please insert disk number " + std::to_string(disk_ + 1));
        Record(REC_NEXT_DISK, {});
        Finish();
        NewDisk();
        Text(status);
      }
      // Each step takes at most 64 KiB, and never more than the room left on the disk.
      const std::size_t n = std::min({file.size() - copied, std::size_t{65536}, room_});
      data.insert(data.end(), file.begin() + copied, file.begin() + copied + n);
      copied += n;
      piece += n;
      room_ -= n;
    }
    // Writes the last piece, which may be the whole file, together with its program record on the
    // current disk.
    files_.SetFile(Folder() + "/" + name, data);
    Record(REC_PROGRAM, {static_cast<std::uint32_t>(start + copied - piece), static_cast<std::uint32_t>(piece),
                         static_cast<std::uint32_t>(file.size())}, name);
  }

  // Writes a file without using up room, so the tables never force a new disk.
  void Put(const std::string& name, const Bytes& bytes) { files_.SetFile(Folder() + "/" + name, bytes); }

  // The script holds the header, then the records, then the strings. The header gets the disk
  // number and the size up to the end of the records, which places the strings right after the
  // records. It must run once per disk, before NewDisk clears the buffers.
  void Finish() {
    Bytes script(kScriptHeaderSize);
    EncodeScriptHeader(disk_, static_cast<std::uint32_t>(kScriptHeaderSize + records_.size()), script.data());
    script.insert(script.end(), records_.begin(), records_.end());
    script.insert(script.end(), strings_.begin(), strings_.end());
    files_.SetFile(Folder() + "/MBoot.sys", script);
    folders_.push_back(Folder());
  }

  const std::vector<std::string>& Folders() const { return folders_; }

 private:
  std::string Folder() const { return "/media/disk" + std::to_string(disk_); }
  void NewDisk() {
    ++disk_;
    records_.clear();
    strings_.clear();
    room_ = roomPerDisk_;
  }

  platform::MemoryFileSystem& files_;
  std::size_t roomPerDisk_;
  // room_ stays 0 until the constructor calls NewDisk.
  std::size_t room_ = 0;
  std::uint32_t disk_ = 0;
  std::uint32_t sequence_ = 0;
  Bytes records_;
  Bytes strings_;
  std::vector<std::string> folders_;
};

}  // namespace

// Mirrors UsbPackets as script records: the erasing text, an erase progress, the erase, a copy
// progress whose total is twice the copy total, then each dictionary's status text and data. After
// those come the tables, the final text, and the finish and end records.
std::vector<std::string> WriteMedia(platform::MemoryFileSystem& files, const TestTransfer& t, std::size_t room) {
  MediaWriter media(files, room);
  std::uint32_t copyTotal = 0;
  for (const PlannedDictionary& d : t.dictionaries) copyTotal += d.entry.length;
  const std::uint32_t eraseLength = t.area.base + t.area.size - t.EraseStart();
  media.Text(kErasingText);
  media.Record(REC_PROGRESS, {1, 0, eraseLength});
  media.Record(REC_ERASE, {t.EraseStart(), eraseLength});
  media.Record(REC_PROGRESS, {1, 0, 2 * copyTotal});
  for (std::size_t i = 0; i < t.dictionaries.size(); ++i) {
    const std::string status = t.personal && i == 0 ? "Programming the Main Dictionary" : "Programming Job Dictionaries";
    media.Text(status);
    char name[32];
    // Files are named by plan index (Flash00.dat, Flash01.dat ...), so with jobs alone the first
    // job is Flash00.dat.
    std::snprintf(name, sizeof name, "Flash%02zu.dat", i);
    media.Copy(name, t.dictionaries[i].file, t.dictionaries[i].entry.start, status);
  }
  media.Text("Updating Directory Information");
  // The tables are written with Put, so they take no room and land on the current, which is the
  // last, disk.
  if (t.personal) {
    media.Put("MainTab.dat", t.MainTable());
    media.Record(REC_PROGRAM, {t.area.base, 640, 640}, "MainTab.dat");
  }
  const Bytes jobs = t.JobTable();
  media.Put("JobTab.dat", jobs);
  const auto length = static_cast<std::uint32_t>(jobs.size());
  media.Record(REC_PROGRAM, {t.JobTableAddress(), length, length}, "JobTab.dat");
  media.Text("Finished.  Please remove the disk and press OK");
  media.Record(REC_FINISH, {});
  media.Record(REC_END, {});
  // Writes the last disk's script; the returned list then holds every disk folder in the order the
  // disks were written.
  media.Finish();
  return media.Folders();
}

}  // namespace lexaport::test
