// `lexaport lookup FILE.ZQDCX OUTLINE`: looks the outline ("STKPW/-T") up in a writer dictionary
// file the way the writer does and prints its translation, or "not found". FILE may also be a
// writer memory image: the outline is then looked up in the personal dictionary inside it, or in
// job dictionary N (--job N).

#include "cli/LookupCommand.h"

#include <memory>
#include <string_view>

#include "cli/CommandSupport.h"
#include "rtf/TranslationText.h"
#include "dict/WriterDictionary.h"
#include "writer/WriterValidation.h"

namespace lexaport::cli {
namespace {

struct LookupOptions {
  std::string path;
  std::string outline;
  bool hex = false;
  int job = 0;  // 0: the personal dictionary of an image
};

// A memory image has the dictionary area's size; a writer file of that size still begins with
// its own signature.
bool IsMemoryImage(const platform::WholeFile& file) {
  static constexpr char kSignature[] = "ZQCAT32";
  return file.size == writer::kFlashSize &&
         std::string_view(reinterpret_cast<const char*>(file.bytes.get()), sizeof kSignature) !=
             std::string_view(kSignature, sizeof kSignature);
}

int Lookup(const LookupOptions& options) {
  std::vector<std::uint8_t> key;
  if (!ParseOutline(options.outline, key)) {
    ReportError("\"" + options.outline + "\" is not an outline of 1 to 16 strokes");
    return kExitUsage;
  }
  platform::WholeFile file;
  if (!ReadInputFile(options.path, file)) return kExitError;
  std::vector<std::uint8_t> inImage;
  const std::uint8_t* bytes = file.bytes.get();
  std::size_t size = file.size;
  if (IsMemoryImage(file)) {
    writer::FlashMemory memory;
    memory.SetAll(file.bytes.get());
    std::string error;
    if (!writer::ReadDirectoryDictionary(memory, options.job, inImage, error)) {
      std::cerr << "lexaport: " << options.path << ": " << error << '\n';
      return kExitError;
    }
    bytes = inImage.data();
    size = inImage.size();
  } else if (options.job != 0) {
    std::cerr << "lexaport: --job needs a memory image; " << options.path << " is not one\n";
    return kExitError;
  }
  const WriterDictionary dictionary(bytes, size);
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
  CLI::App* command = AddCommand(
      app, "lookup", "Print the translation of an outline in a writer dictionary file or memory image",
      "Prints the translation, or \"not found\" with exit status 1. A damaged file gives 2,\n"
      "so that it is never taken for a missing outline. In a writer memory image the outline\n"
      "is looked up in the personal dictionary, or with --job N in job dictionary N.");
  command->add_option("FILE", options->path, "The writer dictionary file (.ZQDCX), or a writer memory image")
      ->required();
  command->add_option("OUTLINE", options->outline, "Strokes in steno notation separated by '/', e.g. STKPW/-T")
      ->required();
  command->add_flag("--hex", options->hex, "Show the translation as hex bytes");
  command->add_option("--job", options->job, "In a memory image: job dictionary N (from 1) instead of the personal one")
      ->check(CLI::PositiveNumber);
  command->callback([options] { RunCommand([&] { return Lookup(*options); }); });
}

}  // namespace lexaport::cli
