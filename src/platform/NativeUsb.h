#pragma once
// The USB bus of the machine the program runs on. Only front ends call this.

#include <memory>

#include "platform/UsbDevice.h"

namespace lexaport::platform {

std::unique_ptr<IUsbHost> CreateNativeUsbHost();

}  // namespace lexaport::platform
