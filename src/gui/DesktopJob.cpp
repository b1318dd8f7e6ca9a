#include "gui/DesktopJob.h"

#include "app/ConversionJob.h"
#include "export/MediaExport.h"

namespace lexaport::gui {

ExportJob MakeConversionJob(DesktopServices services) {
  return [services](const ExportDestination& destination, platform::IUserInteraction& ui) {
    CMediaExport media({ui, services.files, services.disk}, destination.folder);
    ConversionJobServices job{ui, services.files, services.clock, services.profile, services.usb, &media};
    ConvertDictionaries(services.session, destination, job);
  };
}

}  // namespace lexaport::gui
