#pragma once
// The hidden screenshot mode of lexaport-gui: shows every dialog in turn (the main window, the
// selection with paths filled in, the setup, the progress at 40 %, a message box of every button
// set, the disk prompt, the About box) and saves a PNG of each into `folder`. Returns the
// process's exit status.

#include <QString>

namespace lexaport::gui {

int TakeScreenshots(const QString& folder);

}  // namespace lexaport::gui
