#pragma once
// What every command shares: how it is registered and run, its exit statuses, the one way it
// writes output and errors, reading a file whole, and steno text of outlines.
//
// A command plugs in with a function AddXCommand(CLI::App& app) that main.cpp calls:
//   CLI::App* command = AddCommand(app, "name", "what it does", "what its --help adds");
//   ... its options, bound to a shared options object ...
//   command->callback([options] { RunCommand([&] { return X(*options); }); });
// X returns one of the exit statuses below; RunCommand reports a file error or a lack of memory
// that escapes X, and RunCommandLine (main) ends the program with the status.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace lexaport::cli {

// The exit statuses of every command (the README and every --help list them).
inline constexpr int kExitOk = 0;
inline constexpr int kExitNegative = 1;  // the work failed or found problems (a conversion that
                                         // failed, problems found, an outline not found)
inline constexpr int kExitError = 2;     // a file cannot be read or written, or is not the kind
                                         // of file the command needs
inline constexpr int kExitUsage = 64;    // the command line is wrong (as EX_USAGE of sysexits.h)
// Memory ran out (the report of CZQException is on stderr); 71, the conventional status of a
// failure of the system's resources (EX_OSERR), stays clear of the commands' own statuses.
inline constexpr int kExitResourceFailure = 71;

// The table above as every --help ends with it.
extern const char* const kExitStatusHelp;

// Adds the command `name`; its --help shows `notes` (may be empty) and then the exit statuses.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description,
                     const std::string& notes);

// Runs a command's body and keeps its exit status for RunCommandLine. A platform::FileError
// that escapes the body is reported and gives kExitError; a lack of memory, kExitNegative.
void RunCommand(const std::function<int()>& body);

// Parses the command line and runs the command it names: the command's exit status, 0 after
// --help, kExitUsage (with CLI11's message) for a command line that is wrong.
int RunCommandLine(CLI::App& app, int argc, const char* const* argv);

// The one way commands write: results to standard output, messages to standard error as
// "lexaport: TEXT".
std::ostream& Out();
void ReportError(std::string_view text);
// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines for standard output, written in large pieces: a dictionary may have millions.
class OutputLines {
 public:
  OutputLines() = default;
  ~OutputLines() { Flush(); }
  OutputLines(const OutputLines&) = delete;
  OutputLines& operator=(const OutputLines&) = delete;

  // The line being built; EndLine ends it.
  std::string& Text() { return text_; }
  void EndLine();
  void Flush();

 private:
  std::string text_;
};

// Reads `path` whole (one copy of the file in memory). False, with a message on stderr, when it
// cannot be read.
bool ReadInputFile(const std::string& path, platform::WholeFile& file);

// "/STKPW/-T": the strokes of an outline as CStenoKeys::OutlineToText writes them (the form
// `entries` prints too, so the outputs of the commands can be compared).
std::string OutlineText(const std::uint8_t* strokes, std::size_t strokeCount);

// The key bytes (4 per stroke) of an outline written like that, with or without the leading
// slash ("STKPW/-T"). False when a stroke is not one of the steno layout.
bool ParseOutline(std::string_view text, std::vector<std::uint8_t>& key);

}  // namespace lexaport::cli
