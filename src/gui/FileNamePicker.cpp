/*
 * Makes a line edit that completes file-system paths and owns a "..." button placed beside it in
 * the same parent. The constructor splits the given rectangle between the two. Browse fills the
 * edit from a file dialog, and changeEvent keeps the button's enabled state matching the edit's.
 */
#include "gui/FileNamePicker.h"

#include <QCompleter>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPushButton>

namespace lexaport::gui {

// The filter list is built once, on first call, and shared by every picker.
const QStringList& FileNamePicker::Filters() {
  static const QStringList filters{QStringLiteral("RTF/CRE Files (*.rtf)"),
                                   QStringLiteral("Writer dictionaries (*.ZQDCX)"), QStringLiteral("All files (*)")};
  return filters;
}

int FileNamePicker::ButtonWidth(const QFont& dialogFont) {
  const QFontMetrics metrics(dialogFont);
  return metrics.horizontalAdvance(QStringLiteral("    ")) + metrics.horizontalAdvance(kButtonCaption);
}

FileNamePicker::FileNamePicker(QWidget* parent, const QRect& rect) : QLineEdit(parent) {
  auto* model = new QFileSystemModel(this);
  model->setRootPath(QString());
  // Hidden files and folders are offered too; the "." and ".." entries are not.
  model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
  auto* completer = new QCompleter(model, this);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setFilterMode(Qt::MatchStartsWith);
  completer->setCaseSensitivity(Qt::CaseSensitive);
  setCompleter(completer);

  // Measured in the parent's font, which is the dialog font, so `parent` must not be null.
  const int buttonWidth = ButtonWidth(parent->font());
  // The edit leaves one pixel before the button. For a 200-pixel rect and a 30-pixel button, the
  // edit is 169 wide and the button starts at left + 170.
  setGeometry(rect.left(), rect.top(), rect.width() - buttonWidth - 1, rect.height());
  button_ = new QPushButton(kButtonCaption, parent);
  button_->setGeometry(rect.left() + rect.width() - buttonWidth, rect.top(), buttonWidth, rect.height());
  button_->setToolTip(kButtonTooltip);
  button_->setAutoDefault(false);
  // The button starts with the edit's enabled state; changeEvent keeps the two in step afterwards.
  button_->setEnabled(isEnabled());
  QWidget::setTabOrder(this, button_);
  connect(button_, &QPushButton::clicked, this, &FileNamePicker::Browse);
}

void FileNamePicker::Browse() {
  QFileDialog dialog(parentWidget(), kDialogTitle);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(Filters());
  dialog.setLabelText(QFileDialog::Accept, kConfirmLabel);
  const QString current = text();
  // A trailing '/' marks the text as a folder, so the dialog opens inside it with nothing
  // selected.
  if (current.endsWith(QLatin1Char('/'))) {
    dialog.setDirectory(current);
  } else if (!current.isEmpty()) {
    const QFileInfo info(current);
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // In ExistingFile mode only one file can be chosen, so the join yields that single path.
  setText(dialog.selectedFiles().join(QStringLiteral(", ")));
}

void FileNamePicker::changeEvent(QEvent* event) {
  // The base class still handles every event, including this one, after the button is updated.
  if (event->type() == QEvent::EnabledChange) button_->setEnabled(isEnabled());
  QLineEdit::changeEvent(event);
}

}  // namespace lexaport::gui
