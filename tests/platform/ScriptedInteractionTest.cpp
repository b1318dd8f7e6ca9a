// The scripted interaction stands in for the user in the tests of the job and the export, so its
// unscripted answers must be the safe ones a script without a terminal gets.

#include "common/ScriptedInteraction.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace lexaport::test {
namespace {

using namespace platform;

TEST(ScriptedInteraction, UnscriptedBoxesTakeTheEscapeResultElseTheDefault) {
  struct Case {
    std::uint32_t type;
    int expected;
  };
  const Case cases[] = {
      {kMbOk, kIdOk},
      {kMbOkCancel, kIdCancel},
      {kMbYesNo, kIdNo},
      {kMbYesNoCancel | kMbDefaultButton1, kIdCancel},
      {kMbAbortRetryIgnore | kMbDefaultButton2, kIdRetry},  // no escape: the default
      {kMbDeleteIgnore, kIdDelete},                         // no escape, default the first
      {kMbAppendOverwriteCancel | kMbDefaultButton2, kIdCancel},
  };
  for (const Case& c : cases) {
    ScriptedInteraction ui;
    EXPECT_EQ(ui.MessageBox("text", c.type), c.expected) << std::hex << c.type;
  }
}

TEST(ScriptedInteraction, AnswersFromTheScriptAndRecordsEveryCall) {
  ScriptedInteraction ui;
  DictionarySelection chosen{};
  chosen[0] = "/home/r/personal.rtf";
  ui.AnswerMessage(kIdYes).AnswerDisk(kIdOk, "/media/card").AnswerSelection(chosen).AnswerSelection(std::nullopt);

  EXPECT_EQ(ShowMessage(ui, "Send \"it\"?", kMbYesNo), kIdYes);
  std::string folder = "/media/a";
  EXPECT_EQ(ui.DiskPrompt("Insert disk 2", folder), kIdOk);
  EXPECT_EQ(folder, "/media/card");
  DictionarySelection slots{};
  EXPECT_TRUE(ui.SelectDictionaries(slots));
  EXPECT_EQ(slots[0], "/home/r/personal.rtf");
  EXPECT_FALSE(ui.SelectDictionaries(slots));
  EXPECT_EQ(ui.AnswersLeft(), 0u);
  ui.BeginWaitCursor();
  {
    auto progress = ui.CreateProgress();
    progress->Reset();
    progress->SetTitle("Export Writer Dictionaries");
    progress->Start();
    progress->SetText(3, "ignored");
    EXPECT_EQ(ShowMessageHidingProgress(ui, progress.get(), "Done."), kIdOk);
    EXPECT_TRUE(progress->IsVisible());
    progress->SetPosition(50);
    EXPECT_EQ(ui.Progresses()[0].title, "Export Writer Dictionaries");
    EXPECT_EQ(ui.Progresses()[0].lines[0], "In Process");
    progress->Stop();
  }
  ui.EndWaitCursor();
  ui.Notice("Skipped job.rtf");

  const std::vector<std::string> expected = {
      "MessageBox(0x00000034, \"Send \\\"it\\\"?\") -> 6",
      "DiskPrompt(\"Insert disk 2\", \"/media/a\") -> 1 \"/media/card\"",
      "SelectDictionaries -> true",
      "SelectDictionaries -> false",
      "BeginWaitCursor",
      "CreateProgress",
      "Progress.Reset",
      "Progress.SetTitle(\"Export Writer Dictionaries\")",
      "Progress.Start",
      "Progress.SetText(3, \"ignored\")",
      "Progress.SetVisible(false)",
      "MessageBox(0x00000030, \"Done.\") -> 1",
      "Progress.SetVisible(true)",
      "Progress.SetPosition(50)",
      "Progress.Stop",
      "Progress.Destroyed",
      "EndWaitCursor",
      "Notice(\"Skipped job.rtf\")",
  };
  EXPECT_EQ(ui.Log(), expected);
  EXPECT_EQ(ui.WaitCursorDepth(), 0);
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0].type, kMbYesNo | kMbIconExclamation);
}

// An answer the box does not offer, or one of the wrong kind, means the core showed another box
// than the test expected.
TEST(ScriptedInteraction, AnswerThatDoesNotFitTheCallFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedInteraction ui;
        ui.AnswerMessage(kIdYes);
        ui.MessageBox("text", kMbOkCancel);
      },
      "is not a button of");
  EXPECT_NONFATAL_FAILURE(
      {
        ScriptedInteraction ui;
        ui.AnswerDisk(kIdOk);
        ui.MessageBox("text", kMbOk);
      },
      "another kind of answer");
}

}  // namespace
}  // namespace lexaport::test
