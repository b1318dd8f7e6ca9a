#include "app/ConversionJob.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string_view>

#include "app/DictionaryConversion.h"
#include "app/Settings.h"
#include "dict/DictionaryFileFormat.h"
#include "dict/WriterDictionaryVerify.h"
#include "dict/WriterPath.h"
#include "support/MessageText.h"
#include "support/PathRules.h"

namespace lexaport {

namespace {

using platform::IFileSystem;
using platform::IUserInteraction;
using platform::WaitCursor;

constexpr std::size_t kSignatureReadSize = 512;
constexpr std::size_t kSignatureMinimum = 64;
constexpr const char* kPersonalStem = "lexaport";

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

bool IsWriterFileHeader(const std::uint8_t* bytes, std::size_t count) {
  return count > dictfile::kFileTypeOffset &&
         std::memcmp(bytes, dictfile::kSignature, dictfile::kSignatureSize) == 0 &&
         bytes[dictfile::kFileTypeOffset] == dictfile::kWriterFileType;
}

enum class SlotKind { kEmpty, kUnopened, kRtf, kWriterFile };

// The base name: the part after the last separator, cut before its last '.'; empty when it has no '.'.
std::string BaseName(const std::string& path, platform::PathSyntax syntax) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (pathrules::IsSeparator(path[i], syntax)) from = i + 1;
  }
  const std::string_view name = std::string_view(path).substr(from);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
}

// Gives every dictionary of a run its own temporary files: a name already taken (without regard
// to case; "lexaport" is the personal dictionary's) gets "-2", "-3" ... before the extension, and
// a name is cut so that the writer file's path stays within 259 characters.
class TemporaryNames {
 public:
  TemporaryNames(std::string folder) : folder_(std::move(folder)) { taken_.insert(kPersonalStem); }

  // False when the folder leaves no room for the personal dictionary's name (and with it, for the
  // job dictionaries' names of at least as many characters).
  bool Fits() const {
    return folder_.size() + std::strlen(kPersonalStem) + std::strlen(kWriterExtension) <= kExportedTextMax;
  }

  // The intermediate file's path for a dictionary of base name `base`.
  std::string IntermediatePathFor(const std::string& base) {
    const std::size_t room = kExportedTextMax - folder_.size() - std::strlen(kWriterExtension);
    for (unsigned n = 1;; ++n) {
      const std::string suffix = n == 1 ? std::string() : "-" + std::to_string(n);
      if (suffix.size() > room) return {};
      const std::string stem = base.substr(0, room - suffix.size()) + suffix;
      if (taken_.insert(Lowered(stem)).second) return folder_ + stem + kIntermediateExtension;
    }
  }

  std::string PersonalIntermediatePath() const { return folder_ + kPersonalStem + kIntermediateExtension; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  std::set<std::string> taken_;
};

std::string FileErrorMessage(const std::string& path, ConversionOutcome::Access access, const std::string& reason) {
  return FillIn(access == ConversionOutcome::Access::kRead ? job_message::kUnableToRead : job_message::kUnableToWrite,
                path, reason);
}

// How one job's run ended before the export, when it did.
struct JobStop {
  JobEnd end;
  std::string message;
};

class Job {
 public:
  Job(ConversionJobServices& services, std::vector<std::string> slots)
      : services_(services), ui_(services.ui), files_(services.files), slots_(std::move(slots)) {}

  ConversionJobResult Run(ExportSession& session, const ExportDestination& destination, ExportMode mode);

 private:
  // The signature test of every slot, before anything is converted. Remembers what each slot holds.
  bool TestSignatures();
  // One dictionary into the list; false when the job ends (the stop is set).
  bool Convert(std::size_t slot, const std::string& intermediatePath, const std::string& name, std::uint32_t kind);
  bool UseWriterFile(std::size_t slot, const std::string& name, std::uint32_t kind);
  bool Stop(JobEnd end, const std::string& message) {
    stop_ = {end, message};
    if (!message.empty()) platform::ShowMessage(ui_, message);
    return false;
  }

  ConversionJobServices& services_;
  IUserInteraction& ui_;
  IFileSystem& files_;
  std::vector<std::string> slots_;
  std::vector<SlotKind> kinds_;
  std::optional<TemporaryNames> names_;
  std::vector<PelionExportedFileInfoStruct> list_;
  JobStop stop_{JobEnd::kNothingToDo, {}};
};

bool Job::TestSignatures() {
  for (const std::string& path : slots_) {
    if (path.empty()) {
      kinds_.push_back(SlotKind::kEmpty);
      continue;
    }
    // Opened without sharing, as the test always was: a file another program holds open passes
    // here and is skipped later as unreadable.
    std::unique_ptr<platform::IFile> file = files_.OpenForReading(path, platform::Sharing::kExclusive);
    if (!file) {
      kinds_.push_back(SlotKind::kUnopened);
      continue;
    }
    std::uint8_t bytes[kSignatureReadSize];
    const std::size_t count = platform::ReadUpTo(*file, bytes, sizeof bytes);
    file.reset();
    if (IsWriterFileHeader(bytes, count)) {
      kinds_.push_back(SlotKind::kWriterFile);
      continue;
    }
    if (!PassesSignatureTest(bytes, count)) return Stop(JobEnd::kNotDictionary, FillIn(job_message::kNotDictionary, path));
    kinds_.push_back(SlotKind::kRtf);
  }
  return true;
}

bool Job::UseWriterFile(std::size_t slot, const std::string& name, std::uint32_t kind) {
  const std::string& path = slots_[slot];
  platform::WholeFile file;
  if (!platform::ReadWholeFile(files_, path, platform::Sharing::kDenyWrite, file)) {
    ui_.Notice("The writer dictionary file " + path + " cannot be read: it is skipped.");
    return true;
  }
  if (!VerifyWriterDictionary(file.bytes.get(), file.size).Sound()) {
    return Stop(JobEnd::kConversionFailed, FillIn(job_message::kCorrupt, path));
  }
  std::string sent = path;
  if (sent.size() > kExportedTextMax || !pathrules::IsAbsolutePath(sent, files_.Syntax())) {
    // The directory entry carries the file's full path in 259 characters: a copy in the
    // temporary folder is sent instead.
    std::string intermediate = names_->IntermediatePathFor(BaseName(path, files_.Syntax()));
    sent = intermediate.substr(0, intermediate.size() - std::strlen(kIntermediateExtension)) + kWriterExtension;
    std::unique_ptr<platform::IFile> copy = files_.CreateForWriting(sent);
    if (!copy) throw platform::FileError("write", sent, "the file cannot be created");
    copy->Write(file.bytes.get(), file.size);
  }
  list_.push_back({name, sent, kind});
  return true;
}

bool Job::Convert(std::size_t slot, const std::string& intermediatePath, const std::string& name,
                  std::uint32_t kind) {
  const std::string& path = slots_[slot];
  const char* what = kind == kKindPersonal ? "The personal dictionary " : "The job dictionary ";
  if (kinds_[slot] == SlotKind::kWriterFile) return UseWriterFile(slot, name, kind);
  if (intermediatePath.empty()) {
    ui_.Notice(std::string(what) + path + " is skipped: its temporary file name would be too long.");
    return true;
  }
  const DictionaryConversion conversion = ConvertDictionary(files_, services_.clock, path, intermediatePath);
  const ConversionOutcome& outcome = conversion.outcome;
  switch (outcome.kind) {
    case ConversionOutcome::Kind::kConverted:
      list_.push_back({name, conversion.writerPath, kind});
      return true;
    case ConversionOutcome::Kind::kInputUnreadable:
      ui_.Notice(std::string(what) + path + " cannot be read: it is skipped.");
      return true;
    case ConversionOutcome::Kind::kBuildFailed: {
      const bool noEntries = outcome.buildResult == CreateResult::kNoRecords;
      return Stop(JobEnd::kConversionFailed, FillIn(noEntries ? job_message::kNoEntries : job_message::kCorrupt, path));
    }
    case ConversionOutcome::Kind::kOutputNotCreated:
      // Our own file in the private folder: skipping the dictionary would send the others without
      // it (a jobs-only export where the personal dictionary was meant), so the job ends.
      return Stop(JobEnd::kFileError, FileErrorMessage(outcome.path, ConversionOutcome::Access::kWrite,
                                                       "the file cannot be created"));
    case ConversionOutcome::Kind::kFileError:
      return Stop(JobEnd::kFileError, FileErrorMessage(outcome.path, outcome.access, outcome.reason));
  }
  return Stop(JobEnd::kConversionFailed, FillIn(job_message::kCorrupt, path));
}

ConversionJobResult Job::Run(ExportSession& session, const ExportDestination& destination, ExportMode mode) {
  ConversionJobResult result;
  const auto stopped = [&] {
    result.end = stop_.end;
    result.message = stop_.message;
    result.list = list_;
    return result;
  };
  if (!TestSignatures()) return stopped();

  const std::string& personal = slots_[0];
  if (personal.empty()) {
    ui_.Notice("No personal dictionary is selected: nothing is converted.");
    return stopped();
  }
  if (!files_.Exists(personal)) {
    ui_.Notice("The personal dictionary " + personal + " does not exist: nothing is converted.");
    return stopped();
  }

  WaitCursor wait(ui_);
  try {
    names_.emplace(files_.TemporaryDirectory());
  } catch (const platform::TemporaryFolderError& error) {
    Stop(JobEnd::kTemporaryFolder, FillIn(job_message::kTemporaryFolder, error.Path()));
    return stopped();
  }
  if (!names_->Fits()) {
    Stop(JobEnd::kTemporaryFolder, FillIn(job_message::kTemporaryFolder, names_->Folder()));
    return stopped();
  }

  if (!Convert(0, names_->PersonalIntermediatePath(), kPersonalDictionaryName, kKindPersonal)) return stopped();
  for (std::size_t slot = 1; slot < slots_.size(); ++slot) {
    const std::string& path = slots_[slot];
    if (path.empty()) continue;
    if (!files_.Exists(path)) {
      ui_.Notice("The job dictionary " + path + " does not exist: it is skipped.");
      continue;
    }
    const std::string base = BaseName(path, files_.Syntax());
    const std::string intermediate =
        kinds_[slot] == SlotKind::kWriterFile ? std::string() : names_->IntermediatePathFor(base);
    if (!Convert(slot, intermediate, base.substr(0, kExportedTextMax), kKindJob)) return stopped();
  }
  if (list_.empty()) {
    ui_.Notice("No dictionary could be converted: nothing is exported.");
    return stopped();
  }

  ExportServices exportServices{ui_, files_, services_.clock, services_.usb, services_.media};
  result.list = list_;
  result.exportOutcome = ExportDictionaries(session, destination, list_, exportServices, mode);
  result.end = JobEnd::kExported;
  return result;
}

}  // namespace

bool PassesSignatureTest(const std::uint8_t* bytes, std::size_t count) {
  if (count < kSignatureMinimum) return true;
  // The last byte read is not searched (it made room for the terminating zero), and the text ends
  // at its first zero byte.
  const auto* text = reinterpret_cast<const char*>(bytes);
  std::string_view searched(text, count - 1);
  searched = searched.substr(0, searched.find('\0'));
  const std::size_t dict = searched.find("\\cxdict");
  if (dict == std::string_view::npos) return false;
  const std::size_t notes = searched.find("\\cxnotes");
  const std::size_t transcript = searched.find("\\cxtranscript");
  return !(notes != std::string_view::npos && notes < dict) &&
         !(transcript != std::string_view::npos && transcript < dict);
}

ConversionJobResult ConvertDictionaries(ExportSession& session, const ExportDestination& destination,
                                        ConversionJobServices& services, const ConversionJobOptions& options) {
  std::vector<std::string> slots;
  if (options.dictionaries) {
    slots = *options.dictionaries;
  } else {
    platform::DictionarySelection selection = settings::ReadSelection(services.profile);
    if (!services.ui.SelectDictionaries(selection)) return {JobEnd::kCancelled, {}, {}, {}};
    try {
      settings::WriteSelection(services.profile, selection);
    } catch (const platform::ProfileError& error) {
      // The selection is still the user's for this export; only remembering it failed.
      services.ui.Notice(error.what());
    }
    slots.assign(selection.begin(), selection.end());
  }
  if (slots.empty()) slots.emplace_back();

  try {
    return Job(services, std::move(slots)).Run(session, destination, options.mode);
  } catch (const platform::FileError& error) {
    ConversionJobResult result;
    result.end = JobEnd::kFileError;
    const ConversionOutcome outcome = ConversionOutcome::FromFileError(error);
    result.message = FileErrorMessage(outcome.path, outcome.access, outcome.reason);
    platform::ShowMessage(services.ui, result.message);
    return result;
  }
}

}  // namespace lexaport
