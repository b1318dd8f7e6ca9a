#include "dict/TranDictCreate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "dict/Crc16.h"
#include "dict/DictionaryFileFormat.h"
#include "dict/IntermediateRecordArea.h"
#include "dict/TreeBlockWriter.h"
#include "dict/WriterPath.h"
#include "dict/WrittenRecords.h"
#include "steno/EntryRecord.h"
#include "support/ByteOrder.h"
#include "support/CopyFewBytes.h"
#include "support/Prefetch.h"
#include "support/StageClock.h"

namespace lexaport {

const char* CreateDictionaryResultText(CreateResult result) {
  switch (result) {
    case CreateResult::kWritten:
      return "The writer dictionary file was written.";
    case CreateResult::kNoRecords:
      return "The dictionary holds no entries.";
    case CreateResult::kStatusUnreadable:
      return "The intermediate dictionary file cannot be found or its status cannot be read.";
    case CreateResult::kNotIntermediate:
      return "The file is not an intermediate dictionary file written by Lexaport, or it is damaged.";
    case CreateResult::kCannotOpen:
      return "The intermediate dictionary file cannot be opened.";
    case CreateResult::kCannotCreate:
      return "The writer dictionary file cannot be created.";
    case CreateResult::kTooLarge:
      return "The dictionary is too large for the writer.";
    case CreateResult::kOutOfMemory:
      return "There is not enough memory to build the writer dictionary.";
    default:
      return "The writer dictionary could not be built (unknown result).";
  }
}

namespace {

constexpr int kLevels = dictfile::kMaxKeyBytes;  // one per key byte
constexpr int kWindowSlots = 6;                  // the entry being placed and five ahead
constexpr int kLookahead = kWindowSlots - 1;

std::uint32_t OffsetField(std::uint64_t position, bool aligned) {
  return static_cast<std::uint32_t>(aligned ? position / 4 : position);
}

// The number of bytes, at most `bound`, in which two keys agree from their start. Compared eight
// bytes at a time (loaded little-endian, so the lowest differing bit lies in the first differing
// byte); nothing beyond `bound` is read.
int CommonPrefix(const std::uint8_t* a, const std::uint8_t* b, int bound) {
  int n = 0;
  for (; n + 8 <= bound; n += 8) {
    const std::uint64_t difference = LoadU64(a + n) ^ LoadU64(b + n);
    if (difference != 0) return n + std::countr_zero(difference) / 8;
  }
  while (n < bound && a[n] == b[n]) ++n;
  return n;
}

// Reads the intermediate file's header and tells whether it is one this system writes.
bool ReadIntermediateHeader(platform::IFile& input, std::uint8_t* header) {
  using namespace dictfile;
  if (input.Read(header, kHeaderSize) != kHeaderSize) return false;
  // The header goes into the writer file as it stands, format number included: a file of
  // another format would give a writer file the writer does not know.
  return std::memcmp(header, kSignature, kSignatureSize) == 0 && LoadU32(header + kFormatNumberOffset) == kFormatNumber &&
         header[kFileTypeOffset] == kIntermediateFileType;
}

int PreviousSlot(int slot) { return slot == 0 ? kWindowSlots - 1 : slot - 1; }
int NextSlot(int slot) { return slot == kWindowSlots - 1 ? 0 : slot + 1; }

// The records of an intermediate file read into memory, one after another; each carries its
// number. The area has been checked to hold whole records only.
class RecordAreaSource {
 public:
  RecordAreaSource(const std::uint8_t* area, std::size_t size) : area_(area), size_(size) {}

  bool Next(const std::uint8_t*& record, std::uint32_t& number) {
    if (next_ >= size_) return false;
    record = area_ + next_;
    const EntryRecordView view(record);
    number = view.Number();
    next_ += view.Size();
    return true;
  }

 private:
  const std::uint8_t* const area_;
  const std::size_t size_;
  std::size_t next_ = 0;
};

// The records of an intermediate file as it is being written; record i is number i + 1.
class WrittenRecordSource {
  static constexpr std::size_t kPrefetchDistance = 16;

 public:
  explicit WrittenRecordSource(const CWrittenRecords& records) : records_(records), slots_(records.Records()) {}

  bool Next(const std::uint8_t*& record, std::uint32_t& number) {
    if (next_ >= available_) {
      available_ = records_.WaitBeyond(next_);
      if (next_ >= available_) return false;
    }
    // The records lie where they were parsed, in reading order, not in sort order.
    if (next_ + kPrefetchDistance < available_) PrefetchForRead(slots_[next_ + kPrefetchDistance], 64);
    record = slots_[next_];
    ++next_;
    number = static_cast<std::uint32_t>(next_);
    return true;
  }

 private:
  const CWrittenRecords& records_;
  const std::uint8_t* const* const slots_;
  std::size_t next_ = 0;
  std::size_t available_ = 0;
};

enum class TreeResult { kDone, kTooLarge, kOutOfMemory, kInconsistent };

// The result a build ends with for a tree that was not done.
CreateResult TreeFailureResult(TreeResult tree) {
  if (tree == TreeResult::kTooLarge) return CreateResult::kTooLarge;
  if (tree == TreeResult::kOutOfMemory) return CreateResult::kOutOfMemory;
  return CreateResult::kNotIntermediate;
}

// The lookahead of the tree cutting: the entry being placed and the five after it, with how many
// key bytes each shares with the next. `Source` hands out the records in file order with their
// numbers: bool Next(record, number).
template <class Source>
class LookaheadWindow {
 public:
  struct Slot {
    const std::uint8_t* record = nullptr;
    std::uint32_t number = 0;
    const std::uint8_t* key = nullptr;
    int keyLength = 0;
    // The key bytes, from the first, in which this entry agrees with the entry after it; set
    // when that entry is read into the window.
    int sharedWithNext = 0;
  };

  explicit LookaheadWindow(Source& records) : records_(records) {}

  bool InputRemains() const { return inputRemains_; }
  int Count() const { return inWindow_; }
  bool Full() const { return inWindow_ == kWindowSlots; }
  // The entry being placed.
  const Slot& Front() const { return slots_[consume_]; }

  // Reads the next record into the window.
  void Fill() {
    Slot& slot = slots_[fill_];
    if (!records_.Next(slot.record, slot.number)) {
      inputRemains_ = false;
      return;
    }
    const EntryRecordView view(slot.record);
    slot.key = view.Strokes();
    slot.keyLength = 4 * view.StrokeCount();
    slot.sharedWithNext = 0;
    if (inWindow_ > 0) {
      Slot& before = slots_[PreviousSlot(fill_)];
      before.sharedWithNext = CommonPrefix(before.key, slot.key, std::min(before.keyLength, slot.keyLength));
    }
    fill_ = NextSlot(fill_);
    ++inWindow_;
  }

  // The entry being placed is placed.
  void PopFront() {
    consume_ = NextSlot(consume_);
    --inWindow_;
  }

  // 1 plus the number of entries after the front one whose keys agree with its key in bytes 0 to
  // j. The records are sorted, so an entry agrees with a later one in as many bytes as the least
  // any two neighbours between them do, and those that agree in bytes 0 to j follow it without a
  // gap.
  int Share(int j) const {
    int count = 1;
    for (int slot = consume_; count < inWindow_ && slots_[slot].sharedWithNext > j; slot = NextSlot(slot)) ++count;
    return count;
  }

 private:
  Source& records_;
  Slot slots_[kWindowSlots];
  int consume_ = 0;
  int fill_ = 0;
  int inWindow_ = 0;
  bool inputRemains_ = true;
};

// Cuts the key tree into index nodes and leaf buckets with a lookahead of five entries and writes
// its blocks in post-order through `out`, then the root table. The path to the entry being placed
// is a stack of open index nodes, one per key byte; a node is written when the entries have left
// it. About 66 KB, so it lives on the heap.
template <class Source>
class TreeCutter {
 public:
  TreeCutter(TreeBlockWriter& out, Source& records, bool recordNumbers, bool dates, bool aligned)
      : out_(out), window_(records), recordNumbers_(recordNumbers), dates_(dates), aligned_(aligned) {}
  TreeCutter(const TreeCutter&) = delete;
  TreeCutter& operator=(const TreeCutter&) = delete;

  TreeResult Run();

  // See CTranDictCreate::OffsetsOutOfReach.
  bool OffsetsOutOfReach() const { return offsetsOutOfReach_; }
  // The CRC-16 of the root table from the preset, once Run is done.
  std::uint16_t RootChecksum() const { return rootChecksum_; }

 private:
  // An open index node: the child entries appended so far (key byte, then the 24-bit offset,
  // set when the block it leads to is written) and whether it has a terminal entry.
  struct Level {
    int children = 0;
    bool terminal = false;
    std::uint8_t entries[dictfile::kMaxChildEntries * dictfile::kChildEntrySize] = {};
    // Bits 0-13 count the child entries and the terminal entry, bit 14 marks the terminal entry.
    std::uint16_t Head() const {
      return static_cast<std::uint16_t>(children + (terminal ? dictfile::kTerminalBit + 1 : 0));
    }
    std::uint8_t* LastChild() { return entries + (children - 1) * dictfile::kChildEntrySize; }
    bool AppendChild(std::uint8_t keyByte) {
      if (children >= dictfile::kMaxChildEntries || terminal) return false;
      ++children;
      std::uint8_t* child = LastChild();
      child[0] = keyByte;
      StoreU24(child + 1, 0);
      return true;
    }
  };

  // Points the last child entry of `level` at the block about to be written.
  void SetLastChildOffset(int level) {
    const std::uint64_t position = out_.Position();
    std::uint32_t field = OffsetField(position, aligned_);
    if (aligned_ && position >= dictfile::kAlignedReach) tooLarge_ = true;
    if (!aligned_ && position >= dictfile::kByteModeReach) {
      offsetsOutOfReach_ = true;
      field = 0;
    }
    StoreU24(levels_[level].LastChild() + 1, field);
  }

  // Writes a bucket entry (the count of key bytes from `keyFrom` on, those bytes, the payload)
  // or, when `keyFrom` is negative, the payload alone (a terminal entry). The payload: the
  // translation length, the record number and the dates as asked, the translation. Assembled in
  // place in the write buffer whenever it fits there.
  void WriteEntry(const std::uint8_t* record, std::uint32_t number, int keyFrom) {
    const EntryRecordView view(record);
    const auto translationLength = static_cast<std::size_t>(view.TranslationLength());
    const std::size_t keyBytes = keyFrom < 0 ? 0 : 4 * static_cast<std::size_t>(view.StrokeCount()) - keyFrom;
    const std::size_t fixedBytes = (keyFrom < 0 ? 0 : 1 + keyBytes) + 2 + (recordNumbers_ ? 4 : 0) + (dates_ ? 12 : 0);
    const std::size_t total = fixedBytes + translationLength;
    std::uint8_t fixed[1 + dictfile::kMaxKeyBytes + 2 + 4 + 12];
    std::uint8_t* const room = out_.Room(total);
    std::uint8_t* out = room != nullptr ? room : fixed;
    if (keyFrom >= 0) {
      *out++ = static_cast<std::uint8_t>(keyBytes);
      CopyFewBytes(out, view.Strokes() + keyFrom, keyBytes);
      out += keyBytes;
    }
    StoreU16(out, static_cast<std::uint16_t>(translationLength));
    out += 2;
    if (recordNumbers_) {
      StoreU32(out, number);
      out += 4;
    }
    if (dates_) {
      StoreU32(out, view.SecondDate());
      StoreU32(out + 4, view.CreationDate());
      StoreU32(out + 8, view.Reserved());
      out += 12;
    }
    if (room != nullptr) {
      CopyFewBytes(out, view.Translation(), translationLength);
      out_.Commit(total);
    } else {
      out_.Write(fixed, fixedBytes);
      out_.Write(view.Translation(), translationLength);
    }
  }

  // Writes the index node of level i (depth i) and hangs it below level i - 1.
  void CloseLevel(int i) {
    SetLastChildOffset(i - 1);
    Level& level = levels_[i];
    std::uint8_t head[2];
    StoreU16(head, level.Head());
    out_.Write(head, 2);
    out_.Write(level.entries, static_cast<std::size_t>(level.children) * dictfile::kChildEntrySize);
    if (level.terminal) {
      if (pendingTerminal_ == nullptr || pendingLevel_ != i) consistent_ = false;
      if (pendingTerminal_ != nullptr) WriteEntry(pendingTerminal_, pendingTerminalNumber_, -1);
      pendingTerminal_ = nullptr;
    } else if (pendingTerminal_ != nullptr) {
      consistent_ = false;
    }
    level.children = 0;
    level.terminal = false;
    out_.EndBlock();
    open_ = i;
  }

  // Places the front entry of the window; false when the records are not as this system writes
  // them.
  bool PlaceFront();
  void WriteRootTable();

  TreeBlockWriter& out_;
  LookaheadWindow<Source> window_;
  const bool recordNumbers_;
  const bool dates_;
  const bool aligned_;
  Level levels_[kLevels];
  int open_ = 0;  // levels 0 .. open_ - 1 are open
  // The terminal entry of an open node, written when the node is closed; the record itself is
  // kept, since its slot is refilled before then.
  const std::uint8_t* pendingTerminal_ = nullptr;
  std::uint32_t pendingTerminalNumber_ = 0;
  int pendingLevel_ = -1;
  bool tooLarge_ = false;
  bool offsetsOutOfReach_ = false;
  bool consistent_ = true;
  std::uint16_t rootChecksum_ = 0;
};

template <class Source>
TreeResult TreeCutter<Source>::Run() {
  out_.BeginBlocks(aligned_);
  window_.Fill();
  for (;;) {
    if (tooLarge_) return TreeResult::kTooLarge;
    if (!consistent_) return TreeResult::kInconsistent;
    if (window_.InputRemains()) {
      if (!window_.Full()) {
        window_.Fill();
        continue;
      }
    } else if (window_.Count() == 0) {
      break;
    }
    if (!PlaceFront()) return TreeResult::kInconsistent;
  }

  for (int i = open_ - 1; i >= 1; --i) CloseLevel(i);
  if (tooLarge_) return TreeResult::kTooLarge;
  if (!consistent_ || pendingTerminal_ != nullptr) return TreeResult::kInconsistent;
  WriteRootTable();
  return TreeResult::kDone;
}

template <class Source>
bool TreeCutter<Source>::PlaceFront() {
  using namespace dictfile;
  const auto& x = window_.Front();
  const std::uint8_t* key = x.key;
  const int kx = x.keyLength;

  int d = 0;
  while (d < open_ && d < kx && levels_[d].LastChild()[0] == key[d]) ++d;
  for (int i = open_ - 1; i > d; --i) CloseLevel(i);

  if (d == kx) {
    // The key ends at an open index node: it is that node's terminal entry.
    if (d >= kLevels || open_ <= d || pendingTerminal_ != nullptr) return false;
    levels_[d].terminal = true;
    pendingTerminal_ = x.record;
    pendingTerminalNumber_ = x.number;
    pendingLevel_ = d;
    window_.PopFront();
    window_.Fill();
    return true;
  }

  if (!levels_[d].AppendChild(key[d])) return false;
  open_ = d + 1;
  // Extend the path by index nodes while all five entries ahead share the next key byte.
  if (window_.Share(d) > kLookahead) {
    for (int k = d + 1; k < kx; ++k) {
      if (!levels_[k].AppendChild(key[k])) return false;
      open_ = k + 1;
      if (window_.Share(k) <= kLookahead) break;
    }
  }

  // Leaf bucket at depth `open_`: this entry and those after it that share its first `open_`
  // key bytes.
  SetLastChildOffset(open_ - 1);
  std::uint8_t head[2];
  StoreU16(head, static_cast<std::uint16_t>(kLeafBucketBit + window_.Share(open_ - 1)));
  out_.Write(head, 2);
  for (;;) {
    const auto& y = window_.Front();
    if (y.keyLength - open_ < 0) return false;
    WriteEntry(y.record, y.number, open_);
    const bool nextShares = window_.Count() > 1 && y.sharedWithNext > open_ - 1;
    window_.PopFront();
    if (window_.Count() == 0 || !nextShares) break;
  }
  out_.EndBlock();
  window_.Fill();
  return true;
}

// Root table: entry b leads to the keys whose first byte is b. It comes first in the data area
// but is written last, and checksummed on its own.
template <class Source>
void TreeCutter<Source>::WriteRootTable() {
  using namespace dictfile;
  std::uint8_t root[kRootTableSize] = {};
  const Level& top = levels_[0];
  for (int i = 0; i < top.children; ++i) {
    const std::uint8_t* child = top.entries + i * kChildEntrySize;
    std::memcpy(root + child[0] * kChildEntrySize + 1, child + 1, 3);
  }
  out_.EndBlocks();
  rootChecksum_ = Crc16Update(kCrc16Preset, root, sizeof root);
  out_.Seek(kRootTableOffset);
  out_.Write(root, sizeof root);
  out_.Flush();
}

}  // namespace

CTranDictCreate::CTranDictCreate(platform::IFileSystem& files, platform::IClock& clock)
    : files_(files), clock_(clock) {}

CTranDictCreate::~CTranDictCreate() = default;

CreateResult CTranDictCreate::CreateDictionary(const std::string& intermediatePath, std::string& writerPath,
                                               bool recordNumbers, bool dates, bool aligned) {
  using namespace dictfile;
  StartBuild();
  const StageClock loadClock;

  const std::optional<platform::FileStatus> status = files_.Status(intermediatePath);
  if (!status) return CreateResult::kStatusUnreadable;

  std::string path = intermediatePath;
  if (!MakeWriterPath(path, files_)) {
    // No path at all rather than one that may name the input: a caller may delete what it gets.
    writerPath.clear();
    return CreateResult::kCannotCreate;
  }
  writerPath = path;

  std::uint8_t header[kHeaderSize + kInfoSize] = {};
  std::size_t areaSize = 0;
  {
    std::unique_ptr<platform::IFile> input = files_.OpenForReading(intermediatePath, platform::Sharing::kShareAll);
    if (!input) return CreateResult::kCannotOpen;
    if (!ReadIntermediateHeader(*input, header)) return CreateResult::kNotIntermediate;
    std::uint8_t info[kInfoSize];  // read past, its contents are not needed
    if (input->Read(info, kInfoSize) != kInfoSize) return CreateResult::kNotIntermediate;

    const std::uint64_t length = input->Length();
    if (length < kFirstRecordOffset) return CreateResult::kNotIntermediate;
    if (length == kFirstRecordOffset) return CreateResult::kNoRecords;
    if (length - kFirstRecordOffset < entry::kHeaderSize + 1) return CreateResult::kNotIntermediate;
    if (length - kFirstRecordOffset > SIZE_MAX) return CreateResult::kOutOfMemory;

    areaSize = static_cast<std::size_t>(length - kFirstRecordOffset);
    if (areaSize > area_.Capacity()) {
      area_ = CGrowableArray<std::uint8_t>();  // what it held need not be kept
      if (!area_.Reserve(areaSize)) return CreateResult::kOutOfMemory;
    }
    std::size_t got = 0;
    while (got < areaSize) {
      const std::size_t n = input->Read(area_.Data() + got, areaSize - got);
      if (n == 0) break;
      got += n;
    }
    areaSize = got;  // a file that shrank while we read it is judged by what is there
  }
  if (areaSize == 0) return CreateResult::kNoRecords;
  if (CheckRecordArea(area_.Data(), areaSize).fault != RecordAreaFault::kNone) return CreateResult::kNotIntermediate;
  timings_.loadSeconds = loadClock.Seconds();
  if (!blocks_.HasBuffer()) return CreateResult::kOutOfMemory;

  const std::uint32_t today = clock_.LocalDate();
  std::unique_ptr<platform::IFile> output = files_.CreateForRewriting(writerPath);
  if (!output) return CreateResult::kCannotCreate;
  blocks_.Open(std::move(output));
  try {
    RecordAreaSource records(area_.Data(), areaSize);
    const CreateResult tree = WriteTree(records, recordNumbers, dates, aligned);
    if (tree != CreateResult::kWritten) return AbandonOutput(writerPath, tree);
    return FinishOutput(header, today, status->size, status->modifiedTime, recordNumbers, dates, aligned);
  } catch (...) {
    // A file error ends the build; the file stays as far as it got, without its header.
    blocks_.Discard();
    throw;
  }
}

CreateResult CTranDictCreate::CreateDictionaryAlongside(const CWrittenRecords& records,
                                                        const std::string& intermediatePath, std::string& writerPath,
                                                        bool recordNumbers, bool dates, bool aligned) {
  using namespace dictfile;
  StartBuild();

  std::string path = intermediatePath;
  if (!MakeWriterPath(path, files_)) {
    writerPath.clear();
    return CreateResult::kCannotCreate;
  }
  writerPath = path;
  if (!blocks_.HasBuffer()) return CreateResult::kOutOfMemory;

  // A file without records gives no writer file, so the first record is waited for before the
  // writer file is made.
  if (records.WaitBeyond(0) == 0) {
    return records.WaitForEnd() ? CreateResult::kNoRecords : CreateResult::kCannotOpen;
  }
  const std::uint32_t today = clock_.LocalDate();
  std::unique_ptr<platform::IFile> output = files_.CreateForRewriting(writerPath);
  if (!output) return CreateResult::kCannotCreate;
  blocks_.Open(std::move(output));
  try {
    WrittenRecordSource source(records);
    const CreateResult tree = WriteTree(source, recordNumbers, dates, aligned);
    // The source has ended, so the writing has: the file is closed, or it was never finished.
    if (!records.WaitForEnd()) return AbandonOutput(writerPath, CreateResult::kCannotOpen);
    if (tree != CreateResult::kWritten) return AbandonOutput(writerPath, tree);

    // The header and the status come from the finished file, as when it is read back.
    const std::optional<platform::FileStatus> status = files_.Status(intermediatePath);
    if (!status) return AbandonOutput(writerPath, CreateResult::kStatusUnreadable);
    std::uint8_t header[kHeaderSize + kInfoSize] = {};
    std::unique_ptr<platform::IFile> input = files_.OpenForReading(intermediatePath, platform::Sharing::kShareAll);
    if (!input) return AbandonOutput(writerPath, CreateResult::kCannotOpen);
    if (!ReadIntermediateHeader(*input, header)) return AbandonOutput(writerPath, CreateResult::kNotIntermediate);
    input.reset();
    return FinishOutput(header, today, status->size, status->modifiedTime, recordNumbers, dates, aligned);
  } catch (...) {
    // Where the writing failed as well (a full disk fails both), its error is the one the caller
    // reports, and the writer file of an intermediate file that is not there is no use to anyone.
    if (!records.WaitForEnd()) return AbandonOutput(writerPath, CreateResult::kCannotOpen);
    blocks_.Discard();
    throw;
  }
}

void CTranDictCreate::StartBuild() {
  blocks_.Discard();
  offsetsOutOfReach_ = false;
  timings_ = BuildTimings{};
}

template <class Source>
CreateResult CTranDictCreate::WriteTree(Source& records, bool recordNumbers, bool dates, bool aligned) {
  const StageClock treeClock;
  TreeResult tree = TreeResult::kOutOfMemory;
  if (auto cutter = std::unique_ptr<TreeCutter<Source>>(
          new (std::nothrow) TreeCutter<Source>(blocks_, records, recordNumbers, dates, aligned))) {
    tree = cutter->Run();
    offsetsOutOfReach_ = cutter->OffsetsOutOfReach();
    rootChecksum_ = cutter->RootChecksum();
  }
  timings_.treeSeconds = treeClock.Seconds();
  return tree == TreeResult::kDone ? CreateResult::kWritten : TreeFailureResult(tree);
}

CreateResult CTranDictCreate::AbandonOutput(const std::string& writerPath, CreateResult result) {
  blocks_.Discard();
  files_.Remove(writerPath);
  return result;
}

CreateResult CTranDictCreate::FinishOutput(std::uint8_t* header, std::uint32_t today, std::uint64_t intermediateSize,
                                           std::int64_t modifiedTime, bool recordNumbers, bool dates, bool aligned) {
  using namespace dictfile;

  // Header: the intermediate file's, retyped and dated. Info block: filled in as we go.
  header[kFileTypeOffset] = kWriterFileType;
  StoreU32(header + kHeaderZero12, 0);
  StoreU32(header + kHeaderZero20, 0);
  StoreU32(header + kDateOffset, today);
  StoreU32(header + kSecondDateOffset, today);
  std::memset(header + kInfoOffset, 0, kInfoSize);
  StoreU32(header + kInfoTag, kWriterInfoTag);
  StoreU32(header + kInfoIntermediateSize, static_cast<std::uint32_t>(intermediateSize));
  StoreU32(header + kInfoRecordNumbersFlag, recordNumbers ? 1 : 0);
  StoreS64(header + kInfoModifiedTime, modifiedTime);
  StoreU32(header + kInfoDatesFlag, dates ? 1 : 0);
  StoreU32(header + kInfoAlignedFlag, aligned ? 1 : 0);

  platform::IFile& output = blocks_.File();
  const std::uint64_t fileLength = output.Length();
  StoreU32(header + kInfoFileLength, static_cast<std::uint32_t>(fileLength));
  const StageClock checksumClock;
  // The checksum needs no memory of its own, so a file never goes out with a checksum that does
  // not match its data.
  StoreU16(header + kInfoChecksum, ChecksumOfOutput());
  timings_.checksumSeconds = checksumClock.Seconds();
  if (offsetsOutOfReach_) header[kFileTypeOffset] = kUnusableWriterFileType;

  output.Seek(0);
  output.Write(header, kHeaderSize + kInfoSize);
  output.Finish();
  blocks_.Close();
  return CreateResult::kWritten;
}

// The checksum the writer checks against (WriterFileChecksum): the data area from offset 640, then
// 256 bytes as a 64 KiB read-back buffer would hold them after reading that area piece by piece
// (the file's bytes 64 KiB before its end, where they lie in the data area, and zeros otherwise).
// The tree blocks were checksummed as they went out, from a zero register; the root table, which
// comes first in the area but was written last, is put in front of them by Crc16Advance, and only
// the 256 bytes are read back.
std::uint16_t CTranDictCreate::ChecksumOfOutput() {
  using namespace dictfile;
  // Everything from offset 1664 to the end of the file went out through the write buffer.
  const std::uint64_t length = kFirstBlockOffset + blocks_.BlocksLength();
  std::uint16_t reg = Crc16Advance(rootChecksum_, blocks_.BlocksLength()) ^ blocks_.BlocksChecksum();
  std::uint8_t tail[kChecksumTailSize] = {};
  if (length + kChecksumTailSize > kChecksumBufferSize + kFirstRecordOffset) {
    // Offset length + i - 65,536 is taken only when it is at least 640.
    const std::uint64_t from = std::max<std::uint64_t>(length, kChecksumBufferSize + kFirstRecordOffset);
    const std::size_t skipped = static_cast<std::size_t>(from - length);
    platform::IFile& output = blocks_.File();
    output.Seek(from - kChecksumBufferSize);
    std::size_t got = skipped;
    while (got < kChecksumTailSize) {
      const std::size_t n = output.Read(tail + got, kChecksumTailSize - got);
      if (n == 0) break;
      got += n;
    }
  }
  return Crc16Update(reg, tail, kChecksumTailSize);
}

}  // namespace lexaport
