// The selection dialog with its path fields, the setup dialog and the main window, with an export
// run from the main window through the conversion job to a medium's folder.

#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "GuiTestSupport.h"
#include "app/Settings.h"
#include "common/TestUtil.h"
#include "gui/DesktopJob.h"
#include "gui/DialogUnits.h"
#include "gui/DiskPromptDialog.h"
#include "gui/FileNamePicker.h"
#include "gui/MainDialog.h"
#include "gui/MessageBoxDialog.h"
#include "gui/QtUserInteraction.h"
#include "gui/SelectionDialog.h"
#include "gui/SetupDialog.h"
#include "platform/IniProfile.h"
#include "platform/MemoryFileSystem.h"
#include "platform/Native.h"
#include "platform/NativeDiskService.h"
#include "writer/EmulatedUsbWriter.h"
#include "writer/MediaTransfer.h"
#include "writer/WriterValidation.h"

using namespace lexaport;
using namespace lexaport::gui;

namespace {

// Drives the Qt dialogs and the main window through their widgets in a single QtTest object. Most
// slot tests arm a callback for the next modal dialog of a given type, trigger the call that opens
// it, and then check what the call returned or what the dialog stored in an in-memory INI profile.
// The export tests run real conversion jobs on a worker thread: a timer answers whatever modal
// dialog appears, and the result is checked by validating the emulated writer's memory or by
// replaying the medium's folder into it. kStored fills the personal slot, jobs 1, 2 and 7, and
// leaves the rest empty.
const platform::DictionarySelection kStored{"/d/personal.rtf", "/d/job1.rtf", "/d/job2.rtf", "", "", "", "",
                                            "/d/job7.rtf"};

// The search matches exact button text, mnemonic ampersand included, and gives null when nothing
// matches.
QPushButton* ButtonNamed(QWidget& parent, const QString& text) {
  for (QPushButton* button : parent.findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// The profile is built over the in-memory file system declared before it, so nothing touches the
// disk. The member order is required because profile is initialised from files.
struct MemoryProfile {
  platform::MemoryFileSystem files;
  platform::IniProfile profile{files, "/lexaport.INI"};
};

}  // namespace

class DialogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Clear Jobs empties the job fields but keeps the personal one. Cancel then makes
  // SelectDictionaries return false and leaves the caller's selection exactly as it was, despite
  // the cleared fields.
  void selectionClearJobsThenCancelKeepsTheSelection() {
    QtUserInteraction ui(nullptr);
    platform::DictionarySelection slots = kStored;
    test::WhenModal<SelectionDialog>([](SelectionDialog& dialog) {
      ButtonNamed(dialog, QStringLiteral("Clear Jobs"))->click();
      QCOMPARE(dialog.Picker(1)->text(), QString());
      QCOMPARE(dialog.Picker(0)->text(), QStringLiteral("/d/personal.rtf"));
      ButtonNamed(dialog, QStringLiteral("Cancel"))->click();
    });
    QVERIFY(!ui.SelectDictionaries(slots));
    QVERIFY(slots == kStored);
  }

  // After Clear Jobs only the personal field and the typed job 1 remain. Job 2 and job 7 from
  // kStored come back empty, and the surrounding spaces of the typed path are kept.
  void selectionOkGivesTheFieldsInSlotOrder() {
    QtUserInteraction ui(nullptr);
    platform::DictionarySelection slots = kStored;
    test::WhenModal<SelectionDialog>([](SelectionDialog& dialog) {
      ButtonNamed(dialog, QStringLiteral("Clear Jobs"))->click();
      // The second row on screen is job dictionary 1; a typed path is taken as typed.
      QVERIFY(dialog.Picker(1)->y() > dialog.Picker(0)->y() && dialog.Picker(1)->y() < dialog.Picker(2)->y());
      dialog.Picker(1)->setFocus();
      QTest::keyClicks(dialog.Picker(1), QStringLiteral(" /d/typed.rtf "));
      QTest::keyClick(&dialog, Qt::Key_Return);  // OK is the default button
    });
    QVERIFY(ui.SelectDictionaries(slots));
    const platform::DictionarySelection expected{"/d/personal.rtf", " /d/typed.rtf ", "", "", "", "", "", ""};
    QVERIFY(slots == expected);
  }

  // The button's width is the advance of four spaces plus "...". The picker shrinks to leave room
  // for it, with its right edge two pixels before the button's x, and the button tracks the
  // picker's enabled state.
  void pickerButtonTakesItsRoomFromTheEdit() {
    QWidget parent;
    const QRect rect(20, 30, 300, 24);
    FileNamePicker picker(&parent, rect);
    QPushButton* button = picker.BrowseButton();
    const QFontMetrics metrics(parent.font());
    QCOMPARE(button->width(), metrics.horizontalAdvance(QStringLiteral("    ")) +
                                  metrics.horizontalAdvance(QStringLiteral("...")));
    QCOMPARE(button->height(), picker.height());
    QCOMPARE(button->y(), picker.y());
    QCOMPARE(button->geometry().right(), rect.right());
    QCOMPARE(picker.geometry().right() + 2, button->x());  // one pixel between them
    QCOMPARE(button->toolTip(), QStringLiteral("Browse..."));
    QCOMPARE(button->text(), QStringLiteral("..."));

    picker.setEnabled(false);
    QVERIFY(!button->isEnabled());
    picker.setEnabled(true);
    QVERIFY(button->isEnabled());
  }

  // "al" must match alpha.rtf and alps.rtf but not beta.rtf, and "b" must match only beta.rtf,
  // whose full path becomes the current completion.
  void pickerCompletesPathsByPrefix() {
    test::TempDir dir;
    for (const char* name : {"alpha.rtf", "alps.rtf", "beta.rtf"}) test::WriteFileText(dir.File(name), "{}");
    QWidget parent;
    FileNamePicker picker(&parent, QRect(0, 0, 300, 24));
    QCompleter* completer = picker.completer();
    QVERIFY(completer != nullptr);
    parent.show();
    picker.setFocus();
    // As the user types: the model reads each folder in the background as the path reaches it.
    const auto type = [&](const std::string& text) {
      picker.clear();
      for (const QChar c : QString::fromStdString(text)) {
        QTest::keyClick(&picker, c.toLatin1());
        QTest::qWait(5);
      }
    };
    type(dir.File("al"));
    QTRY_COMPARE(completer->completionCount(), 2);
    type(dir.File("b"));
    QTRY_COMPARE(completer->completionCount(), 1);
    QCOMPARE(completer->currentCompletion(), QString::fromStdString(dir.File("beta.rtf")));
  }

  // The picker's text ends in a slash, so the browse dialog must open in that folder. The first
  // dialog is cancelled to check the title, the three filters and that the text stays unchanged.
  void pickerBrowsesForADictionary() {
    test::TempDir dir;
    const std::string chosen = dir.File("personal.rtf");
    test::WriteFileText(chosen, "{}");
    QWidget parent;
    FileNamePicker picker(&parent, QRect(0, 0, 300, 24));
    picker.setText(QString::fromStdString(dir.Path().string() + "/"));

    QString title, directory;
    QStringList filters;
    test::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      title = dialog.windowTitle();
      filters = dialog.nameFilters();
      directory = dialog.directory().absolutePath();
      dialog.reject();
    });
    picker.BrowseButton()->click();
    QCOMPARE(title, QStringLiteral("Please specify a file"));
    QCOMPARE(filters, (QStringList{QStringLiteral("RTF/CRE Files (*.rtf)"), QStringLiteral("Writer dictionaries (*.ZQDCX)"),
                                   QStringLiteral("All files (*)")}));
    QCOMPARE(directory, QString::fromStdString(dir.Path().string()));
    QCOMPARE(picker.text(), QString::fromStdString(dir.Path().string() + "/"));  // cancelled: unchanged

    test::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      // The dialog knows the file once it has read the folder in the background.
      const QStringList wanted{QString::fromStdString(chosen)};
      // Up to 500 tries 10 ms apart, about five seconds, are allowed for the selection to stick.
      for (int attempt = 0; attempt < 500 && dialog.selectedFiles() != wanted; ++attempt) {
        dialog.selectFile(wanted.first());
        if (dialog.selectedFiles() == wanted) break;
        QTest::qWait(10);
        // Shown the file name, the dialog may still drop it when its folder's listing arrives.
        if (QLineEdit* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(QStringLiteral("personal.rtf"));
      }
      // Accepting the dialog this way must hand the chosen full path back to the picker's text.
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);  // as OK ends it
    });
    picker.BrowseButton()->click();
    QCOMPARE(picker.text(), QString::fromStdString(chosen));
  }

  // The third constructor argument supplies the media mounted now. Picking the new mount and
  // accepting returns kIdOk and replaces the caller's folder. Typing another folder and cancelling
  // returns kIdCancel and leaves the folder as it was.
  void diskPromptMayMoveTheFolder() {
    // A new card mounted under another name: the prompt offers the media mounted now.
    QtUserInteraction ui(nullptr, {}, [] {
      return std::vector<platform::RemovableMedium>{{"/media/r/NEW", "/dev/sdb1", 0, 0, "NEW"}};
    });
    std::string folder = "/media/r/OLD";
    test::WhenModal<DiskPromptDialog>([](DiskPromptDialog& prompt) {
      QCOMPARE(prompt.Folder(), QStringLiteral("/media/r/OLD"));
      prompt.FolderList()->setCurrentIndex(prompt.FolderList()->findText(QStringLiteral("/media/r/NEW")));
      prompt.accept();
    });
    QCOMPARE(ui.DiskPrompt("Please insert disk number 2", folder), platform::kIdOk);
    QCOMPARE(folder, std::string("/media/r/NEW"));

    test::WhenModal<DiskPromptDialog>([](DiskPromptDialog& prompt) {
      prompt.FolderList()->setEditText(QStringLiteral("/elsewhere"));
      prompt.reject();
    });
    QCOMPARE(ui.DiskPrompt("Please insert disk number 3", folder), platform::kIdCancel);
    QCOMPARE(folder, std::string("/media/r/NEW"));
  }

  // The stored folder is preselected and shown with its label after two spaces, and the list ends
  // with the entry for another folder. Cancel leaves the stored value alone, while OK stores the
  // chosen folder.
  void setupSelectsTheStoredMediumAndStoresTheChoice() {
    MemoryProfile memory;
    settings::WriteSourceDrive(memory.profile, "/media/r/CARD");
    const std::vector<platform::RemovableMedium> media{{"/media/r/STICK", "/dev/sdc1", 0, 0, ""},
                                                       {"/media/r/CARD", "/dev/sdb1", 0, 0, "CARD"}};
    {
      SetupDialog dialog(memory.profile, media);
      QCOMPARE(dialog.SelectedFolder(), QStringLiteral("/media/r/CARD"));
      QCOMPARE(dialog.List()->currentText(), QStringLiteral("/media/r/CARD  (CARD)"));
      QCOMPARE(dialog.List()->itemText(dialog.List()->count() - 1), SetupDialog::kOtherFolder);
      dialog.List()->setCurrentIndex(dialog.List()->findText(QStringLiteral("/media/r/STICK")));
      dialog.reject();
      QCOMPARE(settings::ReadSourceDrive(memory.profile), std::string("/media/r/CARD"));  // Cancel stores nothing
    }
    {
      SetupDialog dialog(memory.profile, media);
      dialog.List()->setCurrentIndex(dialog.List()->findText(QStringLiteral("/media/r/STICK")));
      ButtonNamed(dialog, QStringLiteral("OK"))->click();
      // The default "none" tells a stored value apart from a missing key.
      QCOMPARE(memory.profile.GetString(settings::kSection, settings::kSourceDriveKey, "none"), std::string("/media/r/STICK"));
    }
  }

  // No stored folder matches a medium, so nothing is selected. OK then writes an empty string,
  // which the "none" default shows was actually stored.
  void setupStoresEmptyWhenNothingIsSelected() {
    MemoryProfile memory;  // no setting: the default "A:" is no folder mounted here
    SetupDialog dialog(memory.profile, {{"/media/r/CARD", "/dev/sdb1", 0, 0, "CARD"}});
    QCOMPARE(dialog.List()->currentIndex(), -1);
    ButtonNamed(dialog, QStringLiteral("OK"))->click();
    QCOMPARE(memory.profile.GetString(settings::kSection, settings::kSourceDriveKey, "none"), std::string());
  }

  // A stored folder that is no mounted medium is still shown as selected, and OK writes it back
  // unchanged.
  void setupKeepsAStoredFolderThatIsNoMedium() {
    test::TempDir dir;
    MemoryProfile memory;
    settings::WriteSourceDrive(memory.profile, dir.Path().string());
    SetupDialog dialog(memory.profile, {});
    QCOMPARE(dialog.SelectedFolder(), QString::fromStdString(dir.Path().string()));
    ButtonNamed(dialog, QStringLiteral("OK"))->click();
    QCOMPARE(settings::ReadSourceDrive(memory.profile), dir.Path().string());
  }

  // With a width of 6 and a height of 13: X(50) = 50 × 6 / 4 = 75 and Y(14) = 14 × 13 / 8 = 22.75,
  // which becomes 23.
  void dialogUnitsConvertAsTheTemplatesWereDrawn() {
    // A quarter of the average character width across, an eighth of the height down, rounded.
    const DialogUnits units(6, 13);
    QCOMPARE(units.X(50), 75);
    QCOMPARE(units.Y(14), 23);  // 22.75
    QCOMPARE(units.Y(4), 7);    // 6.5, halves away from zero
    QCOMPARE(MulDiv(-3, 1, 2), -2);
    // Corners are converted, so that controls that touch in units touch on screen.
    QCOMPARE(units.Rect(7, 15, 202, 9).bottom() + 1, units.Rect(7, 24, 202, 6).top());
    // Vertically, 13 / 8 = 1.625 rounds to 2 and 2 × 13 / 8 = 3.25 to 3, giving a height of 1 as
    // well.
    QCOMPARE(units.Rect(1, 1, 1, 1), QRect(2, 2, 1, 1));  // 1.5 .. 3 -> 2 .. 3
  }

  // The main window is built with no job and no third argument. Only its layout and texts are
  // checked, and the body's size must equal 320 × 186 dialog units in the window's own font.
  void mainWindowShowsTheExplanation() {
    MemoryProfile memory;
    MainDialog window(memory.profile, {}, {});
    QCOMPARE(window.windowTitle(), QStringLiteral("Lexaport"));
    QCOMPARE(window.Body()->size(), DialogUnits(window.font()).Size(320, 186));
    QCOMPARE(window.ExplanationLabel()->text(),
             QStringLiteral("\nSelect \"USB\" to export a dictionary to your writer via USB cable. (Recommended)\n"
                            "\nSelect \"SD card/Disk\" to export a dictionary to Pelion/Corvane via a SD card or "
                            "diskette.  Click Setup to select the destination drive."));
    QVERIFY(window.ExplanationLabel()->alignment() & Qt::AlignHCenter);
    QCOMPARE(window.ExplanationLabel()->frameShadow(), QFrame::Sunken);
    QCOMPARE(window.UsbButton()->text(), QStringLiteral("USB"));
    QCOMPARE(window.DiskButton()->text(), QStringLiteral("SD card/Disk"));
    QCOMPARE(window.SetupButton()->text(), QStringLiteral("&Setup..."));
    QCOMPARE(window.QuitButton()->text(), QStringLiteral("&Quit"));
    // The template's proportions: Quit and Setup share their column, the buttons their row.
    QCOMPARE(window.QuitButton()->x(), window.SetupButton()->x());
    QCOMPARE(window.UsbButton()->y(), window.QuitButton()->y());
    QVERIFY(window.DiskButton()->width() > window.UsbButton()->width());
  }

  // The job blocks until release is set, so the test can watch the window while the job runs. Both
  // the disk and the USB button must disable the body and the menu, ignore a close request, and
  // re-enable everything once the job returns. Each run emits ExportFinished once.
  void exportButtonsRunTheJobOnAWorkerWhileTheWindowIsDisabled() {
    MemoryProfile memory;
    settings::WriteSourceDrive(memory.profile, "/media/r/CARD");
    std::atomic<bool> release{false};
    std::atomic<bool> ranOnWorker{false};
    std::vector<ExportDestination> destinations;
    MainDialog window(
        memory.profile,
        [&](const ExportDestination& destination, platform::IUserInteraction&) {
          ranOnWorker = QThread::currentThread() != QApplication::instance()->thread();
          destinations.push_back(destination);
          while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        {});
    window.show();
    QSignalSpy finished(&window, &MainDialog::ExportFinished);
    for (QPushButton* button : {window.DiskButton(), window.UsbButton()}) {
      release = false;
      button->click();
      QVERIFY(window.Busy());
      QVERIFY(!window.Body()->isEnabled());
      QVERIFY(!window.Menu()->isEnabled());
      QTest::qWait(20);  // the window serves its events meanwhile
      QVERIFY(!window.Body()->isEnabled());
      window.close();  // not while the job runs
      QVERIFY(window.isVisible());
      release = true;
      QTRY_VERIFY(!window.Busy());
      QVERIFY(window.Body()->isEnabled());
      QVERIFY(window.Menu()->isEnabled());
    }
    QCOMPARE(finished.count(), 2);
    QVERIFY(ranOnWorker);
    QCOMPARE(destinations.size(), std::size_t(2));
    // The disk run comes first and receives the folder stored in the profile. The USB run is
    // flagged as such.
    QVERIFY(!destinations[0].usb);
    QCOMPARE(destinations[0].folder, std::string("/media/r/CARD"));
    QVERIFY(destinations[1].usb);
  }

  // An exception thrown on the worker reaches the user as a message box showing the exception's
  // text. The window is enabled again afterwards.
  void aFailureOfTheJobReachesTheUser() {
    MemoryProfile memory;
    MainDialog window(
        memory.profile, [](const ExportDestination&, platform::IUserInteraction&) { throw std::runtime_error("disk gone"); },
        {});
    window.show();
    QString shown;
    test::WhenModal<MessageBoxDialog>([&](MessageBoxDialog& box) {
      shown = box.TextControl()->toPlainText();
      box.Button(0)->click();
    });
    QSignalSpy finished(&window, &MainDialog::ExportFinished);
    window.UsbButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(shown, QStringLiteral("disk gone"));
    QVERIFY(window.Body()->isEnabled());
  }

  // A whole export from the main window, through the conversion job and the transfer to the writer
  // emulator: over USB (the emulator on a bus of its own), and onto a medium's folder that the
  // emulated writer then reads.
  void exportFromTheMainWindowToTheWriter_data() {
    // Each row runs the same export test, once over USB and once through the medium's folder.
    QTest::addColumn<bool>("usb");
    QTest::newRow("USB") << true;
    QTest::newRow("SD card/Disk") << false;
  }

  // The export uses real files in temporary folders for both the profile and the medium. The job
  // is given the emulator's USB host and a zero pause, and it runs on the worker while the timer
  // answers its dialogs.
  void exportFromTheMainWindowToTheWriter() {
    QFETCH(bool, usb);
    test::TempDir home, medium;
    platform::IFileSystem& files = platform::NativeFileSystem();
    platform::IniProfile profile(files, home.File("lexaport.INI"));
    settings::WriteSourceDrive(profile, medium.Path().string());
    ExportSession session;
    writer::WriterEmulator writer;
    writer::EmulatedUsbWriter cable(writer);
    MainDialog window(profile,
                      MakeConversionJob({files, platform::SystemClock(), profile, platform::NativeDiskService(), session,
                                         &cable.Host(), std::chrono::milliseconds(0)}),
                      {});
    window.show();

    // Answers every dialog the job opens: the selection with the personal sample dictionary and a
    // job dictionary, the disk prompt with OK, every box with its default button. Notes whether
    // the window was disabled meanwhile.
    QStringList asked;
    // This starts true and is cleared if any dialog is seen while the window's body is enabled.
    bool disabledWhileAsked = true;
    QTimer answerer;
    answerer.setInterval(10);
    // Every 10 ms the timer looks for a visible modal widget and answers it by type. A message
    // box's default button may be -1 for none, in which case the first button is clicked.
    connect(&answerer, &QTimer::timeout, &answerer, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      disabledWhileAsked &= !window.Body()->isEnabled();
      if (auto* selection = qobject_cast<SelectionDialog*>(modal)) {
        selection->Picker(0)->setText(QStringLiteral(LEXAPORT_SAMPLES_DIR "/personal.rtf"));
        selection->Picker(1)->setText(QStringLiteral(LEXAPORT_SAMPLES_DIR "/job-medical-depositions.rtf"));
        selection->accept();
      } else if (auto* prompt = qobject_cast<DiskPromptDialog*>(modal)) {
        // The prompt's second label holds its question, which is recorded and later checked to ask
        // for disk 1.
        asked << prompt->findChildren<QLabel*>().at(1)->text();
        QCOMPARE(prompt->Folder(), QString::fromStdString(medium.Path().string()));
        prompt->accept();
      } else if (auto* box = qobject_cast<MessageBoxDialog*>(modal)) {
        asked << box->TextControl()->toPlainText();
        box->Button(std::max(0, box->Layout().defaultButton))->click();
      }
    });
    answerer.start();
    QSignalSpy finished(&window, &MainDialog::ExportFinished);
    (usb ? window.UsbButton() : window.DiskButton())->click();
    QVERIFY(!window.Body()->isEnabled());
    // A full conversion may take a while, so the wait is allowed up to two minutes.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 120000);
    answerer.stop();
    QVERIFY(window.Body()->isEnabled());
    QVERIFY(disabledWhileAsked);

    writer::ValidationReport report;
    // Over USB no prompt or message box may appear. The writer's memory is validated directly. For
    // the disk, exactly one prompt appears, and the emulated writer then reads the medium's folder
    // before its memory is validated.
    if (usb) {
      QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QStringLiteral(" | "))));
      report = writer::ValidateWriterMemory(writer.Memory(), false);
    } else {
      QCOMPARE(asked.size(), 1);
      QVERIFY(asked.first().startsWith(QStringLiteral("Please insert disk number 1")));
      const writer::MediaReport media = writer::RunMediaTransfer(writer, files, {medium.Path().string()});
      QVERIFY(media.completed);
      report = media.validation;
    }
    // The personal dictionary and the single job dictionary must both carry sound. The session
    // must have recorded the writer's main table.
    QVERIFY2(report.Valid(), report.problems.empty() ? "" : report.problems.front().c_str());
    QVERIFY(report.personal && report.personal->sound);
    QCOMPARE(report.jobs.size(), std::size_t(1));
    QVERIFY(report.jobs[0].sound);
    QVERIFY(session.writerMainTable.has_value());
  }

  // No destination is stored and no USB host is given, so the disk export stops with the
  // kNoMediaDestination message and still emits ExportFinished once.
  void diskExportWithoutAChosenFolderSaysSo() {
    MemoryProfile memory;  // the destination's default "A:" is no folder
    ExportSession session;
    MainDialog window(memory.profile,
                      MakeConversionJob({memory.files, platform::SystemClock(), memory.profile,
                                         platform::NativeDiskService(), session, nullptr, {}}),
                      {});
    QString shown;
    test::WhenModal<MessageBoxDialog>([&](MessageBoxDialog& box) {
      shown = box.TextControl()->toPlainText();
      box.Button(0)->click();
    });
    QSignalSpy finished(&window, &MainDialog::ExportFinished);
    window.DiskButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(shown, QString::fromUtf8(kNoMediaDestination));
  }
};

// QTEST_MAIN creates the application and runs every private slot as a test. Because the Q_OBJECT
// class is declared in this .cpp file, the moc output is included at the end.
QTEST_MAIN(DialogTest)
#include "DialogTest.moc"
