/*
 * Builds the fixed-size main window from dialog units and runs the export job on a worker thread.
 * A button click calls RunExport, which disables the body and starts the worker. The worker runs
 * the job through the shared QtUserInteraction, shows any failure through it, sets jobEnded_, and
 * queues FinishExport back to the main thread. FinishExport joins the worker and enables the body
 * again. Busy, which means a joinable worker, blocks a second export, Quit and closing until
 * FinishExport has joined.
 */
#include "gui/MainDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <new>

#include "app/Settings.h"
#include "gui/AboutDialog.h"
#include "gui/AppIcon.h"
#include "gui/DialogUnits.h"
#include "gui/GuiThread.h"
#include "gui/MessageBoxDialog.h"
#include "gui/QtUserInteraction.h"
#include "support/ZQException.h"

namespace lexaport::gui {

MainDialog::MainDialog(platform::IProfile& profile, ExportJob job, MediaLister media, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      profile_(profile),
      job_(std::move(job)),
      media_(std::move(media)) {
  setWindowTitle(MessageBoxDialog::kApplicationTitle);
  setWindowIcon(AppIcon());
  // The notice callback reads notice_ only when it is called; notice_ is created further down,
  // before any button can start a job.
  ui_ = std::make_unique<QtUserInteraction>(
      this, [this](const QString& text) { notice_->setText(text); }, media_);

  // A dialog has no system menu the toolkit can reach, so the About item sits on a Help menu.
  auto* menuBar = new QMenuBar(this);
  QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
  help->addAction(QStringLiteral("&About Lexaport..."), this, &MainDialog::ShowAbout);
  const int menuHeight = menuBar->sizeHint().height();

  const DialogUnits units(font());
  const QSize size = units.Size(320, 186);
  // The menu bar sits above the body, so the window is the body's dialog-unit size plus the menu's
  // height, and the body is placed below the menu by that height.
  setFixedSize(size.width(), size.height() + menuHeight);
  menuBar->setGeometry(0, 0, size.width(), menuHeight);
  body_ = new QWidget(this);
  body_->setGeometry(0, menuHeight, size.width(), size.height());

  quit_ = new QPushButton(QStringLiteral("&Quit"), body_);
  quit_->setGeometry(units.Rect(241, 156, 50, 14));
  disk_ = new QPushButton(QStringLiteral("SD card/Disk"), body_);
  disk_->setGeometry(units.Rect(127, 156, 74, 14));
  usb_ = new QPushButton(QStringLiteral("USB"), body_);
  usb_->setGeometry(units.Rect(37, 156, 50, 14));
  setup_ = new QPushButton(QStringLiteral("&Setup..."), body_);
  setup_->setGeometry(units.Rect(241, 25, 50, 14));
  explanation_ = new QLabel(body_);
  explanation_->setGeometry(units.Rect(35, 61, 248, 78));
  explanation_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  explanation_->setWordWrap(true);
  explanation_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  explanation_->setMargin(units.X(2));
  // Where the job leaves a notice (a dictionary skipped ...): under the buttons.
  notice_ = new QLabel(body_);
  notice_->setGeometry(units.Rect(7, 173, 306, 10));
  notice_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

  // No button takes the default through focus, so Enter always means USB.
  for (QPushButton* button : {usb_, disk_, setup_, quit_}) button->setAutoDefault(false);
  usb_->setDefault(true);
  connect(usb_, &QPushButton::clicked, this, &MainDialog::ExportUsb);
  connect(disk_, &QPushButton::clicked, this, &MainDialog::ExportDisk);
  connect(setup_, &QPushButton::clicked, this, &MainDialog::RunSetup);
  // Quit goes through the overridden reject, which refuses while a job runs.
  connect(quit_, &QPushButton::clicked, this, &MainDialog::reject);
  RefreshDestination();
}

MainDialog::~MainDialog() {
  // The window cannot be closed while a job runs, so a worker is left here only when the window is
  // destroyed from outside; the job's calls wait for the main thread, which therefore serves them
  // until the job has ended.
  while (worker_.joinable() && !jobEnded_) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // After jobEnded_ is set, the worker only posts its finishing call and returns, so this join
  // waits briefly.
  if (worker_.joinable()) worker_.join();
}

QString MainDialog::Explanation() {
  return QStringLiteral(
             "\nSelect \"USB\" to export a dictionary to your writer via USB cable. (Recommended)") +
         QStringLiteral("\n") +
         QStringLiteral(
             "\nSelect \"SD card/Disk\" to export a dictionary to Pelion/Corvane via a SD card or diskette.  "
             "Click Setup to select the destination drive.");
}

std::string MainDialog::StoredDestination() const {
  return settings::ReadSourceDrive(profile_);
}

void MainDialog::RefreshDestination() { explanation_->setText(Explanation()); }

void MainDialog::ExportUsb() { RunExport({true, {}}); }

// The stored drive is read at click time, so a change made in Setup applies to the next disk
// export.
void MainDialog::ExportDisk() { RunExport({false, StoredDestination()}); }

void MainDialog::RunSetup() {
  // Without a media lister, the setup gets an empty list.
  SetupDialog setup(profile_, media_ ? media_() : std::vector<platform::RemovableMedium>{}, this);
  setup.exec();
  RefreshDestination();
}

void MainDialog::ShowAbout() {
  AboutDialog about(this);
  about.exec();
}

void MainDialog::RunExport(const ExportDestination& destination) {
  if (Busy()) return;
  // Disabling body_ greys every button at once; the menu bar is not inside body_, so About stays
  // reachable.
  body_->setEnabled(false);
  notice_->clear();
  // Reset before the thread starts, so the destructor's wait loop cannot see the previous job's
  // true.
  jobEnded_ = false;
  // The destination is captured by value because the argument may be a temporary built in
  // ExportUsb or ExportDisk.
  worker_ = std::thread([this, destination] {
    bool fatal = false;
    std::string failure;
    try {
      job_(destination, *ui_);
    } catch (const CZQException& report) {
      // Memory ran out: the report is shown, then the application ends.
      fatal = true;
      failure = report.Report();
    } catch (const std::bad_alloc&) {
      fatal = true;
      failure = "Out of memory: the export was stopped and Lexaport will end.";
    } catch (const std::exception& error) {
      failure = error.what();
    }
    // The box is shown from the worker through OnGuiThread, so it has been answered before the end
    // is flagged. An exception with an empty what() shows no box.
    if (!failure.empty()) ui_->MessageBox(failure, platform::kMbOk | platform::kMbIconStop);
    jobEnded_ = true;
    // The worker cannot join itself, so the finish is queued to this dialog's thread and runs
    // there after the worker's last step.
    QMetaObject::invokeMethod(
        this,
        [this, fatal] {
          FinishExport();
          // The application exits only after FinishExport, so ExportFinished is still emitted for
          // a fatal failure.
          if (fatal) QCoreApplication::exit(EXIT_FAILURE);
        },
        Qt::QueuedConnection);
  });
}

void MainDialog::FinishExport() {
  // Once the worker has joined, Busy turns false, and Quit, closing and new exports work again.
  if (worker_.joinable()) worker_.join();
  body_->setEnabled(true);
  Q_EMIT ExportFinished();
}

void MainDialog::reject() {
  if (Busy()) return;  // the job ends first; its dialogs still need the window
  QDialog::reject();
}

void MainDialog::closeEvent(QCloseEvent* event) {
  // Closing the window while a job runs is refused, because the job's boxes and progress dialog
  // use it as their owner.
  if (Busy()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace lexaport::gui
