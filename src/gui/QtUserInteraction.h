#pragma once
// The user interaction of the desktop application. The conversion job calls it from its worker
// thread; every call is carried out on the main thread and returns once the user has answered or
// the change is shown.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/DiskService.h"
#include "platform/UserInteraction.h"

namespace lexaport::gui {

class QtUserInteraction final : public platform::IUserInteraction {
 public:
  using MediaLister = std::function<std::vector<platform::RemovableMedium>()>;

  // `owner`: the window the dialogs belong to (may be null). `notice` shows a notice (on the main
  // thread); without one, notices are dropped. `media` offers the removable media mounted now to
  // the disk prompt.
  explicit QtUserInteraction(QWidget* owner, std::function<void(const QString&)> notice = {}, MediaLister media = {});

  int MessageBox(const std::string& text, std::uint32_t type) override;
  int DiskPrompt(const std::string& text, std::string& folder) override;
  bool SelectDictionaries(platform::DictionarySelection& slots) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  std::unique_ptr<platform::IProgressControl> CreateProgress() override;
  void Notice(const std::string& text) override;

 private:
  QPointer<QWidget> owner_;
  std::function<void(const QString&)> notice_;
  MediaLister media_;
};

}  // namespace lexaport::gui
