#pragma once
// The progress display of the export: caption, two text lines, a bar and Cancel. The working
// thread writes what the display should show into a shared record (ProgressShared) and asks the
// dialog to refresh; the dialog copies the record under its lock and applies only what differs
// from what it shows. Cancel hides the dialog and from then on it ignores every refresh: the
// export runs on to its end, the user has merely put the display away.

#include <QDialog>
#include <array>
#include <mutex>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lexaport::gui {

struct ProgressDisplay {
  std::string caption = "Progress Dialog";
  std::string abortingText = "Aborting process, please wait...";  // kept, not displayed
  std::array<std::string, 3> lines{"In Process", "", ""};        // line 2 is kept, not displayed
  bool cancelEnabled = true;
  bool barEnabled = true;
  bool visible = true;
  int position = 0;
  bool completed = false;  // OK takes the place of Cancel
  int rangeLow = 0;
  int rangeHigh = 100;
};

// Written by the working thread, read by the dialog, both under `lock`.
struct ProgressShared {
  std::mutex lock;
  ProgressDisplay display;
};

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  ProgressDialog(ProgressShared& shared, QWidget* owner);

  // Copies the shared record and applies it: everything (the first time) or only what differs
  // from what the dialog shows. Does nothing after a cancel. Returns whether anything changed.
  bool Refresh(bool full);

  bool CancelRequested() const { return cancelRequested_; }
  QProgressBar* Bar() const { return bar_; }
  QLabel* Line(int index) const { return index == 0 ? line0_ : line1_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* OkButton() const { return ok_; }

 public Q_SLOTS:
  void reject() override;
  void accept() override;

 private:
  ProgressShared& shared_;
  ProgressDisplay current_;
  ProgressDisplay previous_;
  bool cancelRequested_ = false;
  QLabel* line0_;
  QLabel* line1_;
  QProgressBar* bar_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace lexaport::gui
