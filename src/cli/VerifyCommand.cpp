// `lexaport verify FILE.ZQDCX`: checks a writer dictionary file through and through and lists
// every problem found.

#include "cli/VerifyCommand.h"

#include <memory>

#include "cli/CommandSupport.h"
#include "dict/WriterDictionary.h"
#include "dict/WriterDictionaryVerify.h"

namespace lexaport::cli {
namespace {

// Filled by CLI11 from the FILE argument before the callback runs.
struct VerifyOptions {
  std::string path;
};

// Exit status: kExitError when the file cannot be read, kExitOk when the report is sound,
// kExitNegative when it lists problems.
int Verify(const VerifyOptions& options) {
  platform::WholeFile file;
  if (!ReadInputFile(options.path, file)) return kExitError;
  const WriterVerifyReport report = VerifyWriterDictionary(file.bytes.get(), file.size);
  if (report.Sound()) {
    // The dictionary is built only after the check found the file sound, just to report whether
    // its offsets are aligned.
    const WriterDictionary dictionary(file.bytes.get(), file.size);
    Out() << options.path << ": sound, " << report.entryCount << " entries, " << file.size << " bytes, "
              << (dictionary.Aligned() ? "aligned" : "byte") << " offsets\n";
    return kExitOk;
  }
  Out() << options.path << ": " << report.problemCount << (report.problemCount == 1 ? " problem" : " problems")
            << '\n';
  for (const std::string& problem : report.problems) Out() << "  " << problem << '\n';
  return kExitNegative;
}

}  // namespace

void AddVerifyCommand(CLI::App& app) {
  // Held in a shared_ptr because the callback runs after this function has returned and must still
  // reach the parsed path.
  auto options = std::make_shared<VerifyOptions>();
  CLI::App* command = AddCommand(
      app, "verify", "Check a writer dictionary file and list every problem",
      "Checks the header, the info block, the checksum, every block's head word, counts and limits,\n"
      "the order of child entries, post-order offsets, alignment, that the blocks cover the file, and\n"
      "that the keys come out in tree order without duplicates. Problems found give exit status 1.");
  command->add_option("FILE", options->path, "The writer dictionary file (.ZQDCX)")->required();
  command->callback([options] { RunCommand([&] { return Verify(*options); }); });
}

}  // namespace lexaport::cli
