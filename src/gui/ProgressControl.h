#pragma once
// The working thread's handle on the progress dialog. The dialog lives on the main thread (the
// only one allowed widgets); the job calls this from its worker thread. Every setter writes the
// shared record under its lock and then has the dialog refresh on the main thread, returning only
// once the dialog has applied the change. Before Start and after Stop the setters write the
// record only; the dialog shows it when it is created.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "gui/ProgressDialog.h"
#include "platform/UserInteraction.h"

namespace lexaport::gui {

class ProgressControl final : public platform::IProgressControl {
 public:
  // `owner`: the window the dialog is centred on and kept above (may be null).
  explicit ProgressControl(QWidget* owner);
  ~ProgressControl() override;
  ProgressControl(const ProgressControl&) = delete;
  ProgressControl& operator=(const ProgressControl&) = delete;

  void Reset() override;
  void SetTitle(const std::string& text) override;
  void SetText(unsigned line, const std::string& text) override;
  void SetPosition(int position) override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override;
  void Start() override;
  void Stop() override;

  // The running dialog (null outside Start..Stop); for the main thread only.
  ProgressDialog* Dialog() const { return dialog_.data(); }

 private:
  template <typename Change>
  void Write(Change change);

  QPointer<QWidget> owner_;
  std::unique_ptr<ProgressShared> shared_;
  bool armed_ = false;
  bool running_ = false;
  bool rememberedVisible_ = true;
  // Owned; created and deleted on the main thread. Guarded, for the owner window deletes it with
  // itself when the application ends during an export.
  QPointer<ProgressDialog> dialog_;
};

}  // namespace lexaport::gui
