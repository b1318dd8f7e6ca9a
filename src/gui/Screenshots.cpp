/*
 * Renders each dialog of the application in turn and saves a PNG of it under a fixed name in the
 * chosen folder. All settings live in an in-memory file system that holds a stored destination, so
 * the dialogs show realistic values without reading or changing the user's own settings. Each
 * dialog is built in its own block and destroyed before the next one. A failed save is reported
 * and the run goes on; only the exit status records it.
 */
#include "gui/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QWidget>
#include <cstdio>

#include "app/Settings.h"
#include "gui/AboutDialog.h"
#include "gui/DiskPromptDialog.h"
#include "gui/MainDialog.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ProgressDialog.h"
#include "gui/SelectionDialog.h"
#include "gui/SetupDialog.h"
#include "platform/IniProfile.h"
#include "platform/MemoryFileSystem.h"

namespace lexaport::gui {
namespace {

bool Save(QWidget& widget, const QDir& folder, const QString& name) {
  widget.show();
  // Several event passes let the newly shown widget be laid out and painted before grab copies it.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QString path = folder.filePath(name + QStringLiteral(".png"));
  const bool saved = widget.grab().save(path);
  widget.hide();
  // Each result is printed with its path: successes to stdout, failures to stderr.
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
  return saved;
}

// A text for each button set, as the program could show it.
const char* const kSetTexts[12] = {
    "The transfer is complete.",
    "The dictionaries will be converted and sent to your writer.",
    "Unable to write Flash00.dat.  The disk may be full, write-protected or removed.",
    "Do you want to save the changes to your personal dictionary?",
    "This disk belongs to the current set.\n\nDo you still want to use it?",
    "Unable to access disk.  Please insert a new disk and press OK.",
    "The file job7.rtf is in use.",
    "The destination already holds dictionaries.",
    "The writer does not answer.",
    "Too many files are open.",
    "The outline STKPWHR/-FRPBLGTS is defined twice.",
    "Replace the dictionaries on the writer?",
};

}  // namespace

int TakeScreenshots(const QString& folderName) {
  QDir folder(folderName);
  // mkpath(".") creates the folder and any missing parents, and succeeds when it already exists.
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(folderName));
    return 1;
  }
  bool ok = true;

  platform::MemoryFileSystem files;
  platform::IniProfile profile(files, "/lexaport.INI");
  // Stores the first medium's mount point as the destination, so the setup dialog below finds it
  // in its list and selects it.
  settings::WriteSourceDrive(profile, "/media/reporter/WRITER_SD");
  {
    MainDialog main(profile, {}, {});
    ok &= Save(main, folder, QStringLiteral("main"));
  }
  {
    platform::DictionarySelection selection{"/home/reporter/Dictionaries/personal.rtf",
                                            "/home/reporter/Dictionaries/jobs/medical.rtf",
                                            "/home/reporter/Dictionaries/jobs/Smith v. Jones 2026.rtf",
                                            "/home/reporter/Dictionaries/jobs/patent-terms.rtf"};
    SelectionDialog dialog(selection);
    ok &= Save(dialog, folder, QStringLiteral("selection"));
  }
  {
    // The second medium has no label, so the setup list shows it as its bare mount point.
    std::vector<platform::RemovableMedium> media{{"/media/reporter/WRITER_SD", "/dev/sdb1", 0, 0, "WRITER_SD"},
                                                 {"/media/reporter/3A4F-11C2", "/dev/sdc1", 0, 0, ""}};
    SetupDialog dialog(profile, media);
    ok &= Save(dialog, folder, QStringLiteral("setup"));
  }
  {
    ProgressShared shared;
    shared.display.caption = "Export Writer Dictionaries";
    shared.display.lines[0] = "Transferring Dictionaries over the USB";
    shared.display.position = 40;
    ProgressDialog dialog(shared, nullptr);
    dialog.Refresh(true);
    ok &= Save(dialog, folder, QStringLiteral("progress-40"));
  }
  // The loop index is passed as the type, so set N is shown with text N; the file name pads it to
  // two digits, e.g. set 3 becomes messagebox-set03.png.
  for (std::uint32_t set = 0; set < 12; ++set) {
    MessageBoxDialog box(kSetTexts[set], platform::WithDefaultIcon(set));
    ok &= Save(box, folder, QStringLiteral("messagebox-set%1").arg(set, 2, 10, QLatin1Char('0')));
  }
  {
    MessageBoxDialog box("Do you want to send the personal dictionary along with the job dictionaries?",
                         platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbHelp | platform::kMbCheckBox |
                             platform::kMbDefaultButton2);
    ok &= Save(box, folder, QStringLiteral("messagebox-help-checkbox"));
  }
  {
    const std::string paragraph =
        "There is not enough room for all of the selected dictionaries.  No files transferred.  The job "
        "dictionaries MAY be able to be transferred if you choose to also send your personal dictionary "
        "along with them. ";
    // The paragraph is repeated three times so the saved picture shows how a long message wraps.
    MessageBoxDialog box((paragraph + paragraph + paragraph).c_str(), platform::kMbOk | platform::kMbIconStop);
    ok &= Save(box, folder, QStringLiteral("messagebox-long"));
  }
  {
    // Stripped as RtfToPlainText does, this reads "The dictionary personal.rtf was sent." and, on
    // a second line, "Entries dropped: 3". The font and colour tables vanish, each control word
    // eats one following blank, \par becomes a line feed, and the trailing line feed is trimmed.
    MessageBoxDialog box(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 The dictionary "
        "\\b personal.rtf\\b0  was sent.\\par Entries dropped: \\cf1 3\\cf0\\par}",
        platform::kMbOk | platform::kMbIconInformation);
    ok &= Save(box, folder, QStringLiteral("messagebox-rtf"));
  }
  {
    DiskPromptDialog prompt(QStringLiteral("Please insert disk number 2 into drive /media/reporter/WRITER_SD and press OK"),
                            QStringLiteral("/media/reporter/WRITER_SD"),
                            {{"/media/reporter/WRITER_SD", "/dev/sdb1", 0, 0, "WRITER_SD"}});
    ok &= Save(prompt, folder, QStringLiteral("diskprompt"));
  }
  {
    AboutDialog about;
    ok &= Save(about, folder, QStringLiteral("about"));
  }
  // Any failed save turns the exit status to 1.
  return ok ? 0 : 1;
}

}  // namespace lexaport::gui
