/*
 * Turns a message box type word into a layout of buttons, icon, default, escape result and close
 * box. LayoutMessageBox fills the layout from the type word's bit fields and the button table,
 * then applies the escape rule for boxes without Cancel. EscapeResult and UnattendedResult only
 * read a layout that LayoutMessageBox built.
 */
#include "platform/MessageBoxType.h"

#include <cctype>

namespace lexaport::platform {
namespace {

struct ButtonSet {
  MessageButton buttons[4];
  int escapeResult;  // the one Prepare sets, before the initialisation's own rule
};

const MessageButton kOk{"OK", kIdOk};
const MessageButton kCancel{"Cancel", kIdCancel};
const MessageButton kYes{"&Yes", kIdYes};
const MessageButton kNo{"&No", kIdNo};
const MessageButton kRetry{"&Retry", kIdRetry};
const MessageButton kIgnore{"&Ignore", kIdIgnore};
const MessageButton kNone{};

// Indexed by button set number, so the row order must match kMbOk to kMbAllYesNo. Only rows 1, 3
// and 5 carry an escape result; the other rows with Cancel still escape with 2 through
// EscapeResult's Cancel fallback.
const ButtonSet kButtonSets[12] = {
    {{kOk, kNone, kNone, kNone}, kNoResult},
    {{kOk, kCancel, kNone, kNone}, kIdCancel},
    {{{"&Abort", kIdAbort}, kRetry, kIgnore, kNone}, kNoResult},
    {{kYes, kNo, kCancel, kNone}, kIdCancel},
    {{kYes, kNo, kNone, kNone}, kNoResult},
    {{kRetry, kCancel, kNone, kNone}, kIdCancel},
    {{{"&Delete", kIdDelete}, kIgnore, kNone, kNone}, kNoResult},
    {{{"&Append", kIdAppend}, {"&Overwrite", kIdOverwrite}, kCancel, kNone}, kNoResult},
    {{kRetry, {"&Options", kIdOptions}, kCancel, kNone}, kNoResult},
    {{{"Close files", kIdCloseFiles}, {"New session", kIdNewSession}, kCancel, kNone}, kNoResult},
    {{{"&Continue", kIdContinue}, {"&E-Define", kIdEDefine}, {"&Replace", kIdReplace}, kCancel}, kNoResult},
    {{{"&All", kIdAll}, kYes, kNo, kNone}, kNoResult},
};

}  // namespace

MessageBoxLayout LayoutMessageBox(std::uint32_t type) {
  MessageBoxLayout layout;
  switch ((type & kMbIconMask) >> 4) {
    case 1: layout.icon = MessageIcon::kStop; break;
    case 2: layout.icon = MessageIcon::kQuestion; break;
    case 3: layout.icon = MessageIcon::kExclamation; break;
    case 4: layout.icon = MessageIcon::kInformation; break;
    default: break;
  }
  layout.checkBox = (type & kMbCheckBox) != 0;
  const std::uint32_t set = type & kMbButtonSetMask;
  // Set values 12 to 15 leave all four positions empty, and the rule below then disables the close
  // box.
  if (set < 12) {
    for (int i = 0; i < 4; ++i) layout.buttons[i] = kButtonSets[set].buttons[i];
    layout.escapeResult = kButtonSets[set].escapeResult;
  }
  const std::uint32_t defaultButton = (type & kMbDefaultMask) >> 8;
  if (defaultButton <= 3) layout.defaultButton = static_cast<int>(defaultButton);
  // Help takes the first empty position, so set 10, which fills all four, gets no Help button.
  if (type & kMbHelp) {
    for (auto& button : layout.buttons) {
      if (!button.Used()) {
        button = {"&Help", kIdHelp};
        break;
      }
    }
  }
  // The initialisation's rule for boxes without a Cancel button.
  int used = 0, ok = 0, yes = 0, no = 0;
  bool hasCancel = false;
  for (const auto& button : layout.buttons) {
    if (!button.Used()) continue;
    ++used;
    hasCancel |= button.result == kIdCancel;
    ok += button.result == kIdOk;
    yes += button.result == kIdYes;
    no += button.result == kIdNo;
  }
  // Help counts as a used button here: Yes/No with Help (0x4004) has three buttons, so it neither
  // escapes with 7 nor can be closed.
  if (!hasCancel) {
    if (used == 1 && ok == 1) {
      layout.escapeResult = kIdOk;
    } else if (used == 2 && yes == 1 && no == 1) {
      layout.escapeResult = kIdNo;
    } else {
      layout.closeDisabled = true;
    }
  }
  return layout;
}

// An escape result other than OK counts only when a button with that result is present.
int EscapeResult(const MessageBoxLayout& layout) {
  if (layout.escapeResult == kIdOk) return kIdOk;
  if (layout.escapeResult != kNoResult) {
    for (const auto& button : layout.buttons) {
      if (button.Used() && button.result == layout.escapeResult) return button.result;
    }
  }
  // OnCancel: a Cancel button ends the box with 2; otherwise nothing happens.
  for (const auto& button : layout.buttons) {
    if (button.Used() && button.result == kIdCancel) return kIdCancel;
  }
  return kNoResult;
}

int UnattendedResult(const MessageBoxLayout& layout) {
  const int escape = EscapeResult(layout);
  if (escape != kNoResult) return escape;
  // A default field of 0 already names the first button. An index that names an empty position or
  // Help falls through to the first usable button. Example: set 2 with 0x100 has no escape result
  // and answers Retry (4).
  if (layout.defaultButton != kNoResult) {
    const MessageButton& button = layout.buttons[static_cast<std::size_t>(layout.defaultButton)];
    if (button.Used() && button.result != kIdHelp) return button.result;
  }
  for (const auto& button : layout.buttons) {
    if (button.Used() && button.result != kIdHelp) return button.result;
  }
  return kNoResult;
}

std::uint32_t WithDefaultIcon(std::uint32_t type) {
  const std::uint32_t set = type & kMbButtonSetMask;
  // Example: 0x003 has no icon and becomes 0x033, 0x013 keeps its stop sign, and set 2 is left as
  // it is.
  if ((type & kMbIconMask) == 0 && (set == kMbOk || set == kMbOkCancel || set == kMbYesNoCancel || set == kMbYesNo)) {
    return type | kMbIconExclamation;
  }
  return type;
}

char Mnemonic(const std::string& caption) {
  const auto amp = caption.find('&');
  // A '&' that ends the caption is passed over, so "A&" gives 'a' and "&Yes" gives 'y'; an empty
  // caption gives '\0'.
  const char c = amp != std::string::npos && amp + 1 < caption.size() ? caption[amp + 1]
                 : caption.empty()                                     ? '\0'
                                                                       : caption[0];
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string PlainCaption(const std::string& caption) {
  std::string plain;
  for (char c : caption) {
    if (c != '&') plain += c;
  }
  return plain;
}

}  // namespace lexaport::platform
