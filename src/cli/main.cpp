// The `lexaport` command: the conversion core from a terminal. Each command registers itself
// here (cli/CommandSupport.h says how); the exit statuses are the same for all.

#include <CLI/CLI.hpp>

#include "cli/CommandSupport.h"
#include "cli/ConvertCommand.h"
#include "cli/DumpCommand.h"
#include "cli/EntriesCommand.h"
#include "cli/LookupCommand.h"
#include "cli/VerifyCommand.h"

int main(int argc, char** argv) {
  CLI::App app{"Lexaport: converts RTF/CRE steno dictionaries for Quendrel steno writers"};
  app.require_subcommand(1);
  lexaport::cli::AddEntriesCommand(app);
  lexaport::cli::AddConvertCommand(app);
  lexaport::cli::AddDumpCommand(app);
  lexaport::cli::AddLookupCommand(app);
  lexaport::cli::AddVerifyCommand(app);
  return lexaport::cli::RunCommandLine(app, argc, argv);
}
