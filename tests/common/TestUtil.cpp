/*
 * Helpers for tests: building and printing byte vectors, reading and writing whole files, quoting
 * for a POSIX shell, running a command with captured output and exit status, and a temporary
 * directory removed with its contents when it goes out of scope.
 */
#include "common/TestUtil.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace lexaport::test {

Bytes B(std::initializer_list<int> values) {
  Bytes out;
  out.reserve(values.size());
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::string Hex(const std::uint8_t* data, std::size_t size) {
  std::string out;
  char buffer[4];
  for (std::size_t i = 0; i < size; ++i) {
    // Each byte as two lowercase hex digits, separated by single spaces: {0x0a, 0xff} gives "0a
    // ff".
    std::snprintf(buffer, sizeof buffer, "%02x", data[i]);
    if (i != 0) out += ' ';
    out += buffer;
  }
  return out;
}

std::string Hex(const Bytes& bytes) { return Hex(bytes.data(), bytes.size()); }

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // One read of the whole file: memory images are 31 MiB, too many for a byte-wise copy.
  in.seekg(0, std::ios::end);
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open or a failed read throws, naming the path.
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteFileText(const std::filesystem::path& path, std::string_view text) {
  WriteFileBytes(path, B(text));
}

ProgramRun RunProgram(const std::string& commandLine, const TempDir& scratch) {
  const std::string out = scratch.File(".program-stdout");
  const std::string err = scratch.File(".program-stderr");
  // Both streams go to files in the scratch directory, which the shell truncates on each run.
  const std::string command = commandLine + " >" + ShellQuote(out) + " 2>" + ShellQuote(err);
  const int raw = std::system(command.c_str());
  ProgramRun run;
  // -1 when the shell could not run or the program did not exit normally, such as when killed by a
  // signal; otherwise the program's exit code.
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  const Bytes o = ReadFileBytes(out);
  const Bytes e = ReadFileBytes(err);
  run.out.assign(o.begin(), o.end());
  run.err.assign(e.begin(), e.end());
  // Removed so the scratch directory keeps only what the test itself wrote.
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A quote ends the quoted span, adds an escaped quote and reopens it: it's becomes
      // 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("lexaport-test-" + std::to_string(random()));
    // create_directory returns false when the name exists, so another random name is tried, up to
    // 100 times.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace lexaport::test
