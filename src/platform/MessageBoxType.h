#pragma once
// The message box's type word and result codes, and what a type word makes of a box: its
// buttons with their captions and results, its icon, default button, escape result and whether
// its close box works. Every front end draws its boxes from MessageBoxLayout, so the rules live
// here once.
//
// The type word:
//   bits 0-3   button set (table in MessageBoxType.cpp)
//   bits 4-7   icon: 1 stop sign, 2 question mark, 3 exclamation mark, 4 information; else none
//   bits 8-11  default button: 0 first ... 3 fourth; any other value, none
//   bit 14     add a "&Help" button in the first empty position (result 9)
//   bit 31     show the check box

#include <array>
#include <cstdint>
#include <string>

namespace lexaport::platform {

// Button sets.
inline constexpr std::uint32_t kMbOk = 0;
inline constexpr std::uint32_t kMbOkCancel = 1;
inline constexpr std::uint32_t kMbAbortRetryIgnore = 2;
inline constexpr std::uint32_t kMbYesNoCancel = 3;
inline constexpr std::uint32_t kMbYesNo = 4;
inline constexpr std::uint32_t kMbRetryCancel = 5;
inline constexpr std::uint32_t kMbDeleteIgnore = 6;
inline constexpr std::uint32_t kMbAppendOverwriteCancel = 7;
inline constexpr std::uint32_t kMbRetryOptionsCancel = 8;
inline constexpr std::uint32_t kMbCloseFilesNewSessionCancel = 9;
inline constexpr std::uint32_t kMbContinueEDefineReplaceCancel = 10;
inline constexpr std::uint32_t kMbAllYesNo = 11;
inline constexpr std::uint32_t kMbButtonSetMask = 0x0000000F;
// Icons.
inline constexpr std::uint32_t kMbIconStop = 0x10;
inline constexpr std::uint32_t kMbIconQuestion = 0x20;
inline constexpr std::uint32_t kMbIconExclamation = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr std::uint32_t kMbIconMask = 0x000000F0;
// Default button.
inline constexpr std::uint32_t kMbDefaultButton1 = 0x000;
inline constexpr std::uint32_t kMbDefaultButton2 = 0x100;
inline constexpr std::uint32_t kMbDefaultButton3 = 0x200;
inline constexpr std::uint32_t kMbDefaultButton4 = 0x300;
inline constexpr std::uint32_t kMbDefaultMask = 0x00000F00;
inline constexpr std::uint32_t kMbHelp = 0x00004000;
inline constexpr std::uint32_t kMbCheckBox = 0x80000000;

// Result codes: 1 to 7 the standard ones, the others the box's own.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdHelp = 9;
inline constexpr int kIdDelete = 32;
inline constexpr int kIdOverwrite = 48;
inline constexpr int kIdAppend = 64;
inline constexpr int kIdOptions = 96;
inline constexpr int kIdCloseFiles = 112;
inline constexpr int kIdNewSession = 128;
inline constexpr int kIdContinue = 144;
inline constexpr int kIdEDefine = 160;
inline constexpr int kIdReplace = 176;
inline constexpr int kIdAll = 192;
inline constexpr int kNoResult = -1;  // an empty button position, no escape result, no default

enum class MessageIcon { kNone, kStop, kQuestion, kExclamation, kInformation };

struct MessageButton {
  std::string caption;  // with its mnemonic marked by '&' ("&Yes"); empty for an empty position
  int result = kNoResult;
  bool Used() const { return result != kNoResult; }
};

struct MessageBoxLayout {
  std::array<MessageButton, 4> buttons;
  int defaultButton = kNoResult;  // index 0..3 of the default button, or kNoResult
  int escapeResult = kNoResult;   // what Escape and the close box give, or kNoResult: they do nothing
  bool closeDisabled = false;     // the close item of the window menu is disabled
  MessageIcon icon = MessageIcon::kNone;
  bool checkBox = false;
};

inline constexpr const char* kCheckBoxText = "I &understand the consequences of my actions.  Please stop asking.";
inline constexpr const char* kHelpText = "Show help";  // the Help button's box
inline constexpr const char* kApplicationTitle = "Lexaport";

// The box a type word describes, with the escape rules of the box's initialisation applied: a box
// without a Cancel button escapes with 1 when its only button is OK, with 7 when its two buttons
// are Yes and No, and otherwise cannot be escaped or closed.
MessageBoxLayout LayoutMessageBox(std::uint32_t type);

// The result Escape (or the close box) gives for a layout, or kNoResult when it does nothing.
int EscapeResult(const MessageBoxLayout& layout);

// What a box answers when nobody can answer it (a script without a terminal, an unscripted box in
// a test): its escape result, else its default button, else its first button other than Help
// (which never ends a box). Never a destructive answer that the box does not offer by default.
int UnattendedResult(const MessageBoxLayout& layout);

// The DoMessageBox icon rule: no icon and button set 0, 1, 3 or 4 → exclamation mark.
std::uint32_t WithDefaultIcon(std::uint32_t type);

// The mnemonic of a caption: the letter after '&', else its first character (lower case).
char Mnemonic(const std::string& caption);
// The caption without its '&'.
std::string PlainCaption(const std::string& caption);

}  // namespace lexaport::platform
