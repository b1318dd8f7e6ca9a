/*
 * Builds the modal prompt the media export shows when it needs a disk: a warning icon, the
 * message, an editable folder list with a browse button, and OK and Cancel. The list is seeded
 * with the expected folder followed by the mount points of the removable media passed in. Folder()
 * is how the caller reads the chosen folder after the dialog closes, whether it was typed, picked
 * or browsed to. Browse only changes the edit text, so the choice is never checked here.
 */
#include "gui/DiskPromptDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "gui/DialogUnits.h"
#include "gui/FileNamePicker.h"
#include "gui/MessageBoxDialog.h"

namespace lexaport::gui {

DiskPromptDialog::DiskPromptDialog(const QString& text, const QString& folder,
                                   const std::vector<platform::RemovableMedium>& media, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(MessageBoxDialog::kApplicationTitle);
  auto* layout = new QGridLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(32, 32));
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  auto* message = new QLabel(text, this);
  message->setWordWrap(true);
  // Sets the dialog's width: with the fixed-size constraint below, the text wraps at roughly 60
  // average characters.
  message->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
  layout->addWidget(message, 0, 1, 1, 3);

  auto* label = new QLabel(QStringLiteral("&Folder:"), this);
  folder_ = new QComboBox(this);
  folder_->setEditable(true);
  // Typed text is not added as a list item. It is still returned, because Folder() reads
  // currentText.
  folder_->setInsertPolicy(QComboBox::NoInsert);
  // The expected folder is always item 0 and starts selected. Mount points already in the list,
  // including that folder, are skipped, so each entry appears once.
  folder_->addItem(folder);
  for (const platform::RemovableMedium& medium : media) {
    const QString mountPoint = QString::fromStdString(medium.mountPoint);
    if (folder_->findText(mountPoint) < 0) folder_->addItem(mountPoint);
  }
  folder_->setCurrentIndex(0);
  folder_->setMinimumContentsLength(30);
  label->setBuddy(folder_);
  auto* browse = new QPushButton(FileNamePicker::kButtonCaption, this);
  browse->setToolTip(FileNamePicker::kButtonTooltip);
  // Keeps the browse button from taking over Enter when it has focus, so Enter still triggers OK,
  // the default button.
  browse->setAutoDefault(false);
  browse->setFixedWidth(FileNamePicker::ButtonWidth(font()));
  connect(browse, &QPushButton::clicked, this, &DiskPromptDialog::Browse);
  layout->addWidget(label, 1, 1);
  layout->addWidget(folder_, 1, 2);
  layout->addWidget(browse, 1, 3);

  // Centred and plain, as the message box's buttons are.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  const QSize buttonSize = DialogUnits(font()).Size(50, 14);
  for (QPushButton* button : {ok, cancel}) button->setMinimumSize(buttonSize);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addSpacing(15);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons, 2, 0, 1, 4);
  // Fixes the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ok->setFocus();
}

// Surrounding blanks are removed, so a folder typed as " /media/card " comes back as
// "/media/card".
QString DiskPromptDialog::Folder() const { return folder_->currentText().trimmed(); }

void DiskPromptDialog::Browse() {
  // The folder dialog opens at the current text, trimmed.
  const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select the folder of the disk"), Folder());
  // Cancel returns an empty string, which leaves the edit text unchanged.
  if (!chosen.isEmpty()) folder_->setEditText(chosen);
}

}  // namespace lexaport::gui
