#pragma once
// A user interaction for tests: it records every call the core makes (message boxes with their
// type words, disk prompts, the selection, the wait cursor, every progress operation with its
// arguments, notices) and answers from a script, a queue of answers taken in order.
//
// When the script has no answer left, a box is answered as the terminal answers it without a
// terminal (platform::UnattendedResult): with its escape result where it has one, else with its
// default button. A disk prompt then cancels and a selection is cancelled. A scripted answer of the
// wrong kind (a folder for a message box), or a result that is not one of the box's buttons, fails
// the test: the core showed another box than the test expected.
//
// Every call is also written to Log() as one line, so that a test can check the order of
// everything the user saw:
//   MessageBox(0x00000031, "text") -> 1
//   DiskPrompt("text", "/media/a") -> 1 "/media/b"
//   SelectDictionaries -> true
//   BeginWaitCursor / EndWaitCursor / CreateProgress
//   Progress.Reset / Progress.SetTitle("t") / Progress.SetText(0, "t") / Progress.SetPosition(50)
//   Progress.SetVisible(false) / Progress.Start / Progress.Stop / Progress.Destroyed
//   Notice("text")

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserInteraction.h"

namespace lexaport::test {

class ScriptedInteraction final : public platform::IUserInteraction {
 public:
  struct Message {
    std::string text;
    std::uint32_t type = 0;  // as passed, icon rule applied
    int result = 0;
  };
  struct DiskPromptCall {
    std::string text;
    std::string folderAsked;
    int result = 0;
    std::string folderGiven;  // the folder after the prompt (unchanged on Cancel)
  };
  // What a progress display shows: the record of the progress control, as the setters left it.
  struct ProgressState {
    std::string title = "Progress Dialog";
    std::string lines[3] = {"In Process", "", ""};
    int position = 0;
    bool visible = true;
    bool running = false;  // between Start and Stop
  };

  ScriptedInteraction() = default;
  ~ScriptedInteraction() override;
  ScriptedInteraction(const ScriptedInteraction&) = delete;
  ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

  // The script, consumed in order.
  ScriptedInteraction& AnswerMessage(int result);
  // A disk prompt answered with OK and `folder` (empty: the folder asked for), or with Cancel.
  ScriptedInteraction& AnswerDisk(int result, std::string folder = {});
  // The selection dialog confirmed with these slots; std::nullopt: cancelled.
  ScriptedInteraction& AnswerSelection(std::optional<platform::DictionarySelection> slots);
  std::size_t AnswersLeft() const { return script_.size(); }

  // What happened.
  const std::vector<std::string>& Log() const { return log_; }
  const std::vector<Message>& Messages() const { return messages_; }
  const std::vector<DiskPromptCall>& DiskPrompts() const { return diskPrompts_; }
  const std::vector<std::string>& Notices() const { return notices_; }
  int SelectionCalls() const { return selectionCalls_; }
  // Begin minus End so far; 0 when every wait cursor was ended.
  int WaitCursorDepth() const { return waitCursorDepth_; }
  // The display of every progress control created, in order of creation (kept after it is gone).
  const std::vector<ProgressState>& Progresses() const { return progresses_; }

  int MessageBox(const std::string& text, std::uint32_t type) override;
  int DiskPrompt(const std::string& text, std::string& folder) override;
  bool SelectDictionaries(platform::DictionarySelection& slots) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  std::unique_ptr<platform::IProgressControl> CreateProgress() override;
  void Notice(const std::string& text) override;

 private:
  class Progress;
  enum class Kind { kMessage, kDisk, kSelection };
  struct Answer {
    Kind kind;
    int result = 0;
    std::string folder;
    std::optional<platform::DictionarySelection> slots;
  };

  // The next answer when it is of `kind`; fails the test when the script holds another kind.
  std::optional<Answer> Take(Kind kind, const std::string& call);

  std::deque<Answer> script_;
  std::vector<std::string> log_;
  std::vector<Message> messages_;
  std::vector<DiskPromptCall> diskPrompts_;
  std::vector<std::string> notices_;
  std::vector<ProgressState> progresses_;
  int selectionCalls_ = 0;
  int waitCursorDepth_ = 0;
  int liveProgresses_ = 0;
};

// `text` in double quotes with '"', '\\' and control characters escaped, as the log shows texts.
std::string Quoted(const std::string& text);

}  // namespace lexaport::test
