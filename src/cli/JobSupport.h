#pragma once
// What the commands that run the conversion job share: the global --profile option, the
// settings and the export session as this run finds them, and the dictionaries named on the
// command line.

#include <memory>
#include <string>
#include <vector>

#include "cli/CommandSupport.h"
#include "export/ExportPlan.h"
#include "platform/Profile.h"
#include "platform/UserInteraction.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace lexaport::cli {

// The job commands' names for the statuses of the one table (CommandSupport.h).
inline constexpr int kExitPlanned = kExitOk;        // planned (plan) or sent (export); stored (select)
inline constexpr int kExitRefused = kExitNegative;  // refused or failed: the message says why
inline constexpr int kExitFileError = kExitError;   // a file cannot be read or written

// --profile FILE, on the program itself (before the command).
void AddGlobalOptions(CLI::App& app);
// The settings file: --profile, else the default place.
std::unique_ptr<platform::IProfile> OpenProfile();

// The export session of this run: the writer's main table kept by the last successful export,
// and where it is kept.
ExportSession OpenSession(platform::IUserInteraction& ui);

// `path` made absolute against the current directory (an empty path stays empty).
std::string AbsolutePath(const std::string& path);

// The dictionaries of --personal / --job, each part that was not given taken from the stored
// selection. Slot 0 is the personal dictionary.
std::vector<std::string> DictionariesFor(platform::IProfile& profile, const std::string* personal,
                                         const std::vector<std::string>* jobs);

// --personal FILE and --job FILE (repeated) of the commands that run the job (plan, export).
struct DictionaryOptions {
  std::string personal;
  std::vector<std::string> jobs;
  CLI::Option* personalOption = nullptr;
  CLI::Option* jobOption = nullptr;
};
// Adds the two options to `command`, bound to `options` (which must outlive the parse).
void AddDictionaryOptions(CLI::App& command, DictionaryOptions& options);
// DictionariesFor with the parts of `options` that were given on the command line.
std::vector<std::string> DictionariesFor(platform::IProfile& profile, const DictionaryOptions& options);

}  // namespace lexaport::cli
