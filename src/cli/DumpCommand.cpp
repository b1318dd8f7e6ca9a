// `lexaport dump FILE [--hex]`: one line per entry of a writer dictionary file (".ZQDCX", in file
// order) or an intermediate dictionary file (".zqdct", its records from offset 640 as far as they
// are whole): record number, outline, translation, separated by tabs. With --hex the outline and
// the translation are given as their bytes in hex.

#include "cli/DumpCommand.h"

#include <cstring>
#include <memory>

#include "cli/CommandSupport.h"
#include "rtf/TranslationText.h"
#include "dict/DictionaryFileFormat.h"
#include "dict/IntermediateRecordArea.h"
#include "dict/WriterDictionary.h"
#include "steno/EntryRecord.h"

namespace lexaport::cli {
namespace {

// Bound by CLI11 to FILE and --hex.
struct DumpOptions {
  std::string path;
  bool hex = false;
};

// One line: record number, outline, translation (tab-separated).
void Line(OutputLines& out, std::uint32_t number, const std::uint8_t* key, std::size_t keyLength,
          const std::uint8_t* translation, std::size_t translationLength, bool hex) {
  std::string& line = out.Text();
  line += std::to_string(number);
  line += '\t';
  // Without --hex the key bytes are read as strokes of four bytes each, so a keyLength of 8 gives
  // two strokes.
  line += hex ? HexText(key, keyLength) : OutlineText(key, keyLength / 4);
  line += '\t';
  line += hex ? HexText(translation, translationLength) : TranslationText(translation, translationLength);
  out.EndLine();
}

int DumpIntermediate(const DumpOptions& options, const platform::WholeFile& file) {
  // A file shorter than the fixed header and info block is treated as damaged rather than of the
  // wrong kind, so it gives 1, not 2.
  if (file.size < dictfile::kFirstRecordOffset) {
    ReportError(options.path + " is cut short: " + std::to_string(file.size) +
                " bytes, fewer than the header and info block of an intermediate dictionary file (" +
                std::to_string(dictfile::kFirstRecordOffset) + " bytes)");
    return kExitNegative;
  }
  OutputLines out;
  std::size_t offset = dictfile::kFirstRecordOffset;
  while (offset < file.size) {
    // WholeRecordSize gives the size of the record starting at offset, or 0 when the bytes left do
    // not hold a whole one, which ends the walk.
    const std::size_t size = WholeRecordSize(file.bytes.get() + offset, file.size - offset);
    if (size == 0) break;
    const EntryRecordView record(file.bytes.get() + offset);
    Line(out, record.Number(), record.Strokes(), 4 * static_cast<std::size_t>(record.StrokeCount()),
             record.Translation(), static_cast<std::size_t>(record.TranslationLength()), options.hex);
    offset += size;
  }
  // Flushed before any error so the entries read before the damage come out first; ReportError
  // flushes Out but not this buffer.
  out.Flush();
  // Stopping short of the end means trailing bytes that are not a whole record; their count and
  // offset are reported.
  if (offset < file.size) {
    ReportError(options.path + ": " + std::to_string(file.size - offset) + " bytes at offset " +
                std::to_string(offset) + " do not hold a whole record");
    return kExitNegative;
  }
  return kExitOk;
}

int DumpWriter(const DumpOptions& options, const platform::WholeFile& file) {
  const WriterDictionary dictionary(file.bytes.get(), file.size);
  const std::vector<std::string> problems = dictionary.HeaderProblems();
  // Every header problem is listed on its own indented line, and no entry is printed.
  if (!problems.empty()) {
    std::string text = options.path + " is not a sound writer dictionary file:";
    for (const std::string& problem : problems) text += "\n  " + problem;
    ReportError(text);
    return kExitNegative;
  }
  OutputLines out;
  // Counts the entries visited; the count numbers entries that carry no record number and says in
  // the error message where a damaged tree broke off.
  std::uint32_t position = 0;
  std::string problem;
  // ForEachEntry returns false when the tree is damaged and puts the reason in `problem`; entries
  // before the damage are still printed.
  const bool sound = dictionary.ForEachEntry(
      [&](const WriterEntry& entry) {
        ++position;  // stands in for the record number when the file carries none
        Line(out, entry.hasRecordNumber ? entry.recordNumber : position, entry.key,
                 static_cast<std::size_t>(entry.keyLength), entry.translation, entry.translationLength, options.hex);
      },
      &problem);
  out.Flush();
  if (!sound) {
    ReportError(options.path + ": the tree is damaged after entry " + std::to_string(position) + ": " + problem);
    return kExitNegative;
  }
  return kExitOk;
}

int Dump(const DumpOptions& options) {
  platform::WholeFile file;
  if (!ReadInputFile(options.path, file)) return kExitError;
  // The signature is checked before the type byte; a file too short to hold the signature counts
  // as unsigned and gives 2.
  const bool signed_ = file.size >= dictfile::kSignatureSize &&
                       std::memcmp(file.bytes.get(), dictfile::kSignature, dictfile::kSignatureSize) == 0;
  if (!signed_) {
    ReportError(options.path + " is not a dictionary file (no \"ZQCAT32\" signature)");
    return kExitError;
  }
  // A signed file that ends at or before the type byte is cut short and gives status 1.
  if (file.size <= dictfile::kFileTypeOffset) {
    ReportError(options.path + " is cut short: " + std::to_string(file.size) +
                " bytes, too few to say which kind of dictionary file it is");
    return kExitNegative;
  }
  // Only the intermediate type byte selects the record walk; any other value goes to the writer
  // reader, whose header checks judge it.
  if (file.bytes[dictfile::kFileTypeOffset] == dictfile::kIntermediateFileType) return DumpIntermediate(options, file);
  return DumpWriter(options, file);
}

}  // namespace

void AddDumpCommand(CLI::App& app) {
  auto options = std::make_shared<DumpOptions>();
  CLI::App* command = AddCommand(
      app, "dump", "Print every entry of a writer (.ZQDCX) or intermediate (.zqdct) dictionary file",
      "One line per entry: record number, outline, translation (tab-separated), in file order.\n"
      "A damaged file gives exit status 1 after the entries before the damage.");
  command->add_option("FILE", options->path, "The dictionary file")->required();
  command->add_flag("--hex", options->hex, "Show the outline and the translation as hex bytes");
  command->callback([options] { RunCommand([&] { return Dump(*options); }); });
}

}  // namespace lexaport::cli
