#pragma once
// `lexaport plan`: runs the conversion job up to and including the export's planning and prints
// where every dictionary would lie in the writer's memory. Nothing is sent or written to a medium.

namespace CLI {
class App;
}

namespace lexaport::cli {

void AddPlanCommand(CLI::App& app);

}  // namespace lexaport::cli
