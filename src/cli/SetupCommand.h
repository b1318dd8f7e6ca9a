#pragma once
// `lexaport setup`: the destination of the media export -- the folder where the SD card or
// diskette is mounted -- shown or stored, and the removable media mounted now listed.

namespace CLI {
class App;
}

namespace lexaport::cli {

void AddSetupCommand(CLI::App& app);

}  // namespace lexaport::cli
