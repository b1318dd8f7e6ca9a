#pragma once
// `lexaport writer list` and `lexaport writer udev-rule`: the writers on the USB bus, and the
// udev rule that lets a user reach them.

namespace CLI {
class App;
}

namespace lexaport::cli {

void AddWriterUsbCommands(CLI::App& writer);

}  // namespace lexaport::cli
