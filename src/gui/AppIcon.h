#pragma once
// The application's icon, drawn rather than loaded so that the program needs no image plugin. The
// package installs the same design as an SVG for the desktop's menu.

#include <QIcon>

namespace lexaport::gui {

QIcon AppIcon();

}  // namespace lexaport::gui
