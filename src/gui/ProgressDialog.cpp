/*
 * Builds the progress dialog at a fixed size in dialog units and mirrors the shared record onto
 * its widgets. Refresh copies the record under its lock into current_ and compares it with
 * previous_, the state last applied. It updates only the widgets whose fields differ, or all of
 * them when full is set. OK and Cancel share one place; either hides the dialog and sets
 * cancelRequested_, after which Refresh returns false at once.
 */
#include "gui/ProgressDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "gui/DialogUnits.h"

namespace lexaport::gui {

ProgressDialog::ProgressDialog(ProgressShared& shared, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      shared_(shared) {
  setWindowTitle(QStringLiteral("Dialog"));  // replaced by the first refresh
  const DialogUnits units(font());
  setFixedSize(units.Size(239, 119));
  bar_ = new QProgressBar(this);
  bar_->setGeometry(units.Rect(7, 57, 225, 14));
  bar_->setTextVisible(false);
  line0_ = new QLabel(this);
  line0_->setGeometry(units.Rect(7, 15, 202, 9));
  line1_ = new QLabel(this);
  line1_->setGeometry(units.Rect(7, 30, 202, 9));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setGeometry(units.Rect(91, 98, 58, 14));
  ok_->hide();
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setGeometry(units.Rect(90, 98, 58, 14));
  connect(ok_, &QPushButton::clicked, this, &ProgressDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::reject);
  if (owner != nullptr) {
    const QRect area = owner->frameGeometry();
    // Centres the dialog on the owner's frame; without an owner, the window system places it.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
}

bool ProgressDialog::Refresh(bool full) {
  // After a cancel nothing is copied or applied, so a later visible flag cannot bring the dialog
  // back.
  if (cancelRequested_) return false;
  {
    std::lock_guard<std::mutex> hold(shared_.lock);
    // The lock is held only for the copy, and the widgets are then updated from current_.
    current_ = shared_.display;
  }
  const ProgressDisplay& now = current_;
  const ProgressDisplay& shown = previous_;
  bool changed = full;
  if (full || now.cancelEnabled != shown.cancelEnabled) {
    cancel_->setEnabled(now.cancelEnabled);
    cancel_->setVisible(now.cancelEnabled);
    changed = true;
  }
  if (full || now.barEnabled != shown.barEnabled) {
    bar_->setEnabled(now.barEnabled);
    bar_->setVisible(now.barEnabled);
    changed = true;
  }
  if (full || now.rangeLow != shown.rangeLow || now.rangeHigh != shown.rangeHigh) {
    bar_->setRange(now.rangeLow, now.rangeHigh);
    changed = true;
  }
  if (now.barEnabled && (full || now.position != shown.position)) {
    bar_->setValue(now.position);
    changed = true;
  }
  if (full || now.caption != shown.caption) {
    setWindowTitle(QString::fromStdString(now.caption));
    changed = true;
  }
  if (full || now.lines[0] != shown.lines[0]) {
    line0_->setText(QString::fromStdString(now.lines[0]));
    changed = true;
  }
  if (full || now.lines[1] != shown.lines[1]) {
    line1_->setText(QString::fromStdString(now.lines[1]));
    changed = true;
  }
  if (full || now.visible != shown.visible) {
    setVisible(now.visible);
    changed = true;
  }
  if (now.completed && (full || !shown.completed)) {
    cancel_->hide();
    ok_->show();
    changed = true;
  }
  // repaint paints at once instead of scheduling an update, so the change is drawn before the
  // blocked worker continues.
  if (changed && isVisible()) repaint();
  // previous_ is updated even when nothing changed, so the next comparison is against this copy.
  previous_ = current_;
  return changed;
}

void ProgressDialog::reject() {
  hide();
  cancelRequested_ = true;
}

void ProgressDialog::accept() {
  reject();
  // OK also returns activation to the owner window.
  if (parentWidget() != nullptr) parentWidget()->activateWindow();
}

}  // namespace lexaport::gui
