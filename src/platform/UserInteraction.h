#pragma once
// How the core talks to the user. The conversion job and the export never touch a terminal or a
// widget: they call this interface, and each front end implements it (the terminal in cli/, the
// desktop application in gui/, a scripted one in the tests). Every call returns once the user's
// answer is known or the change is shown; the core never blocks on a front end's own loop.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/MessageBoxType.h"

namespace lexaport::platform {

// The working thread's handle on the progress display (the operations of CProgressControl). The
// setters are synchronous: they return once the display has applied the change (or, after the
// user pressed Cancel, at once: the display then stays hidden and unchanged until Stop).
class IProgressControl {
 public:
  virtual ~IProgressControl() = default;
  // Back to the defaults: caption "Progress Dialog", line 0 "In Process", lines 1 and 2 empty,
  // position 0 of 0..100, visible.
  virtual void Reset() = 0;
  virtual void SetTitle(const std::string& text) = 0;
  // Line 0, 1 or 2; an index above 2 is ignored.
  virtual void SetText(unsigned line, const std::string& text) = 0;
  // A percentage, 0 to 100.
  virtual void SetPosition(int position) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
};

// The eight dictionary slots of a selection: 0 the personal dictionary, 1 to 7 the job
// dictionaries; an empty string is an empty slot.
inline constexpr int kSelectionSlots = 8;
using DictionarySelection = std::array<std::string, kSelectionSlots>;

class IUserInteraction {
 public:
  virtual ~IUserInteraction() = default;

  // Shows `text` in a message box described by the type word (button set, icon, default button,
  // Help, check box; MessageBoxType.h) and returns the result code of the button that ended it,
  // or the box's escape result when the user escaped it. The icon rule of DoMessageBox has been
  // applied by the caller (ShowMessage below).
  virtual int MessageBox(const std::string& text, std::uint32_t type) = 0;

  // The prompt for a disk of the media export: an OK/Cancel box whose OK may come with another
  // folder than the one named (a new card often mounts under another name). `folder` holds the
  // folder asked for and, on OK, the folder the user gave. Returns kIdOk or kIdCancel.
  virtual int DiskPrompt(const std::string& text, std::string& folder) {
    (void)folder;
    return MessageBox(text, kMbOkCancel);
  }

  // The selection dialog: shows the eight slots, lets the user change them; true on OK (the
  // caller stores them), false on Cancel.
  virtual bool SelectDictionaries(DictionarySelection& slots) = 0;

  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;

  // A progress display for the export; the caller owns it and calls Reset, SetTitle, Start ...
  virtual std::unique_ptr<IProgressControl> CreateProgress() = 0;

  // Something the user should learn but need not answer (a dictionary skipped because its file
  // is missing): a line on the terminal, a status line in the desktop application.
  virtual void Notice(const std::string& text) = 0;
};

// DoMessageBox: a type word without an icon whose button set is 0, 1, 3 or 4 gets the
// exclamation mark; then the box is shown and its result returned.
int ShowMessage(IUserInteraction& ui, const std::string& text, std::uint32_t type = kMbOk);

// Hides a running progress display around a message box and restores its visibility after it.
int ShowMessageHidingProgress(IUserInteraction& ui, IProgressControl* progress, const std::string& text,
                              std::uint32_t type = kMbOk);

// The wait cursor for the life of the object.
class WaitCursor {
 public:
  explicit WaitCursor(IUserInteraction& ui) : ui_(ui) { ui_.BeginWaitCursor(); }
  ~WaitCursor() { ui_.EndWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  IUserInteraction& ui_;
};

}  // namespace lexaport::platform
