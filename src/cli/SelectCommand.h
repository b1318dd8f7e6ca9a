#pragma once
// `lexaport select`: shows or stores the selection of dictionaries (what the selection dialog does).

namespace CLI {
class App;
}

namespace lexaport::cli {

void AddSelectCommand(CLI::App& app);

}  // namespace lexaport::cli
