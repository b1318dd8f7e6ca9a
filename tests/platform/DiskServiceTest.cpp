/*
 * Checks the platform's disk helpers against real temporary folders and plain strings. It covers
 * FAT-style name matching, parsing of the kernel's mount table and unescaping its fields, and the
 * native disk service's deletion, file time, size and free-space queries. It also covers the
 * capacity-limited service, which works out free space from a fixed capacity and the files already
 * in the folder. Each test makes its own TempDir, so no test sees another's files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "common/TestUtil.h"
#include "platform/MountInfo.h"
#include "platform/NativeDiskService.h"

namespace lexaport::platform {
namespace {

using test::TempDir;
using test::WriteFileText;
namespace fs = std::filesystem;

// Matching ignores case and covers the whole name. '*' matches any run of characters, including
// none, and '?' exactly one. "Flash1.dat.dat" matches because '*' takes "1.dat". The last case has
// stars but no B to find, so it must fail.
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

TEST(MountInfo, ReadsTheKernelsMountTableWithItsEscapes) {
  // Mount points escape blanks, tabs and backslashes as three octal digits. The line that does not
  // parse is skipped, which leaves four entries.
  const std::string text =
      "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "97 22 8:17 / /media/rep/SD\\040CARD rw,nosuid,nodev shared:60 master:3 - vfat /dev/sdb1 rw,uid=1000\n"
      "98 22 179:1 / /media/rep/tab\\011and\\134slash rw - exfat /dev/mmcblk0p1 rw\n"
      "not a mount line\n"
      "99 22 0:45 / /run/user rw - tmpfs tmpfs rw\n";
  const auto entries = ParseMountInfo(text);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].mountPoint, "/media/rep/SD CARD");
  EXPECT_EQ(entries[1].source, "/dev/sdb1");
  EXPECT_EQ(entries[1].type, "vfat");
  // Major and minor come from the third field, "8:17".
  EXPECT_EQ(entries[1].major, 8u);
  EXPECT_EQ(entries[1].minor, 17u);
  EXPECT_EQ(entries[2].mountPoint, "/media/rep/tab\tand\\slash");
  EXPECT_EQ(entries[2].major, 179u);
  // For tmpfs the source field is the word "tmpfs" itself.
  EXPECT_EQ(entries[3].source, "tmpfs");
  // Labels under /dev/disk/by-label escape in hexadecimal; a stray backslash stays.
  EXPECT_EQ(UnescapeMountField("MY\\x20CARD"), "MY CARD");
  // A backslash at the end, or a \x with only one hex digit, is kept as it stands.
  EXPECT_EQ(UnescapeMountField("end\\"), "end\\");
  EXPECT_EQ(UnescapeMountField("\\x2"), "\\x2");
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
  // A link named like a matching file must be left in place, and its target too.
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
  // A folder that is not there reports failure.
  EXPECT_FALSE(disk.DeleteMatchingFiles((medium.Path() / "missing").string(), "*"));
}

TEST(NativeDiskService, FindsTheScriptTimeWithoutRegardToCaseAndSumsFileSizes) {
  TempDir medium;
  IDiskService& disk = NativeDiskService();
  // Before the file exists there is no time.
  EXPECT_FALSE(disk.FileTime(medium.Path().string(), "MBOOT.SYS"));
  WriteFileText(medium.Path() / "MBoot.sys", "12345");
  WriteFileText(medium.Path() / "Flash00.dat", "1234567");
  const std::string script = (medium.Path() / "MBoot.sys").string();
  // The access time is 1000 and the modification time is 1700000000; FileTime must report the
  // latter.
  struct utimbuf times {1000, 1700000000};
  ASSERT_EQ(::utime(script.c_str(), &times), 0);

  EXPECT_EQ(disk.FileTime(medium.Path().string(), "MBOOT.SYS"), 1700000000);
  // 5 bytes plus 7 bytes: 12.
  EXPECT_EQ(disk.SizeOfFiles(medium.Path().string()), 12u);
  EXPECT_FALSE(disk.SizeOfFiles((medium.Path() / "missing").string()));
  // Only whether a value is returned is checked; the free space of a real folder varies.
  EXPECT_TRUE(disk.FreeSpace(medium.Path().string()));
  EXPECT_FALSE(disk.FreeSpace((medium.Path() / "missing").string()));
  EXPECT_FALSE(disk.IsRemovable((medium.Path() / "missing").string()));
}

TEST(CapacityLimitedDiskService, OffersTheCapacityLessTheFilesInTheFolder) {
  TempDir medium;
  IDiskService& native = NativeDiskService();
  // The capacity stands in for the whole medium; the native service is still used to measure the
  // folder's files.
  CapacityLimitedDiskService limited(native, 1457664);
  EXPECT_EQ(limited.FreeSpace(medium.Path().string()), 1457664u);
  WriteFileText(medium.Path() / "Other.txt", std::string(1000, 'x'));
  // 1457664 less the 1000-byte file: 1456664.
  EXPECT_EQ(limited.FreeSpace(medium.Path().string()), 1456664u);
  CapacityLimitedDiskService full(native, 500);
  // Files larger than the capacity give 0, not a negative amount.
  EXPECT_EQ(full.FreeSpace(medium.Path().string()), 0u);
  EXPECT_FALSE(limited.FreeSpace((medium.Path() / "missing").string()));
}

}  // namespace
}  // namespace lexaport::platform
