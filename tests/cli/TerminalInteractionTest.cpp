// The terminal's answers, read from a pseudo-terminal as a user's keys, and without a terminal.

#include "cli/TerminalInteraction.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace lexaport::cli {
namespace {

using namespace platform;

// Everything the interaction shows, written to a file and read back.
class Shown {
 public:
  // std::tmpfile gives an anonymous file, removed when the destructor closes it. Its descriptor is
  // handed to the interaction as the place to write.
  Shown() : file_(std::tmpfile()) {}
  ~Shown() { std::fclose(file_); }
  int Fd() const { return fileno(file_); }
  // pread reads from offset 0 onward without moving the file position, so reading back does not
  // disturb where the interaction writes next. A return of 0 (end) or -1 (error) stops the loop.
  std::string Text() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(Fd(), buffer, sizeof buffer, at);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
    return text;
  }

 private:
  std::FILE* file_;
};

// A pseudo-terminal: the test types on the master side, the interaction reads the slave side.
class Keyboard {
 public:
  // openpty fills master_ and slave_ with the two ends.
  Keyboard() {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    // Raw mode also keeps the line discipline from turning \r into \n or acting on ^D, ^U and DEL
    // itself, so the cases below reach the interaction byte for byte.
    termios mode{};
    ::tcgetattr(slave_, &mode);
    ::cfmakeraw(&mode);  // keys typed ahead pass as they are, before the interaction takes the terminal
    ::tcsetattr(slave_, TCSANOW, &mode);
  }
  ~Keyboard() {
    ::close(slave_);
    ::close(master_);
  }
  // Bytes written on the master side become input on the slave side, and the write must take every
  // byte at once.
  void Type(const std::string& keys) { EXPECT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  int Terminal() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(TerminalInteraction, KeysAnswerTheBoxOnATerminal) {
  struct Case {
    std::uint32_t type;
    std::string keys;
    int expected;
  };
  // Each case types its keys before MessageBox is called, so the answer comes from keys already
  // waiting. In "x\x1b[Ar" the Escape begins a cursor-up sequence that answers nothing, so the
  // final r gives Retry. kMbDefaultButton3 makes the third button, Ignore, the default.
  const Case cases[] = {
      {kMbYesNoCancel, "\r", kIdYes},                                // Enter: the default
      {kMbYesNoCancel | kMbDefaultButton2, "\n", kIdNo},             // the default moved
      {kMbYesNoCancel, "n", kIdNo},                                  // a mnemonic
      {kMbYesNoCancel, "C", kIdCancel},                              // either case
      {kMbYesNoCancel, "\x1b", kIdCancel},                           // Escape: the escape result
      {kMbYesNo, "\x1b", kIdNo},
      {kMbOk, "\x04", kIdOk},                                        // end of input
      {kMbAbortRetryIgnore | kMbDefaultButton3, "\x1b", kIdIgnore},  // no escape result: the default
      {kMbAbortRetryIgnore, "x\x1b[Ar", kIdRetry},                   // other keys and a cursor key: no answer
      {kMbAppendOverwriteCancel, "o", kIdOverwrite},
      {kMbContinueEDefineReplaceCancel, "e", kIdEDefine},
      {kMbOkCancel | kMbHelp, "ho", kIdOk},                          // Help shows its text and waits
  };
  // Each case gets a fresh pseudo-terminal and output file, so no keys or text carry over.
  for (const Case& c : cases) {
    Keyboard keyboard;
    Shown shown;
    // true as the third argument makes the interaction read keys from the terminal. false as the
    // fourth gives plain lines rather than a redrawn bar.
    TerminalInteraction ui(keyboard.Terminal(), shown.Fd(), true, false);
    keyboard.Type(c.keys);
    EXPECT_EQ(ui.MessageBox("Question?", c.type), c.expected) << std::hex << c.type;
    // Every box first shows its text on a line of its own.
    EXPECT_EQ(shown.Text().rfind("Question?\n", 0), 0u) << shown.Text();
  }
}

TEST(TerminalInteraction, WithoutATerminalNoBoxWaitsOrTakesADestructiveAnswer) {
  struct Case {
    std::uint32_t type;
    int expected;
    std::string shown;
  };
  // With no terminal to read, each of these boxes takes the answer that changes nothing: Cancel
  // where there is one, else No, else the default. In the text, angle brackets mark the default
  // button and square brackets the mnemonic letter.
  const Case cases[] = {
      {kMbOk | kMbIconExclamation, kIdOk, "Text\n<[O]K>? OK (no terminal to answer)\n"},
      {kMbYesNoCancel, kIdCancel, "Text\n<[Y]es> [N]o [C]ancel? Cancel (no terminal to answer)\n"},
      {kMbYesNo, kIdNo, "Text\n<[Y]es> [N]o? No (no terminal to answer)\n"},
      {kMbAbortRetryIgnore | kMbDefaultButton2, kIdRetry,
       "Text\n[A]bort <[R]etry> [I]gnore? Retry (no terminal to answer)\n"},
      {kMbDeleteIgnore | kMbDefaultButton2, kIdIgnore, "Text\n[D]elete <[I]gnore>? Ignore (no terminal to answer)\n"},
      {kMbCloseFilesNewSessionCancel, kIdCancel,
       "Text\n<[C]lose files> [N]ew session [C]ancel? Cancel (no terminal to answer)\n"},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    // Keys are typed ahead so the cases show they are not read when the third argument is false.
    keyboard.Type("y\r");  // there, but not to be read
    Shown shown;
    TerminalInteraction ui(keyboard.Terminal(), shown.Fd(), false, false);
    EXPECT_EQ(ui.MessageBox("Text", c.type), c.expected) << std::hex << c.type;
    EXPECT_EQ(shown.Text(), c.shown);
  }
}

TEST(TerminalInteraction, DiskPromptTakesAFolderOrCancels) {
  struct Case {
    std::string keys;
    int expected;
    std::string folder;
  };
  // Enter keeps the folder shown. DEL (\x7f) erases the last character and ^U (\x15) the whole
  // line. Escape, ^D or the answer c cancel and leave the folder as it was.
  const Case cases[] = {
      {"\r", kIdOk, "/media/a"},
      {"/media/card\r", kIdOk, "/media/card"},
      {"/media/x\x7fy\r", kIdOk, "/media/y"},
      {"junk\x15/media/b\n", kIdOk, "/media/b"},
      {"\x1b", kIdCancel, "/media/a"},
      {"c\r", kIdCancel, "/media/a"},
      {"\x04", kIdCancel, "/media/a"},
  };
  for (const Case& c : cases) {
    Keyboard keyboard;
    Shown shown;
    TerminalInteraction ui(keyboard.Terminal(), shown.Fd(), true, false);
    keyboard.Type(c.keys);
    std::string folder = "/media/a";
    EXPECT_EQ(ui.DiskPrompt("Insert disk 2.", folder), c.expected) << c.keys;
    EXPECT_EQ(folder, c.folder) << c.keys;
  }

  // Without a terminal: the folders the command was given, then Cancel.
  Shown shown;
  TerminalInteraction ui(STDIN_FILENO, shown.Fd(), false, false);
  // Without a terminal, each prompt takes the next of these folders. When they run out, it answers
  // Cancel and leaves the folder unchanged.
  ui.SetDiskAnswers({"/media/first", "/media/second"});
  std::string folder = "/media/a";
  EXPECT_EQ(ui.DiskPrompt("Insert disk 1.", folder), kIdOk);
  EXPECT_EQ(folder, "/media/first");
  EXPECT_EQ(ui.DiskPrompt("Insert disk 2.", folder), kIdOk);
  EXPECT_EQ(folder, "/media/second");
  EXPECT_EQ(ui.DiskPrompt("Insert disk 3.", folder), kIdCancel);
  EXPECT_EQ(folder, "/media/second");
  EXPECT_NE(shown.Text().find("Insert disk 3.\nCancel"), std::string::npos) << shown.Text();
}

TEST(TerminalInteraction, ProgressRedrawsOneLineOnATerminalAndWritesALinePerTextOtherwise) {
  {
    Shown shown;
    TerminalInteraction ui(STDIN_FILENO, shown.Fd(), false, false);
    // The fourth argument is false here, so each title or new text gives one line and position
    // changes give none.
    auto progress = ui.CreateProgress();
    progress->Reset();
    progress->SetTitle("Export Writer Dictionaries");
    progress->Start();
    progress->SetText(0, "Transferring Dictionaries to Disk");
    progress->SetPosition(10);
    progress->SetPosition(60);
    progress->SetText(0, "Transferring Dictionaries to Disk");  // the same text: no line
    // The message and its no-terminal answer appear between the progress lines.
    ShowMessageHidingProgress(ui, progress.get(), "Insert the next disk.");
    ui.Notice("job.rtf was skipped: the file is missing.");
    // Stop adds nothing in this mode.
    progress->Stop();
    EXPECT_EQ(shown.Text(),
              "Export Writer Dictionaries: In Process\n"
              "Export Writer Dictionaries: Transferring Dictionaries to Disk\n"
              "Insert the next disk.\n<[O]K>? OK (no terminal to answer)\n"
              "lexaport: job.rtf was skipped: the file is missing.\n");
  }
  {
    Shown shown;
    // true as the fourth argument redraws a single bar line. Each draw starts with \r and ends
    // with \x1b[K, which clears the rest of the line.
    TerminalInteraction ui(STDIN_FILENO, shown.Fd(), false, true);
    auto progress = ui.CreateProgress();
    progress->Reset();
    progress->SetTitle("Export");
    progress->Start();
    progress->SetText(0, "Sending");
    progress->SetPosition(50);
    ui.Notice("note");
    // Only text 0 is drawn, so text 3 leaves the line unchanged.
    progress->SetText(3, "ignored");
    progress->Stop();
    progress->SetPosition(70);  // after Stop: nothing is drawn
    // The bar has 20 cells, so 50% fills 10 of them with #.
    const std::string bar50 = "\rExport: Sending [##########----------] 50%\x1b[K";
    // The notice clears the bar's line, prints its own line and redraws the bar. Stop then ends
    // the bar with a newline.
    EXPECT_EQ(shown.Text(), "\rExport: In Process [--------------------] 0%\x1b[K"
                            "\rExport: Sending [--------------------] 0%\x1b[K" +
                                bar50 + "\r\x1b[Klexaport: note\n" + bar50 + "\n");
  }
}

}  // namespace
}  // namespace lexaport::cli
