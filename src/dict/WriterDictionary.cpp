/*
 * Reads a writer dictionary file held in memory. The constructor takes the header and info block
 * fields, HeaderProblems checks them against the file and its checksum, Lookup follows one key
 * from the root table through index nodes to a leaf bucket or a terminal entry, and Walk and
 * ForEachEntry run a TreeWalk over every block. TreeWalk and Lookup decode blocks through the same
 * helpers (DecodeBlockHead, ChildOffset, ReadKeyRest, ReadPayload), so both read child offsets in
 * 4-byte units in aligned files and in bytes otherwise. The walk reports each fault to a
 * WriterTreeVisitor and stops at the first one it cannot step past.
 */
#include "dict/WriterDictionary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dict/Crc16.h"
#include "dict/IntermediateRecordArea.h"
#include "support/ByteOrder.h"

namespace lexaport {
namespace {

using namespace dictfile;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a 256-byte buffer; vsnprintf cuts longer text short, so a message over 255
// characters is truncated.
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Casts to the type that %llu expects, since std::uint64_t need not be unsigned long long.
unsigned long long U(std::uint64_t v) { return static_cast<unsigned long long>(v); }

// Reads one entry payload at `pos`; false when it runs past the end of the file.
bool ReadPayload(const std::uint8_t* f, std::size_t size, std::size_t& pos, bool recordNumbers, bool dates,
                 WriterEntry& entry) {
  // Each check compares the bytes left (size - pos) with the field's length instead of adding to
  // pos, so nothing can overflow; this needs pos <= size, which every caller keeps. Example: with
  // record numbers and dates, a translation of 5 bytes makes a payload of 2 + 4 + 12 + 5 = 23
  // bytes.
  if (size - pos < 2) return false;
  entry.translationLength = LoadU16(f + pos);
  pos += 2;
  entry.hasRecordNumber = recordNumbers;
  entry.hasDates = dates;
  if (recordNumbers) {
    if (size - pos < 4) return false;
    entry.recordNumber = LoadU32(f + pos);
    pos += 4;
  }
  if (dates) {
    if (size - pos < 12) return false;
    entry.secondDate = LoadU32(f + pos);
    entry.creationDate = LoadU32(f + pos + 4);
    entry.reserved = LoadU32(f + pos + 8);
    pos += 12;
  }
  if (size - pos < entry.translationLength) return false;
  // The translation is a pointer into the file's bytes, so the entry is usable only while those
  // bytes are.
  entry.translation = f + pos;
  pos += entry.translationLength;
  return true;
}

// A tree block as its head word describes it; the walk and the lookup decode blocks through
// this and the readers below alone.
struct BlockHead {
  bool leaf = false;
  bool terminal = false;  // bit 14: an index node holds an entry of its own after its children
  int entries = 0;        // of a leaf bucket
  int children = 0;       // of an index node; negative in a head that counts none but an entry
};

// In a leaf the count is its entries; in an index node it is the child entries plus one when the
// terminal bit is set, since the node's own entry is counted too. Example: a terminal node with
// count 3 has 2 children, and a terminal node with count 0 gives -1, which the walk and the lookup
// reject.
BlockHead DecodeBlockHead(std::uint16_t head) {
  BlockHead block;
  const int count = head & kHeadCountMask;
  block.leaf = (head & kLeafBucketBit) != 0;
  block.terminal = (head & kTerminalBit) != 0;
  if (block.leaf) {
    block.entries = count;
  } else {
    block.children = count - (block.terminal ? 1 : 0);
  }
  return block;
}

// The offset a child entry (of the root table or of an index node) leads to.
std::uint64_t ChildOffset(const std::uint8_t* child, std::uint64_t unit) {
  // Byte 0 of a child entry is its key byte and the next three a 24-bit offset counted in `unit`
  // bytes: a stored value of 256 leads to offset 256 in byte mode and 1024 in aligned mode.
  return static_cast<std::uint64_t>(LoadU24(child + 1)) * unit;
}

// The rest of a leaf entry's key at `pos`: its length byte, then that many bytes.
struct KeyRest {
  int length = -1;  // -1: the length byte lies past the end of the file
  const std::uint8_t* bytes = nullptr;
  bool whole = false;  // the bytes are all within the file; `pos` has moved past them
};

KeyRest ReadKeyRest(const std::uint8_t* f, std::size_t size, std::size_t& pos) {
  KeyRest rest;
  // With pos < size the length byte can be read; `whole` compares the length with the bytes after
  // it without adding, and pos moves only when they are all there.
  if (pos >= size) return rest;
  rest.length = f[pos];
  rest.bytes = f + pos + 1;
  rest.whole = size - (pos + 1) >= static_cast<std::size_t>(rest.length);
  if (rest.whole) pos += 1 + static_cast<std::size_t>(rest.length);
  return rest;
}

// The walk of the whole tree. Blocks must come one after another in post-order: `next_` is where
// the next block to be completed has to start, and every block is checked against it when it is
// completed (after its children). Each call of Block therefore either completes a block, moving
// `next_` on, or ends the walk, so the work is linear in the size of the file.
class TreeWalk {
 public:
  TreeWalk(const WriterDictionary& dictionary, WriterTreeVisitor& visitor)
      : f_(dictionary.Bytes()),
        size_(dictionary.Size()),
        unit_(dictionary.Aligned() ? 4 : 1),
        aligned_(dictionary.Aligned()),
        recordNumbers_(dictionary.RecordNumbers()),
        dates_(dictionary.Dates()),
        visitor_(visitor) {}

  // Root entries go from byte 255 down to 0 because entries must come in descending key order and
  // blocks in post-order, so the subtree of the highest first byte lies at the lowest offsets and
  // is walked first.
  bool Run() {
    if (size_ < kFirstBlockOffset) return Fatal(Format("the file is %llu bytes long, too short for a root table", U(size_)));
    bool any = false;
    for (int b = 255; b >= 0; --b) {
      const std::uint8_t* root = f_ + kRootTableOffset + static_cast<std::size_t>(b) * kChildEntrySize;
      // An all-zero entry marks a first byte with no keys.
      if (LoadU32(root) == 0) continue;
      any = true;
      if (root[0] != 0) Problem(Format("root table entry %d has key byte %d instead of 0", b, root[0]));
      key_[0] = static_cast<std::uint8_t>(b);
      const std::uint64_t offset = ChildOffset(root, unit_);
      // The file size stands in as the parent offset, so a root child may point anywhere before
      // the end of the file.
      if (!Child(offset, size_, 1, Format("root table entry %d", b))) return false;
    }
    if (!any) Problem("the root table is empty: the dictionary holds no entries");
    // Every byte from kFirstBlockOffset to the end must belong to a walked block; an empty root
    // table passes only when the file ends at kFirstBlockOffset.
    if (next_ != size_) {
      return Fatal(Format("the blocks end at offset %llu but the file is %llu bytes long", U(next_), U(size_)));
    }
    // Faults passed to Problem let the walk go on but make the result false.
    return sound_;
  }

 private:
  void Problem(const std::string& text) {
    sound_ = false;
    visitor_.OnProblem(text);
  }
  bool Fatal(const std::string& text) {
    Problem(text);
    return false;
  }

  // Checks a child entry's offset and walks the block it leads to (at `depth`).
  bool Child(std::uint64_t offset, std::uint64_t parent, int depth, const std::string& what) {
    // Children lie before their parent, as post-order writes them, and not among blocks already
    // walked; since the parent lies below the file size, these two checks keep every offset inside
    // the file before Block reads it.
    if (offset >= parent) {
      return Fatal(Format("%s points to offset %llu, not before the block that refers to it (%llu)", what.c_str(),
                          U(offset), U(parent)));
    }
    if (offset < next_) {
      return Fatal(Format("%s points to offset %llu, inside blocks already walked (they end at %llu)", what.c_str(),
                          U(offset), U(next_)));
    }
    return Block(static_cast<std::size_t>(offset), depth);
  }

  // Walks the block at `offset`, reached after `depth` key bytes (key_[0..depth-1]).
  bool Block(std::size_t offset, int depth) {
    // Block is entered only with offset below the file size, so this subtraction cannot wrap.
    if (size_ - offset < 2) return Fatal(Format("the block at %llu runs past the end of the file", U(offset)));
    const BlockHead head = DecodeBlockHead(LoadU16(f_ + offset));
    std::size_t pos = offset + 2;

    if (head.leaf) {
      // A leaf has no children, so it must begin exactly where the last completed block ended.
      if (offset != next_) return Misplaced(offset);
      if (head.terminal) Problem(Format("leaf bucket at %llu has bit 14 set in its head word", U(offset)));
      // An out-of-range count is still walked, so a bucket of 0 entries completes with only its
      // head word.
      if (head.entries < 1 || head.entries > kMaxBucketEntries) {
        Problem(Format("leaf bucket at %llu holds %d entries (1 to 6 allowed)", U(offset), head.entries));
      }
      for (int i = 0; i < head.entries; ++i) {
        const KeyRest rest = ReadKeyRest(f_, size_, pos);
        if (rest.length < 0) return Fatal(Format("leaf bucket at %llu runs past the end of the file", U(offset)));
        // The length is checked before the bytes' presence, so an overlong key is reported as
        // such; passing it bounds the two copies below to kMaxKeyBytes.
        if (depth + rest.length > kMaxKeyBytes) {
          return Fatal(Format("leaf bucket at %llu: entry %d has a key of %d bytes (at most 64)", U(offset), i + 1,
                              depth + rest.length));
        }
        if (!rest.whole) return Fatal(Format("leaf bucket at %llu runs past the end of the file", U(offset)));
        WriterEntry entry;
        // A full key is the path of key bytes that led to this bucket followed by the rest stored
        // in it. Example: reached through two key bytes (depth 2), a rest of 2 bytes gives a
        // 4-byte key.
        std::memcpy(entry.key, key_, static_cast<std::size_t>(depth));
        std::memcpy(entry.key + depth, rest.bytes, static_cast<std::size_t>(rest.length));
        entry.keyLength = depth + rest.length;
        if (!ReadPayload(f_, size_, pos, recordNumbers_, dates_, entry)) {
          return Fatal(Format("leaf bucket at %llu runs past the end of the file", U(offset)));
        }
        entry.blockOffset = offset;
        Emit(entry);
      }
      return Complete(offset, pos);
    }

    const bool terminal = head.terminal;
    const int children = head.children;
    // Bounds the recursion and the index into key_ written below for each child.
    if (depth > kMaxIndexDepth) {
      return Fatal(Format("index node at %llu lies at depth %d (index nodes lie below depth 64)", U(offset), depth));
    }
    // A negative count comes from a terminal head that counts no children.
    if (children > kMaxChildEntries || children < 0) {
      return Fatal(Format("index node at %llu has a head word counting %d child entries", U(offset), children));
    }
    if (children == 0) Problem(Format("index node at %llu has no child entries", U(offset)));
    // Divides rather than multiplying, so a huge count cannot overflow the product.
    if ((size_ - pos) / kChildEntrySize < static_cast<std::size_t>(children)) {
      return Fatal(Format("index node at %llu runs past the end of the file", U(offset)));
    }
    const std::size_t table = pos;
    pos += static_cast<std::size_t>(children) * kChildEntrySize;
    for (int i = 0; i < children; ++i) {
      const std::uint8_t* child = f_ + table + static_cast<std::size_t>(i) * kChildEntrySize;
      // Child key bytes must fall strictly from one entry to the next, matching the descending
      // order of the walk; a fault here is reported but the walk goes on.
      if (i > 0 && child[0] >= child[-static_cast<int>(kChildEntrySize)]) {
        Problem(Format("index node at %llu: child entry %d (key byte %d) does not follow a higher key byte",
                       U(offset), i + 1, child[0]));
      }
      key_[depth] = child[0];
      const std::uint64_t target = ChildOffset(child, unit_);
      if (!Child(target, offset, depth + 1, Format("child entry %d of the index node at %llu", i + 1, U(offset)))) {
        return false;
      }
    }
    // An index node is checked against the expected position only after its children, because in
    // post-order it follows them; its own entry is likewise emitted after theirs.
    if (offset != next_) return Misplaced(offset);
    if (terminal) {
      WriterEntry entry;
      // A terminal node's entry has as its key exactly the path that led to the node, `depth`
      // bytes long.
      std::memcpy(entry.key, key_, static_cast<std::size_t>(depth));
      entry.keyLength = depth;
      if (!ReadPayload(f_, size_, pos, recordNumbers_, dates_, entry)) {
        return Fatal(Format("index node at %llu runs past the end of the file", U(offset)));
      }
      entry.blockOffset = offset;
      entry.terminal = true;
      Emit(entry);
    }
    return Complete(offset, pos);
  }

  bool Misplaced(std::size_t offset) {
    return Fatal(Format("the block at %llu does not follow the block before it in post-order (expected at %llu)",
                        U(offset), U(next_)));
  }

  // The block at `offset` ends at `end`: skip its padding and move on.
  bool Complete(std::size_t offset, std::size_t end) {
    // In aligned mode the end rounds up to a multiple of 4, and those bytes must exist and be
    // zero. Example: a block ending at 1671 is padded to 1672, and the next block must start
    // there.
    if (aligned_) {
      const std::size_t padded = (end + 3) & ~std::size_t{3};
      if (padded > size_) return Fatal(Format("the padding of the block at %llu runs past the end of the file", U(offset)));
      for (std::size_t i = end; i < padded; ++i) {
        if (f_[i] != 0) {
          Problem(Format("the padding of the block at %llu is not zero", U(offset)));
          break;
        }
      }
      end = padded;
    }
    next_ = end;
    return true;
  }

  void Emit(const WriterEntry& entry) {
    // Every entry, from leaf buckets and terminal nodes alike, is checked here: its key length
    // must be a multiple of 4 from 4 up, and its key must lie strictly below the one emitted
    // before it.
    if (entry.keyLength < 4 || entry.keyLength % 4 != 0) {
      Problem(Format("the entry in the block at %llu has a key of %d bytes (a multiple of 4, 4 to 64)",
                     U(entry.blockOffset), entry.keyLength));
    }
    if (havePrevious_) {
      const int order = CompareKeys(entry.key, static_cast<std::size_t>(entry.keyLength), previousKey_,
                                    static_cast<std::size_t>(previousLength_));
      if (order == 0) Problem(Format("the entry in the block at %llu repeats the key before it", U(entry.blockOffset)));
      if (order > 0) {
        Problem(Format("the entry in the block at %llu is out of order: its key is above the one before it",
                       U(entry.blockOffset)));
      }
    }
    // The key is kept even when faulty, so each entry is compared only with the one directly
    // before it.
    std::memcpy(previousKey_, entry.key, static_cast<std::size_t>(entry.keyLength));
    previousLength_ = entry.keyLength;
    havePrevious_ = true;
    visitor_.OnEntry(entry);
  }

  const std::uint8_t* f_;
  std::size_t size_;
  unsigned unit_;
  bool aligned_;
  bool recordNumbers_;
  bool dates_;
  WriterTreeVisitor& visitor_;
  std::size_t next_ = kFirstBlockOffset;
  bool sound_ = true;
  // The key bytes of the path from the root to the block being walked; key_[d] is overwritten each
  // time a child at depth d is entered.
  std::uint8_t key_[kMaxKeyBytes] = {};
  std::uint8_t previousKey_[kMaxKeyBytes] = {};
  int previousLength_ = 0;
  bool havePrevious_ = false;
};

}  // namespace

WriterDictionary::WriterDictionary(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {
  // A file shorter than kFirstRecordOffset leaves info_ as it was default-constructed.
  if (size_ < kFirstRecordOffset) return;
  const std::uint8_t* f = bytes_;
  info_.formatNumber = LoadU32(f + kFormatNumberOffset);
  info_.buildDate = LoadU32(f + kDateOffset);
  info_.secondBuildDate = LoadU32(f + kSecondDateOffset);
  info_.fileType = f[kFileTypeOffset];
  info_.infoTag = LoadU32(f + kInfoTag);
  info_.intermediateSize = LoadU32(f + kInfoIntermediateSize);
  info_.recordNumbersFlag = LoadU32(f + kInfoRecordNumbersFlag);
  info_.fileLength = LoadU32(f + kInfoFileLength);
  info_.checksum = LoadU16(f + kInfoChecksum);
  info_.modifiedTime = LoadS64(f + kInfoModifiedTime);
  info_.datesFlag = LoadU32(f + kInfoDatesFlag);
  info_.alignedFlag = LoadU32(f + kInfoAlignedFlag);
}

std::vector<std::string> WriterDictionary::HeaderProblems() const {
  std::vector<std::string> problems;
  // An intermediate file is recognised by its type byte and signature and reported alone, without
  // the checks below.
  if (size_ > kFileTypeOffset && bytes_[kFileTypeOffset] == kIntermediateFileType &&
      std::memcmp(bytes_, kSignature, kSignatureSize) == 0) {
    problems.push_back("file type 3: an intermediate dictionary file, not a writer dictionary file");
    return problems;
  }
  // A file shorter than kFirstBlockOffset has no complete root table, so nothing else is checked;
  // past this point every fault found is collected, not only the first.
  if (size_ < kFirstBlockOffset) {
    problems.push_back(Format("the file is %llu bytes long, shorter than any writer dictionary file (%llu bytes)",
                              U(size_), U(kFirstBlockOffset)));
    return problems;
  }
  const std::uint8_t* f = bytes_;
  if (std::memcmp(f, kSignature, kSignatureSize) != 0) {
    problems.push_back("the file does not begin with the signature \"ZQCAT32\"");
  }
  if (info_.formatNumber != kFormatNumber) {
    problems.push_back(Format("the header's format number is %u instead of 2", info_.formatNumber));
  }
  if (LoadU32(f + kHeaderZero12) != 0 || LoadU32(f + kHeaderZero20) != 0) {
    problems.push_back("the header fields at offsets 12 and 20 are not zero");
  }
  if (info_.buildDate != info_.secondBuildDate) {
    problems.push_back(Format("the header's two build dates differ (%u and %u)", info_.buildDate, info_.secondBuildDate));
  }
  if (info_.fileType == kUnusableWriterFileType) {
    problems.push_back(
        "file type 0: a byte-mode build that outgrew 24-bit offsets; it must be rebuilt in aligned mode");
  } else if (info_.fileType != kWriterFileType) {
    problems.push_back(Format("file type %u instead of 4", info_.fileType));
  }
  if (info_.infoTag != kWriterInfoTag) {
    problems.push_back(Format("the info block begins with %u instead of 3", info_.infoTag));
  }
  if (info_.recordNumbersFlag > 1) problems.push_back(Format("record numbers flag %u (0 or 1)", info_.recordNumbersFlag));
  if (info_.datesFlag > 1) problems.push_back(Format("dates flag %u (0 or 1)", info_.datesFlag));
  if (info_.alignedFlag > 1) problems.push_back(Format("aligned flag %u (0 or 1)", info_.alignedFlag));
  if (info_.fileLength != static_cast<std::uint32_t>(size_)) {
    problems.push_back(Format("the info block records a length of %u bytes, the file has %llu", info_.fileLength,
                              U(size_)));
  }
  // The pad after the checksum and every byte from kInfoReservedStart up to kFirstRecordOffset
  // must be zero.
  bool reservedClear = LoadU16(f + kInfoChecksumPad) == 0;
  for (std::size_t i = kInfoReservedStart; i < kFirstRecordOffset; ++i) reservedClear = reservedClear && f[i] == 0;
  if (!reservedClear) problems.push_back("reserved bytes of the info block are not zero");
  if (info_.alignedFlag == 1 && size_ % 4 != 0) {
    problems.push_back(Format("an aligned file of %llu bytes, not a multiple of 4", U(size_)));
  }
  // The checksum is computed over the file's bytes by WriterFileChecksum and compared with the
  // stored one, whatever the other checks found.
  const std::uint16_t actual = WriterFileChecksum(f, size_);
  if (actual != info_.checksum) {
    problems.push_back(Format("checksum mismatch: the info block holds 0x%04X, the data gives 0x%04X", info_.checksum,
                              actual));
  }
  return problems;
}

// Follows one key without walking the tree: the first key byte picks a root entry, each index node
// is searched for the next key byte, and the search ends in a leaf bucket compared entry by entry
// on the rest of the key, or at a terminal index node whose path is the whole key. It checks only
// that its reads stay within the file, not the block order.
bool WriterDictionary::Lookup(const std::uint8_t* key, std::size_t keyLength, WriterEntry& out) const {
  if (keyLength < 1 || keyLength > static_cast<std::size_t>(kMaxKeyBytes) || size_ < kFirstBlockOffset) return false;
  const std::uint64_t unit = Aligned() ? 4 : 1;
  const std::uint8_t* root = bytes_ + kRootTableOffset + static_cast<std::size_t>(key[0]) * kChildEntrySize;
  // An empty root entry gives offset 0, which the check below rejects as lying before
  // kFirstBlockOffset.
  std::uint64_t offset = ChildOffset(root, unit);
  std::size_t depth = 1;
  for (;;) {
    // Every offset, also one taken from a child entry, is bounded here before its head word is
    // read.
    if (offset < kFirstBlockOffset || offset >= size_ || size_ - offset < 2) return false;
    const auto block = static_cast<std::size_t>(offset);
    const BlockHead head = DecodeBlockHead(LoadU16(bytes_ + block));
    std::size_t pos = block + 2;
    if (head.leaf) {
      for (int i = 0; i < head.entries; ++i) {
        const KeyRest rest = ReadKeyRest(bytes_, size_, pos);
        if (!rest.whole) return false;
        const auto restLength = static_cast<std::size_t>(rest.length);
        // The payload is read even when the key does not match, since it must be skipped to reach
        // the next entry.
        const bool match = depth + restLength == keyLength && std::memcmp(rest.bytes, key + depth, restLength) == 0;
        WriterEntry entry;
        if (!ReadPayload(bytes_, size_, pos, RecordNumbers(), Dates(), entry)) return false;
        if (match) {
          std::memcpy(entry.key, key, keyLength);
          entry.keyLength = static_cast<int>(keyLength);
          entry.blockOffset = block;
          out = entry;
          return true;
        }
      }
      return false;
    }
    const bool terminal = head.terminal;
    const int children = head.children;
    if (children < 0 || (size_ - pos) / kChildEntrySize < static_cast<std::size_t>(children)) return false;
    // The key ends at this index node: only a terminal node holds an entry for it, stored after
    // its child entries.
    if (depth == keyLength) {
      if (!terminal) return false;
      pos += static_cast<std::size_t>(children) * kChildEntrySize;
      WriterEntry entry;
      if (!ReadPayload(bytes_, size_, pos, RecordNumbers(), Dates(), entry)) return false;
      std::memcpy(entry.key, key, keyLength);
      entry.keyLength = static_cast<int>(keyLength);
      entry.blockOffset = block;
      entry.terminal = true;
      out = entry;
      return true;
    }
    std::uint64_t next = 0;
    for (int i = 0; i < children; ++i) {
      const std::uint8_t* child = bytes_ + pos + static_cast<std::size_t>(i) * kChildEntrySize;
      if (child[0] == key[depth]) {
        next = ChildOffset(child, unit);
        break;
      }
    }
    // A child entry whose stored offset is 0 counts as missing, the same as no child with this key
    // byte.
    if (next == 0) return false;
    offset = next;
    // depth grows with each index node and the search stops once it equals keyLength, so it ends
    // even if child offsets lead round in a loop.
    ++depth;
  }
}

bool WriterDictionary::Walk(WriterTreeVisitor& visitor) const { return TreeWalk(*this, visitor).Run(); }

// The result is the walk's: false after any problem, also one that let the walk go on.
bool WriterDictionary::ForEachEntry(const std::function<void(const WriterEntry&)>& onEntry,
                                    std::string* problem) const {
  // Entries are passed on only up to the first fault, since what follows it cannot be trusted.
  class Collector final : public WriterTreeVisitor {
   public:
    Collector(const std::function<void(const WriterEntry&)>& f, std::string* p) : f_(f), p_(p) {}
    void OnEntry(const WriterEntry& entry) override {
      if (!failed_) f_(entry);
    }
    void OnProblem(const std::string& text) override {
      // Only the first problem's text is kept.
      if (!failed_ && p_ != nullptr) *p_ = text;
      failed_ = true;
    }

   private:
    const std::function<void(const WriterEntry&)>& f_;
    std::string* p_;
    bool failed_ = false;
  };
  Collector collector(onEntry, problem);
  return Walk(collector);
}

}  // namespace lexaport
