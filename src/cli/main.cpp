// The `lexaport` command: the conversion core from a terminal.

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
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& status) {
    return status.get_exit_code();  // a command's own exit status
  } catch (const CLI::ParseError& error) {
    const int shown = app.exit(error);  // prints help, or the usage error
    return shown == 0 ? 0 : lexaport::cli::kExitUsage;
  }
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
