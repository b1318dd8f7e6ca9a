/*
 * `lexaport entries` reads an RTF/CRE dictionary whole and parses it with CRtfDictionaryReader. It
 * then prints one of three things: one line per entry record in reading order followed by a count,
 * the same records as hex bytes, or a summary of totals and flag counts. Lines gather in
 * OutputLines and reach standard output when it flushes, at the latest when it is destroyed at the
 * end of each print function.
 */
#include "cli/EntriesCommand.h"

#include <CLI/CLI.hpp>

#include <array>
#include <memory>
#include <string>

#include "cli/CommandSupport.h"
#include "platform/Native.h"
#include "rtf/CatSystem.h"
#include "rtf/RtfDictionaryReader.h"
#include "rtf/TranslationText.h"
#include "steno/EntryRecord.h"

namespace lexaport::cli {
namespace {

struct EntriesOptions {
  std::string path;
  bool hex = false;
  bool summary = false;
};

// Four upper-case hex digits: flags 0x1A gives "0x001A".
void AppendFlags(std::string& out, std::uint16_t flags) { out += Format("0x%04X", flags); }

void PrintEntries(const CRtfDictionaryReader& reader, bool hex) {
  OutputLines out;
  std::string outline;
  for (std::uint32_t i = 0; i < reader.EntryCount(); ++i) {
    const EntryRecordView v = reader.Entry(i);
    std::string& line = out.Text();
    line += std::to_string(v.Number());
    line += '\t';
    // The hex form has no flags column and no closing count.
    if (hex) {
      AppendHex(line, v.Strokes(), 4 * static_cast<std::size_t>(v.StrokeCount()));
      line += '\t';
      AppendHex(line, v.Translation(), static_cast<std::size_t>(v.TranslationLength()));
    } else {
      // Outline text comes from the reader's own steno layout, not the static one behind
      // OutlineText.
      reader.StenoKeys().OutlineToText(v.Strokes(), v.StrokeCount(), outline);
      line += outline;
      line += '\t';
      AppendFlags(line, v.Flags());
      line += '\t';
      AppendTranslationText(line, v.Translation(), static_cast<std::size_t>(v.TranslationLength()));
    }
    out.EndLine();
  }
  if (!hex) {
    // The count line ends the text output: 1 gives "1 entry", any other count "N entries".
    out.Text() += std::to_string(reader.EntryCount()) + (reader.EntryCount() == 1 ? " entry" : " entries");
    out.EndLine();
  }
}

void PrintSummary(const CRtfDictionaryReader& reader, const std::string& path) {
  // Each flag bit with its meaning, in the order printed; an entry is counted under every bit it
  // has set.
  static constexpr struct {
    std::uint16_t bit;
    const char* meaning;
  } kFlags[] = {
      {entryflag::kHasUpper, "has an upper-case letter"},
      {entryflag::kAllUpper, "all letters upper case"},
      {entryflag::kSeveralWords, "more than one word"},
      {entryflag::kAlternatives, "alternatives or conflict"},
      {entryflag::kSingleChoiceConflict, "single-choice conflict"},
      {entryflag::kDigit, "has a digit"},
      {entryflag::kPunctuation, "has punctuation"},
      {entryflag::kControlCode, "has control codes"},
      {entryflag::kBlockType7, "block of type 7"},
      {entryflag::kHeaderBlock, "header code block"},
  };
  std::array<std::uint32_t, std::size(kFlags)> flagCounts{};
  std::uint64_t strokes = 0;
  std::uint32_t multiStroke = 0;
  std::uint64_t translationBytes = 0;
  for (std::uint32_t i = 0; i < reader.EntryCount(); ++i) {
    const EntryRecordView v = reader.Entry(i);
    strokes += static_cast<std::uint64_t>(v.StrokeCount());
    if (v.StrokeCount() > 1) ++multiStroke;
    translationBytes += static_cast<std::uint64_t>(v.TranslationLength());
    for (std::size_t f = 0; f < std::size(kFlags); ++f) {
      if ((v.Flags() & kFlags[f].bit) != 0) ++flagCounts[f];
    }
  }

  OutputLines out;
  // The whole summary is built in one line buffer without EndLine; the OutputLines destructor
  // writes it out.
  std::string& s = out.Text();
  s += path + "\n";
  s += "  entries            " + std::to_string(reader.EntryCount()) + "\n";
  s += "  strokes            " + std::to_string(strokes) + " (" + std::to_string(multiStroke) +
       " multi-stroke outlines)\n";
  s += "  translation bytes  " + std::to_string(translationBytes) + "\n";
  s += "  CAT system         ";
  s += CatSystemName(reader.CatSystemCode());
  s += " (code " + std::to_string(reader.CatSystemCode()) + ")";
  // The CAT system's own text is added in quotes only when it is not empty.
  if (!reader.CatSystemText().empty()) {
    s += " \"";
    s += reader.CatSystemText();
    s += "\"";
  }
  s += "\n  flags\n";
  for (std::size_t f = 0; f < std::size(kFlags); ++f) {
    // Meanings are padded to 26 columns so the counts line up.
    s += Format("    0x%04X %-26s %u\n", kFlags[f].bit, kFlags[f].meaning, flagCounts[f]);
  }
}

int RunEntries(const EntriesOptions& options) {
  platform::WholeFile file;
  if (!ReadInputFile(options.path, file)) return kExitError;

  // The reader takes the local date from the system clock when it is constructed.
  CRtfDictionaryReader reader(platform::SystemClock().LocalDate());
  // Buffers are sized from the file size before parsing; a failed allocation or a parse that stops
  // before kEnd is reported as a lack of memory, with status 1.
  if (!reader.PrepareBuffers(file.size) || reader.ReadDictionary(file.bytes.get()) != ParseResult::kEnd) {
    ReportError("not enough memory to read \"" + options.path + "\"");
    return kExitNegative;
  }
  if (options.summary) {
    PrintSummary(reader, options.path);
  } else {
    PrintEntries(reader, options.hex);
  }
  return kExitOk;
}

}  // namespace

void AddEntriesCommand(CLI::App& app) {
  auto options = std::make_shared<EntriesOptions>();
  CLI::App* command = AddCommand(
      app, "entries", "Print the entry records read from an RTF/CRE dictionary, in reading order, then their count",
      "");
  command->add_option("FILE", options->path, "RTF/CRE dictionary file")->required();
  CLI::Option* hex =
      command->add_flag("--hex", options->hex, "One tab-separated line per record: number, stroke bytes, translation bytes");
  CLI::Option* summary =
      command->add_flag("--summary", options->summary, "Only the counts: entries, strokes, CAT system, flags");
  // CLI11 refuses --hex and --summary together, which makes RunCommandLine return 64.
  hex->excludes(summary);
  command->callback([options] { RunCommand([&] { return RunEntries(*options); }); });
}

}  // namespace lexaport::cli
