/*
 * Message helpers that apply the default-icon rule to the type word before handing the box to the
 * front end.
 */
#include "platform/UserInteraction.h"

namespace lexaport::platform {

int ShowMessage(IUserInteraction& ui, const std::string& text, std::uint32_t type) {
  return ui.MessageBox(text, WithDefaultIcon(type));
}

int ShowMessageHidingProgress(IUserInteraction& ui, IProgressControl* progress, const std::string& text,
                              std::uint32_t type) {
  if (progress == nullptr) return ShowMessage(ui, text, type);
  // The earlier visibility is restored afterwards, so a display the caller had already hidden
  // stays hidden.
  const bool visible = progress->IsVisible();
  progress->SetVisible(false);
  const int result = ShowMessage(ui, text, type);
  progress->SetVisible(visible);
  return result;
}

}  // namespace lexaport::platform
