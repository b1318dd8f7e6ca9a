/*
 * Checks the writer's dictionary area in a FlashMemory and collects every problem as text in a
 * ValidationReport. A private Validator reads the two main table records, resolves the job table
 * from record 2, checks the personal dictionary and each job dictionary entry, then compares the
 * placed dictionaries for overlaps. As it goes it builds a set of allowed ranges, the tables and
 * the dictionaries placed in range, against which the bytes the current transfer programmed are
 * checked last. ReadDirectoryDictionary reuses the same validation to find one dictionary's bytes.
 */
#include "writer/WriterValidation.h"

#include <algorithm>

#include "dict/WriterDictionaryVerify.h"
#include "export/Crc32.h"
#include "writer/WriterText.h"

namespace lexaport::writer {
namespace {

// The lowest address a dictionary may start at: just past the main table.
constexpr std::uint32_t kDictionariesFrom = kFlashBase + kMainTableSize;
// At most this many outside ranges are listed one by one; the rest are counted in one more
// problem.
constexpr std::size_t kListedOutsideRanges = 5;

bool AllErased(const std::vector<std::uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == kErasedByte; });
}

std::vector<std::uint8_t> ReadEntry(const FlashMemory& memory, std::uint64_t address) {
  std::vector<std::uint8_t> bytes;
  memory.Read(address, kDirEntrySize, bytes);
  return bytes;
}

class Validator {
 public:
  Validator(const FlashMemory& memory, ValidationReport& report) : memory_(memory), report_(report) {}

  // Record 2 is read before the personal dictionary is checked because Ceiling uses the job table
  // address it sets, and overlaps are compared only after every dictionary is placed. With both
  // records erased nothing enters allowed_, so any programmed byte counts as outside. An erased
  // record 1 beside a written record 2 just leaves personal unset.
  void Run(bool checkProgrammed) {
    const std::vector<std::uint8_t> record1 = ReadEntry(memory_, kFlashBase);
    const std::vector<std::uint8_t> record2 = ReadEntry(memory_, kFlashBase + kDirEntrySize);
    report_.mainTableErased = AllErased(record1) && AllErased(record2);
    if (!report_.mainTableErased) {
      allowed_.Add(kFlashBase, kFlashBase + kMainTableSize);
      ReadJobTableRecord(record2);
      if (!AllErased(record1)) {
        DirectoryItem item;
        if (CheckDictionary(record1, "personal dictionary", kKindPersonal, item)) report_.personal = item;
      }
      ReadJobTable();
      CheckOverlaps();
    }
    if (checkProgrammed) CheckProgrammed();
  }

 private:
  void Problem(const std::string& text) { report_.problems.push_back(text); }

  // The upper end of the dictionaries: the job table, or, without one, the lowest place a job
  // table could be, which is as high as any dictionary may reach in every size variant.
  std::uint64_t Ceiling() const {
    // Without a resolved job table, variant 0's dictionary area sets the ceiling.
    if (report_.jobTableAddress) return *report_.jobTableAddress;
    MemoryArea area;
    GetMemoryArea(0, kDictionaryAreaKind, area);
    return JobTableAddress(area);
  }

  void ExpectField(const std::string& who, const char* field, std::uint32_t expected, std::uint32_t found,
                   bool& ok) {
    // Only a mismatch touches ok, and only to clear it, so a run of calls leaves ok true just when
    // every field matched.
    if (expected == found) return;
    Problem(who + ": " + field + ": expected " + HexWord(expected) + ", found " + HexWord(found));
    ok = false;
  }

  // The fields every entry shares: signature, reserved fields, the path and its length.
  bool CheckCommonFields(const DecodedDirEntry& d, const std::string& who, std::uint32_t kind) {
    bool ok = true;
    ExpectField(who, "signature", kDirEntrySignature, d.entry.signature, ok);
    if (!ok) return false;  // not an entry at all: its other fields mean nothing
    ExpectField(who, "kind", kind, d.entry.kind, ok);
    ExpectField(who, "reserved field at offset 8", 0, d.reserved1, ok);
    if (!d.reserved2Zero) {
      Problem(who + ": reserved field at offsets 32..59: expected zeros, found other bytes");
      ok = false;
    }
    if (!d.pathTerminated) {
      Problem(who + ": path: expected a terminating zero within its 260 bytes, found none");
      ok = false;
    } else if (d.pathLength != d.entry.path.size()) {
      Problem(who + ": path length: expected " + std::to_string(d.entry.path.size()) +
              " (the characters of the path field), found " + std::to_string(d.pathLength));
      ok = false;
    }
    if (!d.pathTailZero) {
      Problem(who + ": path: expected zeros after the terminating zero, found other bytes");
      ok = false;
    }
    return ok;
  }

  void ReadJobTableRecord(const std::vector<std::uint8_t>& bytes) {
    const std::string who = "main table record 2 (job table)";
    if (AllErased(bytes)) {
      Problem(who + ": expected the job table's entry, found erased bytes");
      return;
    }
    const DecodedDirEntry d = DecodeDirEntry(bytes.data());
    bool ok = CheckCommonFields(d, who, kKindJob);
    // With a wrong signature CheckCommonFields has already reported it and nothing else of the
    // record is looked at; otherwise length and checksum must both be zero.
    if (d.entry.signature != kDirEntrySignature) return;
    ExpectField(who, "length", 0, d.entry.length, ok);
    ExpectField(who, "checksum", 0, d.entry.checksum, ok);
    // The first variant whose job table address equals the entry's start fixes both address and
    // variant; no match leaves them unset, so ReadJobTable does nothing and Ceiling falls back.
    for (int variant = 0; variant < kSizeVariants; ++variant) {
      MemoryArea area;
      GetMemoryArea(variant, kDictionaryAreaKind, area);
      if (JobTableAddress(area) == d.entry.start) {
        report_.jobTableAddress = d.entry.start;
        report_.sizeVariant = variant;
        return;
      }
    }
    std::string expected;
    for (int variant = 0; variant < kSizeVariants; ++variant) {
      MemoryArea area;
      GetMemoryArea(variant, kDictionaryAreaKind, area);
      // With three variants this builds "A, B or C": nothing before the first, " or " before the
      // last, ", " between.
      expected += (variant == 0 ? "" : variant == kSizeVariants - 1 ? " or " : ", ") + HexWord(JobTableAddress(area));
    }
    Problem(who + ": start: expected the job table address of a size variant (" + expected + "), found " +
            HexWord(d.entry.start));
  }

  void ReadJobTable() {
    if (!report_.jobTableAddress) return;
    const std::uint64_t table = *report_.jobTableAddress;
    std::uint32_t count = 0;
    // Entries are read one slot apart from the table's start, up to kMaxJobDictionaries; the first
    // short read or wrong signature ends the list. The size test comes first so a short buffer is
    // never decoded. Every signed entry becomes an item, sound or not.
    for (; count < kMaxJobDictionaries; ++count) {
      const std::vector<std::uint8_t> bytes = ReadEntry(memory_, table + count * kDirEntrySize);
      if (bytes.size() != kDirEntrySize || LoadSignature(bytes) != kDirEntrySignature) break;
      DirectoryItem item;
      CheckDictionary(bytes, "job dictionary " + std::to_string(count + 1), kKindJob, item);
      report_.jobs.push_back(item);
    }
    // Only the entries read are allowed; the slot that ended the list is not.
    allowed_.Add(table, table + std::uint64_t{count} * kDirEntrySize);
  }

  static std::uint32_t LoadSignature(const std::vector<std::uint8_t>& bytes) {
    return DecodeDirEntry(bytes.data()).entry.signature;
  }

  // Checks one dictionary's entry and the bytes it lists; true when the entry is one at all (its
  // signature is right), so that it belongs in the directory.
  bool CheckDictionary(const std::vector<std::uint8_t>& bytes, const std::string& who, std::uint32_t kind,
                       DirectoryItem& item) {
    // Name and entry are filled before any check so an unsound item still shows what it held.
    // CheckCommonFields fails whenever the signature is wrong, so the early return happens exactly
    // on a wrong signature.
    const DecodedDirEntry d = DecodeDirEntry(bytes.data());
    item.name = who;
    item.entry = d.entry;
    const std::size_t problemsBefore = report_.problems.size();
    if (!CheckCommonFields(d, who, kind) && d.entry.signature != kDirEntrySignature) return false;

    const std::uint64_t start = d.entry.start;
    const std::uint64_t end = start + d.entry.length;
    const std::uint64_t ceiling = Ceiling();
    // Start and end are 64-bit, so adding the length cannot wrap, and end may equal the ceiling. A
    // dictionary out of range is neither allowed, placed nor read, so its checksum and file go
    // unchecked.
    if (start < kDictionariesFrom || end > ceiling) {
      Problem(who + ": start and length: expected within " + RangeText(kDictionariesFrom, ceiling - kDictionariesFrom) +
              ", found " + RangeText(start, d.entry.length));
    } else {
      allowed_.Add(start, end);
      placed_.push_back({start, end, who});
      CheckBytes(d.entry, who, item);
    }
    // Sound means this dictionary added no problem since problemsBefore was taken.
    item.sound = report_.problems.size() == problemsBefore;
    return true;
  }

  void CheckBytes(const WriterDirEntryStruct& entry, const std::string& who, DirectoryItem& item) {
    std::vector<std::uint8_t> file;
    memory_.Read(entry.start, entry.length, file);
    // The stored checksum is the raw CRC-32 register: the complement of the common CRC-32.
    const std::uint32_t checksum = ~Crc32Update(file.data(), file.size(), 0);
    if (checksum != entry.checksum) {
      Problem(who + ": checksum: expected " + HexWord(checksum) + " (of its " + std::to_string(file.size()) +
              " bytes in memory), found " + HexWord(entry.checksum));
    }
    const WriterVerifyReport verify = VerifyWriterDictionary(file.data(), file.size());
    for (const std::string& problem : verify.problems) Problem(who + ": dictionary file: " + problem);
    item.entryCount = verify.entryCount;
  }

  void CheckOverlaps() {
    std::sort(placed_.begin(), placed_.end(), [](const Placed& a, const Placed& b) { return a.start < b.start; });
    for (std::size_t i = 0; i + 1 < placed_.size(); ++i) {
      // Every later dictionary that begins before this one ends overlaps it.
      for (std::size_t j = i + 1; j < placed_.size() && placed_[j].start < placed_[i].end; ++j) {
        // A zero-length dictionary occupies no bytes and overlaps nothing.
        if (placed_[j].start == placed_[j].end || placed_[i].start == placed_[i].end) continue;
        Problem(placed_[j].who + ": start: expected at or after " + HexWord(static_cast<std::uint32_t>(placed_[i].end)) +
                " (the end of " + placed_[i].who + "), found " + HexWord(static_cast<std::uint32_t>(placed_[j].start)) +
                ": the two overlap");
      }
    }
  }

  void CheckProgrammed() {
    const RangeSet outside = memory_.Programmed().Outside(allowed_);
    std::size_t listed = 0;
    // Example: eight outside ranges list five, then the sixth pass adds "3 more range(s)" and
    // stops.
    for (const auto& [start, end] : outside.Ranges()) {
      if (++listed > kListedOutsideRanges) {
        Problem("programmed bytes: " + std::to_string(outside.Ranges().size() - kListedOutsideRanges) +
                " more range(s) outside the tables and dictionaries");
        break;
      }
      Problem("programmed bytes: " + RangeText(start, end - start) +
              " written by this transfer lie outside the tables and the dictionaries they list: the writer "
              "cannot find them");
    }
  }

  // A dictionary's half-open range and its name, for the overlap messages.
  struct Placed {
    std::uint64_t start;
    std::uint64_t end;
    std::string who;
  };

  const FlashMemory& memory_;
  ValidationReport& report_;
  RangeSet allowed_;
  std::vector<Placed> placed_;
};

}  // namespace

ValidationReport ValidateWriterMemory(const FlashMemory& memory, bool checkProgrammed) {
  ValidationReport report;
  // The Validator fills report through its reference and is discarded once Run returns.
  Validator(memory, report).Run(checkProgrammed);
  return report;
}

bool ReadDirectoryDictionary(const FlashMemory& memory, int job, std::vector<std::uint8_t>& bytes, std::string& error) {
  const ValidationReport report = ValidateWriterMemory(memory, false);
  const DirectoryItem* item = nullptr;
  // Job 0 is the personal dictionary; jobs 1..N index report.jobs at job - 1, so a negative job or
  // one past the count gets the error naming how many there are. An item is used whether or not it
  // is sound.
  if (job == 0) {
    if (report.personal) item = &*report.personal;
    if (!item) error = "the image holds no personal dictionary";
  } else if (job >= 1 && static_cast<std::size_t>(job) <= report.jobs.size()) {
    item = &report.jobs[static_cast<std::size_t>(job) - 1];
  } else {
    error = "the image holds no job dictionary " + std::to_string(job) + " (it holds " +
            std::to_string(report.jobs.size()) + ")";
  }
  if (!item) return false;
  // The entry's range is read as it stands; a failed read is reported as lying outside the area.
  if (!memory.Read(item->entry.start, item->entry.length, bytes)) {
    error = item->name + " lies outside the dictionary area: " + RangeText(item->entry.start, item->entry.length);
    return false;
  }
  return true;
}

}  // namespace lexaport::writer
