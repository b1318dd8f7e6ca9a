#pragma once
// `lexaport export`: the whole conversion job with a destination -- the conversion of the selected
// dictionaries, the planning, and the transfer to removable media (`--media`) or, where the USB
// transfer is built in, to the writer over USB (`--usb`).

namespace CLI {
class App;
}

namespace lexaport::cli {

void AddExportCommand(CLI::App& app);

}  // namespace lexaport::cli
