// The `lexaport` command: the conversion core from a terminal.

#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/CommandSupport.h"
#include "cli/ConvertCommand.h"
#include "cli/DumpCommand.h"
#include "cli/EntriesCommand.h"
#include "cli/LookupCommand.h"
#include "cli/VerifyCommand.h"
#include "platform/Native.h"
#include "support/ZQException.h"

namespace {

int Run(int argc, char** argv) {
  CLI::App app{"Lexaport: converts RTF/CRE steno dictionaries for Quendrel steno writers"};
  app.require_subcommand(1);
  lexaport::cli::AddEntriesCommand(app);
  lexaport::cli::AddConvertCommand(app);
  lexaport::cli::AddDumpCommand(app);
  lexaport::cli::AddLookupCommand(app);
  lexaport::cli::AddVerifyCommand(app);
  CLI11_PARSE(app, argc, argv);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  lexaport::SetMemoryStatusProvider(lexaport::platform::QueryMemoryStatus);
  // A buffer that could not grow ends the command with the failure's report.
  try {
    return Run(argc, argv);
  } catch (const lexaport::CZQException& failure) {
    std::fputs(failure.Report(), stderr);
    return lexaport::cli::kExitResourceFailure;
  }
}
