/*
 * Implements the platform user-interaction interface with Qt dialogs. Each call runs its dialog on
 * the main thread through OnGuiThread and blocks until the dialog has been answered, then passes
 * its result back. The dialogs are parented to the owner window while it exists. Progress works
 * differently: it returns a ProgressControl that does its own thread handling.
 */
#include "gui/QtUserInteraction.h"

#include <QApplication>

#include "gui/DiskPromptDialog.h"
#include "gui/GuiThread.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ProgressControl.h"
#include "gui/SelectionDialog.h"

namespace lexaport::gui {

QtUserInteraction::QtUserInteraction(QWidget* owner, std::function<void(const QString&)> notice, MediaLister media)
    : owner_(owner), notice_(std::move(notice)), media_(std::move(media)) {}

int QtUserInteraction::MessageBox(const std::string& text, std::uint32_t type) {
  return OnGuiThread([&] {
    MessageBoxDialog box(text.c_str(), type, MessageBoxDialog::kApplicationTitle, owner_.data());
    // exec returns the result code the box ended with through done.
    return box.exec();
  });
}

int QtUserInteraction::DiskPrompt(const std::string& text, std::string& folder) {
  return OnGuiThread([&] {
    DiskPromptDialog prompt(QString::fromStdString(text), QString::fromStdString(folder),
                            media_ ? media_() : std::vector<platform::RemovableMedium>{}, owner_.data());
    // A cancelled prompt leaves the caller's folder untouched.
    if (prompt.exec() != QDialog::Accepted) return platform::kIdCancel;
    // An empty folder from the prompt also keeps the caller's folder.
    if (!prompt.Folder().isEmpty()) folder = prompt.Folder().toStdString();
    return platform::kIdOk;
  });
}

bool QtUserInteraction::SelectDictionaries(platform::DictionarySelection& slots) {
  return OnGuiThread([&] {
    SelectionDialog dialog(slots, owner_.data());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The caller's selection is replaced only when the dialog is accepted.
    slots = dialog.Selection();
    return true;
  });
}

void QtUserInteraction::BeginWaitCursor() {
  OnGuiThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void QtUserInteraction::EndWaitCursor() {
  OnGuiThread([] { QApplication::restoreOverrideCursor(); });
}

std::unique_ptr<platform::IProgressControl> QtUserInteraction::CreateProgress() {
  // owner_ is a QPointer, so the progress dialog gets a null owner if the window is gone.
  return std::make_unique<ProgressControl>(owner_.data());
}

void QtUserInteraction::Notice(const std::string& text) {
  if (!notice_) return;
  // The text is captured by reference, which works because OnGuiThread returns only after the
  // callback has run.
  OnGuiThread([&] { notice_(QString::fromStdString(text)); });
}

}  // namespace lexaport::gui
