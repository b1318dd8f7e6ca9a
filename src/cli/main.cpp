// The `lexaport` command: the conversion core from a terminal. Each command registers itself
// here (cli/CommandSupport.h says how); the exit statuses are the same for all.

#include <CLI/CLI.hpp>

#include <cstdio>

#include "cli/CommandSupport.h"
#include "cli/ConvertCommand.h"
#include "cli/DumpCommand.h"
#include "cli/EntriesCommand.h"
#include "cli/ExportCommand.h"
#include "cli/JobSupport.h"
#include "cli/LookupCommand.h"
#include "cli/PlanCommand.h"
#include "cli/SelectCommand.h"
#include "cli/SetupCommand.h"
#include "cli/VerifyCommand.h"
#include "cli/WriterCommand.h"
#include "platform/Native.h"
#include "support/ZQException.h"

namespace {

int Run(int argc, char** argv) {
  CLI::App app{"Lexaport: converts RTF/CRE steno dictionaries for Quendrel steno writers"};
  app.require_subcommand(1);
  lexaport::cli::AddGlobalOptions(app);
  lexaport::cli::AddEntriesCommand(app);
  lexaport::cli::AddConvertCommand(app);
  lexaport::cli::AddDumpCommand(app);
  lexaport::cli::AddLookupCommand(app);
  lexaport::cli::AddVerifyCommand(app);
  lexaport::cli::AddSelectCommand(app);
  lexaport::cli::AddPlanCommand(app);
  lexaport::cli::AddExportCommand(app);
  lexaport::cli::AddSetupCommand(app);
  lexaport::cli::AddWriterCommand(app);
  return lexaport::cli::RunCommandLine(app, argc, argv);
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
