/*
 * Tests ConvertDictionaries end to end against an in-memory file system, a scripted interaction
 * that records message boxes, notices, progress and the wait cursor, a map-backed profile and a
 * transfer stub that keeps each list it is handed. Slot 0 of the dictionary list is the personal
 * dictionary and later slots are job dictionaries; an empty string is an empty slot. Each test
 * checks how the job ends, the exported list, the messages shown and whether the transfer ran, and
 * TearDown also requires the wait cursor to be balanced. PassesSignatureTest is exercised on its
 * own first.
 */
#include "app/ConversionJob.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/DictionaryConversion.h"
#include "app/Settings.h"
#include "common/ForwardingFileSystem.h"
#include "common/ScriptedInteraction.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport {
namespace {

using platform::DictionarySelection;
using test::ScriptedInteraction;

// Long enough (64 bytes and more) that the signature test looks at it.
constexpr const char* kRtf =
    "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxs SKWRAO}yes{\\*\\cxs TPHO}no{\\*\\cxs PWEU}by}";
// Only a system group and no entries; its padding takes it past 64 bytes, so it passes the
// signature test and fails in conversion.
constexpr const char* kNoEntriesRtf = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem padding padding padding}}";
// Carries \cxtranscript and no \cxdict, so it fails the signature test.
constexpr const char* kTranscript = "{\\rtf1\\ansi\\cxtranscript{\\*\\cxs SKWRAO}yes and more text to be long enough}";

// Keys are "section/key"; an absent key returns the fallback.
class MapProfile final : public platform::IProfile {
 public:
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) override {
    const auto found = values.find(section + "/" + key);
    return found == values.end() ? fallback : found->second;
  }
  void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
    values[section + "/" + key] = value;
  }
  std::map<std::string, std::string> values;
};

// Keeps every list it is given and reports success; the fixture passes it in both transfer slots
// of the services.
class TransferStub final : public IDictionaryTransfer {
 public:
  bool Transfer(ExportSession&, bool, const std::vector<PelionExportedFileInfoStruct>& list,
                platform::IProgressControl*) override {
    lists.push_back(list);
    return true;
  }
  std::vector<std::vector<PelionExportedFileInfoStruct>> lists;
};

class ConversionJobTest : public ::testing::Test {
 protected:
  ConversionJobResult Run(std::vector<std::string> dictionaries, platform::IFileSystem* fileSystem = nullptr,
                          ExportMode mode = ExportMode::kTransfer) {
    ConversionJobServices services{ui, fileSystem ? *fileSystem : files, clock, profile, &transfer, &transfer};
    ConversionJobOptions options;
    options.dictionaries = std::move(dictionaries);
    options.mode = mode;
    return ConvertDictionaries(session, ExportDestination{true, {}}, services, options);
  }
  // Leaves the options out, so the job takes its slots from the selection the scripted interaction
  // answers.
  ConversionJobResult RunSelection() {
    ConversionJobServices services{ui, files, clock, profile, &transfer, &transfer};
    return ConvertDictionaries(session, ExportDestination{true, {}}, services);
  }
  // The only message box shown, checked to be an OK box.
  std::string OnlyMessage() {
    EXPECT_EQ(ui.Messages().size(), 1u);
    if (ui.Messages().empty()) return {};
    // The low four bits of the type are the button set, compared with kMbOk.
    EXPECT_EQ(ui.Messages()[0].type & 0xF, platform::kMbOk);
    return ui.Messages()[0].text;
  }
  // The intermediate files the personal slot and a job named j would leave.
  bool AnythingConverted() { return files.Exists("/tmp/lexaport.zqdct") || files.Exists("/tmp/j.zqdct"); }
  // Every test must leave the wait cursor balanced.
  void TearDown() override { EXPECT_EQ(ui.WaitCursorDepth(), 0); }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{20261213, 3600};
  ScriptedInteraction ui;
  MapProfile profile;
  ExportSession session;
  TransferStub transfer;
};

TEST(SignatureTest, LooksForCxdictBeforeNotesAndTranscriptInTheFirstBytes) {
  const std::string pad(64, ' ');
  struct Case {
    std::string text;
    bool passes;
  };
  // The window is 512 bytes and its last byte is not searched: 505 spaces plus the 7 bytes of
  // \cxdict end on byte 512 and fail, while 504 spaces, \cxdict and an x put it on bytes 505..511
  // and pass. \cxnotes or \cxtranscript before \cxdict fails the test; after it they do not
  // matter.
  const Case cases[] = {
      {"{\\rtf1", true},                                                // under 64 bytes: too short to tell
      {pad + "\\cxdict ", true},
      {pad + "\\cxdic ", false},
      {pad + "\\CXDICT ", false},                                        // case matters
      {pad + "\\cxnotes\\cxdict ", false},
      {pad + "\\cxdict\\cxnotes", true},
      {pad + "\\cxtranscript \\cxdict ", false},
      {pad + "\\cxdict\\cxtranscript", true},
      {pad + std::string(1, '\0') + "\\cxdict ", false},                 // the text ends at a zero byte
      {pad + "\\cxdict", false},                                        // the last byte read is not searched
      {std::string(505, ' ') + "\\cxdict", false},                      // 512 bytes: the same
      {std::string(504, ' ') + "\\cxdict" + "x", true},
  };
  for (const Case& c : cases) {
    // Labels each failure with the case's length.
    SCOPED_TRACE(c.text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
    EXPECT_EQ(PassesSignatureTest(bytes, c.text.size()), c.passes) << c.text;
  }
}

TEST_F(ConversionJobTest, ConvertsPersonalThenJobsAndExportsThem) {
  files.SetFile("/in/personal.rtf", kRtf);
  files.SetFile("/in/j.rtf", kRtf);
  files.SetFile("/in/k.RTF", kRtf);
  // The empty third slot is skipped without a notice, and .RTF is removed from k like .rtf.
  const ConversionJobResult result = Run({"/in/personal.rtf", "/in/j.rtf", "", "/in/k.RTF"});
  ASSERT_TRUE(result.Succeeded()) << result.message;
  // The personal dictionary is named perdict$ with lexaport as its file name, jobs keep their base
  // names, and all are exported as .ZQDCX in the temporary folder.
  const std::vector<PelionExportedFileInfoStruct> expected{
      {"perdict$", "/tmp/lexaport.ZQDCX", kKindPersonal},
      {"j", "/tmp/j.ZQDCX", kKindJob},
      {"k", "/tmp/k.ZQDCX", kKindJob},
  };
  EXPECT_EQ(result.list, expected);
  // The transfer runs once, with the same list the result reports.
  ASSERT_EQ(transfer.lists.size(), 1u);
  EXPECT_EQ(transfer.lists[0], expected);
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_TRUE(ui.Notices().empty());
  // The wait cursor is the first and the last thing the job does.
  EXPECT_EQ(ui.Log().front(), "BeginWaitCursor");
  EXPECT_EQ(ui.Log().back(), "EndWaitCursor");
}

TEST_F(ConversionJobTest, SelectionIsStoredOnOkAndNothingHappensOnCancel) {
  profile.WriteString("Configuration", "Personal Dictionary", "/old/p.rtf");
  // A cancelled selection leaves the profile with only the key written above and shows nothing.
  ui.AnswerSelection(std::nullopt);
  EXPECT_EQ(RunSelection().end, JobEnd::kCancelled);
  EXPECT_EQ(profile.values.size(), 1u);
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_TRUE(ui.Notices().empty());

  files.SetFile("/in/p.rtf", kRtf);
  // Slot n past 0 is stored as Job Dictionary n; a missing file and empty slots are stored as
  // chosen, the job still succeeding.
  DictionarySelection chosen{"/in/p.rtf", "/in/missing.rtf", "", "", "", "", "", "/in/seven.rtf"};
  ScriptedInteraction confirming;
  confirming.AnswerSelection(chosen);
  ConversionJobServices services{confirming, files, clock, profile, &transfer, &transfer};
  EXPECT_TRUE(ConvertDictionaries(session, ExportDestination{true, {}}, services).Succeeded());
  EXPECT_EQ(settings::ReadSelection(profile), chosen);
  EXPECT_EQ(profile.values.at("Configuration/Job Dictionary 7"), "/in/seven.rtf");
  EXPECT_EQ(profile.values.at("Configuration/Job Dictionary 2"), "");
}

// Every way the job ends before its export, with the message it shows (or none).
TEST_F(ConversionJobTest, EndsBeforeTheExportAsTheFailureTableSays) {
  files.SetFile("/in/p.rtf", kRtf);
  files.SetFile("/in/j.rtf", kRtf);
  files.SetFile("/in/empty.rtf", kNoEntriesRtf);
  files.SetFile("/in/transcript.rtf", kTranscript);
  struct Case {
    const char* what;
    std::vector<std::string> slots;
    JobEnd end;
    std::string message;  // empty: no message box
  };
  // The first case shows the signature test covers every slot before an empty personal slot ends
  // the job. An empty or missing personal slot ends as nothing to do with only a status-line
  // notice; a file with no entries fails conversion whether it is the personal one or a job after
  // others.
  const Case cases[] = {
      {"a job file fails the signature test, even with no personal dictionary",
       {"", "/in/j.rtf", "/in/transcript.rtf"}, JobEnd::kNotDictionary,
       "/in/transcript.rtf Is Not an RTF/CRE Dictionary file"},
      {"personal slot empty", {"", "/in/j.rtf"}, JobEnd::kNothingToDo, ""},
      {"personal file missing", {"/in/nothing.rtf", "/in/j.rtf"}, JobEnd::kNothingToDo, ""},
      {"no entries", {"/in/empty.rtf", "/in/j.rtf"}, JobEnd::kConversionFailed,
       "Unable to convert /in/empty.rtf.\nNo entries found in the RTF/CRE file."},
      {"a job without entries after others were converted", {"/in/p.rtf", "/in/j.rtf", "/in/empty.rtf"},
       JobEnd::kConversionFailed, "Unable to convert /in/empty.rtf.\nNo entries found in the RTF/CRE file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own interaction but shares files, profile and transfer.
    ScriptedInteraction boxes;
    ConversionJobServices services{boxes, files, clock, profile, &transfer, &transfer};
    ConversionJobOptions options;
    options.dictionaries = c.slots;
    const ConversionJobResult result = ConvertDictionaries(session, ExportDestination{true, {}}, services, options);
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.message, c.message);
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.Messages().empty());
      EXPECT_EQ(boxes.Notices().size(), 1u);  // said on the status line instead
    } else {
      ASSERT_EQ(boxes.Messages().size(), 1u);
      EXPECT_EQ(boxes.Messages()[0].text, c.message);
    }
    // Only these ends are checked for leftover files, and their cases come before any that
    // convert, since files is shared by every case.
    if (c.end == JobEnd::kNotDictionary || c.end == JobEnd::kNothingToDo) {
      EXPECT_FALSE(AnythingConverted());
    }
    EXPECT_EQ(boxes.WaitCursorDepth(), 0);
    // No progress was shown, so no export began; after the loop no transfer ran at all.
    EXPECT_EQ(boxes.Progresses().size(), 0u);  // no export
  }
  EXPECT_TRUE(transfer.lists.empty());
}

TEST_F(ConversionJobTest, ABuildThatFailsEndsTheJobAsCorrupt) {
  files.SetFile("/in/p.rtf", kRtf);
  // Refusing the exported .ZQDCX file ends as a conversion failure with the corrupt-file message,
  // unlike refusing the intermediate .zqdct in the next test, which is a file error.
  files.RefuseCreate("/tmp/lexaport.ZQDCX");
  const ConversionJobResult result = Run({"/in/p.rtf"});
  EXPECT_EQ(result.end, JobEnd::kConversionFailed);
  EXPECT_EQ(OnlyMessage(), "Unable to convert /in/p.rtf.\nFile may be corrupt or invalid RTF/CRE.");
  EXPECT_TRUE(transfer.lists.empty());
}

// The intermediate file lies in our own folder: not being able to create it ends the job rather
// than sending the other dictionaries without this one.
TEST_F(ConversionJobTest, AnIntermediateFileThatCannotBeCreatedEndsTheJob) {
  files.SetFile("/in/p.rtf", kRtf);
  files.SetFile("/in/j.rtf", kRtf);
  files.RefuseCreate("/tmp/lexaport.zqdct");
  const ConversionJobResult result = Run({"/in/p.rtf", "/in/j.rtf"});
  EXPECT_EQ(result.end, JobEnd::kFileError);
  EXPECT_EQ(OnlyMessage(), "Unable to write /tmp/lexaport.zqdct: the file cannot be created");
  EXPECT_TRUE(transfer.lists.empty());
}

TEST_F(ConversionJobTest, UnreadableOrMissingDictionariesAreSkippedWithANotice) {
  files.SetFile("/in/p.rtf", kRtf);
  files.SetFile("/in/j.rtf", kRtf);
  // A refused open is a skip with a notice, whereas a read that fails after opening ends the job,
  // as the FailingFileSystem cases show.
  files.RefuseOpen("/in/p.rtf");  // exists, cannot be read: passes the test, skipped later
  const ConversionJobResult result = Run({"/in/p.rtf", "/in/gone.rtf", "/in/j.rtf"});
  ASSERT_TRUE(result.Succeeded());
  ASSERT_EQ(result.list.size(), 1u);
  EXPECT_EQ(result.list[0].name, "j");  // the export sees no "perdict$" first
  // The session records that no personal dictionary went out.
  EXPECT_FALSE(session.personalPresent);
  EXPECT_TRUE(ui.Messages().empty());
  const std::vector<std::string> notices{"The personal dictionary /in/p.rtf cannot be read: it is skipped.",
                                         "The job dictionary /in/gone.rtf does not exist: it is skipped."};
  EXPECT_EQ(ui.Notices(), notices);

  // With the unreadable personal dictionary alone nothing converts: nothing to do, said as a
  // notice, with no box.
  ScriptedInteraction nothing;
  ConversionJobServices services{nothing, files, clock, profile, &transfer, &transfer};
  ConversionJobOptions options;
  options.dictionaries = std::vector<std::string>{"/in/p.rtf"};
  EXPECT_EQ(ConvertDictionaries(session, ExportDestination{true, {}}, services, options).end, JobEnd::kNothingToDo);
  EXPECT_TRUE(nothing.Messages().empty());
  EXPECT_EQ(nothing.Notices().back(), "No dictionary could be converted: nothing is exported.");
}

// Two dictionaries never share temporary files; the records keep the base names.
TEST_F(ConversionJobTest, TemporaryNamesAreUniqueWithinARun) {
  // Temporary names compare without regard to case: Dict then dict gives dict-2, LEXAPORT collides
  // with the personal dictionary's lexaport, and the third dict gets -3. Only the last extension
  // is removed, so dict.x.rtf stays dict.x.
  const std::vector<std::string> paths{"/in/personal.rtf", "/a/Dict.rtf", "/b/dict.rtf", "/c/LEXAPORT.rtf",
                                       "/d/dict.x.rtf",   "/e/noext",    "/f/dict.rtf"};
  for (const auto& path : paths) files.SetFile(path, kRtf);
  const ConversionJobResult result = Run(paths);
  ASSERT_TRUE(result.Succeeded()) << result.message;
  struct Expected {
    const char* name;
    const char* path;
  };
  const Expected expected[] = {{"perdict$", "/tmp/lexaport.ZQDCX"}, {"Dict", "/tmp/Dict.ZQDCX"},
                               {"dict", "/tmp/dict-2.ZQDCX"},       {"LEXAPORT", "/tmp/LEXAPORT-2.ZQDCX"},
                               {"dict.x", "/tmp/dict.x.ZQDCX"},     {"", "/tmp/.ZQDCX"},
                               {"dict", "/tmp/dict-3.ZQDCX"}};
  ASSERT_EQ(result.list.size(), std::size(expected));
  for (std::size_t i = 0; i < result.list.size(); ++i) {
    EXPECT_EQ(result.list[i].name, expected[i].name);
    EXPECT_EQ(result.list[i].path, expected[i].path);
    EXPECT_TRUE(files.Exists(expected[i].path));
  }
}

TEST_F(ConversionJobTest, LongBaseNamesAreCutToFitTheWriterPath) {
  const std::string base(300, 'n');
  files.SetFile("/in/p.rtf", kRtf);
  files.SetFile("/in/" + base + ".rtf", kRtf);
  files.SetFile("/in2/" + base + ".rtf", kRtf);
  const ConversionJobResult result = Run({"/in/p.rtf", "/in/" + base + ".rtf", "/in2/" + base + ".rtf"});
  ASSERT_TRUE(result.Succeeded()) << result.message;
  ASSERT_EQ(result.list.size(), 3u);
  // The writer path holds 259 characters: 5 for /tmp/ and 6 for .ZQDCX leave 248 n's. The second
  // copy drops two n's for "-2", so it is 259 characters too. The name is cut on its own to 259
  // characters.
  const std::string cut = "/tmp/" + std::string(259 - 5 - 6, 'n');
  EXPECT_EQ(result.list[1].path, cut + ".ZQDCX");
  EXPECT_EQ(result.list[2].path, cut.substr(0, cut.size() - 2) + "-2.ZQDCX");
  EXPECT_EQ(result.list[2].path.size(), 259u);
  EXPECT_EQ(result.list[1].name, std::string(259, 'n'));
}

// A writer dictionary file built before stands in a slot as it is; a damaged one ends the job.
TEST_F(ConversionJobTest, UsesAWriterFileBuiltBeforeAfterCheckingIt) {
  files.SetFile("/in/p.rtf", kRtf);
  // ConvertDictionary is given the .zqdct intermediate name and the test reads the finished file
  // under .ZQDCX.
  ASSERT_TRUE(ConvertDictionary(files, clock, "/in/p.rtf", "/built/p.zqdct").outcome.Converted());
  const std::vector<std::uint8_t> built = *files.FindFile("/built/p.ZQDCX");
  files.SetFile("/kept/old.ZQDCX", built);
  files.SetFile("/kept/named-like-rtf.rtf", built);  // recognised by its header, not its name

  // A kept writer file is sent from where it lies, unchanged and with no intermediate file; its
  // name is its base name whatever the extension.
  const ConversionJobResult result = Run({"/kept/old.ZQDCX", "/kept/named-like-rtf.rtf"});
  ASSERT_TRUE(result.Succeeded()) << result.message;
  const std::vector<PelionExportedFileInfoStruct> expected{{"perdict$", "/kept/old.ZQDCX", kKindPersonal},
                                                           {"named-like-rtf", "/kept/named-like-rtf.rtf", kKindJob}};
  EXPECT_EQ(result.list, expected);
  EXPECT_FALSE(files.Exists("/tmp/lexaport.zqdct"));
  EXPECT_EQ(*files.FindFile("/kept/old.ZQDCX"), built);

  // A path the directory entry cannot carry (over 259 characters): a copy in the temporary folder
  // is sent.
  const std::string deep = "/kept/" + std::string(260, 'd') + "/far.ZQDCX";
  // "/kept/" (6), 260 d's and "/far.ZQDCX" (10) make 276 characters.
  files.SetFile(deep, built);
  const ConversionJobResult copied = Run({"/kept/old.ZQDCX", deep});
  ASSERT_TRUE(copied.Succeeded()) << copied.message;
  ASSERT_EQ(copied.list.size(), 2u);
  EXPECT_EQ(copied.list[1].name, "far");
  EXPECT_EQ(copied.list[1].path, "/tmp/far.ZQDCX");
  EXPECT_EQ(*files.FindFile("/tmp/far.ZQDCX"), built);

  std::vector<std::uint8_t> damaged = built;
  // Flipping the last byte is enough for the check to refuse the file.
  damaged.back() ^= 0xFF;
  files.SetFile("/kept/damaged.ZQDCX", damaged);
  ScriptedInteraction boxes;
  ConversionJobServices services{boxes, files, clock, profile, &transfer, &transfer};
  ConversionJobOptions options;
  options.dictionaries = std::vector<std::string>{"/in/p.rtf", "/kept/damaged.ZQDCX"};
  const ConversionJobResult refused = ConvertDictionaries(session, ExportDestination{true, {}}, services, options);
  EXPECT_EQ(refused.end, JobEnd::kConversionFailed);
  ASSERT_EQ(boxes.Messages().size(), 1u);
  EXPECT_EQ(boxes.Messages()[0].text, "Unable to convert /kept/damaged.ZQDCX.\nFile may be corrupt or invalid RTF/CRE.");
  // Two lists from the two runs that succeeded above; the refused run added none.
  EXPECT_EQ(transfer.lists.size(), 2u);
}

// Wraps another file system: the one path in failingRead opens, when it exists, as a file whose
// every read throws, and TemporaryDirectory can be made to throw; everything else is forwarded.
class FailingFileSystem final : public test::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::unique_ptr<platform::IFile> OpenForReading(const std::string& path, platform::Sharing sharing) override {
    if (path == failingRead) {
      if (!Inner().Exists(path)) return nullptr;
      return std::make_unique<FailingFile>(path);
    }
    return ForwardingFileSystem::OpenForReading(path, sharing);
  }
  std::string TemporaryDirectory() override {
    if (refuseTemporary) throw platform::TemporaryFolderError("/tmp/lexaport-1000/", "it is a symbolic link");
    return ForwardingFileSystem::TemporaryDirectory();
  }
  std::string failingRead;
  bool refuseTemporary = false;

 private:
  class FailingFile final : public platform::IFile {
   public:
    explicit FailingFile(std::string path) : path_(std::move(path)) {}
    std::size_t Read(void*, std::size_t) override { throw platform::FileError("read", path_, "Input/output error"); }
    void Write(const void*, std::size_t) override {}
    void Seek(std::uint64_t) override {}
    // Reports 1000 bytes, so the file does not look empty.
    std::uint64_t Length() override { return 1000; }

   private:
    std::string path_;
  };
};

TEST_F(ConversionJobTest, FileErrorsAndTheTemporaryFolderEndTheJobWithTheirMessage) {
  files.SetFile("/in/p.rtf", kRtf);
  files.SetFile("/in/j.rtf", kRtf);
  struct Case {
    const char* what;
    std::string failingRead;
    bool refuseTemporary;
    std::size_t writeBudget;
    JobEnd end;
    std::string message;
  };
  // SIZE_MAX leaves writes unlimited; a budget of 100 bytes makes writing fail partway, and only
  // the start of that message is pinned. The temporary folder message quotes the folder from the
  // exception but not its reason.
  const Case cases[] = {
      {"read error", "/in/j.rtf", false, SIZE_MAX, JobEnd::kFileError, "Unable to read /in/j.rtf: Input/output error"},
      {"temporary folder", "", true, SIZE_MAX, JobEnd::kTemporaryFolder,
       "Unable to use the temporary folder /tmp/lexaport-1000/."},
      {"write error", "", false, 100, JobEnd::kFileError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh inner file system per case keeps the write budget and failures from carrying over.
    platform::MemoryFileSystem inner;
    inner.SetFile("/in/p.rtf", kRtf);
    inner.SetFile("/in/j.rtf", kRtf);
    inner.FailWritesAfter(c.writeBudget);
    FailingFileSystem failing(inner);
    failing.failingRead = c.failingRead;
    failing.refuseTemporary = c.refuseTemporary;
    ScriptedInteraction boxes;
    ConversionJobServices services{boxes, failing, clock, profile, &transfer, &transfer};
    ConversionJobOptions options;
    options.dictionaries = std::vector<std::string>{"/in/p.rtf", "/in/j.rtf"};
    const ConversionJobResult result = ConvertDictionaries(session, ExportDestination{true, {}}, services, options);
    EXPECT_EQ(result.end, c.end);
    ASSERT_EQ(boxes.Messages().size(), 1u);
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.Messages()[0].text.starts_with("Unable to write /tmp/lexaport.")) << boxes.Messages()[0].text;
    } else {
      EXPECT_EQ(boxes.Messages()[0].text, c.message);
    }
    EXPECT_EQ(boxes.WaitCursorDepth(), 0);
  }
  EXPECT_TRUE(transfer.lists.empty());
}

TEST_F(ConversionJobTest, PlanOnlyStopsBeforeTheTransfer) {
  files.SetFile("/in/p.rtf", kRtf);
  // Plan-only stops before the transfer yet leaves the session planned: main table slot 0 holds
  // the personal dictionary's export path and writerMainTable stays false.
  const ConversionJobResult result = Run({"/in/p.rtf"}, nullptr, ExportMode::kPlanOnly);
  EXPECT_TRUE(result.Succeeded());
  EXPECT_TRUE(transfer.lists.empty());
  EXPECT_TRUE(session.personalPresent);
  EXPECT_EQ(session.mainTable[0].path, "/tmp/lexaport.ZQDCX");
  EXPECT_FALSE(session.writerMainTable);
}

}  // namespace
}  // namespace lexaport
