/*
 * Tests the INI settings file behind IniProfile and the WriteFileAtomically helper it saves
 * through, all against an in-memory file system, so each case can seed a file, inject a failure
 * and then inspect the exact bytes left behind. A profile is built on a file system and a path,
 * and GetString and WriteString go through that file: reads are case-insensitive, and the first
 * key found wins. Writes change only the line concerned, and a write the profile cannot complete
 * leaves the old file unchanged and raises ProfileError. The last test covers the helper on its
 * own: it replaces a file whole or not at all.
 */
#include "platform/IniProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ForwardingFileSystem.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport::platform {
namespace {

const std::string kPath = "/home/r/.config/lexaport/lexaport.INI";

std::string Content(const MemoryFileSystem& files, const std::string& path = kPath) {
  const auto* bytes = files.FindFile(path);
  return bytes == nullptr ? "<none>" : std::string(bytes->begin(), bytes->end());
}

// Every value must read back exactly as written, whatever the characters a path may hold; the
// plain ones stay readable in the file.
TEST(IniProfile, ValuesReadBackExactlyAsWritten) {
  // Each value is written into a fresh file system, so the stored text holds only the section
  // header and this one key.
  struct Case {
    std::string value;
    bool plain;  // written as it is
  };
  const Case cases[] = {
      {"/home/r/dict/personal.rtf", true},
      {"", true},
      {"/home/r/My Dictionaries/job one.rtf", true},
      {"a=b==c", true},
      {"ends with a quote\"", true},
      {"C:\\Program Files\\x", true},
      {"caf\xC3\xA9 dictionary", true},
      {"/home/r/a;b.rtf", false},
      {"/home/r/#1.rtf", false},
      {" leading blank", false},
      {"trailing blank ", false},
      {"\ttab", false},
      {"\"quoted\"", false},
      {"'single'", false},
      {"\"", false},
      {"line\nbreak\r\n", false},
      {std::string("nul\0byte\x01\x7F", 10), false},
      {"\\\"\\x41", true},  // escapes mean something only inside quotes
  };
  // A plain value must appear verbatim, e.g. "Personal Dictionary=a=b==c\n". Any other value must
  // be stored in some encoded form that still reads back unchanged.
  for (const Case& c : cases) {
    MemoryFileSystem files;
    IniProfile profile(files, kPath);
    profile.WriteString("Configuration", "Personal Dictionary", c.value);
    EXPECT_EQ(profile.GetString("Configuration", "Personal Dictionary", "default"), c.value) << c.value;
    const std::string stored = Content(files);
    // The plain check also fixes the line ending of a newly made file as "\n", since an "\r\n"
    // ending would not match.
    EXPECT_EQ(stored.find("Personal Dictionary=" + c.value + "\n") != std::string::npos, c.plain) << stored;
    // The written line is one line whatever the value holds.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 2) << stored;
  }
}

// The seeded file shows what reading ignores: lines before any section and lines without '='. Keys
// and values are trimmed of blanks, a repeated section header continues the same section, and one
// pair of double or single quotes is removed.
TEST(IniProfile, ReadsNamesWithoutCaseFirstKeyWinsMissingGivesDefault) {
  MemoryFileSystem files;
  files.SetFile(kPath,
                "Stray=before any section\r\n"
                "; comment\r\n"
                "[configuration]\r\n"
                "  PERSONAL dictionary =  /p/first.rtf  \r\n"
                "Personal Dictionary=/p/second.rtf\r\n"
                "Job Dictionary 1=\r\n"
                "no equals sign here\r\n"
                "[Other]\r\n"
                "Job Dictionary 2=/other/section.rtf\r\n"
                "[CONFIGURATION]\r\n"
                "Job Dictionary 2=/j/two.rtf\r\n"
                "Job Dictionary 3=\"C:\\Program Files\\j3.rtf\"\r\n"
                "Job Dictionary 4='/j/four.rtf'\r\n");
  // All cases share one profile over the same unchanged file, so their order does not matter.
  IniProfile profile(files, kPath);
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"Configuration", "Personal Dictionary", "/p/first.rtf"},
      {"Configuration", "Job Dictionary 1", ""},                      // stored empty: empty, not the default
      {"Configuration", "Job Dictionary 2", "/j/two.rtf"},            // a repeated section reads as one
      {"Configuration", "Job Dictionary 3", "C:\\Program Files\\j3.rtf"},  // quotes of another writer
      {"Configuration", "Job Dictionary 4", "/j/four.rtf"},
      {"Configuration", "Job Dictionary 5", "<default>"},
      {"Configuration", "Stray", "<default>"},
      {"Configuration", "no equals sign here", "<default>"},
      {"Missing", "Personal Dictionary", "<default>"},
      {"other", "JOB DICTIONARY 2", "/other/section.rtf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile.GetString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
  }
  // No file at all: every setting reads as its default.
  IniProfile none(files, "/nowhere/lexaport.INI");
  // A path with no file behind it gives the default, here "A:".
  EXPECT_EQ(none.GetString(kConfigurationSection, kPelionSourceDriveKey, kPelionSourceDriveDefault), "A:");
}

// The written file must keep the byte order mark, the comments, the blank line and the "\r\n"
// endings, and end with a line break it did not have before.
TEST(IniProfile, WritingKeepsEveryOtherLineAndItsOrder) {
  const std::string original =
      "\xEF\xBB\xBF; settings of the reporter\r\n"
      "[Configuration]\r\n"
      "personal dictionary=/old.rtf\r\n"
      "Job Dictionary 1=/j1.rtf\r\n"
      "; a comment after the settings\r\n"
      "\r\n"
      "[Other]\r\n"
      "Key=value ; not a comment here\r\n"
      "[Configuration]\r\n"
      "Job Dictionary 3=/j3.rtf";  // no line break at the end
  MemoryFileSystem files;
  files.SetFile(kPath, original);
  IniProfile profile(files, kPath);

  // Differs from the stored "[Configuration]" and "personal dictionary" only in case: the line is
  // rewritten in place and keeps the stored spelling of the key.
  profile.WriteString("CONFIGURATION", "Personal Dictionary", "/new.rtf");
  // A new key goes right after the last key line of the first matching section, ahead of the
  // comment and the blank line that follow it.
  profile.WriteString("Configuration", "Job Dictionary 2", "/j2.rtf");
  // The only "Job Dictionary 3" sits in the second [Configuration] block, so that line is replaced
  // where it stands. The inner space leaves the value plain.
  profile.WriteString("Configuration", "Job Dictionary 3", "/j3 new.rtf");
  // A section found nowhere is appended after one blank line, with the line ending the file
  // already uses.
  profile.WriteString("Setup", "Pelion Source Drive", "E:");
  EXPECT_EQ(Content(files),
            "\xEF\xBB\xBF; settings of the reporter\r\n"
            "[Configuration]\r\n"
            "personal dictionary=/new.rtf\r\n"
            "Job Dictionary 1=/j1.rtf\r\n"
            "Job Dictionary 2=/j2.rtf\r\n"
            "; a comment after the settings\r\n"
            "\r\n"
            "[Other]\r\n"
            "Key=value ; not a comment here\r\n"
            "[Configuration]\r\n"
            "Job Dictionary 3=/j3 new.rtf\r\n"
            "\r\n"
            "[Setup]\r\n"
            "Pelion Source Drive=E:\r\n");
  // ';' after a value is part of the value; only a line that starts with ';' is a comment.
  EXPECT_EQ(profile.GetString("Other", "Key", ""), "value ; not a comment here");

  // A first section header behind the byte order mark is still found.
  MemoryFileSystem bom;
  // This file uses bare "\n" endings, and the rewrite at 147 must keep them.
  bom.SetFile(kPath, "\xEF\xBB\xBF[Configuration]\nPelion Source Drive=D:\n");
  IniProfile bomProfile(bom, kPath);
  EXPECT_EQ(bomProfile.GetString("Configuration", "Pelion Source Drive", "A:"), "D:");
  bomProfile.WriteString("Configuration", "Pelion Source Drive", "F:");
  EXPECT_EQ(Content(bom), "\xEF\xBB\xBF[Configuration]\nPelion Source Drive=F:\n");
}

// Whatever lies in the file, reading never crashes and finds what makes sense; a file too large
// to be settings is never written over, since it was not read whole.
TEST(IniProfile, HostileFilesAreReadAsFarAsTheyMakeSense) {
  // A fixed-seed linear congruential sequence gives the same noise bytes on every run; the cast
  // keeps the low 8 bits of state >> 23.
  std::string binary;
  std::uint32_t state = 12345;
  for (int i = 0; i < 70000; ++i) {
    state = state * 1103515245u + 12345u;
    binary += static_cast<char>(state >> 23);
  }
  const std::string settings = "\n[Configuration]\nPersonal Dictionary=/p.rtf\n";

  MemoryFileSystem files;
  // The settings lie between two blocks of noise, so the section header is found only after a line
  // break inside that noise.
  files.SetFile(kPath, binary + settings + binary);
  IniProfile profile(files, kPath);
  EXPECT_EQ(profile.GetString("Configuration", "Personal Dictionary", ""), "/p.rtf");

  // An endless line: its start is cut at the limit and dropped, not read as a value.
  files.SetFile(kPath, settings + "Job Dictionary 1=" + std::string(kMaxProfileBytes, 'x'));
  EXPECT_EQ(profile.GetString("Configuration", "Personal Dictionary", ""), "/p.rtf");
  EXPECT_EQ(profile.GetString("Configuration", "Job Dictionary 1", "<default>"), "<default>");
  const std::string large = Content(files);
  // The file was not read whole, so saving it would drop its tail. The write throws and the bytes
  // stay as they were (checked at 172).
  EXPECT_THROW(profile.WriteString("Configuration", "Job Dictionary 2", "/j.rtf"), ProfileError);
  EXPECT_EQ(Content(files), large);

  // Just within the limit: read and written whole.
  const std::string within = settings + std::string(kMaxProfileBytes - settings.size() - 1, ';') + "\n";
  files.SetFile(kPath, within);
  profile.WriteString("Configuration", "Job Dictionary 2", "/j.rtf");
  EXPECT_EQ(profile.GetString("Configuration", "Job Dictionary 2", ""), "/j.rtf");
}

// Each of these names either could not be found again on reading, or would break the line format:
// empty names, ']', '=', outer blanks, line breaks, or a leading ';' or '['.
TEST(IniProfile, NamesThatCannotBeStoredAreRefused) {
  MemoryFileSystem files;
  IniProfile profile(files, kPath);
  const std::pair<std::string, std::string> bad[] = {
      {"", "Key"}, {"Section", ""}, {"Sec]tion", "Key"}, {"Section", "K=ey"}, {" Section", "Key"},
      {"Section", "Key "}, {"Section", "Ke\ny"}, {"Section", ";Key"}, {"Section", "[Key"},
  };
  for (const auto& [section, key] : bad) {
    EXPECT_THROW(profile.WriteString(section, key, "v"), ProfileError) << section << "/" << key;
  }
  // Refusing happens before anything is created, so no file appears at all.
  EXPECT_EQ(files.FindFile(kPath), nullptr);
}

// A save that fails at any step leaves the old file whole, no temporary file behind, and tells
// the user which file could not be saved.
TEST(IniProfile, FailedWriteLeavesTheOldFileWhole) {
  // Each case seeds this file, arms one failure, then tries to save a changed value.
  const std::string original = "[Configuration]\nPersonal Dictionary=/old.rtf\nJob Dictionary 1=/j1.rtf\n";
  struct Case {
    const char* name;
    void (*inject)(MemoryFileSystem&);
  };
  const Case cases[] = {
      {"write fails half-way", [](MemoryFileSystem& files) { files.FailWritesAfter(20); }},
      {"rename refused", [](MemoryFileSystem& files) { files.RefuseRename(kPath); }},
      {"temporary file cannot be made", [](MemoryFileSystem& files) { files.RefuseCreateUnder(kPath); }},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.SetFile(kPath, original);
    c.inject(files);
    IniProfile profile(files, kPath);
    try {
      profile.WriteString("Configuration", "Personal Dictionary", "/new.rtf");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ProfileError& error) {
      // The message must name the path and say "left unchanged", telling the user which file was
      // not saved.
      EXPECT_NE(std::string(error.what()).find(kPath), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("left unchanged"), std::string::npos) << error.what();
    }
    EXPECT_EQ(Content(files), original) << c.name;
    // Only the profile's own path remains, so no temporary file is left behind by any of the three
    // failures.
    EXPECT_EQ(files.Paths(), std::vector<std::string>{kPath}) << c.name;
  }
}

// A file that exists but cannot be opened reads as defaults. Writing must throw instead of
// treating the file as empty and replacing its content.
TEST(IniProfile, UnreadableFileIsNeverWrittenOver) {
  MemoryFileSystem files;
  files.SetFile(kPath, "[Configuration]\nPersonal Dictionary=/p.rtf\n");
  files.RefuseOpen(kPath);
  IniProfile profile(files, kPath);
  EXPECT_EQ(profile.GetString("Configuration", "Personal Dictionary", "<default>"), "<default>");
  EXPECT_THROW(profile.WriteString("Configuration", "Job Dictionary 1", "/j.rtf"), ProfileError);
  EXPECT_EQ(Content(files), "[Configuration]\nPersonal Dictionary=/p.rtf\n");
}

// Works on raw bytes at any path, first with no file there and then over an existing one. Each
// time the file is replaced in a single step.
TEST(WriteFileAtomically, ReplacesWholeOrNotAtAll) {
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  const std::vector<std::uint8_t> fresh(640, 0x5A);
  const std::string path = "/state/main-table";

  MemoryFileSystem files;
  WriteFileAtomically(files, path, fresh);  // no old file
  EXPECT_EQ(*files.FindFile(path), fresh);
  files.SetFile(path, old);
  WriteFileAtomically(files, path, fresh);
  EXPECT_EQ(*files.FindFile(path), fresh);
  EXPECT_EQ(files.Paths(), std::vector<std::string>{path});

  // The temporary file's name is its own: fail the sync of every file made.
  class SyncFails final : public test::ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    // Every file this wrapper is asked to create gets a failing sync armed first. This way the
    // sync fails whatever temporary name WriteFileAtomically picks.
    std::unique_ptr<IFile> CreateForWriting(const std::string& p) override {
      Inner().FailSync(p);
      return Inner().CreateForWriting(p);
    }
  };
  files.SetFile(path, old);
  SyncFails failing(files);
  // WriteFileAtomically reports FileError itself; wrapping it as ProfileError is left to the
  // profile. Afterwards the old bytes and the single path must remain.
  EXPECT_THROW(WriteFileAtomically(failing, path, fresh), FileError);
  EXPECT_EQ(*files.FindFile(path), old);
  EXPECT_EQ(files.Paths(), std::vector<std::string>{path});
}

}  // namespace
}  // namespace lexaport::platform
