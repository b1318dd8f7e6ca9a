#pragma once
// A path field: a line edit that completes file-system paths as the user types (suggesting the
// names that begin with what was typed) and a "..." button at its right end that opens a file
// dialog for dictionaries and puts the chosen path into the edit. The button takes its room from
// the edit's rectangle, so the pair fills the place the template gives the edit.

#include <QLineEdit>
#include <QStringList>

class QPushButton;

namespace lexaport::gui {

class FileNamePicker : public QLineEdit {
  Q_OBJECT

 public:
  // Placed at `rect` of `parent` (pixels of its client area).
  FileNamePicker(QWidget* parent, const QRect& rect);

  QPushButton* BrowseButton() const { return button_; }

  static inline const QString kDialogTitle = QStringLiteral("Please specify a file");
  static inline const QString kConfirmLabel = QStringLiteral("OK");
  static inline const QString kButtonCaption = QStringLiteral("...");
  static inline const QString kButtonTooltip = QStringLiteral("Browse...");
  static const QStringList& Filters();

  // The width of the button: four blanks and the caption, in the dialog's font.
  static int ButtonWidth(const QFont& dialogFont);

 public Q_SLOTS:
  // Opens the file dialog at the edit's path (in the folder itself when the text ends with '/');
  // OK puts the chosen path into the edit, Cancel leaves it as it was.
  void Browse();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QPushButton* button_;
};

}  // namespace lexaport::gui
