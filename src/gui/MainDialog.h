#pragma once
// The application's window: the explanation of the two ways to the writer, the buttons "USB" and
// "SD card/Disk" that run the conversion job, "&Setup..." for the destination of the disk export,
// "&Quit", and the About box on the Help menu. The job runs on a worker thread while the window
// stays disabled (it still repaints); the window is enabled again when the job has ended.

#include <QDialog>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "export/ExportPlan.h"
#include "gui/SetupDialog.h"
#include "platform/Profile.h"
#include "platform/UserInteraction.h"

class QLabel;
class QPushButton;

namespace lexaport::gui {

class QtUserInteraction;

// Runs the conversion job for a destination, talking to the user through `ui`. Called on the
// worker thread.
using ExportJob = std::function<void(const ExportDestination&, platform::IUserInteraction& ui)>;
// The removable media mounted now, for the setup.
using MediaLister = std::function<std::vector<platform::RemovableMedium>()>;

class MainDialog : public QDialog {
  Q_OBJECT

 public:
  MainDialog(platform::IProfile& profile, ExportJob job, MediaLister media, QWidget* parent = nullptr);
  ~MainDialog() override;

  // The explanation, as the window shows it.
  static QString Explanation();
  // The destination folder of the disk export as stored.
  std::string StoredDestination() const;

  bool Busy() const { return worker_.joinable(); }
  QWidget* Body() const { return body_; }
  QPushButton* UsbButton() const { return usb_; }
  QPushButton* DiskButton() const { return disk_; }
  QPushButton* SetupButton() const { return setup_; }
  QPushButton* QuitButton() const { return quit_; }
  QLabel* ExplanationLabel() const { return explanation_; }
  QLabel* NoticeLabel() const { return notice_; }

 Q_SIGNALS:
  void ExportFinished();

 public Q_SLOTS:
  void ExportUsb();
  void ExportDisk();
  void RunSetup();
  void ShowAbout();
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RefreshDestination();
  void RunExport(const ExportDestination& destination);
  void FinishExport();

  platform::IProfile& profile_;
  ExportJob job_;
  MediaLister media_;
  std::unique_ptr<QtUserInteraction> ui_;
  std::thread worker_;
  std::atomic<bool> jobEnded_{false};
  QWidget* body_;
  QLabel* explanation_;
  QLabel* notice_;
  QPushButton* usb_;
  QPushButton* disk_;
  QPushButton* setup_;
  QPushButton* quit_;
};

}  // namespace lexaport::gui
