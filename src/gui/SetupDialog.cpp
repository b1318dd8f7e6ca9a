/*
 * Lets the user pick the export destination from a combo box whose entries carry their folder path
 * as item data. The last entry, "Other folder...", carries none and opens a folder picker instead.
 * The constructor lists the media sorted by mount point and preselects the stored destination.
 * OnActivated handles the user's choices and remembers the last real entry, and accept writes the
 * selected folder to the profile before closing.
 */
#include "gui/SetupDialog.h"

#include <QComboBox>
#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/Settings.h"
#include "gui/DialogUnits.h"
#include "gui/MessageBoxDialog.h"

namespace lexaport::gui {
namespace {

// The role under which each entry stores its folder; the visible text may also carry a label.
constexpr int kFolderRole = Qt::UserRole;

QString EntryText(const QString& folder, const QString& label) {
  // For example "/media/reporter/WRITER_SD" with label "WRITER_SD" reads
  // "/media/reporter/WRITER_SD  (WRITER_SD)"; without a label the bare folder is shown.
  return label.isEmpty() ? folder : QStringLiteral("%1  (%2)").arg(folder, label);
}

}  // namespace

SetupDialog::SetupDialog(platform::IProfile& profile, const std::vector<platform::RemovableMedium>& media, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), profile_(profile) {
  setWindowTitle(QStringLiteral("Select Destination Drive (Pelion/Corvane Only)"));
  const DialogUnits units(font());
  setFixedSize(units.Size(428, 81));

  auto* group = new QGroupBox(QStringLiteral("Destination (Pelion/Corvane Only)"), this);
  group->setGeometry(units.Rect(7, 7, 414, 40));
  auto* label = new QLabel(QStringLiteral("Diskette or SD Card Location\n(Folder)"), this);
  label->setGeometry(units.Rect(22, 19, 102, 20));
  // A mount point is much longer than the drive letter the list was drawn for: the list takes the
  // rest of the group's width.
  list_ = new QComboBox(this);
  list_->setGeometry(units.Rect(129, 21, 282, 14));
  list_->setMaxVisibleItems(12);
  label->setBuddy(list_);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(units.Rect(158, 54, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setGeometry(units.Rect(218, 54, 50, 14));
  connect(ok, &QPushButton::clicked, this, &SetupDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Copied because media is const; sorting by mount point gives an order that does not depend on
  // mount order.
  std::vector<platform::RemovableMedium> sorted = media;
  std::sort(sorted.begin(), sorted.end(),
            [](const platform::RemovableMedium& a, const platform::RemovableMedium& b) { return a.mountPoint < b.mountPoint; });
  for (const platform::RemovableMedium& medium : sorted) {
    AddFolder(QString::fromStdString(medium.mountPoint), QString::fromStdString(medium.label));
  }
  // Added after the media, so during the loop above AddFolder finds no such entry and appends.
  list_->addItem(kOtherFolder);

  // The stored destination is selected when it is present: a medium mounted there, or a folder
  // chosen with "Other folder..." that still exists (it would be lost on OK otherwise).
  const QString stored = QString::fromStdString(
      profile_.GetString(settings::kSection, settings::kSourceDriveKey, settings::kSourceDriveDefault));
  int index = list_->findData(stored, kFolderRole);
  // Only an absolute path to an existing folder is added; otherwise index stays -1, nothing is
  // selected, and OK would store an empty folder.
  if (index < 0 && !stored.isEmpty() && QDir::isAbsolutePath(stored) && QDir(stored).exists()) {
    AddFolder(stored, {});
    index = list_->findData(stored, kFolderRole);
  }
  list_->setCurrentIndex(index);
  lastIndex_ = index;
  // activated fires only for choices the user makes, not for the setCurrentIndex calls above.
  connect(list_, &QComboBox::activated, this, &SetupDialog::OnActivated);
}

void SetupDialog::AddFolder(const QString& folder, const QString& label) {
  // Before "Other folder...", which stays last.
  const int at = list_->findText(kOtherFolder, Qt::MatchExactly);
  list_->insertItem(at < 0 ? list_->count() : at, EntryText(folder, label), folder);
}

QString SetupDialog::SelectedFolder() const {
  const int index = list_->currentIndex();
  return index < 0 ? QString() : list_->itemData(index, kFolderRole).toString();
}

void SetupDialog::OnActivated(int index) {
  // Any entry with folder data is a real choice; only "Other folder..." falls through to the
  // picker.
  if (list_->itemData(index, kFolderRole).isValid()) {
    lastIndex_ = index;
    return;
  }
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select the destination folder"),
                                                           SelectedFolder().isEmpty() ? QDir::homePath() : SelectedFolder());
  // A cancelled picker returns an empty string; restoring the last real entry keeps "Other
  // folder..." from staying selected.
  if (folder.isEmpty()) {
    list_->setCurrentIndex(lastIndex_);
    return;
  }
  // A folder already in the list is selected rather than added a second time.
  int found = list_->findData(folder, kFolderRole);
  if (found < 0) {
    AddFolder(folder, {});
    found = list_->findData(folder, kFolderRole);
  }
  list_->setCurrentIndex(found);
  lastIndex_ = found;
}

void SetupDialog::accept() {
  try {
    settings::WriteSourceDrive(profile_, SelectedFolder().toStdString());
  } catch (const platform::ProfileError& error) {
    // On a write error the message is shown and the dialog stays open, so the user can pick again
    // or cancel.
    MessageBoxDialog box(error.what(), platform::kMbOk | platform::kMbIconStop, MessageBoxDialog::kApplicationTitle, this);
    box.exec();
    return;
  }
  QDialog::accept();
}

}  // namespace lexaport::gui
