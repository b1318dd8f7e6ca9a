/*
 * Runs the conversion job in plan-only mode and prints where each dictionary would go, as text or
 * as one JSON object. A NoticeKeeper sits between the terminal and the job to keep the last
 * notice. That notice, after the job's own message and the plan's message, explains a refusal. The
 * writer's assumed personal dictionary comes from the session loaded before the job. It is printed
 * first, to stderr in JSON mode so stdout carries only the JSON.
 */
#include "cli/PlanCommand.h"

#include <CLI/CLI.hpp>

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/ConversionJob.h"
#include "cli/CommandSupport.h"
#include "cli/JobSupport.h"
#include "cli/TerminalInteraction.h"
#include "platform/Native.h"

namespace lexaport::cli {

namespace {

struct PlanOptions {
  DictionaryOptions dictionaries;
  bool json = false;
};

// Passes everything on and remembers the last notice: when the job ends without a message box,
// that notice says why.
class NoticeKeeper final : public platform::IUserInteraction {
 public:
  explicit NoticeKeeper(platform::IUserInteraction& inner) : inner_(inner) {}
  int MessageBox(const std::string& text, std::uint32_t type) override { return inner_.MessageBox(text, type); }
  int DiskPrompt(const std::string& text, std::string& folder) override { return inner_.DiskPrompt(text, folder); }
  bool SelectDictionaries(platform::DictionarySelection& slots) override { return inner_.SelectDictionaries(slots); }
  void BeginWaitCursor() override { inner_.BeginWaitCursor(); }
  void EndWaitCursor() override { inner_.EndWaitCursor(); }
  std::unique_ptr<platform::IProgressControl> CreateProgress() override { return inner_.CreateProgress(); }
  void Notice(const std::string& text) override {
    last = text;
    inner_.Notice(text);
  }
  std::string last;

 private:
  platform::IUserInteraction& inner_;
};

std::string Hex(std::uint32_t value) {
  char text[16];
  // Eight uppercase hex digits with a 0x prefix; for example, 4096 prints as "0x00001000".
  std::snprintf(text, sizeof text, "0x%08" PRIX32, value);
  return text;
}

// A directory entry's time field: local seconds since 1970, shown as a date and time.
std::string LocalTimeText(std::uint32_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);  // already local: no zone to apply
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::string AssumedPersonal(const ExportSession& session) {
  // No main table was kept from a previous export.
  if (!session.writerMainTable) return "none known";
  // Entry 0 of the writer's main table is the personal dictionary.
  const WriterDirEntryStruct& personal = (*session.writerMainTable)[0];
  return "start " + Hex(personal.start) + ", length " + std::to_string(personal.length) + ", date " +
         LocalTimeText(personal.time);
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The records of the plan in list order: the personal dictionary's (when sent), then the jobs'.
std::vector<const WriterDirEntryStruct*> RecordsInListOrder(const ExportSession& session) {
  std::vector<const WriterDirEntryStruct*> records;
  // The personal record is included only when it is sent, so records[i] lines up with
  // result.list[i].
  if (session.personalPresent) records.push_back(&session.mainTable[0]);
  for (const auto& record : session.jobRecords) records.push_back(&record);
  return records;
}

void PrintJson(const ConversionJobResult& result, const ExportSession& session, const std::string& refusal) {
  std::ostringstream out;
  // A refusal prints only ok:false with the message chosen by Plan.
  if (!result.Succeeded()) {
    out << "{\"ok\":false,\"message\":" << Json(refusal) << "}";
    std::cout << out.str() << '\n';
    return;
  }
  out << "{\"ok\":true,\"variant\":" << session.sizeVariant << ",\"areaBase\":" << session.area.base
      << ",\"areaSize\":" << session.area.size << ",\"jobTable\":" << JobTableAddress(session.area)
      << ",\"erase\":{\"start\":" << session.erase.start << ",\"length\":" << session.erase.length << "}"
      << ",\"eraseAndCopyTotal\":" << session.eraseAndCopyTotal << ",\"copyTotal\":" << session.copyTotal
      << ",\"dictionaries\":[";
  const auto records = RecordsInListOrder(session);
  // The loop stops at the shorter of the two lists, so a length mismatch cannot index past either
  // one.
  for (std::size_t i = 0; i < result.list.size() && i < records.size(); ++i) {
    if (i > 0) out << ',';
    out << "{\"name\":" << Json(result.list[i].name) << ",\"kind\":" << result.list[i].kind
        << ",\"path\":" << Json(records[i]->path) << ",\"start\":" << records[i]->start
        << ",\"length\":" << records[i]->length << "}";
  }
  out << "]}";
  std::cout << out.str() << '\n';
}

void PrintText(const ConversionJobResult& result, const ExportSession& session) {
  // Indexed by sizeVariant, with 0, 1 and 2 naming the three sizes.
  static const char* const kVariantNames[] = {"12 MiB", "16 MiB", "31 MiB"};
  std::cout << "size variant       " << session.sizeVariant << " (" << kVariantNames[session.sizeVariant] << ")\n"
            << "area               " << Hex(session.area.base) << ", " << session.area.size << " bytes\n"
            << "job table          " << Hex(JobTableAddress(session.area)) << '\n'
            << "erase              " << Hex(session.erase.start) << ", " << session.erase.length << " bytes"
            << (session.personalPresent ? " (the whole area)" : " (job dictionaries only)") << '\n'
            << "erase-and-copy     " << session.eraseAndCopyTotal << " bytes\n"
            << "copy               " << session.copyTotal << " bytes\n"
            << "dictionaries       " << result.list.size() << '\n';
  const auto records = RecordsInListOrder(session);
  for (std::size_t i = 0; i < result.list.size() && i < records.size(); ++i) {
    const auto& entry = result.list[i];
    std::cout << "  " << (entry.kind == kKindPersonal ? "personal " : "job      ") << Hex(records[i]->start) << "  "
              << records[i]->length << " bytes  " << (entry.name.empty() ? "(no name)" : entry.name) << "  "
              << records[i]->path << '\n';
  }
}

int ExitStatusFor(const ConversionJobResult& result) {
  if (result.Succeeded()) return kExitPlanned;
  // Unlike export's mapping, a temporary-folder failure is reported as a file error here.
  return result.end == JobEnd::kFileError || result.end == JobEnd::kTemporaryFolder ? kExitFileError : kExitRefused;
}

int Plan(const PlanOptions& options) {
  TerminalInteraction terminal;
  NoticeKeeper ui(terminal);
  const auto profile = OpenProfile();
  ExportSession session = OpenSession(ui);
  const std::string assumed = AssumedPersonal(session);
  if (options.json) {
    // In JSON mode this line goes to stderr so stdout holds the JSON object alone.
    std::cerr << "lexaport: personal dictionary assumed in the writer: " << assumed << '\n';
  } else {
    std::cout << "personal dictionary assumed in the writer: " << assumed << '\n';
  }

  ConversionJobOptions jobOptions;
  jobOptions.dictionaries = DictionariesFor(*profile, options.dictionaries);
  // kPlanOnly makes the job stop after planning; nothing is sent or written to a medium.
  jobOptions.mode = ExportMode::kPlanOnly;
  ConversionJobServices services{ui, platform::NativeFileSystem(), platform::SystemClock(), *profile};
  // The destination is given as USB with no folder, the same as the USB export passes.
  const ConversionJobResult result = ConvertDictionaries(session, ExportDestination{true, {}}, services, jobOptions);

  // A refusal reason is taken in this order: the job's message, then the plan's message, then the
  // last notice seen by ui.
  std::string refusal = result.message;
  if (refusal.empty()) refusal = result.exportOutcome.plan.message;
  if (refusal.empty()) refusal = ui.last;
  if (options.json) {
    PrintJson(result, session, refusal);
  } else if (result.Succeeded()) {
    PrintText(result, session);
  } else {
    std::cout << "not planned: " << refusal << '\n';
  }
  return ExitStatusFor(result);
}

}  // namespace

void AddPlanCommand(CLI::App& app) {
  auto options = std::make_shared<PlanOptions>();
  CLI::App* command = AddCommand(
      app, "plan", "Convert the selected dictionaries and show where an export would put them",
      "Runs the conversion job as an export does (signature test, conversion into the private temporary\n"
      "folder, the count check, the planning with its messages) and prints the placement: size variant\n"
      "(0, 1, 2 = 12, 16, 31 MiB), area, job table, the range an export would erase, the progress totals,\n"
      "and every dictionary's start and length. Nothing is sent and nothing is written to any medium.\n"
      "Without --personal or --job the stored selection is used (`lexaport select`); a part not given\n"
      "(the personal dictionary, or the jobs) is taken from it. A writer dictionary file built before\n"
      "may stand in any slot. The personal dictionary the writer is assumed to hold is the one of the\n"
      "last successful export ($XDG_STATE_HOME/lexaport/main-table; delete that file to forget it).\n"
      "--json keys: ok, message (when refused), variant, areaBase, areaSize, jobTable, erase {start,\n"
      "length}, eraseAndCopyTotal, copyTotal, dictionaries [{name, kind, path, start, length}].");
  AddDictionaryOptions(*command, options->dictionaries);
  command->add_flag("--json", options->json, "Print the plan as one JSON object");
  command->callback([options] {
    RunCommand([&] { return Plan(*options); });
  });
}

}  // namespace lexaport::cli
