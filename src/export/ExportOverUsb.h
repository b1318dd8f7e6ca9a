#pragma once
// The USB transfer of a planned export: the writer's dictionary area erased, each dictionary
// written in pieces with the progress reported to the writer and on screen, the directory tables
// written last, and the writer asked to validate them.
//
// Every command must be answered with its expected code. The first that is not ends the transfer
// with a message naming it and a false result, so that a transfer that did not arrive is never
// taken for one that did; the session is still ended (CMD_END) and the connection closed while
// the writer is there.

#include <memory>
#include <vector>

#include "export/ExportPlan.h"
#include "export/PelionUsb.h"
#include "export/TransferTexts.h"
#include "platform/FileSystem.h"
#include "platform/UsbDevice.h"
#include "platform/UserInteraction.h"

namespace lexaport {

namespace usb_message {
inline constexpr const char* kCannotConstruct = "Unable to construct a PelionUsb object";
inline constexpr const char* kCannotOpen = "Unable to open the USB connection.  Error Code was %d";
inline constexpr const char* kNothingSelected = transfer_text::kNothingSelected;
inline constexpr const char* kNoAnswer = "The writer did not answer %s.  No dictionaries were transferred completely.";
inline constexpr const char* kDisconnected = "The writer was disconnected.  Transfer the dictionaries again.";
inline constexpr const char* kCannotRead = transfer_text::kUnableToReadReason;
}  // namespace usb_message

// The texts the writer shows while it works.
namespace usb_text {
inline constexpr const char* kErasing = transfer_text::kErasing;
inline constexpr const char* kMain = "Programming the Main Dictionary";
inline constexpr const char* kJobs = "Programming the Job Dictionaries";
inline constexpr const char* kDirectory = transfer_text::kUpdatingDirectory;
inline constexpr const char* kValidating = "Validating Transferred Dictionaries";
}  // namespace usb_text

class ExportOverUsb final : public IDictionaryTransfer {
 public:
  ExportOverUsb(platform::IUsbHost& host, platform::IUserInteraction& ui, platform::IFileSystem& files,
                UsbConnectionSettings settings);

  // Sends the session's plan; fills in the checksums of its main table (record 0) and job records.
  bool Transfer(ExportSession& session, bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list,
                platform::IProgressControl* progress) override;

  // The pause before the connection was closed at the end of the last transfer, in seconds.
  double LastClosePause() const { return lastClosePause_; }

 private:
  class Run;
  platform::IUsbHost& host_;
  platform::IUserInteraction& ui_;
  platform::IFileSystem& files_;
  UsbConnectionSettings settings_;
  double lastClosePause_ = 0.0;
};

}  // namespace lexaport
