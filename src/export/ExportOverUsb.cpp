/*
 * Runs one USB transfer of an already planned export session through a short-lived Run object that
 * owns the connection. Transfer opens the connection, runs Sequence (erase, send each dictionary,
 * write the directory tables, validate), and then calls Finish whatever Sequence did. Every writer
 * command goes through Check. The first one left unanswered shows a message and throws
 * TransferStopped, which unwinds to Transfer and becomes a false result. Show sets reported_, so
 * Finish does not report a failure a second time.
 */
#include "export/ExportOverUsb.h"

#include <new>

#include "export/WriterDirEntry.h"
#include "export/WriterMemory.h"
#include "support/MessageText.h"

namespace lexaport {

namespace {

// A step that cannot go on: the message has been shown.
struct TransferStopped {};

}  // namespace

// One transfer: the connection, the progress position and the session it fills in.
class ExportOverUsb::Run {
 public:
  Run(ExportOverUsb& owner, ExportSession& session, platform::IProgressControl* progress)
      : owner_(owner), session_(session), progress_(progress) {}

  bool Transfer(bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list) {
    try {
      // The connection object exists for one transfer only; only its close pause is kept in the
      // owner afterwards.
      usb_ = std::make_unique<CPelionUsb>(owner_.host_, owner_.settings_);
    } catch (const std::bad_alloc&) {
      Show(usb_message::kCannotConstruct);
      return false;
    }
    bool result = false;
    if (OpenConnection()) {
      try {
        Sequence(personalPresent, list);
        result = true;
      } catch (const TransferStopped&) {
        result = false;
      }
      // Finish is evaluated first, so it runs after a stopped sequence too. Its result is combined
      // so that an unacknowledged end turns a good sequence into a failure.
      result = Finish() && result;
    }
    // Also reached when the connection did not open, so the pause is read from the unopened
    // object.
    owner_.lastClosePause_ = usb_->Paused().count();
    usb_.reset();
    return result;
  }

 private:
  bool OpenConnection() {
    if (usb_->IsOpen()) return true;
    const int code = usb_->Open();
    // Success is judged by IsOpen, not by the code; the code only goes into the message.
    if (!usb_->IsOpen()) {
      std::string message = FillIn(usb_message::kCannotOpen, code);
      if (!usb_->Device().OpenProblem().empty()) message += "\n\n" + usb_->Device().OpenProblem();
      Show(message);
      return false;
    }
    // Counters are reset only after a fresh open; an already open connection keeps them.
    usb_->ResetCounters();
    return true;
  }

  void Sequence(bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list) {
    const std::size_t jobs = session_.jobRecords.size();
    // With a personal dictionary, list[0] is that dictionary, so job i comes from list[i + 1].
    const std::size_t firstJob = personalPresent ? 1 : 0;
    const std::uint32_t total = session_.eraseAndCopyTotal;
    Check(usb_->BeginSession());
    Check(usb_->SendText(usb_text::kErasing));
    Check(usb_->SendProgress(0, total));
    SetPosition(0, total);
    // Counts bytes done, in the units of total: the erased length first, then each file's length.
    // For example, erasing 0x100000 and then sending a 0x8000 dictionary leaves 0x108000.
    std::uint64_t position = 0;
    if (personalPresent) {
      Check(usb_->Erase(session_.area.base, session_.area.size));
      position = session_.area.size;
      SetPosition(position, total);
      Check(usb_->SendText(usb_text::kMain));
      WriterDirEntryStruct& record = session_.mainTable[0];
      // Position is passed as the base, so the writer's progress goes on from where the erase left
      // it. The checksum goes into main table record 0.
      record.checksum = Program(list.at(0).path, record.start, static_cast<std::uint32_t>(position), total);
      position += record.length;
      SetPosition(position, total);
    } else if (jobs > 0) {
      Check(usb_->Erase(session_.erase.start, session_.erase.length));
      position = session_.erase.length;
      SetPosition(position, total);
    } else {
      // Nothing to send, but the session already begun is still ended by Finish.
      Show(usb_message::kNothingSelected);
      throw TransferStopped{};
    }
    for (std::size_t i = 0; i < jobs; ++i) {
      Check(usb_->SendText(usb_text::kJobs));
      WriterDirEntryStruct& record = session_.jobRecords[i];
      record.checksum = Program(list.at(firstJob + i).path, record.start, static_cast<std::uint32_t>(position), total);
      position += record.length;
      SetPosition(position, total);
    }
    Check(usb_->SendText(usb_text::kDirectory));
    if (personalPresent) {
      // Both main table entries are encoded side by side and written at the area's base.
      std::vector<std::uint8_t> table(kMainTableSize);
      EncodeDirEntry(session_.mainTable[0], table.data());
      EncodeDirEntry(session_.mainTable[1], table.data() + kDirEntrySize);
      Check(usb_->WriteMemory(table.data(), session_.area.base, kMainTableSize));
    }
    if (jobs > 0) {
      std::vector<std::uint8_t> table(jobs * kDirEntrySize);
      for (std::size_t i = 0; i < jobs; ++i) EncodeDirEntry(session_.jobRecords[i], table.data() + i * kDirEntrySize);
      // The job records are encoded in order and written as one block at the job table address.
      Check(usb_->WriteMemory(table.data(), JobTableAddress(session_.area), static_cast<std::uint32_t>(table.size())));
    }
    Check(usb_->SendText(usb_text::kValidating));
    // Validation comes last, after the directory tables are in place.
    Check(usb_->Validate());
  }

  // Sends one dictionary file; its checksum.
  std::uint32_t Program(const std::string& path, std::uint32_t address, std::uint32_t base, std::uint32_t total) {
    std::uint32_t checksum = 0;
    try {
      // Opened denying write sharing while the file is sent.
      std::unique_ptr<platform::IFile> file = owner_.files_.OpenForReading(path, platform::Sharing::kDenyWrite);
      if (!file) {
        Show(FillIn(usb_message::kCannotRead, path, "the file cannot be opened"));
        throw TransferStopped{};
      }
      Check(usb_->ProgramFile(*file, address, checksum, true, base, total));
    } catch (const platform::FileError& error) {
      // the reason, without the operation and path FileError puts before it
      const std::string what = error.what();
      // The reason follows the first quote-colon-space. If there is none, the whole message is
      // shown.
      const std::size_t reason = what.find("\": ");
      Show(FillIn(usb_message::kCannotRead, path, reason == std::string::npos ? what : what.substr(reason + 3)));
      throw TransferStopped{};
    }
    return checksum;
  }

  void Check(bool answered) {
    if (answered) return;
    ReportFailure();
    throw TransferStopped{};
  }

  void ReportFailure() {
    const UsbCommandFailure& failure = usb_->LastFailure();
    if (failure.fault == UsbCommandFault::kDisconnected) {
      Show(usb_message::kDisconnected);
    } else {
      Show(FillIn(usb_message::kNoAnswer, CommandName(failure.command)));
    }
  }

  // Ends the session and closes the connection while the writer is there. False when the writer
  // did not acknowledge the end of a session that had gone well so far.
  bool Finish() {
    bool ended = true;
    if (usb_->IsOpen()) {
      // A disconnected writer gets no end command, and ended stays true.
      if (!usb_->Device().Disconnected()) {
        ended = usb_->EndSession();
        // reported_ keeps a failure that was already shown from being shown again; a failed end
        // after a clean sequence gets its own message.
        if (!ended && !reported_) ReportFailure();
      }
      usb_->Close();
    }
    return ended;
  }

  void SetPosition(std::uint64_t position, std::uint32_t total) {
    // A zero total would divide by zero, and there is nothing to show without a control.
    if (!progress_ || total == 0) return;
    // Rounds to the nearest percent, in 64 bits so position * 100 cannot overflow: 1081344 of
    // 2000000 gives (108134400 + 1000000) / 2000000 = 54.
    progress_->SetPosition(static_cast<int>((position * 100 + total / 2) / total));
  }

  void Show(const std::string& text) {
    platform::ShowMessageHidingProgress(owner_.ui_, progress_, text);
    reported_ = true;
  }

  ExportOverUsb& owner_;
  ExportSession& session_;
  platform::IProgressControl* progress_;
  std::unique_ptr<CPelionUsb> usb_;
  bool reported_ = false;
};

ExportOverUsb::ExportOverUsb(platform::IUsbHost& host, platform::IUserInteraction& ui, platform::IFileSystem& files,
                             UsbConnectionSettings settings)
    : host_(host), ui_(ui), files_(files), settings_(std::move(settings)) {}

bool ExportOverUsb::Transfer(ExportSession& session, bool personalPresent,
                             const std::vector<PelionExportedFileInfoStruct>& list,
                             platform::IProgressControl* progress) {
  Run run(*this, session, progress);
  return run.Transfer(personalPresent, list);
}

}  // namespace lexaport
