/*
 * Holds the --profile setting shared by every command and opens the settings file from it. It also
 * loads the export session from the state directory and makes paths absolute. It merges --personal
 * and --job with the stored selection into the list of dictionaries to convert. AddGlobalOptions
 * must run before parsing, and OpenProfile is read only after it.
 */
#include "cli/JobSupport.h"

#include <CLI/CLI.hpp>

#include <filesystem>

#include "app/Settings.h"
#include "export/MainTableStore.h"
#include "platform/IniProfile.h"
#include "platform/Native.h"

namespace lexaport::cli {

namespace {

// A function-local static gives the bound --profile option storage for the whole process, before
// any command runs.
std::string& ProfileOption() {
  static std::string path;
  return path;
}

}  // namespace

void AddGlobalOptions(CLI::App& app) {
  app.add_option("--profile", ProfileOption(),
                 "The settings file (default: $XDG_CONFIG_HOME/lexaport/lexaport.INI)")
      ->type_name("FILE");
}

std::unique_ptr<platform::IProfile> OpenProfile() {
  const std::string& given = ProfileOption();
  // An empty --profile falls back to platform::DefaultProfilePath().
  return std::make_unique<platform::IniProfile>(platform::NativeFileSystem(),
                                                given.empty() ? platform::DefaultProfilePath() : AbsolutePath(given));
}

ExportSession OpenSession(platform::IUserInteraction& ui) {
  ExportSession session;
  session.mainTableFile = platform::StateDirectory() + kMainTableStateFileName;
  // The main table saved by the last successful export is loaded through ui, which receives any
  // message the load raises.
  session.writerMainTable = LoadMainTable(platform::NativeFileSystem(), session.mainTableFile, ui);
  return session;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If the path cannot be made absolute it is returned unchanged. Otherwise "." and ".." are
  // resolved lexically: "../a/./b" from /home/u/w becomes "/home/u/a/b".
  return error ? path : absolute.lexically_normal().string();
}

std::vector<std::string> DictionariesFor(platform::IProfile& profile, const std::string* personal,
                                         const std::vector<std::string>* jobs) {
  const platform::DictionarySelection stored = settings::ReadSelection(profile);
  // Slot 0 comes from --personal when given, else from the stored selection's slot 0.
  std::vector<std::string> dictionaries{personal ? AbsolutePath(*personal) : stored[0]};
  if (jobs) {
    // Given jobs replace all stored jobs. For example, stored {P, J1, J2} with --job X gives {P,
    // X}; without --job it gives {P, J1, J2}.
    for (const std::string& job : *jobs) dictionaries.push_back(AbsolutePath(job));
  } else {
    dictionaries.insert(dictionaries.end(), stored.begin() + 1, stored.end());
  }
  return dictionaries;
}

void AddDictionaryOptions(CLI::App& command, DictionaryOptions& options) {
  options.personalOption =
      command.add_option("--personal", options.personal, "The personal dictionary (RTF/CRE or a writer file)")
          ->type_name("FILE");
  options.jobOption = command.add_option("--job", options.jobs, "A job dictionary (repeat; the writer holds 64)")
                          ->type_name("FILE")
                          ->expected(1)
                          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

std::vector<std::string> DictionariesFor(platform::IProfile& profile, const DictionaryOptions& options) {
  // An option not given on the command line is passed as nullptr, so that part comes from the
  // stored selection.
  return DictionariesFor(profile, options.personalOption->count() > 0 ? &options.personal : nullptr,
                         options.jobOption->count() > 0 ? &options.jobs : nullptr);
}

}  // namespace lexaport::cli
