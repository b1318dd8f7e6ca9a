/*
 * Keeps the progress record shared with the dialog and drives the dialog's life from the worker
 * thread. Each setter goes through Write. While the control is not running, Write changes the
 * record directly; while it runs, Write changes it under the lock and then refreshes the dialog on
 * the main thread. Start creates the dialog on the main thread and shows the whole record; Stop
 * deletes the dialog and resets the record.
 */
#include "gui/ProgressControl.h"

#include "gui/GuiThread.h"

namespace lexaport::gui {

ProgressControl::ProgressControl(QWidget* owner) : owner_(owner), shared_(std::make_unique<ProgressShared>()) {}

ProgressControl::~ProgressControl() {
  armed_ = false;
  if (running_) Stop();
}

template <typename Change>
void ProgressControl::Write(Change change) {
  // No dialog reads the record outside Start..Stop, so no lock is taken here.
  if (!running_) {
    change(shared_->display);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    change(shared_->display);
  }
  OnGuiThread([this] {
    if (dialog_) dialog_->Refresh(false);
  });
}

void ProgressControl::Reset() {
  Write([](ProgressDisplay& display) { display = ProgressDisplay{}; });
  rememberedVisible_ = true;
  armed_ = true;
}

void ProgressControl::SetTitle(const std::string& text) {
  Write([&](ProgressDisplay& display) { display.caption = text; });
}

void ProgressControl::SetText(unsigned line, const std::string& text) {
  if (line > 2) return;
  Write([&](ProgressDisplay& display) { display.lines[line] = text; });
}

void ProgressControl::SetPosition(int position) {
  Write([&](ProgressDisplay& display) { display.position = position; });
}

void ProgressControl::SetVisible(bool visible) {
  rememberedVisible_ = visible;
  Write([&](ProgressDisplay& display) { display.visible = visible; });
}

bool ProgressControl::IsVisible() const { return shared_->display.visible; }

void ProgressControl::Start() {
  if (running_) return;
  OnGuiThread([this] {
    dialog_ = new ProgressDialog(*shared_, owner_.data());
    dialog_->Refresh(true);
    dialog_->setVisible(rememberedVisible_);
  });
  running_ = true;
}

void ProgressControl::Stop() {
  if (!running_) return;
  OnGuiThread([this] {
    // dialog_ is a QPointer, so if the owner window has already deleted the dialog, data() is null
    // and the delete does nothing.
    delete dialog_.data();
  });
  running_ = false;
  shared_->display = ProgressDisplay{};
  rememberedVisible_ = true;
}

}  // namespace lexaport::gui
