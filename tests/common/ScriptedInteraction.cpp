/*
 * Implements the scripted user interaction: every call is formatted into one log line, kept in a
 * typed list, and answered from the front of the script queue or, once it is empty, with the
 * unattended answer. Progress controls hold an index into the interaction's list of progress
 * records and write their setter calls there, so the displayed state stays readable after a
 * control is destroyed. A counter of live progress controls is checked in the interaction's
 * destructor. Quoted gives texts one printable form in the log.
 */
#include "common/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace lexaport::test {

using platform::kNoResult;

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Other control characters become two-digit hex escapes, so byte 0x07 gives \x07; the
        // 8-byte buffer holds those four characters and the terminator.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(c));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Writes to the interaction's record; the interaction outlives every progress it created (it
// fails the test otherwise).
class ScriptedInteraction::Progress final : public platform::IProgressControl {
 public:
  // An index rather than a reference into progresses_, because creating a later progress may
  // reallocate that vector.
  Progress(ScriptedInteraction& owner, std::size_t index) : owner_(owner), index_(index) {}
  ~Progress() override {
    owner_.log_.push_back("Progress.Destroyed");
    --owner_.liveProgresses_;
  }

  void Reset() override {
    Log("Reset");
    // Reset clears the display but keeps whether the control is running, so a Reset between Start
    // and Stop does not read as a Stop.
    const bool running = State().running;
    State() = ProgressState{};
    State().running = running;
  }
  void SetTitle(const std::string& text) override {
    Log("SetTitle(" + Quoted(text) + ")");
    State().title = text;
  }
  void SetText(unsigned line, const std::string& text) override {
    Log("SetText(" + std::to_string(line) + ", " + Quoted(text) + ")");
    if (line <= 2) State().lines[line] = text;
  }
  void SetPosition(int position) override {
    Log("SetPosition(" + std::to_string(position) + ")");
    State().position = position;
  }
  void SetVisible(bool visible) override {
    Log(std::string("SetVisible(") + (visible ? "true" : "false") + ")");
    State().visible = visible;
  }
  bool IsVisible() const override { return owner_.progresses_[index_].visible; }
  void Start() override {
    Log("Start");
    State().running = true;
  }
  void Stop() override {
    Log("Stop");
    // Stop resets the record, as the progress control does.
    State() = ProgressState{};
  }

 private:
  void Log(const std::string& call) { owner_.log_.push_back("Progress." + call); }
  ProgressState& State() { return owner_.progresses_[index_]; }

  ScriptedInteraction& owner_;
  std::size_t index_;
};

ScriptedInteraction::~ScriptedInteraction() {
  EXPECT_EQ(liveProgresses_, 0) << "a progress control outlived the interaction that made it";
}

ScriptedInteraction& ScriptedInteraction::AnswerMessage(int result) {
  script_.push_back({Kind::kMessage, result, {}, std::nullopt});
  return *this;
}

ScriptedInteraction& ScriptedInteraction::AnswerDisk(int result, std::string folder) {
  script_.push_back({Kind::kDisk, result, std::move(folder), std::nullopt});
  return *this;
}

ScriptedInteraction& ScriptedInteraction::AnswerSelection(std::optional<platform::DictionarySelection> slots) {
  script_.push_back({Kind::kSelection, 0, {}, std::move(slots)});
  return *this;
}

std::optional<ScriptedInteraction::Answer> ScriptedInteraction::Take(Kind kind, const std::string& call) {
  // An empty script means no answer is scripted; callers then fall back to their unattended
  // behaviour.
  if (script_.empty()) return std::nullopt;
  // A mismatched answer stays at the front of the queue, so the following calls keep meeting it.
  if (script_.front().kind != kind) {
    ADD_FAILURE() << "the script holds another kind of answer than the call made: " << call;
    return std::nullopt;
  }
  Answer answer = std::move(script_.front());
  script_.pop_front();
  return answer;
}

int ScriptedInteraction::MessageBox(const std::string& text, std::uint32_t type) {
  char typeText[16];
  // The type is printed as 0x and eight hex digits; 16 bytes hold those ten characters and the
  // terminator.
  std::snprintf(typeText, sizeof typeText, "0x%08x", type);
  const std::string call = std::string("MessageBox(") + typeText + ", " + Quoted(text) + ")";
  const platform::MessageBoxLayout layout = platform::LayoutMessageBox(type);

  int result = kNoResult;
  if (auto answer = Take(Kind::kMessage, call)) {
    result = answer->result;
    bool offered = false;
    // The scripted result must equal a button this type's layout uses; it is returned even when it
    // does not.
    for (const auto& button : layout.buttons) offered |= button.Used() && button.result == result;
    if (!offered) ADD_FAILURE() << "the scripted answer " << result << " is not a button of " << call;
  } else {
    result = platform::UnattendedResult(layout);
  }
  log_.push_back(call + " -> " + std::to_string(result));
  messages_.push_back({text, type, result});
  return result;
}

int ScriptedInteraction::DiskPrompt(const std::string& text, std::string& folder) {
  const std::string call = "DiskPrompt(" + Quoted(text) + ", " + Quoted(folder) + ")";
  // The record starts as a Cancel with the folder unchanged, which is what stands when no answer
  // is scripted.
  DiskPromptCall record{text, folder, platform::kIdCancel, folder};
  if (auto answer = Take(Kind::kDisk, call)) {
    record.result = answer->result;
    // Only OK changes the folder, and an empty scripted folder keeps the one asked for.
    if (record.result == platform::kIdOk && !answer->folder.empty()) folder = answer->folder;
    if (record.result != platform::kIdOk && record.result != platform::kIdCancel) {
      ADD_FAILURE() << "a disk prompt is answered with OK or Cancel, not " << record.result;
    }
  }
  record.folderGiven = folder;
  log_.push_back(call + " -> " + std::to_string(record.result) + " " + Quoted(folder));
  diskPrompts_.push_back(record);
  return record.result;
}

bool ScriptedInteraction::SelectDictionaries(platform::DictionarySelection& slots) {
  // Counted before the script is read, so unscripted calls count too.
  ++selectionCalls_;
  bool confirmed = false;
  if (auto answer = Take(Kind::kSelection, "SelectDictionaries")) {
    // A scripted std::nullopt answers like Cancel: false, with `slots` left as passed.
    if (answer->slots) {
      slots = *answer->slots;
      confirmed = true;
    }
  }
  log_.push_back(std::string("SelectDictionaries -> ") + (confirmed ? "true" : "false"));
  return confirmed;
}

void ScriptedInteraction::BeginWaitCursor() {
  // Depth is not clamped; an End without a Begin leaves it negative, as WaitCursorDepth then
  // shows.
  ++waitCursorDepth_;
  log_.push_back("BeginWaitCursor");
}

void ScriptedInteraction::EndWaitCursor() {
  --waitCursorDepth_;
  log_.push_back("EndWaitCursor");
}

std::unique_ptr<platform::IProgressControl> ScriptedInteraction::CreateProgress() {
  log_.push_back("CreateProgress");
  progresses_.emplace_back();
  ++liveProgresses_;
  // The index is the new record's position, taken after emplace_back.
  return std::make_unique<Progress>(*this, progresses_.size() - 1);
}

void ScriptedInteraction::Notice(const std::string& text) {
  log_.push_back("Notice(" + Quoted(text) + ")");
  notices_.push_back(text);
}

}  // namespace lexaport::test
