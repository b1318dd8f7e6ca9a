// The native platform services on this machine: the private temporary folder, the settings and
// state folders, replacing a file on disk, the memory figures.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/TestUtil.h"
#include "platform/Native.h"

namespace lexaport::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Sets an environment variable for the test's duration.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(PrivateFolder, AcceptsOnlyARealFolderOfTheUserClosedToOthers) {
  TempDir dir;
  const unsigned me = ::getuid();
  const std::string fresh = dir.File("fresh") + "/";
  EnsurePrivateFolder(fresh, me);
  EXPECT_EQ(Mode(dir.File("fresh")), 0700u);
  EnsurePrivateFolder(fresh, me);  // an existing one that passes is used again

  fs::create_directory(dir.File("target"));
  fs::permissions(dir.File("target"), fs::perms::owner_all);
  fs::create_directory_symlink(dir.File("target"), dir.File("link"));
  test::WriteFileText(dir.File("file"), "x");
  fs::create_directory(dir.File("group"));
  fs::permissions(dir.File("group"), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::create_directory(dir.File("others"));
  fs::permissions(dir.File("others"), fs::perms::owner_all | fs::perms::others_exec);

  struct Case {
    std::string folder;
    unsigned uid;
    const char* reason;
  };
  const Case cases[] = {
      {dir.File("link") + "/", me, "symbolic link"},
      {dir.File("file") + "/", me, "not a folder"},
      {dir.File("target") + "/", me + 1, "another user"},
      {dir.File("group") + "/", me, "mode 750"},
      {dir.File("others") + "/", me, "mode 701"},
      {dir.File("missing/below") + "/", me, "cannot be made"},
  };
  for (const Case& c : cases) {
    try {
      EnsurePrivateFolder(c.folder, c.uid);
      ADD_FAILURE() << c.folder << " accepted";
    } catch (const TemporaryFolderError& error) {
      EXPECT_EQ(error.Path(), c.folder);
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(PrivateFolder, NativeTemporaryDirectoryIsPrivateAndItsFilesAreNotReachedThroughLinks) {
  TempDir dir;
  const ScopedEnv tmpdir("TMPDIR", (dir.Path().string() + "/").c_str());
  IFileSystem& files = NativeFileSystem();
  const std::string folder = files.TemporaryDirectory();
  EXPECT_EQ(folder, dir.File("lexaport-" + std::to_string(::getuid())) + "/");
  EXPECT_EQ(Mode(folder), 0700u);

  ASSERT_NE(files.CreateForWriting(folder + "job.zqdct"), nullptr);
  EXPECT_EQ(Mode(folder + "job.zqdct"), 0600u);

  test::WriteFileText(dir.File("elsewhere"), "not ours");
  fs::create_symlink(dir.File("elsewhere"), folder + "planted");
  EXPECT_EQ(files.CreateForWriting(folder + "planted"), nullptr);
  EXPECT_EQ(files.CreateForRewriting(folder + "planted"), nullptr);
  EXPECT_EQ(files.OpenForReading(folder + "planted", Sharing::kShareAll), nullptr);
  EXPECT_EQ(test::ReadFileBytes(dir.File("elsewhere")), test::B("not ours"));

  // Opened to others after the fact: refused from then on.
  fs::permissions(folder, fs::perms::others_read, fs::perm_options::add);
  EXPECT_THROW(files.TemporaryDirectory(), TemporaryFolderError);
}

TEST(NativePaths, SettingsAndStateFollowTheXdgRules) {
  TempDir dir;
  {
    const ScopedEnv config("XDG_CONFIG_HOME", dir.File("config").c_str());
    const ScopedEnv state("XDG_STATE_HOME", dir.File("state").c_str());
    EXPECT_EQ(DefaultProfilePath(), dir.File("config") + "/lexaport/lexaport.INI");
    EXPECT_EQ(StateDirectory(), dir.File("state") + "/lexaport/");
    EXPECT_EQ(Mode(dir.File("config/lexaport")), 0700u);
    EXPECT_EQ(Mode(dir.File("state/lexaport")), 0700u);
  }
  const ScopedEnv home("HOME", dir.File("home").c_str());
  for (const char* unset : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    const ScopedEnv config("XDG_CONFIG_HOME", unset);
    const ScopedEnv state("XDG_STATE_HOME", unset);
    EXPECT_EQ(DefaultProfilePath(), dir.File("home") + "/.config/lexaport/lexaport.INI");
    EXPECT_EQ(StateDirectory(), dir.File("home") + "/.local/state/lexaport/");
    EXPECT_TRUE(fs::is_directory(dir.File("home/.local/state/lexaport")));
  }
}

TEST(NativeFiles, WriteFileAtomicallyReplacesTheFileOnDisk) {
  TempDir dir;
  const std::string path = dir.File("lexaport.INI");
  test::WriteFileText(path, "old");
  WriteFileAtomically(NativeFileSystem(), path, {'n', 'e', 'w'});
  EXPECT_EQ(test::ReadFileBytes(path), test::B("new"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

  // The rename cannot take the place of a folder: the error names the step, the folder keeps its
  // content and no temporary file is left.
  fs::create_directory(dir.File("taken"));
  test::WriteFileText(dir.File("taken/inside"), "kept");
  EXPECT_THROW(WriteFileAtomically(NativeFileSystem(), dir.File("taken"), {'x'}), FileError);
  EXPECT_EQ(test::ReadFileBytes(dir.File("taken/inside")), test::B("kept"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

TEST(NativeMemoryStatus, FiguresFromTheKernel) {
  const MemoryStatus status = QueryMemoryStatus();
  EXPECT_GT(status.totalPhysical, 0u);
  EXPECT_LE(status.freePhysical, status.totalPhysical);
  EXPECT_LE(status.freePaging, status.totalPaging);
  EXPECT_LE(status.loadPercent, 100u);
  EXPECT_GT(status.totalVirtual, 0u);
  EXPECT_LT(status.freeVirtual, status.totalVirtual);  // this process maps something
  EXPECT_EQ(status.freeExtended, 0u);
}

// The address space this process has mapped now, from the kernel (0 when it cannot be read).
std::uint64_t MappedBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) << 10;
  }
  return 0;
}

// The virtual figures are the address-space limit when there is one (in a child, so that the
// limit does not stay with the test program). The limit lies 64 GiB above what is mapped already:
// under AddressSanitizer that is terabytes of shadow memory, and a lower limit would leave the
// child no room to map anything.
TEST(NativeMemoryStatus, VirtualMemoryIsTheAddressSpaceLimit) {
  const std::uint64_t limitBytes = MappedBytes() + (std::uint64_t{64} << 30);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{limitBytes, limitBytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    const MemoryStatus status = QueryMemoryStatus();
    ::_exit(status.totalVirtual == limitBytes && status.freeVirtual < status.totalVirtual ? 0 : 1);
  }
  int result = 0;
  ASSERT_EQ(::waitpid(child, &result, 0), child);
  EXPECT_TRUE(WIFEXITED(result));
  EXPECT_EQ(WEXITSTATUS(result), 0);
}

}  // namespace
}  // namespace lexaport::platform
