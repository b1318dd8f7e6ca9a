#include "gui/DesktopJob.h"

#include "app/ConversionJob.h"
#include "app/Settings.h"
#include "app/UsbSettings.h"
#include "export/ExportOverUsb.h"
#include "export/MediaExport.h"

namespace lexaport::gui {
namespace {

// The connection's settings from the profile; a setting that cannot be read is told and its
// default used.
UsbConnectionSettings ConnectionSettings(const DesktopServices& services, platform::IUserInteraction& ui) {
  UsbConnectionSettings settings;
  std::string problem;
  settings.device.writerId = settings::ReadWriterUsbId(services.profile, problem);
  if (!problem.empty()) ui.Notice(problem);
  problem.clear();
  settings.device.inTimeoutMs = settings::ReadResponseTimeout(services.profile, problem);
  if (!problem.empty()) ui.Notice(problem);
  if (services.closePause) settings.closePause = *services.closePause;
  return settings;
}

}  // namespace

ExportJob MakeConversionJob(DesktopServices services) {
  return [services](const ExportDestination& destination, platform::IUserInteraction& ui) {
    ConversionJobServices job{ui, services.files, services.clock, services.profile};
    if (destination.usb) {
      std::optional<ExportOverUsb> usb;
      if (services.usbHost != nullptr) {
        usb.emplace(*services.usbHost, ui, services.files, ConnectionSettings(services, ui));
        job.usb = &*usb;
      }
      ConvertDictionaries(services.session, destination, job);
      return;
    }
    // The setting keeps a drive letter where the writer's software came from; here it is the folder
    // the medium is mounted at, and its default "A:" means that none was chosen.
    if (destination.folder.empty() || destination.folder.front() != '/') {
      platform::ShowMessage(ui, kNoMediaDestination);
      return;
    }
    CMediaExport media({ui, services.files, services.disk}, destination.folder);
    job.media = &media;
    ConvertDictionaries(services.session, destination, job);
  };
}

}  // namespace lexaport::gui
