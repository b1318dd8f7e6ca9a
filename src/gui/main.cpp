// lexaport-gui: the desktop application. Shows the main window; the export buttons run the
// conversion job with the transfers of this machine. A hidden option, --screenshots DIR, shows
// every dialog in turn and saves a picture of each (scripts/screenshots).

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <string_view>

#include "export/MainTableStore.h"
#include "gui/AppIcon.h"
#include "gui/DesktopJob.h"
#include "gui/MainDialog.h"
#include "gui/QtUserInteraction.h"
#include "gui/Screenshots.h"
#include "platform/IniProfile.h"
#include "platform/Native.h"
#include "platform/NativeDiskService.h"
#include "platform/NativeUsb.h"
#include "support/ZQException.h"

namespace {

void Describe() {
  // Called for both kinds of application object, so --version prints the same name and version
  // either way.
  QCoreApplication::setApplicationName(QStringLiteral("Lexaport"));
  QCoreApplication::setApplicationVersion(QStringLiteral(LEXAPORT_VERSION));
}

void AddOptions(QCommandLineParser& parser, QCommandLineOption& screenshots) {
  parser.setApplicationDescription(QStringLiteral(
      "Lexaport: converts RTF/CRE steno dictionaries for a Quendrel writer and puts them into the\n"
      "writer over USB or onto an SD card or diskette. The settings are kept in\n"
      "~/.config/lexaport/lexaport.INI."));
  parser.addHelpOption();
  parser.addVersionOption();
  screenshots.setFlags(QCommandLineOption::HiddenFromHelp);
  parser.addOption(screenshots);
}

// --help and --version answer on the terminal, also where no desktop is running.
bool AsksForText(int argc, char** argv) {
  // Scans the raw arguments before any application object exists, because a QApplication needs a
  // display to start.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
        argument == "--version") {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lexaport;
  QCommandLineOption screenshots(QStringLiteral("screenshots"), QStringLiteral("Save a picture of every dialog."),
                                 QStringLiteral("DIR"));
  QCommandLineParser parser;
  // A QCoreApplication needs no display, so help and version also work on a plain terminal.
  if (AsksForText(argc, argv)) {
    QCoreApplication application(argc, argv);
    Describe();
    AddOptions(parser, screenshots);
    parser.process(application);  // prints and ends the process
    return 0;
  }
  QApplication application(argc, argv);
  Describe();
  QApplication::setWindowIcon(gui::AppIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("lexaport"));
  AddOptions(parser, screenshots);
  // Unknown options or a missing DIR make process print an error and end the process.
  parser.process(application);
  // Returns before any native service, USB host or real profile is created.
  if (parser.isSet(screenshots)) return gui::TakeScreenshots(parser.value(screenshots));

  SetMemoryStatusProvider(platform::QueryMemoryStatus);
  platform::IFileSystem& files = platform::NativeFileSystem();
  // Declared before window, so it is destroyed after the window and the job that was given
  // usb.get().
  const std::unique_ptr<platform::IUsbHost> usb = platform::CreateNativeUsbHost();
  platform::IniProfile profile(files, platform::DefaultProfilePath());
  ExportSession session;
  session.mainTableFile = platform::StateDirectory() + kMainTableStateFileName;

  gui::MainDialog window(profile,
                         gui::MakeConversionJob({files, platform::SystemClock(), profile,
                                                 platform::NativeDiskService(), session, usb.get(), {}}),
                         [] { return platform::NativeDiskService().ListRemovableMedia(); });
  {
    // Lives only while the stored main table loads; its notices appear in the window's notice
    // label.
    gui::QtUserInteraction ui(&window, [&window](const QString& text) { window.NoticeLabel()->setText(text); });
    session.writerMainTable = LoadMainTable(files, session.mainTableFile, ui);
  }
  // Closing the main dialog, by any means, ends the event loop and with it main.
  QObject::connect(&window, &QDialog::finished, &application, [] { QCoreApplication::quit(); });
  window.show();
  return application.exec();
}
