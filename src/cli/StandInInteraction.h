#pragma once
// A plain user interaction for the terminal until the full one is in: every box is answered as a
// script would answer it (its escape result, else its default button), with its text and the
// answer on standard error; notices are lines on standard error; no progress is drawn.

#include "platform/UserInteraction.h"

namespace lexaport::cli {

class StandInInteraction final : public platform::IUserInteraction {
 public:
  int MessageBox(const std::string& text, std::uint32_t type) override;
  bool SelectDictionaries(platform::DictionarySelection&) override { return false; }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  std::unique_ptr<platform::IProgressControl> CreateProgress() override;
  void Notice(const std::string& text) override;
};

}  // namespace lexaport::cli
