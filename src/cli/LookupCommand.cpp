// `lexaport lookup FILE.ZQDCX OUTLINE`: looks the outline ("STKPW/-T") up in a writer dictionary
// file the way the writer does and prints its translation, or "not found".

#include "cli/LookupCommand.h"

#include <memory>

#include "cli/CommandSupport.h"
#include "rtf/TranslationText.h"
#include "dict/WriterDictionary.h"

namespace lexaport::cli {
namespace {

struct LookupOptions {
  std::string path;
  std::string outline;
  bool hex = false;
};

int Lookup(const LookupOptions& options) {
  std::vector<std::uint8_t> key;
  if (!ParseOutline(options.outline, key)) {
    ReportError("\"" + options.outline + "\" is not an outline of 1 to 16 strokes");
    return kExitUsage;
  }
  platform::WholeFile file;
  if (!ReadInputFile(options.path, file)) return kExitError;
  const WriterDictionary dictionary(file.bytes.get(), file.size);
  const std::vector<std::string> problems = dictionary.HeaderProblems();
  if (!problems.empty()) {
    std::string text = options.path + " is not a sound writer dictionary file:";
    for (const std::string& problem : problems) text += "\n  " + problem;
    ReportError(text);
    return kExitError;
  }
  WriterEntry entry;
  if (!dictionary.Lookup(key.data(), key.size(), entry)) {
    Out() << "not found\n";
    return kExitNegative;
  }
  Out() << (options.hex ? HexText(entry.translation, entry.translationLength)
                            : TranslationText(entry.translation, entry.translationLength))
            << '\n';
  return kExitOk;
}

}  // namespace

void AddLookupCommand(CLI::App& app) {
  auto options = std::make_shared<LookupOptions>();
  CLI::App* command =
      AddCommand(app, "lookup", "Print the translation of an outline in a writer dictionary file",
                 "Prints the translation, or \"not found\" with exit status 1. A damaged file gives 2,\n"
                 "so that it is never taken for a missing outline.");
  command->add_option("FILE", options->path, "The writer dictionary file (.ZQDCX)")->required();
  command->add_option("OUTLINE", options->outline, "Strokes in steno notation separated by '/', e.g. STKPW/-T")
      ->required();
  command->add_flag("--hex", options->hex, "Show the translation as hex bytes");
  command->callback([options] { RunCommand([&] { return Lookup(*options); }); });
}

}  // namespace lexaport::cli
