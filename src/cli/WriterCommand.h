#pragma once
#include <CLI/CLI.hpp>

namespace lexaport::cli {

// `lexaport writer inspect|replay-media|replay-usb`: the writer emulator on memory images.
void AddWriterCommand(CLI::App& app);

}  // namespace lexaport::cli
