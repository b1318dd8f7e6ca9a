/*
 * Implements the select subcommand. AddSelectCommand binds --personal, --job and --clear-jobs to a
 * shared SelectOptions, and its callback checks the number of jobs before RunCommand calls Select.
 * Select reads the stored selection from the profile, overwrites only the slots the options touch,
 * writes every slot back in one call and then prints all of them. Slot 0 is the personal
 * dictionary and the later slots are the jobs, so the job list is shifted by one when stored.
 */
#include "cli/SelectCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "app/Settings.h"
#include "cli/CommandSupport.h"
#include "cli/JobSupport.h"

namespace lexaport::cli {

namespace {

// Filled by the CLI11 parser. The option pointers let Select tell an option that was given from
// one left out, so an empty --personal value still empties slot 0.
struct SelectOptions {
  std::string personal;
  std::vector<std::string> jobs;
  bool clearJobs = false;
  CLI::Option* personalOption = nullptr;
  CLI::Option* jobOption = nullptr;
};

int Select(const SelectOptions& options) {
  const auto profile = OpenProfile();
  platform::DictionarySelection slots = settings::ReadSelection(*profile);
  // If any option was given, the whole selection is written back. With no options the command only
  // prints.
  const bool storing = options.personalOption->count() > 0 || options.jobOption->count() > 0 || options.clearJobs;
  if (storing) {
    if (options.personalOption->count() > 0) slots[0] = AbsolutePath(options.personal);
    // Any --job clears every job slot first. For example, --job a.rtf --job b.rtf sets slots 1 and
    // 2 and leaves slots 3 to 7 empty, while --clear-jobs alone empties them all.
    if (options.clearJobs || options.jobOption->count() > 0) {
      for (int slot = 1; slot < platform::kSelectionSlots; ++slot) slots[slot].clear();
    }
    // Job i goes into slot i+1. The callback has already rejected more than settings::kJobSlots
    // jobs before Select runs.
    for (std::size_t i = 0; i < options.jobs.size(); ++i) slots[i + 1] = AbsolutePath(options.jobs[i]);
    // If storing fails, the error is reported and the command returns kExitFileError without
    // printing the selection.
    try {
      settings::WriteSelection(*profile, slots);
    } catch (const platform::ProfileError& error) {
      std::cerr << "lexaport: " << error.what() << '\n';
      return kExitFileError;
    }
  }
  // Prints what is stored now, the freshly written slots or the ones read, labelled "personal" or
  // "job N".
  for (int slot = 0; slot < platform::kSelectionSlots; ++slot) {
    std::cout << (slot == 0 ? "personal  " : "job " + std::to_string(slot) + "     ")
              << (slots[slot].empty() ? "(empty)" : slots[slot]) << '\n';
  }
  return kExitPlanned;
}

}  // namespace

void AddSelectCommand(CLI::App& app) {
  // Shared ownership keeps the bound fields alive after AddSelectCommand returns, and the callback
  // sees the same object the parser fills.
  auto options = std::make_shared<SelectOptions>();
  CLI::App* command = AddCommand(
      app, "select", "Show or store the selection of dictionaries",
      "Without options, prints the stored selection: the personal dictionary, then job slots 1 to 7.\n"
      "With options, changes it and stores all eight slots, as the selection dialog's OK does: --personal\n"
      "replaces the personal dictionary, --job the job dictionaries (the slots after the last one given\n"
      "are emptied), --clear-jobs empties the job slots. Relative paths are made absolute; an empty FILE\n"
      "empties its slot. Nothing is checked here: `lexaport plan` tests the files.");
  options->personalOption =
      command->add_option("--personal", options->personal, "The personal dictionary (RTF/CRE)")->type_name("FILE");
  // expected(1) together with TakeAll makes each --job take one FILE and keeps every repetition in
  // the order given.
  options->jobOption = command->add_option("--job", options->jobs, "A job dictionary (up to seven, in order)")
                           ->type_name("FILE")
                           ->expected(1)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command->add_flag("--clear-jobs", options->clearJobs, "Empty the seven job slots (before any --job)");
  command->callback([options] {
    // The count is checked here, before Select runs, so too many jobs become a parser validation
    // error rather than a slot index out of range.
    if (options->jobs.size() > static_cast<std::size_t>(settings::kJobSlots)) {
      throw CLI::ValidationError("--job", "at most 7 job dictionaries can be selected");
    }
    RunCommand([&] { return Select(*options); });
  });
}

}  // namespace lexaport::cli
