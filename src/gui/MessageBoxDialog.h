#pragma once
// The application's message box: a dialog of its own rather than the toolkit's message box, so
// that it offers the box's own button sets (Append/Overwrite, Delete/Ignore, Continue/E-Define/
// Replace ...) with their result codes, the Help button, the check box, and the escape and
// close rules of MessageBoxLayout. It sizes itself to its text (FitText).

#include <QDialog>
#include <QSize>
#include <array>
#include <cstdint>

#include "platform/MessageBoxType.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace lexaport::gui {

// The narrowest width at which the text edit's document is no taller than at 7/10 of
// `screenWidth`, and the document's height at that width (both in pixels). Searches by halving,
// as the box always has, and leaves the document laid out at the width found.
QSize FitText(QTextEdit& textEdit, int screenWidth);

class MessageBoxDialog : public QDialog {
  Q_OBJECT

 public:
  // `text` beginning with "{" is RTF and shown with its formatting dropped; a null text shows
  // "Error".
  MessageBoxDialog(const char* text, std::uint32_t type, const QString& caption = kApplicationTitle,
                   QWidget* parent = nullptr);

  // Whether the check box was ticked when the box was ended by a button.
  bool CheckBoxChecked() const { return checkBoxChecked_; }
  const platform::MessageBoxLayout& Layout() const { return layout_; }
  // The push button of position 0..3 (hidden for an empty position).
  QPushButton* Button(int position) const { return buttons_[position]; }
  QTextEdit* TextControl() const { return text_; }
  QCheckBox* CheckBox() const { return checkBox_; }

  static inline const QString kApplicationTitle = QString::fromUtf8(platform::kApplicationTitle);

 public Q_SLOTS:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Press(int position);
  void Finish(int result);
  void LayOut(const QString& caption);

  platform::MessageBoxLayout layout_;
  QLabel* icon_ = nullptr;
  QTextEdit* text_ = nullptr;
  std::array<QPushButton*, 4> buttons_{};
  QCheckBox* checkBox_ = nullptr;
  bool checkBoxChecked_ = false;
};

}  // namespace lexaport::gui
