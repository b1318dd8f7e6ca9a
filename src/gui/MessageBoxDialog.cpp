/*
 * Builds a modal message box from the layout that platform::LayoutMessageBox derives from the type
 * bits: an icon, up to four buttons with result codes, an optional check box, and rules for
 * closing. The constructor creates the widgets, and LayOut sizes the text with FitText and places
 * everything. A click goes through Press, which opens the help box for the Help result and
 * otherwise ends the dialog through Finish with the button's result. Escape and the close box go
 * through reject, which ends the dialog only when the layout yields an escape result.
 */
#include "gui/MessageBoxDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <cmath>

#include "gui/DialogUnits.h"
#include "gui/RtfText.h"

namespace lexaport::gui {
namespace {

using platform::kIdHelp;
using platform::kNoResult;
using platform::MessageIcon;

constexpr int kIconSize = 32;
constexpr int kMargin = 16;

QStyle::StandardPixmap StandardIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kStop: return QStyle::SP_MessageBoxCritical;
    case MessageIcon::kQuestion: return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::kExclamation: return QStyle::SP_MessageBoxWarning;
    case MessageIcon::kInformation: return QStyle::SP_MessageBoxInformation;
    case MessageIcon::kNone: break;
  }
  // This is reached only for kNone, and the constructor hides the icon in that case instead of
  // asking for this pixmap.
  return QStyle::SP_CustomBase;
}

int DocumentHeight(QTextEdit& textEdit, int width) {
  // Setting the text width lays the document out at that width; rounding the height up keeps a
  // fractional last line inside the widget.
  textEdit.document()->setTextWidth(width);
  return static_cast<int>(std::ceil(textEdit.document()->size().height()));
}

int ScreenWidth(const QWidget& widget) {
  const QScreen* screen = widget.screen() != nullptr ? widget.screen() : QGuiApplication::primaryScreen();
  // Uses 1024 pixels when no screen is known at all.
  return screen != nullptr ? screen->availableGeometry().width() : 1024;
}

}  // namespace

QSize FitText(QTextEdit& textEdit, int screenWidth) {
  // The first probe is the midpoint of 0..7/5 of the screen width, about 7/10 of it, and its
  // height becomes the reference. For a screenWidth of 1000, hi is 1400 and the reference width is
  // 700.
  int lo = 0, hi = screenWidth * 7 / 5;
  int referenceHeight = -1;
  int width = 0, height = 0;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    width = mid;
    height = DocumentHeight(textEdit, mid);
    if (referenceHeight < 0) referenceHeight = height;
    // No taller than the reference means the text still fits, so the search tries narrower;
    // otherwise the text wrapped into more lines, so it tries wider.
    if (height <= referenceHeight) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  // The loop can end on a probe that was too tall; stepping one pixel wider at a time gets back to
  // the reference height and leaves the document laid out at the returned width.
  while (height > referenceHeight) {
    ++width;
    height = DocumentHeight(textEdit, width);
  }
  return {width, height};
}

MessageBoxDialog::MessageBoxDialog(const char* text, std::uint32_t type, const QString& caption, QWidget* parent)
    : QDialog(parent), layout_(platform::LayoutMessageBox(type)) {
  setModal(true);

  icon_ = new QLabel(this);
  icon_->setGeometry(kMargin, kMargin, kIconSize, kIconSize);
  if (layout_.icon != MessageIcon::kNone) {
    icon_->setPixmap(style()->standardIcon(StandardIcon(layout_.icon), nullptr, this).pixmap(kIconSize, kIconSize));
  } else {
    icon_->hide();
  }

  const std::string message = text == nullptr ? std::string("Error") : std::string(text);
  // A leading brace marks RTF, which is flattened to plain text; the empty check keeps message[0]
  // in range.
  const bool richText = !message.empty() && message[0] == '{';
  text_ = new QTextEdit(this);
  text_->setReadOnly(true);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setFocusPolicy(Qt::NoFocus);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A fixed pixel width lets FitText and LayOut choose the wrap width exactly; wrapping anywhere
  // breaks words that are wider than that width.
  text_->setLineWrapMode(QTextEdit::FixedPixelWidth);
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette palette = text_->palette();
  // The base colour takes the button colour so the read-only text blends with the dialog
  // background.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  text_->setPalette(palette);
  text_->setPlainText(QString::fromStdString(richText ? RtfToPlainText(message) : message));

  // All four buttons exist even when unused, so buttons_ stays indexed by layout position; unused
  // ones are hidden, and LayOut skips them.
  for (int i = 0; i < 4; ++i) {
    const platform::MessageButton& button = layout_.buttons[i];
    buttons_[i] = new QPushButton(QString::fromStdString(button.caption), this);
    buttons_[i]->setAutoDefault(true);
    if (!button.Used()) buttons_[i]->hide();
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] { Press(i); });
  }
  checkBox_ = new QCheckBox(QString::fromUtf8(platform::kCheckBoxText), this);
  checkBox_->setVisible(layout_.checkBox);

  // A box nothing can escape has no close button; one whose close request is merely swallowed
  // keeps it (closeEvent).
  if (layout_.closeDisabled) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  } else {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  }
  LayOut(caption);

  // A default on an unused position is ignored, and kNoResult is checked before it is used as an
  // index.
  if (layout_.defaultButton != kNoResult && layout_.buttons[layout_.defaultButton].Used()) {
    QPushButton* button = buttons_[layout_.defaultButton];
    button->setDefault(true);
    button->setFocus(Qt::OtherFocusReason);
  }
}

void MessageBoxDialog::LayOut(const QString& caption) {
  const DialogUnits units(font());
  const QSize buttonSize = units.Size(50, 14);
  int buttonWidth = buttonSize.width();
  int used = 0;
  for (int i = 0; i < 4; ++i) {
    if (!layout_.buttons[i].Used()) continue;
    ++used;
    // Every used button gets one width: the 50-dialog-unit minimum or the widest size hint among
    // them.
    buttonWidth = std::max(buttonWidth, buttons_[i]->sizeHint().width());
  }
  // Button 0's hint is used even when that button is hidden, since all buttons share one style.
  const int buttonHeight = std::max(buttonSize.height(), buttons_[0]->sizeHint().height());
  // Each button takes its width plus a 15-pixel gap; three buttons of 75 pixels give a
  // buttonsWidth of 270, including a trailing gap.
  const int pitch = buttonWidth + 15;
  const int buttonsWidth = pitch * used;

  // The title is cut to 127 characters, and its width then sets a lower bound on the window width.
  setWindowTitle(caption.left(127));
  const int captionWidth = QFontMetrics(font()).horizontalAdvance(windowTitle());

  const QSize textSize = FitText(*text_, ScreenWidth(*this));
  const bool hasIcon = layout_.icon != MessageIcon::kNone;
  // With an icon, the text starts at 64: a 16-pixel margin, the 32-pixel icon and a 16-pixel gap.
  const int textX = hasIcon ? 64 : kMargin;
  // Text no taller than the icon is centred on it: a 20-pixel text sits at 16 + 6 = 22.
  const int textY = textSize.height() <= kIconSize ? kMargin + (kIconSize - textSize.height()) / 2 : kMargin;

  const QSize checkSize(std::max(units.X(225), checkBox_->sizeHint().width()),
                        std::max(units.Y(10), checkBox_->sizeHint().height()));
  int height = textY + textSize.height() + buttonHeight + 32;
  if (layout_.checkBox) height += checkSize.height() + 16;
  int width = std::max({textX + textSize.width() + kMargin, buttonsWidth + 15, captionWidth});
  if (layout_.checkBox) width = std::max(width, checkSize.width() + 32);
  setFixedSize(width, height);

  text_->setGeometry(textX, textY, textSize.width(), textSize.height());
  text_->setLineWrapColumnOrWidth(textSize.width());
  text_->document()->setTextWidth(textSize.width());

  // Adding back the trailing gap centres the visible row: a width of 300 and a buttonsWidth of 270
  // give x = 22, and the buttons span 22 to 277.
  int x = (width - buttonsWidth + 15) / 2;
  const int buttonY = textY + textSize.height() + 21;
  for (int i = 0; i < 4; ++i) {
    if (!layout_.buttons[i].Used()) continue;
    buttons_[i]->setGeometry(x, buttonY, buttonWidth, buttonHeight);
    x += pitch;
  }
  checkBox_->setGeometry(kMargin, buttonY + buttonHeight + 20, checkSize.width(), checkSize.height());
}

void MessageBoxDialog::Press(int position) {
  const int result = layout_.buttons[position].result;
  // Help opens a warning box over this one and leaves the message box open.
  if (result == kIdHelp) {
    QMessageBox help(QMessageBox::Warning, QStringLiteral("Help"), QString::fromUtf8(platform::kHelpText),
                     QMessageBox::Ok, this);
    help.exec();
    return;
  }
  Finish(result);
}

void MessageBoxDialog::Finish(int result) {
  // The check box state counts only when the layout shows the box; otherwise the result stays
  // false.
  checkBoxChecked_ = layout_.checkBox && checkBox_->isChecked();
  done(result);
}

void MessageBoxDialog::reject() {
  const int result = platform::EscapeResult(layout_);
  // Without an escape result, Escape does nothing and the box stays open.
  if (result != kNoResult) Finish(result);
}

void MessageBoxDialog::closeEvent(QCloseEvent* event) {
  // The close box stands for Escape only where the box has an escape result of its own; a box
  // whose only way out is its Cancel button swallows the close request.
  if (layout_.escapeResult == kNoResult) {
    event->ignore();
    return;
  }
  reject();
  // reject may leave the box open, so the close is accepted only if the dialog actually ended.
  if (isVisible()) {
    event->ignore();
  } else {
    event->accept();
  }
}

}  // namespace lexaport::gui
