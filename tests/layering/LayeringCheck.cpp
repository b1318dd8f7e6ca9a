// The `layering` test: every #include "…" under src/ must name a header of the including file's
// own layer or of a layer below it. This table is the one statement of the layer order (the
// README's Layout section says the same in words).
//
// Usage: layering_check SRC_DIR   — prints one line per offending include, exits 1 if there is any.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Layer {
  const char* directory;  // under src/
  int rank;               // a layer may include layers of lower or equal rank
  bool frontEnd;          // may include the native platform implementation and the emulator
};

// Lowest first. platform/posix and writer/ are not ranked: they have rules of their own below.
constexpr Layer kLayers[] = {
    {"platform", 0, false}, {"support", 1, false}, {"steno", 2, false}, {"rtf", 3, false},
    {"dict", 4, false},     {"export", 5, false},  {"app", 6, false},   {"cli", 7, true},
    {"gui", 7, true},
};
constexpr const char* kNative = "platform/posix";
constexpr const char* kWriter = "writer";
constexpr int kWriterMayUseUpTo = 5;  // export: the emulator shares the binary layouts, not the job
constexpr int kNativeMayUseUpTo = 1;  // support: the native layer implements platform's interfaces

// The area of a path relative to src/ ("platform/posix", "writer", or a layer's directory).
std::string AreaOf(const std::string& relative) {
  if (relative.rfind(std::string(kNative) + "/", 0) == 0) return kNative;
  return relative.substr(0, relative.find('/'));
}

std::optional<Layer> LayerOf(const std::string& area) {
  for (const Layer& layer : kLayers) {
    if (area == layer.directory) return layer;
  }
  return std::nullopt;
}

// Why `from` may not include a header of `to`, or nothing when it may.
std::optional<std::string> Violation(const std::string& from, const std::string& to) {
  if (from == to) return std::nullopt;
  const auto fromLayer = LayerOf(from);
  if (to == kNative) {
    if (from == kNative || (fromLayer && fromLayer->frontEnd)) return std::nullopt;
    return "only the front ends may include the native platform implementation";
  }
  if (to == kWriter) {
    if (from == "cli") return std::nullopt;  // `lexaport writer`
    return "nothing of the program may include the writer emulator";
  }
  const auto toLayer = LayerOf(to);
  if (!toLayer) return "\"" + to + "/\" is not a layer of the table";
  int limit;
  if (from == kNative) {
    limit = kNativeMayUseUpTo;
  } else if (from == kWriter) {
    limit = kWriterMayUseUpTo;
  } else if (fromLayer) {
    limit = fromLayer->rank;
  } else {
    return "\"" + from + "/\" is not a layer of the table";
  }
  if (toLayer->rank > limit) return "\"" + to + "\" lies above \"" + from + "\"";
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: layering_check SRC_DIR\n";
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path root(argv[1]);
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  int problems = 0;
  for (const fs::path& file : files) {
    const std::string relative = fs::relative(file, root).generic_string();
    const std::string from = AreaOf(relative);
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string header = match[1];
      if (header.find('/') == std::string::npos) continue;  // beside the including file
      if (const auto why = Violation(from, AreaOf(header))) {
        std::cout << "src/" << relative << ":" << number << ": includes \"" << header << "\": " << *why << "\n";
        ++problems;
      }
    }
  }
  if (problems > 0) {
    std::cout << problems << " include(s) break the layer order\n";
    return 1;
  }
  std::cout << files.size() << " files checked, the layer order holds\n";
  return 0;
}
