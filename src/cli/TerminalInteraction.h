#pragma once
// The user interaction of the command line. Everything it shows goes to standard error, so that
// a command's own output (a plan as JSON) stays clean on standard output.
//
// A message box prints its text, then its buttons on one line, each with its mnemonic in brackets
// and the default button in angle brackets:  <[Y]es> [N]o [C]ancel?
// On a terminal the user presses a key: Enter takes the default button, a mnemonic its button
// (the first button with that letter), Escape or the end of input the box's escape result; where
// that does not exist, the default button. Without a terminal on standard input nobody can
// answer: every box takes its escape result, else its default button, and the answer is printed
// after the buttons, so that a script never waits and never takes a destructive answer by default.
//
// A disk prompt on a terminal: Enter keeps the folder named, a typed path names another, Escape
// or "c" cancels. Without a terminal it takes its answers from the command (SetDiskAnswers).
//
// Progress: on a terminal one line, redrawn in place (caption, text line 0, a bar, percentage);
// otherwise a line whenever the caption or text line 0 changes. The wait cursor does nothing.
// The selection is given on the command line: SelectDictionaries keeps the slots and confirms.
// The interaction outlives the progress controls it makes.

#include <deque>
#include <memory>
#include <string>

#include "platform/UserInteraction.h"

namespace lexaport::cli {

class TerminalInteraction final : public platform::IUserInteraction {
 public:
  // Standard input and standard error, each tested for a terminal.
  TerminalInteraction();
  // For tests: answers read from `input`, everything shown written to `output`.
  TerminalInteraction(int input, int output, bool inputIsTerminal, bool outputIsTerminal);
  ~TerminalInteraction() override;
  TerminalInteraction(const TerminalInteraction&) = delete;
  TerminalInteraction& operator=(const TerminalInteraction&) = delete;

  // Without a terminal, each disk prompt is answered with OK and the next of these folders, and
  // with Cancel once none is left (the first from --media, then the --next-disk ones).
  void SetDiskAnswers(std::deque<std::string> folders) { diskAnswers_ = std::move(folders); }

  int MessageBox(const std::string& text, std::uint32_t type) override;
  int DiskPrompt(const std::string& text, std::string& folder) override;
  bool SelectDictionaries(platform::DictionarySelection& slots) override;
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  std::unique_ptr<platform::IProgressControl> CreateProgress() override;
  void Notice(const std::string& text) override;

 private:
  class Progress;
  friend class Progress;
  enum class Key { kEnter, kEscape, kEnd, kErase, kKill, kOther };
  struct KeyPress {
    Key key = Key::kEnd;
    char character = 0;
  };

  void Write(const std::string& text);
  KeyPress ReadKey();
  // The next byte when one comes within an escape sequence's time.
  bool ReadPending(char& c);
  // Hides a progress line drawn on the terminal while something else is written, then redraws it.
  void ClearProgressLine();
  void RedrawProgressLine();

  int input_;
  int output_;
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  std::deque<std::string> diskAnswers_;
  Progress* liveProgress_ = nullptr;  // the one progress drawn, if any
};

// The buttons of a box as the terminal shows them: "<[Y]es> [N]o [C]ancel".
std::string ButtonLine(const platform::MessageBoxLayout& layout);

}  // namespace lexaport::cli
