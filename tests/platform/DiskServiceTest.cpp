#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "common/TestUtil.h"
#include "platform/NativeDiskService.h"

namespace lexaport::platform {
namespace {

using test::TempDir;
using test::WriteFileText;
namespace fs = std::filesystem;

TEST(FatNameMatches, MatchesAsAFatMediumDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } const cases[] = {
      {"MBOOT.SYS", "MBoot.sys", true},   {"MBOOT.SYS", "mboot.sys", true},  {"MBOOT.SYS", "MBoot.sy", false},
      {"MBOOT.SYS", "MBoot.sys~", false}, {"FLASH*.DAT", "Flash00.dat", true}, {"FLASH*.DAT", "flash.dat", true},
      {"FLASH*.DAT", "Flash00.dat.bak", false}, {"FLASH*.DAT", "MyFlash00.dat", false},
      {"FLASH*.DAT", "Flash1.dat.dat", true}, {"F?ASH00.DAT", "Flash00.dat", true}, {"F?ASH00.DAT", "Fash00.dat", false},
      {"*", "", true},                     {"", "", true},                    {"", "a", false},
      {"*A*A*A*B", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FatNameMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(NativeDiskService, DeletesOnlyMatchingRegularFilesWithoutFollowingLinks) {
  TempDir medium;
  TempDir elsewhere;
  WriteFileText(medium.Path() / "MBoot.sys", "script");
  WriteFileText(medium.Path() / "FLASH00.DAT", "data");
  WriteFileText(medium.Path() / "flash01.dat", "data");
  WriteFileText(medium.Path() / "Notes.txt", "keep");
  fs::create_directory(medium.Path() / "Flash02.dat");  // a folder of that name stays
  WriteFileText(elsewhere.Path() / "target.dat", "keep");
  fs::create_symlink(elsewhere.Path() / "target.dat", medium.Path() / "Flash03.dat");

  IDiskService& disk = NativeDiskService();
  EXPECT_TRUE(disk.DeleteMatchingFiles(medium.Path().string(), "MBOOT.SYS"));
  EXPECT_TRUE(disk.DeleteMatchingFiles(medium.Path().string(), "FLASH*.DAT"));

  EXPECT_FALSE(fs::exists(medium.Path() / "MBoot.sys"));
  EXPECT_FALSE(fs::exists(medium.Path() / "FLASH00.DAT"));
  EXPECT_FALSE(fs::exists(medium.Path() / "flash01.dat"));
  EXPECT_TRUE(fs::exists(medium.Path() / "Notes.txt"));
  EXPECT_TRUE(fs::is_directory(medium.Path() / "Flash02.dat"));
  EXPECT_TRUE(fs::is_symlink(medium.Path() / "Flash03.dat"));
  EXPECT_TRUE(fs::exists(elsewhere.Path() / "target.dat"));
  EXPECT_FALSE(disk.DeleteMatchingFiles((medium.Path() / "missing").string(), "*"));
}

TEST(NativeDiskService, FindsTheScriptTimeWithoutRegardToCaseAndSumsFileSizes) {
  TempDir medium;
  IDiskService& disk = NativeDiskService();
  EXPECT_FALSE(disk.FileTime(medium.Path().string(), "MBOOT.SYS"));
  WriteFileText(medium.Path() / "MBoot.sys", "12345");
  WriteFileText(medium.Path() / "Flash00.dat", "1234567");
  const std::string script = (medium.Path() / "MBoot.sys").string();
  struct utimbuf times {1000, 1700000000};
  ASSERT_EQ(::utime(script.c_str(), &times), 0);

  EXPECT_EQ(disk.FileTime(medium.Path().string(), "MBOOT.SYS"), 1700000000);
  EXPECT_EQ(disk.SizeOfFiles(medium.Path().string()), 12u);
  EXPECT_FALSE(disk.SizeOfFiles((medium.Path() / "missing").string()));
  EXPECT_TRUE(disk.FreeSpace(medium.Path().string()));
  EXPECT_FALSE(disk.FreeSpace((medium.Path() / "missing").string()));
  EXPECT_FALSE(disk.IsRemovable((medium.Path() / "missing").string()));
}

TEST(CapacityLimitedDiskService, OffersTheCapacityLessTheFilesInTheFolder) {
  TempDir medium;
  IDiskService& native = NativeDiskService();
  CapacityLimitedDiskService limited(native, 1457664);
  EXPECT_EQ(limited.FreeSpace(medium.Path().string()), 1457664u);
  WriteFileText(medium.Path() / "Other.txt", std::string(1000, 'x'));
  EXPECT_EQ(limited.FreeSpace(medium.Path().string()), 1456664u);
  CapacityLimitedDiskService full(native, 500);
  EXPECT_EQ(full.FreeSpace(medium.Path().string()), 0u);
  EXPECT_FALSE(limited.FreeSpace((medium.Path() / "missing").string()));
}

}  // namespace
}  // namespace lexaport::platform
