/*
 * Carries a command from registration to exit status: AddCommand attaches the shared exit-status
 * footer, and a subcommand's callback runs during RunCommandLine's parse and hands its body to
 * RunCommand. RunCommand stores the result in commandStatus, which RunCommandLine returns after
 * flushing output. Output goes through Out and ReportError, and OutputLines batches lines into
 * writes of about 64 KiB.
 */
#include "cli/CommandSupport.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <new>

#include "dict/DictionaryFileFormat.h"
#include "platform/Native.h"
#include "steno/StenoKeys.h"

namespace lexaport::cli {
namespace {

// The status of the command that ran; the commands run one per program.
int commandStatus = kExitOk;

constexpr std::size_t kOutputPiece = std::size_t{1} << 16;

}  // namespace

const char* const kExitStatusHelp =
    "Exit status: 0 done; 1 the work failed or found problems; 2 a file cannot be read or written,\n"
    "or is not the kind of file needed; 64 the command line is wrong.";

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description,
                     const std::string& notes) {
  CLI::App* command = app.add_subcommand(name, description);
  command->footer(notes.empty() ? std::string(kExitStatusHelp) : notes + "\n" + kExitStatusHelp);
  return command;
}

void RunCommand(const std::function<int()>& body) {
  // Starts at kExitError so a FileError caught below leaves status 2; exceptions of other types
  // are not caught and pass on.
  int status = kExitError;
  try {
    status = body();
  } catch (const platform::FileError& error) {
    ReportError(error.what());
  } catch (const std::bad_alloc&) {
    ReportError("not enough memory");
    status = kExitNegative;
  }
  commandStatus = status;
}

int RunCommandLine(CLI::App& app, int argc, const char* const* argv) {
  app.footer(kExitStatusHelp);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help gives 0; anything else is a command line CLI11 did not take, and it says why.
    return app.exit(error) == static_cast<int>(CLI::ExitCodes::Success) ? kExitOk : kExitUsage;
  }
  // Stays kExitOk when no command's callback ran during the parse.
  Out().flush();
  return commandStatus;
}

std::ostream& Out() { return std::cout; }

void ReportError(std::string_view text) {
  Out().flush();  // what was printed before the error stays before it
  std::cerr << "lexaport: " << text << '\n';
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // A first call with no buffer measures the text, which uses up `args`, hence the copy `again`
  // for the real write; a negative length gives an empty string.
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  // The size + 1 lets vsnprintf put its terminator on the string's own trailing null.
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

void OutputLines::EndLine() {
  text_ += '\n';
  // Writes out once 64 KiB have gathered, so memory stays bounded however many lines there are.
  if (text_.size() >= kOutputPiece) Flush();
}

void OutputLines::Flush() {
  Out().write(text_.data(), static_cast<std::streamsize>(text_.size()));
  text_.clear();
}

bool ReadInputFile(const std::string& path, platform::WholeFile& file) {
  if (platform::ReadWholeFile(platform::NativeFileSystem(), path, platform::Sharing::kDenyWrite, file)) return true;
  ReportError("cannot read \"" + path + "\": it does not exist, cannot be opened or is too large");
  return false;
}

std::string OutlineText(const std::uint8_t* strokes, std::size_t strokeCount) {
  static const CStenoKeys keys;
  std::string text;
  keys.OutlineToText(strokes, static_cast<int>(strokeCount), text);
  return text;
}

bool ParseOutline(std::string_view text, std::vector<std::uint8_t>& key) {
  static const CStenoKeys keys;
  key.clear();
  if (!text.empty() && text.front() == '/') text.remove_prefix(1);  // "/S/-T", as OutlineToText writes it
  if (text.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = text.find('/', start);
    const std::string_view stroke = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
    KeySet set;
    if (!keys.ParseStroke(stroke, set)) return false;
    key.insert(key.end(), set.begin(), set.end());
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Strokes are counted as bytes divided by the key-set size; an outline longer than
  // dictfile::kMaxStrokes fails although every stroke parsed.
  return key.size() / kKeySetSize <= static_cast<std::size_t>(dictfile::kMaxStrokes);
}

}  // namespace lexaport::cli
