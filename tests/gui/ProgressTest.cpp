// The progress dialog driven from a worker thread: setters return once the dialog shows the
// change, only changes are applied, nothing after Cancel; a worker's message box is answered on
// the main thread.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>
#include <atomic>
#include <thread>

#include "GuiTestSupport.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ProgressControl.h"
#include "gui/QtUserInteraction.h"

using namespace lexaport;
using namespace lexaport::gui;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    // Returning false lets every paint event through; the filter only counts them.
    return false;
  }
};

// Runs `work` on a thread of its own while the main thread serves its calls; returns once it ended.
void RunOnWorker(const std::function<void()>& work) {
  // The thread's lambda sets this flag; the main thread polls it, since the worker holds `work` by
  // reference.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  // QTRY_VERIFY keeps running the main event loop while it waits, so the worker's calls that wait
  // for the main thread can finish. join is called only after the flag is set, because blocking in
  // join would stop that loop.
  QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
  worker.join();
}

}  // namespace

class ProgressTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void settersBeforeStartShowOnceTheDialogExists() {
    ProgressControl progress(nullptr);
    // Setters called before Start only fill the record; there is no dialog yet to show them.
    progress.Reset();
    progress.SetTitle("Export Writer Dictionaries");
    progress.SetText(0, "Transferring Dictionaries to Disk");
    progress.SetPosition(40);
    QVERIFY(progress.Dialog() == nullptr);
    progress.Start();
    ProgressDialog* dialog = progress.Dialog();
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Writer Dictionaries"));
    QCOMPARE(dialog->Line(0)->text(), QStringLiteral("Transferring Dictionaries to Disk"));
    // Lines never set are empty, not the default text.
    QCOMPARE(dialog->Line(1)->text(), QString());
    QCOMPARE(dialog->Bar()->value(), 40);
    progress.Stop();
    // Stop destroys the dialog.
    QVERIFY(progress.Dialog() == nullptr);
    // Stop resets the record: the next dialog starts from the defaults.
    progress.Start();
    QCOMPARE(progress.Dialog()->windowTitle(), QStringLiteral("Progress Dialog"));
    QCOMPARE(progress.Dialog()->Line(0)->text(), QStringLiteral("In Process"));
  }

  void hiddenBeforeStartStaysHidden() {
    ProgressControl progress(nullptr);
    progress.Reset();
    // Hiding before Start makes the dialog come up hidden, and IsVisible reports it.
    progress.SetVisible(false);
    progress.Start();
    QVERIFY(!progress.Dialog()->isVisible());
    QVERIFY(!progress.IsVisible());
    progress.SetVisible(true);
    QVERIFY(progress.Dialog()->isVisible());
  }

  void onlyChangesAreApplied() {
    ProgressControl progress(nullptr);
    progress.Reset();
    progress.Start();
    ProgressDialog* dialog = progress.Dialog();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QSignalSpy bar(dialog->Bar(), &QProgressBar::valueChanged);
    // Paints already queued are flushed before the counter is installed, so they are not counted.
    QCoreApplication::processEvents();
    PaintCounter paints(dialog);
    const auto paintsAfter = [&](const std::function<void()>& step) {
      const int before = paints.count;
      step();
      QCoreApplication::processEvents();
      return paints.count - before;
    };

    QCOMPARE(paintsAfter([&] {
               progress.SetText(0, "In Process");  // what it shows already
               progress.SetText(3, "no such line");
               progress.SetTitle("Progress Dialog");
             }),
             0);
    QVERIFY(paintsAfter([&] { progress.SetPosition(10); }) > 0);
    // The same position again neither repaints nor emits valueChanged, so the spy counts one
    // change.
    QCOMPARE(paintsAfter([&] { progress.SetPosition(10); }), 0);
    QCOMPARE(bar.count(), 1);
    QVERIFY(paintsAfter([&] { progress.SetText(1, "personal.rtf"); }) > 0);
    QCOMPARE(dialog->Line(1)->text(), QStringLiteral("personal.rtf"));
  }

  void nothingAfterCancel() {
    ProgressControl progress(nullptr);
    progress.Reset();
    progress.Start();
    ProgressDialog* dialog = progress.Dialog();
    dialog->CancelButton()->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->CancelRequested());

    // The setters run on a worker and must return even though the cancelled dialog never takes
    // them.
    RunOnWorker([&] {
      progress.SetText(0, "Transferring Dictionaries over the USB");
      progress.SetPosition(70);
      progress.SetVisible(true);
    });
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->Line(0)->text(), QStringLiteral("In Process"));
    // Neither the text nor the position set after Cancel reaches the dialog.
    QCOMPARE(dialog->Bar()->value(), 0);
    // The record still says what the job set: hiding around a message box restores it.
    QVERIFY(progress.IsVisible());
    progress.Stop();
  }

  void settersFromAWorkerReturnOnceTheDialogShowsTheChange() {
    ProgressControl progress(nullptr);
    progress.Reset();
    QString shownLine;
    int shownPosition = -1;
    bool shownHidden = false;
    // Start, the setters and Stop all run on the worker; each one returns only after the main
    // thread has updated the dialog. So the values read right after each call are the new ones.
    RunOnWorker([&] {
      progress.Start();
      ProgressDialog* dialog = progress.Dialog();
      progress.SetText(1, "job-medical-depositions");
      shownLine = dialog->Line(1)->text();
      progress.SetPosition(55);
      shownPosition = dialog->Bar()->value();
      progress.SetVisible(false);
      shownHidden = !dialog->isVisible();
      progress.Stop();
    });
    QCOMPARE(shownLine, QStringLiteral("job-medical-depositions"));
    QCOMPARE(shownPosition, 55);
    QVERIFY(shownHidden);
    // The dialog is gone once Stop has returned to the worker.
    QVERIFY(progress.Dialog() == nullptr);
  }

  void workersMessageBoxIsAnsweredOnTheMainThread() {
    QtUserInteraction ui(nullptr);
    QString shownText;
    bool onMainThread = false;
    // The timer lives on the main thread, so this answer runs there.
    test::WhenModal<MessageBoxDialog>([&](MessageBoxDialog& box) {
      shownText = box.TextControl()->toPlainText();
      // The box must belong to, and be answered on, the application's main thread rather than the
      // worker that asked for it.
      onMainThread = QThread::currentThread() == box.thread() && box.thread() == QApplication::instance()->thread();
      // Position 1 of Yes No is No.
      box.Button(1)->click();
    });
    int result = 0;
    // MessageBox called from the worker returns only once the main thread has answered the box.
    RunOnWorker([&] { result = ui.MessageBox("Do you still want to use it?", platform::kMbYesNo); });
    QCOMPARE(result, platform::kIdNo);
    QCOMPARE(shownText, QStringLiteral("Do you still want to use it?"));
    QVERIFY(onMainThread);
  }

  void destroyingARunningControlClosesItsDialog() {
    // QPointer becomes null when the dialog it points to is destroyed.
    QPointer<ProgressDialog> dialog;
    {
      ProgressControl progress(nullptr);
      progress.Reset();
      progress.Start();
      dialog = progress.Dialog();
      QVERIFY(dialog);
    }
    // The control's destructor destroys the running dialog without any call to Stop.
    QVERIFY(!dialog);
  }
};

// QTEST_MAIN supplies the QApplication whose event loop the dialogs and RunOnWorker need.
QTEST_MAIN(ProgressTest)
#include "ProgressTest.moc"
