/*
 * Answers every message box without asking anyone: the escape result if the box has one, else its
 * default button, else its first button. Only the box text is written, to standard error. Progress
 * goes to a SilentProgress that draws nothing and keeps just its visibility flag. Notices become
 * prefixed lines on standard error.
 */
#include "cli/StandInInteraction.h"

#include <iostream>

namespace lexaport::cli {

namespace {

class SilentProgress final : public platform::IProgressControl {
 public:
  void Reset() override { visible_ = true; }
  void SetTitle(const std::string&) override {}
  void SetText(unsigned, const std::string&) override {}
  void SetPosition(int) override {}
  void SetVisible(bool visible) override { visible_ = visible; }
  bool IsVisible() const override { return visible_; }
  void Start() override {}
  void Stop() override {}

 private:
  bool visible_ = true;
};

}  // namespace

int StandInInteraction::MessageBox(const std::string& text, std::uint32_t type) {
  const platform::MessageBoxLayout layout = platform::LayoutMessageBox(type);
  int answer = platform::EscapeResult(layout);
  if (answer == platform::kNoResult) {
    // A box without a default button falls back to button 0.
    const int index = layout.defaultButton == platform::kNoResult ? 0 : layout.defaultButton;
    answer = layout.buttons[index].result;
  }
  std::cerr << text << '\n';
  return answer;
}

std::unique_ptr<platform::IProgressControl> StandInInteraction::CreateProgress() {
  return std::make_unique<SilentProgress>();
}

void StandInInteraction::Notice(const std::string& text) { std::cerr << "lexaport: " << text << '\n'; }

}  // namespace lexaport::cli
