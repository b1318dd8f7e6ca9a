/*
 * Runs message boxes, disk prompts and progress display for the command line, reading keys from
 * one descriptor and writing everything to another. Prompts switch the input to raw mode only
 * while they wait, decode keys through ReadKey and map them onto the layout from
 * platform::LayoutMessageBox. A running Progress registers itself as liveProgress_. Each prompt or
 * notice erases that line with ClearProgressLine and redraws it afterwards with
 * RedrawProgressLine, so text never mixes with the bar. Without a terminal on input, answers come
 * from UnattendedResult or from the queued disk folders.
 */
#include "cli/TerminalInteraction.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace lexaport::cli {

using platform::kIdCancel;
using platform::kIdHelp;
using platform::kIdOk;
using platform::kNoResult;

namespace {

constexpr char kEscape = 0x1B;
constexpr char kEndOfText = 0x04;  // Ctrl-D
constexpr char kKillLine = 0x15;   // Ctrl-U
// An escape sequence (a cursor key) arrives at once; a lone Escape key has nothing behind it.
constexpr int kEscapeSequenceMillis = 30;
// Number of cells in the bar. For example, position 45 fills 45*20/100 = 9 cells.
constexpr int kBarWidth = 20;

// Keys one at a time, without echo, while it lives; the terminal's mode is restored after.
class RawMode {
 public:
  // If the current mode cannot be read, nothing is changed and the destructor restores nothing.
  explicit RawMode(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With ICRNL off, Enter arrives as '\r'. ReadKey accepts both '\r' and '\n'.
    raw.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    // read() returns after each single byte, with no timer.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;  // TCSANOW: keys typed ahead stay
  }
  ~RawMode() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// "&Yes" -> "[Y]es", "Cancel" -> "[C]ancel".
std::string MarkedCaption(const std::string& caption) {
  const std::string plain = platform::PlainCaption(caption);
  const auto amp = caption.find('&');
  // The position of '&' in the caption is used as the index into the plain text. For "&Yes", '&'
  // is at 0, so "Yes" is marked at 0. Without a usable '&', the first character is marked.
  const std::size_t at = amp != std::string::npos && amp + 1 < caption.size() ? amp : 0;
  // An empty caption is returned as it is, so plain[at] is never read on an empty string.
  if (plain.empty()) return plain;
  return plain.substr(0, at) + "[" + plain[at] + "]" + plain.substr(at + 1);
}

// Gives the caption of the used button that yields this result. A result that no button gives is
// printed as its number.
std::string CaptionOf(const platform::MessageBoxLayout& layout, int result) {
  for (const auto& button : layout.buttons) {
    if (button.Used() && button.result == result) return platform::PlainCaption(button.caption);
  }
  return std::to_string(result);
}

std::string Percent(int position) { return std::to_string(std::clamp(position, 0, 100)) + "%"; }

}  // namespace

// Unused buttons are skipped, but i still counts them, so defaultButton is compared against layout
// positions.
std::string ButtonLine(const platform::MessageBoxLayout& layout) {
  std::string line;
  for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
    const auto& button = layout.buttons[i];
    if (!button.Used()) continue;
    if (!line.empty()) line += ' ';
    const bool isDefault = layout.defaultButton == static_cast<int>(i);
    line += (isDefault ? "<" : "") + MarkedCaption(button.caption) + (isDefault ? ">" : "");
  }
  return line;
}

// The progress display: a record as the progress control keeps it, drawn on every change.
class TerminalInteraction::Progress final : public platform::IProgressControl {
 public:
  explicit Progress(TerminalInteraction& owner) : owner_(owner) {}
  ~Progress() override {
    if (running_) Stop();
    if (owner_.liveProgress_ == this) owner_.liveProgress_ = nullptr;
  }

  // Restores the initial record and, if running and visible, draws it at once.
  void Reset() override {
    title_ = "Progress Dialog";
    line0_ = "In Process";
    position_ = 0;
    visible_ = true;
    Changed(true);
  }
  void SetTitle(const std::string& text) override {
    const bool changed = text != title_;
    title_ = text;
    Changed(changed);
  }
  void SetText(unsigned line, const std::string& text) override {
    if (line != 0) return;  // line 1 is not part of the one-line display, line 2 is never shown
    const bool changed = text != line0_;
    line0_ = text;
    Changed(changed);
  }
  void SetPosition(int position) override {
    // Off a terminal, a position change never writes a line. On a terminal it only redraws the
    // bar.
    position_ = position;
    Changed(false);
  }
  void SetVisible(bool visible) override {
    if (visible == visible_) return;
    // Hiding a running progress erases its drawn line. Showing it again draws it through Changed.
    if (!visible && running_) owner_.ClearProgressLine();
    visible_ = visible;
    Changed(false);  // shown again: drawn on a terminal, no new line elsewhere
  }
  bool IsVisible() const override { return visible_; }
  void Start() override {
    running_ = true;
    // Only one progress is tracked. A later Start replaces the earlier one as the line that
    // prompts clear and redraw.
    owner_.liveProgress_ = this;
    Changed(true);
  }
  void Stop() override {
    // A drawn line is ended with a newline so that later output starts below the bar.
    if (running_ && owner_.outputIsTerminal_ && drawn_) owner_.Write("\n");
    running_ = false;
    drawn_ = false;
    if (owner_.liveProgress_ == this) owner_.liveProgress_ = nullptr;
    // Stop resets the record, as the progress control does.
    title_ = "Progress Dialog";
    line0_ = "In Process";
    position_ = 0;
    visible_ = true;
  }

  // The line as drawn on the terminal, cut to its width so that \r returns to its start.
  std::string Line() const {
    // Worked example: position 150 clamps to 100, which fills all 20 cells, and Percent shows
    // 100%.
    const int filled = std::clamp(position_, 0, 100) * kBarWidth / 100;
    std::string line = title_ + ": " + line0_ + " [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] " + Percent(position_);
    winsize size{};
    // One column less than the terminal width, so the line never wraps and '\r' returns to its
    // start. 79 is used when the width is unknown or 1.
    const std::size_t columns =
        ::ioctl(owner_.output_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col - 1 : 79;
    if (line.size() > columns) line.resize(columns);
    return line;
  }
  void Draw() {
    if (!running_ || !visible_) return;
    // '\r' returns to the line start, and ESC [K erases whatever a longer previous line left
    // behind.
    owner_.Write("\r" + Line() + "\x1b[K");
    drawn_ = true;
  }
  bool Drawn() const { return drawn_; }
  // Called once the line has been erased, so that Stop does not add a newline for a line no longer
  // shown.
  void Undrawn() { drawn_ = false; }

 private:
  // On a terminal every change is drawn; otherwise only a new text makes a line.
  void Changed(bool textChanged) {
    if (!running_ || !visible_) return;
    if (owner_.outputIsTerminal_) {
      Draw();
    } else if (textChanged) {
      owner_.Write(title_ + ": " + line0_ + "\n");
    }
  }

  TerminalInteraction& owner_;
  std::string title_ = "Progress Dialog";
  std::string line0_ = "In Process";
  int position_ = 0;
  bool visible_ = true;
  bool running_ = false;
  bool drawn_ = false;
};

TerminalInteraction::TerminalInteraction()
    : TerminalInteraction(STDIN_FILENO, STDERR_FILENO, ::isatty(STDIN_FILENO) == 1, ::isatty(STDERR_FILENO) == 1) {}

TerminalInteraction::TerminalInteraction(int input, int output, bool inputIsTerminal, bool outputIsTerminal)
    : input_(input), output_(output), inputIsTerminal_(inputIsTerminal), outputIsTerminal_(outputIsTerminal) {}

TerminalInteraction::~TerminalInteraction() = default;

// Loops over partial writes and retries when interrupted. Any other failure silently drops the
// rest of the text.
void TerminalInteraction::Write(const std::string& text) {
  std::size_t put = 0;
  while (put < text.size()) {
    const ssize_t n = ::write(output_, text.data() + put, text.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to show it: the answers do not depend on it
    put += static_cast<std::size_t>(n);
  }
}

TerminalInteraction::KeyPress TerminalInteraction::ReadKey() {
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(input_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    // A failed read, end of file and Ctrl-D all count as end of input.
    if (n <= 0 || c == kEndOfText) return {Key::kEnd, 0};
    if (c == '\r' || c == '\n') return {Key::kEnter, c};
    // Both DEL and backspace erase, since terminals differ in which one they send.
    if (c == 0x7F || c == '\b') return {Key::kErase, c};
    if (c == kKillLine) return {Key::kKill, c};
    if (c != kEscape) return {Key::kOther, c};
    // A cursor or function key sends Escape and more at once: skip its sequence, it is no answer.
    char next = 0;
    // If nothing follows within kEscapeSequenceMillis, this was a lone Escape key.
    if (!ReadPending(next)) return {Key::kEscape, c};
    if (next == '[') {  // ESC [ parameters... final byte in 0x40-0x7E
      // Consumes parameter bytes until the final byte arrives or input pauses, then the outer loop
      // reads the next real key.
      while (ReadPending(next) && !(next >= 0x40 && next <= 0x7E)) {
      }
    } else if (next == 'O') {  // ESC O and one byte
      ReadPending(next);
    }
  }
}

bool TerminalInteraction::ReadPending(char& c) {
  pollfd more{input_, POLLIN, 0};
  // Waits at most the escape time. Returns false on timeout, on error, or when the read gets no
  // byte.
  return ::poll(&more, 1, kEscapeSequenceMillis) > 0 && ::read(input_, &c, 1) == 1;
}

void TerminalInteraction::ClearProgressLine() {
  // Only a line actually on screen is erased. It is then marked undrawn, so Stop adds no newline
  // for it.
  if (liveProgress_ != nullptr && outputIsTerminal_ && liveProgress_->Drawn()) {
    Write("\r\x1b[K");
    liveProgress_->Undrawn();
  }
}

void TerminalInteraction::RedrawProgressLine() {
  if (liveProgress_ != nullptr && outputIsTerminal_) liveProgress_->Draw();
}

int TerminalInteraction::MessageBox(const std::string& text, std::uint32_t type) {
  const platform::MessageBoxLayout layout = platform::LayoutMessageBox(type);
  ClearProgressLine();
  // The prompt ends with "? " and no newline, so the answer written after it completes the same
  // line.
  Write(text + "\n" + ButtonLine(layout) + "? ");
  int result = kNoResult;
  if (!inputIsTerminal_) {
    result = platform::UnattendedResult(layout);
    // The caption taken is written after the prompt, so a log shows which answer was used.
    Write(CaptionOf(layout, result) + " (no terminal to answer)\n");
  } else {
    const RawMode raw(input_);
    // Loops until a key gives a result or input ends. A key matching no button leaves result at
    // kNoResult, and the loop waits again.
    for (bool ended = false; result == kNoResult && !ended;) {
      const KeyPress press = ReadKey();
      ended = press.key == Key::kEnd;  // no key will come: a box without buttons ends too
      int chosen = kNoResult;
      if (press.key == Key::kEnter) {
        // Enter does nothing when the box has no used default button.
        chosen = layout.defaultButton != kNoResult && layout.buttons[layout.defaultButton].Used()
                     ? layout.buttons[layout.defaultButton].result
                     : kNoResult;
      } else if (press.key == Key::kEscape || press.key == Key::kEnd) {
        chosen = platform::UnattendedResult(layout);
      } else if (press.key == Key::kOther) {
        // Mnemonics are compared in lower case, so 'Y' and 'y' pick the same button, and the first
        // matching button wins.
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(press.character)));
        for (const auto& button : layout.buttons) {
          if (button.Used() && platform::Mnemonic(button.caption) == letter) {
            chosen = button.result;
            break;
          }
        }
      }
      // Help never closes the box. The help text and the button line are shown again, and the loop
      // keeps waiting.
      if (chosen == kIdHelp) {
        Write("Help\n" + std::string(platform::kHelpText) + "\n" + ButtonLine(layout) + "? ");
      } else {
        result = chosen;  // anything else: wait for a key that answers
      }
    }
    // If input ended with no usable answer, result is still kNoResult and CaptionOf prints it as a
    // number.
    Write(CaptionOf(layout, result) + "\n");
  }
  RedrawProgressLine();
  return result;
}

int TerminalInteraction::DiskPrompt(const std::string& text, std::string& folder) {
  ClearProgressLine();
  Write(text + "\n");
  // The answer stays Cancel unless a folder is accepted below.
  int result = kIdCancel;
  if (!inputIsTerminal_) {
    // Each prompt without a terminal uses up one queued folder. Once the queue is empty, every
    // later prompt cancels.
    if (diskAnswers_.empty()) {
      Write("Cancel (no terminal to answer, no more folders given)\n");
    } else {
      folder = diskAnswers_.front();
      diskAnswers_.pop_front();
      result = kIdOk;
      Write("OK: " + folder + " (no terminal to answer)\n");
    }
  } else {
    Write("Folder [" + folder + "] (Enter: OK, Esc or c: Cancel): ");
    const RawMode raw(input_);
    std::string typed;
    for (;;) {
      const KeyPress press = ReadKey();
      // End of input with nothing typed cancels. With text typed, it accepts the text as Enter
      // would.
      if (press.key == Key::kEscape || (press.key == Key::kEnd && typed.empty())) {
        Write("\nCancel\n");
        break;
      }
      if (press.key == Key::kEnter || press.key == Key::kEnd) {
        Write("\n");
        // A lone "c" or "C" cancels instead of naming a folder.
        if (typed == "c" || typed == "C") {
          Write("Cancel\n");
        } else {
          // Enter on an empty line keeps the folder offered in brackets.
          if (!typed.empty()) folder = typed;
          result = kIdOk;
        }
        break;
      }
      if (press.key == Key::kErase) {
        if (!typed.empty()) {
          typed.pop_back();
          // Backspace, space, backspace erases the last echoed character from the screen.
          Write("\b \b");
        }
      } else if (press.key == Key::kKill) {
        for (std::size_t i = 0; i < typed.size(); ++i) Write("\b \b");
        typed.clear();
      } else if (static_cast<unsigned char>(press.character) >= 0x20) {
        typed += press.character;
        Write(std::string(1, press.character));
      }
    }
  }
  RedrawProgressLine();
  return result;
}

bool TerminalInteraction::SelectDictionaries(platform::DictionarySelection&) { return true; }

std::unique_ptr<platform::IProgressControl> TerminalInteraction::CreateProgress() {
  return std::make_unique<Progress>(*this);
}

// The bar is erased before the notice and redrawn after it, so the notice appears on a line of its
// own.
void TerminalInteraction::Notice(const std::string& text) {
  ClearProgressLine();
  Write("lexaport: " + text + "\n");
  RedrawProgressLine();
}

}  // namespace lexaport::cli
