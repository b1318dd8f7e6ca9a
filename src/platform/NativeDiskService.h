#pragma once
// The disk service of the machine the program runs on. Only front ends call this; the export is
// handed the interface.

#include "platform/DiskService.h"

namespace lexaport::platform {

IDiskService& NativeDiskService();

}  // namespace lexaport::platform
