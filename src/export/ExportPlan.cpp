/*
 * Plans where an export's dictionaries go in the writer's dictionary area and, when asked, carries
 * the export out. PlanExport reads each file's length and local time once, then tries the size
 * variants in order with PlanVariant, each into a separate VariantPlan. It copies the first
 * variant that fits into the session; if none fits, it shows one message chosen from the misfit.
 * ExportDictionaries wraps this in a progress display and hands the planned session to the USB or
 * media transfer. After a successful transfer with a personal dictionary, it keeps the new main
 * table as the writer's.
 */
#include "export/ExportPlan.h"

#include <algorithm>
#include <string>

#include "export/MainTableStore.h"
#include "support/MessageText.h"

namespace lexaport {

namespace {

using platform::IFileSystem;
using platform::IUserInteraction;
using platform::WaitCursor;

// Rounds down to a multiple, for example RoundDown(0x1234, 0x1000) = 0x1000. The multiple must not
// be zero.
constexpr std::uint32_t RoundDown(std::uint32_t value, std::uint32_t multiple) { return value - value % multiple; }

// What the directory entries take from a file's status: its length (low 32 bits) and its
// modification time in local time (low 32 bits).
struct FileFacts {
  std::uint32_t length = 0;
  std::uint32_t time = 0;
};

FileFacts FactsOf(IFileSystem& files, const std::string& path, std::int32_t localOffset) {
  const auto status = files.Status(path);
  if (!status) throw platform::FileError("Status", path, "the file no longer exists or cannot be queried");
  FileFacts facts;
  facts.length = static_cast<std::uint32_t>(status->size);
  // The local offset is added before truncation, and only the low 32 bits are kept, as for the
  // length.
  facts.time = static_cast<std::uint32_t>(static_cast<std::uint64_t>(status->modifiedTime + localOffset));
  return facts;
}

WriterDirEntryStruct EntryFor(std::uint32_t kind, std::uint32_t start, const FileFacts& facts,
                              const std::string& path) {
  WriterDirEntryStruct entry;
  entry.kind = kind;
  entry.start = start;
  entry.length = facts.length;
  entry.time = facts.time;
  // The path is cut to one byte less than the field size.
  entry.path = path.substr(0, kDirEntryPathField - 1);
  return entry;
}

MainTable FreshMainTable() { return {WriterDirEntryStruct{}, WriterDirEntryStruct{}}; }

enum class Misfit { kNone, kPersonal, kAll, kMay };

const char* MessageFor(Misfit misfit) {
  switch (misfit) {
    case Misfit::kPersonal: return plan_message::kPersonalTooLarge;
    case Misfit::kAll: return plan_message::kNotAllFit;
    // The default covers kMay, and kNone should no variant be tried.
    default: return plan_message::kJobsMayFit;
  }
}

// One size variant's plan, made apart from the session so that a variant (or a planning) that
// fails leaves no trace.
struct VariantPlan {
  MemoryArea area;
  MainTable mainTable = FreshMainTable();
  std::vector<WriterDirEntryStruct> jobRecords;
  std::uint32_t eraseAndCopyTotal = 0;
  std::uint32_t copyTotal = 0;
  EraseRange erase;
};

Misfit PlanVariant(int variant, bool personalPresent, const std::vector<PelionExportedFileInfoStruct>& list,
                   const std::vector<FileFacts>& facts, const std::optional<MainTable>& writerMainTable,
                   VariantPlan& plan) {
  GetMemoryArea(variant, kDictionaryAreaKind, plan.area);
  const std::uint32_t base = plan.area.base;
  const std::uint32_t tableAddress = JobTableAddress(plan.area);
  const std::uint32_t mainTableEnd = base + kMainTableSize;

  // A jobs-only export leaves the writer's main table as it is, and the writer finds the job
  // table where that table says: only the variant whose job table lies there will do.
  if (!personalPresent && writerMainTable && (*writerMainTable)[1].start != tableAddress) return Misfit::kMay;

  std::size_t firstJob = 0;
  // The end of the personal dictionary in the writer after this export; the jobs stay above it.
  std::uint32_t personalEnd = 0;
  if (personalPresent) {
    // The personal dictionary starts right after the main table at the area's base.
    plan.mainTable[0] = EntryFor(kKindPersonal, mainTableEnd, facts[0], list[0].path);
    plan.mainTable[1].kind = kKindJob;
    plan.mainTable[1].start = tableAddress;
    // Totals grow before the fit check, but a variant that fails is thrown away whole.
    plan.copyTotal += facts[0].length;
    plan.eraseAndCopyTotal += facts[0].length;
    // The personal dictionary must fit between the main table's end and the job table.
    if (facts[0].length > tableAddress - mainTableEnd) return Misfit::kPersonal;
    personalEnd = mainTableEnd + facts[0].length;
    firstJob = 1;
  } else if (writerMainTable) {
    plan.mainTable = *writerMainTable;
    personalEnd = (*writerMainTable)[0].start + (*writerMainTable)[0].length;
  }
  // Whatever the writer holds, its main table lies at the area's base: no job may reach into it,
  // and a jobs-only erase must stay above it.
  const std::uint32_t floor = std::max(personalEnd, mainTableEnd);

  // Jobs are placed downwards from the job table, each ending where the one before it starts.
  std::uint32_t top = tableAddress;
  for (std::size_t i = firstJob; i < list.size(); ++i) {
    const std::uint32_t length = facts[i].length;
    plan.copyTotal += length;
    plan.eraseAndCopyTotal += length;
    // This check keeps top - length from wrapping below zero when the job cannot fit.
    if (length > top - floor) return Misfit::kAll;
    // For example, top 0x80000, length 0x1234 and an alignment of 0x1000 give start
    // RoundDown(0x7EDCC, 0x1000) = 0x7E000.
    const std::uint32_t start = RoundDown(top - length, kJobStartAlignment);
    // Rounding down can cross the floor even when the length itself fit.
    if (floor > start) return Misfit::kAll;
    // A jobs-only erase starts at the erase block holding the lowest job. That block must not
    // reach down into the kept personal dictionary or main table.
    if (!personalPresent && floor > RoundDown(start, kEraseBlock)) return Misfit::kMay;
    plan.jobRecords.push_back(EntryFor(kKindJob, start, facts[i], list[i].path));
    top = start;
  }

  // The progress total counts the whole area's size for the erase.
  plan.eraseAndCopyTotal += plan.area.size;
  const std::uint32_t areaEnd = base + plan.area.size;
  // With a personal dictionary, or with no jobs, the whole area is erased. Otherwise the erase
  // runs from the lowest job's erase block to the area's end.
  if (personalPresent || plan.jobRecords.empty()) {
    plan.erase = {base, plan.area.size};
  } else {
    const std::uint32_t eraseStart = RoundDown(plan.jobRecords.back().start, kEraseBlock);
    plan.erase = {eraseStart, areaEnd - eraseStart};
  }
  return Misfit::kNone;
}

// Ends the progress display on every way out of the export.
class ProgressRun {
 public:
  explicit ProgressRun(IUserInteraction& ui) : progress_(ui.CreateProgress()) {
    progress_->Reset();
    progress_->SetTitle(plan_message::kProgressTitle);
    progress_->Start();
  }
  // Stop runs on every return from ExportDictionaries, early ones included.
  ~ProgressRun() { progress_->Stop(); }
  ProgressRun(const ProgressRun&) = delete;
  ProgressRun& operator=(const ProgressRun&) = delete;
  platform::IProgressControl* Get() const { return progress_.get(); }

 private:
  std::unique_ptr<platform::IProgressControl> progress_;
};

}  // namespace

PlanOutcome PlanExport(ExportSession& session, bool personalPresent,
                       const std::vector<PelionExportedFileInfoStruct>& list, IUserInteraction& ui,
                       IFileSystem& files, platform::IClock& clock) {
  const std::int32_t localOffset = clock.LocalOffsetSeconds();
  std::vector<FileFacts> facts;
  facts.reserve(list.size());
  // FactsOf throws FileError for a file that cannot be queried; it is not caught here.
  for (const auto& entry : list) facts.push_back(FactsOf(files, entry.path, localOffset));

  Misfit misfit = Misfit::kNone;
  for (int variant = 0; variant < kSizeVariants; ++variant) {
    // A fresh plan for each variant, so a failed variant leaves nothing in the session.
    VariantPlan plan;
    misfit = PlanVariant(variant, personalPresent, list, facts, session.writerMainTable, plan);
    // After the loop, misfit holds the last variant's result.
    if (misfit != Misfit::kNone) continue;
    session.sizeVariant = variant;
    session.area = plan.area;
    session.personalPresent = personalPresent;
    session.mainTable = plan.mainTable;
    session.jobRecords = std::move(plan.jobRecords);
    session.eraseAndCopyTotal = plan.eraseAndCopyTotal;
    session.copyTotal = plan.copyTotal;
    session.erase = plan.erase;
    return {true, {}};
  }
  // Jobs that do not fit below the job table the writer knows cannot move to another variant.
  if (!personalPresent && session.writerMainTable) misfit = Misfit::kMay;
  PlanOutcome outcome{false, MessageFor(misfit)};
  platform::ShowMessage(ui, outcome.message);
  return outcome;
}

ExportOutcome ExportDictionaries(ExportSession& session, const ExportDestination& destination,
                                 const std::vector<PelionExportedFileInfoStruct>& list, ExportServices& services,
                                 ExportMode mode) {
  ExportOutcome outcome;
  ProgressRun progress(services.ui);

  const bool personalPresent = !list.empty() && IsPersonalDictionary(list.front());
  // An empty list gives no personal dictionary and zero jobs.
  const std::size_t jobs = list.size() - (personalPresent ? 1 : 0);
  if (jobs > kMaxJobDictionaries) {
    // The message counts the whole list, the personal dictionary included.
    outcome.plan.message = FillIn(plan_message::kTooMany, std::to_string(list.size()));
    platform::ShowMessageHidingProgress(services.ui, progress.Get(), outcome.plan.message);
    return outcome;
  }

  outcome.plan = PlanExport(session, personalPresent, list, services.ui, services.files, services.clock);
  if (!outcome.plan.planned) return outcome;
  // Plan only: the session is filled in, but nothing is sent.
  if (mode == ExportMode::kPlanOnly) {
    outcome.result = kExportSucceeded;
    return outcome;
  }

  bool transferred = false;
  {
    WaitCursor wait(services.ui);
    IDictionaryTransfer* transfer = destination.usb ? services.usb : services.media;
    progress.Get()->SetText(0, destination.usb ? plan_message::kTransferringUsb : plan_message::kTransferringDisk);
    // A destination with no transfer service counts as not transferred, and the result keeps its
    // default.
    transferred = transfer != nullptr && transfer->Transfer(session, personalPresent, list, progress.Get());
  }
  if (!transferred) return outcome;
  outcome.result = kExportSucceeded;

  if (personalPresent) {
    // The writer now holds this main table, so a later jobs-only plan places jobs by it.
    session.writerMainTable = session.mainTable;
    if (!session.mainTableFile.empty()) {
      try {
        SaveMainTable(services.files, session.mainTableFile, session.mainTable);
      } catch (const platform::FileError& error) {
        // A failed save only brings a notice; the export still counts as succeeded.
        services.ui.Notice(std::string("The export succeeded, but where the personal dictionary lies in the writer "
                                       "could not be kept for the next run: ") +
                           error.what());
      }
    }
  }
  return outcome;
}

}  // namespace lexaport
