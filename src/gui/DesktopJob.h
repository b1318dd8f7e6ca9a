#pragma once
// What an export button runs: the conversion job with the transfers of this machine. The export
// session (the writer's main table as far as the program knows) lives as long as the application.

#include "export/ExportPlan.h"
#include "gui/MainDialog.h"
#include "platform/Clock.h"
#include "platform/DiskService.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace lexaport::gui {

struct DesktopServices {
  platform::IFileSystem& files;
  platform::IClock& clock;
  platform::IProfile& profile;
  platform::IDiskService& disk;
  ExportSession& session;
  // The transfer over USB; null where the machine offers none (the export then says so).
  IDictionaryTransfer* usb = nullptr;
};

ExportJob MakeConversionJob(DesktopServices services);

}  // namespace lexaport::gui
