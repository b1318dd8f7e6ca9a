// Where the settings and the state live, after the XDG base directory rules.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/Native.h"

namespace lexaport::platform {
namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

// $variable when it names an absolute path (the rules say a relative one is to be ignored), else
// the home directory + `fallback`; without a trailing '/'.
std::string BaseDirectory(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  std::string base = (value != nullptr && *value == '/') ? value : HomeDirectory() + fallback;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

// mkdir -p with mode 0700 for every folder it makes; folders that exist are left as they are.
void MakeFolders(const std::string& path) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      const std::string prefix = path.substr(0, at);
      if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
  }
}

}  // namespace

std::string DefaultProfilePath() {
  const std::string folder = BaseDirectory("XDG_CONFIG_HOME", "/.config") + "/lexaport";
  MakeFolders(folder);
  return folder + "/lexaport.INI";
}

std::string StateDirectory() {
  const std::string folder = BaseDirectory("XDG_STATE_HOME", "/.local/state") + "/lexaport";
  MakeFolders(folder);
  return folder + "/";
}

}  // namespace lexaport::platform
