#pragma once
// The conversion job: from the user's selection of RTF/CRE dictionaries to their export. Tests the
// selected files for the RTF/CRE signature, converts each into the private temporary folder (the
// personal dictionary first), and hands the list of writer dictionary files to ExportDictionaries.
// Everything the user sees goes through the user interaction; a dictionary skipped without a
// message box is still reported as a notice.
//
// A writer dictionary file built earlier (recognised by its header) may stand in any slot: it is
// checked in full and sent as it stands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportPlan.h"
#include "export/TransferTexts.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/UserInteraction.h"

namespace lexaport {

namespace job_message {
inline constexpr const char* kNotDictionary = "%s Is Not an RTF/CRE Dictionary file";
inline constexpr const char* kNoEntries = "Unable to convert %s.\nNo entries found in the RTF/CRE file.";
inline constexpr const char* kCorrupt = "Unable to convert %s.\nFile may be corrupt or invalid RTF/CRE.";
inline constexpr const char* kTemporaryFolder = "Unable to use the temporary folder %s.";
inline constexpr const char* kUnableToRead = transfer_text::kUnableToReadReason;
inline constexpr const char* kUnableToWrite = "Unable to write %s: %s";
}  // namespace job_message

struct ConversionJobOptions {
  // The dictionaries to convert: slot 0 the personal dictionary, then the job dictionaries. When
  // absent the job runs the selection (from the stored settings; stored again on OK) and takes
  // its eight slots. Given, it may hold more than seven job dictionaries (the export's count check
  // refuses more than 64).
  std::optional<std::vector<std::string>> dictionaries;
  ExportMode mode = ExportMode::kTransfer;  // kPlanOnly: stop after planning
};

enum class JobEnd {
  kCancelled,        // the selection was cancelled
  kNotDictionary,    // a file failed the signature test
  kNothingToDo,      // no personal dictionary, or nothing converted: ended without a message box
  kConversionFailed, // a dictionary could not be built (or a writer file given is damaged)
  kTemporaryFolder,  // the private temporary folder cannot be used
  kFileError,        // a file could not be read or written
  kExported,         // ExportDictionaries ran (see exportOutcome)
};

struct ConversionJobResult {
  JobEnd end = JobEnd::kNothingToDo;
  std::string message;                              // the message box that ended the job, if any
  std::vector<PelionExportedFileInfoStruct> list;   // what was handed to the export
  ExportOutcome exportOutcome;                      // when end is kExported
  // Whether the job reached its goal: exported (or, in kPlanOnly mode, planned).
  bool Succeeded() const { return end == JobEnd::kExported && exportOutcome.result == kExportSucceeded; }
};

struct ConversionJobServices {
  platform::IUserInteraction& ui;
  platform::IFileSystem& files;
  platform::IClock& clock;
  platform::IProfile& profile;
  IDictionaryTransfer* usb = nullptr;
  IDictionaryTransfer* media = nullptr;
};

// ConvertDictionaries: the whole job for one press of an export button (or `lexaport plan`).
ConversionJobResult ConvertDictionaries(ExportSession& session, const ExportDestination& destination,
                                        ConversionJobServices& services, const ConversionJobOptions& options = {});

// The signature test of one file's first bytes (at most 512): true when it may be an RTF/CRE
// dictionary (or is too short to tell).
bool PassesSignatureTest(const std::uint8_t* bytes, std::size_t count);

}  // namespace lexaport
